// Imaging messages: where the JPEG library's errors and warnings are shown. The shell points this
// at the platform message box; tests record the calls. Default: one line on stderr.
#pragma once

#include <functional>

// A handler may carry its context (the shell's shows the box over the demo's window).
using ImagingMessageHandler = std::function<void(const char* text, const char* caption)>;

// An empty handler (nullptr) restores the default.
void SetImagingMessageHandler(ImagingMessageHandler handler);
void ShowImagingMessage(const char* text, const char* caption);
