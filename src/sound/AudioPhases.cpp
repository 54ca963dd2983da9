// The audio phases of start-up and the audio shutdown steps.
#include "sound/AudioPhases.h"

#include "platform/TempFile.h"
#include "sound/SoundLibrary.h"
#include "storage/PackArchive.h"

#include <cstdio>
#include <new>
#include <system_error>
#include <thread>

namespace audio {
namespace {

constexpr uint32_t kFrequency = 44100;
constexpr uint32_t kStreamFlags = 0x20000;

SoundLibrary soundLibrary;
bool audioBound = false;
bool silentDevice = false;  // the device opened plays nothing: the soundtrack needs no file
platform::TempFile musicFile;
uint32_t musicStream = 0;

// The soundtrack written to its temporary file: whether the file was made, the entry found and all of it written
// (with the reason when not), or memory ran out on the way.
struct Extraction {
    bool created = false;
    bool found = false;
    bool written = false;
    bool outOfMemory = false;
    std::string failure;
};

Extraction Extract(const ReadEntryFn& readEntry)
{
    Extraction done;
    try {
        done.created = musicFile.Create("tavi");
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> soundtrack = readEntry("velum.mp3", size);
        done.found = soundtrack != nullptr;
        done.written = done.found && done.created && musicFile.Write(soundtrack.get(), size) && musicFile.Close();
        if (!done.written) done.failure = musicFile.errorText;
    } catch (const std::bad_alloc&) {
        done.outOfMemory = true;  // handed on to the main thread at phase 5
    }
    return done;
}

// An extraction begun ahead on a thread of its own; phase 5 takes up what it did. Waited for before the
// soundtrack's file goes, however the program ends.
struct ExtractionAhead {
    std::thread thread;
    Extraction done;
    ~ExtractionAhead() { Join(); }
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
} extractionAhead;

}  // namespace

bool BindLibrary(const MessageBoxFn& box)
{
    std::string failure;
    if (!soundLibrary.Bind(failure)) {
        box(failure.c_str(), "Error");
        return false;
    }
    audioBound = true;
    return true;
}

bool OpenSoundDevice(int32_t soundOption, const MessageBoxFn& box, std::string& fatalMessage)
{
    silentDevice = false;
    if (audioBound && soundOption != 0) {
        if (soundLibrary.init(AUDIO_DEVICE_DEFAULT, kFrequency, 0, nullptr) != 0) return true;
        box("Can't initialize sound device !!\nSorry no sound for you.", "Error");
    }
    silentDevice = true;
    if (!audioBound || soundLibrary.init(AUDIO_DEVICE_SILENT, kFrequency, 0, nullptr) == 0) {
        fatalMessage = "Can't initialize sound system";
        return false;
    }
    return true;
}

bool PrepareSoundtrack(PackArchive& archive, std::string& fatalMessage)
{
    return PrepareSoundtrack([&archive](const char* name, uint32_t& size) { return archive.ReadFile(name, size); },
                             fatalMessage);
}

void BeginSoundtrackAhead(const ReadEntryFn& readEntry)
{
    if (extractionAhead.thread.joinable()) return;
    try {
        extractionAhead.thread = std::thread([readEntry] { extractionAhead.done = Extract(readEntry); });
    } catch (const std::system_error&) {
        // no second thread: phase 5 extracts it
    }
}

bool PrepareSoundtrack(const ReadEntryFn& readEntry, std::string& fatalMessage)
{
    Extraction done;
    if (extractionAhead.thread.joinable()) {
        extractionAhead.Join();
        done = extractionAhead.done;
    } else {
        done = Extract(readEntry);
    }
    if (done.outOfMemory) {
        musicFile.Remove();
        throw std::bad_alloc();  // as if it had run out here
    }
    if (!done.found) {
        musicFile.Remove();
        fatalMessage = "Tpack2: File reading error";
        return false;
    }
    if (!audioBound) {
        musicFile.Remove();
        fatalMessage = "Can't initialize sound system";
        return false;
    }
    if (!done.written && silentDevice) {  // nothing is to be heard: the show needs no soundtrack file
        musicFile.Remove();
        soundLibrary.start();
        return true;
    }
    if (!done.written) {
        musicFile.Remove();
        std::fprintf(stderr, "velum: cannot write the soundtrack to a temporary file: %s\n",
                     done.failure.empty() ? "unknown reason" : done.failure.c_str());
        fatalMessage = "Error: Can't write the musik";
        return false;
    }
    musicStream = soundLibrary.streamCreateFile(0, musicFile.Path().c_str(), 0, 0, kStreamFlags);
    if (musicStream == 0)
        std::fprintf(stderr,
                     "velum: velum.mp3 is no MP3 stream the audio library can play; the show goes on silently\n");
    soundLibrary.start();
    return true;
}

void StartSoundtrack()
{
    if (audioBound) soundLibrary.streamPlay(musicStream, 0, 0);
}

void StartSoundtrackAt(uint32_t startMilliseconds)
{
    if (audioBound && startMilliseconds > 0 && soundLibrary.setPosition != nullptr)
        soundLibrary.setPosition(musicStream, uint64_t(startMilliseconds) * kFrequency / 1000 * 4);
    StartSoundtrack();
}

void ShutDownAudio()
{
    extractionAhead.Join();
    if (audioBound) {
        soundLibrary.free();
        soundLibrary.Unbind();
        audioBound = false;
    }
    silentDevice = false;
    musicStream = 0;
    musicFile.Remove();
}

const std::string& LibraryTempPath()
{
    return soundLibrary.LibraryPath();
}

const std::string& SoundtrackTempPath()
{
    return musicFile.Path();
}

}  // namespace audio
