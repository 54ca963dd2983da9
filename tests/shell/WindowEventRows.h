// The demo window's events in both modes, with what each does: one table for the headless window and the real one.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <vector>

// Lists message sequences for the demo window with the state that each leaves behind.
// WindowEventsTest opens a fresh screen in a row's mode, posts the events one at a time, acts on
// any end request after each, and then compares the outcome. Order within a row matters, since a
// resize has another effect after a loss of activation.
struct WindowEvent {
    platform::MessageKind kind;
    uintptr_t wParam;
};

// When open is false the screen is gone, so WindowEventsTest does not compare modeAfter,
// activeAfter and rebuilt; their values are fillers there.
struct WindowEventRow {
    const char* what;
    int32_t mode;  // 0 window, 1 full screen
    std::vector<WindowEvent> events;
    bool open;  // the show goes on
    int32_t modeAfter, activeAfter;
    bool rebuilt;  // the surfaces were made again
    bool screenshot;
};

inline std::vector<WindowEventRow> WindowEventRows()
{
    using platform::MessageKind;
    // For ActivateApp, wParam 0 is the loss of activation and 1 its return.
    const WindowEvent lose{MessageKind::ActivateApp, 0}, regain{MessageKind::ActivateApp, 1},
        size{MessageKind::Size, 0}, enter{MessageKind::KeyDown, platform::KeyReturn},
        altEnter{MessageKind::SysKeyUp, platform::KeyReturn}, space{MessageKind::KeyDown, platform::KeySpace},
        escape{MessageKind::KeyDown, platform::KeyEscape};
    // Losing activation clears the active flag in full screen only; a resize after that sets it
    // again and rebuilds the surfaces.
    return {
        {"window loses activation", 0, {lose}, true, 0, 1, false, false},
        {"window loses activation, then is resized", 0, {lose, size}, true, 0, 1, false, false},
        {"window loses and regains activation", 0, {lose, regain}, true, 0, 1, false, false},
        {"window resized while active", 0, {size}, true, 0, 1, false, false},
        {"full screen loses activation", 1, {lose}, true, 1, 0, false, false},
        {"full screen loses activation, then is resized", 1, {lose, size}, true, 1, 1, true, false},
        {"full screen resized while active", 1, {size}, true, 1, 1, false, false},
        {"window, Enter without Alt", 0, {enter}, true, 0, 1, false, false},
        {"full screen, Enter without Alt", 1, {enter}, true, 1, 1, false, false},
        {"window, Alt+Enter", 0, {altEnter}, true, 1, 1, true, false},
        {"full screen, Alt+Enter", 1, {altEnter}, true, 0, 1, true, false},
        {"window, Space", 0, {space}, true, 0, 1, false, true},
        {"full screen, Space", 1, {space}, true, 1, 1, false, true},
        {"window, Escape", 0, {escape}, false, 0, 0, false, false},
        {"full screen, Escape", 1, {escape}, false, 0, 0, false, false},
    };
}
