// Capture failures and outputs: a folder that cannot be written or holds other files, a soundtrack that cannot be
// read and a failing encoder end the run with a message and status 1; a capture touches only the names it writes,
// replaces an earlier one whole and removes what a killed one left; soundtrack.wav holds the decoded soundtrack's
// stretch that was recorded.
#include "shell/ShowFixture.h"
#include "storage/PackArchive.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A capture with sound needs its soundtrack: one missing from the archive or damaged there ends the run with the
// reason and status 1, and nothing is left; --mute records the frames without it.
TEST_F(CaptureOutputsTest, UnreadableSoundtrackFailsUnlessMuted)
{
    // A soundtrack that deflates (silent frames over and over), last in the archive: a byte flipped in the middle of
    // its stream damages it.
    std::vector<uint8_t> music;
    for (int i = 0; i < 50; ++i) {
        const std::vector<uint8_t> frame = SilentMp3();
        music.insert(music.end(), frame.begin(), frame.end());
    }
    const struct {
        const char* what;
        bool damaged;  // else missing
        const char* reason;
    } archives[] = {
        {"missing", false,
         "velum: the soundtrack cannot be read: velum.mp3 is not in the archive (--mute records "
         "the show without sound)"},
        {"damaged", true, "velum: the soundtrack cannot be read: velum.mp3 is damaged"},
    };
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.what);
        if (archive.damaged) {
            ASSERT_TRUE(WriteArchive({"velum.mp3"}, {{"velum.mp3", music}}));
            PackEntryInfo info;
            {
                PackArchive pak;
                ASSERT_EQ(pak.Open("datas.pak"), PackResult::Ok);
                ASSERT_EQ(pak.GetEntryInfo(pak.FindEntry("velum.mp3"), info), PackResult::Ok);
                ASSERT_LT(info.packedSize * 2, info.unpackedSize) << "stored, not deflated";
            }
            std::fstream pak("datas.pak", std::ios::in | std::ios::out | std::ios::binary);
            uint8_t end[4];
            pak.seekg(-4, std::ios::end);
            pak.read(reinterpret_cast<char*>(end), 4);
            const uint32_t directory = end[0] | end[1] << 8 | end[2] << 16 | uint32_t(end[3]) << 24;
            const std::streamoff middle = directory - info.packedSize / 2;  // the last entry ends at the directory
            char byte = 0;
            pak.seekg(middle);
            pak.get(byte);
            pak.seekp(middle);
            pak.put(static_cast<char>(byte ^ 0xFF));
        } else {
            ASSERT_TRUE(WriteArchive({"velum.mp3"}));
        }
        for (const char* target : {"frames", "show.mp4"}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(Run(std::string("$VELUM --capture ") + target + " --fps 4 --to 1"), 1);
            EXPECT_NE(err.find(archive.reason), std::string::npos) << err;
            EXPECT_EQ(err.find("%"), std::string::npos) << "no frame is drawn: " << err;
            EXPECT_NE(std::system(("ls -d " + std::string(target) + "* 2>/dev/null | grep -q .").c_str()), 0);
        }
        EXPECT_EQ(Run("$VELUM --capture frames --fps 4 --to 1 --mute"), 0) << err;
        EXPECT_TRUE(std::ifstream("frames/frame_000003.png").good());
        EXPECT_FALSE(std::ifstream("frames/soundtrack.wav").good());
        EXPECT_NE(err.find("velum: frames/ holds 4 frames at 4 frames/s (1.00 s of the show), 320x240, "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(", without sound (--mute)"), std::string::npos) << err;
        ASSERT_EQ(std::system("rm -rf frames"), 0);
    }
}

// A capture touches no name it does not write itself: a folder holding anything else, even a name that looks like
// a frame, is refused and left exactly as it was.
TEST_F(CaptureOutputsTest, FoldersWithAnythingElseAreLeftAlone)
{
    ASSERT_TRUE(WriteArchive());
    const struct {
        const char* prepare;  // shell commands run in the new folder frames/
        const char* foreign;  // the name the refusal gives
    } rows[] = {
        {"echo USER >frame_1.png", "frame_1.png"},
        {"echo USER >frame_0000001.png", "frame_0000001.png"},
        {"echo USER >frame_00000a.png", "frame_00000a.png"},
        {"mkdir frame_000009.png", "frame_000009.png"},
        {"ln -s /etc/hostname soundtrack.wav", "soundtrack.wav"},
        {"mkdir .velum-capture-Ab12Cd && echo USER >.velum-capture-Ab12Cd/notes.txt", ".velum-capture-Ab12Cd"},
    };
    const char* state = "(cd frames && find . | sort && find . -type f -exec cat {} +)";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.prepare);
        ASSERT_EQ(std::system((std::string("rm -rf frames && mkdir frames && cd frames && ") + row.prepare).c_str()),
                  0);
        ASSERT_EQ(std::system((std::string(state) + " >before.txt").c_str()), 0);
        EXPECT_EQ(Run("$VELUM --capture frames --to 0.08"), 1);
        EXPECT_NE(err.find(std::string("velum: frames holds ") + row.foreign), std::string::npos) << err;
        ASSERT_EQ(std::system((std::string(state) + " >after.txt").c_str()), 0);
        EXPECT_EQ(ReadText("after.txt"), ReadText("before.txt"));
    }
}

