// The audio library's calls in a page: WebAudio plays the soundtrack the browser's own decoder decoded
// (web/library.js). The silent device answers every call and plays nothing.
#include "soundlib/AudioLibrary.h"

#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
// The page's side (web/library.js): 1 when an audio context could be made.
int32_t velum_audio_open();
// Hands the MP3 bytes to the browser's decoder; decoding goes on after the call returns.
void velum_audio_load(const uint8_t* bytes, uint32_t size);
void velum_audio_resume();
// Plays the soundtrack from `seconds` in, now (or, while it is still being decoded, from where it would be
// by the time decoding ends).
void velum_audio_play(double seconds);
void velum_audio_close();
}

namespace {

constexpr uint32_t kStream = 1;  // the one stream there can be

struct Device {
    bool open = false;
    bool silent = false;
    uint32_t frequency = 44100;
    bool loaded = false;
    uint64_t position = 0;  // bytes of 16-bit stereo frames
} device;

// An MP3 stream starts with an ID3 tag or a frame header's sync bits.
bool LooksLikeMp3(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

bool ReadWhole(const char* path, uint32_t offset, uint32_t length, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((length == 0 || bytes.size() < length) && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (length && bytes.size() > length) bytes.resize(length);
    return true;
}

}  // namespace

extern "C" {

int32_t BASS_Init(int32_t deviceNumber, uint32_t frequency, uint32_t, void*)
{
    if (device.open || frequency == 0) return 0;
    if (deviceNumber == AUDIO_DEVICE_SILENT) {
        device = Device{};
        device.silent = true;
    } else if (deviceNumber == AUDIO_DEVICE_DEFAULT && velum_audio_open()) {
        device = Device{};
    } else {
        return 0;
    }
    device.open = true;
    device.frequency = frequency;
    return 1;
}

uint32_t BASS_StreamCreateFile(int32_t memory, const void* file, uint32_t offset, uint32_t length, uint32_t)
{
    if (!device.open || !file || device.loaded) return 0;
    std::vector<uint8_t> bytes;
    if (memory) {
        const uint8_t* start = static_cast<const uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
    } else if (!ReadWhole(static_cast<const char*>(file), offset, length, bytes)) {
        return 0;
    }
    if (!LooksLikeMp3(bytes)) return 0;
    if (!device.silent) velum_audio_load(bytes.data(), static_cast<uint32_t>(bytes.size()));
    device.loaded = true;
    device.position = 0;
    return kStream;
}

int32_t BASS_Start(void)
{
    if (!device.open) return 0;
    if (!device.silent) velum_audio_resume();
    return 1;
}

int32_t BASS_StreamPlay(uint32_t stream, int32_t, uint32_t)
{
    if (!device.open || stream != kStream || !device.loaded) return 0;
    if (!device.silent) velum_audio_play(static_cast<double>(device.position / 4) / device.frequency);
    return 1;
}

int32_t BASS_ChannelSetPosition(uint32_t stream, uint64_t position)
{
    if (!device.open || stream != kStream || !device.loaded) return 0;
    device.position = position;
    return 1;
}

int32_t BASS_Free(void)
{
    if (!device.open) return 0;
    if (!device.silent) velum_audio_close();
    device = Device{};
    return 1;
}

}  // extern "C"
