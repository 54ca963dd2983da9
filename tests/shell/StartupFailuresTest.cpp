// Start-up with one archive entry missing or damaged: the message, whether it ends the show, and what plays on.
#include "ShowFixture.h"
#include "StartUpAll.h"
#include "shell/StartupFiles.h"
#include "storage/PackArchive.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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
            FrameInput input;
            EXPECT_TRUE(PlayFrame(*show, input));  // the show plays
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

// Where an entry's stored bytes and sizes sit in datas.pak, read from its directory.
struct StoredEntry {
    size_t offset = 0, packedSize = 0, unpackedSizeAt = 0;
};
StoredEntry FindStored(const std::vector<uint8_t>& pak, const std::string& name)
{
    const auto word = [&](size_t at) {
        return size_t(pak[at]) | size_t(pak[at + 1]) << 8 | size_t(pak[at + 2]) << 16 | size_t(pak[at + 3]) << 24;
    };
    size_t at = word(pak.size() - 4);
    const size_t count = word(at);
    at += 4;
    for (size_t i = 0; i < count; ++i) {
        const std::string entry(reinterpret_cast<const char*>(&pak[at]));
        at += entry.size() + 1;
        StoredEntry stored;
        stored.packedSize = word(at);
        stored.unpackedSizeAt = at + 4;
        at += 8;
        at += std::string(reinterpret_cast<const char*>(&pak[at])).size() + 1;
        stored.offset = word(at);
        at += 4;
        if (entry == name) return stored;
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

// An entry of the archive damaged in its stored stream, or claiming more than an asset may take: the message
// box keeps its text (none for the loading picture and the information files, which the show goes on without)
// and stderr says what is wrong with which entry.
TEST_F(StartupFailuresTest, DamagedEntriesSayWhyOnStandardError)
{
    const std::string diz = "VELUM\r\n";
    const struct {
        const char* entry;
        bool claimTooMuch;    // else one byte of its stream flipped
        const char* message;  // "" when the show goes on
        const char* says;
    } rows[] = {
        {"data\\gfx\\loading.jpg", false, "", "data\\gfx\\loading.jpg is damaged"},
        {"data\\gfx\\loading.jpg", true, "",
         "data\\gfx\\loading.jpg claims 314572800 bytes unpacked, more than the 256 MiB"},
        {"data\\file_id.diz", false, "", "data\\file_id.diz is damaged"},
        {"data\\gfx\\calques\\calque_carre.jpg", false, "Tpack2: File reading error",
         "data\\gfx\\calques\\calque_carre.jpg is damaged"},
        {"data\\gfx\\credits\\cgfx.jpg", true, "Tpack2: File reading error", "cgfx.jpg claims 314572800 bytes"},
        {"data\\3d\\cite\\cite.o3d", false, "Can't Init 3D engine with cite.o3d",
         "data\\3d\\cite\\cite.o3d is damaged"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.entry) + (row.claimTooMuch ? " too large" : " damaged"));
        NewShow();
        NewBackend();
        std::remove("file_id.diz");
        std::vector<std::pair<std::string, std::vector<uint8_t>>> extra = {
            {"data\\file_id.diz", {diz.begin(), diz.end()}}};
        if (row.claimTooMuch) {  // bytes that do not compress, so that the claim stays within deflate's ratio
            std::vector<uint8_t> noise(320000);
            uint32_t seed = 12345;
            for (uint8_t& byte : noise) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
            extra.push_back({row.entry, noise});
        }
        ASSERT_TRUE(WriteArchive(row.claimTooMuch ? std::set<std::string>{row.entry} : std::set<std::string>{}, extra));
        std::vector<uint8_t> pak;
        {
            std::ifstream in("datas.pak", std::ios::binary);
            pak.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const StoredEntry stored = FindStored(pak, row.entry);
        ASSERT_GT(stored.packedSize, 4u);
        if (row.claimTooMuch) {
            for (int i = 0; i < 4; ++i) pak[stored.unpackedSizeAt + i] = uint8_t((300u << 20) >> (8 * i));
        } else {
            pak[stored.offset + stored.packedSize / 2] ^= 0x55;
        }
        std::ofstream("datas.pak", std::ios::binary).write(reinterpret_cast<const char*>(pak.data()), pak.size());

        testing::internal::CaptureStderr();
        const StartUpState state = StartUpAll(*show, *headless);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(row.says), std::string::npos) << said;
        if (row.message[0]) {
            EXPECT_EQ(state, StartUpState::Failed);
            ASSERT_EQ(headless->boxes.size(), 1u);
            EXPECT_EQ(headless->boxes[0].text, row.message);
        } else {
            ASSERT_EQ(state, StartUpState::Ready);
            EXPECT_TRUE(headless->boxes.empty());
            ShutDown(*show);
        }
        EXPECT_EQ(std::ifstream("file_id.diz").good(), std::string(row.entry) != "data\\file_id.diz");
    }
}

// The pictures decoded at start-up have a budget: the picture that would pass it stops the show, and stderr names
// it and the budget. (The show's own budget is far above what any archive of its size needs; a small one here.)
TEST_F(StartupFailuresTest, PicturesPastTheirBudgetStopTheShowSayingSo)
{
    ASSERT_TRUE(WriteArchive());
    SetPictureBudget(uint64_t{1} << 20);
    testing::internal::CaptureStderr();
    const StartUpState state = StartUpAll(*show, *headless);
    const std::string said = testing::internal::GetCapturedStderr();
    SetPictureBudget(kPictureBudgetBytes);
    EXPECT_EQ(state, StartUpState::Failed);
    EXPECT_NE(said.find("the pictures would take more than the 1 MiB the show allows them"), std::string::npos) << said;
    ASSERT_EQ(headless->boxes.size(), 1u);
    EXPECT_EQ(headless->boxes[0].text, "Not enought memory to convert form JPEG");

    NewShow();
    NewBackend();
    EXPECT_EQ(StartUpAll(*show, *headless), StartUpState::Ready) << "the budget is counted afresh at each start-up";
    ShutDown(*show);
}

// A picture that finds no memory for its pixels says so, rather than calling itself no JPEG.
TEST_F(StartupFailuresTest, PictureThatFindsNoMemoryIsToldAsSuch)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
#endif
    {
        Image big(4096, 4096);  // 64 MiB of pixels once decoded
        big.Clear(0x00336699);
        ASSERT_EQ(big.SaveJpeg("big.jpg", 50), 1);
    }
    std::ifstream in("big.jpg", std::ios::binary);
    const std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for what the process holds now and a little more, not for the picture.
        std::ifstream status("/proc/self/status");
        uint64_t kilobytes = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) kilobytes = std::stoull(line.substr(7));
        const rlimit limit{(kilobytes + 24 * 1024) * 1024, (kilobytes + 24 * 1024) * 1024};
        if (kilobytes == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        PackArchive none;
        Image image;
        _exit(ReadPicture(&none, image, "big.jpg", {}) == PictureOutcome::OutOfMemory ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the decode's failure was not told as a want of memory";
}

}  // namespace
