// Sha256: the SHA-256 digest of a byte stream, fed in pieces, as lower-case hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Add(const uint8_t* bytes, size_t size);
    // The digest of everything added; the object is spent afterwards (Reset to start again).
    std::string HexDigest();
    void Reset();

private:
    void Block(const uint8_t* block);

    uint32_t state[8];
    uint8_t pending[64];
    size_t pendingSize = 0;
    uint64_t totalSize = 0;
};
