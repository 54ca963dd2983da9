// A ring of stereo 16-bit frames between one writer thread and one reader thread, without locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class PcmRing {
public:
    explicit PcmRing(size_t capacityFrames)  // a power of two
        : frames(new uint32_t[capacityFrames]), mask(capacityFrames - 1)
    { }

    size_t Capacity() const { return mask + 1; }
    size_t Available() const { return written.load(std::memory_order_acquire) - read.load(std::memory_order_acquire); }
    size_t Free() const { return Capacity() - Available(); }

    // Writer side: copies up to count frames in, returns how many fitted.
    size_t Push(const int16_t* samples, size_t count)
    {
        size_t head = written.load(std::memory_order_relaxed);
        size_t room = Capacity() - (head - read.load(std::memory_order_acquire));
        if (count > room) count = room;
        for (size_t i = 0; i < count; ++i) std::memcpy(&frames[(head + i) & mask], samples + i * 2, 4);
        written.store(head + count, std::memory_order_release);
        return count;
    }

    // Reader side: copies up to count frames out, returns how many there were.
    size_t Pop(int16_t* samples, size_t count)
    {
        size_t tail = read.load(std::memory_order_relaxed);
        size_t ready = written.load(std::memory_order_acquire) - tail;
        if (count > ready) count = ready;
        for (size_t i = 0; i < count; ++i) std::memcpy(samples + i * 2, &frames[(tail + i) & mask], 4);
        read.store(tail + count, std::memory_order_release);
        return count;
    }

    // Reader side: drops up to count frames unread, returns how many there were.
    size_t Drop(size_t count)
    {
        size_t tail = read.load(std::memory_order_relaxed);
        size_t ready = written.load(std::memory_order_acquire) - tail;
        if (count > ready) count = ready;
        read.store(tail + count, std::memory_order_release);
        return count;
    }

    // Empties the ring; only while neither side runs.
    void Clear() { read.store(written.load()); }

private:
    std::unique_ptr<uint32_t[]> frames;
    size_t mask;
    std::atomic<size_t> written{0};
    std::atomic<size_t> read{0};
};
