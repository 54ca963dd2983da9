// AssetList: the entries of datas.pak and their producers, in archive order.
#include "Assets.h"
#include "Generators.h"
#include "Packing.h"
#include "SceneAssets.h"
#include "Soundtrack.h"

#include "imaging/Image.h"

#include <cstdio>

namespace {

// Builds the list of archive entries and turns a single entry into its bytes. ShowAssets collects
// text, picture, scene and soundtrack assets, then sorts them into the manifest's order. The
// pictures and texts added here hold only a callable, so listing them draws nothing; the work
// happens when ProduceAsset or DrawAsset is called on an entry. A picture goes through DrawAsset,
// which checks the result against the declared size, and then to the encoder with its quality;
// other assets fill the data through their own make function.
Asset Picture(std::string name, int width, int height, std::function<void(Image&)> draw, int quality = 92)
{
    Asset asset;
    asset.name = std::move(name);
    asset.width = width;
    asset.height = height;
    asset.quality = quality;
    asset.draw = std::move(draw);
    return asset;
}

// The text is generated when make runs, not when the asset is listed. This make always succeeds
// and leaves the error string alone.
Asset TextFile(std::string name, std::function<std::string()> text)
{
    Asset asset;
    asset.name = std::move(name);
    // Captured by copy, because the asset outlives this function's parameter.
    asset.make = [text](std::vector<uint8_t>& data, std::string&) {
        const std::string s = text();
        data.assign(s.begin(), s.end());
        return true;
    };
    return asset;
}

using manifest::Name;
using Entry = manifest::Asset;

// The soundtrack, composed by the synthesizer of tools/content/music/.
void AddSoundtrack(std::vector<Asset>& list)
{
    Asset asset;
    asset.name = kSoundtrackEntry;
    asset.make = ComposeSoundtrackMp3;
    list.push_back(std::move(asset));
}

// The pictures start-up loads, each drawn by its generator.
void AddPictures(std::vector<Asset>& list)
{
    list.push_back(Picture(Name(Entry::LoadingPicture), 320, 240, DrawLoading));
    static const MaskShape kShapes[] = {MaskShape::Square, MaskShape::Circle,  MaskShape::Circular, MaskShape::Sun,
                                        MaskShape::Spiral, MaskShape::Spiral2, MaskShape::Vertical};
    // Relies on the manifest listing the masks consecutively from MaskSquare in the order of
    // kShapes: k = 3 gives the entry three after MaskSquare and the shape Sun. Reordering one side
    // alone would store masks under the wrong names.
    for (size_t k = 0; k < sizeof kShapes / sizeof kShapes[0]; ++k)
        list.push_back(Picture(
            Name(static_cast<Entry>(static_cast<size_t>(Entry::MaskSquare) + k)), 320, 200,
            [shape = kShapes[k]](Image& image) { DrawMask(image, shape); }, 95));

    list.push_back(Picture(Name(Entry::OpeningCaption), 320, 50, DrawFirstDemo, 95));
    list.push_back(Picture(Name(Entry::ClosingText), 320, 240, DrawEndText));
    // Text1 to Text6 must be consecutive in the manifest's enum. A size of 0 leaves that dimension
    // to the generator; only the sixth has a fixed height, 200, with its width still free.
    for (int n = 1; n <= 6; ++n)
        list.push_back(Picture(
            Name(static_cast<Entry>(static_cast<size_t>(Entry::Text1) + n - 1)), 0, n == 6 ? 200 : 0,
            [n](Image& image) { DrawScrollText(image, n); }, 95));
    // The count comes from the manifest, so a piece added there also needs a case in
    // DrawTitlePiece. Piece 12 alone must fill a whole 320x200 screen; the others choose their own
    // size.
    for (int i = 0; i < manifest::EntryOf(Entry::TitleTexts).count; ++i)
        list.push_back(Picture(
            Name(Entry::TitleTexts, size_t(i)), i == 12 ? 320 : 0, i == 12 ? 200 : 0,
            [i](Image& image) { DrawTitlePiece(image, i); }, 95));
    for (int i = 0; i < manifest::EntryOf(Entry::TuttiTexts).count; ++i)
        list.push_back(Picture(
            Name(Entry::TuttiTexts, size_t(i)), 0, 0, [i](Image& image) { DrawTuttiPiece(image, i); }, 95));

    list.push_back(Picture(Name(Entry::FlowerBackdrop), 320, 200, DrawFlowerBackdrop));
    list.push_back(Picture(Name(Entry::FlowerOnWhite), 200, 160, DrawFlowerOnWhite, 98));
    list.push_back(Picture(Name(Entry::TitleBackdrop), 320, 200, DrawTitleBackdrop));
    list.push_back(Picture(Name(Entry::TitleName), 320, 200, DrawTitleName, 95));
    list.push_back(Picture(
        Name(Entry::CreditsCode), 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Code); }, 95));
    list.push_back(Picture(
        Name(Entry::CreditsGraphics), 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Graphics); }, 95));
    list.push_back(Picture(
        Name(Entry::CreditsMusic), 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Music); }, 95));
    list.push_back(Picture(Name(Entry::GroupLogo), 320, 200, DrawGroupLogo));
    list.push_back(Picture(Name(Entry::GreetzBackdrop), 320, 200, DrawGreetzBackdrop));
    list.push_back(Picture(Name(Entry::FontSheet), 512, 512, DrawGlyphSheet, 95));
    list.push_back(Picture(Name(Entry::Tutti), 320, 800, DrawTutti));
    list.push_back(Picture(Name(Entry::Zen), 320, 200, DrawZenGarden));
    list.push_back(Picture(Name(Entry::BloodyMary), 320, 420, DrawBloodyMary));
    // DrawWar counts from 1 while the manifest's index counts from 0, hence n - 1 for the name.
    for (int n = 1; n <= manifest::EntryOf(Entry::Wars).count; ++n)
        list.push_back(Picture(Name(Entry::Wars, size_t(n - 1)), 320, 200, [n](Image& image) { DrawWar(image, n); }));
}

}  // namespace

