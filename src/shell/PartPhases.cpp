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
#include "shell/StartUpWork.h"
#include "shell/StartupFiles.h"
#include "storage/PackArchive.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* kSceneArchive = "datas.pak";

// Text on black: the JPEG noise up to `noise` becomes black, then black is the transparent key.
PicturePreparation KeyedText(uint32_t noise)
{
    PicturePreparation p = KeyedPicture(0x000000);
    p.replaceRange = true;
    p.rangeFrom = 0x000000;
    p.rangeTo = noise;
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

// Pictures named by a printf pattern with the index 0, 1, ...
template <size_t N>
void AddSeries(std::vector<PictureLoad>& pictures, Image (&images)[N], const char* pattern,
               const PicturePreparation& preparation)
{
    for (size_t i = 0; i < N; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, pattern, static_cast<int>(i));
        pictures.push_back({&images[i], entry, preparation});
    }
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

// Parses a scene (and decodes its textures) through a loader of its own; 1 when it loaded, else 0 with the
// loader's error text.
int ReadScene(Scene& scene, const char* entry, bool withTextures, std::string& errorText)
{
    SceneLoader loader;
    if (!loader.Load(scene, kSceneArchive, entry)) {
        errorText = loader.errorText;
        return 0;
    }
    if (withTextures) LoadSceneTextures(scene, kSceneArchive);
    return 1;
}

// Loads one scene (or takes it up when it was loaded ahead); a scene that cannot be read stops the show with a
// message naming its file.
bool LoadScene(Show& show, Scene& scene, const char* entry, const char* message, bool withTextures)
{
    bool loaded;
    std::string errorText;
    if (show.work && show.work->Has(&scene)) {
        loaded = show.work->Finish(&scene, show.startupArchive.get(), &errorText) != 0;
    } else {
        loaded = show.sceneLoader->Load(scene, kSceneArchive, entry);
        errorText = show.sceneLoader->errorText;
        if (loaded && withTextures) LoadSceneTextures(scene, kSceneArchive);
    }
    if (!loaded) {
        std::fprintf(stderr, "velum: %s: %s\n", entry, errorText.c_str());
        if (errorText.rfind("TPack2 error", 0) == 0) {  // not read at all: the archive says why
            PackArchive archive;
            archive.Open(kSceneArchive, FileMode::Read);
            ExplainUnreadable(&archive, entry);
        }
        FatalError(show, show.ScreenWindow(), message);
        return false;
    }
    return true;
}

struct SceneLoad {
    Scene Show::*scene;
    const char* entry;
    const char* message;
    bool withTextures;
};

// The scenes of phase 9, in their order.
const SceneLoad kScenes[] = {
    {&Show::flowerScene, "data\\3d\\fleur_debut\\fleur.o3d", "Can't Init 3D engine with fleur.o3d", true},
    {&Show::falconScene, "data\\3d\\faucon\\faucon.o3d", "Can't Init 3D engine with faucon.o3d", true},
    {&Show::cityScene, "data\\3d\\cite\\cite.o3d", "Can't Init 3D engine with cite.o3d", true},
    {&Show::flowerEndScene, "data\\3d\\fleur_fin\\fleur_fin.o3d", "Can't Init 3D engine with fleur_fin.o3d", true},
    {&Show::logoScene, "data\\gfx\\logo_tavi\\logo.dat", "Can't Init 3D engine with logo.dat", false},
};

bool LoadScene(Show& show, const SceneLoad& load)
{
    return LoadScene(show, show.*load.scene, load.entry, load.message, load.withTextures);
}

}  // namespace

bool LoadFlowerScene(Show& show)
{
    show.sceneLoader = std::make_unique<SceneLoader>();  // one loader for every scene of start-up
    return LoadScene(show, kScenes[0]);
}

bool LoadFalconScene(Show& show)
{
    return LoadScene(show, kScenes[1]);
}

bool LoadCityScene(Show& show)
{
    return LoadScene(show, kScenes[2]);
}

bool LoadFlowerEndScene(Show& show)
{
    if (!LoadScene(show, kScenes[3])) return false;
    Build(show.parts.flowerEnd, show.scratchImage, show.flowerEndScene);  // right after its textures
    DropIfNotReady(show.parts.flowerEnd);
    return true;
}

bool LoadLogoScene(Show& show)
{
    return LoadScene(show, kScenes[4]);
}

