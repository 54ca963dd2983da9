// The content tools when their output cannot be written or a font is missing: each says why (the
// system's reason), ends with status 1, leaves no file behind, and fails before drawing when it can know.
// Read-only and full folders are small tmpfs mounts, and fonts are hidden by mounts, all in a private
// mount namespace: without the right to mount, those cases are skipped.
#include "storage/TestFiles.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using testfiles::Quote;

const std::string kBin = VELUM_BIN_DIR;
const std::string kFonts = "/usr/share/fonts/truetype/dejavu";

enum class Setup {
    MissingFolder,    // OUT does not exist
    ReadOnly,         // OUT is a read-only file system
    Full,             // OUT is a 64 KiB file system
    FullWithArchive,  // OUT is a file system holding the build's archive with little room beside it
    NoFonts,          // the font folder is empty
    NoSerifItalic,    // one font file is empty
};

struct FailureCase {
    const char* name;
    Setup setup;
    const char* command;  // OUT stands for the output folder
    const char* reason;   // in the message
    bool early;           // fails before drawing: prints no progress
    const char* left;     // what OUT holds afterwards, file names one a line
};

const FailureCase kCases[] = {
    {"MusicMissingFolder", Setup::MissingFolder, "velum-music OUT/velum.mp3", "No such file or directory", true, ""},
    {"ContentMissingFolder", Setup::MissingFolder, "velum-content OUT/datas.pak", "No such file or directory", true,
     ""},
    {"SetupArtMissingFolder", Setup::MissingFolder, "velum-setupart OUT", "No such file or directory", true, ""},
    {"MusicReadOnly", Setup::ReadOnly, "velum-music OUT/velum.mp3 OUT/velum.wav", "Read-only file system", true, ""},
    {"ContentReadOnly", Setup::ReadOnly, "velum-content OUT/datas.pak", "Read-only file system", true, ""},
    {"PreviewReadOnly", Setup::ReadOnly, "velum-content --preview OUT/p", "Read-only file system", true, ""},
    {"SetupArtReadOnly", Setup::ReadOnly, "velum-setupart OUT", "Read-only file system", true, ""},
    // The MP3's size is known before it is rendered.
    {"MusicFull", Setup::Full, "velum-music OUT/velum.mp3", "No space left on device", true, ""},
    {"PreviewFull", Setup::Full, "velum-content --preview OUT --only loading.jpg", "No space left on device", false,
     ""},
    {"SetupArtFull", Setup::Full, "velum-setupart OUT", "No space left on device", false, ""},
    // Updating one entry needs room for the whole new archive: the old one stays as it was.
    {"UpdateFull", Setup::FullWithArchive, "velum-content --only file_id.diz OUT/datas.pak", "No space left on device",
     false, "datas.pak\n"},
    {"ContentNoFonts", Setup::NoFonts, "velum-content --preview OUT",
     "cannot open the font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (package fonts-dejavu-core)", true, ""},
    {"SetupArtNoFonts", Setup::NoFonts, "velum-setupart OUT",
     "cannot open the font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (package fonts-dejavu-core)", true, ""},
    {"ContentNoSerifItalic", Setup::NoSerifItalic, "velum-content --preview OUT",
     "DejaVuSerif-Italic.ttf (package fonts-dejavu-extra)", true, ""},
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The shell lines that prepare OUT; they end the script with status 97 when mounting is not allowed.
std::string Preparation(Setup setup, const std::string& out)
{
    const std::string mountTmpfs = "mount -t tmpfs -o size=64k velum-test " + Quote(out) + " || exit 97\n";
    switch (setup) {
    case Setup::MissingFolder: return "";
    case Setup::ReadOnly:
        return "mkdir -p " + Quote(out) + "\n" + mountTmpfs + "mount -o remount,ro " + Quote(out) + " || exit 97\n";
    case Setup::Full: return "mkdir -p " + Quote(out) + "\n" + mountTmpfs;
    case Setup::FullWithArchive:
        return "mkdir -p " + Quote(out) + "\nsize=$(( $(stat -c %s " + Quote(kBin + "/datas.pak") +
            ") / 1024 + 512 ))k\nmount -t tmpfs -o size=$size velum-test " + Quote(out) + " || exit 97\ncp " +
            Quote(kBin + "/datas.pak") + " " + Quote(out) + "/ || exit 96\n";
    case Setup::NoFonts:
        return "mkdir -p " + Quote(out) + "\nmount -t tmpfs -o size=4k,ro velum-test " + kFonts + " || exit 97\n";
    case Setup::NoSerifItalic:
        return "mkdir -p " + Quote(out) + "\nmount --bind /dev/null " + kFonts + "/DejaVuSerif-Italic.ttf || exit 97\n";
    }
    return "";
}

class ToolFailure : public ::testing::TestWithParam<FailureCase> { };

TEST_P(ToolFailure, SaysWhyAndLeavesNothing)
{
    const FailureCase& c = GetParam();
    testfiles::TempDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string out = scratch / (c.setup == Setup::MissingFolder ? "missing" : "out");
    const std::string command = kBin + "/" + Replaced(c.command, "OUT", out);
    // Everything runs in one script so that the mounts live exactly as long as the tool's run.
    const std::string script = "#!/bin/sh\n" + Preparation(c.setup, out) + command + " > " + Quote(scratch / "stdout") +
        " 2> " + Quote(scratch / "stderr") + "\necho $? > " + Quote(scratch / "status") + "\nls -A " + Quote(out) +
        " > " + Quote(scratch / "left") + " 2>/dev/null\n" +
        (c.setup == Setup::FullWithArchive ? "cmp -s " + Quote(out + "/datas.pak") + " " + Quote(kBin + "/datas.pak") +
                 " || echo changed > " + Quote(scratch / "archive") + "\n"
                                           : std::string()) +
        "exit 0\n";
    testfiles::WriteBytes(scratch / "run.sh", std::vector<uint8_t>(script.begin(), script.end()));
    const bool mounts = c.setup != Setup::MissingFolder;
    const testfiles::CommandResult run =
        testfiles::Run((mounts ? "unshare --mount --propagation private sh " : "sh ") + Quote(scratch / "run.sh"));
    if (run.status == 97 || (mounts && run.status != 0 && run.output.find("unshare") != std::string::npos))
        GTEST_SKIP() << "cannot mount in a private mount namespace here (needs root): " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;

    auto text = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(scratch / name);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string tool = c.command;
    const std::string message = text("stderr");
    EXPECT_EQ(text("status"), "1\n") << message;
    EXPECT_NE(message.find(tool.substr(0, tool.find(' ')) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(text("left"), c.left) << "left in the output folder";
    EXPECT_EQ(text("archive"), "") << "the archive was changed";
    if (c.early) {
        EXPECT_EQ(text("stdout"), "") << "work was done before the failure";
    }
}

INSTANTIATE_TEST_SUITE_P(ContentTools, ToolFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
