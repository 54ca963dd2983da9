// The carried audio library: devices under SDL's test drivers through the real binding; pitch, length and place
// of what it hands out on its pulled device.
#include "soundlib/AudioLibrary.h"
#include "SoundTestSupport.h"
#include "sound/AudioPhases.h"

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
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
    ~AudioLibraryTest() override { session.ShutDown(); }

    // Binds, opens the device for soundOption, extracts mp3 and starts it.
    void Play(int32_t soundOption, const std::vector<uint8_t>& mp3, uint32_t startMilliseconds = 0)
    {
        auto box = [this](const char* text, const char*) { boxes.push_back(text); };
        ASSERT_TRUE(session.BindLibrary(box));
        std::string fatal;
        ASSERT_TRUE(session.OpenSoundDevice(soundOption, box, fatal)) << fatal;
        ASSERT_TRUE(session.PrepareSoundtrack(Soundtrack(mp3), fatal)) << fatal;
        session.StartSoundtrackAt(startMilliseconds);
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
        session.ShutDown();
        std::vector<uint8_t> raw = ReadWholeFile(recording);
        std::vector<int16_t> samples(raw.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(raw[i * 2] | raw[i * 2 + 1] << 8);
        return samples;
    }

    ScratchDirectory temp;
    ScopedEnvironment tmpdir{"TMPDIR", temp.Path().c_str()};
    std::string recording = temp.Path() + "/device.raw";
    std::vector<std::string> boxes;
    audio::AudioSession session;
};

// Through the binding on the default device (SDL's disk driver): the soundtrack reaches the device, and nothing
// is left behind. What the library hands out, frame by frame, is measured on the pulled device below.
TEST_F(AudioLibraryTest, SoundtrackReachesTheDefaultDevice)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "10");
    Play(1, EncodeToneMp3(kRate, 2, {{440, 1.0}}));
    EXPECT_TRUE(boxes.empty());
    std::vector<int16_t> samples = Recording(0.5);
    EXPECT_GT(MeasureTone(samples.data(), samples.size() / 2, kRate).lastLoudFrame, 0u) << "nothing was heard";
    EXPECT_TRUE(temp.FilesStartingWith("tavi").empty());
}

// The library loaded straight from its file, on the pulled device: the test takes the mixed frames in steps, as
// a device would, but at its own pace, so what it measures does not depend on how busy the machine is.
class PulledAudioTest : public ::testing::Test {
protected:
    PulledAudioTest()
    {
        handle = dlopen(VELUM_AUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        init = reinterpret_cast<AudioInitFn>(dlsym(handle, "BASS_Init"));
        create = reinterpret_cast<AudioStreamCreateFileFn>(dlsym(handle, "BASS_StreamCreateFile"));
        start = reinterpret_cast<AudioStartFn>(dlsym(handle, "BASS_Start"));
        play = reinterpret_cast<AudioStreamPlayFn>(dlsym(handle, "BASS_StreamPlay"));
        setPosition = reinterpret_cast<AudioChannelSetPositionFn>(dlsym(handle, "BASS_ChannelSetPosition"));
        freeAll = reinterpret_cast<AudioFreeFn>(dlsym(handle, "BASS_Free"));
        pull = reinterpret_cast<AudioLibraryPullFn>(dlsym(handle, "AudioLibraryPull"));
    }
    ~PulledAudioTest() override
    {
        if (freeAll != nullptr) freeAll();
        if (handle != nullptr) dlclose(handle);
    }

    void SetUp() override
    {
        ASSERT_NE(handle, nullptr) << dlerror();
        ASSERT_TRUE(init && create && start && play && setPosition && freeAll && pull);
    }

    // Opens the pulled device and a stream over mp3 (from a file, as the show makes it); 0 when it is no MP3.
    uint32_t Open(const std::vector<uint8_t>& mp3)
    {
        EXPECT_NE(init(AUDIO_DEVICE_PULLED, kRate, 0, nullptr), 0);
        const std::string path = temp.Path() + "/soundtrack.mp3";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), mp3.size());
        uint32_t stream = create(0, path.c_str(), 0, 0, 0x20000);
        EXPECT_NE(start(), 0);
        return stream;
    }

    // seconds of frames, taken in steps of a device buffer; wait: the decoder is waited for.
    std::vector<int16_t> Pull(double seconds, bool wait = true)
    {
        std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate) * 2);
        for (size_t done = 0; done < samples.size() / 2; done += 1024) {
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(1024, samples.size() / 2 - done));
            pull(samples.data() + done * 2, count, wait ? 1 : 0);
        }
        return samples;
    }

    static size_t Loud(const std::vector<int16_t>& samples, size_t from = 0)
    {
        size_t count = 0;
        for (size_t i = from; i < samples.size(); ++i) count += samples[i] > 64 || samples[i] < -64;
        return count;
    }

    ScratchDirectory temp;
    void* handle = nullptr;
    AudioInitFn init = nullptr;
    AudioStreamCreateFileFn create = nullptr;
    AudioStartFn start = nullptr;
    AudioStreamPlayFn play = nullptr;
    AudioChannelSetPositionFn setPosition = nullptr;
    AudioFreeFn freeAll = nullptr;
    AudioLibraryPullFn pull = nullptr;
};

