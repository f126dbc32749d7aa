/*
 * Draws and runs a strip of caption tabs on one plain widget, with the selected tab drawn wider
 * and in front. Item size, row count and rectangles are worked out from the captions, the font and
 * the widget's width, and both painting and hit testing use those same rectangles. A left press
 * selects a tab and emits selChange; a readable program drag dropped on another tab goes to the
 * drop handler, whose answer decides what the drag source is told. After the font or a caption
 * changes, SizeTabs has to run again for the tabs to fit.
 */
#include "views/categorytabctrl.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "views/titlegrid.h"

namespace {

constexpr UINT kOdaSelect = 0x2;
constexpr UINT kOdaFocus = 0x4;
constexpr int kMaxCaption = 100;  // characters read back from a tab

// A line from (x1, y1) to (x2, y2) without its end point, as the platform's LineTo
// draws it.
void Line(QPainter& dc, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  // drawLine includes its end, so the end is pulled back one pixel: from (0, 5) up to (0, 2) the
  // line stops at (0, 3).
  const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  dc.drawLine(x1, y1, x2 - dx, y2 - dy);
}

}  // namespace

CCategoryTabCtrl::CCategoryTabCtrl()
    : m_pBackground(QelGetLightDIB()),
      m_pFace(QelGetLightDIB()),
      m_pPalette(QelGetPalette()),
      m_crDark(QelGet3DShading() ? QelGet3DShading()->crShadow : 0),
      m_crLight(QelGet3DShading() ? QelGet3DShading()->crHighlight : 0) {}

CCategoryTabCtrl::~CCategoryTabCtrl() = default;

// Keeps the pointers as given, so the bitmaps and the palette must live as long as the strip
// paints with them. A null bitmap is skipped when painting.
void CCategoryTabCtrl::Init(CDIB* background, CDIB* face, CDIBPalEx* palette, COLORREF dark,
                            COLORREF light) {
  m_pBackground = background;
  m_pFace = face;
  m_pPalette = palette;
  m_crDark = dark;
  m_crLight = light;
}

BOOL CCategoryTabCtrl::Create(const QRect& rect, QWidget* parent, UINT id) {
  setParent(parent);
  tessel41::SetDlgCtrlID(this, int(id));
  setGeometry(rect);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);  // the drop target
  return TRUE;
}

// A null font goes back to the system font. A size already fixed by SizeTabs stays, so call that
// next when the new font has other measures.
LONG CCategoryTabCtrl::SetTabFont(const QFont* font, BOOL redraw) {
  if (font) m_font = *font;
  else m_font.reset();
  if (redraw) update();
  return 0;
}

QFont CCategoryTabCtrl::GetTabFont() const {
  return m_font ? *m_font : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QString CCategoryTabCtrl::FormatCaption(const QString& caption) {
  QString text = caption;
  // 41 characters or more become 37 and three dots, 40 in all; a caption of exactly 40 stays
  // whole. With the blanks around it a tab's text has at most 44.
  if (text.size() >= 41) text = text.left(37) + QStringLiteral("...");
  return QStringLiteral("  %1  ").arg(text);
}

int CCategoryTabCtrl::InsertTab(int index, const QString& caption) {
  if (index < 0) return -1;
  index = std::min(index, GetItemCount());
  m_tabs.insert(m_tabs.begin() + index, FormatCaption(caption));
  // Keeps the same tab selected: with tab 1 selected, an insertion at 1 makes it tab 2. No
  // selection (-1) stays so, as index is 0 or more here.
  if (m_nCurSel >= index) ++m_nCurSel;
  update();
  return index;
}

BOOL CCategoryTabCtrl::SetTab(int index, const QString& caption) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  m_tabs[std::size_t(index)] = FormatCaption(caption);
  update();
  return TRUE;
}

QString CCategoryTabCtrl::GetTabText(int index) const {
  if (index < 0 || index >= GetItemCount()) return QString();
  return m_tabs[std::size_t(index)].left(kMaxCaption);
}

QSize CCategoryTabCtrl::ItemSize() const {
  if (m_itemSize.isValid() && !m_itemSize.isEmpty()) return m_itemSize;
  const QFontMetrics fm(GetTabFont());
  int widest = 0;
  for (int i = 0; i < GetItemCount(); ++i) widest = std::max(widest, fm.horizontalAdvance(GetTabText(i)));
  // At least 1 by 1, because TabsPerRow divides by the width.
  return QSize(std::max(1, widest + fm.maxWidth()), std::max(1, 2 * fm.height()));
}

