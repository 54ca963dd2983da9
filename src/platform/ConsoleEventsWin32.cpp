// The console control events of Windows as the requests to end that signals are elsewhere: Ctrl+C as SIGINT,
// Ctrl+Break as SIGBREAK, the console window closed, the user logging off and the system shutting down as SIGTERM.
#include <windows.h>

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

void (*requestHandler)(int number) = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (requestHandler == nullptr) return FALSE;
    switch (event) {
    case CTRL_C_EVENT: requestHandler(SIGINT); return TRUE;  // the program shuts down by itself
    case CTRL_BREAK_EVENT: requestHandler(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process once the handlers return, or after a few seconds: the program gets a
        // moment to shut down by itself (its temporary files are removed in any case, TempFileWin32.cpp).
        requestHandler(SIGTERM);
        Sleep(2000);
        return FALSE;
    default: return FALSE;
    }
}

// The C runtime's own signals (a raise, or an abort's SIGTERM elsewhere) as the same requests. Its handlers are
// reset before they are called: each one is put back.
extern "C" void OnRuntimeSignal(int number)
{
    std::signal(number, OnRuntimeSignal);
    if (requestHandler != nullptr) requestHandler(number);
}

}  // namespace

void InstallConsoleEventHandler(void (*onRequest)(int number))
{
    if (requestHandler == nullptr) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    requestHandler = onRequest;
    // One that is not at its default action when the program starts stays as it is.
    for (int number : {SIGINT, SIGTERM, SIGBREAK}) {
        const auto previous = std::signal(number, OnRuntimeSignal);
        if (previous != SIG_DFL && previous != OnRuntimeSignal && previous != SIG_ERR) std::signal(number, previous);
    }
}

}  // namespace platform
