/*
 * Shows one page of a category's programs as painted cells in a single widget and turns keys,
 * clicks, drags and drops on it into signals and calls of the drop handler. Fit sets rows and
 * columns, SetCellCount loads cells and tool tips for that page from the document, and paintEvent
 * draws from these lists. m_cells and m_tools run in step, cell i being the program at
 * m_nFirstPosition + i. The selection may rest on a cell without a program, so receivers have to
 * check a position. A page has cells only after Create has set the document and Fit the rows and
 * columns.
 */
#include "views/titlegrid.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"
#include "viewbase/gameexec.h"
#include "viewbase/pictureimage.h"
#include "viewbase/programicon.h"

namespace vlplay {

std::unique_ptr<QMimeData> MakeProgramDragData(int position, LONG unique) {
  auto data = std::make_unique<QMimeData>();
  const qint32 pos = position, id = qint32(unique);
  data->setData(QLatin1String(kProgramDragFormat),
                QByteArray(reinterpret_cast<const char*>(&pos), sizeof pos));
  data->setData(QLatin1String(kProgramUniqueFormat),
                QByteArray(reinterpret_cast<const char*>(&id), sizeof id));
  return data;
}

bool HasProgramDragFormat(const QMimeData* data) {
  return data && data->hasFormat(QLatin1String(kProgramDragFormat));
}

bool ReadDragInt(const QMimeData* data, const char* format, qint32* value) {
  if (!data || !data->hasFormat(QLatin1String(format))) return false;
  const QByteArray bytes = data->data(QLatin1String(format));
  // The length is checked before the copy, so memcpy cannot read past the data; on false the value
  // is left as it was.
  if (bytes.size() != int(sizeof(qint32))) return false;
  std::memcpy(value, bytes.constData(), sizeof(qint32));
  return true;
}

bool IsReadableProgramDrag(const QMimeData* data) {
  qint32 value = 0;
  // Success here also proves that data is not null, so the next line may use it. A drag without a
  // [Unique] passes; one whose [Unique] has the wrong length does not.
  if (!ReadDragInt(data, kProgramDragFormat, &value)) return false;
  return !data->hasFormat(QLatin1String(kProgramUniqueFormat)) ||
         ReadDragInt(data, kProgramUniqueFormat, &value);
}

bool HasShellFileList(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

}  // namespace vlplay

namespace {

CTitleGrid::DragRunner& Runner() {
  static CTitleGrid::DragRunner runner;
  return runner;
}

Qt::DropAction RunQDrag(QWidget* source, std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
  auto* drag = new QDrag(source);  // owned by source until the drag ends
  drag->setMimeData(data.release());
  const Qt::DropAction action = drag->exec(allowed, Qt::MoveAction);
  drag->deleteLater();
  return action;
}

// A tool tip shows text that looks like markup as rich text: such a title is escaped,
// so that it shows as typed and no image or link in it is ever loaded.
QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<qt><p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
         QStringLiteral("</p></qt>");
}

bool Usable(const CDIB* dib) { return dib && dib->GetWidth() > 0 && dib->GetHeight() > 0; }

QIcon ResourceIcon(UINT id) {
  const platform::ResourceBytes bytes = vlplay::Module().FindResource("icon", id);
  if (!bytes) return QIcon();
  return vlplay::IconFromIcoData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data), int(bytes.size)));
}

