// The console control events of Windows as the requests to end that signals are elsewhere: Ctrl+C as SIGINT,
// Ctrl+Break as SIGBREAK, the console window closed, the user logging off and the system shutting down as SIGTERM.
#include <windows.h>

#include <csignal>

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

}  // namespace

void InstallConsoleEventHandler(void (*onRequest)(int number))
{
    if (requestHandler == nullptr) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    requestHandler = onRequest;
}

}  // namespace platform
