// The soundtrack as a WAV file (44100 Hz, stereo, 16-bit) for recordings of the show.
#pragma once

#include <cstdint>
#include <string>

// Decodes the MP3 bytes and writes `frameCount` stereo frames of them from frame `firstFrame` on (fewer where the
// soundtrack ends first) as a WAV file at path, through a temporary file beside it that replaces path only when
// complete. False with error set on failure;
// nothing is left behind then; `unreadable`, when given, tells a soundtrack that cannot be decoded from a file that
// cannot be written.
bool WriteSoundtrackWav(const uint8_t* mp3, uint32_t size, const std::string& path, std::string& error,
                        bool* unreadable = nullptr, uint64_t firstFrame = 0, uint64_t frameCount = UINT64_MAX);
