// HeadlessBackend: no display; a virtual clock, scripted input, recorded message boxes and injectable failures.
#pragma once

#include "platform/Backend.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class HeadlessBackend : public Backend {
public:
    // A message delivered to the newest window once the clock reached `time` and `presents` frames were shown.
    struct ScriptedMessage {
        uint32_t time = 0;
        uint32_t presents = 0;
        MessageKind kind = MessageKind::None;
        uintptr_t wParam = 0;
    };
    struct Box {
        Handle owner;
        std::string text, caption;
    };
    using FrameHook = std::function<void(const WindowState& window, const SurfaceState& back)>;

    uint32_t Now() override { return clock; }
    void Delay(uint32_t milliseconds) override { clock += milliseconds; }
    void MessageBox(Handle owner, const char* text, const char* caption) override;
    void PollEvents() override;
    void DesktopSize(int32_t& width, int32_t& height) override;
    PixelFormat DesktopFormat() override { return FormatForDepth(desktopDepth); }
    bool ModeAvailable(int32_t width, int32_t height, int32_t depth) override;
    bool StepFails(Step step) override;
    bool ShowFrame(const WindowState& window, const SurfaceState& back) override;
    void PointerVisible(bool visible) override { pointerVisible = visible; }
    void ShowStarted() override { showStarted = true; }

    // Fails `step` the next `times` times (-1: always).
    void FailStep(Step step, int32_t times = -1) { failures[step] = times; }
    void Script(const ScriptedMessage& message) { script.push_back(message); }
    Handle NewestWindow() const { return windows.empty() ? 0 : windows.rbegin()->first; }
    const WindowState* NewestWindowState() const { return windows.empty() ? nullptr : &windows.rbegin()->second; }

    uint32_t clock = 0;
    uint32_t presentStep = 0;  // virtual milliseconds added after every presented frame
    int32_t desktopDepth = 32;
    int32_t desktopWidth = 1024, desktopHeight = 740;
    std::set<int32_t> refusedDepths;     // display modes of these depths cannot be set
    uint32_t loseSurfacesAtPresent = 0;  // non-zero: every surface is lost after that many frames
    bool echoMessageBoxes = false;       // also print message boxes on stderr
    bool keepFrames = true;              // keep the last frame's pixels
    bool pointerVisible = true;
    bool showStarted = false;
    uint32_t presentCount = 0;
    std::vector<Box> boxes;
    std::vector<uint32_t> lastFrame;  // 0x00RRGGBB
    int32_t lastWidth = 0, lastHeight = 0;
    FrameHook onFrame;

protected:
    std::map<Step, int32_t> failures;
    std::vector<ScriptedMessage> script;
};

}  // namespace platform
