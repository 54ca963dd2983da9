// SetupDialog: zones, highlights, switches, dragging and the closing rule; the window picture is composed here.
#include "shell/setup/SetupDialog.h"

#include "platform/Resources.h"
#include "platform/SetupWindow.h"

#include <algorithm>

namespace {

constexpr uint32_t keyColour = 0xFF00FF;  // transparent in the icon and the cursor

// Loads one resource; false when it is missing, undecodable or unusable. A size above 32 bits is
// refused first, because the cast for Load would cut it short.
bool LoadPicture(const char* type, uint32_t number, Image& image)
{
    platform::ResourceBytes bytes;
    if (!platform::FindResource(type, number, bytes) || bytes.size > 0xFFFFFFFFu) return false;
    return image.Load(bytes.data, static_cast<uint32_t>(bytes.size)) == 1 && image.IsUsable();
}

// The icon and the cursor: the key colour becomes transparent, every other pixel opaque.
bool LoadKeyedPicture(const char* type, uint32_t number, Image& image)
{
    if (!LoadPicture(type, number, image)) return false;
    uint32_t* p = image.pixels.get();
    // The comparison ignores the top byte, so the key colour matches whatever alpha the decoder
    // left. 0xFFFF00FF becomes 0, while 0x00123456 becomes 0xFF123456.
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i)
        p[i] = (p[i] & 0xFFFFFF) == keyColour ? 0 : (p[i] | 0xFF000000u);
    return true;
}

