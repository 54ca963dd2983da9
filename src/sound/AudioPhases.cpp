// The audio phases of start-up and the audio shutdown steps.
#include "sound/AudioPhases.h"

#include "manifest/ShowManifest.h"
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

// The soundtrack written to its temporary file: whether the file was made, the entry found and all of it written
// (with the reason when not), or memory ran out on the way.
struct Extraction {
    bool created = false;
    bool found = false;
    bool written = false;
    bool outOfMemory = false;
    std::string failure;
};

Extraction Extract(platform::TempFile& musicFile, const ReadEntryFn& readEntry)
{
    Extraction done;
    try {
        done.created = musicFile.Create("tavi");
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> soundtrack = readEntry(manifest::EntryOf(manifest::Asset::Soundtrack).name, size);
        done.found = soundtrack != nullptr;
        done.written = done.found && done.created && musicFile.Write(soundtrack.get(), size) && musicFile.Close();
        if (!done.written) done.failure = musicFile.errorText;
    } catch (const std::bad_alloc&) {
        done.outOfMemory = true;  // handed on to the main thread at phase 5
    }
    return done;
}

// An extraction begun ahead on a thread of its own; phase 5 takes up what it did. Waited for before the
// soundtrack's file goes, however the run ends.
struct ExtractionAhead {
    std::thread thread;
    Extraction done;
    ~ExtractionAhead() { Join(); }
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
};

}  // namespace

struct AudioSession::State {
    SoundLibrary soundLibrary;
    bool audioBound = false;
    bool silentDevice = false;  // the device opened plays nothing: the soundtrack needs no file
    platform::TempFile musicFile;
    uint32_t musicStream = 0;
    ExtractionAhead extractionAhead;  // last: joined before the file it writes goes
};

AudioSession::AudioSession() : state(new State) { }

AudioSession::~AudioSession()
{
    ShutDown();
}

bool AudioSession::BindLibrary(const MessageBoxFn& box)
{
    std::string failure;
    if (!state->soundLibrary.Bind(failure)) {
        box(failure.c_str(), "Error");
        return false;
    }
    state->audioBound = true;
    return true;
}

bool AudioSession::OpenSoundDevice(int32_t soundOption, const MessageBoxFn& box, std::string& fatalMessage)
{
    state->silentDevice = false;
    if (state->audioBound && soundOption != 0) {
        if (state->soundLibrary.init(AUDIO_DEVICE_DEFAULT, kFrequency, 0, nullptr) != 0) return true;
        box("Can't initialize sound device !!\nSorry no sound for you.", "Error");
    }
    state->silentDevice = true;
    if (!state->audioBound || state->soundLibrary.init(AUDIO_DEVICE_SILENT, kFrequency, 0, nullptr) == 0) {
        fatalMessage = "Can't initialize sound system";
        return false;
    }
    return true;
}

bool AudioSession::PrepareSoundtrack(PackArchive& archive, std::string& fatalMessage)
{
    return PrepareSoundtrack([&archive](const char* name, uint32_t& size) { return archive.ReadFile(name, size); },
                             fatalMessage);
}

void AudioSession::BeginSoundtrackAhead(const ReadEntryFn& readEntry)
{
    if (state->extractionAhead.thread.joinable()) return;
    try {
        State* s = state.get();
        s->extractionAhead.thread =
            std::thread([s, readEntry] { s->extractionAhead.done = Extract(s->musicFile, readEntry); });
    } catch (const std::system_error&) {
        // no second thread: phase 5 extracts it
    }
}

bool AudioSession::PrepareSoundtrack(const ReadEntryFn& readEntry, std::string& fatalMessage)
{
    Extraction done;
    if (state->extractionAhead.thread.joinable()) {
        state->extractionAhead.Join();
        done = state->extractionAhead.done;
    } else {
        done = Extract(state->musicFile, readEntry);
    }
    if (done.outOfMemory) {
        state->musicFile.Remove();
        throw std::bad_alloc();  // as if it had run out here
    }
    if (!done.found) {
        state->musicFile.Remove();
        fatalMessage = "Tpack2: File reading error";
        return false;
    }
    if (!state->audioBound) {
        state->musicFile.Remove();
        fatalMessage = "Can't initialize sound system";
        return false;
    }
    if (!done.written && state->silentDevice) {  // nothing is to be heard: the show needs no soundtrack file
        state->musicFile.Remove();
        state->soundLibrary.start();
        return true;
    }
    if (!done.written) {
        state->musicFile.Remove();
        std::fprintf(stderr, "velum: cannot write the soundtrack to a temporary file: %s\n",
                     done.failure.empty() ? "unknown reason" : done.failure.c_str());
        fatalMessage = "Error: Can't write the musik";
        return false;
    }
    state->musicStream = state->soundLibrary.streamCreateFile(0, state->musicFile.Path().c_str(), 0, 0, kStreamFlags);
    if (state->musicStream == 0)
        std::fprintf(stderr, "velum: %s is no MP3 stream the audio library can play; the show goes on silently\n",
                     manifest::EntryOf(manifest::Asset::Soundtrack).name);
    state->soundLibrary.start();
    return true;
}

void AudioSession::StartSoundtrack()
{
    if (state->audioBound) state->soundLibrary.streamPlay(state->musicStream, 0, 0);
}

void AudioSession::StartSoundtrackAt(uint32_t startMilliseconds)
{
    if (state->audioBound && startMilliseconds > 0 && state->soundLibrary.setPosition != nullptr)
        state->soundLibrary.setPosition(state->musicStream, uint64_t(startMilliseconds) * kFrequency / 1000 * 4);
    StartSoundtrack();
}

void AudioSession::ShutDown()
{
    state->extractionAhead.Join();
    if (state->audioBound) {
        state->soundLibrary.free();
        state->soundLibrary.Unbind();
        state->audioBound = false;
    }
    state->silentDevice = false;
    state->musicStream = 0;
    state->musicFile.Remove();
}

const std::string& AudioSession::LibraryTempPath() const
{
    return state->soundLibrary.LibraryPath();
}

const std::string& AudioSession::SoundtrackTempPath() const
{
    return state->musicFile.Path();
}

}  // namespace audio
