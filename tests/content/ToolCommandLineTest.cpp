// The four tools on the command line as Linux commands: --help and --version answer on standard output with
// status 0 and write nothing; a wrong option or argument count gives a short usage on standard error, status 2,
// and writes nothing either (velum-music once rendered 13 s of music into a file named after the option).
#include "Version.h"
#include "storage/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using testfiles::Quote;

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs a tool in an empty working folder; what it said, and whether it left anything there.
Outcome RunTool(const testfiles::TempDir& dir, const std::string& tool, const std::string& arguments, bool& wrote)
{
    const std::string work = dir / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    const int raw = std::system(("cd " + Quote(work) + " && " + Quote(std::string(VELUM_BIN_DIR) + "/" + tool) + " " +
                                 arguments + " >" + Quote(dir / "out.txt") + " 2>" + Quote(dir / "err.txt"))
                                    .c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto out = testfiles::ReadBytes(dir / "out.txt"), err = testfiles::ReadBytes(dir / "err.txt");
    o.out.assign(out.begin(), out.end());
    o.err.assign(err.begin(), err.end());
    wrote = !fs::is_empty(work);
    return o;
}

TEST(ToolCommandLine, HelpVersionAndWrongUsage)
{
    testfiles::TempDir dir;
    for (const char* tool : {"velum-pak", "velum-content", "velum-music", "velum-setupart"}) {
        SCOPED_TRACE(tool);
        const std::string name = tool;
        const std::string usage = "usage: " + name;
        bool wrote = false;

        for (const char* help : {"--help", "-h"}) {
            const Outcome o = RunTool(dir, tool, help, wrote);
            EXPECT_EQ(o.status, 0) << help;
            EXPECT_EQ(o.out.rfind(usage, 0), 0u) << help << ": " << o.out;
            EXPECT_GT(std::count(o.out.begin(), o.out.end(), '\n'), 1) << "the whole help";
            EXPECT_EQ(o.err, "");
            EXPECT_FALSE(wrote);
        }
        const Outcome version = RunTool(dir, tool, "--version", wrote);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " VELUM_VERSION "\n");
        EXPECT_EQ(version.err, "");
        EXPECT_FALSE(wrote);

        // An unknown option, alone or after a file name, and a wrong number of arguments.
        for (const std::string& arguments :
             {std::string("--bogus"), std::string("out.x --bogus"), std::string(""), std::string("a b c d e")}) {
            const Outcome o = RunTool(dir, tool, arguments, wrote);
            EXPECT_EQ(o.status, 2) << arguments;
            EXPECT_EQ(o.out, "") << arguments;
            EXPECT_NE(o.err.find(usage), std::string::npos) << arguments << ": " << o.err;
            EXPECT_LE(std::count(o.err.begin(), o.err.end(), '\n'), 3) << "a short usage, not the help: " << o.err;
            EXPECT_FALSE(wrote) << arguments;
        }
    }
}

// `--` ends the options: a name after it that begins with '-' is a file, and a file the tool cannot write or read
// is named with the system's reason.
TEST(ToolCommandLine, DashDashEndsTheOptionsAndFileErrorsGiveTheReason)
{
    testfiles::TempDir dir;
    const struct {
        const char* tool;
        const char* arguments;
        const char* says;
    } cases[] = {
        {"velum-pak", "list -- -missing.pak", "cannot open archive -missing.pak: No such file or directory"},
        {"velum-pak", "decode -- -missing.jpg out.png", "-missing.jpg: No such file or directory"},
        {"velum-content", "-- -nofolder/datas.pak", "-nofolder: No such file or directory"},
        {"velum-content", "--only '*.jpg' -- -missing.pak", "-missing.pak"},
        {"velum-music", "-- -nofolder/velum.mp3", "-nofolder: No such file or directory"},
        {"velum-setupart", "-- -nofolder/pictures", "No such file or directory"},
    };
    for (const auto& c : cases) {
        bool wrote = false;
        const Outcome o = RunTool(dir, c.tool, c.arguments, wrote);
        EXPECT_EQ(o.status, 1) << c.tool << " " << c.arguments << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.tool << " " << c.arguments << ": " << o.err;
        EXPECT_FALSE(wrote) << c.tool << " " << c.arguments;
    }
}

}  // namespace