void CCategoryTabCtrl::SizeTabs() {
  // Cleared first, or ItemSize would hand back the old size instead of measuring.
  m_itemSize = QSize();
  m_itemSize = ItemSize();
  // Two pixels more per tab let all of them fit in one row: four tabs 120 wide give 488, and (488
  // - 2) / 120 is 4 again.
  resize(GetItemCount() * (m_itemSize.width() + 2), m_itemSize.height());
  update();
}

// Selects without a signal, so code can set the tab without starting the change handling. -1
// clears the selection; as an answer, -1 means a refused index or that nothing was selected
// before.
int CCategoryTabCtrl::SetCurSel(int index) {
  const int old = m_nCurSel;
  if (index < -1 || index >= GetItemCount()) return -1;
  m_nCurSel = index;
  update();
  return old;
}

// The user's way to select: the signal goes out after the new index is stored, so a receiver that
// asks for the selection gets the new tab.
void CCategoryTabCtrl::Select(int index) {
  if (index == m_nCurSel) return;
  SetCurSel(index);
  emit selChange();
}

int CCategoryTabCtrl::TabsPerRow() const {
  return std::max(1, (width() - 2) / ItemSize().width());
}

int CCategoryTabCtrl::GetRowCount() const {
  if (GetItemCount() == 0) return 0;
  const int perRow = TabsPerRow();
  return (GetItemCount() + perRow - 1) / perRow;
}

QRect CCategoryTabCtrl::GetItemRect(int index) const {
  if (index < 0 || index >= GetItemCount()) return QRect();
  const QSize size = ItemSize();
  const int perRow = TabsPerRow(), rows = GetRowCount();
  const int row = index / perRow, column = index % perRow;
  // The rows turn so that the selected tab's row is the lowest, next to the grid.
  const int selectedRow = m_nCurSel >= 0 ? m_nCurSel / perRow : 0;
  // Adding rows keeps the remainder from going negative. With two rows and the selection in row 1,
  // row 0 gets (0 - 1 + 2) % 2 = 1 and goes above, while row 1 gets 0 and lies at the bottom.
  const int fromBottom = (row - selectedRow + rows) % rows;
  return QRect(2 + column * size.width(), (rows - 1 - fromBottom) * size.height(), size.width(),
               size.height());
}

int CCategoryTabCtrl::HitTest(QPoint pos) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemRect(i).contains(pos)) return i;
  return -1;
}

// ---- painting --------------------------------------------------------------------

void CCategoryTabCtrl::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  CPalette* old = SelectPalette(&dc, m_pPalette, FALSE);
  RealizePalette(&dc);
  if (m_pBackground) m_pBackground->BitBltTile(&dc, rect());
  dc.setFont(GetTabFont());
  int maxBottom = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    const QRect r = GetItemRect(i);
    maxBottom = std::max(maxBottom, r.y() + r.height());
  }
  const bool multiRow = GetRowCount() > 1;
  // The selected tab comes last, because it reaches two pixels over its left neighbour.
  for (int i = 0; i < GetItemCount(); ++i)
    if (i != m_nCurSel) DrawTab(dc, i, maxBottom, multiRow);
  if (m_nCurSel >= 0) DrawTab(dc, m_nCurSel, maxBottom, multiRow);
  SelectPalette(&dc, old, FALSE);
}

