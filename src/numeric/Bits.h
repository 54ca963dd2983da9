// Bits: the bit pattern of a float or a double as an unsigned word of its size, and back.
#pragma once

#include <cstdint>
#include <cstring>

namespace numeric {

// The bytes of `from` read as a To of the same size.
template <typename To, typename From>
To BitCast(From from)
{
    static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

inline uint32_t BitsOf(float x)
{
    return BitCast<uint32_t>(x);
}
inline uint64_t BitsOf(double x)
{
    return BitCast<uint64_t>(x);
}
inline float FloatOfBits(uint32_t b)
{
    return BitCast<float>(b);
}
inline double DoubleOfBits(uint64_t b)
{
    return BitCast<double>(b);
}

}  // namespace numeric
