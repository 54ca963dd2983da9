// The audio phases of start-up and the audio shutdown steps.
#include "sound/AudioPhases.h"

#include "platform/TempFile.h"
#include "sound/SoundLibrary.h"
#include "storage/PackArchive.h"

#include <cstdio>

namespace audio {
namespace {

constexpr uint32_t kFrequency = 44100;
constexpr uint32_t kStreamFlags = 0x20000;

SoundLibrary soundLibrary;
bool audioBound = false;
platform::TempFile musicFile;
uint32_t musicStream = 0;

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
    if (audioBound && soundOption != 0) {
        if (soundLibrary.init(AUDIO_DEVICE_DEFAULT, kFrequency, 0, nullptr) != 0) return true;
        box("Can't initialize sound device !!\nSorry no sound for you.", "Error");
    }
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

bool PrepareSoundtrack(const ReadEntryFn& readEntry, std::string& fatalMessage)
{
    bool created = musicFile.Create("tavi");
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> soundtrack = readEntry("velum.mp3", size);
    if (!soundtrack) {
        musicFile.Remove();
        fatalMessage = "Tpack2: File reading error";
        return false;
    }
    if (!created || !musicFile.Write(soundtrack.get(), size) || !musicFile.Close()) {
        musicFile.Remove();
        fatalMessage = "Error: Can't write the musik";
        return false;
    }
    if (!audioBound) {
        fatalMessage = "Can't initialize sound system";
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
    if (audioBound) {
        soundLibrary.free();
        soundLibrary.Unbind();
        audioBound = false;
    }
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
