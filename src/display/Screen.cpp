// Screen: window and display set-up with its fallbacks, pixel conversion, presentation and the message pump.
#include "display/Screen.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

const char* const kNoWindow = "Can't create a window";
const char* const kNoDevice = "Impossible de créer l'objet DirectDraw.";
const char* const kNoInterface = "Impossible de définir l'interface IID_IDirectDraw";
const char* const kNoLevel = "Impossible de définir le niveau coopératif.";
// A printf format, unlike its neighbours: SetUpDisplay fills in width, height and depth, in that
// order. The other texts go through Fail, which copies them as they stand.
const char* const kNoMode = "Impossible de définir le mode vidéo %d*%d*%d.";
const char* const kNoClipper = "Impossible de creer le clipper";
const char* const kNoPrimary = "Impossible de créer la surface primaire.";
const char* const kNoAttach = "Impossible d'associer le clipper a la surface primaire.";
const char* const kNoBackBuffer = "Impossible de créer la surface back buffer pour le flipping";
const char* const kNoBuffer = "Impossible de créer la surface tampon";

int32_t BytesPerPixel(int32_t depth)
{
    // A 5-5-5 pixel takes two bytes just as a 5-6-5 one does. The result 0 tells Present that the
    // depth has no known layout, so it clears the whole back surface and writes no rows.
    switch (depth) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

}  // namespace

Screen::Screen() = default;
Screen::~Screen() = default;

int32_t DepthOfFormat(const platform::PixelFormat& format)
{
    // A 5-5-5 surface also reports 16 bits, so only the masks tell it from 5-6-5. Counted as 16,
    // its pixels would be packed with red and green one bit too high.
    if (format.bitCount == 16 && format.redMask == 0x7C00 && format.greenMask == 0x03E0 && format.blueMask == 0x001F)
        return 15;
    return format.bitCount;
}

void ConvertRow(const uint32_t* src, uint8_t* dst, uint32_t count, int32_t depth)
{
    switch (depth) {
    case 32: std::memcpy(dst, src, static_cast<size_t>(count) * 4); break;
    case 24:
        for (uint32_t i = 0; i < count; ++i) {
            // The bytes go out as blue, green, red: 0x00FF8040 becomes 40 80 FF. The top byte of
            // the source word is dropped.
            const uint32_t p = src[i];
            dst[3 * i] = static_cast<uint8_t>(p);
            dst[3 * i + 1] = static_cast<uint8_t>(p >> 8);
            dst[3 * i + 2] = static_cast<uint8_t>(p >> 16);
        }
        break;
    case 16:
    case 15: {
        // Words built in a small aligned block the compiler vectorises, then copied out.
        uint16_t words[256];
        const bool is555 = depth == 15;
        // Blocks of at most 256 pixels: a count of 640 runs as 256, 256 and 128, and a count of 0
        // writes nothing. The low bits of each channel are cut off, not rounded: 0x00FF8040
        // becomes 0x7E08 in 5-5-5 and 0xFC08 in 5-6-5.
        for (uint32_t done = 0; done < count;) {
            const uint32_t n = count - done < 256 ? count - done : 256;
            const uint32_t* s = src + done;
            if (is555) {
                for (uint32_t i = 0; i < n; ++i)
                    words[i] =
                        static_cast<uint16_t>((s[i] >> 9 & 0x7C00) | (s[i] >> 6 & 0x03E0) | (s[i] >> 3 & 0x001F));
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    words[i] =
                        static_cast<uint16_t>((s[i] >> 8 & 0xF800) | (s[i] >> 5 & 0x07E0) | (s[i] >> 3 & 0x001F));
            }
            std::memcpy(dst + 2 * done, words, static_cast<size_t>(n) * 2);
            done += n;
        }
        break;
    }
    default: break;  // no known layout: the frame stays black
    }
}

// The result is 0 in every case, so that a set-up step can record its text and report failure in
// one return statement. A text longer than 255 characters is cut to fit errorText.
int32_t Screen::Fail(const char* text)
{
    std::snprintf(errorText, sizeof errorText, "%s", text);
    return 0;
}

