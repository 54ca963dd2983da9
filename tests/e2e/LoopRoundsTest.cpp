// velum --loop: round after round in one process, each the same as the first, and nothing kept from one to the next.
#include "hosts/ExitStatus.h"
#include "hosts/Rounds.h"
#include "platform/CaptureBackend.h"
#include "shell/ShowFixture.h"
#include "support/Sha256.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class LoopRoundsTest : public ShowFixture { };

// 60 s to 100 s: the flower under the title, then the flower and the title let go mid-round (at 91 s and 98 s),
// so that a round which did not load them again would draw other frames.
TEST_F(LoopRoundsTest, EveryRoundDrawsTheSameFramesAndMemoryStaysFlat)
{
    // The allocator's per-thread cache keeps freed blocks counted as in use: the rounds are measured in a run of
    // this test without it.
    if (!std::getenv("VELUM_LOOP_MEASURED")) {
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string command = std::string("VELUM_LOOP_MEASURED=1 GLIBC_TUNABLES=glibc.malloc.tcache_count=0 '") +
            self + "' --gtest_filter=LoopRoundsTest.EveryRoundDrawsTheSameFramesAndMemoryStaysFlat >rounds.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::system("cat rounds.txt");
        return;
    }
    ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    show.reset();
    platform::ReleaseBackend();
    // Room for every hash made before the first round, so that the test's own records take no memory meanwhile.
    constexpr size_t kRounds = 4, kFrames = 200;
    std::vector<std::vector<std::string>> rounds(kRounds, std::vector<std::string>(kFrames + 1, std::string(64, '-')));
    std::vector<size_t> frames(kRounds, 0);
    std::vector<size_t> inUse;  // bytes allocated after each round
    inUse.reserve(kRounds);
    size_t round = 0;
    const int status = PlayRounds(
        [&](Show& show) {
            auto sink = [&](const std::vector<uint32_t>& rgb, int32_t, int32_t, uint64_t index) {
                if (index > kFrames) return false;
                // Copied into the room made for it (a string moved in would bring its own, larger buffer).
                const std::string hash = Sha256Hex(reinterpret_cast<const uint8_t*>(rgb.data()), rgb.size() * 4);
                rounds[round][index].assign(hash.data(), hash.size());
                frames[round] = index + 1;
                return true;
            };
            platform::UseBackend(std::make_unique<platform::CaptureBackend>(5, sink));
            show.options.audioEnabled = false;
            show.options.startAt = 60000;
            show.options.stopAt = 100000;
            RunDemo(show, 0, 0);
            FinishRun(show);
            return ExitStatus(show);
        },
        [&] {
            inUse.push_back(mallinfo2().uordblks);
            return ++round < kRounds;
        });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(round, kRounds);
    for (size_t i = 0; i < kRounds; ++i) EXPECT_EQ(frames[i], kFrames) << "round " << i + 1;
    for (size_t i = 1; i < kRounds; ++i) EXPECT_EQ(rounds[i], rounds[0]) << "round " << i + 1;
    // From the second round on, a round gives back all it took.
    ASSERT_EQ(inUse.size(), kRounds);
    for (size_t i = 2; i < kRounds; ++i)
        EXPECT_EQ(inUse[i], inUse[1]) << "round " << i + 1 << " ends with " << inUse[i] - inUse[1] << " bytes more";
}

// A round that did not reach its end (a close, Escape, a failure) is the last, whatever --loop says.
TEST_F(LoopRoundsTest, ARoundEndedEarlyEndsTheLoop)
{
    struct Row {
        bool reachedEnd;
        int status;
        int rounds;
    };
    const Row rows[] = {{true, 0, 3}, {false, 0, 1}, {true, 1, 1}};
    for (const Row& row : rows) {
        int played = 0;
        const int status = PlayRounds(
            [&](Show& show) {
                ++played;
                show.record.reachedEnd = row.reachedEnd;
                return row.status;
            },
            [&] { return played < 3; });
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(played, row.rounds) << row.reachedEnd << " " << row.status;
    }
}

}  // namespace
