// DataFolder: the folder the show's archive was found in, when that is not the working folder.
#pragma once

#include <string>

// While a data folder is set, PackArchive::Open takes a relative archive path from that folder, and
// PackArchive::ReadFile looks for a loose asset file in the working folder first, then below the data folder.
// Empty (the default): the working folder alone, for both.
void SetDataFolder(const std::string& folder);
const std::string& DataFolder();

// `path` below the data folder when one is set and `path` is relative; otherwise `path` itself.
std::string InDataFolder(const std::string& path);
