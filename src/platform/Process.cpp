// Process: fork and exec with the child's standard input and descriptor 3 on pipes, an exec failure reported
// through a third pipe, poll() over both while writing, and an interrupt passed on to the child.
#include "platform/Process.h"

#include "platform/Platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// How long a program asked to end by an interrupt may take before it is killed.
constexpr std::chrono::seconds kGraceAfterInterrupt(10);

void CloseIfOpen(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

// In the child: `from` becomes descriptor `to`, kept open across exec.
void MoveDescriptor(int from, int to)
{
    if (from == to)
        fcntl(to, F_SETFD, 0);
    else
        dup2(from, to);
}

}  // namespace

FedProgram::~FedProgram()
{
    Stop();
}

bool FedProgram::Start(const std::vector<std::string>& args, ReportLine reportLine, std::string& failure)
{
    if (args.empty() || pid > 0) return false;
    name = args[0];
    onReport = std::move(reportLine);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int in[2] = {-1, -1}, back[2] = {-1, -1}, ready[2] = {-1, -1};  // ready: closed by a successful exec
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(back, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0) {
        failure = std::strerror(errno);
        for (int* p : {in, back, ready}) {
            CloseIfOpen(p[0]);
            CloseIfOpen(p[1]);
        }
        return false;
    }
    // A program that ends early makes writes fail with EPIPE instead of ending this one.
    std::signal(SIGPIPE, SIG_IGN);
    pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        // Descriptor 3 first: the input pipe's read end may sit there.
        const int inRead = in[0] == 3 ? dup(in[0]) : in[0];
        MoveDescriptor(back[1], 3);
        MoveDescriptor(inRead, 0);
        execvp(argv[0], argv.data());
        const int reason = errno;
        if (write(ready[1], &reason, sizeof reason) < 0) _exit(127);
        _exit(127);
    }
    const int forkError = errno;
    close(in[0]);
    close(back[1]);
    close(ready[1]);
    input = in[1];
    reports = back[0];
    if (pid < 0) {
        failure = std::strerror(forkError);
        close(ready[0]);
        CloseIfOpen(input);
        CloseIfOpen(reports);
        return false;
    }
    int execError = 0;
    ssize_t got;
    while ((got = read(ready[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
    close(ready[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        Stop();
        failure = name + " could not be started: " + std::strerror(execError);
        return false;
    }
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
    fcntl(reports, F_SETFL, fcntl(reports, F_GETFL) | O_NONBLOCK);
    return true;
}

// Reads whatever the program reported within `timeoutMs`, handing over each complete line.
void FedProgram::ReadReports(int timeoutMs)
{
    if (reports < 0) {
        if (timeoutMs > 0) usleep(timeoutMs * 1000);
        return;
    }
    pollfd p{reports, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char block[4096];
    for (;;) {
        const ssize_t n = read(reports, block, sizeof block);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            CloseIfOpen(reports);  // the program closed it or ended
            break;
        }
        if (n < 0) break;
        pending.append(block, static_cast<size_t>(n));
    }
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        if (onReport) onReport(pending.substr(0, end));
    if (pending.size() > 65536) pending.clear();  // no line is that long: not a report
}

bool FedProgram::Write(const void* bytes, size_t size, std::string& failure)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        if (pid <= 0 || input < 0) {
            failure = name + " is not running";
            return false;
        }
        if (InterruptRequested()) return Wait(failure, nullptr);
        pollfd p[2] = {{input, POLLOUT, 0}, {reports, POLLIN, 0}};
        if (poll(p, reports >= 0 ? 2 : 1, 100) < 0 && errno != EINTR) {
            failure = std::strerror(errno);
            Stop();
            return false;
        }
        if (reports >= 0 && p[1].revents) ReadReports(0);
        if (!p[0].revents) continue;
        const ssize_t n = write(input, at, size);
        if (n > 0) {
            at += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EPIPE) {
            CloseIfOpen(input);
            if (Wait(failure, nullptr)) failure = name + " stopped reading its input";
            return false;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            failure = std::string("writing to ") + name + ": " + std::strerror(errno);
            Stop();
            return false;
        }
    }
    return true;
}

bool FedProgram::Finish(std::string& failure, const std::function<void()>& waiting)
{
    if (pid <= 0) {
        failure = name + " is not running";
        return false;
    }
    CloseIfOpen(input);
    return Wait(failure, waiting);
}

// Waits for the program to end, ending it first when an interrupt comes; true when it succeeded.
bool FedProgram::Wait(std::string& failure, const std::function<void()>& waiting)
{
    bool passedOn = false, killed = false;
    std::chrono::steady_clock::time_point askedAt;
    int status = 0;
    for (;;) {
        // Whatever signal asked this program to end, the program is asked with SIGTERM (which every encoder ends
        // on, where SIGHUP or SIGQUIT might be ignored or leave a core), and ended for good when it lingers.
        if (InterruptRequested() && !passedOn) {
            kill(pid, SIGTERM);
            CloseIfOpen(input);
            passedOn = true;
            askedAt = std::chrono::steady_clock::now();
        } else if (passedOn && !killed && std::chrono::steady_clock::now() - askedAt > kGraceAfterInterrupt) {
            kill(pid, SIGKILL);
            killed = true;
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            failure = std::strerror(errno);
            pid = -1;
            return false;
        }
        ReadReports(100);
        if (waiting) waiting();
    }
    pid = -1;
    ReadReports(0);
    CloseIfOpen(input);
    CloseIfOpen(reports);
    if (passedOn) {
        failure = name + " was stopped by an interrupt";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    failure = WIFEXITED(status) ? name + " ended with status " + std::to_string(WEXITSTATUS(status))
                                : name + " was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

void FedProgram::Stop()
{
    CloseIfOpen(input);
    CloseIfOpen(reports);
    if (pid > 0) {
        kill(pid, SIGTERM);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
    pid = -1;
}

bool ErrorOutputIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace platform
