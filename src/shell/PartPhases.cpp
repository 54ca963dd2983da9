// PartPhases: scenes and effect parts loaded at start-up, each phase with its pictures in their order.
#include "shell/PartPhases.h"

#include "effects/BloodyMaryPart.h"
#include "effects/CreditsPart.h"
#include "effects/GreetzPart.h"
#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "effects/WarsPart.h"
#include "shell/DemoSettings.h"
#include "shell/Parts.h"
#include "shell/Runner.h"
#include "shell/StartupFiles.h"

#include <cstdio>
#include <new>

ShowParts Parts;
ShowParts::ShowParts() = default;
ShowParts::~ShowParts() = default;
Image GreetzBackdropImage;

namespace {

Image TitleBackdropImage, TitleNameImage, TitleTextImages[TitlePart::kTextCount];
Image TuttiImage, TuttiTextImages[TuttiPart::kTextCount];
Image BloodyMaryImage, Text6Image;
Image CreditsCodeImage, CreditsGfxImage, CreditsMusicImage;
Image WarImages[4];
std::unique_ptr<Image> FontSheet;   // lives from phase 22 until start-up ends

// Text on black: the JPEG noise up to `noise` becomes black, then black is the transparent key.
PicturePreparation KeyedText(uint32_t noise) {
    PicturePreparation p;
    p.replaceRange = true;
    p.rangeFrom = 0x000000;
    p.rangeTo = noise;
    p.buildAlpha = true;
    p.alphaKey = 0x000000;
    p.hasAlpha = true;
    return p;
}

PicturePreparation Softened(PicturePreparation::SoftenKind kind, int32_t x2, int32_t y2) {
    PicturePreparation p;
    p.soften = kind;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

// Loads pictures named by a printf pattern with the index 0, 1, ...
template <size_t N>
bool LoadSeries(Image (&images)[N], const char* pattern, const PicturePreparation& preparation) {
    for (size_t i = 0; i < N; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, pattern, static_cast<int>(i));
        if (!LoadPicture(images[i], entry, preparation)) return false;
    }
    return true;
}

// Keeps a newly built part only when it could be made whole; a part that is missing is not drawn.
template <typename PartType, typename... Args>
void Build(std::unique_ptr<PartType>& slot, Args&&... args) {
    slot.reset(new (std::nothrow) PartType(std::forward<Args>(args)...));
}

// A part whose creation failed and that start-up reports: the show stops with `message`.
template <typename PartType>
bool RequireReady(std::unique_ptr<PartType>& slot, const char* message) {
    if (slot && slot->IsReady()) return true;
    slot.reset();
    FatalError(ScreenWindow(), message);
    return false;
}

}  // namespace

bool LoadScenes() {
    // Not built yet: the flower, falcon, city and closing flower scenes, each followed by a checkpoint
    // (the closing flower part is built right after its scene's textures), then the logo scene.
    return true;
}

bool LoadFlowerPart() { return true; }       // not built yet: flower part
bool LoadFalconPart() { return true; }       // not built yet: falcon part
bool LoadCityPart() { return true; }         // not built yet: city part
bool LoadLogoPicture() { return true; }      // not built yet: logo part's picture
bool BuildLogoPart() { return true; }        // not built yet: logo part

bool LoadTitlePart() {
    PicturePreparation name;
    name.buildAlpha = true;
    name.alphaKey = 0x000000;
    name.hasAlpha = true;
    if (!LoadPicture(TitleBackdropImage, "data\\gfx\\logo_velum\\logo_velum_fond.jpg") ||
        !LoadPicture(TitleNameImage, "data\\gfx\\logo_velum\\logo_velum_nom.jpg", name) ||
        !LoadSeries(TitleTextImages, "data\\gfx\\texte\\serie_1_%d.jpg", KeyedText(0x323232)))
        return false;
    Build(Parts.title, TitleBackdropImage, TitleNameImage, TitleTextImages, MaskSquare, ScratchImage,
          SharedDivisionTables());
    return true;
}

