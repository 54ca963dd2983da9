// DemoWindow: the demo window's procedure — Escape, Alt+Enter, the space bar's screenshots, activation and closing.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

// `context` is the Show whose window this is. The procedure runs inside the Screen's message pump: a close or a
// fatal error is recorded in the Show and acted on by the runner once the pump returned.
intptr_t DemoWindowProc(void* context, platform::Handle window, platform::MessageKind message, uintptr_t wParam,
                        intptr_t lParam);
