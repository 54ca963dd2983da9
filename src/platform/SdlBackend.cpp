// SdlBackend: windows, keyboard, clock and message boxes through SDL2; surfaces shown through a streaming texture.
#include "platform/SdlBackend.h"

#include "platform/SdlEvents.h"
#include "platform/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// What is kept for one window between calls: its SDL objects and the state last handed to SDL, so
// that WindowChanged passes on only what differs.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t textureFormat = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    // In the show's pixels, before scaling; set both when a rectangle is sent to SDL and when the
    // viewer changes the window.
    Rect applied;
    bool visible = false;
    bool fullScreen = false;
    bool shownOnce = false;
};

// The two 16-bit layouts are told apart by green alone: the mask 0x03E0 has five bits, and any
// other mask is taken as 5-6-5.
uint32_t SdlFormatOf(const PixelFormat& f)
{
    switch (f.bitCount) {
    case 16: return f.greenMask == 0x03E0 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;  // bytes B, G, R in memory
    case 32: return SDL_PIXELFORMAT_ARGB8888;
    default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}

class SdlBackend : public Backend {
public:
    // Zero or a negative windowScale selects the automatic scale. On a 1920 x 1080 desktop that is
    // min(1536 / 320, 810 / 240) = min(4, 3) = 3. The lower bound of 1 matters because other
    // methods divide by scale.
    explicit SdlBackend(int32_t windowScale)
    {
        SDL_DisplayMode mode;
        // When the query fails, the desktop size keeps its 1024 x 768 defaults.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            desktopWidth = mode.w;
            desktopHeight = mode.h;
        }
        // The largest whole scale at which a 320 x 240 window still fits comfortably on the desktop.
        scale = windowScale > 0 ? windowScale
                                : std::max(1, std::min(desktopWidth * 4 / 5 / 320, desktopHeight * 3 / 4 / 240));
    }

    ~SdlBackend() override
    {
        // The windows go before SDL_Quit, which shuts down the system that owns them. Close only
        // resets an entry and erases nothing, so the loop's iterator stays valid.
        for (auto& [id, w] : sdlWindows) Close(w);
        SDL_Quit();
    }

    uint32_t Now() override { return SDL_GetTicks(); }
    void Delay(uint32_t milliseconds) override { SDL_Delay(milliseconds); }

    void MessageBox(Handle owner, const char* text, const char* caption) override
    {
        SDL_Window* parent = nullptr;
        auto it = sdlWindows.find(owner);
        // A hidden window is not used as the parent; the box then stands alone.
        if (it != sdlWindows.end() && it->second.visible) parent = it->second.window;
        std::fprintf(stderr, "%s: %s\n", caption, text);  // also for a terminal, and when no box can be shown
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
    }

    // The size is given in the show's pixels, since rectangles are multiplied by scale on their
    // way to SDL: 1920 x 1080 at scale 3 is reported as 640 x 360.
    void DesktopSize(int32_t& width, int32_t& height) override
    {
        width = desktopWidth / scale;
        height = desktopHeight / scale;
    }

    bool WindowChanged(WindowState& w) override
    {
        // This creates an empty entry for a new id, so both failure paths below must erase it;
        // ShowFrame expects a renderer in whatever entry it finds.
        SdlWindow& s = sdlWindows[w.id];
        if (!s.window) {
            // Created hidden, so that the icon, full-screen state and size are settled before
            // ApplySdlVisibility shows it at the end.
            s.window = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        (w.rect.right - w.rect.left) * scale, (w.rect.bottom - w.rect.top) * scale,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
            if (!s.window) {
                sdlWindows.erase(w.id);
                return false;
            }
            // The picture is made by the show itself: a software renderer into the window's own pixels
            // presents it without an OpenGL context and its driver (tens of megabytes and a slow start).
            s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
            if (!s.renderer) {
                Close(s);
                sdlWindows.erase(w.id);
                return false;
            }
            // Counting the rectangle as applied keeps the comparison below from moving the newly
            // centred window to the rectangle's own left and top.
            s.applied = w.rect;
            SetSdlWindowIcon(s.window, w);
        }
        if (w.fullScreen != s.fullScreen) {
            SDL_SetWindowFullscreen(s.window, w.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            s.fullScreen = w.fullScreen;
            // Entering full screen leaves the pointer to the window's handling of SetCursor;
            // leaving it brings the pointer back at once.
            if (w.fullScreen)
                Post({w.id, MessageKind::SetCursor, 0, 0});
            else
                SDL_ShowCursor(SDL_ENABLE);
        }
        // A rectangle changed during full screen is held back. Because applied keeps the older
        // value, the difference is found on the first call after full screen ends.
        if (!w.fullScreen && !SameRect(w.rect, s.applied)) {
            SDL_SetWindowSize(s.window, (w.rect.right - w.rect.left) * scale, (w.rect.bottom - w.rect.top) * scale);
            SDL_SetWindowPosition(s.window, w.rect.left * scale, w.rect.top * scale);
            s.applied = w.rect;
        }
        ApplySdlVisibility(s.window, w.visible, s.visible);
        return true;
    }

    void WindowDestroyed(const WindowState& w) override { ForgetSdlWindow(sdlWindows, w.id, Close); }

    bool ShowFrame(const WindowState& w, const SurfaceState& back) override
    {
        auto it = sdlWindows.find(w.id);
        if (it == sdlWindows.end()) return false;
        SdlWindow& s = it->second;
        // Before ShowStarted, a picture less than 20 ms after the last one is skipped but still
        // reported as success. shownOnce lets a window's first picture through regardless of the
        // time. The unsigned subtraction stays right when the tick counter wraps.
        if (!showStarted) {
            // Loading checkpoints repeat one picture: drawing it more often than the eye sees only slows loading.
            const uint32_t now = SDL_GetTicks();
            if (s.shownOnce && now - lastCheckpointShown < 20) return true;
            lastCheckpointShown = now;
        }
        const uint32_t format = SdlFormatOf(back.format);
        if (format == SDL_PIXELFORMAT_UNKNOWN) return true;  // nothing to show for this depth: the window stays black
        // The texture is reused while format and size stay the same. If making a new one fails,
        // the null pointer causes another attempt at the next frame.
        if (!s.texture || s.textureFormat != format || s.textureWidth != back.width || s.textureHeight != back.height) {
            if (s.texture) SDL_DestroyTexture(s.texture);
            s.texture = SDL_CreateTexture(s.renderer, format, SDL_TEXTUREACCESS_STREAMING, back.width, back.height);
            if (!s.texture) return false;
            SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeNearest);  // sharp pixels, even where no whole factor fits
            s.textureFormat = format;
            s.textureWidth = back.width;
            s.textureHeight = back.height;
        }
        if (SDL_UpdateTexture(s.texture, nullptr, back.bits.data(), back.pitch) != 0) return false;
        int outW = 0, outH = 0;
        // The output size is read for each frame, so the picture follows a resized window or a
        // switch to full screen.
        SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
        const Rect place = PictureRect(outW, outH, back.width, back.height);
        const SDL_Rect dst{place.left, place.top, place.right - place.left, place.bottom - place.top};
        // Clearing to black paints the border that the picture's rectangle leaves free.
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
        SDL_RenderPresent(s.renderer);
        s.shownOnce = true;
        return true;
    }

    void PointerVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    void ShowStarted() override
    {
        showStarted = true;
        for (auto& [id, s] : sdlWindows) SDL_RenderSetVSync(s.renderer, 1);
    }

    void PollEvents() override
    {
        std::vector<Handle> ours;
        for (const auto& entry : sdlWindows) ours.push_back(entry.first);
        PostSdlEvents(
            *this, [this](uint32_t sdlWindow) { return HandleOf(sdlWindow); }, ours,
            [this](Handle id, const SDL_WindowEvent& e) { FollowWindow(id, e); });
    }

private:
    // The window's place and size as the viewer changed them, in the show's pixels.
    void FollowWindow(Handle id, const SDL_WindowEvent& e)
    {
        WindowState* w = FindWindow(id);
        // A full-screen size describes the desktop; storing it would overwrite the rectangle the
        // window returns to.
        if (!w || w->fullScreen) return;
        SdlWindow& s = sdlWindows[id];
        if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            w->rect.right = w->rect.left + e.data1 / scale;
            w->rect.bottom = w->rect.top + e.data2 / scale;
            // Marking the rounded size as applied stops the next WindowChanged from sending it
            // back. At scale 3, a window dragged to 1000 pixels is stored as 333 and would
            // otherwise snap to 999.
            s.applied = w->rect;
        } else if (e.event == SDL_WINDOWEVENT_MOVED) {
            const int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
            // The zeros are placeholders: a move keeps the size, so right and bottom are rebuilt
            // from the width and height saved above.
            w->rect = {e.data1 / scale, e.data2 / scale, 0, 0};
            w->rect.right = w->rect.left + width;
            w->rect.bottom = w->rect.top + height;
            s.applied = w->rect;
        }
    }

    // SDL numbers its windows from 1, so an event of no window, with id 0, matches none and yields
    // 0, which PostSdlEvents drops.
    Handle HandleOf(uint32_t sdlId)
    {
        for (auto& [id, s] : sdlWindows)
            if (s.window && SDL_GetWindowID(s.window) == sdlId) return id;
        return 0;
    }

    // The order matters: destroying a renderer also frees its textures, so the texture must go
    // first and the window last. The reset makes closing the same entry again do nothing.
    static void Close(SdlWindow& s)
    {
        if (s.texture) SDL_DestroyTexture(s.texture);
        if (s.renderer) SDL_DestroyRenderer(s.renderer);
        if (s.window) SDL_DestroyWindow(s.window);
        s = SdlWindow{};
    }

    std::map<Handle, SdlWindow> sdlWindows;
    int32_t desktopWidth = 1024, desktopHeight = 768;
    int32_t scale = 1;
    bool showStarted = false;
    uint32_t lastCheckpointShown = 0;
};

}  // namespace

