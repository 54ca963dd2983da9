// Process on Windows: CreateProcess with the child's standard input on a pipe and its C runtime descriptor 3 on a
// second one, handed over the way the C runtime passes descriptors to a program it starts (the table in the
// start-up information's second reserved field); a thread reads the reports, so that the program never waits
// on them while this one writes.
#include "platform/Process.h"

#include "platform/Platform.h"
#include "platform/SystemReasonWin32.h"

// After the platform's headers: some of their names are macros of the system's.
#include <windows.h>

#include <io.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// How long a program asked to end by an interrupt may take before it is ended for good.
constexpr std::chrono::seconds kGraceAfterInterrupt(10);

// One argument quoted for the C runtime's parser: backslashes before a quote doubled, the quote escaped.
void AppendQuoted(std::string& line, const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            line.append(backslashes * 2, '\\');
            break;
        }
        if (arg[i] == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        line += arg[i];
    }
    line += '"';
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program named `name` in the folders of PATH only: never the working folder, where anyone's file could
// stand in for it. A name with a folder is taken as it is.
std::string FindProgram(const std::string& name)
{
    const bool hasExtension = name.find('.') != std::string::npos;
    if (name.find_first_of("/\\:") != std::string::npos) {
        if (IsFile(name)) return name;
        return !hasExtension && IsFile(name + ".exe") ? name + ".exe" : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(';', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder == ".") continue;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        if (!hasExtension && IsFile(folder + name + ".exe")) return folder + name + ".exe";
        if (IsFile(folder + name)) return folder + name;
    }
    return std::string();
}

void CloseHandleIfOpen(void*& handle)
{
    if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

}  // namespace

// The reports pipe's read end, drained by a thread into `received` until the program closes it.
struct FedProgram::ReportReader {
    HANDLE pipe = nullptr;
    std::mutex mutex;
    std::condition_variable arrived;
    std::string received;
    bool ended = false;
    std::thread thread;

    void Run()
    {
        char block[4096];
        DWORD got = 0;
        while (ReadFile(pipe, block, sizeof block, &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> guard(mutex);
            received.append(block, got);
            arrived.notify_all();
        }
        std::lock_guard<std::mutex> guard(mutex);
        ended = true;
        arrived.notify_all();
    }
    ~ReportReader()
    {
        if (thread.joinable()) thread.join();
        if (pipe) CloseHandle(pipe);
    }
};

FedProgram::~FedProgram()
{
    Stop();
}

bool FedProgram::Start(const std::vector<std::string>& args, ReportLine reportLine, std::string& failure)
{
    if (args.empty() || process != nullptr) return false;
    name = args[0];
    onReport = std::move(reportLine);
    const std::string program = FindProgram(name);
    if (program.empty()) {
        failure = name + " could not be started: it is in no folder of PATH";
        return false;
    }
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ' ';
        AppendQuoted(line, i == 0 ? program : args[i]);
    }

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, backRead = nullptr, backWrite = nullptr;
    if (!CreatePipe(&inRead, &inWrite, &inheritable, 0) || !CreatePipe(&backRead, &backWrite, &inheritable, 0)) {
        failure = SystemReason(GetLastError());
        for (HANDLE h : {inRead, inWrite, backRead, backWrite})
            if (h) CloseHandle(h);
        return false;
    }
    // This program's ends stay here.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(backRead, HANDLE_FLAG_INHERIT, 0);

    // The C runtime's table of inherited descriptors: their count, a flag byte each, then a handle each.
    constexpr int kDescriptors = 4;
    constexpr unsigned char kOpen = 0x01, kPipe = 0x08, kDevice = 0x40;
    HANDLE handles[kDescriptors] = {inRead, GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), backWrite};
    unsigned char flags[kDescriptors] = {kOpen | kPipe, kOpen | kDevice, kOpen | kDevice, kOpen | kPipe};
    for (int i = 1; i < 3; ++i) {
        if (handles[i] == nullptr || handles[i] == INVALID_HANDLE_VALUE) {
            handles[i] = INVALID_HANDLE_VALUE;
            flags[i] = 0;
        } else if (GetFileType(handles[i]) == FILE_TYPE_PIPE) {
            flags[i] = kOpen | kPipe;
        } else if (GetFileType(handles[i]) == FILE_TYPE_DISK) {
            flags[i] = kOpen;
        }
    }
    std::vector<unsigned char> table(sizeof(int) + kDescriptors * (1 + sizeof(HANDLE)));
    const int count = kDescriptors;
    std::memcpy(table.data(), &count, sizeof count);
    std::memcpy(table.data() + sizeof count, flags, kDescriptors);
    std::memcpy(table.data() + sizeof count + kDescriptors, handles, sizeof handles);

    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = inRead;
    start.hStdOutput = handles[1];
    start.hStdError = handles[2];
    start.cbReserved2 = static_cast<WORD>(table.size());
    start.lpReserved2 = table.data();
    PROCESS_INFORMATION started = {};
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    const BOOL created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &started);
    const DWORD createError = GetLastError();
    CloseHandle(inRead);
    CloseHandle(backWrite);
    if (!created) {
        CloseHandle(inWrite);
        CloseHandle(backRead);
        failure = name + " could not be started: " + SystemReason(createError);
        return false;
    }
    CloseHandle(started.hThread);
    process = started.hProcess;
    pid = static_cast<pid_t>(started.dwProcessId);
    inputPipe = inWrite;
    input = 0;  // open: writes go to inputPipe
    reports = 0;
    reader = std::make_shared<ReportReader>();
    reader->pipe = backRead;
    reader->thread = std::thread([r = reader.get()] { r->Run(); });
    return true;
}

