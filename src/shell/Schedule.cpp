// Schedule: the table of segments the Timeline runs, in table order.
#include "shell/Timeline.h"

#include "effects/BloodyMaryPart.h"
#include "effects/CityPart.h"
#include "effects/CreditsPart.h"
#include "effects/FalconPart.h"
#include "effects/FlowerEndPart.h"
#include "effects/FlowerPart.h"
#include "effects/LogoPart.h"
#include "effects/GreetzPart.h"
#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "effects/WarsPart.h"
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"
#include "shell/Parts.h"
#include "shell/Runner.h"
#include "shell/StartupFiles.h"

namespace {

// Segments 0 to 3: the opening caption fades in, holds and fades out over a black frame.
void CaptionBlack(uint32_t, uint32_t) { FrameImage.Clear(0x000000); }

void CaptionFadeIn(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.Blend(FirstDemoImage, 0, 150, static_cast<int32_t>((v * 255 - 255000) / 3000 & 0xFF));
}

void CaptionHold(uint32_t, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.BlendAlpha(FirstDemoImage, 0, 150);
}

void CaptionFadeOut(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.Blend(FirstDemoImage, 0, 150, static_cast<int32_t>(255 - ((v * 255 - 1785000) / 3000 & 0xFF)));
}

// Segments 4 to 10: flower, title, first credits page, logo, falcon, second credits page. Each part is
// drawn only when it exists; a part whose creation failed leaves its place in the frame black.
bool flowerReleased = false;
bool titleReleased = false;

void DrawTitle(uint32_t t) {
    if (Parts.title) Parts.title->Draw(t, FrameImage);
}

void DrawCredits(void (CreditsPart::*page)(Image&, uint32_t), Image& target, uint32_t t) {
    if (Parts.credits) (Parts.credits.get()->*page)(target, t);
}

void DrawFlower(uint32_t t) {
    if (Parts.flower) Parts.flower->Draw(FrameImage, t);
}

void DrawLogo(uint32_t t) {
    if (Parts.logo) Parts.logo->Draw(t, FrameImage);
}

void DrawFalcon(Image& target, uint32_t t) {
    if (Parts.falcon) Parts.falcon->Draw(target, t);
}

void Flower(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawFlower(v - 10000);
}

void TitleOverFlower(uint32_t v, uint32_t e) {
    if (e < 1500) {   // the last flower frames lie under the title's opening
        FrameImage.Clear(0x000000);
        DrawFlower(v - 10000);
    }
    DrawTitle(e);
}

void FirstCredits(uint32_t v, uint32_t e) {
    if (!flowerReleased) {   // the flower part is released here, once
        flowerReleased = true;
        if (Parts.flower) Parts.flower->Release();
        Parts.flower.reset();
    }
    if (e <= 1000) DrawTitle(v - 62000);
    DrawCredits(&CreditsPart::DrawFirst, FrameImage, e);
}

void Logo(uint32_t v, uint32_t e) {
    if (!titleReleased) {
        titleReleased = true;
        if (Parts.title) Parts.title->Release();
        Parts.title.reset();
    }
    DrawLogo(e);
    if (e <= 1000) DrawCredits(&CreditsPart::DrawFirst, FrameImage, v - 91000);
}

void Falcon(uint32_t, uint32_t e) {
    if (e < 6000) DrawLogo(e - 98000);   // far beyond the logo's end: its held last frame
    else FrameImage.Clear(0x000000);
    DrawFalcon(FrameImage, e);
}

void SecondCredits(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    if (e < 1000) DrawFalcon(FrameImage, v - 114000);
    if (e >= 7000) DrawFalcon(FrameImage, v - 120000);   // the falcon resumes where it was hidden
    DrawCredits(&CreditsPart::DrawSecond, FrameImage, e);
}

void FalconAlone(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawFalcon(FrameImage, v - 120000);
}

// Segments 11 to 24: greetings, tutti, city, third credits page, Bloody Mary, closing flower, wars.
void DrawGreetz(uint32_t t) {
    if (Parts.greetz) Parts.greetz->Draw(t, FrameImage, GreetzBackdropImage);
}

void DrawTutti(Image& target, uint32_t t) {
    if (Parts.tutti) Parts.tutti->Draw(target, t);
}

void DrawBloodyMary(Image& target, uint32_t t) {
    if (Parts.bloodyMary) Parts.bloodyMary->Draw(target, t);
}

void GreetzFromFalcon(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    const uint32_t w = (e * 255) / 1500;
    DrawGreetz(e);
    if (Parts.falcon) Parts.falcon->Draw(ScratchImage, v - 120000);
    else ScratchImage.Clear(0x000000);
    ScratchImage.WipeByMask(FrameImage, MaskSpiral2, 0, 0, static_cast<int32_t>(w));
    FrameImage.BoxBlur(ScratchImage, SharedDivisionTables(), static_cast<int32_t>((255 - w) >> 2), 0, 0);
}

void Greetz(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawGreetz(v - 165000);
}

void TuttiOverGreetz(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    DrawGreetz(v - 165000);
    DrawTutti(ScratchImage, e);
    FrameImage.WipeByMask(ScratchImage, MaskCircular, 0, 0, static_cast<int32_t>((e * 255) / 1000));
}

void Tutti(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawTutti(FrameImage, v - 190000);
}

void DrawCity(Image& target, uint32_t t) {
    if (Parts.city) Parts.city->Draw(target, t);
}

void DrawFlowerEnd(uint32_t t) {
    if (Parts.flowerEnd) Parts.flowerEnd->Draw(FrameImage, t);
}

void CityOverTutti(uint32_t v, uint32_t e) {
    ScratchImage.Clear(0x000000);   // the frame is not cleared: the tutti part draws over it
    DrawCity(ScratchImage, e);
    DrawTutti(FrameImage, v - 190000);
    FrameImage.Blend(ScratchImage, 0, 0, static_cast<int32_t>((v * 255 - 55335000) / 3000));
}

void City(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawCity(FrameImage, v - 217000);
}

void ThirdCreditsOverCity(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    DrawCity(FrameImage, v - 217000);
    DrawCredits(&CreditsPart::DrawThird, FrameImage, e);
}

void ThirdCredits(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawCredits(&CreditsPart::DrawThird, FrameImage, v - 260000);
}

void BloodyMaryUnderCredits(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    DrawBloodyMary(FrameImage, e);
    DrawCredits(&CreditsPart::DrawThird, FrameImage, v - 260000);
}

void BloodyMary(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawBloodyMary(FrameImage, v - 267000);
}

void FlowerEndFromBloodyMary(uint32_t v, uint32_t e) {
    DrawFlowerEnd(e);   // over the previous frame: not cleared first
    DrawBloodyMary(ScratchImage, v - 267000);
    const int32_t level = static_cast<int32_t>(255 - (((e * 255) / 2000) & 0xFF));
    FrameImage.FadeByMask(ScratchImage, MaskCircle, 0, 0, level);
}

void FlowerEnd(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    DrawFlowerEnd(v - 290000);
}

void FlowerEndCrushed(uint32_t v, uint32_t e) {
    FrameImage.Clear(0x000000);
    DrawFlowerEnd(v - 290000);
    const uint32_t level = ((e * 255) / 4000) & 0xFF;
    FrameImage.ReplaceRange(0x000000, level * 0x010101);
}

void Wars(uint32_t, uint32_t e) {
    if (Parts.wars) Parts.wars->Draw(e, FrameImage);
}

const Segment kSchedule[] = {
    {0, 1000, CaptionBlack},
    {1000, 4000, CaptionFadeIn},
    {4000, 7000, CaptionHold},
    {7000, 10000, CaptionFadeOut},
    {10000, 62000, Flower},
    {62000, 91000, TitleOverFlower},
    {91000, 98000, FirstCredits},
    {98000, 114000, Logo},
    {114000, 140000, Falcon},
    {140000, 148000, SecondCredits},
    {148000, 165000, FalconAlone},
    {165000, 166500, GreetzFromFalcon},
    {166500, 190000, Greetz},
    {190000, 191000, TuttiOverGreetz},
    {191000, 217000, Tutti},
    {217000, 220000, CityOverTutti},
    {220000, 260000, City},
    {260000, 261000, ThirdCreditsOverCity},
    {261000, 267000, ThirdCredits},
    {267000, 268000, BloodyMaryUnderCredits},
    {268000, 290000, BloodyMary},
    {290000, 292000, FlowerEndFromBloodyMary},
    {292000, 305000, FlowerEnd},
    {304500, 308500, FlowerEndCrushed},
    {308500, 356500, Wars},
};

}  // namespace

void ResetSchedule() {
    flowerReleased = false;
    titleReleased = false;
}

const Segment* ScheduleSegments(uint32_t& count) {
    count = sizeof kSchedule / sizeof kSchedule[0];
    return kSchedule;
}
