// DivisionTables: building the quotient tables.
#include "imaging/DivisionTables.h"

// Fills slots 1 to 255 in order; adding divisor - 1 rounds the quotient up, so n = 3 gives
// 1431655766.
bool DivisionTables::Build(const std::function<bool(int n)>& afterTable)
{
    for (int n = 1; n < kCount; ++n) {
        const uint64_t divisor = static_cast<uint64_t>(n);
        multiplier[n] = ((uint64_t{1} << 32) + divisor - 1) / divisor;
        if (afterTable && !afterTable(n)) return false;
    }
    return true;
}
