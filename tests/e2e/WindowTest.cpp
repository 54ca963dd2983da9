// The program in a real window on a private X server (Xvfb), driven by xdotool: screenshots and Escape.
#include "shell/ShowFixture.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// An X server of its own with the program running on it, in the fixture's folder, temporary files in tmp/.
class WindowTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        if (!PathExists("/usr/bin/Xvfb") || !PathExists("/usr/bin/xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
        ASSERT_TRUE(WriteArchive());
        temp = folder + "/tmp";
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);

        ASSERT_TRUE(StartXvfb(xvfb, "1280x1024x24", display)) << "Xvfb did not start";

        ASSERT_TRUE(show.Spawn({VELUM_BIN_DIR "/velum", "--window", "--mute"},
                               {"DISPLAY=" + display, "TMPDIR=" + temp, "SDL_AUDIODRIVER=dummy"}, folder));
        WaitUntil([&] {
            window = RunOutput({"xdotool", "search", "--name", "^Velum 1\\.2 =-= "}, display);
            return !window.empty();
        });
        ASSERT_FALSE(window.empty()) << "no window appeared";
        window = window.substr(0, window.find('\n'));
    }

    void TearDown() override
    {
        show.Kill();
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    std::string temp, display, window;
    ChildProcess xvfb, show;
};

TEST_F(WindowTest, SpaceTakesScreenshotsAndEscapeEndsTheShow)
{
    // Space is answered while the show loads and while it plays: each press, one new picture.
    RunOutput({"xdotool", "windowfocus", "--sync", window}, display);
    for (const char* shot : {"/shoot0.jpg", "/shoot1.jpg", "/shoot2.jpg"}) {
        RunOutput({"xdotool", "key", "space"}, display);
        ASSERT_TRUE(WaitUntil([&] { return PathExists(folder + shot); })) << shot;
    }
    RunOutput({"xdotool", "key", "Escape"}, display);
    EXPECT_EQ(show.Wait(90s), 0);

    for (const char* name : {"shoot0.jpg", "shoot1.jpg", "shoot2.jpg"}) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(data.empty()) << name;
        Image shot;
        ASSERT_TRUE(shot.LoadJpeg(data.data(), static_cast<uint32_t>(data.size()))) << name;
        EXPECT_EQ(shot.width, 320) << name;
        EXPECT_EQ(shot.height, 200) << name;
    }
    EXPECT_FALSE(PathExists(folder + "/shoot3.jpg"));
    EXPECT_TRUE(FilesIn(temp).empty()) << "temporary files left behind";
}

TEST_F(WindowTest, TerminationRequestEndsTheShowAndRemovesTemporaryFiles)
{
    // The audio library's copy exists from the moment the library is bound.
    ASSERT_TRUE(WaitUntil([&] { return !FilesIn(temp).empty(); }));
    show.Signal(SIGTERM);
    EXPECT_EQ(show.Wait(90s), 128 + SIGTERM);
    EXPECT_TRUE(FilesIn(temp).empty()) << "temporary files left behind";
}

// The display going away (a closed X session, a dropped connection) ends the program with status 1 instead of
// leaving it waiting for that display forever.
TEST_F(WindowTest, LostDisplayEndsTheProgram)
{
    xvfb.Signal(SIGTERM);  // the server closes its clients' connections on the way out
    EXPECT_EQ(xvfb.Wait(90s), 0);
    EXPECT_EQ(show.Wait(90s), 1);
    EXPECT_TRUE(FilesIn(temp).empty()) << "temporary files left behind";
}

}  // namespace
