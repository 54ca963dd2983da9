// Number conversions shared by the effect parts: reals truncated to 32-bit integers, unsigned steps
// read as signed positions.
#pragma once

#include <cstdint>
#include <limits>

namespace effects {

// Truncation toward zero; NaN gives 0 and values beyond the 32-bit range stop at its ends.
inline int32_t Trunc(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A 64-bit intermediate result kept within the 32-bit range.
inline int32_t Clamp(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// An unsigned 32-bit result used as a signed position (two's complement).
inline int32_t Signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// A single-precision constant, widened for double-precision arithmetic.
constexpr double Single(float value)
{
    return static_cast<double>(value);
}

}  // namespace effects
