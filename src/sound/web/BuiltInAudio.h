// BuiltInAudio: the audio library the program carries, linked into the page instead of loaded from its bytes.
#pragma once

namespace audio {

// Registers the library under the name its resource holds, so that binding it finds these entry points.
void RegisterBuiltInAudioLibrary();

}  // namespace audio
