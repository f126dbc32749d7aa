#pragma once
// CAppView: the base of the three catalogue views (start screen, programs, all
// titles). It tiles the shared light backdrop over the whole view, holds the busy
// flag, the paging operations that the remote's "," and "." keys lead to and the
// notification that the view should stop or resume reacting to the mouse, and
// holds the main frame (appframe.h) it was made for.
#include <algorithm>

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/document.h"
#include "platform/win32.h"
#include "viewbase/appframe.h"

class CCommandTable;
class CDIB;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QPaintEvent;
class QPainter;

// A batch of child window moves that take effect together (a deferred window
// position batch): nothing moves until Apply.
class CWindowPosBatch {
 public:
  struct Move {
    QPointer<QWidget> window;  // null for an entry added without a window
    QPoint pos;
    bool show = true;
  };

  explicit CWindowPosBatch(int expected = 0) { m_moves.reserve(std::size_t(std::max(0, expected))); }

  // Adds the move of window to pos, keeping its size; with show, the window is shown.
  void Add(QWidget* window, QPoint pos, bool show) { m_moves.push_back({window, pos, show}); }
  const std::vector<Move>& Moves() const { return m_moves; }  // for tests
  int Count() const { return int(m_moves.size()); }
  // Moves (and shows) every window of the batch that still exists, in order.
  void Apply();

 private:
  std::vector<Move> m_moves;
};

class CAppView : public QWidget, public platform::CView {
  Q_OBJECT

 public:
  // A view of frame (not owned; it outlives the view). Obtains the shared backdrop
  // (QelGetLightDIB); a backdrop that cannot be obtained leaves the view with the
  // default background. busy is 0.
  explicit CAppView(IAppFrame& frame, QWidget* parent = nullptr);
  ~CAppView() override;

  int GetBusy() const { return m_nBusy; }
  void SetBusy(int busy) { m_nBusy = busy; }
  CDIB* GetBackdrop() const { return m_pBackdrop; }  // for tests
  BOOL IsBackdropValid() const { return m_bBackdropValid; }

  // Tiles the backdrop over the client area, whole tiles column by column from the
  // top-left corner (the edges clip them), with the product palette selected.
  // FALSE, drawing nothing, when there is no backdrop: the view is then erased in
  // the default way.
  BOOL EraseBackdrop(QPainter* dc);

  // The frame calls this on the active view: TRUE when the view should stop
  // reacting to the mouse, FALSE when it may again. Base: nothing.
  virtual void OnRemoteVisible(BOOL blocked);
  // Next and previous page of items. Base: nothing.
  virtual void NextPage();
  virtual void PrevPage();
  // A character for the view: the remote's keys, which the frame passes on to the
  // active view, and keys typed into the view. TRUE when the view used it. Base:
  // FALSE. A key press that carries text reaches it too.
  virtual BOOL OnChar(QChar ch);

  // Handlers of the page commands (300 next page, 301 previous page): they call
  // NextPage and PrevPage.
  void OnNextPage() { NextPage(); }
  void OnPrevPage() { PrevPage(); }

  // Adds to batch the move of child to (x, y), size kept, window shown; a null
  // child still adds its (empty) entry. Returns batch (null for a null batch).
  static CWindowPosBatch* MoveChild(CWindowPosBatch* batch, QWidget* child, int x, int y);

  // The main frame the view was made for.
  IAppFrame& Frame() const { return m_frame; }

  // A document's update with a hint; base: repaint the view.
  void OnUpdate(platform::CView* sender, long hint, void* hintObject) override;

 protected:
  // For views (and tests) that bring their own backdrop: null or an empty bitmap
  // means none. The bitmap is not owned.
  CAppView(IAppFrame& frame, QWidget* parent, CDIB* backdrop);

  // The erase step of painting; base: EraseBackdrop. FALSE lets the view be filled
  // with its palette's window colour.
  virtual BOOL OnEraseBkgnd(QPainter* dc);
  // The view's own drawing after the erase; base: nothing (children draw the rest).
  virtual void OnDraw(QPainter* dc);

  void paintEvent(QPaintEvent* event) override;
  // Shift+F10 opens the context menu without a window; the Menu key (the remote's
  // too) with MenuKeyWindow(), so a remote can reach the menu of what has the focus;
  // any other key's character, when it has one, goes to OnChar.
  void keyPressEvent(QKeyEvent* event) override;
  // The window the Menu key's menu is about; base: none.
  virtual QWidget* MenuKeyWindow() const;
  // A click's context menu for the child under the mouse; the Menu key's (a child
  // passes its key on) at the view's corner.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The view's context menu: window is the child clicked (the view itself where
  // there is none), or null for the keys at the view's corner. TRUE when the view takes the request (with or without a
  // menu there). Base: FALSE, the request goes on to the parent.
  virtual BOOL OpenContextMenu(QWidget* window, const QPoint& screenPos);
  // Shows menu at screenPos as the view's one open menu: the one before closes,
  // this one is deleted once it hides. Nothing for a null menu.
  void PopupMenu(QMenu* menu, const QPoint& screenPos);
  // The menu PopupMenu shows while it is open, else null.
  QMenu* OpenMenu() const;
  // The paging keys the views share: "," and "." post commands' page commands
  // while the frame's arrow is enabled (checked again when they run; keys that come
  // while one is posted are merged into it), "p" shows the start screen. FALSE for
  // any other character (given in lower case).
  BOOL OnPageChar(QChar c, CCommandTable& commands);

 private:
  void Init();
  IAppFrame& m_frame;
  QPointer<QMenu> m_pMenu;
  // A page command of the paging keys is posted and has not run yet.
  BOOL m_bPagePosted = FALSE;

  int m_nBusy = 0;
  CDIB* m_pBackdrop = nullptr;
  BOOL m_bBackdropValid = FALSE;
};
