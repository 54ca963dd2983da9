// Schedule: the table of segments the Timeline runs, in table order.
#include "shell/Timeline.h"

#include "effects/BloodyMaryPart.h"
#include "effects/CityPart.h"
#include "effects/CreditsPart.h"
#include "effects/FalconPart.h"
#include "effects/FlowerEndPart.h"
#include "effects/FlowerPart.h"
#include "effects/GreetzPart.h"
#include "effects/LogoPart.h"
#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "effects/WarsPart.h"
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"
#include "shell/Parts.h"
#include "shell/Show.h"

namespace {

// Segments 0 to 3: the opening caption fades in, holds and fades out over a black frame.
void CaptionBlack(Show& show, uint32_t, uint32_t)
{
    show.frameImage.Clear(0x000000);
}

void CaptionFadeIn(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.Blend(show.firstDemoImage, 0, 150,
                          show.ReportLevel("caption", static_cast<int32_t>((v * 255 - 255000) / 3000 & 0xFF)));
}

void CaptionHold(Show& show, uint32_t, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.BlendAlpha(show.firstDemoImage, 0, 150);
}

void CaptionFadeOut(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.Blend(show.firstDemoImage, 0, 150,
                          show.ReportLevel("caption", static_cast<int32_t>(255 - ((v * 255 - 1785000) / 3000 & 0xFF))));
}

// Segments 4 to 10: flower, title, first credits page, logo, falcon, second credits page. Each part is
// drawn only when it exists; a part whose creation failed leaves its place in the frame black.

void DrawTitle(Show& show, uint32_t t)
{
    if (!show.parts.title) return;
    show.ReportDraw("title", t, show.frameImage);
    show.parts.title->Draw(show.frameImage, t);
}

void DrawCredits(Show& show, const char* name, void (CreditsPart::*page)(Image&, uint32_t), Image& target, uint32_t t)
{
    if (!show.parts.credits) return;
    show.ReportDraw(name, t, target);
    (show.parts.credits.get()->*page)(target, t);
}

// The flower over a black frame (without the part, the frame is left black).
void DrawFlowerOverBlack(Show& show, uint32_t t)
{
    if (!show.parts.flower) {
        show.frameImage.Clear(0x000000);
        return;
    }
    show.ReportDraw("flower", t, show.frameImage);
    show.parts.flower->DrawOverBlack(show.frameImage, t);
}

void DrawLogo(Show& show, uint32_t t)
{
    if (!show.parts.logo) return;
    show.ReportDraw("logo", t, show.frameImage);
    show.parts.logo->Draw(show.frameImage, t);
}

void DrawFalcon(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.falcon) return;
    show.ReportDraw("falcon", t, target);
    show.parts.falcon->Draw(target, t);
}

void Flower(Show& show, uint32_t v, uint32_t)
{
    DrawFlowerOverBlack(show, v - 10000);
}

void TitleOverFlower(Show& show, uint32_t v, uint32_t e)
{
    if (e < 1500) DrawFlowerOverBlack(show, v - 10000);  // the last flower frames lie under the title's opening
    DrawTitle(show, e);
}

void FirstCredits(Show& show, uint32_t v, uint32_t e)
{
    if (!show.timeline.flowerReleased) {  // the flower part is released here, once
        show.timeline.flowerReleased = true;
        if (show.parts.flower) show.parts.flower->Release();
        show.parts.flower.reset();
    }
    if (e <= 1000) DrawTitle(show, v - 62000);
    DrawCredits(show, "credits1", &CreditsPart::DrawFirst, show.frameImage, e);
}

void Logo(Show& show, uint32_t v, uint32_t e)
{
    if (!show.timeline.titleReleased) {
        show.timeline.titleReleased = true;
        if (show.parts.title) show.parts.title->Release();
        show.parts.title.reset();
    }
    DrawLogo(show, e);
    if (e <= 1000) DrawCredits(show, "credits1", &CreditsPart::DrawFirst, show.frameImage, v - 91000);
}

