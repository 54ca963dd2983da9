// Streaming MP3 → WAV: decoded a block at a time, the sizes in the header filled in at the end.
#include "sound/SoundtrackWav.h"

#include "platform/TempFile.h"
#include "soundlib/Mp3Decoder.h"

#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr uint32_t kFrameBytes = 4;      // stereo, 16 bits a sample
constexpr uint32_t kHeaderBytes = 44;

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// The canonical 44-byte header of PCM data of dataBytes bytes.
void FillHeader(uint8_t* header, uint32_t dataBytes)
{
    const uint8_t tags[] = "RIFF----WAVEfmt ";
    for (int i = 0; i < 16; ++i)
        header[i] = tags[i];
    Put32(header + 4, 36 + dataBytes);
    Put32(header + 16, 16);                    // fmt chunk size
    Put16(header + 20, 1);                     // PCM
    Put16(header + 22, 2);                     // channels
    Put32(header + 24, kRate);
    Put32(header + 28, kRate * kFrameBytes);   // bytes a second
    Put16(header + 32, kFrameBytes);           // block align
    Put16(header + 34, 16);                    // bits a sample
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    Put32(header + 40, dataBytes);
}

std::string Directory(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WriteSoundtrackWav(const uint8_t* mp3, uint32_t size, const std::string& path, std::string& error)
{
    Mp3Decoder decoder;
    if (mp3 == nullptr || !decoder.Open(MemorySource(mp3, size), kRate)) {
        error = "the soundtrack cannot be decoded: " + (mp3 == nullptr ? std::string("no data") : decoder.errorText);
        return false;
    }
    platform::TempFile file;
    if (!file.Create(("." + FileName(path) + ".").c_str(), Directory(path))) {
        error = file.errorText;
        return false;
    }
    uint8_t header[kHeaderBytes];
    FillHeader(header, 0);
    if (!file.Write(header, kHeaderBytes)) {
        error = file.errorText;
        return false;
    }
    std::vector<int16_t> block(8192 * 2);
    uint64_t dataBytes = 0;
    for (;;) {
        size_t frames = decoder.Read(block.data(), 8192);
        if (!decoder.errorText.empty()) {
            error = "the soundtrack cannot be decoded: " + decoder.errorText;
            return false;
        }
        if (frames == 0)
            break;
        dataBytes += frames * kFrameBytes;
        if (dataBytes > UINT32_MAX - 36) {
            error = "the soundtrack is too long for a WAV file";
            return false;
        }
        for (size_t i = 0; i < frames * 2; ++i)   // WAV samples are little-endian
            Put16(reinterpret_cast<uint8_t*>(&block[i]), static_cast<uint16_t>(block[i]));
        if (!file.Write(block.data(), frames * kFrameBytes)) {
            error = file.errorText;
            return false;
        }
    }
    FillHeader(header, static_cast<uint32_t>(dataBytes));
    if (!file.WriteAt(0, header, kHeaderBytes) || !file.Keep(path)) {
        error = file.errorText;
        return false;
    }
    return true;
}
