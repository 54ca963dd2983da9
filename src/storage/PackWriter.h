// PackWriter: writes a "TPK2" archive that PackArchive reads; the same entries give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackEntry {
    std::string name;           // as stored, with backslashes: "data\\gfx\\name.jpg"
    std::vector<uint8_t> data;  // the asset's contents, compressed on writing
};

// Entries are written in the order given. The file appears only when complete (written beside it
// under a temporary name, then renamed); on failure nothing is left and error says why.
bool WritePackArchive(const std::string& path, const std::vector<PackEntry>& entries, std::string& error);
