#include "viewbase/appview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "res/resource.h"
#include "viewbase/commandtable.h"

namespace {
// EraseBackdrop steps by these sizes, so a zero width or height would keep its loops from ever
// advancing.
bool Usable(const CDIB* dib) { return dib && dib->GetWidth() > 0 && dib->GetHeight() > 0; }
}  // namespace

void CWindowPosBatch::Apply() {
  for (const Move& move : m_moves) {
    if (!move.window) continue;
    move.window->move(move.pos);
    if (move.show) move.window->show();
  }
}

CAppView::CAppView(IAppFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
  try {
    CDIB* backdrop = QelGetLightDIB();
    if (Usable(backdrop)) {
      m_pBackdrop = backdrop;
      m_bBackdropValid = TRUE;
    }
  } catch (...) {
    m_pBackdrop = nullptr;
    m_bBackdropValid = FALSE;
  }
  Init();
}

CAppView::CAppView(IAppFrame& frame, QWidget* parent, CDIB* backdrop)
    : QWidget(parent), m_frame(frame) {
  if (Usable(backdrop)) {
    m_pBackdrop = backdrop;
    m_bBackdropValid = TRUE;
  }
  Init();
}

CAppView::~CAppView() {
  if (m_pMenu) delete m_pMenu.data();
  if (platform::CDocument* doc = GetDocument()) doc->RemoveView(this);
}

void CAppView::Init() {
  setCursor(Qt::ArrowCursor);
  setAutoFillBackground(false);  // no background brush: the erase step paints
  // Qt then skips clearing the area before paintEvent, which is right only because the tiles cover
  // the whole client area.
  if (m_bBackdropValid) setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CAppView::EraseBackdrop(QPainter* dc) {
  if (!m_bBackdropValid || !dc) return FALSE;
  CPalette* old = QelActivatePalette(dc);
  const int w = m_pBackdrop->GetWidth(), h = m_pBackdrop->GetHeight();
  const QRect client = rect();
  // Only tiles that meet the clip region are drawn; the result is the same.
  const QRect clip = dc->hasClipping() ? dc->clipBoundingRect().toAlignedRect() : client;
  // Tiling starts at the top left: a 640x480 view with a 256x256 bitmap gets columns at 0, 256 and
  // 512 and rows at 0 and 256, six tiles, the outer ones cut by the edge. The 64-bit counters keep
  // the last step from overflowing an int.
  for (qint64 x = client.left(); x < qint64(client.left()) + client.width(); x += w) {
    for (qint64 y = client.top(); y < qint64(client.top()) + client.height(); y += h) {
      if (!clip.intersects(QRect(int(x), int(y), w, h))) continue;
      m_pBackdrop->Draw(dc, int(x), int(y), SRCCOPY);
    }
  }
  SelectPalette(dc, old, FALSE);
  return TRUE;
}

void CAppView::OnRemoteVisible(BOOL) {}
BOOL CAppView::OnChar(QChar) { return FALSE; }

void CAppView::keyPressEvent(QKeyEvent* event) {
  const bool shiftF10 = event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier);
  const bool menuKey = event->key() == Qt::Key_Menu;
  if ((shiftF10 || menuKey) && OpenContextMenu(menuKey ? MenuKeyWindow() : nullptr, mapToGlobal(QPoint(5, 5)))) {
    event->accept();
    return;
  }
  const QString text = event->text();
  if (text.size() == 1 && text.at(0).isPrint() && OnChar(text.at(0))) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CAppView::contextMenuEvent(QContextMenuEvent* event) {
  // A click where no child is, is a click on the view itself; the Menu key comes
  // here too, with no child, at the view's corner.
  BOOL taken = FALSE;
  if (event->reason() == QContextMenuEvent::Mouse) {
    QWidget* child = childAt(event->pos());
    taken = OpenContextMenu(child ? child : this, event->globalPos());
  } else {
    taken = OpenContextMenu(nullptr, mapToGlobal(QPoint(5, 5)));
  }
  event->setAccepted(taken != FALSE);
}

BOOL CAppView::OpenContextMenu(QWidget*, const QPoint&) { return FALSE; }

QWidget* CAppView::MenuKeyWindow() const { return nullptr; }

void CAppView::PopupMenu(QMenu* menu, const QPoint& screenPos) {
  if (m_pMenu) m_pMenu->close();
  if (!menu) return;
  // A title's tool tip would stand over the menu's first items: it goes (a press or
  // a key has most often taken it already), and the views show none while a menu is
  // open.
  QToolTip::hideText();
  m_pMenu = menu;
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(screenPos);
}

QMenu* CAppView::OpenMenu() const { return m_pMenu.data(); }

BOOL CAppView::OnPageChar(QChar c, CCommandTable& commands) {
  IAppFrame* frame = &m_frame;
  const auto post = [this, &commands](UINT id) {
    // Posted: the command runs once this key is handled, and only if it is still
    // enabled then. Keys that come while one is waiting are merged into it: a burst
    // of unpaced keys moves once per turn of the event loop and piles up nothing.
    if (m_bPagePosted) return;
    m_bPagePosted = TRUE;
    QTimer::singleShot(0, this, [this, &commands, id] {
      m_bPagePosted = FALSE;
      commands.Execute(id);
    });
  };
  if (c == QLatin1Char(',')) {
    if (frame->IsBarButtonEnabled(0)) post(ID_PREV_PAGE);
    return TRUE;
  }
  if (c == QLatin1Char('.')) {
    if (frame->IsBarButtonEnabled(3)) post(ID_NEXT_PAGE);
    return TRUE;
  }
  if (c == QLatin1Char('p')) {
    frame->ShowContents();
    return TRUE;
  }
  return FALSE;
}

void CAppView::NextPage() {}
void CAppView::PrevPage() {}

CWindowPosBatch* CAppView::MoveChild(CWindowPosBatch* batch, QWidget* child, int x, int y) {
  if (!batch) return nullptr;
  batch->Add(child, QPoint(x, y), true);
  return batch;
}

void CAppView::OnUpdate(platform::CView*, long, void*) { update(); }

BOOL CAppView::OnEraseBkgnd(QPainter* dc) { return EraseBackdrop(dc); }

void CAppView::OnDraw(QPainter*) {}

void CAppView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  if (!OnEraseBkgnd(&painter)) painter.fillRect(rect(), palette().window());
  OnDraw(&painter);
}
