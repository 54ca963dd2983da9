// PartPhases: scenes and effect parts loaded at start-up, each phase with its pictures in their order.
#include "shell/PartPhases.h"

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
#include "engine3d/Scene.h"
#include "engine3d/SceneArchive.h"
#include "engine3d/SceneLoader.h"
#include "shell/DemoSettings.h"
#include "shell/Parts.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/StartupFiles.h"

#include <cstdio>
#include <new>

namespace {

constexpr const char* kSceneArchive = "datas.pak";

// Text on black: the JPEG noise up to `noise` becomes black, then black is the transparent key.
PicturePreparation KeyedText(uint32_t noise)
{
    PicturePreparation p;
    p.replaceRange = true;
    p.rangeFrom = 0x000000;
    p.rangeTo = noise;
    p.buildAlpha = true;
    p.alphaKey = 0x000000;
    p.hasAlpha = true;
    return p;
}

PicturePreparation Softened(PicturePreparation::SoftenKind kind, int32_t x2, int32_t y2)
{
    PicturePreparation p;
    p.soften = kind;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

// Loads pictures named by a printf pattern with the index 0, 1, ...
template <size_t N>
bool LoadSeries(Show& show, Image (&images)[N], const char* pattern, const PicturePreparation& preparation)
{
    for (size_t i = 0; i < N; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, pattern, static_cast<int>(i));
        if (!LoadPicture(show, images[i], entry, preparation)) return false;
    }
    return true;
}

// Keeps a newly built part only when it could be made whole; a part that is missing is not drawn.
template <typename PartType, typename... Args>
void Build(std::unique_ptr<PartType>& slot, Args&&... args)
{
    slot.reset(new (std::nothrow) PartType(std::forward<Args>(args)...));
}

// A part whose creation failed and that start-up does not report is left out: it is not drawn.
template <typename PartType>
void DropIfNotReady(std::unique_ptr<PartType>& slot)
{
    if (slot && !slot->IsReady()) slot.reset();
}

// A part whose creation failed and that start-up reports: the show stops with `message`.
template <typename PartType>
bool RequireReady(Show& show, std::unique_ptr<PartType>& slot, const char* message)
{
    if (slot && slot->IsReady()) return true;
    slot.reset();
    FatalError(show, show.ScreenWindow(), message);
    return false;
}

// A part that is whole as soon as it exists: only its allocation can fail, and start-up reports that.
template <typename PartType>
bool RequireMade(Show& show, const std::unique_ptr<PartType>& slot, const char* message)
{
    if (slot) return true;
    FatalError(show, show.ScreenWindow(), message);
    return false;
}

// Loads one scene; a scene that cannot be read stops the show with a message naming its file.
bool LoadScene(Show& show, Scene& scene, const char* entry, const char* message, bool withTextures)
{
    if (!show.sceneLoader->Load(scene, kSceneArchive, entry)) {
        std::fprintf(stderr, "velum: %s: %s\n", entry, show.sceneLoader->errorText);
        FatalError(show, show.ScreenWindow(), message);
        return false;
    }
    if (withTextures) LoadSceneTextures(scene, kSceneArchive);
    return true;
}

}  // namespace

bool LoadFlowerScene(Show& show)
{
    show.sceneLoader = std::make_unique<SceneLoader>();  // one loader for every scene of start-up
    return LoadScene(show, show.flowerScene, "data\\3d\\fleur_debut\\fleur.o3d", "Can't Init 3D engine with fleur.o3d",
                     true);
}

bool LoadFalconScene(Show& show)
{
    return LoadScene(show, show.falconScene, "data\\3d\\faucon\\faucon.o3d", "Can't Init 3D engine with faucon.o3d",
                     true);
}

bool LoadCityScene(Show& show)
{
    return LoadScene(show, show.cityScene, "data\\3d\\cite\\cite.o3d", "Can't Init 3D engine with cite.o3d", true);
}

