// SetupDialog: the skinned setup window shown before the show: sound and full-screen switches, start and quit.
#pragma once

#include "imaging/Image.h"
#include "platform/Platform.h"

#include <cstdint>
#include <vector>

// A rectangle of client pixels with every bound inclusive.
struct SetupZone {
    int32_t left, top, right, bottom;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// One drawn element: where it goes, its two state pictures (resource numbers), their size and the copy box.
struct SetupElement {
    int32_t x, y;
    uint32_t offBitmap, onBitmap;
    int32_t width, height;
    int32_t copyBox;
};

enum SetupElementIndex { QuitButton, StartButton, SoundLabel, FullScreenLabel, SoundSwitch, FullScreenSwitch };

// What one turn of the dialog's message loop did.
enum class DialogPump { Handled, Idle, Over };

class SetupDialog {
public:
    static constexpr int32_t width = 512, height = 300;
    static constexpr uint32_t backgroundBitmap = 132, iconResource = 128, cursorResource = 145;
    static const SetupElement elements[6];  // in drawing order
    static const SetupZone quitZone, startZone, soundZone, fullScreenZone;

    SetupDialog();  // loads the icon and the cursor
    SetupDialog(const SetupDialog&) = delete;
    SetupDialog& operator=(const SetupDialog&) = delete;
    ~SetupDialog();

    // Creates the window, runs its messages until it closes, destroys it. 0 when it closed, -1 when it could not open.
    int32_t DoModal();
    // The same in steps, for a host that cannot wait: Open (false when the window could not be made), then
    // PumpMessage whenever input may have come (Idle: nothing waited) until it says Over, then Close.
    bool Open();
    DialogPump PumpMessage();
    void Close();

    // Message handlers; x and y are client coordinates.
    bool OnInitDialog();
    void OnMouseMove(uintptr_t flags, int32_t x, int32_t y);
    void OnLButtonDown();
    void OnLButtonUp(int32_t x, int32_t y);
    void Paint();

    // The state of element i (0 off / not highlighted, 1 on / highlighted) and the bitmap that shows it.
    int32_t ElementState(int32_t i) const;
    uint32_t ElementBitmap(int32_t i) const { return ElementState(i) ? elements[i].onBitmap : elements[i].offBitmap; }
    // The window as last painted: width * height words 0xAARRGGBB.
    const std::vector<uint32_t>& Picture() const { return picture; }
    // Non-zero where the window is kept: the union of its rectangles and rounded rectangles.
    static std::vector<uint8_t> WindowShape();

    int32_t startRequested = 0;
    int32_t soundOption = 1;
    int32_t fullScreenOption = 1;
    int32_t quitHighlight = 0;
    int32_t soundHighlight = 0;
    int32_t fullScreenHighlight = 0;
    int32_t lastCursorX = 0, lastCursorY = 0;  // the pointer on the desktop at the last mouse move
    platform::Handle window = 0;

private:
    // `context` is the dialog that made the window.
    static intptr_t WindowProcedure(void* context, platform::Handle window, platform::MessageKind kind,
                                    uintptr_t wParam, intptr_t lParam);
    void PointerPosition(int32_t clientX, int32_t clientY, int32_t& x, int32_t& y) const;
    void SetCursor();

    Image icon, cursor;
    bool iconLoaded = false, cursorLoaded = false;
    Image background;
    Image bitmaps[6][2];
    bool loaded[6][2] = {};
    bool backgroundLoaded = false;
    bool ended = false;
    std::vector<uint32_t> picture;
};