Screen& Screen::Create(const char* title, int32_t w, int32_t h, int32_t requestedDepth, int32_t full,
                       const platform::IconPixels* icon, platform::WindowProc windowProc, void* windowContext)
{
    errorText[0] = '\0';
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    depth = requestedDepth;
    fullScreen = full;
    directDraw = primarySurface = backSurface = clipper = window = 0;
    active = 1;

    window = platform::CreateAppWindow(title, w, h, windowProc, windowContext, icon);
    if (!window) {
        Fail(kNoWindow);
        return *this;
    }
    PumpMessages();
    int32_t desktopWidth = 0, desktopHeight = 0;
    platform::GetDesktopSize(desktopWidth, desktopHeight);
    // Centres the window: 640 x 400 on a 1920 x 1080 desktop goes to (640, 340).
    platform::MoveAppWindow(window, (desktopWidth - w) / 2, (desktopHeight - h) / 2, w, h);
    platform::ShowAppWindow(window, true);
    // Remembered because SetUpDisplay puts the window back to this place and size when a rebuild
    // ends in windowed mode.
    platform::GetAppWindowRect(window, windowRect);

    // Finish reads and clears the surfaces, so it may run only after every set-up step has
    // succeeded.
    if (SetUpDisplay(false)) Finish();
    return *this;
}

// The display objects for the current mode; every step runs only when the one before succeeded.
int32_t Screen::SetUpDisplay(bool rebuilding)
{
    // A failing step leaves the handles made so far in their fields; the next Rebuild starts by
    // releasing the device and its surfaces.
    directDraw = platform::CreateDisplayDevice();
    if (!directDraw) return Fail(kNoDevice);
    if (!platform::QueryDisplayInterface(directDraw)) return Fail(kNoInterface);
    if (fullScreen) {
        if (!platform::SetCooperativeLevel(directDraw, window, platform::CooperativeLevel::Exclusive))
            return Fail(kNoLevel);
        // Finish may have set depth to 15 from a 5-5-5 surface. A rebuild asks for the mode as 16
        // bits instead, and Finish then reads the layout that was really obtained.
        if (rebuilding && depth == 15) depth = 16;
        if (!platform::SetDisplayMode(directDraw, static_cast<int32_t>(width), static_cast<int32_t>(height), depth)) {
            std::snprintf(errorText, sizeof errorText, kNoMode, static_cast<int>(width), static_cast<int>(height),
                          static_cast<int>(depth));
            return 0;
        }
        clipper = platform::CreateClipper(directDraw, window);
        if (!clipper) return Fail(kNoClipper);
        primarySurface = platform::CreatePrimarySurface(directDraw, true);
        if (!primarySurface) return Fail(kNoPrimary);
        if (!platform::AttachClipper(primarySurface, clipper)) return Fail(kNoAttach);
        // In full screen the back surface belongs to the primary surface's flipping chain, which
        // is why Present can flip here but has to copy in windowed mode.
        backSurface = platform::GetBackBuffer(primarySurface);
        if (!backSurface) return Fail(kNoBackBuffer);
        return 1;
    }
    if (!platform::SetCooperativeLevel(directDraw, window, platform::CooperativeLevel::Normal)) return Fail(kNoLevel);
    clipper = platform::CreateClipper(directDraw, window);
    if (!clipper) return Fail(kNoClipper);
    primarySurface = platform::CreatePrimarySurface(directDraw, false);
    if (!primarySurface) return Fail(kNoPrimary);
    if (!platform::AttachClipper(primarySurface, clipper)) return Fail(kNoAttach);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // Video memory is tried first and system memory second; only when both fail is the set-up
    // given up.
    backSurface = platform::CreateOffscreenSurface(directDraw, w, h, platform::MemoryKind::Video);
    if (!backSurface) backSurface = platform::CreateOffscreenSurface(directDraw, w, h, platform::MemoryKind::System);
    if (!backSurface) return Fail(kNoBuffer);
    if (rebuilding) {
        platform::MoveAppWindow(window, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                                windowRect.bottom - windowRect.top);
        platform::ShowAppWindow(window, true);
    }
    return 1;
}

// Depth from the primary surface, the clipper left to the primary surface, both surfaces black.
void Screen::Finish()
{
    // The requested depth matters only for setting a full-screen mode. From here on depth
    // describes the real surface, and Present picks its pixel layout by it.
    depth = DepthOfFormat(platform::GetSurfaceFormat(primarySurface));
    clipper = 0;
    platform::ClearSurface(primarySurface);
    platform::ClearSurface(backSurface);
}

