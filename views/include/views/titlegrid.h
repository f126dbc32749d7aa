#pragma once
// CTitleGrid: one page of the current category's programs as equal picture cells
// (the cell bitmap 230 gives their size), with a selected cell and its focus frame,
// arrow keys that wrap within the page, a tool tip per cell with the program's
// title, drags of a program and drops of programs and of shell file lists. The
// cells are painted, not widgets, and only the cells of the page are loaded. The
// grid changes nothing in the catalogue: it tells its parent view.
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win32.h"

class CDIB;
class CVlplayDoc;
class QMimeData;
class QRegion;

namespace vlplay {

// The program drag format ("VLPlayCF"): the dragged program's 32-bit position in the
// current category.
inline constexpr char kProgramDragFormat[] = "application/x-vlplaycf";
// Offered beside it by the grid: the dragged program's [Unique], so that the
// receiver finds the same program again when the catalogue changed during the drag.
inline constexpr char kProgramUniqueFormat[] = "application/x-vlplay-unique";

// Drag data for the program at position with its [Unique].
std::unique_ptr<QMimeData> MakeProgramDragData(int position, LONG unique);
bool HasProgramDragFormat(const QMimeData* data);
// The 32-bit integer held in format; false when the data lacks it or holds another
// number of bytes than four.
bool ReadDragInt(const QMimeData* data, const char* format, qint32* value);
// The data is a program drag that can be read: its position, and its [Unique] when
// it carries one, are four bytes each.
bool IsReadableProgramDrag(const QMimeData* data);
// The data carries a shell file list: at least one local file in its URI list.
bool HasShellFileList(const QMimeData* data);

}  // namespace vlplay

struct CTitleCell {
  std::unique_ptr<CDIB> picture;  // null: the frame bitmap and the icon
  // A PNG, JPEG or WebP picture: decoded when the cell is first drawn, at the size
  // it is drawn (null until then, and when the file is refused).
  QString imagePath;
  mutable QImage image;
  mutable bool imageRefused = false;
  QString title;
  QIcon icon;  // null: the program icon resource 275
  BOOL installed = FALSE;
};

class CTitleGrid : public QWidget {
  Q_OBJECT

 public:
  // Runs a drag of data from source with the allowed actions and returns the
  // action taken; the default runs QDrag::exec.
  using DragRunner = std::function<Qt::DropAction(QWidget* source, std::unique_ptr<QMimeData> data,
                                                  Qt::DropActions allowed)>;
  // Takes a drop (WM_GRID_DROP, sent) with the target position and the dropped data,
  // and answers what it did: the drop's own action, or Qt::IgnoreAction when the data
  // could not be used or nothing changed.
  using DropHandler = std::function<Qt::DropAction(int position, const QMimeData* data)>;

  // Reads the cell size from bitmap 230 and the frame bitmap 248. No cells, no
  // rows, no columns; selection -1.
  CTitleGrid();
  ~CTitleGrid() override;

  // Window creation as a child of parent at rect (in parent coordinates), control
  // id, reading from document. FALSE when the cell bitmap is missing.
  BOOL Create(QWidget* parent, const QRect& rect, UINT id, CVlplayDoc* document);

  // columns and rows that fit into r (2 pixels go to the border); r becomes their
  // size, its top-left corner kept.
  void Fit(QRect& r);
  // Shows the page from position: selection 0, cells reloaded, repainted.
  void SetTop(int position);
  // Drops every cell and tool, then loads the page again.
  void Reload();
  // Removes the focus frame; then, unless cell is -1, selects cell.
  void SetSelection(int cell);
  // Repaints the picture rectangle of cell now.
  void InvalidateCell(int cell);
  // Loads or drops cells so that wanted are loaded (never more than the programs
  // from the first position on), one tool tip per cell.
  void SetCellCount(int wanted);
  // Moves the selection to the cell under (x, y), clamped to the page; TRUE when
  // that cell holds a program.
  BOOL HitTest(int x, int y);
  // Whether the tool tips show (the shared tool tip switched on). On by default.
  void ActivateToolTip(BOOL on) { m_bToolTipOn = on; }

  int GetRows() const { return m_nRows; }
  int GetColumns() const { return m_nColumns; }
  int GetFirstPosition() const { return m_nFirstPosition; }
  int GetSelection() const { return m_nSelection; }
  int GetCellCount() const { return int(m_cells.size()); }  // for tests
  const CTitleCell* GetCell(int i) const;  // for tests
  // Cell i's rectangle and picture rectangle in the window.
  QRect GetCellRect(int i) const;
  QRect GetPictureRect(int i) const;
  BOOL IsFocusShown() const { return m_bFocusShown; }  // for tests
  QRect GetDragSquare() const { return m_rcDragSquare; }  // for tests
  // The tool tip's tools: id 1 to ToolCount(), the text and rectangle of each.
  int ToolCount() const { return int(m_tools.size()); }
  QString ToolText(int id) const;
  QRect ToolRect(int id) const;  // for tests
  // The tool text under a point of the window; empty where there is none.
  QString ToolTextAt(QPoint pos) const;

  static void SetDragRunner(DragRunner runner);  // for tests
  // The parent's drop handler; without one every drop is refused.
  void SetDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

 signals:
  // Posted (after the key's handling): WM_GRID_RUN, WM_GRID_NEW, WM_GRID_DELETE,
  // WM_GRID_PROPERTIES.
  void gridMessage(UINT message);
  // Sent: the left double click, with the position under it.
  void doubleClicked(int position);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Tool {
    QRect rect;
    QString text;
  };

  int CellsPerPage() const { return m_nRows * m_nColumns; }
  void EraseBackground(QPainter& dc);
  void DrawCells(QPainter& dc, const QRegion& area);
  // Toggles the focus frame at cell (drawn by inversion: twice removes it).
  void DrawFocus(int cell);
  void PaintFocus(QPainter& dc, int cell);
  void MoveSelection(int cell);
  void Post(UINT message);
  void StartDrag();
  void ShowToolTip(QPoint pos, QPoint globalPos);
  // Copy for file lists, move for programs that can be read, none for anything else.
  Qt::DropAction DropEffect(const QMimeData* data, Qt::DropActions possible) const;

  CVlplayDoc* m_pDocument = nullptr;
  QRect m_rcDragSquare;
  BOOL m_bFocusShown = FALSE;
  int m_nFocusCell = -1;  // where the focus frame is drawn while shown
  std::unique_ptr<CDIB> m_pCellBitmap;
  std::unique_ptr<CDIB> m_pFrameBitmap;
  QIcon m_defaultIcon;
  QRect m_rcPicture;
  int m_nSelection = -1;
  int m_nFirstPosition = 0;
  std::vector<std::unique_ptr<CTitleCell>> m_cells;
  std::vector<Tool> m_tools;
  int m_nRows = 0;
  int m_nColumns = 0;
  QRect m_rcCell;
  BOOL m_bToolTipOn = TRUE;
  QTimer m_toolTipTimer;
  QPoint m_toolTipPos;
  DropHandler m_dropHandler;
};