// Cursor resource 210, the pointer of the panels and the grid.
QCursor GridCursor() {
  const platform::ResourceBytes bytes = vlplay::Module().FindResource("cursor", IDC_PANEL_CURSOR);
  // The header's 6 bytes and the first entry's 16 must be there, as bytes up to 13 are read and
  // changed below.
  if (!bytes || bytes.size < 22) return QCursor(Qt::ArrowCursor);
  QByteArray data(reinterpret_cast<const char*>(bytes.data), int(bytes.size));
  // A cursor file keeps its hot spot where an icon file keeps planes and bit count.
  const int hotX = quint8(data[10]) | quint8(data[11]) << 8;
  // Low byte first: bytes 5 and 1 give 5 + 256 = 261. Both values have to be read before the lines
  // below overwrite them.
  const int hotY = quint8(data[12]) | quint8(data[13]) << 8;
  // Turns the copy into an icon file (type 1, one plane, 32 bits) for Qt's ICO reader.
  data[2] = 1;
  data[10] = 1;
  data[11] = 0;
  data[12] = 32;
  data[13] = 0;
  QPixmap pixmap;
  if (!pixmap.loadFromData(data, "ICO") || pixmap.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(pixmap, hotX, hotY);
}

// A line from a to b without its end point, as the platform's LineTo draws it.
void Line(QPainter& dc, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  dc.drawLine(x1, y1, x2 - dx, y2 - dy);
}

// A dotted frame drawn by inversion, every other pixel of r's border.
void InvertDottedFrame(QPainter& dc, const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const int l = r.x(), t = r.y(), rr = r.x() + r.width() - 1, b = r.y() + r.height() - 1;
  std::vector<QPoint> points;
  for (int x = l; x <= rr; x += 2) {
    points.emplace_back(x, t);
    if (b != t) points.emplace_back(x, b);
  }
  // Starts two below the top and stops before the bottom, whose rows are done. A 5 by 5 frame gets
  // three points in the top row, three in the bottom row and one on each side, 8 in all.
  for (int y = t + 2; y < b; y += 2) {
    points.emplace_back(l, y);
    if (rr != l) points.emplace_back(rr, y);
  }
  // Keep every point once: inversion twice would remove it.
  std::sort(points.begin(), points.end(),
            [](QPoint a, QPoint c) { return a.y() != c.y() ? a.y() < c.y() : a.x() < c.x(); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  dc.save();
  // XOR with white flips the colour bits, so the frame shows on light and dark pictures alike and
  // a second pass restores the pixels.
  dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  dc.setPen(QPen(Qt::white, 1));
  dc.drawPoints(points.data(), int(points.size()));
  dc.restore();
}

}  // namespace

void CTitleGrid::SetDragRunner(DragRunner runner) { Runner() = std::move(runner); }

CTitleGrid::CTitleGrid() {
  m_pCellBitmap = std::make_unique<CDIB>();
  if (m_pCellBitmap->Load(&vlplay::Module(), IDB_GRID_CELL) && Usable(m_pCellBitmap.get())) {
    const int w = m_pCellBitmap->GetWidth(), h = m_pCellBitmap->GetHeight();
    m_rcCell = QRect(0, 0, w, h);
    // The picture takes seven eighths of the cell, centred and moved one pixel for the border: a
    // cell of 80 gives a picture of 70 at (80 - 70) / 2 + 1 = 6.
    const int pw = w * 7 / 8, ph = h * 7 / 8;
    m_rcPicture = QRect((w - pw) / 2 + 1, (h - ph) / 2 + 1, pw, ph);
  } else {
    m_pCellBitmap.reset();
  }
  m_pFrameBitmap = std::make_unique<CDIB>();
  // The grid works without the frame; DrawCells then draws the icon straight on the cell.
  if (!m_pFrameBitmap->Load(&vlplay::Module(), IDB_GRID_FRAME) || !Usable(m_pFrameBitmap.get()))
    m_pFrameBitmap.reset();
  m_defaultIcon = ResourceIcon(IDI_PROGRAM);
  // Mouse moves over a picture restart the timer, so the tip shows once the pointer has rested for
  // 100 ms.
  m_toolTipTimer.setSingleShot(true);
  m_toolTipTimer.setInterval(100);  // the tool tip's automatic delay
  connect(&m_toolTipTimer, &QTimer::timeout, this, [this] {
    if (rect().contains(m_toolTipPos)) ShowToolTip(m_toolTipPos, mapToGlobal(m_toolTipPos));
  });
}

CTitleGrid::~CTitleGrid() = default;

BOOL CTitleGrid::Create(QWidget* parent, const QRect& rect, UINT id, CVlplayDoc* document) {
  if (!m_pCellBitmap) return FALSE;
  m_pDocument = document;
  setParent(parent);
  tessel41::SetDlgCtrlID(this, int(id));
  setGeometry(rect);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(GridCursor());
  return TRUE;
}

const CTitleCell* CTitleGrid::GetCell(int i) const {
  return i >= 0 && i < int(m_cells.size()) ? m_cells[std::size_t(i)].get() : nullptr;
}

// i counts along the rows: with 4 columns, cell 6 is column 2 of row 1. The check avoids a
// division by zero before Fit has found a column; i itself is not checked.
QRect CTitleGrid::GetCellRect(int i) const {
  if (m_nColumns <= 0) return QRect();
  return m_rcCell.translated((i % m_nColumns) * m_rcCell.width(), (i / m_nColumns) * m_rcCell.height());
}

QRect CTitleGrid::GetPictureRect(int i) const {
  if (m_nColumns <= 0) return QRect();
  return m_rcPicture.translated((i % m_nColumns) * m_rcCell.width(),
                                (i / m_nColumns) * m_rcCell.height());
}

QString CTitleGrid::ToolText(int id) const {
  return id >= 1 && id <= ToolCount() ? m_tools[std::size_t(id - 1)].text : QString();
}

QRect CTitleGrid::ToolRect(int id) const {
  return id >= 1 && id <= ToolCount() ? m_tools[std::size_t(id - 1)].rect : QRect();
}

QString CTitleGrid::ToolTextAt(QPoint pos) const {
  for (const Tool& tool : m_tools)
    if (tool.rect.contains(pos)) return tool.text;
  return QString();
}

// ---- page ----------------------------------------------------------------------------

void CTitleGrid::Fit(QRect& r) {
  if (m_rcCell.isEmpty()) {
    m_nColumns = m_nRows = 0;
  } else {
    // With cells 100 wide, a width of 450 holds (450 - 2) / 100 = 4 columns and r shrinks to 402.
    // Cells are not loaded here; a resize, Reload or SetTop does that.
    m_nColumns = std::max(0, (r.width() - 2) / m_rcCell.width());
    m_nRows = std::max(0, (r.height() - 2) / m_rcCell.height());
  }
  r.setWidth(m_nColumns * m_rcCell.width() + 2);
  r.setHeight(m_nRows * m_rcCell.height() + 2);
}

void CTitleGrid::SetTop(int position) {
  m_nFirstPosition = std::max(0, position);
  m_nSelection = 0;
  Reload();
  update();
}

// Emptying first matters: SetCellCount keeps what is loaded and would show the old programs on a
// new page.
void CTitleGrid::Reload() {
  m_cells.clear();
  m_tools.clear();
  SetCellCount(CellsPerPage());
}

void CTitleGrid::SetCellCount(int wanted) {
  wanted = std::max(0, wanted);
  const int loaded = int(m_cells.size());
  if (wanted < loaded) {
    m_cells.resize(std::size_t(wanted));
    if (int(m_tools.size()) > wanted) m_tools.resize(std::size_t(wanted));
  } else if (wanted > loaded && m_pDocument) {
    // Negative when the page starts past the last program, and then the loop does not run. With 30
    // programs and a first position of 24, a page of 12 gets 6 cells.
    const int available = m_pDocument->GetProgramCount() - m_nFirstPosition;
    const int last = std::min(wanted, available);
    for (int i = loaded; i < last; ++i) {
      const int p = m_nFirstPosition + i;
      auto cell = std::make_unique<CTitleCell>();
      cell->title = m_pDocument->GetProgramTitle(p);
      cell->installed = m_pDocument->IsProgramInstalled(p);
      const QString pictureFile = m_pDocument->GetProgramBitmap(p);
      if (vlplay::IsImagePicturePath(pictureFile)) {
        // The path alone is kept, because the size to decode for is known when the cell is drawn.
        cell->imagePath = pictureFile;
        cell->icon = LoadProgramIcon(*m_pDocument, p);  // shown if the picture is refused
      } else if (!pictureFile.isEmpty()) {
        const QString host = platform::DosToHostPath(pictureFile);
        QFile file(host);
        if (!host.isEmpty() && file.open(QIODevice::ReadOnly)) {
          auto dib = std::make_unique<CDIB>();
          // A bitmap that does not load leaves picture and icon null, and DrawCells falls back to
          // the frame and the default icon.
          if (dib->Load(&file) && Usable(dib.get())) cell->picture = std::move(dib);
        }
        // A picture that does not open: neither picture nor icon.
      } else {
        cell->icon = LoadProgramIcon(*m_pDocument, p);
      }
      QString text = cell->title;
      if (!cell->installed) {
        text = vlplay::Module().LoadString(IDS_NOT_INSTALLED_TIP);
        text.replace(QLatin1String("%1"), cell->title);
      }
      m_cells.push_back(std::move(cell));
      m_tools.push_back({QRect(), text});
    }
  }
  // Redone for the old tools too, because a new column count moves cells that stay loaded.
  for (int n = 1; n <= ToolCount(); ++n) m_tools[std::size_t(n - 1)].rect = GetPictureRect(n - 1);
}

// Switches the frame off at the old cell and draws none at the new one; with the keyboard focus
// the next paint puts it there. The cell is not checked against the page.
void CTitleGrid::SetSelection(int cell) {
  if (m_bFocusShown) DrawFocus(m_nFocusCell);
  if (cell != -1) m_nSelection = cell;
}

void CTitleGrid::InvalidateCell(int cell) {
  if (cell < 0 || m_nColumns <= 0) return;
  repaint(GetPictureRect(cell));
}

BOOL CTitleGrid::HitTest(int x, int y) {
  if (CellsPerPage() <= 0 || m_rcCell.isEmpty()) return FALSE;
  // Points on the border or past the last column or row count as the nearest cell.
  const int column = std::clamp((x - 1) / m_rcCell.width(), 0, m_nColumns - 1);
  // For example, x = 450 with 4 columns of 100 gives 449 / 100 = 4 and counts as column 3; rows
  // work alike.
  const int row = std::clamp((y - 1) / m_rcCell.height(), 0, m_nRows - 1);
  const int cell = row * m_nColumns + column;
  MoveSelection(cell);
  // The selection has moved in any case; FALSE says that the cell holds no program.
  return cell < int(m_cells.size());
}

void CTitleGrid::MoveSelection(int cell) {
  if (cell == m_nSelection) return;
  // DrawFocus flips m_bFocusShown, so the old frame must go first, or the call for the new cell
  // would switch the flag off.
  if (m_bFocusShown) DrawFocus(m_nFocusCell);
  DrawFocus(cell);
  m_nSelection = cell;
}

// ---- drawing ------------------------------------------------------------------------

void CTitleGrid::DrawFocus(int cell) {
  if (cell < 0 || m_nColumns <= 0) return;
  // Nothing is painted here: the flag flips and a repaint is asked for, and paintEvent decides by
  // focus and selection where the frame goes. The margin of 4 takes in the frame, which lies 3
  // pixels outside the picture.
  m_bFocusShown = !m_bFocusShown;
  m_nFocusCell = cell;
  update(GetPictureRect(cell).adjusted(-4, -4, 4, 4));
}

void CTitleGrid::PaintFocus(QPainter& dc, int cell) {
  const QRect r = GetPictureRect(cell).adjusted(-3, -3, 3, 3);
  InvertDottedFrame(dc, r);
  InvertDottedFrame(dc, r.adjusted(-1, -1, 1, 1));
}

void CTitleGrid::EraseBackground(QPainter& dc) {
  const int w = width(), h = height();
  dc.setPen(QPen(QelResolveColor(PALETTERGB(206, 186, 127)), 1));
  for (int i = 0; i < 2; ++i) {
    Line(dc, i, h - 1 - i, i, i - 1);    // left edge, bottom up
    Line(dc, i, i, w - i, i);            // top edge
  }
  dc.setPen(QPen(QelResolveColor(PALETTERGB(42, 31, 0)), 1));
  for (int i = 0; i < 2; ++i) {
    Line(dc, i, h - 1 - i, w - i, h - 1 - i);  // bottom edge
    Line(dc, w - 1 - i, i, w - 1 - i, h - i);  // right edge
  }
  if (m_pCellBitmap) m_pCellBitmap->BitBltTile(&dc, QRect(1, 1, w - 2, h - 2));
}

void CTitleGrid::DrawCells(QPainter& dc, const QRegion& area) {
  CDIB* overlay = CGameExec::NotInstalledBitmap();
  const int count = int(m_cells.size());
  // More cells than the page holds can be loaded between Fit and the resize that drops them.
  for (int i = 0; i < count && i < CellsPerPage(); ++i) {
    const CTitleCell& cell = *m_cells[std::size_t(i)];
    const QRect p = GetPictureRect(i);
    if (!area.intersects(GetCellRect(i))) continue;  // only the cells to repaint
    if (!cell.imagePath.isEmpty() && !cell.imageRefused) {
      const QSize box = vlplay::DevicePixels(p, vlplay::DeviceScale(dc));
      // The cached image is kept while it still fits the box: 100 x 50 in 100 x 100 stays, while
      // 200 x 100 would scale to 100 x 50 and is decoded again.
      if (cell.image.isNull() || cell.image.size() != cell.image.size().scaled(box, Qt::KeepAspectRatio))
        cell.image = vlplay::LoadFittedPicture(cell.imagePath, box);
      // A refusal is remembered, so a bad file is not opened at every paint; Reload makes a new
      // cell and tries once more.
      cell.imageRefused = cell.image.isNull();
    }
    if (!cell.image.isNull() && !cell.imageRefused) {
      dc.fillRect(p, QelResolveColor(PALETTERGB(42, 31, 0)));
      vlplay::DrawFittedPicture(dc, p, cell.image);
    } else if (cell.picture) {
      cell.picture->StretchDraw(&dc, p.x(), p.y(), p.width(), p.height(), 0, 0,
                                cell.picture->GetWidth(), cell.picture->GetHeight(), SRCCOPY);
    } else {
      if (m_pFrameBitmap)
        m_pFrameBitmap->StretchDraw(&dc, p.x(), p.y(), p.width(), p.height(), 0, 0,
                                    m_pFrameBitmap->GetWidth(), m_pFrameBitmap->GetHeight(), SRCCOPY);
      const QIcon& icon = cell.icon.isNull() ? m_defaultIcon : cell.icon;
      if (!icon.isNull())
        icon.paint(&dc, QRect(p.x() + (p.width() - 32) / 2, p.y() + (p.height() - 32) / 2, 32, 32));
    }
    // The overlay's top-left part (bitmap rows count from the bottom).
    if (!cell.installed && overlay)
      overlay->DrawRegion(&dc, p.x(), p.y(), p.width(), p.height(), 0,
                          overlay->GetHeight() - p.height(), SRCAND);
  }
}

void CTitleGrid::paintEvent(QPaintEvent* event) {
  QPainter dc(this);
  // The clip matters for the inverted frame: it touches just the pixels that are erased and drawn
  // again here, not a part of the frame still on the screen.
  dc.setClipRegion(event->region());
  CPalette* old = QelActivatePalette(&dc);
  EraseBackground(dc);
  m_bFocusShown = FALSE;
  DrawCells(dc, event->region());
  if (hasFocus() && m_nSelection >= 0) {
    m_bFocusShown = TRUE;
    m_nFocusCell = m_nSelection;
  }
  if (m_bFocusShown) PaintFocus(dc, m_nFocusCell);
  SelectPalette(&dc, old, FALSE);
}

// ---- keys and mouse -------------------------------------------------------------------

void CTitleGrid::Post(UINT message) {
  // Queued, so the receiver runs after the key event is done and may open a dialog; if the grid is
  // destroyed first, Qt drops the call.
  QMetaObject::invokeMethod(this, [this, message] { emit gridMessage(message); }, Qt::QueuedConnection);
}

void CTitleGrid::keyPressEvent(QKeyEvent* event) {
  // A held key goes to the base class, which passes it to the parent, so holding Delete or Return
  // posts its message once.
  if (event->isAutoRepeat()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (isReturn && (event->modifiers() & Qt::AltModifier)) {
    Post(WM_GRID_PROPERTIES);
    event->accept();
    return;
  }
  const int page = CellsPerPage();
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  if (arrow && page <= 0) {  // without cells there is no page to move in
    event->accept();
    return;
  }
  // While no cell is chosen, the first arrow or Return chooses the first cell (and
  // Return runs nothing yet), wherever the arrow points.
  if ((arrow || isReturn) && m_nSelection < 0 && page > 0 && event->modifiers() == Qt::NoModifier) {
    MoveSelection(0);
    event->accept();
    return;
  }
  int next = m_nSelection;
  switch (key) {
    case Qt::Key_Left:
      next = m_nSelection - 1;
      if (next < 0) next = page - 1;
      break;
    case Qt::Key_Right:
      next = m_nSelection + 1;
      if (next >= page) next = 0;
      break;
    case Qt::Key_Up:
      next = m_nSelection - m_nColumns;
      // Wraps to the same column in the last row: with 4 columns and 3 rows, up from cell 2 gives
      // 2 + 4 * 2 = 10.
      if (next < 0) next = (m_nSelection % m_nColumns) + m_nColumns * (m_nRows - 1);
      break;
    case Qt::Key_Down:
      next = m_nSelection + m_nColumns;
      if (next >= page) next = m_nSelection % m_nColumns;
      break;
    default:
      if (isReturn) Post(WM_GRID_RUN);
      else if (key == Qt::Key_Insert) Post(WM_GRID_NEW);
      else if (key == Qt::Key_Delete) Post(WM_GRID_DELETE);
      else {
        QWidget::keyPressEvent(event);  // the view's keys
        return;
      }
      event->accept();
      return;
  }
  // An arrow pressed with a modifier gets here even while the selection is -1, so the result is
  // held to the page. For arrows page is above 0, which keeps the bounds in order.
  MoveSelection(std::clamp(next, 0, page - 1));
  event->accept();
}

void CTitleGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    // A press at (100, 50) gives x 90 to 109 and y 40 to 59; leaving that starts the drag. No
    // square is set over an empty cell.
    if (HitTest(p.x(), p.y())) m_rcDragSquare = QRect(p.x() - 10, p.y() - 10, 20, 20);
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton) {
    setFocus(Qt::MouseFocusReason);
    HitTest(p.x(), p.y());
  }
  QWidget::mousePressEvent(event);
}

void CTitleGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_rcDragSquare = QRect();
  QWidget::mouseReleaseEvent(event);
}

void CTitleGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  m_toolTipPos = p;
  if (m_bToolTipOn && !ToolTextAt(p).isEmpty()) m_toolTipTimer.start();
  else QToolTip::hideText();
  if (!(event->buttons() & Qt::LeftButton)) return;
  // A drag starts once the pointer leaves the square around the press.
  if (m_rcDragSquare.contains(p)) return;
  // An empty cell can be selected but has no program to drag.
  if (m_nSelection >= 0 && m_nSelection < int(m_cells.size()) && m_nSelection < CellsPerPage())
    StartDrag();
}

void CTitleGrid::StartDrag() {
  m_toolTipTimer.stop();
  const int position = m_nFirstPosition + m_nSelection;
  const LONG unique = m_pDocument ? m_pDocument->GetProgramUnique(position) : 0;
  // The grid may be destroyed while the drag's event loop runs, so its members are touched
  // afterwards only if it still exists.
  QPointer<CTitleGrid> self(this);
  const DragRunner& runner = Runner();
  if (runner) runner(this, vlplay::MakeProgramDragData(position, unique), Qt::MoveAction);
  else RunQDrag(this, vlplay::MakeProgramDragData(position, unique), Qt::MoveAction);
  if (self) m_rcDragSquare = QRect();
}

void CTitleGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  HitTest(p.x(), p.y());
  // HitTest's answer is not used, so this may be the position of an empty cell; the receiver has
  // to check it.
  emit doubleClicked(m_nFirstPosition + m_nSelection);
  event->accept();
}

