// DesktopHost: the show in a real window (or full screen), straight away or after the setup window.
#pragma once

#include "hosts/ExitStatus.h"

class Show;
struct CommandLine;

// The show with the choices of the command line; the program's exit status.
int RunShow(Show& show, const CommandLine& line);

// No choice on the command line: the setup window first; the show follows only when the viewer pressed start.
int RunSetup(Show& show, const CommandLine& line);