namespace {

std::vector<PictureLoad> FlowerPictures(Show& show)
{
    PartPictures& p = show.pictures;
    return {{&p.text1Image, "data\\gfx\\texte\\texte1.jpg", KeyedText(0x141414)},
            {&p.text2Image, "data\\gfx\\texte\\texte2.jpg", KeyedText(0x323232)},
            {&p.floowahImage, "data\\gfx\\fleur_debut\\floowah.jpg", KeyedPicture(0xFFFFFF)},
            {&p.flowa2Image, "data\\gfx\\fleur_debut\\flowa2.jpg", {}}};
}

std::vector<PictureLoad> FalconPictures(Show& show)
{
    PartPictures& p = show.pictures;
    return {{&p.text3Image, "data\\gfx\\texte\\texte3.jpg", KeyedText(0x323232)},
            {&p.text4Image, "data\\gfx\\texte\\texte4.jpg", KeyedText(0x323232)}};
}

std::vector<PictureLoad> CityPictures(Show& show)
{
    PartPictures& p = show.pictures;
    return {{&p.text5Image, "data\\gfx\\texte\\texte5.jpg", KeyedText(0x323232)},
            {&p.zenImage, "data\\gfx\\zen\\zen.jpg", {}}};
}

std::vector<PictureLoad> LogoPictures(Show& show)
{
    return {{&show.pictures.groupLogoImage, "data\\gfx\\logo_tavi\\logo_tavi.jpg", {}}};
}

std::vector<PictureLoad> TitlePictures(Show& show)
{
    PartPictures& p = show.pictures;
    std::vector<PictureLoad> pictures = {
        {&p.titleBackdropImage, "data\\gfx\\logo_velum\\logo_velum_fond.jpg", {}},
        {&p.titleNameImage, "data\\gfx\\logo_velum\\logo_velum_nom.jpg", KeyedPicture(0x000000)}};
    AddSeries(pictures, p.titleTextImages, "data\\gfx\\texte\\serie_1_%d.jpg", KeyedText(0x323232));
    return pictures;
}

std::vector<PictureLoad> TuttiPictures(Show& show)
{
    PartPictures& p = show.pictures;
    std::vector<PictureLoad> pictures;
    AddSeries(pictures, p.tuttiTextImages, "data\\gfx\\texte\\serie_2_%d.jpg", KeyedText(0x1E1E1E));
    pictures.push_back({&p.tuttiImage, "data\\gfx\\tutti_frutti\\tutti.jpg", {}});
    return pictures;
}

std::vector<PictureLoad> BloodyMaryPictures(Show& show)
{
    PartPictures& p = show.pictures;
    return {{&p.bloodyMaryImage, "data\\gfx\\bloody_mary\\bloody_mary.jpg", {}},
            {&p.text6Image, "data\\gfx\\texte\\texte6.jpg", KeyedText(0x323232)}};
}

std::vector<PictureLoad> GreetzBackdropPicture(Show& show)
{
    return {{&show.pictures.greetzBackdropImage, "data\\gfx\\greetz\\fond.jpg", {}}};
}

std::vector<PictureLoad> CreditsPictures(Show& show)
{
    const PicturePreparation soft = Softened(PicturePreparation::SoftenKind::Both, 320, 200);
    PartPictures& p = show.pictures;
    return {{&p.creditsCodeImage, "data\\gfx\\credits\\ccode1.jpg", soft},
            {&p.creditsGfxImage, "data\\gfx\\credits\\cgfx.jpg", soft},
            {&p.creditsMusicImage, "data\\gfx\\credits\\cmusic.jpg", soft}};
}

std::vector<PictureLoad> WarsPictures(Show& show)
{
    Image(&wars)[4] = show.pictures.warImages;
    return {{&wars[0], "data\\gfx\\guerres2\\guerres_fin1.jpg", {}},
            {&wars[1], "data\\gfx\\guerres2\\guerres_fin2.jpg", {}},
            {&wars[2], "data\\gfx\\guerres2\\guerres_fin3.jpg", {}},
            {&wars[3], "data\\gfx\\guerres2\\guerres_fin4.jpg", {}}};
}

// The greetings' font sheet, made (1 x 1) when first asked for; it lives until start-up ends.
std::vector<PictureLoad> FontSheetPicture(Show& show)
{
    // The sheet is softened first, then cleaned and keyed, in the order its listing gives.
    PicturePreparation sheet = KeyedText(0x141414);
    sheet.soften = PicturePreparation::SoftenKind::Horizontal;
    sheet.softenFirst = true;
    sheet.x2 = 512;
    sheet.y2 = 512;
    if (!show.fontSheet) show.fontSheet = std::make_unique<Image>(1, 1);
    return {{show.fontSheet.get(), "data\\gfx\\fontes\\fnt2.jpg", sheet}};
}

}  // namespace

