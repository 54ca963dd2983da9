// ReplaceFile: writes a file under a temporary name beside it and renames it into place when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// `fill` writes the whole content into the open stream and returns false on failure. The file at
// `path` appears only complete, with the permissions of a new file; on any failure the temporary
// file is removed, `path` is untouched and error says why (with the system's reason).
bool WriteFileReplacing(const std::string& path, const std::function<bool(FILE*)>& fill, std::string& error);

// The same for bytes already in memory.
bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Checks, before any work, that WriteFileReplacing could write `path`: its temporary file can be
// created beside it (and is removed again), `path` is no folder, and, when `expectedBytes` is given,
// the file system has that much room. False with the reason in error otherwise.
bool CheckReplaceable(const std::string& path, std::string& error, uint64_t expectedBytes = 0);

// The same for a writer that opens its file by name: `fill` writes the whole content to the temporary path it is
// given (an empty file already there) and returns false on failure.
bool WriteFileReplacingByName(const std::string& path, const std::function<bool(const std::string& temporary)>& fill,
                              std::string& error);
