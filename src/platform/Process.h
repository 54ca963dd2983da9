// Process: another program fed through its standard input, and what the program's own output streams are connected
// to.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A program started with its standard input fed by this one, and its file descriptor 3 a pipe of reports back
// (for example ffmpeg's `-progress pipe:3`), handed over line by line. While it is written to or waited for, an
// interrupt of this program ends it. The destructor ends a program still running and reaps it.
class FedProgram {
public:
    using ReportLine = std::function<void(const std::string& line)>;

    FedProgram() = default;
    ~FedProgram();
    FedProgram(const FedProgram&) = delete;
    FedProgram& operator=(const FedProgram&) = delete;

    // Starts args[0] from the PATH with these arguments (no shell). False with `failure` set when it could not be
    // started.
    bool Start(const std::vector<std::string>& args, ReportLine onReport, std::string& failure);

    // Writes all `size` bytes to its standard input, reading reports meanwhile. False with `failure` set when the
    // program ended, the write failed or an interrupt came; the program is ended and reaped then.
    bool Write(const void* bytes, size_t size, std::string& failure);

    // Closes its standard input and waits for it to end, reading reports meanwhile; `waiting` is called about
    // ten times a second. True when it succeeded; otherwise `failure` says how it ended (exit status, signal,
    // interrupt).
    bool Finish(std::string& failure, const std::function<void()>& waiting = nullptr);

private:
    bool Wait(std::string& failure, const std::function<void()>& waiting);
    void ReadReports(int timeoutMs);
    void Stop();

    std::string name;
    pid_t pid = -1;
    int input = -1;    // the program's standard input
    int reports = -1;  // its descriptor 3
    std::string pending;
    ReportLine onReport;
#ifdef _WIN32
    struct ReportReader;
    void* process = nullptr;    // the program's process handle
    void* inputPipe = nullptr;  // the write end of its standard input
    std::shared_ptr<ReportReader> reader;
#endif
};

// True when the error output goes to a terminal (where a progress line may be redrawn).
bool ErrorOutputIsTerminal();

}  // namespace platform
