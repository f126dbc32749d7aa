#pragma once
// What the catalogue needs from the program's user interface: its message boxes and
// the progress of the update merge. The catalogue has no windows of its own; the
// program installs its implementation at start (viewbase's InstallCatalogueUi).
// Until one is installed, questions are answered No, notices OK, and no progress is
// shown and none can be cancelled: nothing is deleted on a guess.
#include "platform/win32.h"

namespace catalogue {

constexpr UINT kMbOk = 0x0;     // MB_OK
constexpr UINT kMbYesNo = 0x4;  // MB_YESNO

class ICatalogueUi {
 public:
  virtual ~ICatalogueUi();

  // Shows VLPLAY's string `id` with the buttons of `type`; returns IDOK, IDYES or IDNO.
  virtual int MessageBox(UINT id, UINT type) = 0;

  // A long piece of work over `total` entries: begun once, stepped after every
  // entry (the moment a Cancel may be taken), asked whether it was cancelled, and
  // ended once, also when it stops early.
  virtual void BeginProgress(long total) = 0;
  virtual void StepProgress() = 0;
  virtual bool ProgressCancelled() = 0;
  virtual void EndProgress() = 0;
};

// The installed interface, or the default one.
ICatalogueUi& Ui();
// Installs `ui` (nullptr restores the default) and returns the one it replaces
// (nullptr for the default). The caller keeps ownership.
ICatalogueUi* SetUi(ICatalogueUi* ui);

// Ui().MessageBox(id, type).
int MessageBox(UINT id, UINT type);

}  // namespace catalogue
