/*
 * Takes over the painting of a QLabel found by control id and draws its pixmap in the library's
 * palette. CreateFromDlgItem registers this object on the label and installs it as event filter;
 * eventFilter then hands the label's Paint events to OnPaint and stops them there, so the label no
 * longer paints itself. Detach undoes both.
 */
#include "tessel41/iconex.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"

CIconEx::~CIconEx() { Detach(); }

QLabel* CIconEx::GetSafeHwnd() const { return m_hWnd.data(); }

BOOL CIconEx::CreateFromDlgItem(UINT nID, QWidget* pParent) {
  auto* label = qobject_cast<QLabel*>(tessel41::GetDlgItem(pParent, static_cast<int>(nID)));
  if (!label) return FALSE;
  Detach();
  // Whatever library object painted the static before lets go of it.
  if (QObject* other = tessel41::GetAttachedObject(label); other && other != this) {
    if (auto* icon = dynamic_cast<CIconEx*>(other)) icon->Detach();
    label->removeEventFilter(other);
  }
  m_hWnd = label;
  tessel41::SetAttachedObject(label, this);
  label->installEventFilter(this);
  label->update();
  return TRUE;
}

void CIconEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  // Another object may have registered itself since, so the entry is cleared when it is still this
  // one.
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  m_hWnd->update();
  m_hWnd = nullptr;
}

void CIconEx::OnPaint() {
  QPainter dc(m_hWnd.data());
  CPalette* old = QelActivatePalette(&dc);
  const QPixmap icon = m_hWnd->pixmap();
  if (!icon.isNull()) dc.drawPixmap(m_hWnd->rect().topLeft(), icon);
  SelectPalette(&dc, old, FALSE);
}

bool CIconEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hWnd && event->type() == QEvent::Paint) {
    OnPaint();
    return true;
  }
  return QObject::eventFilter(watched, event);
}
