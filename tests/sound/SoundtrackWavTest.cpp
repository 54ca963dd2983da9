// The soundtrack written as a WAV file: header, length and pitch; failures leave nothing behind.
#include "sound/SoundtrackWav.h"
#include "SoundTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Encodes a tone as MP3, has it written as a WAV file, then checks the header field by field and
// measures the decoded samples. The readers here assemble little-endian values byte by byte, so
// they depend on neither the host's byte order nor alignment. The failure test starts from an
// existing file and demands that it survive unchanged.
uint32_t Get32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24;
}

uint16_t Get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

TEST(SoundtrackWavTest, AnyMp3BecomesA44100HzStereoWavAtItsPitch)
{
    struct Case {
        int32_t rate, channels;
    };
    // The rates lie at, above and below the output rate, and one input is mono, so resampling in
    // both directions and channel doubling are covered.
    for (Case c : {Case{44100, 2}, Case{48000, 1}, Case{22050, 2}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, channels " + std::to_string(c.channels));
        ScratchDirectory directory;
        const std::string path = directory.Path() + "/soundtrack.wav";
        const std::vector<uint8_t> mp3 = EncodeToneMp3(c.rate, c.channels, {{440, 1.5}});
        std::string error;
        ASSERT_TRUE(WriteSoundtrackWav(mp3.data(), static_cast<uint32_t>(mp3.size()), path, error)) << error;
        EXPECT_EQ(directory.FilesStartingWith(""), std::vector<std::string>{"soundtrack.wav"});

        const std::vector<uint8_t> wav = ReadWholeFile(path);
        // Everything below reads at fixed offsets within the first 44 bytes, so a shorter file
        // must stop the test here.
        ASSERT_GT(wav.size(), 44u);
        const uint8_t* h = wav.data();
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        // The RIFF size leaves out its own first 8 bytes; the data size further down leaves out
        // the whole 44-byte header.
        EXPECT_EQ(Get32(h + 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Get32(h + 16), 16u);
        EXPECT_EQ(Get16(h + 20), 1);  // PCM
        EXPECT_EQ(Get16(h + 22), 2);  // stereo
        EXPECT_EQ(Get32(h + 24), 44100u);
        // Bytes a second: two channels of two bytes make 4 bytes a frame, so 176400.
        EXPECT_EQ(Get32(h + 28), 44100u * 4);
        EXPECT_EQ(Get16(h + 32), 4);
        EXPECT_EQ(Get16(h + 34), 16);
        EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
        EXPECT_EQ(Get32(h + 40), wav.size() - 44);

        const size_t frames = (wav.size() - 44) / 4;
        EXPECT_NEAR(frames / 44100.0, 1.5, 0.03);
        std::vector<int16_t> samples(frames * 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Get16(h + 44 + i * 2));
        ToneMeasure tone = MeasureTone(samples.data(), frames, 44100);
        EXPECT_NEAR(tone.frequency, 440, 2);
        EXPECT_NEAR(tone.Seconds(44100), 1.5, 0.03);
        // At 440 Hz and amplitude 12000 the wave moves about 750 a frame near zero, so several
        // near-zero frames in a row would mean a gap.
        EXPECT_LT(tone.longestQuietRun, 4u);
    }
}

TEST(SoundtrackWavTest, UndecodableInputKeepsTheOldFileAndLeavesNoTemporary)
{
    ScratchDirectory directory;
    const std::string path = directory.Path() + "/soundtrack.wav";
    FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);

    const std::vector<uint8_t> text(5000, 'x');
    std::string error;
    EXPECT_FALSE(WriteSoundtrackWav(text.data(), static_cast<uint32_t>(text.size()), path, error));
    EXPECT_NE(error.find("cannot be decoded"), std::string::npos) << error;
    error.clear();
    // Empty input must fail with a message as well; error was cleared so that an old text cannot
    // pass for it.
    EXPECT_FALSE(WriteSoundtrackWav(nullptr, 0, path, error));
    EXPECT_FALSE(error.empty());

    const std::vector<uint8_t> mp3 = EncodeToneMp3(44100, 2, {{440, 0.1}});
    // soundtrack.wav is a plain file, so no path can exist beneath it; valid music therefore fails
    // at the writing.
    EXPECT_FALSE(WriteSoundtrackWav(mp3.data(), static_cast<uint32_t>(mp3.size()), path + "/not/here.wav", error));
    EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(directory.FilesStartingWith(""), std::vector<std::string>{"soundtrack.wav"});
}

}  // namespace
