#pragma once
// CViewContents: the start screen (view type 1). The four categories side by side
// as picture panels with their collages; a panel, or the remote's red, green,
// yellow and blue keys, opens its category, "s" shows all titles, and the category
// menu (menu 145) opens a category or renames it.
#include "platform/win32.h"
#include "viewbase/panelview.h"

class CDIB;
class CVlplayDoc;

class CViewContents : public CPanelView {
  Q_OBJECT

 public:
  // A view of frame (not owned; it outlives the view), with the shared backdrop and
  // the panel background (bitmap 132); both are needed for the window to be created.
  explicit CViewContents(IAppFrame& frame, QWidget* parent = nullptr);
  // The same with a backdrop of the caller's (null: none).
  CViewContents(IAppFrame& frame, QWidget* parent, CDIB* backdrop);

  // Window creation: attaches the view to document and makes the four category
  // panels. FALSE after string 109 when the catalogue is not open; FALSE without a
  // message when the backdrop, the panel background or a panel is missing.
  BOOL Create(CVlplayDoc* document);

  // The category the menu was opened for (-1: none).
  int GetMenuCategory() const { return GetMenuIndex(); }

  void OnUpdate(platform::CView* sender, long hint, void* hintObject) override;
  // "r" "g" "y" "b" open category 0 to 3 (while the remote is attached), "s" shows
  // all titles.
  BOOL OnChar(QChar ch) override;

  // The menu's commands: open the category, rename it with the Category dialog.
  void OnOpenCategory();
  void OnRenameCategory();

 private:
  void Init();
};
