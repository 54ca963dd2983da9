// DataFolders: where the archive is looked for, and where the files the show writes go.
#pragma once

#include <string>
#include <vector>

// Where datas.pak was looked for and found.
struct ArchiveSearch {
    std::vector<std::string> tried;  // every folder looked in, in order; empty when it was not looked for
    std::string folder;              // the folder holding it; empty when none does
};

// The folders datas.pak is looked for in, each once, in this order: `given` (--data) alone when it is not empty;
// otherwise the working folder, `executableFolder`, ../share/velum from it (a relocated installation) and
// `installedFolder` (the one the build was configured for). Folders that do not exist are still listed.
std::vector<std::string> ArchiveFolders(const std::string& given, const std::string& workingFolder,
                                        const std::string& executableFolder, const std::string& installedFolder);

// The first of `folders` holding datas.pak in any letter case as a regular file.
ArchiveSearch FindArchive(const std::vector<std::string>& folders);

// Looks for the archive as the program does (the running program's folder, the installed data folder) and makes
// the folder found the data folder of every archive read, unless it is the working folder.
ArchiveSearch LocateArchive(const std::string& given);

// "a, b or c".
std::string ListFolders(const std::vector<std::string>& folders);

// The folder the information files and screenshots go to: empty (the working folder) when that is writable;
// otherwise the user's pictures folder or, when there is none, the home folder, with `note` saying so. Empty
// with `note` saying so when none of them takes files.
std::string OutputFolder(std::string& note);

// `name` in `folder` (the working folder when empty).
std::string OutputPath(const std::string& folder, const std::string& name);
