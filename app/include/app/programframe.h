#pragma once
// The program's main window with everything it is joined to: the remote link, the
// frame as the views' IAppFrame, and the views that exist. MakeProgramFrameHooks
// gives the application object the hooks that make it.
#include "app/vlplayapp.h"

CFrameHooks MakeProgramFrameHooks();
