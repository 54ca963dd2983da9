// Binding the embedded audio library: resource → loaded library (from memory, else a temporary file) → entry points.
#include "sound/SoundLibrary.h"

#include <cstdio>

#include "platform/MemoryLibrary.h"
#include "platform/Resources.h"

// Turns the embedded resource into a loaded library, a table of addresses in the order of these
// names, and a few typed pointers picked out of that table. Loading from memory is tried first and
// a temporary file second; both routes meet in the same lookup. Each failing route ends unbound,
// with null pointers and no file kept. The typed pointers lead into the loaded library, so a copy
// of one must not be called after Unbind or another Bind.
const char* const SoundLibrary::kEntryPoints[kEntryPointCount] = {
    "BASS_ErrorGetCode",
    "BASS_Free",
    "BASS_GetCPU",
    "BASS_GetDeviceDescription",
    "BASS_GetDSoundObject",
    "BASS_GetGlobalVolumes",
    "BASS_GetInfo",
    "BASS_GetVersion",
    "BASS_GetVolume",
    "BASS_Init",
    "BASS_Pause",
    "BASS_SetBufferLength",
    "BASS_SetGlobalVolumes",
    "BASS_SetLogCurves",
    "BASS_SetVolume",
    "BASS_Start",
    "BASS_Stop",
    "BASS_StreamCreate",
    "BASS_StreamCreateFile",
    "BASS_StreamFree",
    "BASS_StreamGetBlockLength",
    "BASS_StreamGetLength",
    "BASS_StreamPlay",
    "BASS_MusicFree",
    "BASS_MusicGetLength",
    "BASS_MusicGetName",
    "BASS_MusicLoad",
    "BASS_MusicPlay",
    "BASS_MusicPlayEx",
    "BASS_MusicSetAmplify",
    "BASS_MusicSetPanSep",
    "BASS_MusicSetPositionScaler",
    "BASS_ChannelGet3DAttributes",
    "BASS_ChannelGetAttributes",
    "BASS_ChannelGetData",
    "BASS_ChannelGetEAXMix",
    "BASS_ChannelGetFlags",
    "BASS_ChannelGetLevel",
    "BASS_ChannelGetPosition",
    "BASS_ChannelIsActive",
    "BASS_ChannelPause",
    "BASS_ChannelRemoveDSP",
    "BASS_ChannelRemoveSync",
    "BASS_ChannelResume",
    "BASS_ChannelSet3DAttributes",
    "BASS_ChannelSet3DPosition",
    "BASS_ChannelSetAttributes",
    "BASS_ChannelSetDSP",
    "BASS_ChannelSetEAXMix",
    "BASS_ChannelSetPosition",
    "BASS_ChannelSetSync",
    "BASS_ChannelStop",
};

namespace {

// The cast checks nothing: a Function type that differs from the library's real signature or
// calling convention still compiles and goes wrong only at the call.
template <typename Function>
Function As(void* address)
{
    return reinterpret_cast<Function>(address);
}

}  // namespace

// Searches the table Bind has filled, not the library itself, so null means either a name absent
// from kEntryPoints or one the library did not supply. The std::string makes == compare characters
// instead of pointers.
void* SoundLibrary::Find(const char* name) const
{
    for (size_t i = 0; i < kEntryPointCount; ++i) {
        if (std::string(kEntryPoints[i]) == name) return entryPoints[i];
    }
    return nullptr;
}

bool SoundLibrary::Bind(std::string& failureText)
{
    // Clears the old binding first, so the early returns below leave no stale pointers behind.
    Unbind();
    platform::ResourceBytes resource;
    if (!platform::FindResource("BASS", "BASS_DLL", resource) || resource.size == 0 || resource.data == nullptr) {
        failureText = "Can't get the BASS.DLL resource\n";
        return false;
    }
    // From memory first: then a temporary folder where programs may not run does not matter.
    std::string fromMemory;
    if (!platform::LoadLibraryFromMemory(library, resource.data, resource.size, "tavi", fromMemory)) {
        // The steps run in order and stop at the first failure; the file is closed before the
        // loader opens it, so that buffered bytes are on disk by then.
        if (!libraryFile.Create("tavi") || !libraryFile.Write(resource.data, resource.size) || !libraryFile.Close()) {
            std::fprintf(stderr,
                         "velum: cannot load the audio library from memory (%s) nor write it to the "
                         "temporary folder (%s); set TMPDIR to a folder you can write to\n",
                         fromMemory.c_str(), libraryFile.errorText.c_str());
            libraryFile.Remove();
            failureText = "Can't write BASS.DLL\n";
            return false;
        }
        if (!library.Load(libraryFile.Path())) {
            // No return here: the library is still not loaded, so control falls through to the
            // common failure exit below, which also removes the file.
            std::fprintf(stderr,
                         "velum: cannot load the audio library from memory (%s) nor from %s (%s); if "
                         "the temporary folder %s does not allow running programs (mounted noexec), set TMPDIR "
                         "to a folder that does\n",
                         fromMemory.c_str(), libraryFile.Path().c_str(), library.errorText.c_str(),
                         platform::TemporaryDirectory().c_str());
        }
    }
    if (library.IsLoaded()) {
        // Must come before the typed lookups, since Find reads this table. A name that is not
        // found does not fail the binding by itself.
        for (size_t i = 0; i < kEntryPointCount; ++i) entryPoints[i] = library.Find(kEntryPoints[i]);
        init = As<AudioInitFn>(Find("BASS_Init"));
        streamCreateFile = As<AudioStreamCreateFileFn>(Find("BASS_StreamCreateFile"));
        start = As<AudioStartFn>(Find("BASS_Start"));
        streamPlay = As<AudioStreamPlayFn>(Find("BASS_StreamPlay"));
        free = As<AudioFreeFn>(Find("BASS_Free"));
        setPosition = As<AudioChannelSetPositionFn>(Find("BASS_ChannelSetPosition"));
        // setPosition is left out of the test because AudioSession checks it for null before
        // calling it; the other five are called without such a check.
        if (init && streamCreateFile && start && streamPlay && free) return true;
        std::fprintf(stderr, "velum: the audio library lacks a call the program makes\n");
    }
    Unbind();  // a file that is no library, or a library without the calls the program makes
    failureText = "Can't load BASS.DLL\n";
    return false;
}

void SoundLibrary::Unbind()
{
    // Unloading comes before removal because Windows refuses to delete the file of a library that
    // is still loaded.
    library.Unload();
    libraryFile.Remove();
    ForgetEntryPoints();
}

void SoundLibrary::ForgetEntryPoints()
{
    for (void*& entryPoint : entryPoints) entryPoint = nullptr;
    init = nullptr;
    streamCreateFile = nullptr;
    start = nullptr;
    streamPlay = nullptr;
    free = nullptr;
    setPosition = nullptr;
}
