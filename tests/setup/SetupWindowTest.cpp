// The program without options on a private X server (Xvfb), driven by xdotool: the setup window, then the show.
#include "shell/ShowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A process that is killed and reaped when this goes out of scope.
class Process {
public:
    Process() = default;
    // A copy would hold the same pid, so two destructors would signal and reap one child.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Kill(); }

    // Runs args in `folder` with the environment changes ("NAME=value" sets, "NAME" unsets); output to `outFd`.
    bool Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
               int outFd = -1, int errFd = -1) {
        // True means only that the fork worked. A folder that can't be entered or a program that
        // can't be started shows up later as exit status 127 from Wait. The child leaves through
        // _exit, so it runs none of the test program's exit handlers or destructors.
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
            // putenv keeps the pointer instead of copying the text. That holds here because the
            // child has its own copy of env, which stays in place until execvp.
            for (const std::string& e : env) {
                if (e.find('=') == std::string::npos) unsetenv(e.c_str());
                else putenv(const_cast<char*>(e.c_str()));
            }
            const int devnull = open("/dev/null", O_WRONLY);
            // A stream without a descriptor of its own goes to /dev/null. Other open descriptors
            // pass through to the new program, which the -displayfd pipe in SetUp relies on.
            dup2(outFd >= 0 ? outFd : devnull, 1);
            dup2(errFd >= 0 ? errFd : devnull, 2);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return true;
    }

    // The exit status once the process ended within `limit`; -1 while it still runs.
    int Wait(std::chrono::milliseconds limit) {
        // Polls every 20 ms instead of blocking, so a hanging child can't hang the test. The child
        // is looked at before the clock, so even a limit of zero checks once.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // The pid is free for reuse once reaped; forgetting it keeps Kill from signalling
                // an unrelated process.
                pid = -1;
                // Death by signal is reported as the shell does it: SIGKILL, number 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(20ms);
        }
        // Also reached when nothing was started or the status was already collected, so a status
        // can be fetched only once.
        return -1;
    }

    // SIGKILL can't be caught or ignored, so the blocking waitpid comes to an end. Without a child
    // this does nothing, which lets TearDown and the destructor both call it.
    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

