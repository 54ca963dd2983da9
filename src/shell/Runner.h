// Runner: the process-wide objects of the show, start-up, the frame loop, ShutDown and FatalError.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

class Image;
class Screen;
class DivisionTables;

// How this run of the show is set up (the command line fills it in; the defaults are the plain show).
struct RunOptions {
    bool audioEnabled = true;      // headless tests, capture and benchmark runs use no sound device
    uint32_t startAt = 0;          // demo time of the first frame
    uint32_t stopAt = 0xFFFFFFFF;  // the run ends at the first frame at or after this demo time
};

// What happened during the run, for the program's exit status, tests and the benchmark.
struct RunRecord {
    uint32_t shutDowns = 0;
    uint32_t frames = 0;           // Timeline calls
    uint32_t fatalErrors = 0;
    uint32_t startUpTime = 0;      // milliseconds of the platform clock spent in StartUp
};

extern Screen* CurrentScreen;      // the one Screen; null before start-up and after ShutDown
extern Image FrameImage;
extern Image ScratchImage;
extern Image LoadingImage;
extern RunOptions ShowOptions;
extern RunRecord ShowRecord;

DivisionTables& SharedDivisionTables();

// Runs start-up, then the frame loop while the Screen exists. 0 when start-up did not finish.
int32_t RunDemo(int32_t fullScreenOption, int32_t soundOption);
int32_t StartUp();
// The checkpoint between loading phases: false when the Screen is gone (start-up must stop).
bool ShowProgress();
void ShutDown();
void FatalError(platform::Handle window, const char* message);
// The Screen's window, or none.
platform::Handle ScreenWindow();

// The last act of the program: nothing of the run's temporary files may outlive it.
void FinishRun();

// Puts every piece of run state back as at program start (tests run several shows in one process).
void ResetRunState();
