// DesktopHost: the show in a real window (or full screen), straight away or after the setup window.
#pragma once

class Show;
struct CommandLine;

// The program's exit status after a run: 1 after a fatal error, 128 + signal after an interrupt, otherwise 0.
int ExitStatus(const Show& show);

// The show with the choices of the command line; the program's exit status.
int RunShow(Show& show, const CommandLine& line);

// No choice on the command line: the setup window first; the show follows only when the viewer pressed start.
int RunSetup(Show& show, const CommandLine& line);
