// CommandLine: accepted option sets and the errors that end in the usage message.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes args by value because it adds the program name and the closing null. The same process
// calls this many times, so ParseCommandLine must not carry its scanning position from one call to
// the next. The line isn't reset here: a test that parses twice assigns a fresh CommandLine in
// between.
bool Parse(std::vector<const char*> args, CommandLine& line, std::string& error)
{
    args.insert(args.begin(), "velum");
    args.push_back(nullptr);  // as main's argv ends: some getopt_long forms read the entry past the last
    // The count leaves out the closing null, as main's argc does: {"--mute"} grows to three
    // entries and is passed as 2.
    return ParseCommandLine(static_cast<int>(args.size() - 1), args.data(), line, error);
}

TEST(CommandLine, AcceptedOptions)
{
    CommandLine line;
    std::string error;
    // 8 is the largest scale these tests accept; RejectedOptions has 9 refused.
    ASSERT_TRUE(Parse({"--fullscreen", "--mute", "--start", "165.75", "--scale", "8", "--loop"}, line, error)) << error;
    EXPECT_EQ(line.mode, CommandLine::Mode::Show);
    EXPECT_TRUE(line.loop);
    EXPECT_TRUE(line.chosen);
    EXPECT_EQ(line.fullScreen, 1);
    EXPECT_EQ(line.sound, 0);
    // Times are given in seconds and kept in whole milliseconds, so 165.75 becomes 165750.
    EXPECT_EQ(line.start, 165750u);
    EXPECT_EQ(line.scale, 8);

    // A fresh line, so the checks below see the defaults and not what the first parse left behind.
    line = CommandLine{};
    ASSERT_TRUE(Parse({}, line, error));
    EXPECT_EQ(line.mode, CommandLine::Mode::Show);
    EXPECT_EQ(line.fullScreen, 0);
    EXPECT_EQ(line.sound, 1);
    EXPECT_EQ(line.scale, 0);  // not given: a window fits the desktop, a capture is at 1
    EXPECT_FALSE(line.lossless);
    EXPECT_FALSE(line.loop);
}

// Every option with a value reads the same as --option VALUE and as --option=VALUE.
TEST(CommandLine, ValuesFollowOrAreAttached)
{
    // The same seven settings in three spellings. The last puts --lossless and --scale before the
    // --capture they depend on, so whether options fit together can be judged only after all of
    // them are read. It also ends in a bare "--" with nothing after it, which is no error.
    const std::vector<std::vector<const char*>> forms = {
        {"--capture", "out.mkv", "--fps", "30", "--from", "10", "--to", "12.5", "--scale", "4", "--lossless"},
        {"--capture=out.mkv", "--fps=30", "--from=10", "--to=12.5", "--scale=4", "--lossless"},
        {"--lossless", "--scale=4", "--to", "12.5", "--from=10", "--fps", "30", "--capture=out.mkv", "--"},
    };
    for (const auto& args : forms) {
        // Fresh for each form, so a value that one form fails to set can't be covered by the form
        // before.
        CommandLine line;
        std::string error;
        ASSERT_TRUE(Parse(args, line, error)) << args[0] << ": " << error;
        EXPECT_EQ(line.mode, CommandLine::Mode::Capture);
        // captureDir holds the name given to --capture even when that is a video file; captureKind
        // tells the two apart.
        EXPECT_EQ(line.captureDir, "out.mkv");
        EXPECT_EQ(line.captureKind, CaptureKind::Matroska);
        EXPECT_EQ(line.fps, 30u);
        // --from fills the same field as --start, which is why RejectedOptions has a capture with
        // both refused. 12.5 seconds becomes a stop of 12500.
        EXPECT_EQ(line.start, 10000u);
        EXPECT_EQ(line.stop, 12500u);
        EXPECT_EQ(line.scale, 4);
        EXPECT_TRUE(line.lossless);
    }
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--capture=a=b.mp4", "--start=1"}, line, error)) << error;  // only the first = splits
    EXPECT_EQ(line.captureDir, "a=b.mp4");
    // With a capture, --start works as --from does: 1 second is 1000 in the same field.
    EXPECT_EQ(line.start, 1000u);
}

