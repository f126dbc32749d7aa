#pragma once
// IAppFrame: what the views, their panels and the launcher ask of the main frame.
// The frame hands itself to each view when it makes it (its view factory), the views
// hand it on to their panels, and whoever starts the launcher hands it the same
// frame; tests hand them a double of this one interface.
#include <QString>

#include "platform/win32.h"

class CExecItem;
class QWidget;

class IAppFrame {
 public:
  IAppFrame() = default;
  virtual ~IAppFrame();
  IAppFrame(const IAppFrame&) = delete;
  IAppFrame& operator=(const IAppFrame&) = delete;

  // The frame's top-level window (the parent of its dialogs).
  virtual QWidget* Window() const = 0;

  // Whether the button in a bar slot exists and is enabled (slot 0 holds ",", the
  // previous page, slot 3 ".", the next page).
  virtual BOOL IsBarButtonEnabled(int slot) const = 0;
  // The active view's page, its selection or the catalogue changed: the bar buttons
  // take their state from the commands again now, not at their next repaint (a
  // button drawn disabled takes no click).
  virtual void UpdateBarButtons() = 0;
  // Whether the remote-control program is attached.
  virtual BOOL IsRemotePresent() const = 0;

  // Makes the view of a type (1 start screen, 2 programs, 3 all titles) active for
  // a category; returns the type that was active before.
  virtual int SwitchView(int viewType, int category) = 0;
  // The start screen, the all-titles view, back from the all-titles view, the
  // programs of a category (anything but the four categories changes nothing).
  virtual void ShowContents() = 0;
  virtual void ShowAllTitles() = 0;
  virtual void GoBack() = 0;
  virtual void OpenCategory(int category) = 0;

  // The Program Properties dialog on item, parented to the frame; the dialog's
  // result (IDOK when the user confirmed; item then holds the edits).
  virtual int EditProgramProperties(CExecItem& item) = 0;
  // The Category dialog with its title field preset to title; on IDOK title holds
  // the new name.
  virtual int EditCategoryName(QString& title) = 0;
  // Starts a catalogue entry through the launcher (installed check, CD check,
  // start); TRUE when it was started. The launcher reports its own failures.
  virtual BOOL RunProgram(const CExecItem& item) = 0;
  // The install wizard, with an entry to preset or null; the wizard's result.
  virtual int StartInstallWizard(const CExecItem* preset) = 0;

  // A launcher dialog opened (closed FALSE) or closed (TRUE): the frame blocks or
  // unblocks the active view.
  virtual void NotifyModal(BOOL closed) = 0;
};

// Whether the remote is attached, as the main frame that w belongs to (or is) says;
// FALSE for a window outside any frame.
BOOL RemotePresentFor(const QWidget* w);
