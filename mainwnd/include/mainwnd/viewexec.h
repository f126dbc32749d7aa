#pragma once
// CViewExec: the programs view (view type 2). The programs of the current category
// four to a page as picture panels, paged with the frame's arrows and the remote's
// "," and "."; the coloured keys start the program of their panel, "p" goes to the
// start screen and "s" to all titles. The program menu (menu 112) runs, deletes,
// adds and edits programs and switches the automatic arrangement.
#include <QMenu>
#include <QPointer>
#include <memory>

#include "platform/win32.h"
#include "viewbase/appview.h"
#include "viewbase/commandtable.h"
#include "viewbase/gameexec.h"

class CDIB;
class CGame;
class CVlplayDoc;

class CViewExec : public CAppView {
  Q_OBJECT

 public:
  // The shared backdrop and the panel background (bitmap 132); both are needed
  // for the window to be created.
  // A view of frame (not owned; it outlives the view).
  explicit CViewExec(IAppFrame& frame, QWidget* parent = nullptr);
  // The same with a backdrop of the caller's (null: none).
  CViewExec(IAppFrame& frame, QWidget* parent, CDIB* backdrop);
  ~CViewExec() override;

  // Window creation: attaches the view to document and makes the four panels from
  // position first. FALSE, after string 110, when the backdrop or the panel
  // background is missing; FALSE when a panel cannot be made.
  BOOL Create(CVlplayDoc* document);

  CVlplayDoc* GetDoc() const;
  int GetFirst() const { return m_nFirst; }
  CGame* GetPanels() const { return m_pPanels.get(); }
  BOOL IsReady() const { return IsBackdropValid() && m_bPanelBackground; }

  // The view's commands (pages, the program menu's items) for the frame's route.
  const CCommandTable& Commands() const { return m_commands; }
  // The program menu while it is open, else null.
  QMenu* GetMenu() const { return OpenMenu(); }
  int GetMenuIndex() const { return m_nMenuIndex; }
  CGameExec* GetMenuPanel() const { return m_pMenuPanel; }
  // Opens the program menu at a screen point for the panel window (null: none).
  void OpenProgramMenu(QWidget* window, const QPoint& screenPos);

  void OnRemoteVisible(BOOL visible) override;
  void NextPage() override;
  void PrevPage() override;
  // "," and "." page (while the frame's arrow is enabled), "r" "g" "y" "b" start
  // the program of panel 0 to 3 (while the remote is attached), "p" the start
  // screen, "s" all titles.
  BOOL OnChar(QChar ch) override;
  void OnUpdate(platform::CView* sender, long hint, void* hintObject) override;

  // The menu's commands.
  void OnProgramRun();
  void OnProgramProperties();
  void OnProgramDelete();
  void OnProgramNew();
  void OnAutoArrange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  BOOL OpenContextMenu(QWidget* window, const QPoint& screenPos) override;

 private:
  void Init();
  int Count() const;
  // The menu's program is one of the category's.
  bool MenuProgramValid() const;
  // Brings first back into range for the category's count.
  void ClampFirst();
  // Shows the page from m_nFirst and lets the bar buttons follow it.
  void ShowPage();

  int m_nFirst = 0;
  std::unique_ptr<CGame> m_pPanels;
  std::unique_ptr<CDIB> m_pPanelBackground;
  BOOL m_bPanelBackground = FALSE;
  int m_nMenuIndex = -1;
  QPointer<CGameExec> m_pMenuPanel;
  CCommandTable m_commands;
  CCommandRoute m_route;
};
