// Start-up files: information files copied once, loose files before the archive, the closing text's absence.
#include "ShowFixture.h"

#include "shell/StartupFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

using platform::MessageKind;

// The tests write their own datas.pak into the fixture's temporary working folder, run start-up on
// it, and then look at what it left: files on disk, images held by the Show, message boxes and the
// frame count. Most go through a whole RunDemo, with Escape scripted to end it where the show
// would otherwise play on; one calls the loading steps directly.
class StartupFilesTest : public ShowFixture { };

std::string ReadAll(const char* path)
{
    // A file that cannot be opened reads as an empty string, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(StartupFilesTest, InformationFilesAreCopiedWhenAbsentAndNeverOverwritten)
{
    const std::string diz = "VELUM 1.2\r\nour own demo\r\n";
    ASSERT_TRUE(
        WriteArchive({}, {{"data\\file_id.diz", {diz.begin(), diz.end()}}, {"data\\velum.nfo", {'n', 'e', 'w'}}}));
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the run. It differs from the archived "new", so an overwrite would show.
        std::ofstream("velum.nfo") << "kept";
    }
    headless->Script({0, 1, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 0, 0);
    EXPECT_EQ(ReadAll("file_id.diz"), diz);
    EXPECT_EQ(ReadAll("velum.nfo"), "kept");
}

// Whatever already carries an information file's name stays as it is, and nothing is written through a link.
TEST_F(StartupFilesTest, InformationFileNameTakenByAnyEntryIsLeftAlone)
{
    // TearDown deletes only the working folder, so this test has to remove the file itself.
    const std::string outside = folder + "-outside";  // beside the working folder, not in it
    const struct {
        const char* kind;
        std::function<void()> make;
    } cases[] = {
        {"dangling link", [&] { ASSERT_EQ(symlink(outside.c_str(), "file_id.diz"), 0); }},
        {"link to a file",
         [&] {
             {
                 std::ofstream(outside) << "theirs";
             }
             ASSERT_EQ(symlink(outside.c_str(), "file_id.diz"), 0);
         }},
        {"unreadable file",
         [] {
             {
                 std::ofstream("file_id.diz") << "kept";
             }
             // With mode 0, a check that tries to open the file for reading would take it for
             // absent.
             ASSERT_EQ(chmod("file_id.diz", 0), 0);
         }},
        {"folder", [] { ASSERT_EQ(mkdir("file_id.diz", 0755), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::remove(outside.c_str());
        ASSERT_EQ(system("rm -rf file_id.diz"), 0);
        c.make();
        struct stat before;
        // lstat describes the link itself; stat would follow it and fail on the dangling one.
        ASSERT_EQ(lstat("file_id.diz", &before), 0);
        const std::string outsideBefore = ReadAll(outside.c_str());
        NewShow();
        ASSERT_TRUE(WriteArchive({}, {{"data\\file_id.diz", {'n', 'e', 'w'}}}));
        // The backend is kept from case to case and its presentCount runs on, so the key is placed
        // relative to the current count.
        headless->Script({0, headless->presentCount + 1, MessageKind::KeyDown, platform::KeyEscape});
        RunDemo(*show, 0, 0);
        struct stat after;
        ASSERT_EQ(lstat("file_id.diz", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(ReadAll(outside.c_str()), outsideBefore);
        // Only the unreadable case leaves a regular file, and its text can be compared only where
        // the user may read it despite mode 0, as root can.
        if (S_ISREG(after.st_mode) && access("file_id.diz", R_OK) == 0) {
            EXPECT_EQ(ReadAll("file_id.diz"), "kept");
        }
    }
    std::remove(outside.c_str());
    chmod("file_id.diz", 0600);
}

TEST_F(StartupFilesTest, MissingInformationEntryCreatesNoFileSoALaterRunStillCopiesIt)
{
    // Without extra entries the archive holds just scenes, pictures and the soundtrack, so
    // velum.nfo is absent from it.
    ASSERT_TRUE(WriteArchive());
    headless->Script({0, 1, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 0, 0);
    EXPECT_FALSE(std::ifstream("velum.nfo").good());  // an empty file would block every later copy
    NewShow();
    ASSERT_TRUE(WriteArchive({}, {{"data\\velum.nfo", {'n', 'f', 'o'}}}));
    headless->Script({0, headless->presentCount + 1, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 0, 0);
    EXPECT_EQ(ReadAll("velum.nfo"), "nfo");
}

TEST_F(StartupFilesTest, LooseFileReplacesTheArchivedMaskAndCaptionGetsAlpha)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(system("mkdir -p data/gfx/calques"), 0);
    // Size and colour both tell the source: the archived mask is 320 wide and grey, with three
    // equal colour bytes, which 0xABCDEF is not.
    const std::vector<uint8_t> loose = MakeBmp(16, 8, [](int32_t, int32_t) { return 0x00ABCDEFu; });
    std::ofstream("data/gfx/calques/calque_carre.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(loose.data()), static_cast<std::streamsize>(loose.size()));
    ASSERT_TRUE(OpenArchiveAndInformationFiles(*show));
    ASSERT_TRUE(LoadMasks(*show));
    EXPECT_EQ(show->maskSquare.width, 16);
    EXPECT_EQ(show->maskSquare.pixels[0] & 0xFFFFFF, 0xABCDEFu);
    // This mask has no loose file, so it still comes from the archive.
    EXPECT_EQ(show->maskCircle.width, 320);
    ASSERT_TRUE(LoadOpeningCaption(*show));
    EXPECT_EQ(show->firstDemoImage.hasAlpha, 1);
    CloseStartupArchive(*show);
}

TEST_F(StartupFilesTest, MissingClosingTextIsFatalAfterEverythingElse)
{
    ASSERT_TRUE(WriteArchive({"data\\gfx\\fin\\texte_end.jpg"}));
    // No key is scripted: the fatal error ends the run. The result is 0 even so, hence the checks
    // on the box and the frame count.
    EXPECT_EQ(RunDemo(*show, 0, 0), 0);
    ASSERT_EQ(headless->boxes.size(), 1u);
    EXPECT_EQ(headless->boxes[0].text, "Tpack2: File reading error");
    EXPECT_EQ(show->firstDemoImage.width, 320);  // the caption before it was loaded
    EXPECT_EQ(show->record.frames, 0u);
}

TEST_F(StartupFilesTest, MissingLoadingPictureIsNoError)
{
    ASSERT_TRUE(WriteArchive({"data\\gfx\\loading.jpg"}));
    headless->Script({0, 1, MessageKind::KeyDown, platform::KeyEscape});
    RunDemo(*show, 0, 0);
    EXPECT_TRUE(headless->boxes.empty());
    EXPECT_EQ(headless->lastWidth, 320);
}

}  // namespace
