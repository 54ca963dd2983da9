// DemoApp: the program's start: the setup dialog, then the show when the viewer asked for it.
#pragma once

#include <cstdint>
#include <functional>

class DemoApp {
public:
    // Receives fullScreenOption and soundOption: the host runs the show with them.
    using ShowRunner = std::function<void(int32_t fullScreenOption, int32_t soundOption)>;

    explicit DemoApp(ShowRunner runner) : runShow(std::move(runner)) { }

    // Runs the setup dialog; when it closed with start requested, the show. Always true.
    bool InitInstance();

    bool showRan = false;
    int32_t dialogResult = 0;  // -1: the setup window could not be opened

private:
    ShowRunner runShow;
};