// The order of the calls that fill made matters only for entries the manifest does not name, since
// the rest are sorted by name afterwards.
std::vector<Asset> ShowAssets()
{
    std::vector<Asset> made;
    made.push_back(TextFile(Name(Entry::FileIdDiz), FileIdDiz));
    made.push_back(TextFile(Name(Entry::VelumNfo), VelumNfo));
    AddPictures(made);
    AppendSceneAssets(made);  // the five scenes and their textures, from the scene generator
    AddSoundtrack(made);

    // In the manifest's order, which is the archive's; anything the manifest does not name comes last, for the
    // tests to find.
    std::vector<Asset> list;
    // Marks the assets already moved into list, so that a moved-from one is neither matched again
    // nor appended at the end.
    std::vector<bool> taken(made.size(), false);
    for (const manifest::Entry& entry : manifest::kEntries)
        for (size_t i = 0; i < entry.count; ++i) {
            const std::string name = Name(entry.asset, i);
            // Takes the first unused asset of that name; a second one with the same name stays
            // behind and joins the leftovers. A manifest name that nobody produced adds nothing,
            // so the list can be shorter than the manifest.
            for (size_t k = 0; k < made.size(); ++k)
                if (!taken[k] && made[k].name == name) {
                    taken[k] = true;
                    list.push_back(std::move(made[k]));
                    break;
                }
        }
    for (size_t k = 0; k < made.size(); ++k)
        if (!taken[k]) list.push_back(std::move(made[k]));
    return list;
}

// Must be given a picture asset, as draw is called without a check. On failure error names the
// asset and the image holds whatever was drawn.
bool DrawAsset(const Asset& asset, Image& image, std::string& error)
{
    asset.draw(image);
    if (!image.IsUsable()) {
        error = asset.name + ": the picture could not be drawn";
        return false;
    }
    // A declared 0 accepts any size in that dimension: with 0x200 declared, 750x200 passes and
    // 750x180 fails.
    if ((asset.width && image.width != asset.width) || (asset.height && image.height != asset.height)) {
        error = asset.name + ": drawn at " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " instead of " + std::to_string(asset.width) + "x" + std::to_string(asset.height);
        return false;
    }
    return true;
}

bool ProduceAsset(const Asset& asset, std::vector<uint8_t>& data, std::string& error)
{
    if (!asset.IsPicture()) return asset.make(data, error);
    Image image;
    // Encoding is reached only after a drawing of the right size, so error comes from the step
    // that failed.
    return DrawAsset(asset, image, error) && EncodePicture(image, asset.quality, data, error);
}
