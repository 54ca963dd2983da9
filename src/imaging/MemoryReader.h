// MemoryReader: a bounded little-endian reader over a byte block it does not own; past the end it yields 0.
#pragma once

#include <cstdint>

class MemoryReader {
public:
    MemoryReader(const uint8_t* data, uint32_t size);

    // 1 when the value was read. At the end of the block: 0, "End of buffer", the position stays at
    // the end; byte and word outputs become 0, a dword output is left unchanged.
    int32_t ReadByte(uint8_t& out);
    int32_t ReadWord(uint16_t& out);
    int32_t ReadDword(uint32_t& out);

    // Moves forward by count bytes, or to the end of the block when fewer remain.
    void Skip(uint32_t count);
    uint32_t Remaining() const { return size - position; }
    uint32_t Position() const { return position; }
    const char* GetErrorText() const { return errorText; }

private:
    bool Take(uint32_t count, uint32_t& value);

    const uint8_t* data;
    uint32_t size;
    uint32_t position = 0;  // index of the next byte to read
    char errorText[256] = {};
};
