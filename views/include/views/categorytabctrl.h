#pragma once
// CCategoryTabCtrl: the strip of category tabs over the title grid. Every tab has
// one size; when the strip is narrower than its tabs they wrap into several rows,
// and the row of the selected tab lies next to the grid. The strip paints itself:
// tiled faces, a one-pixel outline in a light and a dark colour, the selected tab
// raised and drawn last, the captions padded and shortened to a fixed format. A
// program dragged from the grid onto a tab other than the selected one is handed to
// the parent view.
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win32.h"
#include "tessel41/dlgitem.h"

class CDIB;
class CDIBPalEx;
class QMimeData;

class CCategoryTabCtrl : public QWidget {
  Q_OBJECT

 public:
  // The shared light bitmap as background and face, the shared palette and the
  // bevel shading's shadow and highlight colours.
  CCategoryTabCtrl();
  ~CCategoryTabCtrl() override;

  // Replaces the five defaults; before Create.
  void Init(CDIB* background, CDIB* face, CDIBPalEx* palette, COLORREF dark, COLORREF light);
  // The face of the tabs that are not selected (null: the same face as the selected
  // one). Their captions keep their colour; a darker face lets them be read from
  // across the room.
  void SetUnselectedFace(CDIB* face) { m_pUnselectedFace = face; }
  // Window creation as a child of parent at rect, control id; accepts drops.
  BOOL Create(const QRect& rect, QWidget* parent, UINT id);

  // The set-font message: null is the stock default GUI font. Returns 0.
  LONG SetTabFont(const QFont* font, BOOL redraw);
  QFont GetTabFont() const;

  // "  caption  ", the caption cut to 37 characters and "..." from 41 on.
  static QString FormatCaption(const QString& caption);
  // Insert and set with the caption formatted; -1 / FALSE for a bad index.
  int InsertTab(int index, const QString& caption);
  BOOL SetTab(int index, const QString& caption);
  // The stored (formatted) caption.
  QString GetTabText(int index) const;
  int GetItemCount() const { return int(m_tabs.size()); }

  // Gives every tab the width of the widest caption plus the font's widest
  // character and twice the font's height, and the strip its natural size: all
  // tabs in one row.
  void SizeTabs();
  QSize GetItemSize() const { return m_itemSize; }  // for tests

  int GetCurSel() const { return m_nCurSel; }
  // Selects a tab without notifying; the previous selection, or -1.
  int SetCurSel(int index);
  int GetCurFocus() const { return m_nCurSel; }
  // Rows the tabs take at the strip's current width.
  int GetRowCount() const;
  // Tab i's rectangle in the strip (right and bottom exclusive).
  QRect GetItemRect(int index) const;
  // The tab under a point, or -1.
  int HitTest(QPoint pos) const;

  // Takes a program dropped on tab index (WM_TAB_DROP, sent) and answers what it
  // did: Qt::MoveAction when the program moved, Qt::IgnoreAction when the data could
  // not be used or nothing changed.
  using DropHandler = std::function<Qt::DropAction(int index, const QMimeData* data)>;
  // The parent's drop handler; without one every drop is refused.
  void SetDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
  // Hands a drop on a tab other than the selected one to the parent's handler: TRUE
  // when the handler moved the program; FALSE for another effect than move, no tab,
  // the selected tab, or a drop the handler could not use.
  BOOL DropOnTab(const QMimeData* data, Qt::DropAction effect, int x, int y);

 signals:
  // TCN_SELCHANGE: the user selected another tab.
  void selChange();

 protected:
  // The content of one tab: face tiled, the caption centred.
  virtual void DrawItem(DRAWITEMSTRUCT* item);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void DrawTab(QPainter& dc, int index, int maxBottom, bool multiRow);
  int TabsPerRow() const;
  QSize ItemSize() const;
  void Select(int index);  // by the user: notifies the parent

  CDIB* m_pBackground;
  CDIB* m_pFace;
  CDIB* m_pUnselectedFace = nullptr;
  CDIBPalEx* m_pPalette;
  COLORREF m_crDark;
  COLORREF m_crLight;
  std::optional<QFont> m_font;
  std::vector<QString> m_tabs;
  QSize m_itemSize;  // set by SizeTabs; empty before
  int m_nCurSel = -1;
  DropHandler m_dropHandler;
};
