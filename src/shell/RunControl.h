// RunControl: how any piece of the show ends the run or checks on it: ShutDown, FatalError, the end a window
// procedure asked for, and the loading checkpoint. Used by the runner and by what it runs alike.
#pragma once

#include "platform/Platform.h"

class Show;

// The checkpoint between loading phases: false when the Screen is gone (start-up must stop).
bool ShowProgress(Show& show);
void ShutDown(Show& show);
void FatalError(Show& show, platform::Handle window, const char* message);
// After every call that pumps messages: ends the show when the window procedure asked for it meanwhile.
void ActOnEndRequest(Show& show);
