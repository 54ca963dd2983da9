// ShowFixture: a temporary working folder with a small archive of made-up pictures, and a headless platform.
#pragma once

#include "display/Screen.h"
#include "engine3d/SceneWriter.h"
#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"
#include "manifest/ShowManifest.h"
#include "platform/Backend.h"
#include "platform/HeadlessBackend.h"
#include "shell/DemoWindow.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "storage/PackWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

// A 24-bit Windows BMP of width x height, pixel colours 0x00RRGGBB from `colour`.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height,
                                    const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    const int32_t rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height), fileSize = 54 + dataSize;
    std::vector<uint8_t> b(fileSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.data() + 54 + static_cast<size_t>(height - 1 - y) * rowBytes;  // bottom row first
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return b;
}

// A small scene file: one textured square seen from a camera that drifts, as every scene entry of the show.
// Its texture is not in the archive, so the square is drawn with the plain white texture.
inline std::vector<uint8_t> MakeSceneFile()
{
    SceneWriter w("fixture");
    const uint32_t m = w.AddMaterial(MaterialType::Textured, 0xFFFFFF, "data\\3d\\fixture.jpg");
    const uint32_t o = w.AddObject("square", m);
    for (const Vec3& c : std::vector<Vec3>{{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0}}) w.AddVertex(o, c);
    w.AddTexCoord(o, 0, 0);
    w.AddTexCoord(o, 1, 0);
    w.AddTexCoord(o, 1, 1);
    w.AddTexCoord(o, 0, 1);
    w.AddFace(o, {0, 1, 2}, {0, 1, 2});
    w.AddFace(o, {0, 2, 3}, {0, 2, 3});
    for (uint32_t k = 0; k < 6; ++k) w.AddCameraKey(k * 20000, {static_cast<float>(k) * 5.0f, 0, -280}, {0, 0, 0});
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Build(bytes, error)) << error;
    return bytes;
}

// One MPEG-1 layer III frame of silence (128 kbit/s, 44100 Hz, 417 bytes): a soundtrack every decoder plays.
inline std::vector<uint8_t> SilentMp3()
{
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    return frame;
}

// Every picture and scene start-up reads (the manifest's), as small made-up BMP files and one small scene under
// their archive names. Masks are grey ramps, backdrops a pattern, text pieces keep their shapes when keyed.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> ShowPictures()
{
    using manifest::Asset;
    auto grey = [](int32_t x, int32_t) { return static_cast<uint32_t>(x & 0xFF) * 0x010101; };
    auto backdrop = [](int32_t x, int32_t y) { return 0x402010u + static_cast<uint32_t>((x ^ y) & 0x3F) * 0x010203u; };
    auto text = [](int32_t x, int32_t y) { return (x / 4 + y / 4) % 2 ? 0xE0C0A0u : 0u; };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    for (const manifest::Entry& entry : manifest::kEntries)
        for (size_t i = 0; i < entry.count; ++i) {
            const std::string name = manifest::Name(entry.asset, i);
            if (entry.kind == manifest::Kind::Scene || entry.kind == manifest::Kind::Shape)
                pictures.push_back({name, MakeSceneFile()});
            if (entry.kind != manifest::Kind::Picture) continue;
            int32_t w = 320, h = 200;
            std::function<uint32_t(int32_t, int32_t)> colour = backdrop;
            if (manifest::IsMask(entry.asset)) colour = grey;
            switch (entry.asset) {
            case Asset::LoadingPicture:
                h = 240;
                colour = [](int32_t, int32_t) { return 0x203040u; };
                break;
            case Asset::OpeningCaption:
                h = 50;
                colour = [](int32_t x, int32_t y) { return (x / 8 + y / 8) % 2 ? 0xF0E0D0u : 0u; };
                break;
            case Asset::ClosingText:
                h = 240;
                colour = [](int32_t x, int32_t) { return x < 160 ? 0xC08040u : 0x4080C0u; };
                break;
            case Asset::TitleTexts:
                if (i != 12) w = 60, h = 20;
                colour = text;
                break;
            case Asset::TuttiTexts:
                w = i == 5 ? 600 : 80;
                h = i == 5 ? 200 : 24;
                colour = text;
                break;
            case Asset::Text1:
            case Asset::Text2:
            case Asset::Text3:
            case Asset::Text4:
            case Asset::Text5:
                w = 200, h = 60;
                colour = text;
                break;
            case Asset::FontSheet: w = 512, h = 512; [[fallthrough]];
            case Asset::Text6:
            case Asset::TitleName:
            case Asset::CreditsCode:
            case Asset::CreditsGraphics:
            case Asset::CreditsMusic:
            case Asset::GroupLogo: colour = text; break;
            case Asset::FlowerOnWhite:
                w = 200, h = 160;
                colour = [](int32_t x, int32_t y) {
                    return (x - 100) * (x - 100) + (y - 80) * (y - 80) < 3600 ? 0xC04080u : 0xFFFFFFu;
                };
                break;
            case Asset::Tutti: h = 400; break;
            case Asset::BloodyMary: h = 420; break;
            default: break;
            }
            pictures.push_back({name, MakeBmp(w, h, colour)});
        }
    return pictures;
}

class ShowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velum-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        NewShow();
        NewBackend();
    }

    // A fresh headless platform in place of the current one, which closes what it opened.
    void NewBackend()
    {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        headless = backend.get();
        platform::UseBackend(std::move(backend));
    }

    // A fresh Show without sound, as at program start.
    void NewShow()
    {
        SetImagingMessageHandler(nullptr);
        show = std::make_unique<Show>();
        show->options.audioEnabled = false;
    }

    void TearDown() override
    {
        SetImagingMessageHandler(nullptr);
        show.reset();
        platform::ReleaseBackend();
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Writes datas.pak with every show picture except those named in `omit`, plus `extra` entries.
    bool WriteArchive(const std::set<std::string>& omit = {},
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {})
    {
        std::vector<PackEntry> entries;
        for (auto& [name, data] : ShowPictures())
            if (!omit.count(name)) entries.push_back({name, data});
        const char* soundtrack = manifest::EntryOf(manifest::Asset::Soundtrack).name;
        if (!omit.count(soundtrack)) entries.push_back({soundtrack, SilentMp3()});
        for (auto& [name, data] : extra) entries.push_back({name, data});
        std::string error;
        return WritePackArchive("datas.pak", entries, error);
    }

    // A Screen in a window, published as the show's, for calling the Timeline and the window procedure directly.
    void OpenScreen(int32_t fullScreen = 0)
    {
        show->screen = std::make_unique<Screen>();
        show->screen->Create("Velum", 320, 240, 32, fullScreen, nullptr, DemoWindowProc, show.get());
        ASSERT_STREQ(show->screen->errorText, "");
    }

    uint32_t Shown(int32_t x, int32_t y) const { return headless->lastFrame[y * headless->lastWidth + x]; }

    std::string folder, previous;
    std::unique_ptr<Show> show;  // a fresh one for every test
    platform::HeadlessBackend* headless = nullptr;
};
