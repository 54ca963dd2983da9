// DemoSettings: the sizes, times and names fixed in the program.
#pragma once

#include "manifest/ShowManifest.h"

#include <cstdint>

namespace DemoSettings {

constexpr int32_t screenWidth = 320;
constexpr int32_t screenHeight = 240;
constexpr int32_t frameWidth = 320;  // FrameImage and ScratchImage during the schedule
constexpr int32_t frameHeight = 200;
constexpr uint32_t creditsFadeTime = 1000;
constexpr uint32_t creditsPageTime = 8000;
constexpr int32_t musicEnabled = 1;
constexpr uint32_t closingTextStart = manifest::Start(manifest::Part::ClosingText);  // demo time of the closing text
constexpr uint32_t showEnd = manifest::End(manifest::Part::ClosingText);             // demo time at which the show ends
constexpr uint32_t finalPause = 3000;  // the loading picture stays this long before the music starts
constexpr const char* windowTitle = "Velum 1.2 =-= http://velum.example";
constexpr const char* fatalCaption = "Velum - Sorry";
constexpr const char* archiveName = "Datas.pak";

}  // namespace DemoSettings
