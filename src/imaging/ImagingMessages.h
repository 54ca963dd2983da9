// Imaging messages: where the JPEG library's errors and warnings are shown. The shell points this
// at the platform message box; tests record the calls. Default: one line on stderr.
#pragma once

using ImagingMessageHandler = void (*)(const char* text, const char* caption);

// Null restores the default.
void SetImagingMessageHandler(ImagingMessageHandler handler);
void ShowImagingMessage(const char* text, const char* caption);
