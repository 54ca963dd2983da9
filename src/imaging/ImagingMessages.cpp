// Imaging messages: the settable handler for the JPEG library's message boxes.
#include "imaging/ImagingMessages.h"

#include <cstdio>

namespace {

void WriteToStderr(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

ImagingMessageHandler currentHandler = WriteToStderr;
// Each thread has its own pointer, so one can hold messages while others still show theirs. The
// list is borrowed and must outlive the hold.
thread_local std::vector<HeldImagingMessage>* heldMessages = nullptr;

}  // namespace

void SetImagingMessageHandler(ImagingMessageHandler handler)
{
    // Calling an empty std::function throws, so currentHandler is never left empty.
    currentHandler = handler ? std::move(handler) : ImagingMessageHandler(WriteToStderr);
}

void ShowImagingMessage(const char* text, const char* caption)
{
    if (heldMessages)
        heldMessages->push_back({text, caption});
    else
        currentHandler(text, caption);
}

void HoldImagingMessages(std::vector<HeldImagingMessage>* held)
{
    heldMessages = held;
}

void ShowHeldImagingMessages(const std::vector<HeldImagingMessage>& held)
{
    // While this thread still holds, these are appended to its list, not shown; end the hold
    // first.
    for (const HeldImagingMessage& message : held) ShowImagingMessage(message.text.c_str(), message.caption.c_str());
}