bool LoadTuttiPart() {
    if (!LoadSeries(TuttiTextImages, "data\\gfx\\texte\\serie_2_%d.jpg", KeyedText(0x1E1E1E)) ||
        !LoadPicture(TuttiImage, "data\\gfx\\tutti_frutti\\tutti.jpg"))
        return false;
    Build(Parts.tutti, TuttiImage, TuttiTextImages);
    return true;
}

bool LoadBloodyMaryPart() {
    if (!LoadPicture(BloodyMaryImage, "data\\gfx\\bloody_mary\\bloody_mary.jpg") ||
        !LoadPicture(Text6Image, "data\\gfx\\texte\\texte6.jpg", KeyedText(0x323232)))
        return false;
    Build(Parts.bloodyMary, BloodyMaryImage, Text6Image);
    return true;
}

bool LoadGreetzBackdrop() { return LoadPicture(GreetzBackdropImage, "data\\gfx\\greetz\\fond.jpg"); }

bool LoadCreditsPart() {
    const PicturePreparation soft = Softened(PicturePreparation::SoftenKind::Both, 320, 200);
    if (!LoadPicture(CreditsCodeImage, "data\\gfx\\credits\\ccode1.jpg", soft) ||
        !LoadPicture(CreditsGfxImage, "data\\gfx\\credits\\cgfx.jpg", soft) ||
        !LoadPicture(CreditsMusicImage, "data\\gfx\\credits\\cmusic.jpg", soft))
        return false;
    Build(Parts.credits, DemoSettings::creditsFadeTime, DemoSettings::creditsPageTime, CreditsCodeImage,
          CreditsGfxImage, CreditsMusicImage);
    return RequireReady(Parts.credits, "Not enough memory to initialize credits part");
}

bool LoadWarsPart() {
    static const char* const names[4] = {
        "data\\gfx\\guerres2\\guerres_fin1.jpg", "data\\gfx\\guerres2\\guerres_fin2.jpg",
        "data\\gfx\\guerres2\\guerres_fin3.jpg", "data\\gfx\\guerres2\\guerres_fin4.jpg"};
    for (int i = 0; i < 4; ++i)
        if (!LoadPicture(WarImages[i], names[i])) return false;
    Build(Parts.wars, WarImages[0], WarImages[1], WarImages[2], WarImages[3]);
    return true;
}

bool LoadGreetzPart() {
    // The sheet is softened first, then cleaned and keyed, in the order its listing gives.
    PicturePreparation sheet = KeyedText(0x141414);
    sheet.soften = PicturePreparation::SoftenKind::Horizontal;
    sheet.softenFirst = true;
    sheet.x2 = 512;
    sheet.y2 = 512;
    FontSheet = std::make_unique<Image>(1, 1);
    if (!LoadPicture(*FontSheet, "data\\gfx\\fontes\\fnt2.jpg", sheet)) return false;
    Build(Parts.greetz, *FontSheet);
    return RequireReady(Parts.greetz, "Not enough memory to initialize greetz part");
}

void ReleaseStartUpObjects() { FontSheet.reset(); }   // the scene loader joins it when the scenes are built

void ResetParts() {
    Parts.title.reset();
    Parts.credits.reset();
    Parts.greetz.reset();
    Parts.tutti.reset();
    Parts.bloodyMary.reset();
    Parts.wars.reset();
    FontSheet.reset();
    for (Image* image : {&TitleBackdropImage, &TitleNameImage, &TuttiImage, &BloodyMaryImage, &Text6Image,
                         &CreditsCodeImage, &CreditsGfxImage, &CreditsMusicImage, &GreetzBackdropImage})
        image->Resize(1, 1);
    for (Image& image : TitleTextImages) image.Resize(1, 1);
    for (Image& image : TuttiTextImages) image.Resize(1, 1);
    for (Image& image : WarImages) image.Resize(1, 1);
}