bool LoadFlowerEndScene(Show& show)
{
    if (!LoadScene(show, show.flowerEndScene, "data\\3d\\fleur_fin\\fleur_fin.o3d",
                   "Can't Init 3D engine with fleur_fin.o3d", true))
        return false;
    Build(show.parts.flowerEnd, show.scratchImage, show.flowerEndScene);  // right after its textures
    DropIfNotReady(show.parts.flowerEnd);
    return true;
}

bool LoadLogoScene(Show& show)
{
    return LoadScene(show, show.logoScene, "data\\gfx\\logo_tavi\\logo.dat", "Can't Init 3D engine with logo.dat",
                     false);
}

bool LoadFlowerPart(Show& show)
{
    PicturePreparation floowah;
    floowah.buildAlpha = true;
    floowah.alphaKey = 0xFFFFFF;
    floowah.hasAlpha = true;
    if (!LoadPicture(show, show.pictures.text1Image, "data\\gfx\\texte\\texte1.jpg", KeyedText(0x141414)) ||
        !LoadPicture(show, show.pictures.text2Image, "data\\gfx\\texte\\texte2.jpg", KeyedText(0x323232)) ||
        !LoadPicture(show, show.pictures.floowahImage, "data\\gfx\\fleur_debut\\floowah.jpg", floowah) ||
        !LoadPicture(show, show.pictures.flowa2Image, "data\\gfx\\fleur_debut\\flowa2.jpg"))
        return false;
    PartPictures& p = show.pictures;
    Build(show.parts.flower, p.text1Image, p.flowa2Image, p.text2Image, p.floowahImage, show.flowerScene,
          show.divisionTables);
    DropIfNotReady(show.parts.flower);
    return true;
}

bool LoadFalconPart(Show& show)
{
    if (!LoadPicture(show, show.pictures.text3Image, "data\\gfx\\texte\\texte3.jpg", KeyedText(0x323232)) ||
        !LoadPicture(show, show.pictures.text4Image, "data\\gfx\\texte\\texte4.jpg", KeyedText(0x323232)))
        return false;
    Build(show.parts.falcon, show.pictures.text3Image, show.pictures.text4Image, show.maskSpiral, show.scratchImage,
          show.falconScene);
    DropIfNotReady(show.parts.falcon);
    return true;
}

bool LoadCityPart(Show& show)
{
    if (!LoadPicture(show, show.pictures.text5Image, "data\\gfx\\texte\\texte5.jpg", KeyedText(0x323232)) ||
        !LoadPicture(show, show.pictures.zenImage, "data\\gfx\\zen\\zen.jpg"))
        return false;
    Build(show.parts.city, show.pictures.text5Image, show.pictures.zenImage, show.cityScene);
    DropIfNotReady(show.parts.city);
    return true;
}

bool LoadLogoPicture(Show& show)
{
    return LoadPicture(show, show.pictures.groupLogoImage, "data\\gfx\\logo_tavi\\logo_tavi.jpg");
}

bool BuildLogoPart(Show& show)
{
    Build(show.parts.logo, show.pictures.groupLogoImage, show.scratchImage, show.logoScene);
    DropIfNotReady(show.parts.logo);
    return true;
}

bool LoadTitlePart(Show& show)
{
    PicturePreparation name;
    name.buildAlpha = true;
    name.alphaKey = 0x000000;
    name.hasAlpha = true;
    if (!LoadPicture(show, show.pictures.titleBackdropImage, "data\\gfx\\logo_velum\\logo_velum_fond.jpg") ||
        !LoadPicture(show, show.pictures.titleNameImage, "data\\gfx\\logo_velum\\logo_velum_nom.jpg", name) ||
        !LoadSeries(show, show.pictures.titleTextImages, "data\\gfx\\texte\\serie_1_%d.jpg", KeyedText(0x323232)))
        return false;
    PartPictures& p = show.pictures;
    Build(show.parts.title, p.titleBackdropImage, p.titleNameImage, p.titleTextImages, show.maskSquare,
          show.scratchImage, show.divisionTables);
    return true;
}

