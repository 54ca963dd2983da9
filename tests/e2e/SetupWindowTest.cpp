// The program without options on a private X server (Xvfb), driven by xdotool: the setup window, then the show.
#include "shell/ShowFixture.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class SetupWindowTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        if (!PathExists("/usr/bin/Xvfb") || !PathExists("/usr/bin/xdotool") || !PathExists("/usr/bin/xwininfo") ||
            !PathExists("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool, xwininfo or ImageMagick missing";
        ASSERT_TRUE(WriteArchive());
        ASSERT_TRUE(StartXvfb(xvfb, "1024x768x24", display)) << "Xvfb did not start";

        ASSERT_TRUE(velum.Spawn({VELUM_BIN_DIR "/velum"},
                                {"DISPLAY=" + display, "TMPDIR=" + folder, "SDL_AUDIODRIVER=dummy"}, folder));
        dialog = FindWindow("^\\.:Velum:\\. Setup$");
        ASSERT_FALSE(dialog.empty()) << "no setup window appeared";
        // Drawn once the sound switch shows more than one colour.
        EXPECT_TRUE(WaitUntil([&] {
            const std::string drawn = Pixels(252, 105, 35, 28);
            return drawn.size() == 35u * 28u * 3u && drawn.find_first_not_of(drawn[0]) != drawn.npos;
        })) << "the dialog was not drawn";
    }

    void TearDown() override
    {
        velum.Kill();
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    std::string FindWindow(const std::string& name)
    {
        std::string id;
        WaitUntil([&] {
            id = RunOutput({"xdotool", "search", "--onlyvisible", "--name", name}, display);
            return !id.empty();
        });
        return id.substr(0, id.find('\n'));
    }

    void ClickAt(int32_t x, int32_t y)
    {
        // The X server moves the pointer and then presses the button, in the order asked: the window sees the
        // move first.
        RunOutput({"xdotool", "mousemove", "--window", dialog, std::to_string(x), std::to_string(y)}, display);
        RunOutput({"xdotool", "click", "1"}, display);
    }

    // The dialog's pixels in a rectangle, as raw RGB bytes.
    std::string Pixels(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return RunOutput(
            {"import", "-window", dialog, "-depth", "8", "-crop",
             std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y), "rgb:-"},
            display);
    }

    // The sound switch's pixels once they match (or, with `differ`, once they differ from) `reference`; the
    // window repaints a moment after the click.
    std::string SwitchPixels(const std::string& reference, bool differ)
    {
        std::string now;
        WaitUntil([&] {
            now = Pixels(252, 105, 35, 28);
            return (now != reference) == differ;
        });
        return now;
    }

    // The window's upper-left corner on the screen, as xwininfo gives it.
    std::string Place() { return Place(RunOutput({"xwininfo", "-id", dialog}, display)); }
    static std::string Place(const std::string& info)
    {
        const size_t x = info.find("Absolute upper-left X:"), y = info.find("Absolute upper-left Y:");
        if (x == info.npos || y == info.npos) return info;
        return std::to_string(std::atoi(info.c_str() + x + 22)) + "," +
            std::to_string(std::atoi(info.c_str() + y + 22));
    }

    // Waits until the window's corner is at (x, y); the place it was last seen at.
    std::string WaitForPlace(int32_t x, int32_t y)
    {
        const std::string wanted = std::to_string(x) + "," + std::to_string(y);
        std::string now;
        WaitUntil([&] { return (now = Place()) == wanted; });
        return now;
    }

    std::string display, dialog;
    ChildProcess xvfb, velum;
};