// A rounded rectangle: right and bottom exclusive, corners cut by ellipses of cornerW x cornerH.
bool InRoundRect(int32_t px, int32_t py, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW,
                 int32_t cornerH)
{
    if (px < left || px >= right || py < top || py >= bottom) return false;
    const double rx = cornerW / 2.0, ry = cornerH / 2.0;
    // Pixels are tested at their centres. Near a corner, cx and cy become the centre of that
    // corner's ellipse; elsewhere they stay on the pixel, so that distance is 0. In the box 0, 22,
    // 50, 71 with corner 50, pixel (0, 22) gives dx = dy = -0.98, a sum of 1.92, and is outside.
    // The corner sizes must not be 0, as they are divided by.
    const double x = px + 0.5, y = py + 0.5;
    double cx = x, cy = y;
    if (x < left + rx)
        cx = left + rx;
    else if (x > right - rx)
        cx = right - rx;
    if (y < top + ry)
        cy = top + ry;
    else if (y > bottom - ry)
        cy = bottom - ry;
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

// The row number is also the index into bitmaps and loaded and the argument of ElementState, so
// the order here must stay in step with the cases there.
const SetupElement SetupDialog::elements[6] = {
    {282, 191, 137, 138, 120, 83, 150},  // quit button
    {53, 190, 135, 136, 127, 86, 150},   // start button
    {139, 98, 141, 142, 97, 30, 150},    // sound label
    {137, 161, 133, 134, 171, 28, 171},  // full-screen label
    {252, 105, 139, 140, 35, 28, 100},   // sound switch
    {315, 165, 130, 131, 36, 26, 100},   // full-screen switch
};
// The zones are kept apart from the elements: moving a picture does not move its hit area. The
// sound and full-screen zones lie over the labels; the switch pictures, at x = 252 and 315, are
// outside them.
const SetupZone SetupDialog::quitZone = {282, 191, 402, 274};
const SetupZone SetupDialog::startZone = {53, 190, 180, 276};
const SetupZone SetupDialog::soundZone = {139, 98, 229, 128};
const SetupZone SetupDialog::fullScreenZone = {137, 161, 308, 189};

// The icon must be loaded before Open, which hands it to the new window. A failed load only leaves
// its flag false, and the dialog runs without that picture.
SetupDialog::SetupDialog()
{
    iconLoaded = LoadKeyedPicture("ICON", iconResource, icon);
    cursorLoaded = LoadKeyedPicture("CURSOR", cursorResource, cursor);
}

SetupDialog::~SetupDialog() = default;

// Builds a row-by-row mask, one byte per pixel, 1 where the window exists. The shape is the union
// of the boxes: a plain middle, four plain edge strips and four circles of diameter 50 that round
// the outer corners.
std::vector<uint8_t> SetupDialog::WindowShape()
{
    struct Box {
        int32_t left, top, right, bottom, corner;  // corner 0: a plain rectangle
    };
    static const Box boxes[] = {
        {25, 47, 455, 252, 0},    {0, 22, 50, 71, 50},    {0, 227, 50, 277, 50},
        {430, 227, 480, 277, 50}, {430, 22, 480, 72, 50}, {0, 47, 50, 252, 0},
        {430, 47, 480, 252, 0},   {25, 22, 455, 72, 0},   {25, 252, 455, 277, 0},
    };
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (const Box& b : boxes) {
                const bool inside = b.corner ? InRoundRect(x, y, b.left, b.top, b.right, b.bottom, b.corner, b.corner)
                                             : x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                if (inside) {
                    mask[static_cast<size_t>(y) * width + x] = 1;
                    break;
                }
            }
    return mask;
}

// Runs the dialog until it is over; -1 means no window could be created. The sleep is taken only
// when no message waits, so queued input is handled without delay and an idle dialog does not
// spin.
int32_t SetupDialog::DoModal()
{
    if (!Open()) return -1;
    for (;;) {
        const DialogPump pumped = PumpMessage();
        if (pumped == DialogPump::Over) break;
        if (pumped == DialogPump::Idle) platform::Sleep(10);
    }
    Close();
    return 0;
}

bool SetupDialog::Open()
{
    const platform::IconPixels iconPixels = {icon.pixels.get(), icon.width, icon.height};
    window = platform::CreateAppWindow(".:Velum:. Setup", width, height, WindowProcedure, this,
                                       iconLoaded ? &iconPixels : nullptr);
    if (!window) return false;
    ended = false;
    // Needs the window handle for the cursor and the shape, and must come before Paint, which
    // draws the pictures loaded here.
    OnInitDialog();
    int32_t desktopWidth = 0, desktopHeight = 0;
    platform::GetDesktopSize(desktopWidth, desktopHeight);
    // Centres the window; on a desktop smaller than the window the halved difference is negative,
    // and 0 keeps the top left corner in view.
    platform::MoveAppWindow(window, std::max(0, (desktopWidth - width) / 2), std::max(0, (desktopHeight - height) / 2),
                            width, height);
    platform::ShowAppWindow(window, true);
    Paint();
    return true;
}

// Handles at most one message per call. `ended` is looked at again after the dispatch because the
// handlers called by it may have set it.
DialogPump SetupDialog::PumpMessage()
{
    if (ended) return DialogPump::Over;
    platform::Message message;
    if (platform::PeekAppMessage(message)) {
        if (message.kind == platform::MessageKind::Quit) {
            ended = true;
            return DialogPump::Over;
        }
        platform::DispatchAppMessage(message);
        return ended ? DialogPump::Over : DialogPump::Handled;
    }
    if (platform::InterruptRequested()) {  // Ctrl+C: the dialog closes without the show
        ended = true;
        return DialogPump::Over;
    }
    return DialogPump::Idle;
}

void SetupDialog::Close()
{
    // An interrupt overrules a START already chosen.
    if (platform::InterruptRequested()) startRequested = 0;
    // The dialog can end by a key while the mouse button is still down, so the capture is released
    // here too.
    platform::CaptureAppMouse(window, false);
    platform::DestroyAppWindow(window);
    window = 0;
}

bool SetupDialog::OnInitDialog()
{
    SetCursor();
    const std::vector<uint8_t> shape = WindowShape();
    platform::ShapeAppWindow(window, shape.data(), width, height);
    backgroundLoaded = LoadPicture("BITMAP", backgroundBitmap, background);
    for (int32_t i = 0; i < 6; ++i) {
        // Index 0 is the off picture and 1 the on picture, as Paint selects them. A failed load
        // leaves a gap in the window but does not stop the dialog.
        loaded[i][0] = LoadPicture("BITMAP", elements[i].offBitmap, bitmaps[i][0]);
        loaded[i][1] = LoadPicture("BITMAP", elements[i].onBitmap, bitmaps[i][1]);
    }
    startRequested = 0;
    soundOption = 1;
    fullScreenOption = 1;
    quitHighlight = soundHighlight = fullScreenHighlight = 0;
    return true;
}

intptr_t SetupDialog::WindowProcedure(void* context, platform::Handle window, platform::MessageKind kind,
                                      uintptr_t wParam, intptr_t lParam)
{
    using platform::MessageKind;
    SetupDialog* d = static_cast<SetupDialog*>(context);
    // While CreateAppWindow is still running, `window` is not yet set to the new handle, so
    // messages arriving then get the default handling.
    if (!d || d->window != window) return platform::DefaultWindowProc(window, kind, wParam, lParam);
    const int32_t x = platform::PointX(lParam), y = platform::PointY(lParam);
    switch (kind) {
    case MessageKind::Paint: d->Paint(); return 0;
    case MessageKind::MouseMove: d->OnMouseMove(wParam, x, y); return 0;
    case MessageKind::LButtonDown: d->OnLButtonDown(); return 0;
    case MessageKind::LButtonUp: d->OnLButtonUp(x, y); return 0;
    case MessageKind::SetCursor: d->SetCursor(); return 1;
    case MessageKind::Close: d->ended = true; return 0;
    case MessageKind::KeyDown:
    case MessageKind::SysKeyDown:  // with Alt held, as without
        // Escape and Return end the dialog alike and leave startRequested as the last pointer move
        // set it: 1 over START, otherwise 0.
        if (wParam == platform::KeyEscape || wParam == platform::KeyReturn) d->ended = true;
        return 0;
    case MessageKind::Destroy: return 0;
    default: return platform::DefaultWindowProc(window, kind, wParam, lParam);
    }
}

// Where the pointer is on the desktop; without the backend's word, the message's point on the window's place.
void SetupDialog::PointerPosition(int32_t clientX, int32_t clientY, int32_t& x, int32_t& y) const
{
    if (platform::GetPointerPosition(x, y)) return;
    platform::Rect r;
    platform::GetAppWindowRect(window, r);
    x = r.left + clientX;
    y = r.top + clientY;
}

void SetupDialog::OnMouseMove(uintptr_t flags, int32_t x, int32_t y)
{
    quitHighlight = quitZone.Contains(x, y);
    // startRequested is both the START highlight and the dialog's answer, so leaving the button
    // withdraws it.
    startRequested = startZone.Contains(x, y);
    soundHighlight = soundZone.Contains(x, y);
    const bool overButton = quitHighlight || startRequested || soundHighlight;
    int32_t pointerX = 0, pointerY = 0;
    PointerPosition(x, y, pointerX, pointerY);
    if (fullScreenZone.Contains(x, y)) {
        fullScreenHighlight = 1;
    } else {
        fullScreenHighlight = 0;
        const uintptr_t held = platform::MouseLeft | platform::MouseRight | platform::MouseMiddle |
            platform::MouseShift | platform::MouseControl;
        // Dragging needs the left button alone, with the pointer off the zones. The window moves
        // by the pointer's step on the desktop: from 500 to 510 shifts a left edge of 200 to 210.
        // Client coordinates would not do, as they change when the window moves.
        if (!overButton && (flags & held) == platform::MouseLeft) {
            platform::Rect r;
            if (platform::GetAppWindowRect(window, r))
                platform::MoveAppWindow(window, r.left + pointerX - lastCursorX, r.top + pointerY - lastCursorY,
                                        r.right - r.left, r.bottom - r.top);
        }
    }
    // Kept up on every move, dragging or not, so that a drag starts from the latest position
    // instead of jumping.
    lastCursorX = pointerX;
    lastCursorY = pointerY;
    Paint();
}

void SetupDialog::OnLButtonDown()
{
    // With the capture held, moves and the release still arrive when the pointer leaves the
    // window.
    platform::CaptureAppMouse(window, true);
}

void SetupDialog::OnLButtonUp(int32_t x, int32_t y)
{
    platform::CaptureAppMouse(window, false);
    // The switches turn on release, judged only by where the release happens; the place of the
    // press is not recorded.
    if (soundZone.Contains(x, y)) soundOption = !soundOption;
    if (fullScreenZone.Contains(x, y)) fullScreenOption = !fullScreenOption;
    // A release on QUIT or START ends the dialog with that choice at once: input already queued behind it (a
    // pointer move off the button) can no longer change it.
    if (quitZone.Contains(x, y)) {
        startRequested = 0;
        ended = true;
    }
    if (startZone.Contains(x, y)) {
        startRequested = 1;
        ended = true;
    }
    Paint();
}

int32_t SetupDialog::ElementState(int32_t i) const
{
    switch (i) {
    case QuitButton: return quitHighlight;
    case StartButton: return startRequested;
    case SoundLabel: return soundHighlight;
    case FullScreenLabel: return fullScreenHighlight;
    case SoundSwitch: return soundOption;
    case FullScreenSwitch: return fullScreenOption;
    default: return 0;
    }
}

void SetupDialog::SetCursor()
{
    if (!cursorLoaded || !window) return;
    platform::SetAppWindowCursor(window, {cursor.pixels.get(), cursor.width, cursor.height}, 0, 0);
}

void SetupDialog::Paint()
{
    // The whole picture is composed afresh on opaque black, so nothing of an earlier highlight
    // remains.
    picture.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    // Copies from the top left corner, limited by the picture, the box and the window edge: a
    // picture 120 wide in a box of 150 gives 120 columns. Positions must not be negative, since
    // only the right and bottom edges are clipped.
    auto copy = [&](const Image& src, int32_t x, int32_t y, int32_t box) {
        // The copy box may be larger than the picture: only the picture's own pixels are copied.
        const int32_t w = std::min({src.width, box, width - x}), h = std::min({src.height, box, height - y});
        for (int32_t row = 0; row < h; ++row)
            for (int32_t col = 0; col < w; ++col)
                picture[static_cast<size_t>(y + row) * width + x + col] =
                    src.pixels[static_cast<size_t>(row) * src.width + col] | 0xFF000000u;
    };
    if (backgroundLoaded) copy(background, 0, 0, std::max(width, height));
    for (int32_t i = 0; i < 6; ++i) {
        // Reduced to 0 or 1 because it serves as an array index.
        const int32_t state = ElementState(i) ? 1 : 0;
        if (loaded[i][state]) copy(bitmaps[i][state], elements[i].x, elements[i].y, elements[i].copyBox);
    }
    if (window) {
        SetCursor();
        platform::PaintAppWindow(window, picture.data(), width, height);
    }
}
