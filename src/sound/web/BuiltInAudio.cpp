// BuiltInAudio: the entry points binding looks up, by the names the desktop's library exports.
#include "sound/web/BuiltInAudio.h"

#include "platform/web/BuiltInLibrary.h"
#include "soundlib/AudioLibrary.h"

namespace audio {
namespace {

// The audio library the program carries, linked into the page under the name its resource holds.
const platform::BuiltInSymbol kAudioLibrary[] = {
    {"BASS_Init", reinterpret_cast<void*>(&BASS_Init)},
    {"BASS_StreamCreateFile", reinterpret_cast<void*>(&BASS_StreamCreateFile)},
    {"BASS_Start", reinterpret_cast<void*>(&BASS_Start)},
    {"BASS_StreamPlay", reinterpret_cast<void*>(&BASS_StreamPlay)},
    {"BASS_ChannelSetPosition", reinterpret_cast<void*>(&BASS_ChannelSetPosition)},
    {"BASS_Free", reinterpret_cast<void*>(&BASS_Free)},
};

}  // namespace

void RegisterBuiltInAudioLibrary()
{
    platform::RegisterBuiltInLibrary("velumaudio", kAudioLibrary, sizeof kAudioLibrary / sizeof kAudioLibrary[0]);
}

}  // namespace audio
