// SdlEvents: SDL's keyboard, mouse and window events as window messages; one translation for every SDL window.
#pragma once

#include "platform/Platform.h"

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Backend;

// The SDL window an event is aimed at (0 for events of no window, such as SDL_QUIT).
uint32_t SdlWindowOf(const SDL_Event& event);

// Starts SDL's video system on a real display. An offscreen or dummy driver, which SDL falls back to when no
// display is reachable, counts only when the user named it in SDL_VIDEODRIVER; otherwise the video system is
// closed again and false returned with `error` set.
bool InitSdlVideo(std::string& error);

// Appends the messages `event` means for our window `window`: keys (with Alt as system keys), pointer moves,
// the left button, closing, activation, size changes and repaints. Other events add nothing.
void TranslateSdlEvent(const SDL_Event& event, Handle window, std::vector<Message>& out);

// Takes every waiting SDL event and posts its messages into `backend`'s queue. `windowOf` names our window for an
// SDL window id (0: none of ours); a quit request closes every window of `windows`; `follow`, when given, sees each
// window event of ours before its messages are posted.
void PostSdlEvents(Backend& backend, const std::function<Handle(uint32_t sdlWindow)>& windowOf,
                   const std::vector<Handle>& windows,
                   const std::function<void(Handle window, const SDL_WindowEvent& event)>& follow = nullptr);

}  // namespace platform
