// CommandLine: accepted option sets and the errors that end in the usage message.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char*> args, CommandLine& line, std::string& error)
{
    args.insert(args.begin(), "velum");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, AcceptedOptions)
{
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--fullscreen", "--mute", "--start", "165.75", "--scale", "8"}, line, error)) << error;
    EXPECT_EQ(line.mode, CommandLine::Mode::Show);
    EXPECT_TRUE(line.chosen);
    EXPECT_EQ(line.fullScreen, 1);
    EXPECT_EQ(line.sound, 0);
    EXPECT_EQ(line.start, 165750u);
    EXPECT_EQ(line.scale, 8);

    line = CommandLine{};
    ASSERT_TRUE(Parse({}, line, error));
    EXPECT_EQ(line.mode, CommandLine::Mode::Show);
    EXPECT_EQ(line.fullScreen, 0);
    EXPECT_EQ(line.sound, 1);
    EXPECT_EQ(line.scale, 0);  // not given: a window fits the desktop, a capture is at 1
    EXPECT_FALSE(line.lossless);
}

// Every option with a value reads the same as --option VALUE and as --option=VALUE.
TEST(CommandLine, ValuesFollowOrAreAttached)
{
    const std::vector<std::vector<const char*>> forms = {
        {"--capture", "out", "--fps", "30", "--from", "10", "--to", "12.5", "--scale", "4", "--lossless"},
        {"--capture=out", "--fps=30", "--from=10", "--to=12.5", "--scale=4", "--lossless"},
        {"--lossless", "--scale=4", "--to", "12.5", "--from=10", "--fps", "30", "--capture=out"},
    };
    for (const auto& args : forms) {
        CommandLine line;
        std::string error;
        ASSERT_TRUE(Parse(args, line, error)) << args[0] << ": " << error;
        EXPECT_EQ(line.mode, CommandLine::Mode::Capture);
        EXPECT_EQ(line.captureDir, "out");
        EXPECT_EQ(line.fps, 30u);
        EXPECT_EQ(line.start, 10000u);
        EXPECT_EQ(line.stop, 12500u);
        EXPECT_EQ(line.scale, 4);
        EXPECT_TRUE(line.lossless);
    }
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--capture=a=b.mp4", "--start=1"}, line, error)) << error;  // only the first = splits
    EXPECT_EQ(line.captureDir, "a=b.mp4");
    EXPECT_EQ(line.start, 1000u);
}

TEST(CommandLine, RejectedOptions)
{
    const struct {
        std::vector<const char*> args;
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
    };
    for (const auto& row : bad) {
        CommandLine line;
        std::string error;
        EXPECT_FALSE(Parse(row.args, line, error)) << row.args[0];
        EXPECT_NE(error.find(row.message), std::string::npos) << row.args[0] << ": " << error;
    }
}

}  // namespace