bool LoadTuttiPart(Show& show)
{
    if (!LoadSeries(show, show.pictures.tuttiTextImages, "data\\gfx\\texte\\serie_2_%d.jpg", KeyedText(0x1E1E1E)) ||
        !LoadPicture(show, show.pictures.tuttiImage, "data\\gfx\\tutti_frutti\\tutti.jpg"))
        return false;
    Build(show.parts.tutti, show.pictures.tuttiImage, show.pictures.tuttiTextImages);
    return RequireMade(show, show.parts.tutti, "TuttiPart:Not enought memory");
}

bool LoadBloodyMaryPart(Show& show)
{
    if (!LoadPicture(show, show.pictures.bloodyMaryImage, "data\\gfx\\bloody_mary\\bloody_mary.jpg") ||
        !LoadPicture(show, show.pictures.text6Image, "data\\gfx\\texte\\texte6.jpg", KeyedText(0x323232)))
        return false;
    Build(show.parts.bloodyMary, show.pictures.bloodyMaryImage, show.pictures.text6Image);
    return RequireMade(show, show.parts.bloodyMary, "BloodyMaryPart:Not enought memory");
}

bool LoadGreetzBackdrop(Show& show)
{
    return LoadPicture(show, show.pictures.greetzBackdropImage, "data\\gfx\\greetz\\fond.jpg");
}

bool LoadCreditsPart(Show& show)
{
    const PicturePreparation soft = Softened(PicturePreparation::SoftenKind::Both, 320, 200);
    if (!LoadPicture(show, show.pictures.creditsCodeImage, "data\\gfx\\credits\\ccode1.jpg", soft) ||
        !LoadPicture(show, show.pictures.creditsGfxImage, "data\\gfx\\credits\\cgfx.jpg", soft) ||
        !LoadPicture(show, show.pictures.creditsMusicImage, "data\\gfx\\credits\\cmusic.jpg", soft))
        return false;
    PartPictures& p = show.pictures;
    Build(show.parts.credits, DemoSettings::creditsFadeTime, DemoSettings::creditsPageTime, p.creditsCodeImage,
          p.creditsGfxImage, p.creditsMusicImage);
    return RequireReady(show, show.parts.credits, "Not enough memory to initialize credits part");
}

bool LoadWarsPart(Show& show)
{
    static const char* const names[4] = {
        "data\\gfx\\guerres2\\guerres_fin1.jpg", "data\\gfx\\guerres2\\guerres_fin2.jpg",
        "data\\gfx\\guerres2\\guerres_fin3.jpg", "data\\gfx\\guerres2\\guerres_fin4.jpg"};
    for (int i = 0; i < 4; ++i)
        if (!LoadPicture(show, show.pictures.warImages[i], names[i])) return false;
    Image(&wars)[4] = show.pictures.warImages;
    Build(show.parts.wars, wars[0], wars[1], wars[2], wars[3]);
    return true;
}

bool LoadGreetzPart(Show& show)
{
    // The sheet is softened first, then cleaned and keyed, in the order its listing gives.
    PicturePreparation sheet = KeyedText(0x141414);
    sheet.soften = PicturePreparation::SoftenKind::Horizontal;
    sheet.softenFirst = true;
    sheet.x2 = 512;
    sheet.y2 = 512;
    show.fontSheet = std::make_unique<Image>(1, 1);
    if (!LoadPicture(show, *show.fontSheet, "data\\gfx\\fontes\\fnt2.jpg", sheet)) return false;
    Build(show.parts.greetz, *show.fontSheet);
    return RequireReady(show, show.parts.greetz, "Not enough memory to initialize greetz part");
}

void ReleaseStartUpObjects(Show& show)
{
    show.fontSheet.reset();
    show.sceneLoader.reset();
}