// Example with a whole factor: 640 x 480 in 1920 x 1080 gives min(3, 2) = 2, so 1280 x 960 at left
// 320, top 60. An empty output or picture gives an empty rectangle, which also avoids dividing by
// zero.
Rect PictureRect(int32_t outWidth, int32_t outHeight, int32_t pictureWidth, int32_t pictureHeight)
{
    if (outWidth <= 0 || outHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    int64_t width, height;
    const int32_t factor = std::min(outWidth / pictureWidth, outHeight / pictureHeight);
    if (factor >= 1) {
        width = int64_t(pictureWidth) * factor;
        height = int64_t(pictureHeight) * factor;
    } else if (int64_t(outWidth) * pictureHeight <= int64_t(outHeight) * pictureWidth) {
        // The width is the tighter limit. For 640 x 480 in 500 x 480, 500 * 480 = 240000 is at
        // most 480 * 640 = 307200, so the result is 500 x 375 at top 52. The minimum of 1 keeps a
        // very flat picture from vanishing.
        width = outWidth;
        height = std::max<int64_t>(1, int64_t(outWidth) * pictureHeight / pictureWidth);
    } else {
        height = outHeight;
        width = std::max<int64_t>(1, int64_t(outHeight) * pictureWidth / pictureHeight);
    }
    const int32_t left = static_cast<int32_t>((outWidth - width) / 2),
                  top = static_cast<int32_t>((outHeight - height) / 2);
    return {left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
}

std::unique_ptr<Backend> CreateSdlBackend(std::string& error, int32_t windowScale)
{
    // Hints have to be set before SDL starts. Without this one, SDL would catch the interrupt and
    // terminate signals and turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's pixels without OpenGL
    // Must succeed before the backend is built: the constructor asks for the desktop mode, and the
    // destructor's SDL_Quit pairs with this start.
    if (!InitSdlVideo(error)) return nullptr;
    return std::make_unique<SdlBackend>(windowScale);
}

}  // namespace platform
