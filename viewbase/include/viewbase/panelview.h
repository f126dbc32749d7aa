#pragma once
// CPanelView: the base of the two views that show four picture panels side by side
// (the start screen's categories, a page of a category's programs). It loads the
// panel background, holds the panels, lays them out on every resize and gives them
// the arrow keys; the remote's red, green, yellow and blue keys activate panel 0 to
// 3 and "s" shows all titles; the view's menu opens for the panel under the click
// and its commands run through the view's own table.
#include <QMenu>
#include <QPointer>
#include <memory>

#include "platform/win32.h"
#include "res/resource.h"
#include "viewbase/appview.h"
#include "viewbase/commandtable.h"
#include "viewbase/gameexec.h"

class CDIB;
class CGame;
class CVlplayDoc;

class CPanelView : public CAppView {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 4;
  // Panel i shows the disc of the remote's key that activates it.
  static constexpr UINT kPanelKeys[kPanelCount] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW,
                                                   IDB_KEY_BLUE};

  ~CPanelView() override;

  CVlplayDoc* GetDoc() const;
  CGame* GetPanels() const { return m_pPanels.get(); }  // for tests
  // The backdrop and the panel background (bitmap 132) are there: the view can be made.
  BOOL IsReady() const { return IsBackdropValid() && m_bPanelBackground; }

  // The view's commands (its menu's items, the pages) for the frame's route.
  const CCommandTable& Commands() const { return m_commands; }
  // The view's menu while it is open, else null; the panel it was opened for (null:
  // none, or gone since) and that panel's index (-1: none).
  QMenu* GetMenu() const { return OpenMenu(); }  // for tests
  CGameExec* GetMenuPanel() const { return m_pMenuPanel; }
  int GetMenuIndex() const { return m_nMenuIndex; }

  // Opens the view's menu at a screen point for the panel that window is or lies in
  // (null: none), which the menu's commands then work on.
  void OpenPanelMenu(QWidget* window, const QPoint& screenPos);

  // Blocked: the panels ignore the mouse until the frame says otherwise.
  void OnRemoteVisible(BOOL blocked) override;

 protected:
  // A view of frame (not owned; it outlives the view) with the shared backdrop, or
  // with the caller's (null: none); menuId is the view's menu.
  CPanelView(IAppFrame& frame, UINT menuId, QWidget* parent);
  CPanelView(IAppFrame& frame, UINT menuId, QWidget* parent, CDIB* backdrop);

  // Attaches the view to document and makes the (empty) panel set; FALSE, with no
  // panel set, when the view is not ready.
  BOOL BeginPanels(CVlplayDoc* document);
  CDIB* PanelBackground() const { return m_pPanelBackground.get(); }
  // "r" "g" "y" "b" activate panel 0 to 3 (while the remote is attached), "s" shows
  // all titles; c in lower case. FALSE for any other character.
  BOOL OnPanelChar(QChar c);
  // The menu's panel opens its category or starts its program.
  void ActivateMenuPanel();

  void resizeEvent(QResizeEvent* event) override;
  // The arrows and Return while no panel has the focus give it to the first one;
  // Left and Right move it between the panels; the rest as every view.
  void keyPressEvent(QKeyEvent* event) override;
  BOOL OpenContextMenu(QWidget* window, const QPoint& screenPos) override;
  // The panel that has the focus, if one has.
  QWidget* MenuKeyWindow() const override;

  std::unique_ptr<CGame> m_pPanels;
  CCommandTable m_commands;

 private:
  void Init();

  UINT m_nMenuId;
  std::unique_ptr<CDIB> m_pPanelBackground;
  BOOL m_bPanelBackground = FALSE;
  int m_nMenuIndex = -1;
  QPointer<CGameExec> m_pMenuPanel;
  CCommandRoute m_route;
};
