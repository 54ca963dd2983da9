// The audio phases over a stand-in library that records every call: devices, order, arguments, files.
#include "sound/AudioPhases.h"
#include "SoundTestSupport.h"
#include "platform/Resources.h"
#include "storage/PackArchive.h"
#include "storage/PackWriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Drives an audio session through binding, device opening, soundtrack preparation, start and
// shutdown, then checks the calls the library logged, the message boxes shown and the files left
// on disk. The fixture offers the library's bytes as a program resource and keeps the call log
// outside the temporary folder, so a test can demand that folder be empty while the log still
// exists. Boxes arrive through a callback that fills a shared vector; calls are read back from the
// log file. Binding must come before opening a device, and a shutdown unbinds, so the loops bind
// again on each pass.
struct Box {
    std::string text, caption;
};

// Runs the phases with the stand-in library as the program's "BASS_DLL" resource and TMPDIR in a scratch directory.
class AudioPhasesTest : public ::testing::Test {
protected:
    explicit AudioPhasesTest(const char* libraryPath = VELUM_FAKE_AUDIO)
        : library(ReadWholeFile(libraryPath)), tmpdir("TMPDIR", temp.Path().c_str()),
          log("FAKE_AUDIO_LOG", (logDirectory.Path() + "/calls.log").c_str())
    {
        // The entry holds a bare pointer into library, and table points at entry, so both must
        // stay in place while the table is registered.
        entry = {"BASS", "BASS_DLL", library.data(), library.size()};
        platform::RegisterResourceTable(table);
    }

    ~AudioPhasesTest() override
    {
        // This body runs before any member is destroyed, so the table is withdrawn while entry and
        // the library bytes it points to still exist.
        session.ShutDown();
        platform::UnregisterResourceTable(table);
    }

    audio::MessageBoxFn Recorder()
    {
        // The callback captures the fixture itself. session is declared after boxes and so
        // destroyed before it, which keeps the vector alive for as long as the session could
        // report.
        return [this](const char* text, const char* caption) { boxes.push_back({text, caption}); };
    }

