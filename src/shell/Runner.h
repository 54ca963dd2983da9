// Runner: start-up as a table of phases run one at a time, the show as one step per frame, ShutDown and FatalError.
#pragma once

#include "platform/Platform.h"
#include "shell/Show.h"

#include <cstdint>

// Where start-up stands after a step.
enum class StartUpState {
    Running,  // more phases follow: call StartUpStep again
    Pausing,  // the final pause: call again once PauseRemaining is 0 (an interrupt is acted on at every call)
    Ready,    // everything is ready and the music plays: the frames follow (Step)
    Failed,   // start-up stopped (a failure was reported, or the window was closed)
};

// Stores the viewer's two choices and readies the run; the first call of every host.
void BeginRun(Show& show, int32_t fullScreenOption, int32_t soundOption);
// Runs the next phase of start-up (at most one). During the final pause it only looks at the clock.
StartUpState StartUpStep(Show& show);
// The number of the phase the next StartUpStep runs (0 when none is left), with its name for reports.
int32_t NextStartUpPhase(const Show& show, const char** name = nullptr);
// Milliseconds left of the final pause (0 outside it).
uint32_t PauseRemaining(const Show& show);
// One frame of the show: one pass of the Timeline. False when the show is over (the Screen is gone).
bool Step(Show& show);

// Before its display system starts, a host may have phase 5's soundtrack extraction begun on a thread of its
// own (when the run has sound); phase 5 takes it up and reports it in its place. FinishRun waits for it.
void BeginSoundtrackAhead(Show& show);

// The desktop's way: start-up phase after phase (waiting out the pause in short slices), then frame after
// frame while the Screen exists. 0 when start-up did not finish.
int32_t RunDemo(Show& show, int32_t fullScreenOption, int32_t soundOption);

// The checkpoint between loading phases: false when the Screen is gone (start-up must stop).
bool ShowProgress(Show& show);
void ShutDown(Show& show);
void FatalError(Show& show, platform::Handle window, const char* message);
// After every call that pumps messages: ends the show when the window procedure asked for it meanwhile.
void ActOnEndRequest(Show& show);

// The last act of a run: nothing of the run's temporary files may outlive it.
void FinishRun(Show& show);
