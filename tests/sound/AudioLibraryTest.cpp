// The carried audio library through the real binding: devices under SDL's test drivers, pitch and length of what plays.
#include "SoundTestSupport.h"
#include "sound/AudioPhases.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr int32_t kRate = 44100;

audio::ReadEntryFn Soundtrack(const std::vector<uint8_t>& mp3)
{
    return [mp3](const char*, uint32_t& size) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[mp3.size()]);
        std::copy(mp3.begin(), mp3.end(), bytes.get());
        size = static_cast<uint32_t>(mp3.size());
        return bytes;
    };
}

bool IsMapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

class AudioLibraryTest : public ::testing::Test {
protected:
    ~AudioLibraryTest() override { audio::ShutDownAudio(); }

    // Binds, opens the device for soundOption, extracts mp3 and starts it.
    void Play(int32_t soundOption, const std::vector<uint8_t>& mp3, uint32_t startMilliseconds = 0)
    {
        auto box = [this](const char* text, const char*) { boxes.push_back(text); };
        ASSERT_TRUE(audio::BindLibrary(box));
        std::string fatal;
        ASSERT_TRUE(audio::OpenSoundDevice(soundOption, box, fatal)) << fatal;
        ASSERT_TRUE(audio::PrepareSoundtrack(Soundtrack(mp3), fatal)) << fatal;
        audio::StartSoundtrackAt(startMilliseconds);
    }

    // What SDL's disk driver wrote once it holds at least seconds of sound (silence before the start
    // included). Meanwhile this thread keeps busy, as the show's thread does while it draws.
    std::vector<int16_t> Recording(double seconds)
    {
        const size_t bytes = static_cast<size_t>(seconds * kRate) * 4;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        struct stat info { };
        while ((stat(recording.c_str(), &info) != 0 || size_t(info.st_size) < bytes) &&
               std::chrono::steady_clock::now() < giveUp) { }
        audio::ShutDownAudio();
        std::vector<uint8_t> raw = ReadWholeFile(recording);
        std::vector<int16_t> samples(raw.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(raw[i * 2] | raw[i * 2 + 1] << 8);
        return samples;
    }

    ScratchDirectory temp;
    ScopedEnvironment tmpdir{"TMPDIR", temp.Path().c_str()};
    std::string recording = temp.Path() + "/device.raw";
    std::vector<std::string> boxes;
};

TEST_F(AudioLibraryTest, ToneComesOutAtItsPitchAndLengthWithoutGaps)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "10");  // about twice as fast as real time
    // Two seconds: more than the library's ring of 65 536 frames holds, so decoding fills it up and wraps around.
    Play(1, EncodeToneMp3(kRate, 2, {{440, 2.0}}));
    EXPECT_TRUE(boxes.empty());
    std::vector<int16_t> samples = Recording(2.6);
    ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
    EXPECT_NEAR(tone.frequency, 440, 2);
    EXPECT_NEAR(tone.Seconds(kRate), 2.0, 0.01);
    EXPECT_LT(tone.longestQuietRun, 4u);
    for (size_t i = 0; i < samples.size(); i += 2)
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;  // the same tone on both sides
    EXPECT_TRUE(temp.FilesStartingWith("tavi").empty());
}

TEST_F(AudioLibraryTest, StartAtALaterTimeSkipsTheBeginning)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "10");
    Play(1, EncodeToneMp3(kRate, 2, {{440, 0.5}, {880, 0.5}}), 600);
    std::vector<int16_t> samples = Recording(1.0);
    ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
    EXPECT_NEAR(tone.frequency, 880, 4);
    EXPECT_NEAR(tone.Seconds(kRate), 0.4, 0.01);
}

TEST_F(AudioLibraryTest, MissingOutputDeviceWarnsOnceAndPlaysSilently)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
    Play(1, EncodeToneMp3(kRate, 2, {{440, 0.2}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Can't initialize sound device !!\nSorry no sound for you.");
    EXPECT_EQ(temp.FilesStartingWith("tavi").size(), 1u);  // the soundtrack; the library came from memory
    const std::string library = "/memfd:tavi";
    EXPECT_TRUE(IsMapped(library));
    audio::ShutDownAudio();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
    EXPECT_FALSE(IsMapped(library));  // unloaded
}

// A driver that starts but whose device will not open: one warning, the run goes on silently, nothing is
// left behind, and the next run starts afresh with another driver.
TEST_F(AudioLibraryTest, DeviceThatWillNotOpenWarnsAndTheNextRunStartsAfresh)
{
    const std::vector<uint8_t> tone = EncodeToneMp3(kRate, 2, {{440, 0.2}});
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", (temp.Path() + "/no/such/folder").c_str());
        Play(1, tone);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Can't initialize sound device !!\nSorry no sound for you.");
        audio::ShutDownAudio();
        EXPECT_TRUE(temp.FilesStartingWith("").empty());
    }
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    Play(1, tone);
    EXPECT_EQ(boxes.size(), 2u);
    audio::ShutDownAudio();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
}

// Three runs in one process: a short show played to its end and past it (silence after the tone), one
// without sound (no device is opened), and one whose soundtrack is no MP3 (the device plays silence).
TEST_F(AudioLibraryTest, RunsAgainInTheSameProcessAndEndsInSilence)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "10");
    const auto loud = [](const std::vector<int16_t>& samples, size_t from) {
        size_t count = 0;
        for (size_t i = from; i < samples.size(); ++i) count += samples[i] > 64 || samples[i] < -64;
        return count;
    };

    Play(1, EncodeToneMp3(kRate, 2, {{440, 0.3}}));
    EXPECT_TRUE(boxes.empty());
    std::vector<int16_t> samples = Recording(0.9);
    const ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
    EXPECT_NEAR(tone.Seconds(kRate), 0.3, 0.01);
    // The decoder's ringing fades within milliseconds; from 10 ms after the tone everything is silent.
    EXPECT_EQ(loud(samples, (tone.lastLoudFrame + kRate / 100) * 2), 0u) << "sound after the end of the soundtrack";
    EXPECT_TRUE(temp.FilesStartingWith("tavi").empty());

    std::remove(recording.c_str());
    Play(0, EncodeToneMp3(kRate, 2, {{440, 0.3}}));
    EXPECT_TRUE(boxes.empty());
    audio::ShutDownAudio();
    EXPECT_FALSE(std::ifstream(recording).good()) << "a device was opened for a run without sound";

    Play(1, std::vector<uint8_t>(3000, 'x'));  // the show goes on without its music
    EXPECT_TRUE(boxes.empty());
    samples = Recording(0.3);
    EXPECT_GT(samples.size(), 0u);
    EXPECT_EQ(loud(samples, 0), 0u);
}

}  // namespace
