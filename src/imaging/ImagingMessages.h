// Imaging messages: where the JPEG library's errors and warnings are shown. The shell points this
// at the platform message box; tests record the calls. Default: one line on stderr.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A handler may carry its context (the shell's shows the box over the demo's window).
using ImagingMessageHandler = std::function<void(const char* text, const char* caption)>;

// An empty handler (nullptr) restores the default.
void SetImagingMessageHandler(ImagingMessageHandler handler);
void ShowImagingMessage(const char* text, const char* caption);

// A message held back instead of shown.
struct HeldImagingMessage {
    std::string text;
    std::string caption;
};

// While set (not null), the messages of this thread are appended to `held` instead of being shown; work done
// ahead on another thread keeps its messages for the moment the work is taken up.
void HoldImagingMessages(std::vector<HeldImagingMessage>* held);
// Shows held messages, in their order, through the handler.
void ShowHeldImagingMessages(const std::vector<HeldImagingMessage>& held);