void CTitleGrid::focusInEvent(QFocusEvent* event) {
  if (!m_bFocusShown) DrawFocus(m_nSelection);
  QWidget::focusInEvent(event);
}

void CTitleGrid::focusOutEvent(QFocusEvent* event) {
  if (m_bFocusShown) DrawFocus(m_nFocusCell);
  QToolTip::hideText();
  QWidget::focusOutEvent(event);
}

void CTitleGrid::resizeEvent(QResizeEvent* event) {
  // Loads or drops cells for the rows and columns that Fit has set; the new size by itself does
  // not change them.
  SetCellCount(CellsPerPage());
  update();
  QWidget::resizeEvent(event);
}

bool CTitleGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    ShowToolTip(help->pos(), help->globalPos());
    return true;
  }
  if (event->type() == QEvent::Leave) m_toolTipTimer.stop();
  return QWidget::event(event);
}

void CTitleGrid::ShowToolTip(QPoint pos, QPoint globalPos) {
  // None while a menu is open: it would cover the menu's items.
  if (!m_bToolTipOn || QApplication::activePopupWidget()) return;
  for (const Tool& tool : m_tools) {
    if (tool.rect.contains(pos)) {
      QToolTip::showText(globalPos, PlainToolTip(tool.text), this, tool.rect);
      return;
    }
  }
  QToolTip::hideText();
}

