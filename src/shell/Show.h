// Show: the whole state of one run of the show — display, images, tables, pictures, scenes, parts and clock.
#pragma once

#include "engine3d/Scene.h"
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"
#include "platform/Platform.h"
#include "shell/DataFolders.h"
#include "shell/DemoSettings.h"
#include "shell/Parts.h"
#include "sound/AudioPhases.h"

#include <cstdint>
#include <memory>
#include <string>

class PackArchive;
class SceneLoader;
class Screen;
class StartUpWork;

// How this run of the show is set up (the command line fills it in; the defaults are the plain show).
struct RunOptions {
    bool audioEnabled = true;      // headless tests, capture and benchmark runs use no sound device
    uint32_t startAt = 0;          // demo time of the first frame
    uint32_t stopAt = 0xFFFFFFFF;  // the run ends at the first frame at or after this demo time
};

// What happened during the run, for the program's exit status, tests and the benchmark.
struct RunRecord {
    uint32_t shutDowns = 0;
    uint32_t frames = 0;  // Timeline calls
    uint32_t fatalErrors = 0;
    uint32_t startUpTime = 0;  // milliseconds of the platform clock spent in start-up
    bool reachedEnd = false;   // the Timeline ended the show at its end (or at the stop time), not a close
};

// Where start-up stands: the next row of the phase table, and the final pause once it began.
struct StartUpProgress {
    uint32_t nextPhase = 0;
    uint32_t began = 0;  // platform clock at the first phase
    bool pausing = false;
    uint32_t pauseBegan = 0;
};

// The Timeline's clock and the schedule's one-shot steps.
struct TimelineState {
    bool clockTaken = false;  // a flag of its own: a clock may read 0 at the first frame
    uint32_t startTime = 0;
    uint32_t demoTime = 0;  // the demo time of the last Timeline call
    bool endScreenSized = false;
    bool flowerReleased = false;
    bool titleReleased = false;
};

constexpr int32_t kMaskCount = 7;

// Told what the schedule does in a frame, step by step, when a Show has one (the tests); the show itself has none.
class ScheduleRecorder {
public:
    virtual ~ScheduleRecorder() = default;
    // A part drew into `target` at its local time.
    virtual void PartDrawn(const char* part, uint32_t localTime, const Image& target) = 0;
    // A blend, wipe, fade, blur or range step used `level`.
    virtual void LevelUsed(const char* step, int32_t level) = 0;
};

// Told when each start-up phase begins and ends, when a Show has one (the start-up report and the benchmark).
class StartUpWatcher {
public:
    virtual ~StartUpWatcher() = default;
    virtual void PhaseBegins(int32_t number, const char* name) = 0;
    // `waiting`: the call only looked at the clock of the final pause, which goes on; `ready`: start-up is done.
    virtual void PhaseEnded(bool waiting, bool ready) = 0;
};

class Show {
public:
    Show();
    ~Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    // The Screen's window, or none.
    platform::Handle ScreenWindow() const;
    // The Screen the window procedure may use: none once the end of the show was asked for.
    Screen* LiveScreen() const { return endRequested ? nullptr : screen.get(); }

    // The one Screen: none before start-up phase 4 and after ShutDown.
    std::unique_ptr<Screen> screen;
    // A close or a fatal error inside a message pump: the runner ends the show as soon as the pump returned.
    bool endRequested = false;
    int32_t fullScreenOption = 0;
    int32_t soundOption = 0;
    RunOptions options;
    RunRecord record;
    // The run's audio: library, device, soundtrack file and stream, the extraction begun ahead.
    audio::AudioSession audioSession;
    // The demo window of the run, which outlives the Screen: it goes when the run or the round is over.
    platform::Handle window = 0;

    Image frameImage{DemoSettings::frameWidth, DemoSettings::frameHeight};
    Image scratchImage{DemoSettings::frameWidth, DemoSettings::frameHeight};
    Image loadingImage;
    DivisionTables divisionTables;

    // Where the archive was looked for before start-up (the program fills it in), and the folder the information
    // files and screenshots go to (empty: the working folder; start-up decides).
    ArchiveSearch archiveSearch;
    std::string outputFolder;

    // What lives only during start-up: the archive, the scene loader and the greetings' font sheet.
    std::unique_ptr<PackArchive> startupArchive;
    std::unique_ptr<SceneLoader> sceneLoader;
    std::unique_ptr<Image> fontSheet;
    StartUpProgress startUp;
    StartUpWatcher* startUpWatcher = nullptr;

    // The shared pictures: the masks in this order, the opening caption and the closing text.
    Image masks[kMaskCount];
    Image& maskSquare = masks[0];
    Image& maskCircle = masks[1];
    Image& maskCircular = masks[2];
    Image& maskSun = masks[3];
    Image& maskSpiral = masks[4];
    Image& maskSpiral2 = masks[5];
    Image& maskVertical = masks[6];
    Image firstDemoImage;
    Image endTextImage;

    PartPictures pictures;
    Scene flowerScene, falconScene, cityScene, flowerEndScene, logoScene;
    ShowParts parts;

    TimelineState timeline;
    ScheduleRecorder* recorder = nullptr;
    // Report to the recorder, when there is one; ReportLevel hands `level` back unchanged.
    void ReportDraw(const char* part, uint32_t localTime, const Image& target) const;
    int32_t ReportLevel(const char* step, int32_t level) const;
    int32_t screenshotCounter = 0;  // the number in the next screenshot's name

    // The window icon, decoded once from the program's resources.
    Image iconImage;
    platform::IconPixels iconPixels;
    bool iconTried = false;

    // The scenes and pictures loaded ahead during start-up; last, so that its worker is joined before the
    // objects it fills go.
    std::unique_ptr<StartUpWork> work;
};
