// Runner: start-up's display fallbacks, checkpoints, fatal errors and the whole show in virtual time.
#include "ShowFixture.h"

#include "effects/BloodyMaryPart.h"
#include "effects/TuttiPart.h"
#include "shell/StartupFiles.h"
#include "shell/Timeline.h"

#include <algorithm>
#include <csignal>
#include <new>

namespace {

// While set, every allocation of this many bytes that may fail without throwing fails: a part's creation failing.
size_t failingAllocation = 0;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failingAllocation && size == failingAllocation) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using platform::MessageKind;

class RunnerTest : public ShowFixture { };

TEST_F(RunnerTest, EscapeDuringLoadingEndsStartUpWithoutAFrame)
{
    WriteArchive();
    headless->Script({0, 2, MessageKind::KeyDown, platform::KeyEscape});  // after two checkpoints
    EXPECT_EQ(RunDemo(*show, 0, 0), 0);
    EXPECT_EQ(headless->presentCount, 2u);  // the checkpoint that saw the key showed no further picture
    EXPECT_EQ(show->record.frames, 0u);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_EQ(show->record.fatalErrors, 0u);
    EXPECT_EQ(show->screen, nullptr);
    EXPECT_TRUE(headless->boxes.empty());
}

TEST_F(RunnerTest, FullScreenRefusingThirtyTwoBitsEndsAtTwentyFour)
{
    WriteArchive();
    headless->refusedDepths = {32};
    int32_t depthSeen = 0;
    size_t windowsSeen = 0, devicesSeen = 0;
    headless->onFrame = [&](const platform::WindowState& window, const platform::SurfaceState& back) {
        if (depthSeen) return;
        depthSeen = back.format.bitCount;
        EXPECT_TRUE(window.fullScreen);
        windowsSeen = headless->WindowCount();
        devicesSeen = headless->DeviceCount();
    };
    headless->Script({0, 1, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 1, 0);
    EXPECT_EQ(depthSeen, 24);
    EXPECT_EQ(windowsSeen, 1u);  // the failed 32-bit attempt left nothing behind
    EXPECT_EQ(devicesSeen, 1u);
}

TEST_F(RunnerTest, DisplayFailingAtEveryDepthIsFatal)
{
    headless->refusedDepths = {32, 24, 16};
    EXPECT_EQ(RunDemo(*show, 1, 0), 0);
    ASSERT_EQ(headless->boxes.size(), 1u);
    EXPECT_EQ(headless->boxes[0].text, "Impossible de définir le mode vidéo 320*240*16.");
    EXPECT_EQ(headless->boxes[0].caption, "Velum - Sorry");
    EXPECT_EQ(show->record.fatalErrors, 1u);
    EXPECT_EQ(show->record.shutDowns, 1u);
}

TEST_F(RunnerTest, MissingPictureIsFatalBeforeAnyFrame)
{
    WriteArchive({"data\\gfx\\calques\\calque_spirale.jpg"});
    EXPECT_EQ(RunDemo(*show, 0, 0), 0);
    ASSERT_EQ(headless->boxes.size(), 1u);
    EXPECT_EQ(headless->boxes[0].text, "Tpack2: File reading error");
    EXPECT_EQ(headless->boxes[0].caption, "Velum - Sorry");
    EXPECT_EQ(show->record.frames, 0u);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_EQ(show->screen, nullptr);
    EXPECT_FALSE(headless->NewestWindowState()->visible);  // hidden before the message
}

TEST_F(RunnerTest, DivisionTablesGiveOneCheckpointEach)
{
    WriteArchive();
    // Phase 7 shows the loading picture once, then each of the 255 tables; Escape after the last one.
    headless->Script({0, 256, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 0, 0);
    EXPECT_EQ(headless->presentCount, 256u);
    EXPECT_EQ(show->record.fatalErrors, 0u);  // stopped inside the tables' phase, before the scenes
    EXPECT_EQ(show->parts.flowerEnd, nullptr);
}

// A watcher (the benchmark's and the start-up report's timer) is told of every row of the phase table in
// order, each ending before the next begins; the looks at the pause's clock say they wait, the last row says
// start-up is done.
TEST_F(RunnerTest, WatcherSeesEveryPhaseInOrder)
{
    ASSERT_TRUE(WriteArchive());
    struct Watcher : StartUpWatcher {
        std::vector<int32_t> numbers;
        int32_t open = 0, waits = 0, readies = 0;
        void PhaseBegins(int32_t number, const char*) override
        {
            EXPECT_EQ(open, 0);
            open = number;
        }
        void PhaseEnded(bool waiting, bool ready) override
        {
            EXPECT_NE(open, 0);
            if (waiting)
                ++waits;
            else
                numbers.push_back(open);
            readies += ready;
            open = 0;
        }
    } watcher;
    show->startUpWatcher = &watcher;
    BeginRun(*show, 0, 0);
    for (StartUpState state; (state = StartUpStep(*show)) != StartUpState::Ready;) {
        ASSERT_NE(state, StartUpState::Failed);
        if (state == StartUpState::Pausing) headless->clock += 1000;  // the pause waited out in three looks
    }
    EXPECT_EQ(StartUpStep(*show), StartUpState::Ready);  // nothing is left to watch
    ASSERT_EQ(watcher.numbers.size(), 31u);
    EXPECT_TRUE(std::is_sorted(watcher.numbers.begin(), watcher.numbers.end()));
    EXPECT_EQ(watcher.numbers.front(), 1);
    EXPECT_EQ(watcher.numbers.back(), 26);
    EXPECT_EQ(watcher.waits, 3);
    EXPECT_EQ(watcher.readies, 1);
}

// A host that can only make one short call per callback (a browser's animation frame) plays the whole show:
// start-up one phase per call, the final pause polled without waiting, then one Step per frame.
TEST_F(RunnerTest, WholeShowRunsToItsEndOneCallAtATime)
{
    ASSERT_TRUE(WriteArchive());
    headless->presentStep = 250;
    uint32_t closingFrames = 0;
    headless->onFrame = [&](const platform::WindowState&, const platform::SurfaceState&) {
        if (headless->showStarted && show->timeline.demoTime >= 356500) ++closingFrames;
    };
    BeginRun(*show, 0, 0);
    uint32_t phaseCalls = 0, pausePolls = 0;
    for (StartUpState state; (state = StartUpStep(*show)) != StartUpState::Ready; ++phaseCalls) {
        ASSERT_NE(state, StartUpState::Failed);
        ASSERT_LT(phaseCalls, 1000u);
        if (state == StartUpState::Pausing) {
            ++pausePolls;
            headless->clock += 16;  // the next animation frame
        }
    }
    EXPECT_EQ(phaseCalls - pausePolls, 30u);  // 31 rows of phases, the last one answering Ready
    EXPECT_EQ(pausePolls, 188u);              // 3000 ms at 16 ms a poll
    EXPECT_TRUE(headless->showStarted);
    EXPECT_EQ(show->record.frames, 0u);

    uint32_t steps = 0;
    FrameInput input;
    while (PlayFrame(*show, input)) ++steps;
    EXPECT_FALSE(PlayFrame(*show, input));
    EXPECT_EQ(show->record.fatalErrors, 0u);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_EQ(show->screen, nullptr);
    EXPECT_EQ(show->timeline.demoTime, 366500u);
    EXPECT_EQ(show->record.frames, 366500u / 250 + 1);
    EXPECT_EQ(steps, 366500u / 250);  // the last Step ends the show instead of presenting
    EXPECT_EQ(closingFrames, 10000u / 250);
    EXPECT_EQ(show->frameImage.height, 240);
    EXPECT_TRUE(headless->boxes.empty());
}

// The desktop waits out the final pause in short slices, so an interrupt during it ends the run at once.
TEST_F(RunnerTest, InterruptDuringTheFinalPauseEndsTheRunWithinASlice)
{
    class InterruptedWait : public platform::HeadlessBackend {
    public:
        void Delay(uint32_t milliseconds) override
        {
            waits.push_back(milliseconds);
            HeadlessBackend::Delay(milliseconds);
            std::raise(SIGINT);
        }
        std::vector<uint32_t> waits;
    };
    auto backend = std::make_unique<InterruptedWait>();
    InterruptedWait& waiting = *backend;
    headless = backend.get();
    platform::UseBackend(std::move(backend));
    ASSERT_TRUE(WriteArchive());
    platform::InstallInterruptHandler();
    EXPECT_EQ(RunDemo(*show, 0, 0), 0);
    const int signal = platform::InterruptSignal();
    platform::ClearInterrupt();
    std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(signal, SIGINT);
    ASSERT_EQ(waiting.waits.size(), 1u);
    EXPECT_LE(waiting.waits[0], 100u);
    EXPECT_EQ(show->record.frames, 0u);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_EQ(show->screen, nullptr);
}

// A part that holds only references can fail only in its allocation; start-up names the part and stops.
TEST_F(RunnerTest, PartThatCannotBeCreatedIsFatal)
{
    const struct {
        const char* part;
        std::function<bool(const Show&)> armFrom;  // true from the checkpoint before the part's phase
        size_t size;
        const char* text;
    } cases[] = {
        {"tutti", [](const Show& s) { return s.parts.title && !s.parts.tutti; }, sizeof(TuttiPart),
         "TuttiPart:Not enought memory"},
        {"bloody mary", [](const Show& s) { return s.parts.tutti && !s.parts.bloodyMary; }, sizeof(BloodyMaryPart),
         "BloodyMaryPart:Not enought memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        NewShow();
        headless->boxes.clear();
        ASSERT_TRUE(WriteArchive());
        headless->onFrame = [&](const platform::WindowState&, const platform::SurfaceState&) {
            failingAllocation = c.armFrom(*show) ? c.size : 0;
        };
        EXPECT_EQ(RunDemo(*show, 0, 0), 0);
        failingAllocation = 0;
        headless->onFrame = nullptr;
        ASSERT_EQ(headless->boxes.size(), 1u);
        EXPECT_EQ(headless->boxes[0].text, c.text);
        EXPECT_EQ(headless->boxes[0].caption, "Velum - Sorry");
        EXPECT_EQ(show->record.fatalErrors, 1u);
        EXPECT_EQ(show->record.frames, 0u);
        EXPECT_EQ(show->screen, nullptr);
    }
}

}  // namespace