// Runs a command to its end on `display`; what it printed on stdout.
std::string Capture(const std::vector<std::string>& args, const std::string& display,
                    const std::vector<std::string>& env = {}) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Process p;
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=" + display);
    // Standard error shares the pipe, so a tool's complaints land in the returned text and show up
    // in the failure messages.
    p.Spawn(args, all, "", fds[1], fds[1]);
    // While this process holds the write end, read never reports the end of the output and the
    // loop below would hang.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    // Waiting comes after reading: a child with more output than the pipe holds would otherwise
    // block in write and never exit. One that still runs after ten seconds is killed by p's
    // destructor.
    p.Wait(10s);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class SetupWindowTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip leaves SetUp and the test body is not run, but TearDown still is, with neither
        // process started.
        if (!Exists("/usr/bin/Xvfb") || !Exists("/usr/bin/xdotool") || !Exists("/usr/bin/xwininfo") ||
            !Exists("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool, xwininfo or ImageMagick missing";
        ASSERT_TRUE(WriteArchive());
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // With -displayfd the server picks a free display number and writes it, with a newline, to
        // that descriptor. Runs side by side therefore don't collide, and the number's arrival
        // says that the server takes connections.
        ASSERT_TRUE(xvfb.Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp"},
                               {}, ""));
        // With this copy closed, a server that dies early ends the loop below with an empty number
        // instead of blocking it.
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;

        // The dummy audio driver lets the program run on machines without a sound device.
        ASSERT_TRUE(velum.Spawn({VELUM_BIN_DIR "/velum"},
                                {"DISPLAY=" + display, "TMPDIR=" + folder, "SDL_AUDIODRIVER=dummy"}, folder));
        // xdotool takes the name as a regular expression, so the title's dots are escaped and both
        // ends anchored.
        dialog = FindWindow("^\\.:Velum:\\. Setup$");
        ASSERT_FALSE(dialog.empty()) << "no setup window appeared";
        // A window can count as visible before its contents are painted; the pause comes before
        // any click or pixel capture.
        std::this_thread::sleep_for(500ms);
    }

    void TearDown() override {
        // The program goes before its X server, and both before the base class cleans up, so
        // neither still runs at that point.
        velum.Kill();
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    // Tries a hundred times with 100 ms between, so at least ten seconds pass before the empty
    // result. xdotool prints one id per line, and the first is taken.
    std::string FindWindow(const std::string& name) {
        for (int i = 0; i < 100; ++i) {
            std::string id = Capture({"xdotool", "search", "--onlyvisible", "--name", name}, display);
            if (!id.empty()) return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // x and y count from the dialog's upper-left corner. The pauses let the program handle the
    // motion before the press, and the click before the next step.
    void ClickAt(int32_t x, int32_t y) {
        Capture({"xdotool", "mousemove", "--window", dialog, std::to_string(x), std::to_string(y)}, display);
        std::this_thread::sleep_for(150ms);
        Capture({"xdotool", "click", "1"}, display);
        std::this_thread::sleep_for(300ms);
    }

    // The dialog's pixels in a rectangle, as raw RGB bytes.
    std::string Pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
        // The crop reads WIDTHxHEIGHT+X+Y, for the sound switch 35x28+252+105. The rgb format has
        // no header, so the result is exactly w * h * 3 bytes.
        return Capture({"import", "-window", dialog, "-depth", "8", "-crop",
                        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                            std::to_string(y),
                        "rgb:-"},
                       display);
    }

    // The sound switch's pixels once they match (or, with `differ`, once they differ from) `reference`; the
    // window repaints a moment after the click.
    std::string SwitchPixels(const std::string& reference, bool differ) {
        std::string now;
        for (int i = 0; i < 50; ++i) {
            now = Pixels(252, 105, 35, 28);
            // With differ true this stops at the first change, with false at the first match.
            // After fifty tries the last capture is returned as it is, and the caller's comparison
            // fails.
            if ((now != reference) == differ) break;
            std::this_thread::sleep_for(100ms);
        }
        return now;
    }

    // The display in the form ":N", and the dialog's X window id as xdotool printed it.
    std::string display, dialog;
    Process xvfb, velum;
};

TEST_F(SetupWindowTest, ShapedWindowTogglesSoundMovesAndQuitEndsWithoutTheShow) {
    const std::string shape = Capture({"xwininfo", "-id", dialog, "-shape"}, display);
    // The visible shape is smaller than the 512x300 window: it ends at x = 480 and at y = 22 + 255
    // = 277.
    EXPECT_NE(shape.find("Window shape extents:  480x255+0+22"), std::string::npos) << shape;
    const std::string geometry = Capture({"xwininfo", "-id", dialog}, display);
    EXPECT_NE(geometry.find("Width: 512"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 300"), std::string::npos) << geometry;

    const std::string switchOn = Pixels(252, 105, 35, 28);
    // 2940 bytes prove a real capture. Two equal error texts would otherwise pass for equal pixels
    // below.
    ASSERT_EQ(switchOn.size(), 35u * 28u * 3u);
    ClickAt(180, 112);   // the sound label
    EXPECT_NE(SwitchPixels(switchOn, true), switchOn) << "the sound switch did not change";
    ClickAt(180, 112);
    EXPECT_EQ(SwitchPixels(switchOn, false), switchOn) << "a second click turns sound back on";

    // Dragging from the border moves the window by the pointer's movement.
    Capture({"xdotool", "mousemove", "--window", dialog, "20", "150"}, display);
    Capture({"xdotool", "mousedown", "1"}, display);
    // Two steps of 20,15 add up to 40,30, the offsets expected below.
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(150ms);
        Capture({"xdotool", "mousemove_relative", "--", "20", "15"}, display);
    }
    std::this_thread::sleep_for(150ms);
    Capture({"xdotool", "mouseup", "1"}, display);
    std::string moved;
    // Expects the dialog to start centred: (1024 - 512) / 2 + 40 = 296, and for Y below (768 -
    // 300) / 2 + 30 = 264.
    const std::string place = "Absolute upper-left X:  " + std::to_string((1024 - 512) / 2 + 40);
    for (int i = 0; i < 50 && moved.find(place) == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        moved = Capture({"xwininfo", "-id", dialog}, display);
    }
    EXPECT_NE(moved.find(place), std::string::npos) << moved;
    EXPECT_NE(moved.find("Absolute upper-left Y:  " + std::to_string((768 - 300) / 2 + 30)), std::string::npos)
        << moved;
    // The crop is relative to the window, so the move itself doesn't change these pixels.
    EXPECT_EQ(Pixels(252, 105, 35, 28), switchOn) << "a drag toggles nothing";

    ClickAt(340, 232);   // quit
    EXPECT_EQ(velum.Wait(10s), 0);
    // Without --onlyvisible, a show window that was never mapped would be found too.
    EXPECT_TRUE(Capture({"xdotool", "search", "--name", "^Velum 1\\.2 =-= "}, display).empty());
}

TEST_F(SetupWindowTest, StartRunsTheShowInAWindowWhenFullScreenIsSwitchedOff) {
    ClickAt(220, 175);   // the full-screen label: off
    ClickAt(115, 232);   // start
    const std::string show = FindWindow("^Velum 1\\.2 =-= ");
    ASSERT_FALSE(show.empty()) << "the show's window did not appear";
    const std::string geometry = Capture({"xwininfo", "-id", show}, display);
    // 1024 is the width of the virtual screen, so a window that wide would mean full screen.
    EXPECT_EQ(geometry.find("Width: 1024"), std::string::npos) << "the show filled the screen: " << geometry;
    std::this_thread::sleep_for(1s);
    // No window manager runs on this server to hand out the focus, so it is set by hand; --sync
    // returns once the window has it, before the key is sent.
    Capture({"xdotool", "windowfocus", "--sync", show}, display);
    Capture({"xdotool", "key", "Escape"}, display);
    EXPECT_EQ(velum.Wait(30s), 0);
}

TEST(SetupWithoutDisplayTest, SaysSoAndPointsToTheOptions) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/velum-setup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string log = std::string(pattern) + "/err.txt";
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    Process velum;
    // Both display variables are removed and SDL is held to x11, so it can't fall back to another
    // video driver and open a window after all.
    ASSERT_TRUE(velum.Spawn({VELUM_BIN_DIR "/velum"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, pattern,
                            -1, fd));
    close(fd);
    // A program that hangs gives -1 here, which the check for 1 below tells apart from a refusal.
    const int status = velum.Wait(20s);
    std::string text;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char buffer[1024];
        // Only the first 1024 bytes are read, so the expected phrases must stand within them.
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
    EXPECT_EQ(status, 1);
    EXPECT_NE(text.find("setup window needs a display"), std::string::npos) << text;
    EXPECT_NE(text.find("--window"), std::string::npos) << text;
    EXPECT_NE(text.find("--capture"), std::string::npos) << text;
}

}  // namespace
