/*
 * Lays a tiled background under a QProgressBar that still paints itself. Attach registers this
 * object on the bar and installs it as event filter; on Paint, eventFilter tiles the background
 * first and then lets the event through to the bar. With no background DIB set, nothing extra is
 * drawn.
 */
#include "tessel41/progressctrlex.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>

#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"

CProgressCtrlEx::~CProgressCtrlEx() { Detach(); }

QProgressBar* CProgressCtrlEx::GetSafeHwnd() const { return m_hWnd.data(); }

BOOL CProgressCtrlEx::CreateFromDlgItem(UINT nID, QWidget* pParent) {
  return Attach(qobject_cast<QProgressBar*>(tessel41::GetDlgItem(pParent, static_cast<int>(nID))));
}

BOOL CProgressCtrlEx::Attach(QProgressBar* pBar) {
  // A failed lookup arrives here as null and leaves the bar attached earlier in place.
  if (!pBar) return FALSE;
  Detach();
  if (QObject* other = tessel41::GetAttachedObject(pBar); other && other != this) {
    if (auto* bar = dynamic_cast<CProgressCtrlEx*>(other)) bar->Detach();
    pBar->removeEventFilter(other);
  }
  m_hWnd = pBar;
  tessel41::SetAttachedObject(pBar, this);
  pBar->installEventFilter(this);
  return TRUE;
}

void CProgressCtrlEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  m_hWnd = nullptr;
}

void CProgressCtrlEx::SetBkResource(platform::HINSTANCE, UINT) {}

BOOL CProgressCtrlEx::OnEraseBkgnd(QPainter* pDC) {
  if (!m_pBackGndDIB || !m_hWnd) return FALSE;
  CPalette* old = QelActivatePalette(pDC);
  m_pBackGndDIB->BitBltTile(pDC, m_hWnd->rect());
  SelectPalette(pDC, old, FALSE);
  return TRUE;
}

bool CProgressCtrlEx::eventFilter(QObject* watched, QEvent* event) {
  // The erase comes before the platform's own painting, which then goes on as usual.
  if (watched == m_hWnd && event->type() == QEvent::Paint && m_pBackGndDIB) {
    {
      // The inner scope ends this painter before the bar opens its own, as a widget takes one
      // painter at a time.
      QPainter dc(m_hWnd.data());
      OnEraseBkgnd(&dc);
    }
  }
  return QObject::eventFilter(watched, event);
}
