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
    ASSERT_TRUE(Parse({"--capture", "out", "--fps", "30", "--from", "10", "--to", "12.5"}, line, error)) << error;
    EXPECT_EQ(line.mode, CommandLine::Mode::Capture);
    EXPECT_EQ(line.captureDir, "out");
    EXPECT_EQ(line.fps, 30u);
    EXPECT_EQ(line.start, 10000u);
    EXPECT_EQ(line.stop, 12500u);

    line = CommandLine{};
    ASSERT_TRUE(Parse({}, line, error));
    EXPECT_EQ(line.mode, CommandLine::Mode::Show);
    EXPECT_EQ(line.fullScreen, 0);
    EXPECT_EQ(line.sound, 1);
    EXPECT_EQ(line.scale, 0);
}

TEST(CommandLine, RejectedOptions)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},       {"--start"},        {"--start", "abc"},
        {"--start", "-1"}, {"--start", "400"}, {"--fps", "0", "--benchmark"},
        {"--capture"},     {"--from", "5"},    {"--capture", "d", "--from", "9", "--to", "8"},
        {"--fps", "25"},   {"--scale"},        {"--scale", "0"},
        {"--scale", "9"},  {"--scale", "2.5"},
    };
    for (const auto& args : bad) {
        CommandLine line;
        std::string error;
        EXPECT_FALSE(Parse(args, line, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
