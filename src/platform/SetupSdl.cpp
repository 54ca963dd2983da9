// SetupSdl: shaped SDL windows painted from a picture, mouse and keys as window messages.
#include "platform/SetupSdl.h"

#include "platform/SdlEvents.h"
#include "platform/SdlWindow.h"
#include "platform/SetupWindow.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstdio>
#include <map>

namespace platform {

namespace {

struct SkinnedWindow {
    SDL_Window* window = nullptr;
    SDL_Cursor* cursor = nullptr;
    bool shaped = false;
    bool visible = false;
    Rect applied;
};

SDL_Surface* SurfaceOf(const uint32_t* pixels, int32_t width, int32_t height)
{
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

class SdlSetupBackend : public Backend, public SetupWindowHooks {
public:
    ~SdlSetupBackend() override
    {
        for (auto& [id, w] : skinned) Close(w);
        SDL_Quit();
    }

    uint32_t Now() override { return SDL_GetTicks(); }
    void Delay(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
    void MessageBox(Handle, const char* text, const char* caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    bool ShowFrame(const WindowState&, const SurfaceState&) override { return false; }

    void DesktopSize(int32_t& width, int32_t& height) override
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        } else {
            Backend::DesktopSize(width, height);
        }
    }

    bool WindowChanged(WindowState& w) override
    {
        SkinnedWindow& s = skinned[w.id];
        const int32_t width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
        if (!s.window) {
            // A shaped window keeps off the screen until its shape is set; without the X shape extension the
            // window is a plain frameless one.
            s.window = SDL_CreateShapedWindow(w.title.c_str(), w.rect.left, w.rect.top, width, height,
                                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
            if (!s.window)
                s.window = SDL_CreateWindow(w.title.c_str(), w.rect.left, w.rect.top, width, height,
                                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
            if (!s.window) {
                skinned.erase(w.id);
                return false;
            }
            s.applied = w.rect;
            SetSdlWindowIcon(s.window, w);
        }
        if (!SameRect(w.rect, s.applied)) {
            if (width != s.applied.right - s.applied.left || height != s.applied.bottom - s.applied.top)
                SDL_SetWindowSize(s.window, width, height);
            // SDL keeps the pointer's last point in the window and drops motion to the same point; after a move
            // that point is stale, so it is told where the pointer now is in the moved window.
            int pointerX = 0, pointerY = 0;
            const bool pointerInside = s.visible && SDL_GetMouseFocus() == s.window;
            if (pointerInside) SDL_GetMouseState(&pointerX, &pointerY);
            pointerX += s.applied.left - w.rect.left;
            pointerY += s.applied.top - w.rect.top;
            SDL_SetWindowPosition(s.window, w.rect.left, w.rect.top);
            s.applied = w.rect;
            if (pointerInside) SDL_WarpMouseInWindow(s.window, pointerX, pointerY);
        }
        ApplySdlVisibility(s.window, w.visible, s.visible);
        return true;
    }

    void WindowDestroyed(const WindowState& w) override { ForgetSdlWindow(skinned, w.id, Close); }

    bool ShapeWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height) override
    {
        SkinnedWindow* s = Find(window);
        if (!s || !SDL_IsShapedWindow(s->window)) return false;
        std::vector<uint32_t> alpha(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = mask[i] ? 0xFF000000u : 0;
        SDL_Surface* surface = SurfaceOf(alpha.data(), width, height);
        if (!surface) return false;
        SDL_WindowShapeMode mode;
        mode.mode = ShapeModeBinarizeAlpha;
        mode.parameters.binarizationCutoff = 128;
        const bool done = SDL_SetWindowShape(s->window, surface, &mode) == 0;
        SDL_FreeSurface(surface);
        // The first shape puts the window where it was created; keep the place it has since been given.
        SDL_SetWindowPosition(s->window, s->applied.left, s->applied.top);
        s->shaped = done;
        return done;
    }

    bool WindowCursor(Handle window, const IconPixels& pixels, int32_t hotX, int32_t hotY) override
    {
        SkinnedWindow* s = Find(window);
        if (!s) return false;
        if (s->cursor) {
            SDL_SetCursor(s->cursor);  // the same pointer: set again, as each message does
            return true;
        }
        SDL_Surface* surface = SurfaceOf(pixels.pixels, pixels.width, pixels.height);
        if (!surface) return false;
        s->cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
        if (s->cursor) SDL_SetCursor(s->cursor);
        return s->cursor != nullptr;
    }

    bool PaintWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height) override
    {
        SkinnedWindow* s = Find(window);
        if (!s || !s->visible) return false;
        SDL_Surface* target = SDL_GetWindowSurface(s->window);
        SDL_Surface* source = SurfaceOf(pixels, width, height);
        bool done = false;
        if (target && source) {
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            done = SDL_BlitSurface(source, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(s->window) == 0;
        }
        if (source) SDL_FreeSurface(source);
        return done;
    }

    void CaptureMouse(Handle, bool captured) override { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

    // SDL's desktop pointer position can lag behind warped pointers; the window's place plus the message's point
    // is exact, as the window moves only when told to.
    bool PointerPosition(int32_t&, int32_t&) override { return false; }

    void PollEvents() override
    {
        std::vector<Handle> ours;
        for (const auto& entry : skinned) ours.push_back(entry.first);
        PostSdlEvents(
            *this, [this](uint32_t sdlWindow) { return HandleOf(sdlWindow); }, ours);
    }

private:
    SkinnedWindow* Find(Handle window)
    {
        auto it = skinned.find(window);
        return it == skinned.end() || !it->second.window ? nullptr : &it->second;
    }

    Handle HandleOf(uint32_t sdlId)
    {
        for (auto& [id, s] : skinned)
            if (s.window && SDL_GetWindowID(s.window) == sdlId) return id;
        return 0;
    }

    static void Close(SkinnedWindow& s)
    {
        if (s.window) SDL_DestroyWindow(s.window);
        if (s.cursor) SDL_FreeCursor(s.cursor);
        s = SkinnedWindow{};
    }

    std::map<Handle, SkinnedWindow> skinned;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlSetupBackend(std::string& error)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own pixel buffer: an accelerated one would make the window again and lose its shape.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!InitSdlVideo(error)) return nullptr;
    return std::make_unique<SdlSetupBackend>();
}

}  // namespace platform
