// SdlEvents: key codes, button states and window events mapped to the messages the window procedures handle.
#include "platform/SdlEvents.h"

#include "platform/Backend.h"
#include "platform/SetupWindow.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Both Enter keys become KeyReturn. Unlisted keys become KeyOther instead of being dropped, so a
// window still learns that some key was pressed.
Key KeyOf(SDL_Keycode code)
{
    switch (code) {
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyReturn;
    case SDLK_SPACE: return KeySpace;
    default: return KeyOther;
    }
}

// The buttons and keys held, as a mouse message's flags.
uintptr_t FlagsOf(uint32_t buttons)
{
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MouseLeft;
    if (buttons & SDL_BUTTON_RMASK) flags |= MouseRight;
    if (buttons & SDL_BUTTON_MMASK) flags |= MouseMiddle;
    // SDL's mouse events carry no modifier keys, so Shift and Ctrl are read from the keyboard
    // state at translation time.
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) flags |= MouseShift;
    if (mod & KMOD_CTRL) flags |= MouseControl;
    return flags;
}

}  // namespace

bool InitSdlVideo(std::string& error)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    // An empty SDL_VIDEODRIVER counts as not set, so it does not make an offscreen or dummy driver
    // acceptable.
    if ((!chosen || !*chosen) && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        error = std::string("only SDL's ") + driver + " driver was found";
        return false;
    }
    return true;
}

// Each event type that TranslateSdlEvent handles needs a case here too: PostSdlEvents drops events
// whose window is 0 before translating them.
uint32_t SdlWindowOf(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
    }
}

void TranslateSdlEvent(const SDL_Event& e, Handle window, std::vector<Message>& out)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Alt is taken from the event itself, so it matches the moment of the key press. Alt with
        // Enter arrives as SysKeyDown with KeyReturn.
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        const MessageKind kind = e.type == SDL_KEYDOWN ? (alt ? MessageKind::SysKeyDown : MessageKind::KeyDown)
                                                       : (alt ? MessageKind::SysKeyUp : MessageKind::KeyUp);
        out.push_back({window, kind, KeyOf(e.key.keysym.sym), 0});
        break;
    }
    case SDL_MOUSEMOTION:
        // One motion gives two messages, with SetCursor queued ahead of the move.
        out.push_back({window, MessageKind::SetCursor, 0, 0});
        out.push_back({window, MessageKind::MouseMove, FlagsOf(e.motion.state), PackPoint(e.motion.x, e.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Other buttons send no message of their own; they appear only as flags in the messages
        // for moves and the left button.
        if (e.button.button != SDL_BUTTON_LEFT) break;
        // A button event names only the button that changed, so the full set of held buttons is
        // asked from SDL, whereas a motion event brings it along.
        out.push_back({window, e.type == SDL_MOUSEBUTTONDOWN ? MessageKind::LButtonDown : MessageKind::LButtonUp,
                       FlagsOf(SDL_GetMouseState(nullptr, nullptr)), PackPoint(e.button.x, e.button.y)});
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.push_back({window, MessageKind::Close, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({window, MessageKind::ActivateApp, 1, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({window, MessageKind::ActivateApp, 0, 0}); break;
        // The message carries no dimensions; a backend that passes follow has already updated the
        // window's rectangle by then.
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.push_back({window, MessageKind::Size, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED: out.push_back({window, MessageKind::Paint, 0, 0}); break;
        default: break;
        }
        break;
    default: break;
    }
}

void PostSdlEvents(Backend& backend, const std::function<Handle(uint32_t sdlWindow)>& windowOf,
                   const std::vector<Handle>& windows,
                   const std::function<void(Handle window, const SDL_WindowEvent& event)>& follow)
{
    SDL_Event e;
    std::vector<Message> messages;
    while (SDL_PollEvent(&e)) {
        // A quit event belongs to no window, so it has to be handled before the lookup below,
        // which would discard it.
        if (e.type == SDL_QUIT) {
            for (Handle id : windows) backend.Post({id, MessageKind::Close, 0, 0});
            continue;
        }
        const Handle id = windowOf(SdlWindowOf(e));
        if (!id) continue;
        // Following first means the stored rectangle is up to date before the Size message is
        // queued.
        if (follow && e.type == SDL_WINDOWEVENT) follow(id, e.window);
        // The vector is reused between events; without clearing it, earlier messages would be
        // posted again.
        messages.clear();
        TranslateSdlEvent(e, id, messages);
        for (const Message& m : messages) backend.Post(m);
    }
}

}  // namespace platform
