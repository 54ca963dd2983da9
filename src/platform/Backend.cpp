// Backend: windows, the message queue and memory surfaces shared by every backend.
#include "platform/Backend.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Depth 15 is stored in 16-bit pixels, so only the masks tell it from depth 16. An unlisted depth
// keeps its bit count but gets zero masks.
PixelFormat FormatForDepth(int32_t depth)
{
    switch (depth) {
    case 15: return {16, 0x7C00, 0x03E0, 0x001F};
    case 16: return {16, 0xF800, 0x07E0, 0x001F};
    case 24: return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    case 32: return {32, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {depth, 0, 0, 0};
    }
}

void SurfaceToRgb(const SurfaceState& surface, std::vector<uint32_t>& out)
{
    const int32_t w = surface.width, h = surface.height;
    // The output is sized and blackened first, so a surface whose bit count is not 32, 24 or 16
    // comes out as a black image of the right size.
    out.assign(static_cast<size_t>(w) * h, 0);
    const PixelFormat& f = surface.format;
    for (int32_t y = 0; y < h; ++y) {
        // Source rows are stepped by pitch, which can include padding, while output rows are
        // packed at exactly w pixels.
        const uint8_t* row = surface.bits.data() + static_cast<size_t>(y) * surface.pitch;
        uint32_t* d = out.data() + static_cast<size_t>(y) * w;
        if (f.bitCount == 32) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t p;
                std::memcpy(&p, row + 4 * x, 4);
                d[x] = p & 0xFFFFFF;
            }
        } else if (f.bitCount == 24) {
            // The bytes lie in memory as blue, green, red, and are assembled into 0xRRGGBB.
            for (int32_t x = 0; x < w; ++x) d[x] = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
        } else if (f.bitCount == 16) {
            // The green mask alone decides the layout: 16-bit pixels with any other green mask are
            // read as 5-6-5.
            const bool is555 = f.greenMask == 0x03E0;
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                uint32_t r, g, b;
                if (is555) {
                    r = (p >> 10) & 31;
                    g = (p >> 5) & 31;
                    b = p & 31;
                    // The top bits are repeated in the freed low bits so that full intensity stays
                    // full: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift
                    // would stop at 248.
                    g = g << 3 | g >> 2;
                } else {
                    r = p >> 11;
                    g = (p >> 5) & 63;
                    b = p & 31;
                    // Six-bit green needs only two filler bits: 63 gives 252 | 3 = 255.
                    g = g << 2 | g >> 4;
                }
                r = r << 3 | r >> 2;
                b = b << 3 | b >> 2;
                d[x] = r << 16 | g << 8 | b;
            }
        }
    }
}

void Backend::DesktopSize(int32_t& width, int32_t& height)
{
    width = 1024;
    height = 740;
}

bool Backend::ModeAvailable(int32_t width, int32_t height, int32_t depth)
{
    return width > 0 && height > 0 && (depth == 16 || depth == 24 || depth == 32);
}

Handle Backend::CreateWindow(const char* title, int32_t width, int32_t height, WindowProc proc, void* context,
                             const IconPixels* icon)
{
    // A null procedure is refused here because Dispatch and DestroyWindow call it without
    // checking.
    if (StepFails(Step::Window) || !proc) return 0;
    WindowState w;
    w.id = nextHandle++;
    w.title = title ? title : "";
    w.proc = proc;
    w.context = context;
    w.rect = {0, 0, width, height};
    if (icon && icon->pixels && icon->width > 0 && icon->height > 0) {
        // The pixels are copied, width * height of them without row padding, so the caller's icon
        // need not outlive this call.
        w.icon.assign(icon->pixels, icon->pixels + static_cast<size_t>(icon->width) * icon->height);
        w.iconWidth = icon->width;
        w.iconHeight = icon->height;
    }
    // The hook sees the window before it is in the map, so FindWindow cannot find it yet. On
    // failure nothing is registered, though the handle number is used up.
    if (!WindowChanged(w)) return 0;
    const Handle id = w.id;
    windows[id] = std::move(w);
    return id;
}

