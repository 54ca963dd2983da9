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
#include "manifest/ShowManifest.h"
#include "shell/Parts.h"
#include "shell/Show.h"

namespace {

using manifest::End;
using manifest::LastEnd;
using manifest::Part;
using manifest::Start;

// The caption fades in and out over this long, and the closing flower is crushed to black over its last stretch.
constexpr uint32_t kCaptionFade = 3000;
constexpr uint32_t kCrushTime = 4000;
// The falcon is hidden under the second credits page and resumes where it was: its clock starts this much later.
constexpr uint32_t kFalconClock = Start(Part::Falcon) + manifest::TimeOf(Part::Falcon).resumeFrom - End(Part::Falcon);

// The name a part's draw is reported by.
constexpr const char* NameOf(Part part)
{
    return manifest::TimeOf(part).name;
}

// Segments 0 to 3: the opening caption fades in, holds and fades out over a black frame.
void CaptionBlack(Show& show, uint32_t, uint32_t)
{
    show.frameImage.Clear(0x000000);
}

void CaptionFadeIn(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.Blend(
        show.firstDemoImage, 0, 150,
        show.ReportLevel("caption", static_cast<int32_t>((v - Start(Part::Caption)) * 255 / kCaptionFade & 0xFF)));
}

void CaptionHold(Show& show, uint32_t, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.BlendAlpha(show.firstDemoImage, 0, 150);
}

void CaptionFadeOut(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    show.frameImage.Blend(
        show.firstDemoImage, 0, 150,
        show.ReportLevel(
            "caption",
            static_cast<int32_t>(255 - ((v - (End(Part::Caption) - kCaptionFade)) * 255 / kCaptionFade & 0xFF))));
}

// Segments 4 to 10: flower, title, first credits page, logo, falcon, second credits page. Each part is
// drawn only when it exists; a part whose creation failed leaves its place in the frame black.

void DrawTitle(Show& show, uint32_t t)
{
    if (!show.parts.title) return;
    show.ReportDraw(NameOf(Part::Title), t, show.frameImage);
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
    show.ReportDraw(NameOf(Part::Flower), t, show.frameImage);
    show.parts.flower->DrawOverBlack(show.frameImage, t);
}

void DrawLogo(Show& show, uint32_t t)
{
    if (!show.parts.logo) return;
    show.ReportDraw(NameOf(Part::Logo), t, show.frameImage);
    show.parts.logo->Draw(show.frameImage, t);
}

void DrawFalcon(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.falcon) return;
    show.ReportDraw(NameOf(Part::Falcon), t, target);
    show.parts.falcon->Draw(target, t);
}

void Flower(Show& show, uint32_t v, uint32_t)
{
    DrawFlowerOverBlack(show, v - Start(Part::Flower));
}

void TitleOverFlower(Show& show, uint32_t v, uint32_t e)
{
    if (e < End(Part::Flower) - Start(Part::Title))
        DrawFlowerOverBlack(show, v - Start(Part::Flower));  // the last flower frames lie under the title's opening
    DrawTitle(show, e);
}

void FirstCredits(Show& show, uint32_t v, uint32_t e)
{
    if (!show.timeline.flowerReleased) {  // the flower part is released here, once
        show.timeline.flowerReleased = true;
        if (show.parts.flower) show.parts.flower->Release();
        show.parts.flower.reset();
    }
    if (e <= End(Part::Title) - Start(Part::Credits1)) DrawTitle(show, v - Start(Part::Title));
    DrawCredits(show, NameOf(Part::Credits1), &CreditsPart::DrawFirst, show.frameImage, e);
}

void Logo(Show& show, uint32_t v, uint32_t e)
{
    if (!show.timeline.titleReleased) {
        show.timeline.titleReleased = true;
        if (show.parts.title) show.parts.title->Release();
        show.parts.title.reset();
    }
    DrawLogo(show, e);
    if (e <= End(Part::Credits1) - Start(Part::Logo))
        DrawCredits(show, NameOf(Part::Credits1), &CreditsPart::DrawFirst, show.frameImage, v - Start(Part::Credits1));
}

