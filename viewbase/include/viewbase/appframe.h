#pragma once
// IAppFrame: what the views, their panels and the launcher need from the main
// frame. The frame implements it and makes itself the main frame; until then (and
// wherever a feature has not been built) the base class answers: queries say "no"
// and requests come back undone with a message that says the feature is not
// available yet. A request never reports success unless a frame carried it out.
#include <QString>

#include "platform/win32.h"

class CExecItem;
class QWidget;

// The answer to a request made of the frame.
struct FrameResult {
  bool done = false;  // the frame carried the request out
  int value = 0;      // a dialog's result (IDOK, IDCANCEL, ...), a view type, or 0
  QString message;    // why the request was not carried out (when done is false)

  explicit operator bool() const { return done; }
  static FrameResult Done(int value = 0) { return FrameResult{true, value, QString()}; }
  // "<feature> is not available yet."
  static FrameResult NotAvailable(const QString& feature);
};

class IAppFrame {
 public:
  IAppFrame() = default;
  virtual ~IAppFrame();
  IAppFrame(const IAppFrame&) = delete;
  IAppFrame& operator=(const IAppFrame&) = delete;

  // The frame's top-level window (the parent of its dialogs, the receiver of the
  // characters that buttons pass on). Base: null.
  virtual QWidget* Window() const;

  // Whether the button in a bar slot exists and is enabled (slot 0 holds ",", the
  // previous page, slot 3 ".", the next page). Base: FALSE.
  virtual BOOL IsBarButtonEnabled(int slot) const;
  // The active view's page, its selection or the catalogue changed: the bar buttons
  // take their state from the commands again now, not at their next repaint (a
  // button drawn disabled takes no click). Base: nothing.
  virtual void UpdateBarButtons();
  // Whether the remote-control program is attached. Base: FALSE.
  virtual BOOL IsRemotePresent() const;

  // Makes the view of a type (1 start screen, 2 programs, 3 all titles) active for
  // a category; value is the type that was active before.
  virtual FrameResult SwitchView(int viewType, int category);
  // The start screen, the all-titles view, back from the all-titles view, the
  // programs of a category.
  virtual FrameResult ShowContents();
  virtual FrameResult ShowAllTitles();
  virtual FrameResult GoBack();
  virtual FrameResult OpenCategory(int category);

  // The Program Properties dialog on item, parented to the frame; value is the
  // dialog's result (IDOK when the user confirmed; item then holds the edits).
  virtual FrameResult EditProgramProperties(CExecItem& item);
  // The Category dialog with its title field preset to title; on IDOK title holds
  // the new name.
  virtual FrameResult EditCategoryName(QString& title);
  // Starts a catalogue entry through the launcher (installed check, CD check, start).
  virtual FrameResult RunProgram(const CExecItem& item);
  // The install wizard, with an entry to preset or null; value is the wizard's result.
  virtual FrameResult StartInstallWizard(const CExecItem* preset);

  // A launcher dialog opened (closed FALSE) or closed (TRUE): the frame blocks or
  // unblocks the active view. Base: nothing.
  virtual void NotifyModal(BOOL closed);

  // The application's main frame: the one set with SetMainFrame, else a frame of
  // the base class (never null).
  static IAppFrame& MainFrame();
  // Makes frame the main frame (not owned); null goes back to the base frame. A
  // frame that is destroyed while it is the main frame stops being it.
  static void SetMainFrame(IAppFrame* frame);
};
