// The asset map's stretches against the schedule itself: the show, started headless from the fixture archive,
// is stepped through its whole length, and each part's drawing times must be the stretches the map gives.
#include "AssetMap.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/ShowFixture.h"
#include "shell/StartUpAll.h"
#include "shell/Timeline.h"

#include <map>
#include <sstream>

namespace {

constexpr uint32_t kStep = 250;  // the map's stretches hold to within one step

// The show times at which each part drew.
class PartTimesLog : public ScheduleRecorder {
public:
    void PartDrawn(const char* part, uint32_t, const Image&) override
    {
        auto& times = drawn[part];
        if (times.empty() || times.back() != now) times.push_back(now);
    }
    void LevelUsed(const char*, int32_t) override { }

    uint32_t now = 0;
    std::map<std::string, std::vector<uint32_t>> drawn;
};

std::string Text(const std::vector<assetmap::Stretch>& stretches)
{
    std::ostringstream text;
    for (const assetmap::Stretch& s : stretches) text << s.from << "-" << s.to << " ";
    return text.str();
}

// The stretches agree when each begins and ends within one step of the other's.
bool Agree(const std::vector<assetmap::Stretch>& a, const std::vector<assetmap::Stretch>& b)
{
    auto near = [](uint32_t x, uint32_t y) { return (x > y ? x - y : y - x) <= kStep; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!near(a[i].from, b[i].from) || !near(a[i].to, b[i].to)) return false;
    return true;
}

class AssetMapTest : public ShowFixture { };

TEST_F(AssetMapTest, PartStretchesAreWhenTheScheduleDrawsEachPart)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(StartUpAll(*show, *headless), StartUpState::Ready);
    const uint32_t base = headless->clock;
    PartTimesLog log;
    show->recorder = &log;
    for (uint32_t v = 0; v < DemoSettings::showEnd && show->screen; v += kStep) {
        log.now = v;
        headless->clock = base + v;
        PresentFrame(*show, Timeline(*show, headless->clock));
    }
    std::map<std::string, std::vector<assetmap::Stretch>> measured;
    for (const auto& [part, times] : log.drawn) {
        auto& stretches = measured[part];
        for (uint32_t t : times)
            if (!stretches.empty() && stretches.back().to == t)
                stretches.back().to = t + kStep;
            else
                stretches.push_back({t, t + kStep});
    }
    for (const assetmap::PartTime& time : assetmap::PartTimes()) {
        EXPECT_TRUE(Agree(time.stretches, measured[time.part]))
            << time.part << ": the map says " << Text(time.stretches) << "the schedule draws "
            << Text(measured[time.part]);
        measured.erase(time.part);
    }
    for (const auto& [part, stretches] : measured)
        ADD_FAILURE() << "the map has no part " << part << " " << Text(stretches);
}

}  // namespace
