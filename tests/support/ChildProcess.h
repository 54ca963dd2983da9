// ChildProcess: programs the end-to-end tests start (an X server, the show, xdotool), killed and reaped on every way out.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // Runs args in `folder` with the environment changes ("NAME=value" sets, "NAME" unsets); standard
    // output and error go to the descriptors given, or nowhere.
    bool Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
               int outFd = -1, int errFd = -1)
    {
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
            for (const std::string& e : env) {
                if (e.find('=') == std::string::npos)
                    unsetenv(e.c_str());
                else
                    putenv(const_cast<char*>(e.c_str()));
            }
            const int devnull = open("/dev/null", O_WRONLY);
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

    // The exit status (128 + signal when killed) once the process ended within `limit`; -1 while it still runs.
    int Wait(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void Signal(int number)
    {
        if (pid > 0) kill(pid, number);
    }

    void Kill()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

// Runs a command to its end on `display`; what it printed on standard output.
inline std::string RunOutput(const std::vector<std::string>& args, const std::string& display,
                             const std::vector<std::string>& env = {})
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    ChildProcess child;
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=" + display);
    child.Spawn(args, all, "", fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    child.Wait(std::chrono::seconds(10));
    return out;
}

// Checks `done` until it holds. The limit only ends a test that has already failed: it is far above what any
// step takes on a loaded machine, so a pass never depends on the machine's speed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(90))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

inline bool PathExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Starts an X server of its own on a free display number ("WIDTHxHEIGHTxDEPTH"); false when it did not start.
inline bool StartXvfb(ChildProcess& xvfb, const std::string& screen, std::string& display)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    const bool spawned = xvfb.Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, "");
    close(fds[1]);
    std::string number;
    char c;
    while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}
