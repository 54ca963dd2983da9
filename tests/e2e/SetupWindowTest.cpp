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
        std::string drawn;
        for (int i = 0; i < 100 && !(drawn.size() == 35u * 28u * 3u && drawn.find_first_not_of(drawn[0]) != drawn.npos);
             ++i) {
            if (i) std::this_thread::sleep_for(50ms);
            drawn = Pixels(252, 105, 35, 28);
        }
        ASSERT_NE(drawn.find_first_not_of(drawn.empty() ? '\0' : drawn[0]), std::string::npos)
            << "the dialog was not drawn";
    }

    void TearDown() override
    {
        velum.Kill();
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    std::string FindWindow(const std::string& name)
    {
        for (int i = 0; i < 100; ++i) {
            std::string id = RunOutput({"xdotool", "search", "--onlyvisible", "--name", name}, display);
            if (!id.empty()) return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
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
        for (int i = 0; i < 50; ++i) {
            now = Pixels(252, 105, 35, 28);
            if ((now != reference) == differ) break;
            std::this_thread::sleep_for(100ms);
        }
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

    // Dragging from the border moves the window by the pointer's movement. The pauses pace the gesture as a hand
    // does (the dialog reads the pointer's position when it handles each move); the result is waited for.
    RunOutput({"xdotool", "mousemove", "--window", dialog, "20", "150"}, display);
    RunOutput({"xdotool", "mousedown", "1"}, display);
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(150ms);
        RunOutput({"xdotool", "mousemove_relative", "--", "20", "15"}, display);
    }
    std::this_thread::sleep_for(150ms);
    RunOutput({"xdotool", "mouseup", "1"}, display);
    std::string moved;
    const std::string place = "Absolute upper-left X:  " + std::to_string((1024 - 512) / 2 + 40);
    for (int i = 0; i < 50 && moved.find(place) == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        moved = RunOutput({"xwininfo", "-id", dialog}, display);
    }
    EXPECT_NE(moved.find(place), std::string::npos) << moved;
    EXPECT_NE(moved.find("Absolute upper-left Y:  " + std::to_string((768 - 300) / 2 + 30)), std::string::npos)
        << moved;
    EXPECT_EQ(Pixels(252, 105, 35, 28), switchOn) << "a drag toggles nothing";

    ClickAt(340, 232);  // quit
    EXPECT_EQ(velum.Wait(10s), 0);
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
    for (int i = 0; i < 15 && status < 0; ++i) {
        RunOutput({"xdotool", "key", "Escape"}, display);
        status = velum.Wait(2s);
    }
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
        const int status = velum.Wait(10s);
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
