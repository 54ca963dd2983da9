// Runner: start-up as a table of phases run one at a time, the show as one step per frame, ShutDown and FatalError.
#pragma once

#include "platform/Platform.h"
#include "shell/Frame.h"
#include "shell/RunControl.h"
#include "shell/Show.h"

#include <cstdint>
#include <vector>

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
// One frame of the show: the events reach the window procedure, then one pass of the Timeline at input.now.
// Reads no clock and presents nothing; the host presents the frame and gathers the next frame's events.
Frame Step(Show& show, const FrameInput& input);

// The host's side of a frame over the platform backend: its clock and interrupt flag into `input`, Step, the
// frame presented on the Screen, and the window messages waiting afterwards into `input` for the next call.
// False once the show is over.
bool PlayFrame(Show& show, FrameInput& input);
// Shows `frame` on the Screen, when there is both.
void PresentFrame(Show& show, const Frame& frame);
// Takes every message waiting in the backend's queue.
void TakeEvents(std::vector<platform::Message>& events);

// Before its display system starts, a host may have phase 5's soundtrack extraction begun on a thread of its
// own (when the run has sound); phase 5 takes it up and reports it in its place. FinishRun waits for it.
void BeginSoundtrackAhead(Show& show);

// Every host's loop over the backend it chose (whose clock it is): start-up phase after phase (waiting out the
// pause in short slices), then PlayFrame after PlayFrame while the Screen exists. 0 when start-up did not finish.
int32_t RunDemo(Show& show, int32_t fullScreenOption, int32_t soundOption);

// The last act of a run: nothing of the run's temporary files may outlive it; the backend is released.
void FinishRun(Show& show);
// The same for one round of several on one backend: the backend stays, the round's window goes.
void FinishRound(Show& show);
