// ShowManifest: the show as data, kept in this one place — every entry of its archive (name, kind, the
// preparation a picture gets, the part that shows it, the start-up phase that loads it) and every part's
// time in the show. The program, the content tool, the archive tool and the tests all read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How a picture is prepared after decoding, in this order: ReplaceRange, BuildAlpha, Soften or SoftenH
// (the soften filter first instead when its listing puts it first).
struct PicturePreparation {
    bool replaceRange = false;
    uint32_t rangeFrom = 0, rangeTo = 0;  // the first colour is also the replacement colour
    bool buildAlpha = false;
    uint32_t alphaKey = 0;
    enum class SoftenKind { None, Both, Horizontal } soften = SoftenKind::None;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // corners handed to the soften filter
    bool softenFirst = false;
    bool hasAlpha = false;  // set the image's alpha flag afterwards
};

// Transparent where the picture has the colour `key` (BuildAlpha), with the alpha flag set.
constexpr PicturePreparation KeyedPicture(uint32_t key)
{
    PicturePreparation p;
    p.buildAlpha = true;
    p.alphaKey = key;
    p.hasAlpha = true;
    return p;
}

namespace manifest {

// The archive the show reads, looked for in the data folders.
constexpr const char* kArchiveName = "datas.pak";

// The parts of the show in the order they begin, and the spans the asset map names that are no part.
enum class Part : uint8_t {
    Flower,
    Title,
    Credits1,
    Logo,
    Falcon,
    Credits2,
    Greetz,
    Tutti,
    City,
    Credits3,
    BloodyMary,
    FlowerEnd,
    Wars,
    Count,            // the parts drawn by the schedule come before this
    Caption = Count,  // the opening caption
    ClosingText,      // the closing text, to the end of the show
    Soundtrack,       // the whole show
    None,             // no time: an entry used before the show
};
constexpr size_t kPartCount = static_cast<size_t>(Part::Count);

// A span of show time in milliseconds, [from, to), and for a part that is hidden a while and then resumes
// where it was, the second stretch [resumeFrom, resumeTo) (both 0 when there is none).
struct PartTime {
    const char* name;  // the name the schedule reports it by
    uint32_t from, to;
    uint32_t resumeFrom = 0, resumeTo = 0;
};

// Show times at which each part begins (milliseconds).
namespace at {
constexpr uint32_t kCaption = 1000;
constexpr uint32_t kFlower = 10000;
constexpr uint32_t kTitle = 62000;
constexpr uint32_t kCredits1 = 91000;
constexpr uint32_t kLogo = 98000;
constexpr uint32_t kFalcon = 114000;
constexpr uint32_t kCredits2 = 140000;
constexpr uint32_t kGreetz = 165000;
constexpr uint32_t kTutti = 190000;
constexpr uint32_t kCity = 217000;
constexpr uint32_t kCredits3 = 260000;
constexpr uint32_t kBloodyMary = 267000;
constexpr uint32_t kFlowerEnd = 290000;
constexpr uint32_t kWars = 308500;
constexpr uint32_t kClosingText = 356500;
constexpr uint32_t kShowEnd = 366500;
}  // namespace at

// Indexed by Part; a part's span takes in its fades into and out of its neighbours.
constexpr PartTime kPartTimes[] = {
    {"flower", at::kFlower, 63500},
    {"title", at::kTitle, 92000},
    {"credits1", at::kCredits1, 99000},
    {"logo", at::kLogo, 120000},
    {"falcon", at::kFalcon, 141000, 147000, 166500},
    {"credits2", at::kCredits2, 148000},
    {"greetz", at::kGreetz, 191000},
    {"tutti", at::kTutti, 220000},
    {"city", at::kCity, 261000},
    {"credits3", at::kCredits3, 268000},
    {"bloodyMary", at::kBloodyMary, 292000},
    {"flowerEnd", at::kFlowerEnd, at::kWars},
    {"wars", at::kWars, at::kClosingText},
    {"caption", at::kCaption, at::kFlower},
    {"closing text", at::kClosingText, at::kShowEnd},
    {"soundtrack", 0, at::kShowEnd},
};

constexpr const PartTime& TimeOf(Part part)
{
    return kPartTimes[static_cast<size_t>(part)];
}
constexpr uint32_t Start(Part part)
{
    return TimeOf(part).from;
}
constexpr uint32_t End(Part part)
{
    return TimeOf(part).to;
}
// The end of the part's last stretch.
constexpr uint32_t LastEnd(Part part)
{
    return TimeOf(part).resumeTo ? TimeOf(part).resumeTo : TimeOf(part).to;
}

// Every entry of the archive, in archive order. A series is one row of numbered entries.
enum class Asset : uint8_t {
    FileIdDiz,
    VelumNfo,
    LoadingPicture,
    MaskSquare,
    MaskCircle,
    MaskCircular,
    MaskSun,
    MaskSpiral,
    MaskSpiral2,
    MaskVertical,
    OpeningCaption,
    ClosingText,
    Text1,
    Text2,
    Text3,
    Text4,
    Text5,
    Text6,
    TitleTexts,
    TuttiTexts,
    FlowerBackdrop,
    FlowerOnWhite,
    TitleBackdrop,
    TitleName,
    CreditsCode,
    CreditsGraphics,
    CreditsMusic,
    GroupLogo,
    GreetzBackdrop,
    FontSheet,
    Tutti,
    Zen,
    BloodyMary,
    Wars,
    FlowerScene,
    FlowerPetal,
    FlowerSky,
    FlowerStem,
    FlowerLeaf,
    FlowerHeart,
    FlowerEndScene,
    FlowerEndPetal,
    FlowerEndSky,
    FlowerEndStem,
    FlowerEndLeaf,
    FlowerEndHeart,
    LogoScene,
    FalconScene,
    FalconFeathers,
    FalconBody,
    CityScene,
    CityFacades,
    CityRoof,
    CityStreet,
    Soundtrack,
    Count
};
constexpr size_t kAssetCount = static_cast<size_t>(Asset::Count);

enum class Kind : uint8_t {
    Text,        // copied into the output folder
    Picture,     // decoded and prepared by a start-up phase
    Scene,       // a 3D scene with the textures it names
    Shape,       // a 3D scene without textures
    Texture,     // read through the scene that names it
    Soundtrack,  // the MP3 the audio phases play
};

// A start-up phase that reads no picture of the table.
constexpr uint8_t kNoPhase = 0;

struct Entry {
    Asset asset;
    const char* name;  // folders separated by backslashes; a series: a printf pattern with one %d
    Kind kind;
    Part part;      // the part that shows it, or the span its note names
    uint8_t phase;  // the start-up phase that loads it (its scene's phase for a texture)
    PicturePreparation preparation = {};
    uint8_t count = 1;  // a series: this many entries, numbered from `first`
    uint8_t first = 0;
    bool late = false;           // loaded after its phase's other pictures, whatever their place in the archive
    const char* note = nullptr;  // what the entry is for when it is not drawn by `part` itself
    Part after = Part::None;     // a transition into `part`: it lasts until this part's end
};

// Text on black: the JPEG noise up to `noise` becomes black, then black is the transparent key.
constexpr PicturePreparation KeyedText(uint32_t noise)
{
    PicturePreparation p = KeyedPicture(0x000000);
    p.replaceRange = true;
    p.rangeFrom = 0x000000;
    p.rangeTo = noise;
    return p;
}

constexpr PicturePreparation Softened(PicturePreparation::SoftenKind kind, int32_t x2, int32_t y2, bool first)
{
    PicturePreparation p;
    p.soften = kind;
    p.x2 = x2;
    p.y2 = y2;
    p.softenFirst = first;
    return p;
}

// The greetings' font sheet is softened first, then cleaned and keyed, in the order its listing gives.
constexpr PicturePreparation SoftenedKeyedText(uint32_t noise, int32_t x2, int32_t y2)
{
    PicturePreparation p = KeyedText(noise);
    p.soften = PicturePreparation::SoftenKind::Horizontal;
    p.softenFirst = true;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

// The start-up phases that read the entries.
namespace phase {
constexpr uint8_t kArchive = 1, kSoundtrack = 5, kLoading = 6, kScenes = 9, kMasks = 10, kCaption = 11, kFlower = 12,
                  kFalcon = 13, kCity = 14, kLogo = 15, kTitle = 16, kTutti = 17, kBloodyMary = 18,
                  kGreetzBackdrop = 19, kCredits = 20, kWars = 21, kFontSheet = 22, kClosingText = 23;
}  // namespace phase

using SK = PicturePreparation::SoftenKind;

constexpr Entry kEntries[] = {
    {Asset::FileIdDiz,
     "data\\file_id.diz",
     Kind::Text,
     Part::None,
     phase::kArchive,
     {},
     1,
     0,
     false,
     "copied into the working folder when absent"},
    {Asset::VelumNfo,
     "data\\velum.nfo",
     Kind::Text,
     Part::None,
     phase::kArchive,
     {},
     1,
     0,
     false,
     "copied into the working folder when absent"},
    {Asset::LoadingPicture,
     "data\\gfx\\loading.jpg",
     Kind::Picture,
     Part::None,
     phase::kLoading,
     {},
     1,
     0,
     false,
     "the loading picture, before the show"},
    {Asset::MaskSquare, "data\\gfx\\calques\\calque_carre.jpg", Kind::Picture, Part::Title, phase::kMasks},
    {Asset::MaskCircle,
     "data\\gfx\\calques\\calque_cercle.jpg",
     Kind::Picture,
     Part::FlowerEnd,
     phase::kMasks,
     {},
     1,
     0,
     false,
     "the fade from bloodyMary to flowerEnd",
     Part::BloodyMary},
    {Asset::MaskCircular,
     "data\\gfx\\calques\\calque_circulaire.jpg",
     Kind::Picture,
     Part::Tutti,
     phase::kMasks,
     {},
     1,
     0,
     false,
     "the wipe from the greetings to tutti",
     Part::Greetz},
    {Asset::MaskSun,
     "data\\gfx\\calques\\calque_soleil.jpg",
     Kind::Picture,
     Part::None,
     phase::kMasks,
     {},
     1,
     0,
     false,
     "loaded at start-up, not shown"},
    {Asset::MaskSpiral, "data\\gfx\\calques\\calque_spirale.jpg", Kind::Picture, Part::Falcon, phase::kMasks},
    {Asset::MaskSpiral2,
     "data\\gfx\\calques\\calque_spirale_2.jpg",
     Kind::Picture,
     Part::Greetz,
     phase::kMasks,
     {},
     1,
     0,
     false,
     "the wipe from the falcon to the greetings",
     Part::Falcon},
    {Asset::MaskVertical,
     "data\\gfx\\calques\\calque_vertical.jpg",
     Kind::Picture,
     Part::None,
     phase::kMasks,
     {},
     1,
     0,
     false,
     "loaded at start-up, not shown"},
    {Asset::OpeningCaption, "data\\gfx\\texte\\firstdemo.jpg", Kind::Picture, Part::Caption, phase::kCaption,
     KeyedPicture(0x000000), 1, 0, false, "the opening caption"},
    {Asset::ClosingText,
     "data\\gfx\\fin\\texte_end.jpg",
     Kind::Picture,
     Part::ClosingText,
     phase::kClosingText,
     {},
     1,
     0,
     false,
     "the closing text"},
    {Asset::Text1, "data\\gfx\\texte\\texte1.jpg", Kind::Picture, Part::Flower, phase::kFlower, KeyedText(0x141414)},
    {Asset::Text2, "data\\gfx\\texte\\texte2.jpg", Kind::Picture, Part::Flower, phase::kFlower, KeyedText(0x323232)},
    {Asset::Text3, "data\\gfx\\texte\\texte3.jpg", Kind::Picture, Part::Falcon, phase::kFalcon, KeyedText(0x323232)},
    {Asset::Text4, "data\\gfx\\texte\\texte4.jpg", Kind::Picture, Part::Falcon, phase::kFalcon, KeyedText(0x323232)},
    {Asset::Text5, "data\\gfx\\texte\\texte5.jpg", Kind::Picture, Part::City, phase::kCity, KeyedText(0x323232)},
    {Asset::Text6, "data\\gfx\\texte\\texte6.jpg", Kind::Picture, Part::BloodyMary, phase::kBloodyMary,
     KeyedText(0x323232), 1, 0, true},
    {Asset::TitleTexts, "data\\gfx\\texte\\serie_1_%d.jpg", Kind::Picture, Part::Title, phase::kTitle,
     KeyedText(0x323232), 13, 0, true},
    {Asset::TuttiTexts, "data\\gfx\\texte\\serie_2_%d.jpg", Kind::Picture, Part::Tutti, phase::kTutti,
     KeyedText(0x1E1E1E), 6},
    {Asset::FlowerBackdrop,
     "data\\gfx\\fleur_debut\\flowa2.jpg",
     Kind::Picture,
     Part::Flower,
     phase::kFlower,
     {},
     1,
     0,
     true},
    {Asset::FlowerOnWhite, "data\\gfx\\fleur_debut\\floowah.jpg", Kind::Picture, Part::Flower, phase::kFlower,
     KeyedPicture(0xFFFFFF)},
    {Asset::TitleBackdrop, "data\\gfx\\logo_velum\\logo_velum_fond.jpg", Kind::Picture, Part::Title, phase::kTitle},
    {Asset::TitleName, "data\\gfx\\logo_velum\\logo_velum_nom.jpg", Kind::Picture, Part::Title, phase::kTitle,
     KeyedPicture(0x000000)},
    {Asset::CreditsCode, "data\\gfx\\credits\\ccode1.jpg", Kind::Picture, Part::Credits1, phase::kCredits,
     Softened(SK::Both, 320, 200, false)},
    {Asset::CreditsGraphics, "data\\gfx\\credits\\cgfx.jpg", Kind::Picture, Part::Credits2, phase::kCredits,
     Softened(SK::Both, 320, 200, false)},
    {Asset::CreditsMusic, "data\\gfx\\credits\\cmusic.jpg", Kind::Picture, Part::Credits3, phase::kCredits,
     Softened(SK::Both, 320, 200, false)},
    {Asset::GroupLogo, "data\\gfx\\logo_tavi\\logo_tavi.jpg", Kind::Picture, Part::Logo, phase::kLogo},
    {Asset::GreetzBackdrop, "data\\gfx\\greetz\\fond.jpg", Kind::Picture, Part::Greetz, phase::kGreetzBackdrop},
    {Asset::FontSheet, "data\\gfx\\fontes\\fnt2.jpg", Kind::Picture, Part::Greetz, phase::kFontSheet,
     SoftenedKeyedText(0x141414, 512, 512)},
    {Asset::Tutti, "data\\gfx\\tutti_frutti\\tutti.jpg", Kind::Picture, Part::Tutti, phase::kTutti},
    {Asset::Zen, "data\\gfx\\zen\\zen.jpg", Kind::Picture, Part::City, phase::kCity},
    {Asset::BloodyMary, "data\\gfx\\bloody_mary\\bloody_mary.jpg", Kind::Picture, Part::BloodyMary, phase::kBloodyMary},
    {Asset::Wars, "data\\gfx\\guerres2\\guerres_fin%d.jpg", Kind::Picture, Part::Wars, phase::kWars, {}, 4, 1},
    {Asset::FlowerScene, "data\\3d\\fleur_debut\\fleur.o3d", Kind::Scene, Part::Flower, phase::kScenes},
    {Asset::FlowerPetal, "data\\3d\\fleur_debut\\petale.jpg", Kind::Texture, Part::Flower, phase::kScenes},
    {Asset::FlowerSky, "data\\3d\\fleur_debut\\fond.jpg", Kind::Texture, Part::Flower, phase::kScenes},
    {Asset::FlowerStem, "data\\3d\\fleur_debut\\tige.jpg", Kind::Texture, Part::Flower, phase::kScenes},
    {Asset::FlowerLeaf, "data\\3d\\fleur_debut\\feuille.jpg", Kind::Texture, Part::Flower, phase::kScenes},
    {Asset::FlowerHeart, "data\\3d\\fleur_debut\\coeur.jpg", Kind::Texture, Part::Flower, phase::kScenes},
    {Asset::FlowerEndScene, "data\\3d\\fleur_fin\\fleur_fin.o3d", Kind::Scene, Part::FlowerEnd, phase::kScenes},
    {Asset::FlowerEndPetal, "data\\3d\\fleur_fin\\petale.jpg", Kind::Texture, Part::FlowerEnd, phase::kScenes},
    {Asset::FlowerEndSky, "data\\3d\\fleur_fin\\fond.jpg", Kind::Texture, Part::FlowerEnd, phase::kScenes},
    {Asset::FlowerEndStem, "data\\3d\\fleur_fin\\tige.jpg", Kind::Texture, Part::FlowerEnd, phase::kScenes},
    {Asset::FlowerEndLeaf, "data\\3d\\fleur_fin\\feuille.jpg", Kind::Texture, Part::FlowerEnd, phase::kScenes},
    {Asset::FlowerEndHeart, "data\\3d\\fleur_fin\\coeur.jpg", Kind::Texture, Part::FlowerEnd, phase::kScenes},
    {Asset::LogoScene, "data\\gfx\\logo_tavi\\logo.dat", Kind::Shape, Part::Logo, phase::kScenes},
    {Asset::FalconScene, "data\\3d\\faucon\\faucon.o3d", Kind::Scene, Part::Falcon, phase::kScenes},
    {Asset::FalconFeathers, "data\\3d\\faucon\\plumes.jpg", Kind::Texture, Part::Falcon, phase::kScenes},
    {Asset::FalconBody, "data\\3d\\faucon\\corps.jpg", Kind::Texture, Part::Falcon, phase::kScenes},
    {Asset::CityScene, "data\\3d\\cite\\cite.o3d", Kind::Scene, Part::City, phase::kScenes},
    {Asset::CityFacades, "data\\3d\\cite\\facade%d.jpg", Kind::Texture, Part::City, phase::kScenes, {}, 3, 1},
    {Asset::CityRoof, "data\\3d\\cite\\toit.jpg", Kind::Texture, Part::City, phase::kScenes},
    {Asset::CityStreet, "data\\3d\\cite\\rue.jpg", Kind::Texture, Part::City, phase::kScenes},
    {Asset::Soundtrack,
     "velum.mp3",
     Kind::Soundtrack,
     Part::Soundtrack,
     phase::kSoundtrack,
     {},
     1,
     0,
     false,
     "the soundtrack"},
};
static_assert(sizeof kEntries / sizeof kEntries[0] == kAssetCount, "one row for each asset");

constexpr bool RowsInAssetOrder()
{
    for (size_t i = 0; i < kAssetCount; ++i)
        if (static_cast<size_t>(kEntries[i].asset) != i) return false;
    return true;
}
static_assert(RowsInAssetOrder(), "the rows are in the order of Asset, which is the archive's");

// The masks the wipes and fades use: a row of entries from MaskSquare on.
constexpr bool IsMask(Asset asset)
{
    return asset >= Asset::MaskSquare && asset <= Asset::MaskVertical;
}
constexpr size_t MaskIndex(Asset asset)
{
    return static_cast<size_t>(asset) - static_cast<size_t>(Asset::MaskSquare);
}

constexpr const Entry& EntryOf(Asset asset)
{
    return kEntries[static_cast<size_t>(asset)];
}

// The name of entry `index` (0 ... count - 1) of the asset's row.
std::string Name(Asset asset, size_t index = 0);

// The row that holds the entry named `name` (compared without case, as the archive does) and its index in it;
// false when the show has no such entry.
bool Find(const std::string& name, Asset& asset, size_t& index);

// The name the file `name` goes by after the last backslash.
const char* FileName(const char* name);

}  // namespace manifest
