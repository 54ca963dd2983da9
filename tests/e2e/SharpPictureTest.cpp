// The show's picture in a real window and in full screen on a private X server (Xvfb), read back from the screen:
// scaled by the largest whole factor that fits, centred on black, every pixel an exact N x N block; in a window
// smaller than the picture, the picture's shape kept.
#include "shell/ShowFixture.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A window's pixels as read back from the X server: 0x00RRGGBB words, row by row.
struct Shot {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

int32_t Field(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
}

// What is wrong with the picture in `shot` (empty when nothing): black outside `place`; inside it, with
// factor >= 1, uniform factor x factor blocks from its corner; with factor 0, picture up to its left and right edges.
std::string Fault(const Shot& shot, const platform::Rect& place, int32_t factor)
{
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x) {
            const bool inside = x >= place.left && x < place.right && y >= place.top && y < place.bottom;
            if (!inside && shot.At(x, y) != 0)
                return "border pixel " + std::to_string(x) + "," + std::to_string(y) + " is not black";
            if (inside && factor > 0) {
                const int32_t cornerX = x - (x - place.left) % factor, cornerY = y - (y - place.top) % factor;
                if (shot.At(x, y) != shot.At(cornerX, cornerY))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) +
                        " differs from its block's corner " + std::to_string(cornerX) + "," + std::to_string(cornerY);
            }
        }
    if (factor == 0) {
        const int32_t middle = (place.top + place.bottom) / 2;
        for (int32_t x : {place.left, place.right - 1}) {
            bool lit = false;
            for (int32_t y = middle - 10; y < middle + 10; ++y) lit = lit || shot.At(x, y) != 0;
            if (!lit) return "the picture does not reach column " + std::to_string(x);
        }
    }
    return {};
}

size_t Colours(const Shot& shot)
{
    return std::set<uint32_t>(shot.pixels.begin(), shot.pixels.end()).size();
}

class SharpPictureTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        if (!PathExists("/usr/bin/Xvfb") || !PathExists("/usr/bin/xdotool") || !PathExists("/usr/bin/xwininfo") ||
            !PathExists("/usr/bin/import") || !PathExists("/usr/bin/xprop") || !PathExists("/usr/bin/evilwm"))
            GTEST_SKIP() << "Xvfb, xdotool, xwininfo, xprop, evilwm or ImageMagick missing";
        ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    }

    void TearDown() override
    {
        velum.Kill();
        windowManager.Kill();
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    // The program on an X server of `screen` ("WIDTHxHEIGHTxDEPTH") with `options`, once its window is there.
    // Full screen is the window manager's work: a small one runs first (frameless), as on a desktop.
    void Start(const std::string& screen, std::vector<std::string> options, bool withWindowManager)
    {
        ASSERT_TRUE(StartXvfb(xvfb, screen, display)) << "Xvfb did not start";
        if (withWindowManager) {
            ASSERT_TRUE(windowManager.Spawn({"evilwm", "--bw", "0", "--fn", "fixed"}, {"DISPLAY=" + display}, ""));
            ASSERT_TRUE(WaitUntil([&] {
                return RunOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, display).find("window id") !=
                    std::string::npos;
            })) << "the window manager did not start";
        }
        options.insert(options.begin(), VELUM_BIN_DIR "/velum");
        options.insert(options.end(), {"--mute", "--start", "165"});
        ASSERT_TRUE(velum.Spawn(options, {"DISPLAY=" + display, "TMPDIR=" + folder, "SDL_AUDIODRIVER=dummy"}, folder));
        WaitUntil([&] {
            window = RunOutput({"xdotool", "search", "--onlyvisible", "--name", "^Velum 1\\.2 =-= "}, display);
            return !window.empty();
        });
        ASSERT_FALSE(window.empty()) << "no window appeared";
        window = window.substr(0, window.find('\n'));
    }

    Shot Take()
    {
        Shot shot;
        const std::string info = RunOutput({"xwininfo", "-id", window}, display);
        shot.width = Field(info, "Width: ");
        shot.height = Field(info, "Height: ");
        const std::string rgb = RunOutput({"import", "-window", window, "-depth", "8", "rgb:-"}, display);
        if (shot.width <= 0 || shot.height <= 0 || rgb.size() != size_t(shot.width) * size_t(shot.height) * 3)
            return {};
        shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
        for (size_t i = 0; i < shot.pixels.size(); ++i)
            shot.pixels[i] =
                uint32_t(uint8_t(rgb[3 * i])) << 16 | uint32_t(uint8_t(rgb[3 * i + 1])) << 8 | uint8_t(rgb[3 * i + 2]);
        return shot;
    }

    // Screenshots of the window at `width` x `height` until one shows a frame of the show (many colours) placed
    // and scaled as `place` and `factor` say; the last one's fault when none does within the time. Right after a
    // resize the window holds what the X server left there until the show draws its next frame.
    void ExpectPicture(int32_t width, int32_t height, const platform::Rect& place, int32_t factor)
    {
        std::string fault = "no screenshot of the window at its size";
        WaitUntil([&] {
            const Shot shot = Take();
            if (shot.width == width && shot.height == height)
                fault = Colours(shot) < 200 ? "a flat picture, not a frame of the show" : Fault(shot, place, factor);
            return fault.empty();
        });
        EXPECT_EQ(fault, "") << "in the window of " << width << " x " << height;
    }

    std::string display, window;
    ChildProcess xvfb, windowManager, velum;
};

TEST_F(SharpPictureTest, WindowAtTwiceTheSizeThenResized)
{
    Start("1024x768x24", {"--window", "--scale", "2"}, false);
    ExpectPicture(640, 480, {0, 0, 640, 480}, 2);

    RunOutput({"xdotool", "windowmove", "--sync", window, "0", "0"}, display);  // all of it on the screen
    RunOutput({"xdotool", "windowsize", "--sync", window, "1000", "700"}, display);
    ExpectPicture(1000, 700, {180, 110, 820, 590}, 2);  // 2x centred, not stretched to 2.9x

    RunOutput({"xdotool", "windowsize", "--sync", window, "200", "100"}, display);
    ExpectPicture(200, 100, {33, 0, 166, 100}, 0);  // smaller than 1x: the shape kept
}

TEST_F(SharpPictureTest, FullScreenAt1920x1080)
{
    Start("1920x1080x24", {"--fullscreen"}, true);
    ExpectPicture(1920, 1080, {320, 60, 1600, 1020}, 4);
}

TEST_F(SharpPictureTest, FullScreenAt1024x768)
{
    Start("1024x768x24", {"--fullscreen"}, true);
    ExpectPicture(1024, 768, {32, 24, 992, 744}, 3);
}

}  // namespace