// ---- drop target ---------------------------------------------------------------------

Qt::DropAction CTitleGrid::DropEffect(const QMimeData* data, Qt::DropActions possible) const {
  Qt::DropAction effect = Qt::IgnoreAction;
  if (vlplay::IsReadableProgramDrag(data)) effect = Qt::MoveAction;
  else if (vlplay::HasShellFileList(data)) effect = Qt::CopyAction;  // never move a user's files
  return possible & effect ? effect : Qt::IgnoreAction;
}

void CTitleGrid::dragEnterEvent(QDragEnterEvent* event) {
  const Qt::DropAction effect = DropEffect(event->mimeData(), event->possibleActions());
  if (effect == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(effect);
  event->accept();
}

void CTitleGrid::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction effect = DropEffect(event->mimeData(), event->possibleActions());
  if (effect == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(effect);
  event->accept();
}

void CTitleGrid::dropEvent(QDropEvent* event) {
  // The answer comes after the parent has used the data: a drop that did nothing is
  // refused, never reported as a move (a source may delete its data on a move).
  Qt::DropAction effect = DropEffect(event->mimeData(), event->possibleActions());
  if (effect != Qt::IgnoreAction) {
    const QPoint p = event->position().toPoint();
    // Makes the cell under the drop the selection, as the handler's target is worked out from it.
    // The dragged program's position was fixed when the drag began.
    HitTest(p.x(), p.y());
    QPointer<CTitleGrid> self(this);
    const Qt::DropAction done =
        m_dropHandler ? m_dropHandler(m_nFirstPosition + m_nSelection, event->mimeData())
                      : Qt::IgnoreAction;
    // An answer other than the offered action counts as nothing done. From here on the event and
    // local values alone are used, because the handler may have destroyed the grid.
    if (!self || done != effect) effect = Qt::IgnoreAction;
  }
  event->setDropAction(effect);
  if (effect == Qt::IgnoreAction) event->ignore();
  else event->accept();
}
