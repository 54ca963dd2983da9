// AssetList: the entries of datas.pak and their producers, in archive order.
#include "Assets.h"
#include "Generators.h"
#include "Packing.h"
#include "SceneAssets.h"
#include "Soundtrack.h"

#include "imaging/Image.h"

#include <cstdio>

namespace {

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

Asset TextFile(std::string name, std::function<std::string()> text)
{
    Asset asset;
    asset.name = std::move(name);
    asset.make = [text](std::vector<uint8_t>& data, std::string&) {
        const std::string s = text();
        data.assign(s.begin(), s.end());
        return true;
    };
    return asset;
}

std::string Numbered(const char* format, int n)
{
    char name[128];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The soundtrack, composed by the synthesizer of tools/content/music/.
void AddSoundtrack(std::vector<Asset>& list)
{
    Asset asset;
    asset.name = kSoundtrackEntry;
    asset.make = ComposeSoundtrackMp3;
    list.push_back(std::move(asset));
}

// The five scenes and their textures, from the scene generator.
void AddScenes(std::vector<Asset>& list)
{
    AppendSceneAssets(list);
}

}  // namespace

std::vector<Asset> ShowAssets()
{
    std::vector<Asset> list;
    list.push_back(TextFile("data\\file_id.diz", FileIdDiz));
    list.push_back(TextFile("data\\velum.nfo", VelumNfo));
    list.push_back(Picture("data\\gfx\\loading.jpg", 320, 240, DrawLoading));

    static const struct {
        const char* name;
        MaskShape shape;
    } kMasks[] = {
        {"carre", MaskShape::Square},      {"cercle", MaskShape::Circle},  {"circulaire", MaskShape::Circular},
        {"soleil", MaskShape::Sun},        {"spirale", MaskShape::Spiral}, {"spirale_2", MaskShape::Spiral2},
        {"vertical", MaskShape::Vertical},
    };
    for (const auto& mask : kMasks)
        list.push_back(Picture(
            std::string("data\\gfx\\calques\\calque_") + mask.name + ".jpg", 320, 200,
            [shape = mask.shape](Image& image) { DrawMask(image, shape); }, 95));

    list.push_back(Picture("data\\gfx\\texte\\firstdemo.jpg", 320, 50, DrawFirstDemo, 95));
    list.push_back(Picture("data\\gfx\\fin\\texte_end.jpg", 320, 240, DrawEndText));
    for (int n = 1; n <= 6; ++n)
        list.push_back(Picture(
            Numbered("data\\gfx\\texte\\texte%d.jpg", n), 0, n == 6 ? 200 : 0,
            [n](Image& image) { DrawScrollText(image, n); }, 95));
    for (int i = 0; i <= 12; ++i)
        list.push_back(Picture(
            Numbered("data\\gfx\\texte\\serie_1_%d.jpg", i), i == 12 ? 320 : 0, i == 12 ? 200 : 0,
            [i](Image& image) { DrawTitlePiece(image, i); }, 95));
    for (int i = 0; i <= 5; ++i)
        list.push_back(Picture(
            Numbered("data\\gfx\\texte\\serie_2_%d.jpg", i), 0, 0, [i](Image& image) { DrawTuttiPiece(image, i); },
            95));

    list.push_back(Picture("data\\gfx\\fleur_debut\\flowa2.jpg", 320, 200, DrawFlowerBackdrop));
    list.push_back(Picture("data\\gfx\\fleur_debut\\floowah.jpg", 200, 160, DrawFlowerOnWhite, 98));
    list.push_back(Picture("data\\gfx\\logo_velum\\logo_velum_fond.jpg", 320, 200, DrawTitleBackdrop));
    list.push_back(Picture("data\\gfx\\logo_velum\\logo_velum_nom.jpg", 320, 200, DrawTitleName, 95));
    list.push_back(Picture(
        "data\\gfx\\credits\\ccode1.jpg", 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Code); }, 95));
    list.push_back(Picture(
        "data\\gfx\\credits\\cgfx.jpg", 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Graphics); },
        95));
    list.push_back(Picture(
        "data\\gfx\\credits\\cmusic.jpg", 320, 200, [](Image& image) { DrawCreditPage(image, CreditPage::Music); },
        95));
    list.push_back(Picture("data\\gfx\\logo_tavi\\logo_tavi.jpg", 320, 200, DrawGroupLogo));
    list.push_back(Picture("data\\gfx\\greetz\\fond.jpg", 320, 200, DrawGreetzBackdrop));
    list.push_back(Picture("data\\gfx\\fontes\\fnt2.jpg", 512, 512, DrawGlyphSheet, 95));
    list.push_back(Picture("data\\gfx\\tutti_frutti\\tutti.jpg", 320, 800, DrawTutti));
    list.push_back(Picture("data\\gfx\\zen\\zen.jpg", 320, 200, DrawZenGarden));
    list.push_back(Picture("data\\gfx\\bloody_mary\\bloody_mary.jpg", 320, 420, DrawBloodyMary));
    for (int n = 1; n <= 4; ++n)
        list.push_back(Picture(Numbered("data\\gfx\\guerres2\\guerres_fin%d.jpg", n), 320, 200,
                               [n](Image& image) { DrawWar(image, n); }));

    AddScenes(list);
    AddSoundtrack(list);
    return list;
}

bool DrawAsset(const Asset& asset, Image& image, std::string& error)
{
    asset.draw(image);
    if (!image.IsUsable()) {
        error = asset.name + ": the picture could not be drawn";
        return false;
    }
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
    return DrawAsset(asset, image, error) && EncodePicture(image, asset.quality, data, error);
}
