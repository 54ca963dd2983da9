// Temporary files, shared libraries loaded by path and the embedded resource table.
#include "platform/Resources.h"
#include "platform/SharedLibrary.h"
#include "platform/TempFile.h"
#include "support/ScratchDirectory.h"

#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TempFileTest, NewPrivateUniqueFilesThatGoAway)
{
    ScratchDirectory temp;
    // With TMPDIR on a folder of its own, the test can count the files there without meeting those
    // of other programs.
    ScopedEnvironment tmpdir("TMPDIR", temp.Path().c_str());
    EXPECT_EQ(platform::TemporaryDirectory(), temp.Path());
    std::set<std::string> names;
    {
        platform::TempFile files[3];
        for (platform::TempFile& file : files) {
            ASSERT_TRUE(file.Create("tavi")) << file.errorText;
            EXPECT_EQ(file.Path().rfind(temp.Path() + "/tavi", 0), 0u);
            struct stat info;
            ASSERT_EQ(stat(file.Path().c_str(), &info), 0);
            // The mask drops the file type bits. 0600 lets only the owner read and write.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_EQ(info.st_size, 0);
            names.insert(file.Path());
        }
        EXPECT_EQ(names.size(), 3u);
        // Write continues at the end, giving "abcdef"; WriteAt then replaces the byte at offset 1,
        // which makes "aXcdef".
        ASSERT_TRUE(files[0].Write("abc", 3) && files[0].Write("def", 3) && files[0].WriteAt(1, "X", 1));
        ASSERT_TRUE(files[0].Close());
        EXPECT_EQ(ReadWholeFile(files[0].Path()), (std::vector<uint8_t>{'a', 'X', 'c', 'd', 'e', 'f'}));
        EXPECT_FALSE(files[0].Write("g", 1));  // closed
        // The second call must be harmless. Files 0 and 2 remain, the first of them closed but
        // still there, hence the count of 2.
        files[1].Remove();
        files[1].Remove();
        EXPECT_EQ(temp.FilesStartingWith("tavi").size(), 2u);
    }
    EXPECT_TRUE(temp.FilesStartingWith("").empty());  // the rest went with their owners
}

TEST(TempFileTest, KeepReplacesTheTargetAndFailuresSayWhy)
{
    ScratchDirectory temp;
    const std::string target = temp.Path() + "/out.bin";
    {
        platform::TempFile file;
        ASSERT_TRUE(file.Create(".out.", temp.Path()));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Keep(target)) << file.errorText;
        // Once kept, the file no longer belongs to the object. The target is read only after the
        // block has ended, to show that the destructor leaves it alone.
        EXPECT_FALSE(file.Exists());
    }
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The kept file is readable by everyone, unlike the 0600 a temporary file starts with.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    platform::TempFile nowhere;
    EXPECT_FALSE(nowhere.Create("tavi", temp.Path() + "/missing"));
    EXPECT_NE(nowhere.errorText.find("missing"), std::string::npos);
    EXPECT_FALSE(nowhere.Exists());
}

TEST(TempFileTest, SignalsThatEndTheProcessTakeTheFilesAlong)
{
    // The two signals arrive differently: SIGHUP is raised directly, SIGPIPE comes from writing to
    // a pipe that nobody reads.
    for (int number : {SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(number);
        ScratchDirectory temp;
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        close(pipeEnds[0]);  // writing to it now breaks the pipe
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only by a signal or by _exit, so it neither runs destructors, which
        // would tidy up the file themselves, nor returns into the test runner. Status 2 means that
        // no file could be made, 3 that the signal did not end the process.
        if (child == 0) {
            platform::TempFile file;
            if (!file.Create("tavi", temp.Path())) _exit(2);
            if (number == SIGPIPE)
                (void)!write(pipeEnds[1], "x", 1);
            else
                raise(number);
            _exit(3);  // not reached: the signal ends the process, no destructor runs
        }
        close(pipeEnds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Removing the files must not swallow the signal: the parent still has to see a process
        // ended by it, not one that exited normally.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), number);
        EXPECT_TRUE(temp.FilesStartingWith("").empty());
    }
}

TEST(SharedLibraryTest, LoadsByPathFindsExportsAndUnloads)
{
    platform::SharedLibrary library;
    ASSERT_TRUE(library.Load(VELUM_AUDIO_LIBRARY)) << library.errorText;
    EXPECT_NE(library.Find("BASS_Init"), nullptr);
    EXPECT_NE(library.Find("BASS_Free"), nullptr);
    // A name the library does not export gives null, as does any name after the unloading below.
    EXPECT_EQ(library.Find("BASS_GetCPU"), nullptr);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Find("BASS_Init"), nullptr);

    EXPECT_FALSE(library.Load("libvelumaudio.so"));  // a bare name is a file in the working directory, not a search
    EXPECT_FALSE(library.Load(VELUM_RESOURCE_SAMPLE));
    EXPECT_FALSE(library.errorText.empty());
}

TEST(ResourcesTest, BuildTimeTableHoldsTheFilesBytes)
{
    const std::vector<uint8_t> sample = ReadWholeFile(VELUM_RESOURCE_SAMPLE);
    const std::vector<uint8_t> audioLibrary = ReadWholeFile(VELUM_AUDIO_LIBRARY);
    struct Case {
        const char* type;
        const char* name;
        const std::vector<uint8_t>* bytes;
    };
    // A null bytes pointer marks a lookup that must fail: a known name under another type, and a
    // name that is only the beginning of a real one.
    const Case cases[] = {
        {"TEST", "Sample", &sample}, {"test", "SAMPLE", &sample},  // letter case does not matter
        {"TEST", "130", &sample},    {"BASS", "BASS_DLL", &audioLibrary},
        {"BASS", "Sample", nullptr}, {"TEST", "Sampl", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name);
        platform::ResourceBytes found;
        ASSERT_EQ(platform::FindResource(c.type, c.name, found), c.bytes != nullptr);
        if (c.bytes != nullptr) {
            EXPECT_EQ(std::vector<uint8_t>(found.data, found.data + found.size), *c.bytes);
        }
    }
    platform::ResourceBytes numbered;
    // The number 130 and the text "130" name the same entry.
    EXPECT_TRUE(platform::FindResource("TEST", 130u, numbered));
    EXPECT_EQ(numbered.size, sample.size());
}

TEST(ResourcesTest, LaterTablesHideEarlierEntriesUntilUnregistered)
{
    const uint8_t replacement[] = {1, 2};
    // The first entry has the type and name of a built-in one and hides it; the second is new, so
    // it must vanish altogether once the table is taken out.
    const platform::ResourceEntry entries[] = {{"TEST", "Sample", replacement, 2}, {"NEW", "1", replacement, 1}};
    platform::ResourceTable table{entries, 2, nullptr};
    platform::RegisterResourceTable(table);
    // The single unregistering below has to be enough, so the repeated call may not add the table
    // a second time.
    platform::RegisterResourceTable(table);  // twice is once
    platform::ResourceBytes found;
    ASSERT_TRUE(platform::FindResource("TEST", "Sample", found));
    EXPECT_EQ(found.size, 2u);
    EXPECT_TRUE(platform::FindResource("NEW", 1u, found));
    platform::UnregisterResourceTable(table);
    ASSERT_TRUE(platform::FindResource("TEST", "Sample", found));
    EXPECT_EQ(found.size, ReadWholeFile(VELUM_RESOURCE_SAMPLE).size());
    EXPECT_FALSE(platform::FindResource("NEW", "1", found));
}

}  // namespace