// The pointer refers to the map's own entry and must not be used once that window is erased. An
// unknown handle gives null.
WindowState* Backend::FindWindow(Handle window)
{
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

bool Backend::MoveWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    WindowState* w = FindWindow(window);
    if (!w) return false;
    // The rectangle stores edges, not a size: x = 10 with width = 100 gives right = 110.
    w->rect = {x, y, x + width, y + height};
    return WindowChanged(*w);
}

void Backend::ShowWindow(Handle window, bool visible)
{
    if (WindowState* w = FindWindow(window)) {
        w->visible = visible;
        WindowChanged(*w);
    }
}

bool Backend::DestroyWindow(Handle window)
{
    WindowState* w = FindWindow(window);
    if (!w) return false;
    const WindowProc proc = w->proc;
    // The procedure is told while the window is still registered, so it can still use the handle.
    proc(w->context, window, MessageKind::Destroy, 0, 0);
    // The procedure may itself have erased the window, which would leave the old pointer dangling,
    // so it is looked up again before the teardown.
    if ((w = FindWindow(window)) != nullptr) {
        WindowDestroyed(*w);
        windows.erase(window);
    }
    // Devices outlive their window, so the handle is cleared from them.
    for (auto& [id, device] : devices)
        if (device.window == window) device.window = 0;
    return true;
}

