// AssetMap: where in the show each entry of datas.pak is seen or heard, for people who replace assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetmap {

// A stretch of show time in milliseconds, [from, to).
struct Stretch {
    uint32_t from, to;
};

// One part of the show as the schedule draws it (the name it reports) and the stretches in which it draws.
struct PartTime {
    const char* part;
    std::vector<Stretch> stretches;
};

// Every part and when it draws, in the order of the show.
const std::vector<PartTime>& PartTimes();

// Where `entry` (folders with \) appears: the part that shows it and its stretches, or a note such as "copied
// beside the program"; empty for an entry the show does not read.
std::string WhereShown(const std::string& entry);

// "JPEG 320x240", "BMP 32x32", "MP3", "3D scene" or "text", from the entry's name and bytes.
std::string FormatOf(const std::string& entry, const uint8_t* data, uint32_t size);

}  // namespace assetmap
