// GrowArray: growable array of fixed-size records with a growth step, a size limit and an error text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <typename T>
class GrowArray {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved as bytes");

public:
    // The element at index, growing the storage first when needed. An index at or above maxSize
    // addresses element maxSize - 1. Null when the storage cannot reach the element (a failed
    // growth, or a maxSize of 0); errorText then holds the reason.
    T* At(uint32_t index)
    {
        if (index >= maxSize) index = maxSize - 1;  // wraps to the largest index when maxSize is 0
        if (index >= capacity) {
            // A step that would end at the index itself (index - capacity == growStep) could not
            // hold it, so that case grows to the index too.
            uint64_t newSize = (index - capacity >= growStep) ? uint64_t(index) + 1 : uint64_t(capacity) + growStep;
            if (newSize > maxSize) newSize = maxSize;
            Resize(static_cast<uint32_t>(newSize));
            if (index >= capacity) return nullptr;
        }
        return &items[index];
    }

    // Grows the storage to newSize elements, keeping the old ones in front.
    bool Resize(uint32_t newSize)
    {
        errorText[0] = '\0';
        if (newSize > maxSize) return Fail("new size > max size");
        if (newSize <= capacity) return Fail("new size < current size");
        std::unique_ptr<T[]> grown(new (std::nothrow) T[newSize]);
        if (!grown) return Fail("Not enought memory to allocate temp array");
        if (capacity) std::memcpy(grown.get(), items.get(), sizeof(T) * capacity);
        items = std::move(grown);
        capacity = newSize;
        return true;
    }

    // Frees the storage: capacity 0, error text empty; growStep and maxSize stay.
    void Free()
    {
        errorText[0] = '\0';
        items.reset();
        capacity = 0;
    }

    // Starts over with `initial` elements. When they cannot be allocated the array keeps no
    // storage and growStep and maxSize are left as they were.
    void Prepare(uint32_t initial, uint32_t step, uint32_t limit)
    {
        Free();
        items.reset(new (std::nothrow) T[initial]);
        if (!items) {
            Fail("Not enought memory to allocate array");
            return;
        }
        capacity = initial;
        growStep = step;
        maxSize = limit;
    }

    std::unique_ptr<T[]> items;
    uint32_t capacity = 0;
    uint32_t growStep = 0;
    uint32_t maxSize = 0;
    char errorText[256] = {};

private:
    bool Fail(const char* text)
    {
        std::snprintf(errorText, sizeof errorText, "%s", text);
        return false;
    }
};
