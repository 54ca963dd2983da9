// The audio phases of start-up and the audio shutdown steps, over the audio library the program carries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PackArchive;

namespace audio {

// Shows a message box with no owner window: text, caption.
using MessageBoxFn = std::function<void(const char* text, const char* caption)>;

// Start-up phase 2: writes the carried library to a new "tavi" temporary file, loads it and binds
// its entry points. On failure shows the binding's own message box, removes the file it wrote and
// returns false; the caller then ends the program with a non-zero status.
bool BindLibrary(const MessageBoxFn& box);

// Start-up phase 3: soundOption non-zero tries the real device first (one warning box when it
// fails), then the silent device. Returns false with fatalMessage set when the silent device fails.
bool OpenSoundDevice(int32_t soundOption, const MessageBoxFn& box, std::string& fatalMessage);

// Start-up phase 5: extracts "velum.mp3" from the archive to a "tavi" temporary file, creates the
// stream and starts the output. Returns false with fatalMessage set on failure.
bool PrepareSoundtrack(PackArchive& archive, std::string& fatalMessage);

// Start-up phase 25: the soundtrack plays from its beginning, now.
void StartSoundtrack();

// The first steps of ShutDown: when bound, frees and unbinds the library; always deletes the
// soundtrack's temporary file. Safe to call more than once.
void ShutDownAudio();

}  // namespace audio
