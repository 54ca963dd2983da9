// Capture failures and outputs: a folder that cannot be written or holds other files and a failing encoder end the
// run with a message and status 1; a capture replaces an earlier one whole; soundtrack.wav holds the decoded
// soundtrack's stretch that was recorded.
#include "shell/ShowFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

class CaptureOutputsTest : public ShowFixture {
protected:
    // Runs `command` (the program is $VELUM) in the working folder; its exit status. Its error output goes to err.
    int Run(const std::string& command)
    {
        const std::string line = "VELUM='" VELUM_BIN_DIR "/velum'; " + command + " >out.txt 2>err.txt";
        const int status = std::system(line.c_str());
        err = ReadText("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string ReadText(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string err;
};

TEST_F(CaptureOutputsTest, FailuresGiveTheirMessageAndStatusOne)
{
    const struct {
        const char* what;
        const char* prepare;  // shell commands run first in the working folder
        const char* command;
        const char* message;   // a part of the error output
        const char* leftOver;  // shell patterns that must match nothing afterwards
    } rows[] = {
        {"a folder holding something else", "mkdir -p frames/frame_000001.png",
         "$VELUM --capture frames --fps 4 --to 1",
         "velum: frames holds frame_000001.png, which is not a capture's frame or soundtrack",
         "frames/frame_000000.png frames/.velum-capture-*"},
        {"a file in place of the folder", "touch frames", "$VELUM --capture frames --to 1",
         "velum: cannot capture into frames: it is not a folder", "frames/*"},
        {"a folder that cannot be made", "touch plain", "$VELUM --capture plain/frames --to 1",
         "velum: cannot create plain/frames: ", "plain/*"},
        {"a folder the user may not write into", "chmod 755 . && mkdir -p ro && chmod 555 ro",
         // As root, the program runs as user nobody from a copy in the working folder: the build may lie under a
         // folder only root may enter (a clone in /root).
         "if [ \"$(id -u)\" = 0 ]; then cp \"$VELUM\" ./velum-copy && VELUM=./velum-copy && "
         "AS='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; "
         "$AS $VELUM --capture ro/frames --to 1",
         "velum: cannot create ro/frames: Permission denied", "ro/*"},
        {"a video beside a folder that cannot be made", "touch plain", "$VELUM --capture plain/show.mp4 --to 1",
         "velum: cannot create a folder beside plain/show.mp4: ", "plain/*"},
        {"the encoder failing", "mkdir -p fake && printf '#!/bin/sh\\nexit 1\\n' >fake/ffmpeg && chmod +x fake/ffmpeg",
         "PATH=\"$PWD/fake:$PATH\" $VELUM --capture show.mp4 --fps 5 --to 1",
         "velum: show.mp4 could not be made: ffmpeg ended with status 1", "show.mp4*"},
        {"the encoder failing after reading every frame",
         "mkdir -p fake && printf '#!/bin/sh\\ncat >/dev/null\\nexit 4\\n' >fake/ffmpeg && chmod +x fake/ffmpeg",
         "PATH=\"$PWD/fake:$PATH\" $VELUM --capture show.webm --fps 5 --to 1",
         "velum: show.webm could not be made: ffmpeg ended with status 4", "show.webm*"},
        {"no encoder", "true", "PATH=/nonexistent $VELUM --capture show.mp4 --fps 5 --to 1",
         "velum: show.mp4 could not be made: ffmpeg could not be started: No such file or directory", "show.mp4*"},
    };
    ASSERT_TRUE(WriteArchive());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(
            std::system((std::string("rm -rf frames plain fake ro show.mp4* show.webm* && ") + row.prepare).c_str()),
            0);
        EXPECT_EQ(Run(row.command), 1);
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
        EXPECT_NE(std::system((std::string("ls -d ") + row.leftOver + " 2>/dev/null | grep -q .").c_str()), 0)
            << "left over: " << row.leftOver;
    }
}

// Without a soundtrack in the archive the frames are still recorded, without soundtrack.wav.
TEST_F(CaptureOutputsTest, MissingSoundtrackIsReportedAndTheFramesStillComeOut)
{
    ASSERT_TRUE(WriteArchive({"velum.mp3"}));
    EXPECT_EQ(Run("$VELUM --capture frames --fps 4 --to 1"), 0);
    EXPECT_NE(err.find("velum: no soundtrack: velum.mp3 is missing"), std::string::npos) << err;
    EXPECT_TRUE(std::ifstream("frames/frame_000003.png").good());
    EXPECT_FALSE(std::ifstream("frames/soundtrack.wav").good());
}

// The data chunk of a 16-bit WAV file as samples; empty when it is no such file.
std::vector<int16_t> WavSamples(const std::string& path, uint32_t& rate, uint16_t& channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    auto text = [&](size_t at) { return std::string(reinterpret_cast<const char*>(b.data()) + at, 4); };
    if (b.size() < 12 || text(0) != "RIFF" || text(8) != "WAVE") return {};
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = text(at);
        const uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            channels = static_cast<uint16_t>(b[at + 10] | b[at + 11] << 8);
            rate = u32(at + 12);
        } else if (id == "data") {
            const size_t end = std::min(b.size(), at + 8 + size);
            std::vector<int16_t> samples((end - at - 8) / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(b[at + 8 + 2 * i] | b[at + 9 + 2 * i] << 8);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// A capture into a folder replaces an earlier capture there whole (no frame of it is left beyond the new count) and
// refuses a folder holding anything else, leaving it as it was; the end of the run says what the folder holds.
TEST_F(CaptureOutputsTest, CaptureFoldersAreNeverMixed)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(Run("$VELUM --capture frames --fps 4 --to 1"), 0) << err;
    const char* earlier = "frames/frame_000000.png frames/frame_000001.png frames/frame_000002.png "
                          "frames/frame_000003.png";
    ASSERT_EQ(std::system((std::string("ls ") + earlier + " >/dev/null").c_str()), 0);
    EXPECT_NE(err.find("velum: frames/ holds 4 frames at 4 frames/s (1.00 s of the show), 320x240, "),
              std::string::npos)
        << err;

    ASSERT_EQ(std::system("echo notes >frames/notes.txt"), 0);
    EXPECT_EQ(Run("$VELUM --capture frames --fps 2 --to 1"), 1);
    EXPECT_NE(err.find("velum: frames holds notes.txt, which is not a capture's frame or soundtrack"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::system((std::string("ls ") + earlier + " frames/notes.txt >/dev/null").c_str()), 0);

    ASSERT_EQ(std::system("rm frames/notes.txt"), 0);
    ASSERT_EQ(Run("$VELUM --capture frames/ --fps 2 --to 1"), 0) << err;
    EXPECT_EQ(std::system("test \"$(ls -A frames | grep -v '^soundtrack.wav$' | tr '\\n' ' ')\" = "
                          "'frame_000000.png frame_000001.png '"),
              0)
        << "the earlier frames 2 and 3 must be gone";
}

// soundtrack.wav covers exactly the recorded stretch, its first sample sounding with frame 0. From the beginning it
// is the soundtrack as another decoder (ffmpeg) hears it, within a small difference once both are lined up; from a
// later --from it is exactly that stretch of the recording from the beginning.
TEST_F(CaptureOutputsTest, SoundtrackWavIsTheDecodedStretch)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    ASSERT_EQ(Run("$VELUM --capture frames --fps 1 --from 0 --to 12.5"), 0) << err;
    ASSERT_EQ(Run("$VELUM --capture later --fps 1 --from 10.25 --to 12.5"), 0) << err;
    ASSERT_EQ(std::system("'" VELUM_BIN_DIR "/velum-pak' extract datas.pak pak >/dev/null && "
                          "ffmpeg -loglevel error -y -i pak/velum.mp3 -ar 44100 -ac 2 -c:a pcm_s16le ref.wav"),
              0);
    uint32_t rate = 0, refRate = 0, laterRate = 0;
    uint16_t channels = 0, refChannels = 0, laterChannels = 0;
    const std::vector<int16_t> got = WavSamples("frames/soundtrack.wav", rate, channels);
    const std::vector<int16_t> ref = WavSamples("ref.wav", refRate, refChannels);
    const std::vector<int16_t> later = WavSamples("later/soundtrack.wav", laterRate, laterChannels);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(laterRate, 44100u);
    EXPECT_EQ(laterChannels, 2u);
    // Exactly the stretch: 12.5 s, and 10.25 s to 12.5 s (sample 452025 to 551250).
    ASSERT_EQ(got.size(), 551250u * 2);
    ASSERT_EQ(later.size(), (551250u - 452025u) * 2);
    EXPECT_TRUE(std::equal(later.begin(), later.end(), got.begin() + 452025 * 2));

    // Line the two up over 2 s of music from 10 s on, within ±2000 frames; then the difference is small.
    const size_t from = 10 * 44100 * 2, length = 2 * 44100 * 2;
    ASSERT_GT(got.size(), from + length + 2000 * 2);
    ASSERT_GT(ref.size(), from + length + 2000 * 2);
    double best = 1e30, energy = 0;
    int bestShift = 0;
    for (int shift = -2000; shift <= 2000; ++shift) {
        double sum = 0;
        for (size_t i = 0; i < length && sum < best; i += 2) {
            const double d = double(got[from + i]) - double(ref[from + i + static_cast<std::ptrdiff_t>(2 * shift)]);
            sum += d * d;
        }
        if (sum < best) {
            best = sum;
            bestShift = shift;
        }
    }
    for (size_t i = 0; i < length; i += 2) energy += double(ref[from + i]) * ref[from + i];
    ASSERT_GT(energy, 0.0) << "silence at 10 s";
    RecordProperty("bestShiftFrames", bestShift);
    RecordProperty("relativeDifferencePermille", static_cast<int>(1000 * std::sqrt(best / energy)));
    EXPECT_LT(std::sqrt(best / energy), 0.01) << "best shift " << bestShift << " frames";
    EXPECT_LE(std::abs(bestShift), 1200);
}

}  // namespace
