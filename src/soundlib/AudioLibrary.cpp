// The audio library: MP3 streams decoded by a feeder thread each into a ring, mixed by SDL's audio callback (or
// taken by the caller on the pulled device).
#define AUDIO_LIBRARY_EXPORT __attribute__((visibility("default")))
#include "soundlib/AudioLibrary.h"

#include "soundlib/Mp3Decoder.h"
#include "soundlib/PcmRing.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kRingFrames = size_t(1) << 16;  // 1.5 s at 44100 Hz: how far decoding runs ahead
constexpr size_t kChunkFrames = 2048;            // decoded per step of a feeder
constexpr size_t kPrefillFrames = 8192;          // decoded before a stream starts, so it starts at once
constexpr uint16_t kDeviceFrames = 1024;         // the device's buffer: 23 ms at 44100 Hz

// Holds the audio callback off while the stream list or a stream's play state changes.
class CallbackLock {
public:
    explicit CallbackLock(SDL_AudioDeviceID device) : device(device)
    {
        if (device != 0) SDL_LockAudioDevice(device);
    }
    ~CallbackLock()
    {
        if (device != 0) SDL_UnlockAudioDevice(device);
    }

private:
    SDL_AudioDeviceID device;
};

class Stream {
public:
    Stream(std::string path, const uint8_t* memory, uint32_t offset, uint32_t length)
        : path(std::move(path)), memory(memory), offset(offset), length(length)
    { }
    ~Stream() { Stop(0); }

    // Opens a new decoder at the beginning of the MP3 data.
    bool OpenDecoder(int32_t rate)
    {
        Mp3Decoder::Source source = memory != nullptr ? MemorySource(memory + offset, length) : FileSource();
        return source && decoder.Open(std::move(source), rate);
    }

    // Starts playing from startFrame: decodes the first frames here, the rest on the feeder thread. Without
    // decode (the silent device) nothing is decoded.
    bool Play(SDL_AudioDeviceID device, bool decode, int32_t rate)
    {
        Stop(device);
        if (!decode) {
            playing = true;
            return true;
        }
        if (!OpenDecoder(rate)) return false;
        decoder.Skip(startFrame);
        ring.Clear();
        int16_t buffer[kChunkFrames * 2];
        bool more = true;
        while (more && ring.Available() < kPrefillFrames) {
            size_t got = decoder.Read(buffer, kChunkFrames);
            ring.Push(buffer, got);
            more = got == kChunkFrames;
        }
        stopping = false;
        owed = 0;
        ended.store(!more, std::memory_order_release);
        if (more) feeder = std::thread(&Stream::Feed, this);
        CallbackLock lock(device);
        playing = true;
        return true;
    }

