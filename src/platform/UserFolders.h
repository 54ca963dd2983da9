// UserFolders: where the program is, where it runs, and the folders of the user who runs it.
#pragma once

#include <string>

namespace platform {

// The folder holding the running program, links resolved; empty when the system does not say.
std::string ExecutableFolder();

// The working folder as an absolute path; "." when it cannot be named.
std::string WorkingFolder();

// The folder's canonical path (links and "." resolved); empty when it does not exist.
std::string CanonicalFolder(const std::string& path);

// True when files can be created in `path` by this process.
bool IsWritableFolder(const std::string& path);

// The user's pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of user-dirs.dirs in
// $XDG_CONFIG_HOME (default ~/.config), "$HOME" in it replaced; empty when neither names one.
std::string PicturesFolder();

// $HOME; empty when it is not set.
std::string HomeFolder();

}  // namespace platform