bool Backend::Peek(Message& message)
{
    // Events are polled only once the queue has run dry, so waiting messages go out first and in
    // order. When polling adds nothing, message is left untouched.
    if (queue.empty()) PollEvents();
    if (queue.empty()) return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

intptr_t Backend::Dispatch(const Message& message)
{
    if (message.kind == MessageKind::Quit) return 0;
    WindowState* w = FindWindow(message.window);
    // A message can still be queued after its window was destroyed; it is dropped with result 0.
    if (!w) return 0;
    return w->proc(w->context, message.window, message.kind, message.wParam, message.lParam);
}

intptr_t Backend::DefaultProc(Handle window, MessageKind kind, uintptr_t, intptr_t)
{
    // Closing goes through DestroyWindow, so the window's procedure is called again, with Destroy,
    // before this returns.
    if (kind == MessageKind::Close) DestroyWindow(window);
    if (kind == MessageKind::SetCursor) PointerVisible(true);
    return 0;
}

Handle Backend::CreateDevice()
{
    if (StepFails(Step::Device)) return 0;
    DeviceState d;
    d.id = nextHandle++;
    devices[d.id] = d;
    return d.id;
}

bool Backend::QueryInterface(Handle device)
{
    auto it = devices.find(device);
    if (it == devices.end() || StepFails(Step::Interface)) return false;
    // CreatePrimary refuses a device until this flag is set.
    it->second.interfaceReady = true;
    return true;
}

bool Backend::SetCooperativeLevel(Handle device, Handle window, CooperativeLevel level)
{
    auto it = devices.find(device);
    WindowState* w = FindWindow(window);
    if (it == devices.end() || !w || StepFails(Step::CooperativeLevel)) return false;
    DeviceState& d = it->second;
    d.window = window;
    d.exclusive = level == CooperativeLevel::Exclusive;
    // A display mode belongs to exclusive use. Without it, new surfaces fall back to the desktop
    // format.
    if (!d.exclusive) d.modeSet = false;
    if (w->fullScreen != d.exclusive) {
        w->fullScreen = d.exclusive;
        WindowChanged(*w);
    }
    return true;
}

// Needs an earlier SetCooperativeLevel with Exclusive. The mode is only recorded here; surfaces
// created afterwards take their format from it, and existing ones keep theirs.
bool Backend::SetDisplayMode(Handle device, int32_t width, int32_t height, int32_t depth)
{
    auto it = devices.find(device);
    if (it == devices.end() || !it->second.exclusive || StepFails(Step::DisplayMode) ||
        !ModeAvailable(width, height, depth))
        return false;
    DeviceState& d = it->second;
    d.modeSet = true;
    d.modeWidth = width;
    d.modeHeight = height;
    d.modeFormat = FormatForDepth(depth);
    return true;
}

Handle Backend::CreateClipper(Handle device, Handle window)
{
    if (!devices.count(device) || !FindWindow(window) || StepFails(Step::Clipper)) return 0;
    const Handle id = nextHandle++;
    // A clipper is no more than a link to a window, followed by WindowOfPrimary.
    clippers[id] = window;
    return id;
}

Handle Backend::NewSurface(Handle device, int32_t width, int32_t height, const PixelFormat& format, bool primary)
{
    SurfaceState s;
    s.id = nextHandle++;
    s.device = device;
    s.primary = primary;
    s.width = width;
    s.height = height;
    s.format = format;
    const int32_t bytes = (format.bitCount + 7) / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, and (15 + 3) & ~3 =
    // 16.
    s.pitch = (width * bytes + 3) & ~3;
    s.bits.assign(static_cast<size_t>(s.pitch) * height, 0);
    const Handle id = s.id;
    surfaces[id] = std::move(s);
    return id;
}

Handle Backend::CreatePrimary(Handle device, bool withBackBuffer)
{
    auto it = devices.find(device);
    if (it == devices.end() || !it->second.interfaceReady || StepFails(Step::Primary)) return 0;
    DeviceState& d = it->second;
    if (withBackBuffer) {
        // The back buffer takes its size and format from the display mode, so a mode must be set
        // first.
        if (!d.exclusive || !d.modeSet) return 0;
        // The primary is 0 by 0 and holds no pixels: frames come from the other surface in Flip
        // and Stretch. Lock therefore refuses it.
        const Handle primary = NewSurface(device, 0, 0, d.modeFormat, true);
        // When this step fails the primary is still returned, so a nonzero result does not prove
        // that a back buffer exists.
        if (!StepFails(Step::BackBuffer))
            surfaces[primary].backBuffer = NewSurface(device, d.modeWidth, d.modeHeight, d.modeFormat, false);
        return primary;
    }
    return NewSurface(device, 0, 0, d.modeSet ? d.modeFormat : DesktopFormat(), true);
}

bool Backend::AttachClipper(Handle surface, Handle clipper)
{
    SurfaceState* s = FindSurface(surface);
    if (!s || !clippers.count(clipper) || StepFails(Step::AttachClipper)) return false;
    s->clipper = clipper;
    return true;
}

Handle Backend::BackBufferOf(Handle primary)
{
    SurfaceState* s = FindSurface(primary);
    return s ? s->backBuffer : 0;
}

Handle Backend::CreateOffscreen(Handle device, int32_t width, int32_t height, MemoryKind memory)
{
    auto it = devices.find(device);
    if (it == devices.end() || width <= 0 || height <= 0) return 0;
    // The memory kind only selects which step may fail; the surface made is the same for both.
    if (StepFails(memory == MemoryKind::Video ? Step::OffscreenVideo : Step::OffscreenSystem)) return 0;
    const DeviceState& d = it->second;
    return NewSurface(device, width, height, d.modeSet ? d.modeFormat : DesktopFormat(), false);
}

SurfaceState* Backend::FindSurface(Handle surface)
{
    auto it = surfaces.find(surface);
    return it == surfaces.end() ? nullptr : &it->second;
}

bool Backend::Clear(Handle surface, const Rect* keep)
{
    SurfaceState* s = FindSurface(surface);
    if (!s || s->lost || s->locked || StepFails(Step::Clear)) return false;
    const int32_t bytes = s->format.bitCount / 8;
    // The kept rectangle counts only if it is non-empty, lies wholly inside the surface, and the
    // buffer matches pitch and height. Otherwise the whole surface is cleared, so the fills below
    // never leave the buffer.
    const bool partial = keep && bytes > 0 && keep->left >= 0 && keep->top >= 0 && keep->left < keep->right &&
        keep->top < keep->bottom && keep->right <= s->width && keep->bottom <= s->height &&
        static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height) == s->bits.size() &&
        keep->right * bytes <= s->pitch;
    if (!partial) {
        std::fill(s->bits.begin(), s->bits.end(), 0);
        return true;
    }
    uint8_t* bits = s->bits.data();
    const size_t pitch = static_cast<size_t>(s->pitch);
    std::fill(bits, bits + pitch * static_cast<size_t>(keep->top), 0);
    // Byte offsets within a row: at 32 bits, left = 2 and right = 5 preserve bytes 8 to 19. The
    // rest of the row, padding included, is zeroed.
    const size_t left = static_cast<size_t>(keep->left) * bytes, right = static_cast<size_t>(keep->right) * bytes;
    for (int32_t y = keep->top; y < keep->bottom; ++y) {
        uint8_t* row = bits + pitch * static_cast<size_t>(y);
        std::fill(row, row + left, 0);
        std::fill(row + right, row + pitch, 0);
    }
    std::fill(bits + pitch * static_cast<size_t>(keep->bottom), bits + s->bits.size(), 0);
    return true;
}

