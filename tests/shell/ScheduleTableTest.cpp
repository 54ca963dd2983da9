// The schedule segment by segment: at each demo time, which parts draw, at which local time, into which image, and
// the levels of the blends, wipes, fades and ranges between them — on a show started from the fixture archive.
#include "ShowFixture.h"
#include "StartUpAll.h"

#include "shell/Runner.h"
#include "shell/Timeline.h"

#include <sstream>

namespace {

// Writes each step of a frame as "part localTime F|S" (the frame or the scratch image) or "step=level".
class StepLog : public ScheduleRecorder {
public:
    StepLog(const Image& frame, const Image& scratch) : frame(frame), scratch(scratch) { }

    void PartDrawn(const char* part, uint32_t localTime, const Image& target) override
    {
        Next() << part << ' ' << localTime << ' ' << (&target == &frame ? "F" : &target == &scratch ? "S" : "?");
    }
    void LevelUsed(const char* step, int32_t level) override { Next() << step << '=' << level; }

    std::string Take()
    {
        const std::string steps = text.str();
        text.str("");
        return steps;
    }

private:
    std::ostringstream& Next()
    {
        if (text.tellp() > 0) text << ", ";
        return text;
    }

    const Image& frame;
    const Image& scratch;
    std::ostringstream text;
};

class ScheduleTableTest : public ShowFixture {
protected:
    // Starts the show from the fixture archive, as a host would, up to its first frame at demo time 0.
    void StartShow()
    {
        ASSERT_TRUE(WriteArchive());
        ASSERT_EQ(StartUpAll(*show, *headless), StartUpState::Ready)
            << (headless->boxes.empty() ? "" : headless->boxes[0].text);
        base = headless->clock;
        PresentFrame(*show, Timeline(*show, headless->clock));
        log = std::make_unique<StepLog>(show->frameImage, show->scratchImage);
        show->recorder = log.get();
    }

    std::string At(uint32_t v)
    {
        headless->clock = base + v;
        PresentFrame(*show, Timeline(*show, headless->clock));
        return log->Take();
    }

    uint32_t base = 0;
    std::unique_ptr<StepLog> log;
};

const uint32_t kHeldLogo = 0u - 98000u;  // the logo's local time under the falcon: its held last frame

TEST_F(ScheduleTableTest, EachSegmentDrawsItsPartsAtTheirLocalTimesAndLevels)
{
    StartShow();
    ASSERT_TRUE(show->parts.flower && show->parts.title && show->parts.logo && show->parts.falcon &&
                show->parts.credits && show->parts.greetz && show->parts.tutti && show->parts.city &&
                show->parts.bloodyMary && show->parts.flowerEnd && show->parts.wars);
    const std::string logoAt114 = "logo " + std::to_string(kHeldLogo) + " F, falcon 0 F";
    const std::string logoAt119 = "logo " + std::to_string(kHeldLogo + 5999) + " F, falcon 5999 F";
    const struct {
        uint32_t v;
        std::string steps;
        bool flowerKept, titleKept;
    } rows[] = {
        {10000, "flower 0 F", true, true},
        {61999, "flower 51999 F", true, true},
        {62000, "flower 52000 F, title 0 F", true, true},  // the flower under the title's opening
        {63499, "flower 53499 F, title 1499 F", true, true},
        {63500, "title 1500 F", true, true},
        {90999, "title 28999 F", true, true},
        {91000, "title 29000 F, credits1 0 F", false, true},  // the flower is released before anything draws
        {92000, "title 30000 F, credits1 1000 F", false, true},
        {92001, "credits1 1001 F", false, true},
        {97999, "credits1 6999 F", false, true},
        {98000, "logo 0 F, credits1 7000 F", false, false},
        {99000, "logo 1000 F, credits1 8000 F", false, false},
        {99001, "logo 1001 F", false, false},
        {113999, "logo 15999 F", false, false},
        {114000, logoAt114, false, false},
        {119999, logoAt119, false, false},
        {120000, "falcon 6000 F", false, false},
        {139999, "falcon 25999 F", false, false},
        {140000, "falcon 26000 F, credits2 0 F", false, false},
        {140999, "falcon 26999 F, credits2 999 F", false, false},
        {141000, "credits2 1000 F", false, false},  // the falcon hidden under the second page
        {146999, "credits2 6999 F", false, false},
        {147000, "falcon 27000 F, credits2 7000 F", false, false},  // and back where it was hidden
        {147999, "falcon 27999 F, credits2 7999 F", false, false},
        {148000, "falcon 28000 F", false, false},
        {164999, "falcon 44999 F", false, false},
        {165000, "greetz 0 F, falcon 45000 S, wipe=0, blur=63", false, false},
        {166499, "greetz 1499 F, falcon 46499 S, wipe=254, blur=0", false, false},
        {166500, "greetz 1500 F", false, false},
        {189999, "greetz 24999 F", false, false},
        {190000, "greetz 25000 F, tutti 0 S, wipe=0", false, false},
        {190999, "greetz 25999 F, tutti 999 S, wipe=254", false, false},
        {191000, "tutti 1000 F", false, false},
        {216999, "tutti 26999 F", false, false},
        {217000, "city 0 S, tutti 27000 F, blend=0", false, false},
        {219999, "city 2999 S, tutti 29999 F, blend=254", false, false},
        {220000, "city 3000 F", false, false},
        {259999, "city 42999 F", false, false},
        {260000, "city 43000 F, credits3 0 F", false, false},
        {260999, "city 43999 F, credits3 999 F", false, false},
        {261000, "credits3 1000 F", false, false},
        {266999, "credits3 6999 F", false, false},
        {267000, "bloodyMary 0 F, credits3 7000 F", false, false},
        {267999, "bloodyMary 999 F, credits3 7999 F", false, false},
        {268000, "bloodyMary 1000 F", false, false},
        {289999, "bloodyMary 22999 F", false, false},
        {290000, "flowerEnd 0 F, bloodyMary 23000 S, fade=255", false, false},
        {291999, "flowerEnd 1999 F, bloodyMary 24999 S, fade=1", false, false},
        {292000, "flowerEnd 2000 F", false, false},
        {304499, "flowerEnd 14499 F", false, false},
        {304500, "flowerEnd 14500 F, flowerEnd 14500 F, range=0", false, false},  // both overlapping rows, in order
        {304999, "flowerEnd 14999 F, flowerEnd 14999 F, range=31", false, false},
        {305000, "flowerEnd 15000 F, range=31", false, false},
        {308499, "flowerEnd 18499 F, range=254", false, false},
        {308500, "wars 0 F", false, false},
        {356499, "wars 47999 F", false, false},
        {356500, "", false, false},  // the closing text: black for a second,
        {357499, "", false, false},
        {357500, "closing=0", false, false},  // fading in over two,
        {358500, "closing=127", false, false},
        {359499, "closing=254", false, false},
        {359500, "", false, false},  // then copied whole
        {366499, "", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(At(row.v), row.steps) << "at " << row.v << " ms";
        EXPECT_EQ(show->parts.flower != nullptr, row.flowerKept) << "at " << row.v << " ms";
        EXPECT_EQ(show->parts.title != nullptr, row.titleKept) << "at " << row.v << " ms";
    }
    EXPECT_EQ(show->record.fatalErrors, 0u);
    EXPECT_NE(show->screen, nullptr);
}

}  // namespace
