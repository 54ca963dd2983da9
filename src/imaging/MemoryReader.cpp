// MemoryReader: bounded little-endian reads over a block; every read past the end fails.
#include "imaging/MemoryReader.h"

#include <cstring>

MemoryReader::MemoryReader(const uint8_t* block, uint32_t blockSize) : data(block), size(block ? blockSize : 0) { }

bool MemoryReader::Take(uint32_t count, uint32_t& value)
{
    errorText[0] = '\0';
    if (count > size - position) {
        position = size;  // every later read fails too
        std::strcpy(errorText, "End of buffer");
        return false;
    }
    value = 0;
    for (uint32_t i = 0; i < count; ++i) value |= static_cast<uint32_t>(data[position + i]) << (8 * i);
    position += count;
    return true;
}

int32_t MemoryReader::ReadByte(uint8_t& out)
{
    uint32_t value = 0;
    const bool ok = Take(1, value);
    out = static_cast<uint8_t>(value);
    return ok ? 1 : 0;
}

int32_t MemoryReader::ReadWord(uint16_t& out)
{
    uint32_t value = 0;
    const bool ok = Take(2, value);
    out = ok ? static_cast<uint16_t>(value) : 0;
    return ok ? 1 : 0;
}

int32_t MemoryReader::ReadDword(uint32_t& out)
{
    uint32_t value = 0;
    if (!Take(4, value)) return 0;  // the output is left as it was
    out = value;
    return 1;
}

void MemoryReader::Skip(uint32_t count)
{
    position = count > size - position ? size : position + count;
}
