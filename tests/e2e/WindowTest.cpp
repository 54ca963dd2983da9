// The program in a real window on a private X server (Xvfb), driven by xdotool: screenshots and Escape.
#include "shell/ShowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A child process that is killed and reaped when this goes out of scope, whatever happened.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts argv[0] with the environment additions, in `folder`; its stdout goes to `outFd` when given.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
               int outFd = -1) {
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            if (outFd >= 0) dup2(outFd, 1);
            const int devnull = open("/dev/null", O_WRONLY);
            if (outFd < 0) dup2(devnull, 1);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return true;
    }

    // Waits up to `limit` for the child to end; its exit status, or -1 when it is still running.
    int Wait(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    void Signal(int number) {
        if (pid > 0) kill(pid, number);
    }

    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

// Runs a command to its end and returns what it printed.
std::string Output(const std::vector<std::string>& args, const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Child child;
    child.Start(args, {"DISPLAY=" + display}, "", fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    child.Wait(10s);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FilesIn(const std::string& folder) {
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
    void SetUp() override {
        ShowFixture::SetUp();
        if (!Exists("/usr/bin/Xvfb") || !Exists("/usr/bin/xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
        ASSERT_TRUE(WriteArchive());
        temp = folder + "/tmp";
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);

        // The X server picks a free display number and writes it to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_TRUE(xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp"},
                               {}, ""));
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;

        ASSERT_TRUE(show.Start({VELUM_BIN_DIR "/velum", "--window", "--mute"},
                               {"DISPLAY=" + display, "TMPDIR=" + temp, "SDL_AUDIODRIVER=dummy"}, folder));
        for (int i = 0; i < 100 && window.empty(); ++i) {
            window = Output({"xdotool", "search", "--name", "^Velum 1\\.2 =-= "}, display);
            if (window.empty()) std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window.empty()) << "no window appeared";
        window = window.substr(0, window.find('\n'));
        std::this_thread::sleep_for(4s);   // loading and the pause before the show
    }

    void TearDown() override {
        show.Stop();
        xvfb.Stop();
        ShowFixture::TearDown();
    }

    std::string temp, display, window;
    Child xvfb, show;
};

TEST_F(WindowTest, SpaceTakesScreenshotsAndEscapeEndsTheShow) {
    Output({"xdotool", "windowfocus", "--sync", window}, display);
    for (int i = 0; i < 3; ++i) {
        Output({"xdotool", "key", "space"}, display);
        std::this_thread::sleep_for(300ms);
    }
    for (int i = 0; i < 50 && !Exists(folder + "/shoot2.jpg"); ++i) std::this_thread::sleep_for(100ms);
    Output({"xdotool", "key", "Escape"}, display);
    EXPECT_EQ(show.Wait(20s), 0);

    for (const char* name : {"shoot0.jpg", "shoot1.jpg", "shoot2.jpg"}) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(data.empty()) << name;
        Image shot;
        ASSERT_TRUE(shot.LoadJpeg(data.data(), static_cast<uint32_t>(data.size()))) << name;
        EXPECT_EQ(shot.width, 320) << name;
        EXPECT_EQ(shot.height, 200) << name;
    }
    EXPECT_FALSE(Exists(folder + "/shoot3.jpg"));
    EXPECT_TRUE(FilesIn(temp).empty()) << "temporary files left behind";
}

TEST_F(WindowTest, TerminationRequestEndsTheShowAndRemovesTemporaryFiles) {
    EXPECT_FALSE(FilesIn(temp).empty());   // the audio library's copy exists while the show runs
    show.Signal(SIGTERM);
    EXPECT_EQ(show.Wait(20s), 128 + SIGTERM);
    EXPECT_TRUE(FilesIn(temp).empty()) << "temporary files left behind";
}

}  // namespace
