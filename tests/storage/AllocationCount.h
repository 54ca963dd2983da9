// Counting replacements of the global operator new and delete, to see how much memory an operation
// takes at its peak. Include in exactly one file of a test program: it replaces the operators there.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace allocations {

inline std::atomic<size_t> live{0};
inline std::atomic<size_t> peak{0};

inline void* Take(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block) {
        const size_t now = live += malloc_usable_size(block);
        size_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
    }
    return block;
}

inline void Give(void* block)
{
    if (block) {
        live -= malloc_usable_size(block);
        std::free(block);
    }
}

// The most memory taken through operator new at any moment since construction, beyond what was
// taken already then.
class PeakSince {
public:
    PeakSince() : start(live.load()) { peak.store(start); }
    size_t Bytes() const { return peak.load() - start; }

private:
    size_t start;
};

}  // namespace allocations

void* operator new(size_t size)
{
    if (void* block = allocations::Take(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocations::Take(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocations::Take(size);
}
void operator delete(void* block) noexcept
{
    allocations::Give(block);
}
void operator delete[](void* block) noexcept
{
    allocations::Give(block);
}
void operator delete(void* block, size_t) noexcept
{
    allocations::Give(block);
}
void operator delete[](void* block, size_t) noexcept
{
    allocations::Give(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    allocations::Give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    allocations::Give(block);
}
