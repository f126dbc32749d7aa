#include "tessel41/buttonex.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

UINT CButtonEx::m_UseCount = 0;
QFont* CButtonEx::m_pDefaultCustomFont = nullptr;

namespace {
QColor ToColor(COLORREF cr) { return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)); }
}  // namespace

CButtonEx::CButtonEx()
    : m_crFocus(PALETTERGB(132, 99, 48)), m_crText(PALETTERGB(0, 0, 0)) {
  const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
  m_crDisabledText = RGB(grey.red(), grey.green(), grey.blue());
  ++m_UseCount;
}

CButtonEx::~CButtonEx() {
  Detach();
  if (--m_UseCount == 0) {
    delete m_pDefaultCustomFont;
    m_pDefaultCustomFont = nullptr;
  }
}

void CButtonEx::Attach(QPushButton* button, bool owned) {
  Detach();
  m_hWnd = button;
  m_bOwnsWindow = owned;
  tessel41::SetAttachedObject(button, this);
  button->installEventFilter(this);
}

void CButtonEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  QPushButton* w = m_hWnd;
  m_hWnd = nullptr;
  if (m_bOwnsWindow) delete w;
  m_bOwnsWindow = false;
}

BOOL CButtonEx::Create(QString caption, const QRect& rect, QWidget* parent, UINT nID,
                       IRButtonType type) {
  m_IRButtonType = type;
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(rect);
  tessel41::SetDlgCtrlID(button, static_cast<int>(nID));
  tessel41::SetWindowStyle(button, 0x5000000Bu);
  Attach(button, true);
  button->show();
  return TRUE;
}

BOOL CButtonEx::CreateFromDlgItem(UINT nID, QWidget* parent, IRButtonType type) {
  m_IRButtonType = type;
  auto* button = qobject_cast<QPushButton*>(tessel41::GetDlgItem(parent, static_cast<int>(nID)));
  if (!button) return FALSE;
  if (QObject* other = tessel41::GetAttachedObject(button); other && other != this) {
    if (auto* otherButton = dynamic_cast<CButtonEx*>(other))
      otherButton->Detach();
    else
      tessel41::SetAttachedObject(button, nullptr);
  }
  Attach(button, false);
  tessel41::SetWindowStyle(button, tessel41::GetWindowStyle(button) | BS_OWNERDRAW);
  return TRUE;
}

BOOL CButtonEx::IsDefault() const { return (GetStyle() & BS_DEFPUSHBUTTON) != 0; }

QWidget* CButtonEx::GetSafeHwnd() const { return m_hWnd.data(); }

UINT CButtonEx::GetDlgCtrlID() const {
  return static_cast<UINT>(tessel41::GetDlgCtrlID(m_hWnd.data()));
}

DWORD CButtonEx::GetStyle() const { return tessel41::GetWindowStyle(m_hWnd.data()); }

UINT CButtonEx::GetState() const {
  if (!m_hWnd) return 0;
  UINT state = 0;
  if (m_hWnd->isDown()) state |= BST_PUSHED;
  if (m_hWnd->hasFocus()) state |= BST_FOCUS;
  return state;
}

void CButtonEx::ShowBlips(BOOL bShow) {
  m_bShowBlips = bShow;
  Invalidate(TRUE);
}

void CButtonEx::Invalidate(BOOL) {
  if (m_hWnd) m_hWnd->update();
}

DRAWITEMSTRUCT CButtonEx::MakeDrawItem(QPainter* pDC) const {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = GetDlgCtrlID();
  dis.hwndItem = m_hWnd.data();
  dis.hDC = pDC;
  if (m_hWnd) {
    dis.rcItem = m_hWnd->rect();
    if (m_hWnd->isDown()) dis.itemState |= ODS_SELECTED;
    if (!m_hWnd->isEnabled()) dis.itemState |= ODS_DISABLED;
    if (m_hWnd->hasFocus()) dis.itemState |= ODS_FOCUS;
  }
  return dis;
}

bool CButtonEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hWnd && event->type() == QEvent::Paint) {
    QPainter painter(m_hWnd);
    DRAWITEMSTRUCT dis = MakeDrawItem(&painter);
    DrawItem(&dis);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QFont* CButtonEx::GetCustomFont() {
  if (!m_pFont && !m_pDefaultCustomFont) {
    m_pDefaultCustomFont = new QFont(QStringLiteral("Arial"));
    m_pDefaultCustomFont->setStyleHint(QFont::SansSerif);
    m_pDefaultCustomFont->setPixelSize(14);
  }
  if (!m_pFont) m_pFont = m_pDefaultCustomFont;
  return m_pFont;
}

void CButtonEx::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  QPainter* dc = lpDIS->hDC;
  if (!dc || !m_hWnd) return;
  dc->save();
  QRect r = lpDIS->rcItem;
  dc->fillRect(r, ToColor(m_crBackGnd));
  const QString caption = m_hWnd->text();
  if (!caption.isEmpty()) {
    dc->setPen(ToColor((lpDIS->itemState & ODS_DISABLED) ? m_crDisabledText : m_crText));
    if (m_bUseCustomFont == 1) dc->setFont(*GetCustomFont());
    dc->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption);
  }
  dc->restore();
}
