// PackWriter: compresses entries and writes signature, entry data, directory and trailer.
#include "storage/PackWriter.h"

#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <cstdio>
#include <zlib.h>

namespace {

void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

bool CheckNames(const std::vector<PackEntry>& entries, std::string& error)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name.empty() || name.size() > 255 || name.find('\0') != std::string::npos) {
            error = "entry name \"" + name + "\" must have 1 to 255 characters and no zero byte";
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (SameEntryName(entries[j].name.c_str(), name.c_str())) {  // the reader would only ever find the first
                error = "entry names \"" + entries[j].name + "\" and \"" + name + "\" differ only in letter case";
                return false;
            }
        }
    }
    return true;
}

// The whole archive in memory: entries are compressed at the best level, which is deterministic. An
// entry that level shrinks by less than one part in a hundred (a picture or a sound already packed
// by its own format) is kept in stored blocks instead, the zlib stream that inflates at the speed of
// a copy.
bool BuildArchive(const std::vector<PackEntry>& entries, std::vector<uint8_t>& out, std::string& error)
{
    out.assign({'T', 'P', 'K', '2', 0});
    std::vector<uint8_t> directory;
    PutUInt32(directory, static_cast<uint32_t>(entries.size()));
    for (const PackEntry& entry : entries) {
        if (entry.data.size() > UINT32_MAX) {
            error = "entry \"" + entry.name + "\" is larger than 4 GiB";
            return false;
        }
        const uLong size = static_cast<uLong>(entry.data.size());
        std::vector<uint8_t> packed(compressBound(size));
        uLongf packedSize = 0;
        for (const int level : {Z_BEST_COMPRESSION, Z_NO_COMPRESSION}) {
            packedSize = static_cast<uLongf>(packed.size());
            if (compress2(packed.data(), &packedSize, entry.data.data(), size, level) != Z_OK) {
                error = "cannot compress entry \"" + entry.name + "\"";
                return false;
            }
            if (static_cast<uint64_t>(packedSize) * 100 < static_cast<uint64_t>(size) * 99) break;
        }
        const uint64_t offset = out.size();
        if (offset + packedSize > UINT32_MAX) {
            error = "the archive would be larger than 4 GiB";
            return false;
        }
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packedSize));
        PutText(directory, entry.name);
        PutUInt32(directory, static_cast<uint32_t>(packedSize));
        PutUInt32(directory, static_cast<uint32_t>(entry.data.size()));
        PutText(directory, "");
        PutUInt32(directory, static_cast<uint32_t>(offset));
    }
    const uint64_t directoryOffset = out.size();
    if (directoryOffset + directory.size() + 4 > UINT32_MAX) {
        error = "the archive would be larger than 4 GiB";
        return false;
    }
    out.insert(out.end(), directory.begin(), directory.end());
    PutUInt32(out, static_cast<uint32_t>(directoryOffset));
    return true;
}

}  // namespace

bool WritePackArchive(const std::string& path, const std::vector<PackEntry>& entries, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!CheckNames(entries, error) || !BuildArchive(entries, bytes, error)) return false;
    return WriteFileReplacing(
        path, [&](FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); }, error);
}
