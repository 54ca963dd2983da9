// DemoWindow: the demo window's procedure — Escape, Alt+Enter, the space bar's screenshots, activation and closing.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

intptr_t DemoWindowProc(platform::Handle window, platform::MessageKind message, uintptr_t wParam, intptr_t lParam);

// The number in the next screenshot's name ("shoot%d.jpg").
int32_t NextScreenshotNumber();
void ResetScreenshots();
