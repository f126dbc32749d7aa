/*
 * Keeps a document and its views linked both ways: the document's list holds a view while that
 * view's back pointer names the document, and either destructor undoes the link.
 */
#include "platform/document.h"

#include <algorithm>

namespace platform {

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* view) {
  if (!view || view->m_pDocument == this) return;
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, long hint, void* hintObject) {
  // OnUpdate may add or remove views, so the loop walks a copy; the lookup in the live list skips
  // views removed meanwhile without touching them.
  const std::vector<CView*> views = m_views;
  for (CView* v : views) {
    if (v == sender) continue;
    if (std::find(m_views.begin(), m_views.end(), v) == m_views.end()) continue;
    v->OnUpdate(sender, hint, hintObject);
  }
}

}  // namespace platform
