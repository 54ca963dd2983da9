// Archive fixtures written byte by byte, independently of PackWriter, so that any field can be wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace fixtures {

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level = Z_BEST_COMPRESSION)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    packed.resize(size);
    return packed;
}

// What the archive writer stores: the best compression, or stored blocks (level 0) when that saves
// less than one part in a hundred.
inline std::vector<uint8_t> WriterDeflate(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> best = Deflate(data);
    if (best.size() * 100 < data.size() * 99) return best;
    return Deflate(data, Z_NO_COMPRESSION);
}

struct RawEntry {
    std::string name;
    std::vector<uint8_t> packed;
    uint32_t unpackedSize = 0;
    std::string extraText;
    std::optional<uint32_t> offset;      // the stored offset when it must be wrong
    std::optional<uint32_t> packedSize;  // the stored packed size when it must be wrong
};

inline RawEntry Entry(const std::string& name, const std::vector<uint8_t>& data)
{
    return RawEntry{name, Deflate(data), static_cast<uint32_t>(data.size()), "", {}, {}};
}

inline void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PatchUInt32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetUInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// Signature, entry data, directory, trailer.
inline std::vector<uint8_t> RawArchive(const std::vector<RawEntry>& entries)
{
    std::vector<uint8_t> out = {'T', 'P', 'K', '2', 0};
    std::vector<uint32_t> offsets;
    for (const RawEntry& entry : entries) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out.insert(out.end(), entry.packed.begin(), entry.packed.end());
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    PutUInt32(out, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& entry = entries[i];
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        PutUInt32(out, entry.packedSize.value_or(static_cast<uint32_t>(entry.packed.size())));
        PutUInt32(out, entry.unpackedSize);
        out.insert(out.end(), entry.extraText.begin(), entry.extraText.end());
        out.push_back(0);
        PutUInt32(out, entry.offset.value_or(offsets[i]));
    }
    PutUInt32(out, directoryOffset);
    return out;
}

// Bytes that do not compress: a fixed pseudo-random sequence.
inline std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    for (uint8_t& byte : out) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

}  // namespace fixtures