int32_t Screen::Present(const Image& image, uint32_t x, uint32_t y)
{
    if (platform::IsSurfaceLost(backSurface) && !Restore()) return 0;
    uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    // The coordinates are unsigned, so a negative position passed by a caller arrives as a huge
    // value and also ends here.
    if (x >= width || y >= height || !image.IsUsable()) {
        w = h = 0;  // nothing of the image lies on the display
    } else {
        // Cuts the image at the right and bottom edges: 100 columns placed at x = 300 on a display
        // 320 wide leave w = 20.
        if (x + w >= width) w = width - x;
        if (y + h >= height) h = height - y;
    }
    // Black around the image; the image's own rectangle is left to the rows written below (every
    // depth with a known layout writes every byte of it).
    const uint32_t bytes = static_cast<uint32_t>(BytesPerPixel(depth));
    const platform::Rect covered{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
                                 static_cast<int32_t>(y + h)};
    if (!platform::ClearSurface(backSurface, bytes && w && h ? &covered : nullptr)) return 0;
    errorText[0] = '\0';

    if (platform::IsSurfaceLost(backSurface) && !Restore()) return 0;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (!platform::LockSurface(backSurface, bits, pitch)) return 0;
    if (bytes && w) {
        // Source rows are image.width words apart even when w was cut, and target rows are pitch
        // bytes apart, which need not equal width times bytes. With 2 bytes per pixel, pitch 1280
        // and (10, 2), the first row starts at byte 2580.
        for (uint32_t row = 0; row < h; ++row)
            ConvertRow(image.pixels.get() + static_cast<size_t>(row) * image.width,
                       bits + static_cast<size_t>(y + row) * pitch + x * bytes, w, depth);
    }
    platform::UnlockSurface(backSurface);

    if (platform::IsSurfaceLost(primarySurface) && !Restore()) return 0;
    if (fullScreen) {
        if (!platform::FlipSurface(primarySurface)) return 0;
    } else {
        // The client rectangle is fetched for each frame, so the picture follows a window that was
        // moved or resized.
        platform::Rect client;
        platform::GetClientScreenRect(window, client);
        if ((platform::IsSurfaceLost(primarySurface) || platform::IsSurfaceLost(backSurface)) && !Restore()) return 0;
        if (!platform::StretchToWindow(backSurface, primarySurface, client)) return 0;
    }
    return 1;
}

int32_t Screen::Rebuild()
{
    // Works from the current width, height, depth and fullScreen and keeps the window itself. The
    // surfaces are released before the device that made them.
    if (directDraw) {
        platform::SetCooperativeLevel(directDraw, window, platform::CooperativeLevel::Normal);
        platform::ReleaseObject(backSurface);
        platform::ReleaseObject(primarySurface);
        platform::ReleaseObject(directDraw);
    }
    // Zeroed before the new set-up, so that a step never reached leaves 0 and not the handle of a
    // released object.
    directDraw = primarySurface = backSurface = clipper = 0;
    errorText[0] = '\0';
    if (!SetUpDisplay(true)) return 0;
    Finish();
    PumpMessages();
    return 1;
}

int32_t Screen::ToggleFullScreen(uint32_t w, uint32_t h, int32_t requestedDepth)
{
    // Relies on fullScreen being exactly 0 or 1. On the way back to a window the three arguments
    // are ignored and the present width and height stay.
    fullScreen = 1 - fullScreen;
    if (fullScreen) {
        width = w;
        height = h;
        depth = requestedDepth;
    }
    PumpMessages();
    if (!platform::IsAppWindow(window)) return 0;  // closed while the messages were handled: nothing to rebuild
    return Rebuild();
}

int32_t Screen::Restore()
{
    const int32_t remembered = depth;
    // Each attempt is a full Rebuild, and the first that succeeds ends the loop. Its Finish may
    // replace the attempted depth: 16 becomes 15 on a 5-5-5 surface.
    for (int32_t attempt : {32, 16, 24}) {
        depth = attempt;
        if (Rebuild()) return 1;
    }
    // Only the depth is put back; errorText keeps the message of the last attempt.
    depth = remembered;
    return 0;
}

// A close handled here is only recorded by the window procedure: the Screen outlives every pump.
void Screen::PumpMessages()
{
    platform::Message message;
    while (platform::PeekAppMessage(message)) platform::DispatchAppMessage(message);
}

void Screen::Release()
{
    // Without a device there is nothing to do, and since the handle is zeroed below, a second call
    // returns here.
    if (!directDraw) return;
    if (primarySurface) platform::ReleaseObject(primarySurface);
    platform::ReleaseObject(directDraw);
    primarySurface = 0;
    directDraw = 0;
}
