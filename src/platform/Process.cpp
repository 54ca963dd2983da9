// Process: fork and exec, an exec failure reported through a pipe, an interrupt passed on to the child.
#include "platform/Process.h"

#include "platform/Platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool RunProgram(const std::vector<std::string>& args, std::string& failure)
{
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ready[2];  // closed by a successful exec: a failed one writes its errno first
    if (pipe2(ready, O_CLOEXEC) != 0) {
        failure = std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        failure = std::strerror(errno);
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (pid == 0) {
        close(ready[0]);
        execvp(argv[0], argv.data());
        const int reason = errno;
        if (write(ready[1], &reason, sizeof reason) < 0) _exit(127);
        _exit(127);
    }
    close(ready[1]);
    int execError = 0;
    ssize_t got;
    while ((got = read(ready[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
    close(ready[0]);
    int status = 0;
    bool passedOn = false;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            failure = std::strerror(errno);
            return false;
        }
        if (InterruptRequested() && !passedOn) {
            kill(pid, InterruptSignal());
            passedOn = true;
        }
        usleep(20000);
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        failure = args[0] + " could not be started: " + std::strerror(execError);
        return false;
    }
    if (passedOn) {
        failure = args[0] + " was stopped by an interrupt";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    failure = WIFEXITED(status) ? args[0] + " ended with status " + std::to_string(WEXITSTATUS(status))
                                : args[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

bool ErrorOutputIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace platform
