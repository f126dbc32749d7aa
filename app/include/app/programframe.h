#pragma once
// The program's main window with everything it is joined to: the views it makes,
// the remote link, the dialogs and the launcher behind its IAppFrame.
// MakeProgramFrameHooks gives the application object the hooks that make it.
#include "app/vlplayapp.h"

CFrameHooks MakeProgramFrameHooks();