void Falcon(Show& show, uint32_t, uint32_t e)
{
    if (e < 6000)
        DrawLogo(show, e - 98000);  // far beyond the logo's end: its held last frame
    else
        show.frameImage.Clear(0x000000);
    DrawFalcon(show, show.frameImage, e);
}

// Whether the credits page at local time t writes every pixel of the frame: no clear is needed under it.
bool CreditsCoverFrame(const Show& show, uint32_t t)
{
    return show.parts.credits && show.parts.credits->CoversWhole(show.frameImage, t);
}

void SecondCredits(Show& show, uint32_t v, uint32_t e)
{
    if (e < 1000 || e >= 7000 || !CreditsCoverFrame(show, e)) show.frameImage.Clear(0x000000);
    if (e < 1000) DrawFalcon(show, show.frameImage, v - 114000);
    if (e >= 7000) DrawFalcon(show, show.frameImage, v - 120000);  // the falcon resumes where it was hidden
    DrawCredits(show, "credits2", &CreditsPart::DrawSecond, show.frameImage, e);
}

void FalconAlone(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawFalcon(show, show.frameImage, v - 120000);
}

// Segments 11 to 24: greetings, tutti, city, third credits page, Bloody Mary, closing flower, wars.
// The greetings over a black frame (without the part, the frame is left black).
void DrawGreetzOverBlack(Show& show, uint32_t t)
{
    if (!show.parts.greetz) {
        show.frameImage.Clear(0x000000);
        return;
    }
    show.ReportDraw("greetz", t, show.frameImage);
    show.parts.greetz->DrawOverBlack(show.frameImage, t);
}

void DrawTutti(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.tutti) return;
    show.ReportDraw("tutti", t, target);
    show.parts.tutti->Draw(target, t);
}

void DrawBloodyMary(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.bloodyMary) return;
    show.ReportDraw("bloodyMary", t, target);
    show.parts.bloodyMary->Draw(target, t);
}

void GreetzFromFalcon(Show& show, uint32_t v, uint32_t e)
{
    const uint32_t w = (e * 255) / 1500;
    DrawGreetzOverBlack(show, e);
    if (show.parts.falcon)
        DrawFalcon(show, show.scratchImage, v - 120000);
    else
        show.scratchImage.Clear(0x000000);
    show.scratchImage.WipeByMask(show.frameImage, show.maskSpiral2, 0, 0,
                                 show.ReportLevel("wipe", static_cast<int32_t>(w)));
    show.frameImage.BoxBlur(show.scratchImage, show.divisionTables,
                            show.ReportLevel("blur", static_cast<int32_t>((255 - w) >> 2)), 0, 0);
}

void Greetz(Show& show, uint32_t v, uint32_t)
{
    DrawGreetzOverBlack(show, v - 165000);
}

void TuttiOverGreetz(Show& show, uint32_t v, uint32_t e)
{
    DrawGreetzOverBlack(show, v - 165000);
    DrawTutti(show, show.scratchImage, e);
    show.frameImage.WipeByMask(show.scratchImage, show.maskCircular, 0, 0,
                               show.ReportLevel("wipe", static_cast<int32_t>((e * 255) / 1000)));
}

void Tutti(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawTutti(show, show.frameImage, v - 190000);
}

void DrawCity(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.city) return;
    show.ReportDraw("city", t, target);
    show.parts.city->Draw(target, t);
}

void DrawFlowerEnd(Show& show, uint32_t t)
{
    if (!show.parts.flowerEnd) return;
    show.ReportDraw("flowerEnd", t, show.frameImage);
    show.parts.flowerEnd->Draw(show.frameImage, t);
}

void CityOverTutti(Show& show, uint32_t v, uint32_t e)
{
    show.scratchImage.Clear(0x000000);  // the frame is not cleared: the tutti part draws over it
    DrawCity(show, show.scratchImage, e);
    DrawTutti(show, show.frameImage, v - 190000);
    show.frameImage.Blend(show.scratchImage, 0, 0,
                          show.ReportLevel("blend", static_cast<int32_t>((v * 255 - 55335000) / 3000)));
}

