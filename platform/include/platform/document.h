#pragma once
// The document/view base: a document keeps the views that show it and tells them
// about changes with a numeric hint. Views are any objects deriving from CView;
// a view leaves its document's list when it is destroyed.
#include <vector>

namespace platform {

class CDocument;

class CView {
 public:
  CView() = default;
  virtual ~CView();
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  CDocument* GetDocument() const { return m_pDocument; }
  // Called by CDocument::UpdateAllViews for every view but the sender.
  virtual void OnUpdate(CView* sender, long hint, void* hintObject) = 0;

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};

class CDocument {
 public:
  CDocument() = default;
  virtual ~CDocument();
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  // Attaches a view (detaching it from any other document first).
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }

  // Sends the hint to every view except sender (nullptr: to all). Views may be
  // added or removed by a view's OnUpdate; each view present at the start that is
  // still attached is told once.
  void UpdateAllViews(CView* sender, long hint = 0, void* hintObject = nullptr);

  // The new-document step of the framework; the base does nothing and succeeds.
  virtual bool OnNewDocument() { return true; }

 private:
  std::vector<CView*> m_views;
};

}  // namespace platform
