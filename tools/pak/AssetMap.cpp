// AssetMap: the show's schedule as seen from its assets — which part shows each entry, and when that part draws.
#include "AssetMap.h"

#include "imaging/Image.h"
#include "manifest/ShowManifest.h"

#include <cctype>
#include <cstdio>

namespace assetmap {

namespace {

// Ignores case. An empty prefix matches everything, and a text shorter than the prefix fails
// before it is read past its end.
bool StartsWith(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string Seconds(uint32_t milliseconds)
{
    char text[32];
    // Cuts to tenths without rounding: 12390 ms gives "12.3".
    std::snprintf(text, sizeof text, "%u.%u", milliseconds / 1000, milliseconds % 1000 / 100);
    return text;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s = suffix;
    // The length test must come first, or the unsigned subtraction would wrap.
    return text.size() >= s.size() && StartsWith(text.substr(text.size() - s.size()), suffix);
}

}  // namespace

// Built once, on the first call, in the order of manifest::kPartTimes, so a part's number is also
// its index here.
const std::vector<PartTime>& PartTimes()
{
    static const std::vector<PartTime> times = [] {
        std::vector<PartTime> list;
        for (size_t i = 0; i < manifest::kPartCount; ++i) {
            const manifest::PartTime& time = manifest::kPartTimes[i];
            PartTime part{time.name, {{time.from, time.to}}};
            // A resumeFrom of 0 means the part has no second stretch.
            if (time.resumeFrom) part.stretches.push_back({time.resumeFrom, time.resumeTo});
            list.push_back(part);
        }
        return list;
    }();
    return times;
}

// Gives an empty string for an entry the manifest does not know. Otherwise the text is the part
// with its stretches, the note alone, or the note with a time range.
std::string WhereShown(const std::string& entry)
{
    manifest::Asset asset;
    size_t index;
    if (!manifest::Find(entry, asset, index)) return {};
    const manifest::Entry& use = manifest::EntryOf(asset);
    if (!use.note) {
        // The enum value is used directly as the index, so an entry without a note must name a
        // real part.
        const PartTime& time = PartTimes()[static_cast<size_t>(use.part)];
        std::string text = std::string("part ") + time.part + ", ";
        for (size_t i = 0; i < time.stretches.size(); ++i)
            text += (i ? " and " : "") + Seconds(time.stretches[i].from) + "-" + Seconds(time.stretches[i].to);
        return text;
    }
    if (use.part == manifest::Part::None) return use.note;
    const uint32_t from = manifest::Start(use.part);
    // When after names a part, the range runs on to that part's last end instead of stopping with
    // the entry's own part.
    const uint32_t to = use.after != manifest::Part::None ? manifest::LastEnd(use.after) : manifest::End(use.part);
    return std::string(use.note) + ", " + Seconds(from) + "-" + Seconds(to);
}

// Goes by the leading bytes first, then by the name's ending, and last by scanning the content, so
// a JPEG is reported as such whatever its name.
std::string FormatOf(const std::string& entry, const uint8_t* data, uint32_t size)
{
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    if (jpeg || bmp) {
        Image image;
        // Decodes the picture to get its size; on failure the answer still names the format.
        if (!image.Load(data, size)) return std::string(jpeg ? "JPEG" : "BMP") + ", does not decode";
        return std::string(jpeg ? "JPEG " : "BMP ") + std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    if (EndsWith(entry, ".mp3")) return "MP3";
    if (EndsWith(entry, ".o3d") || EndsWith(entry, ".dat")) return "3D scene";
    // A control byte other than newline, carriage return or tab makes it "data". Bytes from 0x80
    // up pass as text, and so does an empty entry.
    for (uint32_t i = 0; i < size; ++i)
        if (data[i] < 0x20 && data[i] != '\n' && data[i] != '\r' && data[i] != '\t') return "data";
    return "text";
}

}  // namespace assetmap
