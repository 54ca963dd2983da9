// Sha256Hex: the SHA-256 digest of a byte buffer as 64 lowercase hex digits, for fixtures that pin exact output.
#pragma once

#include "storage/Sha256.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string Sha256Hex(const uint8_t* data, size_t size)
{
    Sha256 sha;
    sha.Add(data, size);
    return sha.HexDigest();
}