void City(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawCity(show, show.frameImage, v - 217000);
}

void ThirdCreditsOverCity(Show& show, uint32_t v, uint32_t e)
{
    show.frameImage.Clear(0x000000);
    DrawCity(show, show.frameImage, v - 217000);
    DrawCredits(show, "credits3", &CreditsPart::DrawThird, show.frameImage, e);
}

void ThirdCredits(Show& show, uint32_t v, uint32_t)
{
    if (!CreditsCoverFrame(show, v - 260000)) show.frameImage.Clear(0x000000);
    DrawCredits(show, "credits3", &CreditsPart::DrawThird, show.frameImage, v - 260000);
}

void BloodyMaryUnderCredits(Show& show, uint32_t v, uint32_t e)
{
    show.frameImage.Clear(0x000000);
    DrawBloodyMary(show, show.frameImage, e);
    DrawCredits(show, "credits3", &CreditsPart::DrawThird, show.frameImage, v - 260000);
}

void BloodyMary(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawBloodyMary(show, show.frameImage, v - 267000);
}

void FlowerEndFromBloodyMary(Show& show, uint32_t v, uint32_t e)
{
    DrawFlowerEnd(show, e);  // over the previous frame: not cleared first
    DrawBloodyMary(show, show.scratchImage, v - 267000);
    const int32_t level = static_cast<int32_t>(255 - (((e * 255) / 2000) & 0xFF));
    show.frameImage.FadeByMask(show.scratchImage, show.maskCircle, 0, 0, show.ReportLevel("fade", level));
}

// The closing flower over a black frame; a part that writes every pixel needs no clear first.
void DrawFlowerEndOverBlack(Show& show, uint32_t t)
{
    if (!show.parts.flowerEnd || !show.parts.flowerEnd->CoversWhole(show.frameImage)) show.frameImage.Clear(0x000000);
    DrawFlowerEnd(show, t);
}

void FlowerEnd(Show& show, uint32_t v, uint32_t)
{
    DrawFlowerEndOverBlack(show, v - 290000);
}

void FlowerEndCrushed(Show& show, uint32_t v, uint32_t e)
{
    DrawFlowerEndOverBlack(show, v - 290000);
    const uint32_t level = ((e * 255) / 4000) & 0xFF;
    show.ReportLevel("range", static_cast<int32_t>(level));
    show.frameImage.ReplaceRange(0x000000, level * 0x010101);
}

void Wars(Show& show, uint32_t, uint32_t e)
{
    if (!show.parts.wars) return;
    show.ReportDraw("wars", e, show.frameImage);
    show.parts.wars->Draw(show.frameImage, e);
}

const Segment kSchedule[] = {
    {0, 1000, CaptionBlack},        {1000, 4000, CaptionFadeIn},
    {4000, 7000, CaptionHold},      {7000, 10000, CaptionFadeOut},
    {10000, 62000, Flower},         {62000, 91000, TitleOverFlower},
    {91000, 98000, FirstCredits},   {98000, 114000, Logo},
    {114000, 140000, Falcon},       {140000, 148000, SecondCredits},
    {148000, 165000, FalconAlone},  {165000, 166500, GreetzFromFalcon},
    {166500, 190000, Greetz},       {190000, 191000, TuttiOverGreetz},
    {191000, 217000, Tutti},        {217000, 220000, CityOverTutti},
    {220000, 260000, City},         {260000, 261000, ThirdCreditsOverCity},
    {261000, 267000, ThirdCredits}, {267000, 268000, BloodyMaryUnderCredits},
    {268000, 290000, BloodyMary},   {290000, 292000, FlowerEndFromBloodyMary},
    {292000, 305000, FlowerEnd},    {304500, 308500, FlowerEndCrushed},
    {308500, 356500, Wars},
};

}  // namespace

const Segment* ScheduleSegments(uint32_t& count)
{
    count = sizeof kSchedule / sizeof kSchedule[0];
    return kSchedule;
}
