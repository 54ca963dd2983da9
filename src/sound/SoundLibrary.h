// The binding of the audio library the program carries: loaded from memory (or a temporary file), its calls looked up.
#pragma once

#include "platform/SharedLibrary.h"
#include "platform/TempFile.h"
#include "soundlib/AudioLibrary.h"

#include <cstddef>
#include <string>

class SoundLibrary {
public:
    // The library's entry points, looked up in this order.
    static constexpr size_t kEntryPointCount = 52;
    static const char* const kEntryPoints[kEntryPointCount];

    // Loads resource "BASS_DLL" of type "BASS" from memory where the system allows it, otherwise from
    // a new "tavi" temporary file, and looks up every entry point. On failure returns false with the
    // failure's text (the loader's reasons go to stderr), holding nothing loaded and no file on disk.
    // Binding again first unbinds.
    bool Bind(std::string& failureText);

    // Unloads the library and deletes its file. Nothing when not bound.
    void Unbind();

    bool IsBound() const { return library.IsLoaded(); }
    // The library's temporary file; empty when it was loaded from memory.
    const std::string& LibraryPath() const { return libraryFile.Path(); }
    void* EntryPoint(size_t index) const { return index < kEntryPointCount ? entryPoints[index] : nullptr; }

    // The calls the program makes; null while unbound. setPosition may be missing from a library.
    AudioInitFn init = nullptr;
    AudioStreamCreateFileFn streamCreateFile = nullptr;
    AudioStartFn start = nullptr;
    AudioStreamPlayFn streamPlay = nullptr;
    AudioFreeFn free = nullptr;
    AudioChannelSetPositionFn setPosition = nullptr;

private:
    void* Find(const char* name) const;
    void ForgetEntryPoints();

    platform::TempFile libraryFile;
    platform::SharedLibrary library;
    void* entryPoints[kEntryPointCount] = {};
};
