// Streaming MP3 → WAV: decoded a block at a time, the sizes in the header filled in at the end.
#include "sound/SoundtrackWav.h"

#include "soundlib/Mp3Decoder.h"
#include "storage/ReplaceFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Decodes the MP3 in blocks and writes them behind a WAV header, so memory for the decoded sound
// stays at one block however long the soundtrack is. The header is written twice: first with zero
// sizes to hold its place, then over the same bytes once the data length is known. Header fields
// and samples both go through Put16, which stores the low byte first on any machine.
constexpr int32_t kRate = 44100;
constexpr uint32_t kFrameBytes = 4;  // stereo, 16 bits a sample
constexpr uint32_t kHeaderBytes = 44;

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// 0x12345678 is stored as 78 56 34 12.
void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// The canonical 44-byte header of PCM data of dataBytes bytes.
void FillHeader(uint8_t* header, uint32_t dataBytes)
{
    const uint8_t tags[] = "RIFF----WAVEfmt ";
    for (int i = 0; i < 16; ++i) header[i] = tags[i];
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data. One
    // second of sound, 176400 bytes, gives 176436.
    Put32(header + 4, 36 + dataBytes);
    Put32(header + 16, 16);  // fmt chunk size
    Put16(header + 20, 1);   // PCM
    Put16(header + 22, 2);   // channels
    Put32(header + 24, kRate);
    Put32(header + 28, kRate * kFrameBytes);  // bytes a second
    Put16(header + 32, kFrameBytes);          // block align
    Put16(header + 34, 16);                   // bits a sample
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    Put32(header + 40, dataBytes);
}

}  // namespace

bool WriteSoundtrackWav(const uint8_t* mp3, uint32_t size, const std::string& path, std::string& error,
                        bool* unreadable, uint64_t firstFrame, uint64_t frameCount)
{
    Mp3Decoder decoder;
    if (unreadable) *unreadable = false;
    if (mp3 == nullptr || !decoder.Open(MemorySource(mp3, size), kRate)) {
        if (unreadable) *unreadable = true;
        error = "the soundtrack cannot be decoded: " + (mp3 == nullptr ? std::string("no data") : decoder.errorText);
        return false;
    }
    // The decoder's own failures are told apart from the disk's.
    std::string decodeError;
    const bool written = WriteFileReplacing(
        path,
        [&](FILE* file) {
            uint8_t header[kHeaderBytes];
            FillHeader(header, 0);
            if (std::fwrite(header, 1, kHeaderBytes, file) != kHeaderBytes) return false;
            std::vector<int16_t> block(8192 * 2);
            uint64_t dataBytes = 0;
            decoder.Skip(firstFrame);
            // With the default frameCount the loop ends through the zero-frame read below, at the
            // end of the soundtrack.
            for (uint64_t left = frameCount; left > 0;) {
                // The minimum is taken in 64 bits before narrowing, so a huge `left` cannot be cut
                // short where size_t has 32 bits.
                size_t frames = decoder.Read(block.data(), static_cast<size_t>(std::min<uint64_t>(8192, left)));
                if (!decoder.errorText.empty()) {
                    decodeError = "the soundtrack cannot be decoded: " + decoder.errorText;
                    return false;
                }
                if (frames == 0) break;
                left -= frames;
                dataBytes += frames * kFrameBytes;
                // Keeps 36 + dataBytes within the header's 32-bit field; in steps of 4 bytes the
                // largest length accepted is 4294967256.
                if (dataBytes > UINT32_MAX - 36) {
                    decodeError = "the soundtrack is too long for a WAV file";
                    return false;
                }
                // Works in place: each sample is read by value before its two bytes are
                // overwritten.
                for (size_t i = 0; i < frames * 2; ++i)  // WAV samples are little-endian
                    Put16(reinterpret_cast<uint8_t*>(&block[i]), static_cast<uint16_t>(block[i]));
                if (std::fwrite(block.data(), 1, frames * kFrameBytes, file) != frames * kFrameBytes) return false;
            }
            FillHeader(header, static_cast<uint32_t>(dataBytes));
            return std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, kHeaderBytes, file) == kHeaderBytes;
        },
        error);
    // Replaces the text left by WriteFileReplacing, so the caller learns the decoding reason; a
    // soundtrack too long for WAV also counts as unreadable.
    if (!decodeError.empty()) {
        error = decodeError;
        if (unreadable) *unreadable = true;
    }
    return written;
}
