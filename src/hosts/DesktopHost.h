// DesktopHost: the show in a real window (or full screen), straight away or after the setup window.
#pragma once

#include "hosts/ExitStatus.h"

struct ArchiveSearch;
struct CommandLine;

// The show with the choices of the command line (with --loop round after round); the program's exit status.
// `search` is where the archive was looked for.
int RunShow(const ArchiveSearch& search, const CommandLine& line);

// No choice on the command line: the setup window first; the show follows only when the viewer pressed start.
int RunSetup(const ArchiveSearch& search, const CommandLine& line);