// Hands over the reports received within `timeoutMs`, each complete line.
void FedProgram::ReadReports(int timeoutMs)
{
    if (!reader) {
        if (timeoutMs > 0) Sleep(static_cast<DWORD>(timeoutMs));
        return;
    }
    {
        std::unique_lock<std::mutex> lock(reader->mutex);
        reader->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return !reader->received.empty() || reader->ended; });
        pending += reader->received;
        reader->received.clear();
        if (reader->ended) reports = -1;
    }
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::string report = pending.substr(0, end);
        if (!report.empty() && report.back() == '\r') report.pop_back();
        if (onReport) onReport(report);
    }
    if (pending.size() > 65536) pending.clear();  // no line is that long: not a report
}

bool FedProgram::Write(const void* bytes, size_t size, std::string& failure)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        if (process == nullptr || inputPipe == nullptr) {
            failure = name + " is not running";
            return false;
        }
        if (InterruptRequested()) return Wait(failure, nullptr);
        ReadReports(0);
        DWORD written = 0;
        const DWORD block = static_cast<DWORD>(size < (1u << 20) ? size : (1u << 20));
        if (!WriteFile(static_cast<HANDLE>(inputPipe), at, block, &written, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandleIfOpen(inputPipe);
            input = -1;
            if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) {
                if (Wait(failure, nullptr)) failure = name + " stopped reading its input";
            } else {
                failure = "writing to " + name + ": " + SystemReason(code);
                Stop();
            }
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

bool FedProgram::Finish(std::string& failure, const std::function<void()>& waiting)
{
    if (process == nullptr) {
        failure = name + " is not running";
        return false;
    }
    CloseHandleIfOpen(inputPipe);
    input = -1;
    return Wait(failure, waiting);
}

// Waits for the program to end, closing its input first when an interrupt comes (an encoder then ends its file)
// and ending it for good when it lingers; true when it succeeded.
bool FedProgram::Wait(std::string& failure, const std::function<void()>& waiting)
{
    bool passedOn = false, killed = false;
    std::chrono::steady_clock::time_point askedAt;
    for (;;) {
        if (InterruptRequested() && !passedOn) {
            CloseHandleIfOpen(inputPipe);
            input = -1;
            passedOn = true;
            askedAt = std::chrono::steady_clock::now();
        } else if (passedOn && !killed && std::chrono::steady_clock::now() - askedAt > kGraceAfterInterrupt) {
            TerminateProcess(static_cast<HANDLE>(process), 1);
            killed = true;
        }
        const DWORD state = WaitForSingleObject(static_cast<HANDLE>(process), 0);
        if (state == WAIT_OBJECT_0) break;
        if (state == WAIT_FAILED) {
            failure = SystemReason(GetLastError());
            Stop();
            return false;
        }
        ReadReports(100);
        if (waiting) waiting();
    }
    DWORD status = 1;
    GetExitCodeProcess(static_cast<HANDLE>(process), &status);
    CloseHandleIfOpen(process);
    pid = -1;
    if (reader && reader->thread.joinable()) reader->thread.join();  // the program's end closed its pipe
    ReadReports(0);
    reader.reset();
    reports = -1;
    CloseHandleIfOpen(inputPipe);
    input = -1;
    if (passedOn) {
        failure = name + " was stopped by an interrupt";
        return false;
    }
    if (status == 0) return true;
    failure = name + " ended with status " + std::to_string(status);
    return false;
}

void FedProgram::Stop()
{
    CloseHandleIfOpen(inputPipe);
    input = -1;
    if (process != nullptr) {
        TerminateProcess(static_cast<HANDLE>(process), 1);
        WaitForSingleObject(static_cast<HANDLE>(process), INFINITE);
        CloseHandleIfOpen(process);
    }
    reader.reset();  // its thread ends with the program's end of the pipe
    reports = -1;
    pid = -1;
}

bool ErrorOutputIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace platform
