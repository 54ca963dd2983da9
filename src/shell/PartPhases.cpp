// PartPhases: scenes and effect parts loaded at start-up, each phase with its pictures in their order.
#include "shell/PartPhases.h"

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
#include "engine3d/Scene.h"
#include "engine3d/SceneArchive.h"
#include "engine3d/SceneLoader.h"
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

constexpr const char* kSceneArchive = "datas.pak";

Scene FlowerScene, FalconScene, CityScene, FlowerEndScene, LogoScene;
std::unique_ptr<SceneLoader> Loader;   // lives from the scene phase until start-up ends

Image Text1Image, Text2Image, FloowahImage, Flowa2Image;
Image Text3Image, Text4Image;
Image Text5Image, ZenImage;
Image GroupLogoImage;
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

// A part whose creation failed and that start-up does not report is left out: it is not drawn.
template <typename PartType>
void DropIfNotReady(std::unique_ptr<PartType>& slot) {
    if (slot && !slot->IsReady()) slot.reset();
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

// Loads one scene; a scene that cannot be read stops the show with a message naming its file.
static bool LoadScene(Scene& scene, const char* entry, const char* message, bool withTextures) {
    if (!Loader->Load(scene, kSceneArchive, entry)) {
        FatalError(ScreenWindow(), message);
        return false;
    }
    if (withTextures) LoadSceneTextures(scene, kSceneArchive);
    return true;
}

bool LoadScenes() {
    Loader = std::make_unique<SceneLoader>();
    if (!LoadScene(FlowerScene, "data\\3d\\fleur_debut\\fleur.o3d", "Can't Init 3D engine with fleur.o3d", true) ||
        !ShowProgress())
        return false;
    if (!LoadScene(FalconScene, "data\\3d\\faucon\\faucon.o3d", "Can't Init 3D engine with faucon.o3d", true) ||
        !ShowProgress())
        return false;
    if (!LoadScene(CityScene, "data\\3d\\cite\\cite.o3d", "Can't Init 3D engine with cite.o3d", true) ||
        !ShowProgress())
        return false;
    if (!LoadScene(FlowerEndScene, "data\\3d\\fleur_fin\\fleur_fin.o3d", "Can't Init 3D engine with fleur_fin.o3d",
                   true))
        return false;
    Build(Parts.flowerEnd, ScratchImage, FlowerEndScene);   // right after its textures, before the checkpoint
    DropIfNotReady(Parts.flowerEnd);
    if (!ShowProgress()) return false;
    return LoadScene(LogoScene, "data\\gfx\\logo_tavi\\logo.dat", "Can't Init 3D engine with logo.dat", false);
}

bool LoadFlowerPart() {
    PicturePreparation floowah;
    floowah.buildAlpha = true;
    floowah.alphaKey = 0xFFFFFF;
    floowah.hasAlpha = true;
    if (!LoadPicture(Text1Image, "data\\gfx\\texte\\texte1.jpg", KeyedText(0x141414)) ||
        !LoadPicture(Text2Image, "data\\gfx\\texte\\texte2.jpg", KeyedText(0x323232)) ||
        !LoadPicture(FloowahImage, "data\\gfx\\fleur_debut\\floowah.jpg", floowah) ||
        !LoadPicture(Flowa2Image, "data\\gfx\\fleur_debut\\flowa2.jpg"))
        return false;
    Build(Parts.flower, Text1Image, Flowa2Image, Text2Image, FloowahImage, FlowerScene, SharedDivisionTables());
    DropIfNotReady(Parts.flower);
    return true;
}

bool LoadFalconPart() {
    if (!LoadPicture(Text3Image, "data\\gfx\\texte\\texte3.jpg", KeyedText(0x323232)) ||
        !LoadPicture(Text4Image, "data\\gfx\\texte\\texte4.jpg", KeyedText(0x323232)))
        return false;
    Build(Parts.falcon, Text3Image, Text4Image, MaskSpiral, ScratchImage, FalconScene);
    DropIfNotReady(Parts.falcon);
    return true;
}

bool LoadCityPart() {
    if (!LoadPicture(Text5Image, "data\\gfx\\texte\\texte5.jpg", KeyedText(0x323232)) ||
        !LoadPicture(ZenImage, "data\\gfx\\zen\\zen.jpg"))
        return false;
    Build(Parts.city, Text5Image, ZenImage, CityScene);
    DropIfNotReady(Parts.city);
    return true;
}

bool LoadLogoPicture() { return LoadPicture(GroupLogoImage, "data\\gfx\\logo_tavi\\logo_tavi.jpg"); }

bool BuildLogoPart() {
    Build(Parts.logo, GroupLogoImage, ScratchImage, LogoScene);
    DropIfNotReady(Parts.logo);
    return true;
}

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

void ReleaseStartUpObjects() {
    FontSheet.reset();
    Loader.reset();
}

void ResetParts() {
    Parts.flower.reset();
    Parts.logo.reset();
    Parts.falcon.reset();
    Parts.city.reset();
    Parts.flowerEnd.reset();
    Loader.reset();
    for (Scene* scene : {&FlowerScene, &FalconScene, &CityScene, &FlowerEndScene, &LogoScene}) scene->Release();
    Parts.title.reset();
    Parts.credits.reset();
    Parts.greetz.reset();
    Parts.tutti.reset();
    Parts.bloodyMary.reset();
    Parts.wars.reset();
    FontSheet.reset();
    for (Image* image : {&Text1Image, &Text2Image, &FloowahImage, &Flowa2Image, &Text3Image, &Text4Image, &Text5Image,
                         &ZenImage, &GroupLogoImage, &TitleBackdropImage, &TitleNameImage, &TuttiImage, &BloodyMaryImage, &Text6Image,
                         &CreditsCodeImage, &CreditsGfxImage, &CreditsMusicImage, &GreetzBackdropImage})
        image->Resize(1, 1);
    for (Image& image : TitleTextImages) image.Resize(1, 1);
    for (Image& image : TuttiTextImages) image.Resize(1, 1);
    for (Image& image : WarImages) image.Resize(1, 1);
}