    void Stop(SDL_AudioDeviceID device)
    {
        {
            CallbackLock lock(device);
            playing = false;
        }
        if (feeder.joinable()) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                stopping = true;
            }
            wake.notify_all();
            feeder.join();
        }
        decoder.Close();
    }

    // Adds this stream's next frames into the device's samples (called by the audio callback, or by the caller of
    // the pulled device); returns how many it had. When the decoder is behind, the device's clock runs on: the
    // frames missed are silence now and are skipped once decoded, so the stream stays where the clock is. wait
    // waits for the decoder instead.
    size_t MixInto(int16_t* samples, size_t frameCount, bool wait)
    {
        while (owed > 0) {
            owed -= ring.Drop(owed);
            if (owed == 0) break;
            if (Over()) {
                owed = 0;
                break;
            }
            if (!wait) break;
            WaitForDecoder();
        }
        int16_t part[512 * 2];
        size_t done = 0;
        while (done < frameCount) {
            size_t want = std::min<size_t>(512, frameCount - done);
            size_t got = owed == 0 ? ring.Pop(part, want) : 0;
            for (size_t i = 0; i < got * 2; ++i) {
                int32_t sum = samples[done * 2 + i] + part[i];
                samples[done * 2 + i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
            }
            done += got;
            if (got == want) continue;
            if (Over()) break;  // the stream has ended: silence
            if (wait) {
                WaitForDecoder();
                continue;
            }
            owed += frameCount - done;  // the decoder is behind: silence, skipped later
            break;
        }
        return done;
    }

    bool IsPlaying() const { return playing; }

    uint64_t startFrame = 0;

private:
    // Every frame decoded has been taken.
    bool Over() const { return ended.load(std::memory_order_acquire) && ring.Available() == 0; }

    static void WaitForDecoder() { std::this_thread::sleep_for(std::chrono::microseconds(500)); }

    Mp3Decoder::Source FileSource() const
    {
        std::shared_ptr<FILE> file(std::fopen(path.c_str(), "rb"), [](FILE* f) {
            if (f != nullptr) std::fclose(f);
        });
        if (!file || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return nullptr;
        auto left = std::make_shared<uint64_t>(length != 0 ? length : UINT64_MAX);
        return [file, left](uint8_t* buffer, size_t capacity) {
            size_t count = std::fread(buffer, 1, static_cast<size_t>(std::min<uint64_t>(capacity, *left)), file.get());
            *left -= count;
            return count;
        };
    }

    void Feed()
    {
        int16_t buffer[kChunkFrames * 2];
        std::unique_lock<std::mutex> guard(mutex);
        while (!stopping) {
            if (ring.Free() < kChunkFrames) {
                wake.wait_for(guard, std::chrono::milliseconds(5));
                continue;
            }
            guard.unlock();
            size_t got = decoder.Read(buffer, kChunkFrames);
            ring.Push(buffer, got);
            guard.lock();
            if (got < kChunkFrames) {  // the end of the stream
                ended.store(true, std::memory_order_release);
                break;
            }
        }
    }

    std::string path;
    const uint8_t* memory;
    uint32_t offset;
    uint32_t length;
    Mp3Decoder decoder;
    PcmRing ring{kRingFrames};
    std::thread feeder;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool playing = false;            // changed only under the callback lock
    std::atomic<bool> ended{false};  // the decoder has pushed its last frames
    size_t owed = 0;                 // frames the clock ran past before they were decoded (the mixing side alone)
};

struct Library {
    bool ready = false;
    bool pulled = false;           // the pulled device: streams decode, the caller takes the frames
    SDL_AudioDeviceID device = 0;  // 0 for the silent and the pulled device
    // After a device that would not open, SDL's audio system stays up until Free: shutting it down waits for
    // SDL's device-watching thread to wake, up to a tenth of a second that start-up would spend doing nothing.
    bool audioSystemUp = false;
    int32_t rate = 44100;
    std::vector<std::unique_ptr<Stream>> streams;  // handle n is streams[n - 1]

    ~Library() { Free(); }

    bool Free()
    {
        const bool wasReady = ready;
        SDL_AudioDeviceID closing = device;
        device = 0;
        if (closing != 0) SDL_CloseAudioDevice(closing);  // returns once the callback has finished
        if (audioSystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSystemUp = false;
        if (!wasReady) return false;
        streams.clear();
        ready = false;
        pulled = false;
        return true;
    }

    Stream* Find(uint32_t handle) const
    {
        return ready && handle >= 1 && handle <= streams.size() ? streams[handle - 1].get() : nullptr;
    }
};

Library library;

void SDLCALL MixStreams(void*, Uint8* bytes, int byteCount)
{
    std::fill(bytes, bytes + byteCount, 0);
    int16_t* samples = reinterpret_cast<int16_t*>(bytes);
    for (const std::unique_ptr<Stream>& stream : library.streams) {
        if (stream->IsPlaying()) stream->MixInto(samples, static_cast<size_t>(byteCount) / 4, false);
    }
}

}  // namespace

extern "C" {

int32_t BASS_Init(int32_t device, uint32_t frequency, uint32_t, void*)
{
    if (library.ready) return 0;
    int32_t rate = frequency == 0 ? 44100 : static_cast<int32_t>(std::min<uint32_t>(frequency, 1000000));
    if (rate < 8000 || rate > 192000) return 0;
    library.rate = rate;
    if (device == AUDIO_DEVICE_SILENT || device == AUDIO_DEVICE_PULLED) {
        library.ready = true;
        library.pulled = device == AUDIO_DEVICE_PULLED;
        return 1;
    }
    if (device != AUDIO_DEVICE_DEFAULT) return 0;
    if (!library.audioSystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        library.audioSystemUp = true;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = MixStreams;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts when the device differs
    if (id == 0) return 0;  // the audio system stays up until Free (see audioSystemUp)
    library.device = id;
    library.ready = true;
    return 1;
}

uint32_t BASS_StreamCreateFile(int32_t memory, const void* file, uint32_t offset, uint32_t length, uint32_t)
{
    if (!library.ready || file == nullptr || (memory != 0 && length == 0)) return 0;
    std::unique_ptr<Stream> stream;
    if (memory != 0)
        stream = std::make_unique<Stream>(std::string(), static_cast<const uint8_t*>(file), offset, length);
    else
        stream = std::make_unique<Stream>(static_cast<const char*>(file), nullptr, offset, length);
    if (!stream->OpenDecoder(library.rate)) return 0;
    stream->Stop(0);
    CallbackLock lock(library.device);
    library.streams.push_back(std::move(stream));
    return static_cast<uint32_t>(library.streams.size());
}

int32_t BASS_Start(void)
{
    if (!library.ready) return 0;
    if (library.device != 0) SDL_PauseAudioDevice(library.device, 0);
    return 1;
}

int32_t BASS_StreamPlay(uint32_t handle, int32_t, uint32_t)
{
    Stream* stream = library.Find(handle);
    const bool decode = library.device != 0 || library.pulled;
    return stream != nullptr && stream->Play(library.device, decode, library.rate) ? 1 : 0;
}

int32_t BASS_ChannelSetPosition(uint32_t handle, uint64_t position)
{
    Stream* stream = library.Find(handle);
    if (stream == nullptr) return 0;
    stream->startFrame = position / 4;
    return stream->IsPlaying() ? BASS_StreamPlay(handle, 0, 0) : 1;
}

int32_t BASS_Free(void)
{
    return library.Free() ? 1 : 0;
}

uint32_t AudioLibraryPull(int16_t* samples, uint32_t frameCount, int32_t wait)
{
    if (!library.ready || !library.pulled || samples == nullptr) return 0;
    std::fill(samples, samples + size_t(frameCount) * 2, int16_t(0));
    size_t most = 0;
    for (const std::unique_ptr<Stream>& stream : library.streams) {
        if (stream->IsPlaying()) most = std::max(most, stream->MixInto(samples, frameCount, wait != 0));
    }
    return static_cast<uint32_t>(most);
}

}  // extern "C"
