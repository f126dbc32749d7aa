#pragma once
// CGame: the four picture panels of a view (the start screen's categories, the
// programs view's page), in slot order 0 to 3. It makes them, hands out slots and
// applies an operation to all of them; destroying it destroys the panels.
#include <QCursor>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "platform/win32.h"

class CDIB;
class CGameExec;
class IAppFrame;
class CVlplayDoc;
class QWidget;

class CGame {
 public:
  // Prepares the panels' window class: double clicks, cursor 210, no background.
  // The panels ask frame (not owned; it outlives them) to open and start.
  explicit CGame(IAppFrame& frame);
  ~CGame();
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // Makes a panel and its window, a hidden child of parent with index as control id;
  // FALSE when either fails (a panel whose window failed is not kept).
  BOOL AddPanel(int index, const QString& caption, const QString& pictureFile, QWidget* parent,
                UINT keyBitmapId, CVlplayDoc* document, CDIB* background, int mode);
  // A panel for the program at position of the document's current category; FALSE
  // without a document.
  BOOL AddProgramPanel(int position, QWidget* parent, UINT keyBitmapId, CVlplayDoc* document,
                       CDIB* background, int mode);

  // The panel's Activate; whatever goes wrong on the way is swallowed.
  void ActivatePanel(int slot);
  // Panel i shows position first + i.
  void ShowFrom(int first);
  // Every panel re-reads what it shows, index unchanged.
  void ReloadPanels();
  void RefreshCollages();
  void EnablePanels(BOOL enable);
  void InvalidatePanels(const QRect* rect = nullptr, BOOL erase = TRUE);

  int GetCount() const { return int(m_panels.size()); }
  CGameExec* GetPanel(int slot) const;
  QRect GetPanelRect(int slot) const;
  // The slot of the panel that has the keyboard focus, -1 when none has.
  int GetFocusedPanel() const;
  // Focuses the slot's panel; a slot that does not exist is ignored.
  void FocusPanel(int slot);

  // Places the panels side by side in a client area of that size, all of panel 0's
  // size: gap = (cx - 4w) / 5 (negative when the area is too narrow: they overlap),
  // centred vertically but never above the top; moved and shown in one batch, last
  // panel first.
  void Arrange(const QSize& client);
  // Left gives the focus to the panel before the focused one, Right to the one after
  // it; nothing wraps and nothing happens without a focused panel.
  void MoveFocus(bool right);
  // The keys of the view that holds the panels: while no panel has the focus, an
  // arrow, Return or Enter gives it to the first panel that is shown and enabled (and
  // does nothing else, so that a second Return opens it); otherwise Left and Right
  // move it. TRUE when the key was taken.
  BOOL HandleViewKey(int key);

 private:
  IAppFrame& m_frame;
  std::vector<CGameExec*> m_panels;
};
