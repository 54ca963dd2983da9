// Start-up with one archive entry missing or damaged: the message, whether it ends the show, and what plays on.
#include "ShowFixture.h"
#include "StartUpAll.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

class StartupFailuresTest : public ShowFixture { };

const std::vector<uint8_t> kDamaged = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

// The fixture's entry cut to its first `keep` bytes.
std::vector<uint8_t> Cut(const std::string& entry, size_t keep)
{
    for (auto& [name, data] : ShowPictures())
        if (name == entry)
            return {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(keep, data.size()))};
    ADD_FAILURE() << "no fixture entry " << entry;
    return {};
}

TEST_F(StartupFailuresTest, OneEntryMissingOrDamaged)
{
    ASSERT_EQ(mkdir("tmp", 0700), 0);  // the temporary files go here, where only this test makes them
    const char* const previousTemp = std::getenv("TMPDIR");
    const std::string previousTempValue = previousTemp ? previousTemp : "";
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    const struct {
        const char* entry;
        bool missing;  // else replaced by `damaged`
        std::vector<uint8_t> damaged;
        bool withSound;
        const char* message;          // "" when the show goes on
        const char* decoderBox = "";  // the decoder's own box before it, if any
    } rows[] = {
        {"data\\3d\\fleur_debut\\fleur.o3d", true, {}, false, "Can't Init 3D engine with fleur.o3d"},
        {"data\\3d\\cite\\cite.o3d", false, Cut("data\\3d\\cite\\cite.o3d", 40), false,
         "Can't Init 3D engine with cite.o3d"},
        {"data\\gfx\\logo_tavi\\logo.dat", false, kDamaged, false, "Can't Init 3D engine with logo.dat"},
        {"data\\gfx\\credits\\cgfx.jpg", true, {}, false, "Tpack2: File reading error"},
        {"data\\gfx\\credits\\cmusic.jpg", false, kDamaged, false, "Not a JPEG file",
         "Not a JPEG file: starts with 0x6e 0x6f"},
        {"data\\gfx\\fontes\\fnt2.jpg", true, {}, false, "Tpack2: File reading error"},
        // A picture cut short reads its missing bytes as black: the show plays on with it.
        {"data\\gfx\\greetz\\fond.jpg", false, Cut("data\\gfx\\greetz\\fond.jpg", 30), false, ""},
        {"data\\gfx\\loading.jpg", true, {}, false, ""},
        {"data\\gfx\\loading.jpg", false, kDamaged, false, "Not a JPEG file", "Not a JPEG file: starts with 0x6e 0x6f"},
        {"velum.mp3", true, {}, true, "Tpack2: File reading error"},
        {"velum.mp3", false, kDamaged, true, ""},  // plays on without music
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.entry) + (row.missing ? " missing" : " damaged"));
        NewShow();
        NewBackend();
        show->options.audioEnabled = row.withSound;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
        if (!row.missing) extra.push_back({row.entry, row.damaged});
        ASSERT_TRUE(WriteArchive({row.entry}, extra));
        const StartUpState state = StartUpAll(*show, *headless);
        const bool fatal = row.message[0] != '\0';
        if (fatal) {
            EXPECT_EQ(state, StartUpState::Failed);
            std::vector<platform::HeadlessBackend::Box> boxes = headless->boxes;
            if (row.decoderBox[0]) {
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(boxes[0].text, row.decoderBox);
                EXPECT_EQ(boxes[0].caption, "JPEG Fatal Error");
                boxes.erase(boxes.begin());
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, row.message);
            EXPECT_EQ(boxes[0].caption, "Velum - Sorry");
            EXPECT_EQ(show->record.fatalErrors, 1u);
            EXPECT_EQ(show->record.shutDowns, 1u);
            EXPECT_EQ(show->screen, nullptr);
            EXPECT_EQ(show->record.frames, 0u);
            EXPECT_FALSE(headless->NewestWindowState()->visible);  // hidden before the message
        } else {
            ASSERT_EQ(state, StartUpState::Ready);
            EXPECT_TRUE(headless->boxes.empty());
            if (row.withSound) {  // the music's file
                EXPECT_EQ(std::system("ls tmp/tavi* >/dev/null 2>&1"), 0);
            }
            EXPECT_TRUE(Step(*show));  // the show plays
            EXPECT_EQ(show->record.frames, 1u);
            EXPECT_TRUE(show->parts.flower && show->parts.credits && show->parts.greetz && show->parts.wars);
            ShutDown(*show);
        }
        EXPECT_NE(std::system("ls tmp/tavi* >/dev/null 2>&1"), 0) << "a temporary file is left";
    }
    if (previousTemp)
        setenv("TMPDIR", previousTempValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// Loaded ahead or not, a damaged picture of the credits (phase 20) is reported at its own phase: its decoder's
// box and the fatal message come after every checkpoint of the phases before it, and no checkpoint follows.
TEST_F(StartupFailuresTest, APictureLoadedAheadFailsAtItsOwnPhase)
{
    ASSERT_TRUE(WriteArchive());
    BeginRun(*show, 0, 0);
    while (NextStartUpPhase(*show) != 20) ASSERT_EQ(StartUpStep(*show), StartUpState::Running);
    const uint32_t checkpointsBefore = headless->presentCount;

    NewShow();
    NewBackend();
    const char* const entry = "data\\gfx\\credits\\cmusic.jpg";
    ASSERT_TRUE(WriteArchive({entry}, {{entry, kDamaged}}));
    size_t boxesAtCheckpoints = 0;
    headless->onFrame = [&](const platform::WindowState&, const platform::SurfaceState&) {
        boxesAtCheckpoints += headless->boxes.size();
    };
    EXPECT_EQ(StartUpAll(*show, *headless), StartUpState::Failed);
    EXPECT_EQ(headless->presentCount, checkpointsBefore);
    EXPECT_EQ(boxesAtCheckpoints, 0u);
    ASSERT_EQ(headless->boxes.size(), 2u);
    EXPECT_EQ(headless->boxes[0].caption, "JPEG Fatal Error");
    EXPECT_EQ(headless->boxes[1].text, "Not a JPEG file");
}

}  // namespace