TEST_F(PulledAudioTest, ToneComesOutAtItsPitchAndLengthWithoutGaps)
{
    // Two seconds: more than the library's ring of 65 536 frames holds, so decoding fills it up and wraps around.
    const uint32_t stream = Open(EncodeToneMp3(kRate, 2, {{440, 2.0}}));
    ASSERT_NE(stream, 0u);
    ASSERT_NE(play(stream, 0, 0), 0);
    std::vector<int16_t> samples = Pull(2.6);
    ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
    EXPECT_LT(tone.firstLoudFrame, 64u);  // from the first frame taken
    EXPECT_NEAR(tone.frequency, 440, 2);
    EXPECT_NEAR(tone.Seconds(kRate), 2.0, 0.01);
    EXPECT_LT(tone.longestQuietRun, 4u);
    for (size_t i = 0; i < samples.size(); i += 2)
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;  // the same tone on both sides
}

TEST_F(PulledAudioTest, StartAtALaterTimeSkipsTheBeginning)
{
    const uint32_t stream = Open(EncodeToneMp3(kRate, 2, {{440, 0.5}, {880, 0.5}}));
    ASSERT_NE(setPosition(stream, uint64_t(600) * kRate / 1000 * 4), 0);
    ASSERT_NE(play(stream, 0, 0), 0);
    std::vector<int16_t> samples = Pull(1.0);
    ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
    EXPECT_NEAR(tone.frequency, 880, 4);
    EXPECT_NEAR(tone.Seconds(kRate), 0.4, 0.01);
}

// A device that takes frames faster than they are decoded (here: eight seconds at once, right after the start)
// hears silence where the decoder was behind, and then the music goes on from where the device's clock is, not
// from where it broke off: one second of 440 Hz is left before the two seconds of 880 Hz that begin at nine.
TEST_F(PulledAudioTest, AfterAStallTheToneGoesOnFromWhereTheClockIs)
{
    const uint32_t stream = Open(EncodeToneMp3(kRate, 2, {{440, 9.0}, {880, 2.0}}));
    ASSERT_NE(play(stream, 0, 0), 0);
    std::vector<int16_t> stalled(size_t(8) * kRate * 2);
    const uint32_t delivered = pull(stalled.data(), static_cast<uint32_t>(stalled.size() / 2), 0);
    ASSERT_LT(delivered, stalled.size() / 2) << "the decoder kept up with eight seconds taken at once";
    EXPECT_GT(delivered, 0u);

    std::vector<int16_t> after = Pull(3.5);
    const ToneMeasure first = MeasureTone(after.data(), kRate * 9 / 10, kRate);
    const ToneMeasure second = MeasureTone(after.data() + size_t(kRate) * 11 / 10 * 2, kRate * 8 / 10, kRate);
    EXPECT_LT(first.firstLoudFrame, 64u) << "silence after the stall";
    EXPECT_LT(first.longestQuietRun, 4u);
    EXPECT_NEAR(first.frequency, 440, 3);
    EXPECT_NEAR(second.frequency, 880, 4);
    const ToneMeasure all = MeasureTone(after.data(), after.size() / 2, kRate);
    EXPECT_NEAR(all.Seconds(kRate), 3.0, 0.01) << "the soundtrack ends when the clock says";
}

// Three runs in one process, the library freed in between: a short tone played to its end and past it (silence
// after the tone), a soundtrack that is no MP3 (silence), and the tone again.
TEST_F(PulledAudioTest, RunsAgainInTheSameProcessAndEndsInSilence)
{
    for (int run = 0; run < 3; ++run) {
        const bool mp3 = run != 1;
        const uint32_t stream = Open(mp3 ? EncodeToneMp3(kRate, 2, {{440, 0.3}}) : std::vector<uint8_t>(3000, 'x'));
        EXPECT_EQ(stream != 0, mp3);
        play(stream, 0, 0);
        std::vector<int16_t> samples = Pull(0.9);
        if (mp3) {
            const ToneMeasure tone = MeasureTone(samples.data(), samples.size() / 2, kRate);
            EXPECT_NEAR(tone.Seconds(kRate), 0.3, 0.01) << "run " << run;
            // The decoder's ringing fades within milliseconds; from 10 ms after the tone everything is silent.
            EXPECT_EQ(Loud(samples, (tone.lastLoudFrame + kRate / 100) * 2), 0u) << "sound after the soundtrack's end";
        } else {
            EXPECT_EQ(Loud(samples), 0u);
        }
        EXPECT_NE(freeAll(), 0);
    }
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
    session.ShutDown();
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
        session.ShutDown();
        EXPECT_TRUE(temp.FilesStartingWith("").empty());
    }
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    Play(1, tone);
    EXPECT_EQ(boxes.size(), 2u);
    session.ShutDown();
    EXPECT_TRUE(temp.FilesStartingWith("").empty());
}

// A run without sound opens no device, not even after one that had sound.
TEST_F(AudioLibraryTest, RunWithoutSoundOpensNoDevice)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording.c_str());
    Play(1, EncodeToneMp3(kRate, 2, {{440, 0.3}}));
    session.ShutDown();
    std::remove(recording.c_str());
    Play(0, EncodeToneMp3(kRate, 2, {{440, 0.3}}));
    EXPECT_TRUE(boxes.empty());
    session.ShutDown();
    EXPECT_FALSE(std::ifstream(recording).good()) << "a device was opened for a run without sound";
    EXPECT_TRUE(temp.FilesStartingWith("tavi").empty());
}

}  // namespace
