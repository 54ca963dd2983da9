// ReplaceFile: writes a file under a temporary name beside it and renames it into place when complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// `fill` writes the whole content into the open stream and returns false on failure. The file at
// `path` appears only complete, with the permissions of a new file; on any failure the temporary
// file is removed, `path` is untouched and error says why.
bool WriteFileReplacing(const std::string& path, const std::function<bool(FILE*)>& fill, std::string& error);

// The same for a writer that opens its file by name: `fill` writes the whole content to the temporary path it is
// given (an empty file already there) and returns false on failure.
bool WriteFileReplacingByName(const std::string& path, const std::function<bool(const std::string& temporary)>& fill,
                              std::string& error);
