// Show: built whole at construction; every piece as at program start.
#include "shell/Show.h"

#include "display/Screen.h"
#include "effects/BloodyMaryPart.h"
#include "effects/CityPart.h"
#include "effects/CreditsPart.h"
#include "effects/FalconPart.h"
#include "effects/FlowerEndPart.h"
#include "effects/FlowerPart.h"
#include "effects/GreetzPart.h"
#include "effects/LogoPart.h"
#include "effects/WarsPart.h"
#include "engine3d/SceneLoader.h"
#include "shell/StartUpWork.h"
#include "storage/PackArchive.h"

ShowParts::ShowParts() = default;
ShowParts::~ShowParts() = default;

Show::Show()
{
    // The frame and its scratch copy start black: a run that begins mid-show (--start, a capture's --from, a later
    // round of --loop) blends with what they hold before its first frame has drawn all of them.
    frameImage.Clear(0x000000);
    scratchImage.Clear(0x000000);
}
Show::~Show() = default;

platform::Handle Show::ScreenWindow() const
{
    return screen ? screen->window : 0;
}

void Show::ReportDraw(const char* part, uint32_t localTime, const Image& target) const
{
    if (recorder) recorder->PartDrawn(part, localTime, target);
}

int32_t Show::ReportLevel(const char* step, int32_t level) const
{
    if (recorder) recorder->LevelUsed(step, level);
    return level;
}
