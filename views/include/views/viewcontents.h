#pragma once
// CViewContents: the start screen (view type 1). The four categories side by side
// as picture panels with their collages; a panel, or the remote's red, green,
// yellow and blue keys, opens its category, "s" shows all titles, and the category
// menu (menu 145) opens a category or renames it.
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

class CViewContents : public CAppView {
  Q_OBJECT

 public:
  // The shared backdrop and the panel background (bitmap 132); both are needed
  // for the window to be created.
  // A view of frame (not owned; it outlives the view).
  explicit CViewContents(IAppFrame& frame, QWidget* parent = nullptr);
  // The same with a backdrop of the caller's (null: none).
  CViewContents(IAppFrame& frame, QWidget* parent, CDIB* backdrop);
  ~CViewContents() override;

  // Window creation: attaches the view to document and makes the four category
  // panels. FALSE after string 109 when the catalogue is not open; FALSE without a
  // message when the backdrop, the panel background or a panel is missing.
  BOOL Create(CVlplayDoc* document);

  CVlplayDoc* GetDoc() const;
  CGame* GetPanels() const { return m_pPanels.get(); }
  BOOL IsReady() const { return IsBackdropValid() && m_bPanelBackground; }

  // The view's commands (the category menu's items) for the frame's route.
  const CCommandTable& Commands() const { return m_commands; }
  // The category menu while it is open, else null.
  QMenu* GetMenu() const { return OpenMenu(); }
  int GetMenuCategory() const { return m_nMenuCategory; }
  // Opens the category menu at a screen point for the panel window (null: none).
  void OpenCategoryMenu(QWidget* window, const QPoint& screenPos);

  // Blocked: the panels ignore the mouse until the frame says otherwise.
  void OnRemoteVisible(BOOL blocked) override;
  void OnUpdate(platform::CView* sender, long hint, void* hintObject) override;
  // "r" "g" "y" "b" open category 0 to 3 (while the remote is attached), "s" shows
  // all titles.
  BOOL OnChar(QChar ch) override;

  // The menu's commands: open the category, rename it with the Category dialog.
  void OnOpenCategory();
  void OnRenameCategory();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  BOOL OpenContextMenu(QWidget* window, const QPoint& screenPos) override;

 private:
  void Init();

  std::unique_ptr<CGame> m_pPanels;
  std::unique_ptr<CDIB> m_pPanelBackground;
  BOOL m_bPanelBackground = FALSE;
  int m_nMenuCategory = -1;
  QPointer<CGameExec> m_pMenuPanel;
  CCommandTable m_commands;
  CCommandRoute m_route;
};
