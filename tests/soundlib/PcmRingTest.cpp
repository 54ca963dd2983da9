// The ring between the decoding thread and the device: what fits when it is full, order across its end, and
// a long run through a small ring with both threads at work.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "soundlib/PcmRing.h"

namespace {

// count stereo frames whose left and right samples both carry the frame's number from `first`.
std::vector<int16_t> Frames(uint32_t first, size_t count)
{
    std::vector<int16_t> samples(count * 2);
    for (size_t i = 0; i < count; ++i) samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(first + i);
    return samples;
}

TEST(PcmRing, FillsUpWrapsAroundAndKeepsTheOrder)
{
    PcmRing ring(8);
    uint32_t pushed = 0, popped = 0;
    const struct {
        size_t push, pushedFits;  // frames offered, frames taken
        size_t pop, popGets;      // frames asked for, frames given
        size_t available;         // after both
    } steps[] = {
        {5, 5, 0, 0, 5},  // part full
        {5, 3, 0, 0, 8},  // full: only what fits
        {1, 0, 6, 6, 2},  // nothing fits; then most of it out
        {6, 6, 3, 3, 5},  // the writer crosses the end
        {0, 0, 9, 5, 0},  // the reader crosses it: all there is
        {8, 8, 8, 8, 0},  // a whole ring at once from the middle
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(pushed);
        const std::vector<int16_t> in = Frames(pushed, step.push);
        EXPECT_EQ(ring.Push(in.data(), step.push), step.pushedFits);
        pushed += static_cast<uint32_t>(step.pushedFits);
        std::vector<int16_t> out(step.pop * 2 + 2, -1);
        EXPECT_EQ(ring.Pop(out.data(), step.pop), step.popGets);
        out.resize(step.popGets * 2);
        EXPECT_EQ(out, Frames(popped, step.popGets));
        popped += static_cast<uint32_t>(step.popGets);
        EXPECT_EQ(ring.Available(), step.available);
        EXPECT_EQ(ring.Free(), 8 - step.available);
    }
}

// A writer and a reader in chunks of changing sizes, through a ring of 64 frames: every frame arrives once and
// in order, though the ring is full and wraps around many thousand times.
TEST(PcmRing, TwoThreadsMoveEveryFrameInOrder)
{
    constexpr uint32_t kTotal = 1u << 20;
    PcmRing ring(64);
    std::thread writer([&] {
        uint32_t next = 0;
        for (size_t chunk = 1; next < kTotal; chunk = chunk % 97 + 1) {
            const std::vector<int16_t> in = Frames(next, std::min<size_t>(chunk, kTotal - next));
            size_t done = 0;
            while (done < in.size() / 2) done += ring.Push(in.data() + done * 2, in.size() / 2 - done);
            next += static_cast<uint32_t>(in.size() / 2);
        }
    });
    uint32_t expected = 0, wrong = 0;
    std::vector<int16_t> out(2 * 71);
    for (size_t chunk = 1; expected < kTotal; chunk = chunk % 71 + 1) {
        const size_t got = ring.Pop(out.data(), chunk);
        for (size_t i = 0; i < got; ++i, ++expected)
            wrong += out[2 * i] != static_cast<int16_t>(expected) || out[2 * i + 1] != static_cast<int16_t>(expected);
    }
    writer.join();
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
