// The show's soundtrack, composed by our own synthesizer: rendered to 44100 Hz stereo and encoded as MP3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the soundtrack's entry: the whole soundtrack rendered and encoded at 192 kbit/s. The same bytes
// on every run. False with `error` set on failure.
bool ComposeSoundtrackMp3(std::vector<uint8_t>& mp3, std::string& error);

namespace music {

constexpr int32_t kSoundtrackRate = 44100;
constexpr int32_t kSoundtrackKbps = 192;

// The whole soundtrack as interleaved stereo 16-bit frames at kSoundtrackRate. The same samples on
// every run.
bool RenderSoundtrackPcm(std::vector<int16_t>& pcm, std::string& error);

// Constant-bit-rate MP3 of interleaved stereo frames at kSoundtrackRate, with a LAME info tag
// that tells gapless decoders the encoder delay and padding, and no ID3 tag.
bool EncodeMp3(const std::vector<int16_t>& pcm, int32_t kbps, std::vector<uint8_t>& mp3, std::string& error);

// A 16-bit stereo PCM WAV file at kSoundtrackRate, for listening. Replaces the file only when complete;
// on failure nothing is left behind.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& pcm, std::string& error);
constexpr uint64_t WavFileBytes(uint64_t frames)
{
    return 44 + frames * 4;
}

}  // namespace music