TEST(CommandLine, RejectedOptions)
{
    // Each row is a command line that must fail, with the reason it must give. The show ends at
    // 366.5 seconds and a start there is refused; 366.4996 is 366499.6 ms, which rounds to 366500
    // and so counts as the end too. The stop time is exclusive: from 9 to 9 holds no frame. Where
    // an option needs a partner, a row that tests its value brings the partner along, as --fps 0
    // does with --benchmark; otherwise the error about the missing partner could answer instead.
    const struct {
        std::vector<const char*> args;
        // Looked up with find, so the wording around it may change, but a row fails if the options
        // are refused for another reason.
        const char* message;  // a part of the error
    } bad[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--start"}, "--start needs"},
        {{"--start", "abc"}, "not a time"},
        {{"--start", "-1"}, "not a time"},
        {{"--start", "400"}, "not a time"},
        {{"--fps", "0", "--benchmark"}, "not a number of frames"},
        {{"--fps=", "--benchmark"}, "not a number of frames"},
        {{"--capture"}, "--capture needs"},
        {{"--from", "5"}, "go with --capture or --benchmark"},
        {{"--window", "--to", "5"}, "go with --capture or --benchmark"},
        {{"--capture", "d", "--from", "9", "--to", "8"}, "no frame"},
        {{"--capture", "d", "--from", "9", "--to", "9"}, "no frame"},
        {{"--capture", "d", "--from", "366.5"}, "--from at the end of the show"},
        {{"--capture", "d", "--from", "366.4996"}, "--from at the end of the show"},  // rounds to the end
        {{"--start", "366.5"}, "--start at the end of the show"},
        {{"--capture", "d", "--start", "1", "--from", "2"}, "give one of them"},
        {{"--fps", "25"}, "--fps goes with"},
        {{"--scale"}, "--scale needs"},
        {{"--capture", "d", "--scale", "0"}, "not a whole factor"},
        {{"--capture", "d", "--scale", "9"}, "not a whole factor"},
        {{"--capture", "d", "--scale", "2.5"}, "not a whole factor"},
        {{"--benchmark", "--scale", "2"}, "--scale goes with"},
        {{"--lossless"}, "--lossless goes with --capture"},
        {{"--window=1"}, "--window takes no value"},
        {{"--lossless=yes", "--capture", "d.mkv"}, "--lossless takes no value"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--", "--window"}, "unexpected argument \"--window\""},
        {{"frames"}, "unexpected argument \"frames\""},
        // Given twice, or contradicting each other: never one of them silently.
        {{"--capture", "d", "--fps", "5", "--fps", "6"}, "--fps is given more than once"},
        {{"--capture", "d", "--scale", "3", "--scale=4"}, "--scale is given more than once"},
        {{"--capture", "d", "--from", "1", "--from", "2"}, "--from is given more than once"},
        {{"--capture", "d", "--capture", "e"}, "--capture is given more than once"},
        {{"--mute", "--mute"}, "--mute is given more than once"},
        {{"--capture", "x", "--benchmark"}, "--capture and --benchmark contradict each other"},
        {{"--window", "--fullscreen"}, "--window and --fullscreen contradict each other"},
        {{"--sound", "--mute"}, "--sound and --mute contradict each other"},
        {{"--capture", "d", "--window"}, "--window goes with the show, not with --capture"},
        {{"--benchmark", "--fullscreen"}, "--fullscreen goes with the show, not with --benchmark"},
        {{"--benchmark", "--sound"}, "--sound goes with the show or --capture"},
        {{"--capture", "d", "--loop"}, "--loop goes with the show, not with --capture"},
        {{"--benchmark", "--loop"}, "--loop goes with the show, not with --benchmark"},
        {{"--loop", "--loop"}, "--loop is given more than once"},
        // Empty names are no folders.
        {{"--capture="}, "--capture needs a folder or a video file, not an empty name"},
        {{"--capture", ""}, "--capture needs a folder or a video file, not an empty name"},
        {{"--data", ""}, "--data needs a folder, not an empty name"},
        // A video's options go with a video.
        {{"--capture", "d", "--lossless"}, "--lossless goes with --capture and a video"},
        {{"--capture", "d", "--chroma", "444"}, "--chroma goes with --capture and a video"},
        {{"--capture", "v.mp4", "--chroma", "422"}, "--chroma: \"422\" is neither 420 nor 444"},
        {{"--capture", "v.mp4", "--chroma", "420", "--lossless"}, "--chroma 420 and --lossless contradict"},
    };
    for (const auto& row : bad) {
        // Fresh for each row, so options seen in one row can't count as repeated or contradicting
        // in the next.
        CommandLine line;
        std::string error;
        // EXPECT and not ASSERT, so one wrong row doesn't hide the others. The first argument
        // names the row in the output.
        EXPECT_FALSE(Parse(row.args, line, error)) << row.args[0];
        EXPECT_NE(error.find(row.message), std::string::npos) << row.args[0] << ": " << error;
    }
}