// The working folder takes every run's information files: as a capture folder it is refused before anything is
// written, in any spelling.
TEST_F(CaptureOutputsTest, TheWorkingFolderIsNoCaptureFolder)
{
    ASSERT_TRUE(WriteArchive());
    for (const std::string& name : {std::string("."), std::string("./"), folder}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run("$VELUM --capture '" + name + "' --to 0.08"), 2);
        EXPECT_NE(err.find("that is the working folder, where every run also writes file_id.diz and velum.nfo"),
                  std::string::npos)
            << err;
        EXPECT_NE(std::system("ls -A | grep -q -e '^frame_' -e '^file_id.diz$' -e '^.velum-capture-'"), 0);
    }
}

// A capture killed outright leaves its private folder behind: the next capture into that folder recognises it as a
// leftover and removes it, while the private folder of a capture still running makes a second capture wait its turn.
TEST_F(CaptureOutputsTest, KilledCapturesLeftoversAreRemovedAndRunningOnesKept)
{
    ASSERT_TRUE(WriteArchive());
    ChildProcess first;
    const std::string velum = VELUM_BIN_DIR "/velum";
    ASSERT_TRUE(first.Spawn({velum, "--capture", "frames", "--fps", "25", "--to", "366"}, {}, ""));
    // Wait for its second frame (a bound, not a timing: the run takes minutes).
    bool writing = false;
    for (int i = 0; i < 6000 && !writing; ++i) {
        writing = std::system("ls frames/.velum-capture-*/frame_000001.png >/dev/null 2>&1") == 0;
        if (!writing) usleep(20000);
    }
    ASSERT_TRUE(writing) << "the first capture wrote no frame";
    EXPECT_EQ(Run("$VELUM --capture frames --fps 4 --to 0.5"), 1);
    EXPECT_NE(err.find("velum: another capture is writing into frames: let it end, or capture elsewhere"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::system("ls frames/.velum-capture-*/frame_000001.png >/dev/null 2>&1"), 0);

    first.Kill();  // SIGKILL: no clean-up runs
    ASSERT_EQ(std::system("ls -d frames/.velum-capture-* >/dev/null 2>&1"), 0) << "nothing left over to test";
    EXPECT_EQ(Run("$VELUM --capture frames --fps 4 --to 0.5"), 0) << err;
    EXPECT_EQ(std::system("test \"$(ls -A frames | tr '\\n' ' ')\" = "
                          "'frame_000000.png frame_000001.png soundtrack.wav '"),
              0)
        << "only the new capture is left";
}

// The same for a video: what a capture killed outright left beside the video goes with the next capture there; a
// private folder whose capture still runs (its lock held) and one holding anything else stay.
TEST_F(CaptureOutputsTest, KilledVideoCapturesLeftoversAreRemoved)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(std::system("mkdir -p fake && printf '#!/bin/sh\\necho $$ > ffmpeg.pid.new && mv ffmpeg.pid.new "
                          "ffmpeg.pid\\nexec sleep 300\\n' > fake/ffmpeg && chmod +x fake/ffmpeg"),
              0);
    ChildProcess killed;
    ASSERT_TRUE(killed.Spawn({VELUM_BIN_DIR "/velum", "--capture", "show.mp4", "--mute", "--fps", "1", "--to", "1"},
                             {"PATH=" + folder + "/fake:" + std::getenv("PATH")}, ""));
    ASSERT_TRUE(WaitUntil([] { return PathExists("ffmpeg.pid"); })) << "the capture did not start its encoder";
    killed.Kill();  // SIGKILL: no clean-up runs
    pid_t encoder = 0;
    std::ifstream("ffmpeg.pid") >> encoder;
    if (encoder > 0) kill(encoder, SIGKILL);
    ASSERT_EQ(std::system("ls -d show.mp4.part-* >/dev/null 2>&1"), 0) << "nothing left over to test";

    ASSERT_EQ(std::system("mkdir show.mp4.part-held01 show.mp4.part-user01 && echo USER >show.mp4.part-user01/notes"),
              0);
    const int held = open("show.mp4.part-held01", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(Run("$VELUM --capture show.mp4 --mute --fps 4 --to 0.5"), 0) << err;
    close(held);
    EXPECT_EQ(std::system("test -s show.mp4 && test \"$(ls -d show.mp4.part-* | tr '\\n' ' ')\" = "
                          "'show.mp4.part-held01 show.mp4.part-user01 '"),
              0)
        << "only the killed capture's folder goes";
    EXPECT_EQ(ReadText("show.mp4.part-user01/notes"), "USER\n");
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
