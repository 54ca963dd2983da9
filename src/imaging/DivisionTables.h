// DivisionTables: 255 quotient tables; entry s of table n is s / n, for dividing a sum of n bytes by n.
#pragma once

#include <cstdint>
#include <functional>

// Each table is kept as the one number that yields its entries: s / n = (s * ceil(2^32 / n)) >> 32
// for every s below 2^32 / n, so for all 256 n entries of table n. (The excess of the multiplier
// over 2^32 / n adds less than s / 2^32 < 1 / n, never reaching the next quotient.)
class DivisionTables {
public:
    static constexpr int kCount = 256;

    DivisionTables() = default;
    DivisionTables(const DivisionTables&) = delete;
    DivisionTables& operator=(const DivisionTables&) = delete;

    // Builds table n = 1 ... 255, calling afterTable(n) after each one. Returns false when the
    // callback asks to stop; the tables built so far stay.
    bool Build(const std::function<bool(int n)>& afterTable);

    // Number of entries of table n (0 for slot 0 and for a table not built).
    uint32_t Size(int n) const { return Built(n) ? 256u * static_cast<uint32_t>(n) : 0u; }
    bool Built(int n) const { return n > 0 && n < kCount && multiplier[n] != 0; }

    // Entry s of table n, for s below Size(n).
    uint32_t Entry(int n, uint32_t s) const { return static_cast<uint32_t>((s * multiplier[n]) >> 32); }

    // ceil(2^32 / n) for a built table, 0 otherwise.
    uint64_t Multiplier(int n) const { return n > 0 && n < kCount ? multiplier[n] : 0; }

private:
    uint64_t multiplier[kCount] = {};  // slot 0 holds no table
};
