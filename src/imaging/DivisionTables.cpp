// DivisionTables: building the quotient tables.
#include "imaging/DivisionTables.h"

#include <new>

bool DivisionTables::Build(const std::function<bool(int n)>& afterTable)
{
    for (int n = 1; n < kCount; ++n) {
        const uint32_t count = 256u * static_cast<uint32_t>(n);
        std::unique_ptr<uint32_t[]> t(new (std::nothrow) uint32_t[count]);
        if (!t)
            return false;
        // Entry s is s / n: each quotient q fills n consecutive entries.
        uint32_t* p = t.get();
        for (uint32_t q = 0; q < 256; ++q)
            for (int k = 0; k < n; ++k)
                *p++ = q;
        table[n] = t.get();
        owned[n] = std::move(t);
        if (afterTable && !afterTable(n))
            return false;
    }
    return true;
}
