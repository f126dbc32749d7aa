#pragma once
// A catalogue entry edited in the frame's Program Properties dialog, as the views
// run it. The dialog runs its own event loop, in which the remote can switch the
// category, the catalogue change or the asking view go: a view that has gone writes
// nothing, an edited program is found again by its [Unique] before it is written,
// and a write the catalogue refuses is said with message 115.
class CVlplayDoc;
class IAppFrame;
class QObject;

namespace vlplay {

struct ProgramEdit {
  bool confirmed = false;  // the dialog was confirmed and the asking view is still there
  int position = -1;       // where the program is once written; -1: not written (said) or not found
};

// The program at position of the document's current category, for view.
ProgramEdit EditProgram(QObject* view, IAppFrame& frame, CVlplayDoc& doc, int position);
// A new program (a fresh entry, publisher "Unknown") added to the catalogue, for
// view; position is where its title is found.
ProgramEdit AddNewProgram(QObject* view, IAppFrame& frame, CVlplayDoc& doc);

}  // namespace vlplay
