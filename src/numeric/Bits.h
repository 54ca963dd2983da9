// Bits: the bit pattern of a float or a double as an unsigned word of its size, and back.
#pragma once

#include <cstdint>
#include <cstring>

namespace numeric {

inline uint32_t BitsOf(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline uint64_t BitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline float FloatOfBits(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

inline double DoubleOfBits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

}  // namespace numeric
