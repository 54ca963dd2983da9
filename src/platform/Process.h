// Process: other programs run to their end, and what the program's own output streams are connected to.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs a program found on the PATH with these arguments (args[0] is its name; no shell) and waits for it; an
// interrupt of this program (Ctrl+C, SIGTERM) ends it too. True when it ran and succeeded; otherwise `failure`
// says what happened (not found, ended by an interrupt, exit status or signal).
bool RunProgram(const std::vector<std::string>& args, std::string& failure);

// True when the error output goes to a terminal (where a progress line may be redrawn).
bool ErrorOutputIsTerminal();

}  // namespace platform
