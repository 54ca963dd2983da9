// Imaging messages: the settable handler for the JPEG library's message boxes.
#include "imaging/ImagingMessages.h"

#include <cstdio>

namespace {

void WriteToStderr(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

ImagingMessageHandler currentHandler = WriteToStderr;

}  // namespace

void SetImagingMessageHandler(ImagingMessageHandler handler)
{
    currentHandler = handler ? std::move(handler) : ImagingMessageHandler(WriteToStderr);
}

void ShowImagingMessage(const char* text, const char* caption)
{
    currentHandler(text, caption);
}
