// The audio phases of start-up and the audio shutdown steps, over the audio library the program carries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PackArchive;

namespace audio {

// Shows a message box with no owner window: text, caption.
using MessageBoxFn = std::function<void(const char* text, const char* caption)>;

// Reads an archive entry (PackArchive::ReadFile's shape: null when missing).
using ReadEntryFn = std::function<std::unique_ptr<uint8_t[]>(const char* name, uint32_t& size)>;

// The audio of one run of the show: the carried library bound, the device, the soundtrack's file and stream, and
// the soundtrack's extraction begun ahead. Its end (ShutDown, or the destructor) leaves no file and no thread.
class AudioSession {
public:
    AudioSession();
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Start-up phase 2: writes the carried library to a new "tavi" temporary file, loads it and binds
    // its entry points. On failure shows the binding's own message box, removes the file it wrote and
    // returns false; the caller then ends the program with a non-zero status.
    bool BindLibrary(const MessageBoxFn& box);

    // Start-up phase 3: soundOption non-zero tries the real device first (one warning box when it
    // fails), then the silent device. Returns false with fatalMessage set when the silent device fails.
    bool OpenSoundDevice(int32_t soundOption, const MessageBoxFn& box, std::string& fatalMessage);

    // Start-up phase 5: extracts the soundtrack's entry from the archive to a "tavi" temporary file, creates the
    // stream and starts the output. Returns false with fatalMessage set on failure, the temporary
    // file already deleted. A soundtrack the library cannot decode is no failure: the show goes on silently; nor is
    // a file that cannot be written while the device plays nothing (sound off, or no real device).
    bool PrepareSoundtrack(PackArchive& archive, std::string& fatalMessage);
    // The same over any reader of archive entries.
    bool PrepareSoundtrack(const ReadEntryFn& readEntry, std::string& fatalMessage);

    // Phase 5's extraction begun ahead on a thread of its own (before the display system starts, say); phase 5
    // then takes up what it did and reports it there. Nothing when it was begun already; phase 5 does it all when
    // no thread can be started. ShutDown waits for it.
    void BeginSoundtrackAhead(const ReadEntryFn& readEntry);

    // Start-up phase 25: the soundtrack plays from its beginning, now.
    void StartSoundtrack();
    // The same, with the soundtrack already at startMilliseconds (a show started at a later demo time).
    void StartSoundtrackAt(uint32_t startMilliseconds);

    // The first steps of ShutDown: when bound, frees and unbinds the library; always deletes the
    // soundtrack's temporary file. Safe to call more than once; the session may be used again afterwards.
    void ShutDown();

    // The temporary files while they exist (empty otherwise): the library's and the soundtrack's.
    const std::string& LibraryTempPath() const;
    const std::string& SoundtrackTempPath() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace audio
