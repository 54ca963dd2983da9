// DivisionTables: 255 quotient tables; entry s of table n is s / n, for dividing a sum of n bytes by n.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class DivisionTables {
public:
    static constexpr int kCount = 256;

    DivisionTables() = default;
    DivisionTables(const DivisionTables&) = delete;
    DivisionTables& operator=(const DivisionTables&) = delete;

    // Builds table n = 1 ... 255 (256 * n entries each), calling afterTable(n) after each one.
    // Returns false when the callback asks to stop or memory runs out; the tables built so far stay.
    bool Build(const std::function<bool(int n)>& afterTable);

    // Number of entries of table n (0 for slot 0 and for a table not built).
    uint32_t Size(int n) const { return (n > 0 && n < kCount && table[n]) ? 256u * static_cast<uint32_t>(n) : 0u; }

    const uint32_t* table[kCount] = {};     // slot 0 holds no table

private:
    std::unique_ptr<uint32_t[]> owned[kCount];
};