void Falcon(Show& show, uint32_t, uint32_t e)
{
    if (e < End(Part::Logo) - Start(Part::Falcon))
        DrawLogo(show, e - Start(Part::Logo));  // far beyond the logo's end: its held last frame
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
    const uint32_t hidden = End(Part::Falcon) - Start(Part::Credits2);
    const uint32_t resumed = manifest::TimeOf(Part::Falcon).resumeFrom - Start(Part::Credits2);
    if (e < hidden || e >= resumed || !CreditsCoverFrame(show, e)) show.frameImage.Clear(0x000000);
    if (e < hidden) DrawFalcon(show, show.frameImage, v - Start(Part::Falcon));
    if (e >= resumed) DrawFalcon(show, show.frameImage, v - kFalconClock);  // the falcon resumes where it was hidden
    DrawCredits(show, NameOf(Part::Credits2), &CreditsPart::DrawSecond, show.frameImage, e);
}

void FalconAlone(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawFalcon(show, show.frameImage, v - kFalconClock);
}

// Segments 11 to 24: greetings, tutti, city, third credits page, Bloody Mary, closing flower, wars.
// The greetings over a black frame (without the part, the frame is left black).
void DrawGreetzOverBlack(Show& show, uint32_t t)
{
    if (!show.parts.greetz) {
        show.frameImage.Clear(0x000000);
        return;
    }
    show.ReportDraw(NameOf(Part::Greetz), t, show.frameImage);
    show.parts.greetz->DrawOverBlack(show.frameImage, t);
}

void DrawTutti(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.tutti) return;
    show.ReportDraw(NameOf(Part::Tutti), t, target);
    show.parts.tutti->Draw(target, t);
}

void DrawBloodyMary(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.bloodyMary) return;
    show.ReportDraw(NameOf(Part::BloodyMary), t, target);
    show.parts.bloodyMary->Draw(target, t);
}

void GreetzFromFalcon(Show& show, uint32_t v, uint32_t e)
{
    const uint32_t w = (e * 255) / (LastEnd(Part::Falcon) - Start(Part::Greetz));
    DrawGreetzOverBlack(show, e);
    if (show.parts.falcon)
        DrawFalcon(show, show.scratchImage, v - kFalconClock);
    else
        show.scratchImage.Clear(0x000000);
    show.scratchImage.WipeByMask(show.frameImage, show.maskSpiral2, 0, 0,
                                 show.ReportLevel("wipe", static_cast<int32_t>(w)));
    show.frameImage.BoxBlur(show.scratchImage, show.divisionTables,
                            show.ReportLevel("blur", static_cast<int32_t>((255 - w) >> 2)), 0, 0);
}

void Greetz(Show& show, uint32_t v, uint32_t)
{
    DrawGreetzOverBlack(show, v - Start(Part::Greetz));
}

void TuttiOverGreetz(Show& show, uint32_t v, uint32_t e)
{
    DrawGreetzOverBlack(show, v - Start(Part::Greetz));
    DrawTutti(show, show.scratchImage, e);
    show.frameImage.WipeByMask(
        show.scratchImage, show.maskCircular, 0, 0,
        show.ReportLevel("wipe", static_cast<int32_t>((e * 255) / (End(Part::Greetz) - Start(Part::Tutti)))));
}

void Tutti(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawTutti(show, show.frameImage, v - Start(Part::Tutti));
}

void DrawCity(Show& show, Image& target, uint32_t t)
{
    if (!show.parts.city) return;
    show.ReportDraw(NameOf(Part::City), t, target);
    show.parts.city->Draw(target, t);
}

void DrawFlowerEnd(Show& show, uint32_t t)
{
    if (!show.parts.flowerEnd) return;
    show.ReportDraw(NameOf(Part::FlowerEnd), t, show.frameImage);
    show.parts.flowerEnd->Draw(show.frameImage, t);
}

void CityOverTutti(Show& show, uint32_t v, uint32_t e)
{
    show.scratchImage.Clear(0x000000);  // the frame is not cleared: the tutti part draws over it
    DrawCity(show, show.scratchImage, e);
    DrawTutti(show, show.frameImage, v - Start(Part::Tutti));
    const uint32_t fade = End(Part::Tutti) - Start(Part::City);
    show.frameImage.Blend(show.scratchImage, 0, 0,
                          show.ReportLevel("blend", static_cast<int32_t>((v - Start(Part::City)) * 255 / fade)));
}

void City(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawCity(show, show.frameImage, v - Start(Part::City));
}

void ThirdCreditsOverCity(Show& show, uint32_t v, uint32_t e)
{
    show.frameImage.Clear(0x000000);
    DrawCity(show, show.frameImage, v - Start(Part::City));
    DrawCredits(show, NameOf(Part::Credits3), &CreditsPart::DrawThird, show.frameImage, e);
}

