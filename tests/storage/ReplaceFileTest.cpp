// ReplaceFile: a file appears only whole; a failed write leaves the old file and no temporary beside it.
#include "storage/ReplaceFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t FilesIn(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file();
    return n;
}

TEST(ReplaceFile, StreamAndNamedWritersReplaceOnlyWhenComplete)
{
    testfiles::TempDir dir;
    const std::string path = dir / "out.bin";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(
        path, [](FILE* f) { return std::fputs("old", f) >= 0; }, error))
        << error;

    // A writer that fails half-way, through the stream and through the name.
    EXPECT_FALSE(WriteFileReplacing(
        path, [](FILE* f) { return std::fputs("cut", f) < 0; }, error));
    EXPECT_FALSE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::ofstream(temporary) << "cut";
            return false;
        },
        error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A named writer that removed its unfinished file: nothing to put in place.
    EXPECT_FALSE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::remove(temporary.c_str());
            return true;
        },
        error));
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(FilesIn(dir.path), 1u);

    ASSERT_TRUE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::ofstream(temporary) << "new";
            return true;
        },
        error))
        << error;
    EXPECT_EQ(Content(path), "new");
    EXPECT_EQ(FilesIn(dir.path), 1u);
    EXPECT_FALSE(WriteFileReplacingByName(
        dir / "no/such/folder/x", [](const std::string&) { return true; }, error));
}

// A signal that ends the program half-way through a write (velum-pak extract interrupted by Ctrl+C, say) leaves
// no temporary file behind, through either writer; the program still ends by that signal.
TEST(ReplaceFile, EndingSignalsRemoveTheTemporaryFile)
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        for (const bool byName : {false, true}) {
            testfiles::TempDir dir;
            const std::string path = dir / "loading.jpg";
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                struct sigaction current { };
                sigaction(number, nullptr, &current);
                if (current.sa_handler == SIG_IGN) _exit(77);  // ignored since the tests started: stays ignored
                std::string error;
                if (byName)
                    WriteFileReplacingByName(
                        path, [&](const std::string&) { return raise(number) == 0; }, error);
                else
                    WriteFileReplacing(
                        path,
                        [&](FILE* f) {
                            return std::fputs("half", f) >= 0 && std::fflush(f) == 0 && raise(number) == 0;
                        },
                        error);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 77) continue;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "signal " << number;
            EXPECT_EQ(FilesIn(dir.path), 0u) << "signal " << number << (byName ? " (by name)" : "");
        }
    }
}

}  // namespace