// Until Unlock, a second Lock and Clear both fail. The pointer leads into the surface's own
// storage, so it dies with the surface.
bool Backend::Lock(Handle surface, uint8_t*& bits, int32_t& pitch)
{
    SurfaceState* s = FindSurface(surface);
    if (!s || s->lost || s->locked || s->bits.empty() || StepFails(Step::Lock)) return false;
    s->locked = true;
    bits = s->bits.data();
    pitch = s->pitch;
    return true;
}

void Backend::Unlock(Handle surface)
{
    if (SurfaceState* s = FindSurface(surface)) s->locked = false;
}

// An attached clipper takes precedence over the window given to SetCooperativeLevel.
Handle Backend::WindowOfPrimary(const SurfaceState& primary)
{
    auto c = clippers.find(primary.clipper);
    if (c != clippers.end()) return c->second;
    auto d = devices.find(primary.device);
    return d == devices.end() ? 0 : d->second.window;
}

// Shows the back buffer in the primary's window. The two surfaces do not trade places, so the
// caller goes on drawing to the same handle.
bool Backend::Flip(Handle primary)
{
    SurfaceState* p = FindSurface(primary);
    if (!p || !p->primary || p->lost || StepFails(Step::Flip)) return false;
    SurfaceState* back = FindSurface(p->backBuffer);
    WindowState* w = FindWindow(WindowOfPrimary(*p));
    if (!back || back->lost || !w) return false;
    return ShowFrame(*w, *back);
}

// The primary serves only to find the window, and any surface that is not lost can be the source.
bool Backend::Stretch(Handle back, Handle primary)
{
    SurfaceState* p = FindSurface(primary);
    SurfaceState* b = FindSurface(back);
    if (!p || !b || p->lost || b->lost || StepFails(Step::Stretch)) return false;
    WindowState* w = FindWindow(WindowOfPrimary(*p));
    if (!w) return false;
    return ShowFrame(*w, *b);
}

// Surfaces, clippers and devices draw their handles from one counter, so a handle matches at most
// one of the three lookups.
void Backend::Release(Handle object)
{
    if (SurfaceState* s = FindSurface(object)) {
        // Read before the erase, which destroys s. A back buffer is released along with its
        // primary.
        const Handle back = s->backBuffer;
        surfaces.erase(object);
        if (back) surfaces.erase(back);
        return;
    }
    if (clippers.erase(object)) return;
    auto d = devices.find(object);
    if (d == devices.end()) return;
    // The device's surfaces go with it. Taking the next iterator from erase keeps the loop valid
    // while entries disappear.
    for (auto it = surfaces.begin(); it != surfaces.end();)
        it = it->second.device == object ? surfaces.erase(it) : std::next(it);
    // The window leaves full screen while the device's record, which names that window, still
    // exists.
    if (d->second.exclusive) {
        if (WindowState* w = FindWindow(d->second.window)) {
            w->fullScreen = false;
            WindowChanged(*w);
        }
    }
    devices.erase(d);
}

void Backend::LoseSurfaces()
{
    // Only the flag changes: pixels and handles remain, but Clear, Lock, Flip and Stretch refuse a
    // lost surface.
    for (auto& [id, s] : surfaces) s.lost = true;
}

}  // namespace platform