    std::vector<std::string> Calls() const
    {
        // The file is read afresh on each call. If nothing was logged the file does not exist, the
        // stream fails to open and the result is an empty vector, which the tests that expect no
        // calls rely on.
        std::ifstream file(logDirectory.Path() + "/calls.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    static audio::ReadEntryFn Entries(std::vector<uint8_t> soundtrack)
    {
        // The bytes are captured by value, so the reader still works after the argument is gone,
        // as it must when an extraction is begun ahead and taken up later.
        return [soundtrack](const char* name, uint32_t& size) -> std::unique_ptr<uint8_t[]> {
            // Any other name counts as a missing entry: null comes back and size stays untouched,
            // so asking for a wrong name makes the preparation fail.
            if (std::string(name) != "velum.mp3") return nullptr;
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[soundtrack.size()]);
            std::copy(soundtrack.begin(), soundtrack.end(), bytes.get());
            size = static_cast<uint32_t>(soundtrack.size());
            return bytes;
        };
    }

    // The order of these members matters: the directories come first because the environment
    // overrides take their paths, entry comes before the table that points at it, and session
    // comes last so that it is destroyed first.
    ScratchDirectory temp, logDirectory;
    std::vector<uint8_t> library;
    ScopedEnvironment tmpdir, log;
    platform::ResourceEntry entry{};
    platform::ResourceTable table{&entry, 1, nullptr};
    std::vector<Box> boxes;
    audio::AudioSession session;
};

TEST_F(AudioPhasesTest, RunCallsTheLibraryInOrderAndLeavesNoFile)
{
    // The recording library never decodes the file, so these bytes only have to reach the disk
    // unchanged.
    const std::vector<uint8_t> soundtrack = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
    ASSERT_TRUE(session.BindLibrary(Recorder()));
    EXPECT_TRUE(session.LibraryTempPath().empty());  // loaded from memory: no file written
    EXPECT_TRUE(temp.FilesStartingWith("").empty());

    std::string fatal;
    ASSERT_TRUE(session.OpenSoundDevice(0, Recorder(), fatal));
    ASSERT_TRUE(session.PrepareSoundtrack(Entries(soundtrack), fatal)) << fatal;
    // Copied before the shutdown, because the expected log below needs the path after the file has
    // gone.
    const std::string musicPath = session.SoundtrackTempPath();
    EXPECT_EQ(musicPath.rfind(temp.Path() + "/tavi", 0), 0u);
    EXPECT_EQ(ReadWholeFile(musicPath), soundtrack);
    EXPECT_EQ(temp.FilesStartingWith("tavi").size(), 1u);
    session.StartSoundtrack();
    session.ShutDown();
    session.ShutDown();  // a second shutdown does nothing

    EXPECT_TRUE(temp.FilesStartingWith("").empty());
    EXPECT_TRUE(boxes.empty());
    // The size field is taken from the file during the create call, so size=14 proves that all 14
    // bytes were on disk by then. The 7 in the play line is the handle the create call returned,
    // and the single BASS_Free shows that the second shutdown did not reach the library.
    const std::vector<std::string> expected = {
        "BASS_Init -2 44100 0 null",
        "BASS_StreamCreateFile 0 " + musicPath + " 0 0 0x20000 size=" + std::to_string(soundtrack.size()),
        "BASS_Start",
        "BASS_StreamPlay 7 0 0",
        "BASS_Free",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(AudioPhasesTest, SoundOptionChoosesTheDevices)
{
    struct Case {
        int32_t soundOption;
        const char* failing;
        std::vector<std::string> inits;
        size_t warnings;
        bool opened;
    };
    // Option 0 goes straight to device -2; any other value tries -1 first. With option 5 and -1
    // failing, the log shows -1 then -2, one warning box appears and the opening succeeds. When -2
    // fails as well there is still one box, and the failure is reported through the fatal text.
    const Case cases[] = {
        {0, "", {"-2"}, 0, true},    {0, "-1", {"-2"}, 0, true},  // device -1 is never touched
        {1, "", {"-1"}, 0, true},    {5, "-1", {"-1", "-2"}, 1, true}, {1, "-1,-2", {"-1", "-2"}, 1, false},
        {0, "-2", {"-2"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("soundOption ") + std::to_string(c.soundOption) + " failing " + c.failing);
        // The library appends to its log, so without this removal each case would also count the
        // devices of the cases before it.
        std::remove((logDirectory.Path() + "/calls.log").c_str());
        boxes.clear();
        ScopedEnvironment failing("FAKE_AUDIO_FAIL", c.failing);
        ASSERT_TRUE(session.BindLibrary(Recorder()));
        std::string fatal;
        EXPECT_EQ(session.OpenSoundDevice(c.soundOption, Recorder(), fatal), c.opened);
        EXPECT_EQ(fatal, c.opened ? "" : "Can't initialize sound system");
        session.ShutDown();

        std::vector<std::string> inits;
        for (const std::string& call : Calls()) {
            std::istringstream words(call);
            std::string name, device;
            // Splitting at blanks turns "BASS_Init -2 44100 0 null" into the name BASS_Init and
            // the device -2. A line of one word, such as BASS_Free, leaves device empty and is
            // passed over by the name check.
            words >> name >> device;
            if (name == "BASS_Init") inits.push_back(device);
        }
        EXPECT_EQ(inits, c.inits);
        // Asserted rather than expected, because boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_EQ(boxes[0].text, "Can't initialize sound device !!\nSorry no sound for you.");
            EXPECT_EQ(boxes[0].caption, "Error");
        }
        // Holds for the failing cases too: a bound library is freed at shutdown even if no device
        // could be opened.
        EXPECT_EQ(Calls().back(), "BASS_Free");
    }
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
}

TEST_F(AudioPhasesTest, SoundtrackFailuresEndStartUpWithTheirTextAndNoFile)
{
    ASSERT_TRUE(session.BindLibrary(Recorder()));
    std::string fatal;
    ASSERT_TRUE(session.OpenSoundDevice(0, Recorder(), fatal));

    std::string missing;
    // Device option 0 does not excuse a missing entry: a reader that returns null ends start-up
    // whatever the option, unlike the failed write in the next test.
    EXPECT_FALSE(
        session.PrepareSoundtrack([](const char*, uint32_t&) { return std::unique_ptr<uint8_t[]>(); }, missing));
    EXPECT_EQ(missing, "Tpack2: File reading error");
    EXPECT_TRUE(session.SoundtrackTempPath().empty());
    session.ShutDown();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
}

// A temporary folder that takes no file: with sound, start-up ends with its text and stderr names the folder and
// the reason; without sound no soundtrack file is needed and start-up goes on.
TEST_F(AudioPhasesTest, UnwritableTemporaryFolderMattersOnlyWithSound)
{
    for (const int32_t soundOption : {1, 0}) {
        ASSERT_TRUE(session.BindLibrary(Recorder()));
        std::string fatal;
        ASSERT_TRUE(session.OpenSoundDevice(soundOption, Recorder(), fatal));
        std::string message;
        bool prepared;
        testing::internal::CaptureStderr();
        {
            // The override lives in its own block, so TMPDIR is back at the scratch directory
            // before the checks and the next pass.
            ScopedEnvironment noTemp("TMPDIR", "/proc");  // a directory nobody can create files in
            prepared = session.PrepareSoundtrack(Entries({1, 2, 3}), message);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (soundOption != 0) {
            EXPECT_FALSE(prepared);
            EXPECT_EQ(message, "Error: Can't write the musik");
            EXPECT_NE(said.find("/proc"), std::string::npos) << said;
            // Which error /proc gives for a new file can differ between systems and users, so
            // either text is accepted.
            EXPECT_TRUE(said.find("Permission denied") != std::string::npos ||
                        said.find("No such file or directory") != std::string::npos)
                << said;
        } else {
            EXPECT_TRUE(prepared) << message;
            EXPECT_EQ(said, "");
            // No stream exists at this point, since no file was written; starting must cope with
            // that.
            session.StartSoundtrack();
        }
        EXPECT_TRUE(session.SoundtrackTempPath().empty());
        session.ShutDown();
        EXPECT_TRUE(temp.FilesStartingWith("").empty());
    }
}

TEST_F(AudioPhasesTest, SoundtrackComesOutOfTheArchive)
{
    ASSERT_TRUE(session.BindLibrary(Recorder()));
    std::string fatal;
    ASSERT_TRUE(session.OpenSoundDevice(0, Recorder(), fatal));
    // Both archives go beside the log, which leaves the temporary folder to the files the session
    // itself writes.
    const std::string withMusic = logDirectory.Path() + "/with.pak", without = logDirectory.Path() + "/without.pak";
    const std::vector<uint8_t> music(70000, 0x5A);
    ASSERT_TRUE(WritePackArchive(withMusic, {{"velum.nfo", {'n'}}, {"velum.mp3", music}}, fatal)) << fatal;
    ASSERT_TRUE(WritePackArchive(without, {{"velum.nfo", {'n'}}}, fatal)) << fatal;

    PackArchive archive;
    ASSERT_EQ(archive.Open(without.c_str()), PackResult::Ok);
    // The session is used again after this failure, so a failed preparation must leave the opened
    // device ready for another attempt.
    EXPECT_FALSE(session.PrepareSoundtrack(archive, fatal));
    EXPECT_EQ(fatal, "Tpack2: File reading error");
    archive.Close();
    ASSERT_EQ(archive.Open(withMusic.c_str()), PackResult::Ok);
    ASSERT_TRUE(session.PrepareSoundtrack(archive, fatal)) << fatal;
    EXPECT_EQ(ReadWholeFile(session.SoundtrackTempPath()), music);
}

// Begun ahead (before the library is bound, as the desktop does), the extraction is taken up at phase 5: the same
// file, the same failure there; a run that ends before phase 5 waits for it and leaves no file.
TEST_F(AudioPhasesTest, ExtractionBegunAheadIsTakenUpAtItsPhase)
{
    const std::vector<uint8_t> music(70000, 0x5A);
    // Passed to the preparation in place of a working reader: being called at all fails the test,
    // so the file and the error text can only come from the extraction begun ahead.
    const audio::ReadEntryFn notAgain = [](const char*, uint32_t&) {
        ADD_FAILURE() << "phase 5 read the entry again";
        return std::unique_ptr<uint8_t[]>();
    };
    std::string fatal;
    session.BeginSoundtrackAhead(Entries(music));
    ASSERT_TRUE(session.BindLibrary(Recorder()));
    ASSERT_TRUE(session.OpenSoundDevice(0, Recorder(), fatal));
    ASSERT_TRUE(session.PrepareSoundtrack(notAgain, fatal)) << fatal;
    EXPECT_EQ(ReadWholeFile(session.SoundtrackTempPath()), music);
    session.ShutDown();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());

    // The early reader fails here, yet binding and opening still succeed; the error is held back
    // until the preparation asks for the result.
    session.BeginSoundtrackAhead([](const char*, uint32_t&) { return std::unique_ptr<uint8_t[]>(); });
    ASSERT_TRUE(session.BindLibrary(Recorder()));
    ASSERT_TRUE(session.OpenSoundDevice(0, Recorder(), fatal));
    EXPECT_FALSE(session.PrepareSoundtrack(notAgain, fatal));
    EXPECT_EQ(fatal, "Tpack2: File reading error");
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
    session.ShutDown();

    session.BeginSoundtrackAhead(Entries(music));
    session.ShutDown();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AudioPhasesTest, ShutdownWithoutBindingDoesNothing)
{
    session.ShutDown();
    EXPECT_TRUE(Calls().empty());
    std::string fatal;
    // An unbound session gives the same fatal text as one whose devices all refuse, so callers
    // need no separate case for it.
    EXPECT_FALSE(session.OpenSoundDevice(1, Recorder(), fatal));
    EXPECT_EQ(fatal, "Can't initialize sound system");
}

// Bind failures: the box with the binding's text, no file left, nothing bound.
TEST_F(AudioPhasesTest, BindFailuresShowTheirTextAndLeaveNoFile)
{
    // This build lacks BASS_Start. It is a real library, but one required call cannot be found,
    // and the binding reports that with the same text as bytes that are no library.
    const std::vector<uint8_t> noStart = ReadWholeFile(VELUM_FAKE_AUDIO_NOSTART);
    const std::vector<uint8_t> notALibrary = {'n', 'o', 't', ' ', 'E', 'L', 'F'};
    struct Case {
        const char* what;
        const uint8_t* data;
        size_t size;
        const char* tmpdir;
        const char* text;
    };
    const Case cases[] = {
        {"empty resource", library.data(), 0, nullptr, "Can't get the BASS.DLL resource\n"},
        {"not a library", notALibrary.data(), notALibrary.size(), nullptr, "Can't load BASS.DLL\n"},
        {"a call missing", noStart.data(), noStart.size(), nullptr, "Can't load BASS.DLL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // The registered table points at entry, so changing it here swaps the resource for the
        // next binding without registering again.
        entry.data = c.data;
        entry.size = c.size;
        ScopedEnvironment directory("TMPDIR", c.tmpdir != nullptr ? c.tmpdir : temp.Path().c_str());
        EXPECT_FALSE(session.BindLibrary(Recorder()));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_TRUE(session.LibraryTempPath().empty());
        EXPECT_TRUE(temp.FilesStartingWith("").empty());
        std::string fatal;
        EXPECT_FALSE(session.OpenSoundDevice(0, Recorder(), fatal));
    }
    session.ShutDown();
    // The log stays empty even after the shutdown: a library that failed to bind receives no call,
    // not even BASS_Free.
    EXPECT_TRUE(Calls().empty());
}

// The library is loaded from memory where the system allows it, so a temporary folder where programs
// may not run stops nothing; without memory files it goes through a "tavi" file in the temporary
// folder, and when that fails too, stderr says why and names TMPDIR. Each case runs in a child
// process, which may refuse itself memory files and mount a noexec folder of its own.
TEST_F(AudioPhasesTest, LibraryLoadsFromMemoryElseFromTheTemporaryFolder)
{
    enum Folder { Usable, NoExec, Unwritable };
    // The values double as the child's exit codes 0, 1 and 2, so their order must match the return
    // at the end of the child's body. The codes 3, 4, 70 and 77 stand for failures outside these
    // outcomes.
    enum Outcome { BoundFromMemory, BoundFromFile, NotBound };
    struct Case {
        const char* what;
        bool memoryFiles;
        Folder folder;
        Outcome outcome;
        const char* box;
        std::vector<std::string> says;  // on stderr
    };
    const Case cases[] = {
        {"noexec temporary folder", true, NoExec, BoundFromMemory, "", {}},
        {"no memory files", false, Usable, BoundFromFile, "", {}},
        {"no memory files, noexec temporary folder",
         false,
         NoExec,
         NotBound,
         "Can't load BASS.DLL\n",
         {"Function not implemented", "failed to map segment", "mounted noexec", "set TMPDIR"}},
        {"no memory files, unwritable temporary folder",
         false,
         Unwritable,
         NotBound,
         "Can't write BASS.DLL\n",
         {"Function not implemented", "/proc", "set TMPDIR"}},
    };
    // The mount covers this directory and not the fixture's own, which the case with a usable
    // folder needs.
    ScratchDirectory noexec;
    bool mountRefused = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.folder == Usable ? temp.Path() : c.folder == NoExec ? noexec.Path() : "/proc";
        std::string errors;
        const int result = InChild(
            [&] {
                if (!c.memoryFiles && !RefuseMemoryFiles()) return 70;
                if (c.folder == NoExec && !MountNoExec(folder)) return 77;
                // Set without restoring, since the child ends after this body and the parent's
                // environment is a separate copy.
                setenv("TMPDIR", folder.c_str(), 1);
                std::string box;
                const bool bound = session.BindLibrary([&](const char* text, const char*) { box = text; });
                const std::string file = session.LibraryTempPath();
                struct stat info { };
                // Checked before the shutdown removes the file: it must lie in the chosen folder
                // under the tavi prefix, be readable and writable by its owner alone (0600) and
                // hold exactly the library's bytes.
                const bool fileOk = !file.empty() && file.rfind(folder + "/tavi", 0) == 0 &&
                    stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600 && ReadWholeFile(file) == library;
                session.ShutDown();
                // A child's memory is not shared with the parent, so the box text travels back
                // through stderr, where the parent looks for it in brackets.
                std::fprintf(stderr, "box=[%s]\n", box.c_str());
                // The unwritable folder is /proc, which has entries of its own, so a listing there
                // would prove nothing.
                if (c.folder != Unwritable && !ScratchDirectory::FilesIn(folder).empty())
                    return 3;  // a file left behind
                // Unbound gives 2, bound without a file 0, bound through a correct file 1, and
                // bound through a file that fails the checks 4.
                return !bound ? 2 : file.empty() ? 0 : fileOk ? 1 : 4;
            },
            errors);
        if (result == 77) {
            mountRefused = true;
            continue;
        }
        EXPECT_EQ(result, static_cast<int>(c.outcome)) << errors;
        EXPECT_NE(errors.find(std::string("box=[") + c.box + "]"), std::string::npos) << errors;
        for (const std::string& text : c.says)
            EXPECT_NE(errors.find(text), std::string::npos) << text << " in\n" << errors;
        if (c.says.empty()) {
            // The line printed by the child must be all there is: a successful binding writes
            // nothing to stderr, even when it had to fall back to a file.
            EXPECT_EQ(errors, "box=[]\n");
        }
    }
    // The skip comes after the loop, so the cases that need no mount have been checked by then.
    if (mountRefused) GTEST_SKIP() << "no right to mount a noexec folder here: those cases were not run";
}

}  // namespace