void ThirdCredits(Show& show, uint32_t v, uint32_t)
{
    if (!CreditsCoverFrame(show, v - Start(Part::Credits3))) show.frameImage.Clear(0x000000);
    DrawCredits(show, NameOf(Part::Credits3), &CreditsPart::DrawThird, show.frameImage, v - Start(Part::Credits3));
}

void BloodyMaryUnderCredits(Show& show, uint32_t v, uint32_t e)
{
    show.frameImage.Clear(0x000000);
    DrawBloodyMary(show, show.frameImage, e);
    DrawCredits(show, NameOf(Part::Credits3), &CreditsPart::DrawThird, show.frameImage, v - Start(Part::Credits3));
}

void BloodyMary(Show& show, uint32_t v, uint32_t)
{
    show.frameImage.Clear(0x000000);
    DrawBloodyMary(show, show.frameImage, v - Start(Part::BloodyMary));
}

void FlowerEndFromBloodyMary(Show& show, uint32_t v, uint32_t e)
{
    DrawFlowerEnd(show, e);  // over the previous frame: not cleared first
    DrawBloodyMary(show, show.scratchImage, v - Start(Part::BloodyMary));
    const int32_t level =
        static_cast<int32_t>(255 - (((e * 255) / (End(Part::BloodyMary) - Start(Part::FlowerEnd))) & 0xFF));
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
    DrawFlowerEndOverBlack(show, v - Start(Part::FlowerEnd));
}

void FlowerEndCrushed(Show& show, uint32_t v, uint32_t e)
{
    DrawFlowerEndOverBlack(show, v - Start(Part::FlowerEnd));
    const uint32_t level = ((e * 255) / kCrushTime) & 0xFF;
    show.ReportLevel("range", static_cast<int32_t>(level));
    show.frameImage.ReplaceRange(0x000000, level * 0x010101);
}

void Wars(Show& show, uint32_t, uint32_t e)
{
    if (!show.parts.wars) return;
    show.ReportDraw(NameOf(Part::Wars), e, show.frameImage);
    show.parts.wars->Draw(show.frameImage, e);
}

// Each segment runs from one part's start or end to the next; the closing flower's last stretch overlaps
// the crush by half a second.
const Segment kSchedule[] = {
    {0, Start(Part::Caption), CaptionBlack},
    {Start(Part::Caption), Start(Part::Caption) + kCaptionFade, CaptionFadeIn},
    {Start(Part::Caption) + kCaptionFade, End(Part::Caption) - kCaptionFade, CaptionHold},
    {End(Part::Caption) - kCaptionFade, End(Part::Caption), CaptionFadeOut},
    {Start(Part::Flower), Start(Part::Title), Flower},
    {Start(Part::Title), Start(Part::Credits1), TitleOverFlower},
    {Start(Part::Credits1), Start(Part::Logo), FirstCredits},
    {Start(Part::Logo), Start(Part::Falcon), Logo},
    {Start(Part::Falcon), Start(Part::Credits2), Falcon},
    {Start(Part::Credits2), End(Part::Credits2), SecondCredits},
    {End(Part::Credits2), Start(Part::Greetz), FalconAlone},
    {Start(Part::Greetz), LastEnd(Part::Falcon), GreetzFromFalcon},
    {LastEnd(Part::Falcon), Start(Part::Tutti), Greetz},
    {Start(Part::Tutti), End(Part::Greetz), TuttiOverGreetz},
    {End(Part::Greetz), Start(Part::City), Tutti},
    {Start(Part::City), End(Part::Tutti), CityOverTutti},
    {End(Part::Tutti), Start(Part::Credits3), City},
    {Start(Part::Credits3), End(Part::City), ThirdCreditsOverCity},
    {End(Part::City), Start(Part::BloodyMary), ThirdCredits},
    {Start(Part::BloodyMary), End(Part::Credits3), BloodyMaryUnderCredits},
    {End(Part::Credits3), Start(Part::FlowerEnd), BloodyMary},
    {Start(Part::FlowerEnd), End(Part::BloodyMary), FlowerEndFromBloodyMary},
    {End(Part::BloodyMary), End(Part::FlowerEnd) - kCrushTime + 500, FlowerEnd},
    {End(Part::FlowerEnd) - kCrushTime, End(Part::FlowerEnd), FlowerEndCrushed},
    {Start(Part::Wars), End(Part::Wars), Wars},
};

}  // namespace

const Segment* ScheduleSegments(uint32_t& count)
{
    count = sizeof kSchedule / sizeof kSchedule[0];
    return kSchedule;
}