TEST_F(SetupWindowTest, ShapedWindowTogglesSoundMovesAndQuitEndsWithoutTheShow)
{
    const std::string shape = RunOutput({"xwininfo", "-id", dialog, "-shape"}, display);
    EXPECT_NE(shape.find("Window shape extents:  480x255+0+22"), std::string::npos) << shape;
    const std::string geometry = RunOutput({"xwininfo", "-id", dialog}, display);
    EXPECT_NE(geometry.find("Width: 512"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 300"), std::string::npos) << geometry;

    const std::string switchOn = Pixels(252, 105, 35, 28);
    ASSERT_EQ(switchOn.size(), 35u * 28u * 3u);
    ClickAt(180, 112);  // the sound label
    EXPECT_NE(SwitchPixels(switchOn, true), switchOn) << "the sound switch did not change";
    ClickAt(180, 112);
    EXPECT_EQ(SwitchPixels(switchOn, false), switchOn) << "a second click turns sound back on";

    // Dragging from the border moves the window by the pointer's movement since the move the dialog last handled.
    // Each step waits until the dialog shows it has handled the one before: the quit button lit and unlit again
    // for the first move, the window at its new place for each move of the drag.
    const int32_t left = (1024 - 512) / 2, top = (768 - 300) / 2;
    ASSERT_EQ(WaitForPlace(left, top), std::to_string(left) + "," + std::to_string(top));
    std::string before = Pixels(0, 0, 512, 300), lit;  // the sound label lit, the pointer on it
    RunOutput({"xdotool", "mousemove", "--window", dialog, "340", "232"}, display);
    ASSERT_TRUE(WaitUntil([&] { return (lit = Pixels(0, 0, 512, 300)) != before; }))
        << "the quit button did not light up";
    RunOutput({"xdotool", "mousemove", "--window", dialog, "20", "150"}, display);
    ASSERT_TRUE(WaitUntil([&] { return Pixels(0, 0, 512, 300) != lit; })) << "the quit button stayed lit";
    RunOutput({"xdotool", "mousedown", "1"}, display);
    for (int32_t step = 1; step <= 2; ++step) {
        RunOutput({"xdotool", "mousemove_relative", "--", "20", "15"}, display);
        EXPECT_EQ(WaitForPlace(left + 20 * step, top + 15 * step),
                  std::to_string(left + 20 * step) + "," + std::to_string(top + 15 * step))
            << "after move " << step;
    }
    RunOutput({"xdotool", "mouseup", "1"}, display);
    EXPECT_EQ(Pixels(252, 105, 35, 28), switchOn) << "a drag toggles nothing";

    ClickAt(340, 232);  // quit
    EXPECT_EQ(velum.Wait(90s), 0);
    EXPECT_TRUE(RunOutput({"xdotool", "search", "--name", "^Velum 1\\.2 =-= "}, display).empty());
}

TEST_F(SetupWindowTest, StartRunsTheShowInAWindowWhenFullScreenIsSwitchedOff)
{
    ClickAt(220, 175);  // the full-screen label: off
    ClickAt(115, 232);  // start
    const std::string show = FindWindow("^Velum 1\\.2 =-= ");
    ASSERT_FALSE(show.empty()) << "the show's window did not appear";
    const std::string geometry = RunOutput({"xwininfo", "-id", show}, display);
    // A window at the largest whole scale that fits comfortably on the 1024 x 768 screen: twice 320 x 240.
    EXPECT_NE(geometry.find("Width: 640"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 480"), std::string::npos) << geometry;
    RunOutput({"xdotool", "windowfocus", "--sync", show}, display);
    int status = -1;  // Escape again while the program still runs (a key pressed before the window took it)
    WaitUntil([&] {
        RunOutput({"xdotool", "key", "Escape"}, display);
        return (status = velum.Wait(2s)) >= 0;
    });
    EXPECT_EQ(status, 0);
}

// Without a display (and no driver named by the user) both ways into the desktop say so at once, with the ways
// that need none, instead of waiting in a window nobody can see.
TEST(WithoutDisplayTest, SaysSoAndPointsToTheWaysWithoutOne)
{
    const struct {
        std::vector<std::string> args;
        const char* hint;
    } cases[] = {
        {{VELUM_BIN_DIR "/velum"}, "--window"},
        {{VELUM_BIN_DIR "/velum", "--window", "--mute"}, "--capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        char pattern[] = "/tmp/velum-setup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string log = std::string(pattern) + "/err.txt";
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ChildProcess velum;
        ASSERT_TRUE(velum.Spawn(c.args, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, pattern, -1, fd));
        close(fd);
        const int status = velum.Wait(90s);
        std::string text;
        if (FILE* f = std::fopen(log.c_str(), "r")) {
            char buffer[1024];
            text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
        std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find("no display"), std::string::npos) << text;
        EXPECT_NE(text.find(c.hint), std::string::npos) << text;
        EXPECT_NE(text.find("--capture"), std::string::npos) << text;
    }
}

}  // namespace