bool LoadFlowerPart(Show& show)
{
    if (!LoadPictures(show, FlowerPictures(show))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.flower, p.text1Image, p.flowa2Image, p.text2Image, p.floowahImage, show.flowerScene,
          show.divisionTables);
    DropIfNotReady(show.parts.flower);
    return true;
}

bool LoadFalconPart(Show& show)
{
    if (!LoadPictures(show, FalconPictures(show))) return false;
    Build(show.parts.falcon, show.pictures.text3Image, show.pictures.text4Image, show.maskSpiral, show.scratchImage,
          show.falconScene);
    DropIfNotReady(show.parts.falcon);
    return true;
}

bool LoadCityPart(Show& show)
{
    if (!LoadPictures(show, CityPictures(show))) return false;
    Build(show.parts.city, show.pictures.text5Image, show.pictures.zenImage, show.cityScene);
    DropIfNotReady(show.parts.city);
    return true;
}

bool LoadLogoPicture(Show& show)
{
    return LoadPictures(show, LogoPictures(show));
}

bool BuildLogoPart(Show& show)
{
    Build(show.parts.logo, show.pictures.groupLogoImage, show.scratchImage, show.logoScene);
    DropIfNotReady(show.parts.logo);
    return true;
}

bool LoadTitlePart(Show& show)
{
    if (!LoadPictures(show, TitlePictures(show))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.title, p.titleBackdropImage, p.titleNameImage, p.titleTextImages, show.maskSquare,
          show.scratchImage, show.divisionTables);
    return true;
}

bool LoadTuttiPart(Show& show)
{
    if (!LoadPictures(show, TuttiPictures(show))) return false;
    Build(show.parts.tutti, show.pictures.tuttiImage, show.pictures.tuttiTextImages);
    return RequireMade(show, show.parts.tutti, "TuttiPart:Not enought memory");
}

bool LoadBloodyMaryPart(Show& show)
{
    if (!LoadPictures(show, BloodyMaryPictures(show))) return false;
    Build(show.parts.bloodyMary, show.pictures.bloodyMaryImage, show.pictures.text6Image);
    return RequireMade(show, show.parts.bloodyMary, "BloodyMaryPart:Not enought memory");
}

bool LoadGreetzBackdrop(Show& show)
{
    return LoadPictures(show, GreetzBackdropPicture(show));
}

bool LoadCreditsPart(Show& show)
{
    if (!LoadPictures(show, CreditsPictures(show))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.credits, DemoSettings::creditsFadeTime, DemoSettings::creditsPageTime, p.creditsCodeImage,
          p.creditsGfxImage, p.creditsMusicImage);
    return RequireReady(show, show.parts.credits, "Not enough memory to initialize credits part");
}

bool LoadWarsPart(Show& show)
{
    if (!LoadPictures(show, WarsPictures(show))) return false;
    Image(&wars)[4] = show.pictures.warImages;
    Build(show.parts.wars, wars[0], wars[1], wars[2], wars[3]);
    return true;
}

bool LoadGreetzPart(Show& show)
{
    if (!LoadPictures(show, FontSheetPicture(show))) return false;
    Build(show.parts.greetz, *show.fontSheet, show.pictures.greetzBackdropImage);
    return RequireReady(show, show.parts.greetz, "Not enough memory to initialize greetz part");
}

void BeginLoadingAhead(Show& show)
{
    auto work = std::make_unique<StartUpWork>();
    for (const SceneLoad& load : kScenes) {
        Scene& scene = show.*load.scene;
        work->Add(&scene, [&scene, load](PackArchive*, std::string& errorText) {
            return ReadScene(scene, load.entry, load.withTextures, errorText);
        });
    }
    using List = std::vector<PictureLoad> (*)(Show&);
    for (List list : {MaskPictures, OpeningCaptionPicture, FlowerPictures, FalconPictures, CityPictures, LogoPictures,
                      TitlePictures, TuttiPictures, BloodyMaryPictures, GreetzBackdropPicture, CreditsPictures,
                      WarsPictures, FontSheetPicture, ClosingTextPicture})
        for (PictureLoad& picture : list(show))
            work->Add(picture.image, [picture](PackArchive* archive, std::string&) {
                return static_cast<int>(
                    ReadPicture(archive, *picture.image, picture.entry.c_str(), picture.preparation));
            });
    auto archive = std::make_unique<PackArchive>();
    archive->Open(DemoSettings::archiveName, FileMode::Read);  // as the start-up archive; loose files still count
    work->Start(std::move(archive));
    show.work = std::move(work);
}

void ReleaseStartUpObjects(Show& show)
{
    show.work.reset();  // the worker stops and is joined first: its jobs fill the objects below
    show.fontSheet.reset();
    show.sceneLoader.reset();
}