// The suffix of a video or picture format the program does not write is refused, never taken for a folder's name;
// the three video formats it writes are told apart in any letter case.
TEST(CommandLine, CaptureNamesByTheirSuffix)
{
    // Only the suffix of the last path part counts: "dir.avi/frames" and "out.d/frames" are
    // folders in spite of the dots before the slash. A suffix that is no known format, as in
    // "take.2", also leaves a folder. A new format in CaptureKindOf needs a row here, and one that
    // becomes writable moves from Refused to its own kind.
    const struct {
        const char* name;
        CaptureKind kind;
    } rows[] = {
        {"frames", CaptureKind::Folder},      {"out.d/frames", CaptureKind::Folder},
        {"take.2", CaptureKind::Folder},      {"show.MP4", CaptureKind::Mp4},
        {"a.mkv", CaptureKind::Matroska},     {"a.WebM", CaptureKind::WebM},
        {"out.avi", CaptureKind::Refused},    {"out.MOV", CaptureKind::Refused},
        {"out.gif", CaptureKind::Refused},    {"out.mpg", CaptureKind::Refused},
        {"out.mpeg", CaptureKind::Refused},   {"out.ts", CaptureKind::Refused},
        {"out.flv", CaptureKind::Refused},    {"out.wmv", CaptureKind::Refused},
        {"out.m4v", CaptureKind::Refused},    {"out.ogv", CaptureKind::Refused},
        {"frame.png", CaptureKind::Refused},  {"frame.jpg", CaptureKind::Refused},
        {"frame.JPEG", CaptureKind::Refused}, {"dir.avi/frames", CaptureKind::Folder},
    };
    for (const auto& row : rows) {
        // The name is checked twice: by the function itself, then through a whole command line, so
        // the parser can't accept a name that CaptureKindOf refuses or the other way round.
        EXPECT_EQ(CaptureKindOf(row.name), row.kind) << row.name;
        CommandLine line;
        std::string error;
        const bool accepted = Parse({"--capture", row.name}, line, error);
        EXPECT_EQ(accepted, row.kind != CaptureKind::Refused) << row.name << ": " << error;
        if (!accepted) {
            // The message must offer both ways out, a folder name without such a suffix or one of
            // the three video suffixes. Its text is compared word for word, so a change to the
            // wording has to be made here too.
            EXPECT_NE(error.find("a folder of PNG frames (a name without such a suffix) or a video whose name ends in "
                                 ".mp4, .mkv or .webm"),
                      std::string::npos)
                << error;
        }
    }
}

// --help and --version win wherever they stand before "--"; --mute and --chroma 444 reach a video capture.
TEST(CommandLine, HelpWinsAndVideoOptionsArrive)
{
    CommandLine line;
    std::string error;
    // The unknown option stands before --help, so a parser that returned at the first error would
    // fail here.
    ASSERT_TRUE(Parse({"--capture", "x", "--bogus", "--help"}, line, error)) << error;
    EXPECT_EQ(line.mode, CommandLine::Mode::Help);
    // Without the reset, the Help mode and the capture name of the first parse would still be in
    // the line.
    line = CommandLine{};
    ASSERT_TRUE(Parse({"--capture", "v.webm", "--mute", "--chroma=444"}, line, error)) << error;
    EXPECT_EQ(line.sound, 0);
    // 444 is Full. Together with --mute this also shows that a WebM capture takes both options.
    EXPECT_EQ(line.chroma, Chroma::Full);
    EXPECT_EQ(line.captureKind, CaptureKind::WebM);
    line = CommandLine{};
    ASSERT_TRUE(Parse({"--capture", "v.mp4"}, line, error)) << error;
    // Without --chroma the field says Default rather than one of the two values, so later code can
    // tell a choice from none.
    EXPECT_EQ(line.chroma, Chroma::Default);
    // A video capture has sound unless --mute is given, the same default as the show.
    EXPECT_EQ(line.sound, 1);
}

}  // namespace
