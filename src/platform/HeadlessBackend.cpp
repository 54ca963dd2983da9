// HeadlessBackend: the platform for tests and offline runs.
#include "platform/HeadlessBackend.h"

#include <cstdio>

namespace platform {

// Replaces display, clock and input with plain state that a caller can set and read. ShowFrame
// counts presents and advances the clock, and PollEvents compares both with the script to pick the
// message that is due.
void HeadlessBackend::MessageBox(Handle owner, const char* text, const char* caption)
{
    boxes.push_back({owner, text, caption});
    if (echoMessageBoxes) std::fprintf(stderr, "%s: %s\n", caption, text);
}

void HeadlessBackend::PollEvents()
{
    for (auto it = script.begin(); it != script.end();) {
        // An entry not yet due doesn't block later ones: at clock 50, one for time 100 is passed
        // over and one for 40 behind it is posted.
        if (clock >= it->time && presentCount >= it->presents) {
            const Handle target = NewestWindow();
            if (target) Post({target, it->kind, it->wParam, 0});
            it = script.erase(it);
            return;  // one scripted message per poll, in script order
        }
        ++it;
    }
}

void HeadlessBackend::DesktopSize(int32_t& width, int32_t& height)
{
    width = desktopWidth;
    height = desktopHeight;
}

bool HeadlessBackend::ModeAvailable(int32_t width, int32_t height, int32_t depth)
{
    return !refusedDepths.count(depth) && Backend::ModeAvailable(width, height, depth);
}

bool HeadlessBackend::StepFails(Step step)
{
    auto it = failures.find(step);
    if (it == failures.end() || it->second == 0) return false;
    // A count of 2 fails twice, then rests at 0 and passes; -1 is never decremented, so it keeps
    // failing.
    if (it->second > 0) --it->second;
    return true;
}

bool HeadlessBackend::ShowFrame(const WindowState& window, const SurfaceState& back)
{
    ++presentCount;
    if (keepFrames) {
        SurfaceToRgb(back, lastFrame);
        lastWidth = back.width;
        lastHeight = back.height;
    }
    if (onFrame) onFrame(window, back);
    clock += presentStep;
    // Comes after the copy and the hook, so both still see this frame's surfaces before the loss.
    if (loseSurfacesAtPresent && presentCount == loseSurfacesAtPresent) LoseSurfaces();
    return true;
}

}  // namespace platform