void CCategoryTabCtrl::DrawTab(QPainter& dc, int index, int maxBottom, bool multiRow) {
  const QRect item = GetItemRect(index);
  int l = item.x(), t = item.y(), r = item.x() + item.width(), b = item.y() + item.height();
  const bool selected = index == m_nCurSel;
  const bool inBottomRow = b == maxBottom;
  if (selected) l -= 2;
  else t += 3;
  // A tab in an upper row reaches down three pixels to close the gap that unselected tabs below
  // leave at their top.
  if (multiRow && !inBottomRow) b += 3;

  DRAWITEMSTRUCT dis;
  dis.CtlType = 0;
  dis.CtlID = UINT(tessel41::GetDlgCtrlID(this));
  dis.itemID = UINT(index);
  dis.itemAction = ODA_DRAWENTIRE | kOdaSelect | kOdaFocus;
  dis.itemState = (selected ? ODS_SELECTED : 0) | (index == GetCurFocus() ? ODS_FOCUS : 0);
  dis.hwndItem = this;
  dis.hDC = &dc;
  dis.rcItem = QRect(l, t + 1, r - l, b - t - 1);
  DrawItem(&dis);

  const QPen lightPen(QelResolveColor(m_crLight), 1), darkPen(QelResolveColor(m_crDark), 1);
  dc.setPen(lightPen);
  // The end point is left out and the top edge starts at l + 1, so the corner pixel stays bare and
  // the tab looks rounded.
  Line(dc, l, selected ? b + 1 : b - 1, l, t);
  Line(dc, l + 1, t, r - 1, t);
  dc.setPen(darkPen);
  Line(dc, r - 1, t + 1, r - 1, b);
  // Left out under the selected tab, which so opens onto the grid.
  if (inBottomRow && !selected) {
    dc.setPen(lightPen);
    Line(dc, l, b - 3, r, b - 3);  // the base line that joins the grid
  }
}

void CCategoryTabCtrl::DrawItem(DRAWITEMSTRUCT* item) {
  QPainter& dc = *item->hDC;
  const QRect r = item->rcItem;
  if (r.isEmpty()) return;
  dc.save();
  dc.setClipRect(r);
  CPalette* old = SelectPalette(&dc, m_pPalette, FALSE);
  RealizePalette(&dc);
  const bool selected = item->itemState & ODS_SELECTED;
  CDIB* face = !selected && m_pUnselectedFace ? m_pUnselectedFace : m_pFace;
  if (face) face->BitBltTile(&dc, r);
  dc.setBackgroundMode(Qt::TransparentMode);
  const QRect text = selected ? r.translated(-2, 0) : r;
  constexpr int kFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString caption = GetTabText(int(item->itemID));
  if (selected) {
    // The white caption is faint on the light face: an edge of the strip's dark shade
    // all round each letter keeps it readable from a distance.
    dc.setPen(QelResolveColor(m_crDark));
    for (const QPoint d : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0), QPoint(1, 0),
                           QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)})
      dc.drawText(text.translated(d), kFlags, caption);
  }
  dc.setPen(QelResolveColor(selected ? PALETTERGB(255, 255, 255) : PALETTERGB(198, 165, 115)));
  dc.drawText(text, kFlags, caption);
  SelectPalette(&dc, old, FALSE);
  dc.restore();
}

// ---- mouse and drops --------------------------------------------------------------

void CCategoryTabCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int hit = HitTest(event->position().toPoint());
    if (hit >= 0) Select(hit);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

BOOL CCategoryTabCtrl::DropOnTab(const QMimeData* data, Qt::DropAction effect, int x, int y) {
  if (effect != Qt::MoveAction) return FALSE;
  const int hit = HitTest(QPoint(x, y));
  if (hit < 0 || hit == m_nCurSel || !m_dropHandler) return FALSE;
  return m_dropHandler(hit, data) == Qt::MoveAction;
}

namespace {
// Only programs whose data can be read are taken, and only moved: file lists and the
// rest are refused from the first moment, so that no drag source is ever told its
// files were moved.
Qt::DropAction TabEffect(const QMimeData* data, Qt::DropActions possible) {
  return vlplay::IsReadableProgramDrag(data) && (possible & Qt::MoveAction) ? Qt::MoveAction
                                                                             : Qt::IgnoreAction;
}
}  // namespace

void CCategoryTabCtrl::dragEnterEvent(QDragEnterEvent* event) {
  if (TabEffect(event->mimeData(), event->possibleActions()) != Qt::MoveAction) {
    event->ignore();
    return;
  }
  // The source may have proposed a copy, so the action is set before accepting. Where the pointer
  // is does not matter yet; the tab is checked at the drop.
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CCategoryTabCtrl::dragMoveEvent(QDragMoveEvent* event) {
  if (TabEffect(event->mimeData(), event->possibleActions()) != Qt::MoveAction) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CCategoryTabCtrl::dropEvent(QDropEvent* event) {
  // Answered after the parent has used the data: a drop that moved nothing is refused.
  const Qt::DropAction effect = TabEffect(event->mimeData(), event->possibleActions());
  const QPoint p = event->position().toPoint();
  if (!DropOnTab(event->mimeData(), effect, p.x(), p.y())) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}
