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
#include "shell/RunControl.h"
#include "shell/Show.h"
#include "shell/StartUpWork.h"
#include "shell/StartupFiles.h"
#include "storage/PackArchive.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

using manifest::Asset;
namespace phase = manifest::phase;

constexpr const char* kSceneArchive = manifest::kArchiveName;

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

// A scene of phase 9: where it goes; its entry, and whether it names textures, are the manifest's.
struct SceneLoad {
    Scene Show::*scene;
    Asset asset;
};

// The scenes of phase 9, in their order.
const SceneLoad kScenes[] = {
    {&Show::flowerScene, Asset::FlowerScene}, {&Show::falconScene, Asset::FalconScene},
    {&Show::cityScene, Asset::CityScene},     {&Show::flowerEndScene, Asset::FlowerEndScene},
    {&Show::logoScene, Asset::LogoScene},
};

bool WithTextures(const SceneLoad& load)
{
    return manifest::EntryOf(load.asset).kind == manifest::Kind::Scene;
}

bool LoadScene(Show& show, const SceneLoad& load)
{
    const char* entry = manifest::EntryOf(load.asset).name;
    const std::string message = std::string("Can't Init 3D engine with ") + manifest::FileName(entry);
    return LoadScene(show, show.*load.scene, entry, message.c_str(), WithTextures(load));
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

bool LoadFlowerPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kFlower))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.flower, p.text1Image, p.flowa2Image, p.text2Image, p.floowahImage, show.flowerScene,
          show.divisionTables);
    DropIfNotReady(show.parts.flower);
    return true;
}

bool LoadFalconPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kFalcon))) return false;
    Build(show.parts.falcon, show.pictures.text3Image, show.pictures.text4Image, show.maskSpiral, show.scratchImage,
          show.falconScene);
    DropIfNotReady(show.parts.falcon);
    return true;
}

bool LoadCityPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kCity))) return false;
    Build(show.parts.city, show.pictures.text5Image, show.pictures.zenImage, show.cityScene);
    DropIfNotReady(show.parts.city);
    return true;
}

bool LoadLogoPicture(Show& show)
{
    return LoadPictures(show, PhasePictures(show, phase::kLogo));
}

bool BuildLogoPart(Show& show)
{
    Build(show.parts.logo, show.pictures.groupLogoImage, show.scratchImage, show.logoScene);
    DropIfNotReady(show.parts.logo);
    return true;
}

bool LoadTitlePart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kTitle))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.title, p.titleBackdropImage, p.titleNameImage, p.titleTextImages, show.maskSquare,
          show.scratchImage, show.divisionTables);
    return true;
}

bool LoadTuttiPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kTutti))) return false;
    Build(show.parts.tutti, show.pictures.tuttiImage, show.pictures.tuttiTextImages);
    return RequireMade(show, show.parts.tutti, "TuttiPart:Not enought memory");
}

bool LoadBloodyMaryPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kBloodyMary))) return false;
    Build(show.parts.bloodyMary, show.pictures.bloodyMaryImage, show.pictures.text6Image);
    return RequireMade(show, show.parts.bloodyMary, "BloodyMaryPart:Not enought memory");
}

bool LoadGreetzBackdrop(Show& show)
{
    return LoadPictures(show, PhasePictures(show, phase::kGreetzBackdrop));
}

bool LoadCreditsPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kCredits))) return false;
    PartPictures& p = show.pictures;
    Build(show.parts.credits, DemoSettings::creditsFadeTime, DemoSettings::creditsPageTime, p.creditsCodeImage,
          p.creditsGfxImage, p.creditsMusicImage);
    return RequireReady(show, show.parts.credits, "Not enough memory to initialize credits part");
}

bool LoadWarsPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kWars))) return false;
    Image(&wars)[4] = show.pictures.warImages;
    Build(show.parts.wars, wars[0], wars[1], wars[2], wars[3]);
    return true;
}

bool LoadGreetzPart(Show& show)
{
    if (!LoadPictures(show, PhasePictures(show, phase::kFontSheet))) return false;
    Build(show.parts.greetz, *show.fontSheet, show.pictures.greetzBackdropImage);
    return RequireReady(show, show.parts.greetz, "Not enough memory to initialize greetz part");
}

void BeginLoadingAhead(Show& show)
{
    auto work = std::make_unique<StartUpWork>();
    for (const SceneLoad& load : kScenes) {
        Scene& scene = show.*load.scene;
        const char* entry = manifest::EntryOf(load.asset).name;
        const bool withTextures = WithTextures(load);
        work->Add(&scene, [&scene, entry, withTextures](PackArchive*, std::string& errorText) {
            return ReadScene(scene, entry, withTextures, errorText);
        });
    }
    for (uint8_t number = phase::kMasks; number <= phase::kClosingText; ++number)
        for (PictureLoad& picture : PhasePictures(show, number))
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
