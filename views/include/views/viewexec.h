#pragma once
// CViewExec: the programs view (view type 2). The programs of the current category
// four to a page as picture panels, paged with the frame's arrows and the remote's
// "," and "."; the coloured keys start the program of their panel, "p" goes to the
// start screen and "s" to all titles. The program menu (menu 112) runs, deletes,
// adds and edits programs and switches the automatic arrangement.
#include "platform/win32.h"
#include "viewbase/panelview.h"

class CDIB;
class CVlplayDoc;

class CViewExec : public CPanelView {
  Q_OBJECT

 public:
  // A view of frame (not owned; it outlives the view), with the shared backdrop and
  // the panel background (bitmap 132); both are needed for the window to be created.
  explicit CViewExec(IAppFrame& frame, QWidget* parent = nullptr);
  // The same with a backdrop of the caller's (null: none).
  CViewExec(IAppFrame& frame, QWidget* parent, CDIB* backdrop);

  // Window creation: attaches the view to document and makes the four panels from
  // position first. FALSE, after string 110, when the backdrop or the panel
  // background is missing; FALSE when a panel cannot be made.
  BOOL Create(CVlplayDoc* document);

  int GetFirst() const { return m_nFirst; }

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
};
