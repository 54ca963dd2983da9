// FalconPart: the mask entry, the trail with its skipped instants, the texts, the shape loop.
#include <gtest/gtest.h>

#include <string>

#include "Effects3dFixtures.h"
#include "effects/FalconPart.h"
#include "engine3d/RenderScene.h"

using namespace fixtures;

namespace {

constexpr uint32_t kCentre = 0x00E0E0E0;

// Scratch is the fixture's own image, which the part draws into and keeps its trail in, so tests
// read it after Draw to see what was stored.
struct FalconFixture {
    Scene scene;
    Image scrollText;
    Image centreText;
    Image mask;
    Image scratch{320, 200};
    explicit FalconFixture(const SquareOptions& options)
    {
        LoadSquare(scene, options);
        MakeSolid(scrollText, 1, 1, 0x00FFFFFF, true);
        // hasAlpha stays set from MakeSolid, so alpha 0 makes the scroll text invisible and the
        // tests of the other layers see only those layers.
        scrollText.pixels[0] = 0x00FFFFFF;                     // fully transparent
        MakeSolid(centreText, 10, 10, kCentre | 0x80000000u);  // at (155, 95); alpha used by BlendAlpha only
        mask.Resize(320, 200);
        // A ramp along x, starting again at column 256, puts each mask value from 0 to 255 into
        // one frame.
        Fill(mask, [](int32_t x, int32_t) { return static_cast<uint32_t>(x & 0xFF) * 0x010101u; });
        scratch.Clear(0x00102030);
    }
};

// Without faces the scene draws nothing over the target, so its fill colour remains as a known
// base for the trail and the texts.
SquareOptions Faceless()
{
    SquareOptions o;
    o.withFaces = false;
    return o;
}

}  // namespace

TEST(FalconPart, EntryThroughTheMaskThenDirectRender)
{
    // The mask's level rises from 0 to 254 over the first 6 s: t * 255 / 6000, rounded down.
    const struct {
        uint32_t t;
        int32_t level;
    } steps[] = {{0, 0}, {23, 0}, {24, 1}, {3000, 127}, {5976, 253}, {5999, 254}};
    for (const auto [t, level] : steps) {
        SCOPED_TRACE(t);
        // A new fixture for each step gives scratch its starting colour again; otherwise the
        // render of the previous step would still be in it.
        FalconFixture f{SquareOptions{}};
        FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
        ASSERT_TRUE(part.IsReady());
        Image target(320, 200);
        Fill(target, Coded);
        part.Draw(target, t);

        // The expected frame is built from the separate passes. The render starts on scratch's
        // starting colour, because the part draws over what scratch holds without clearing it
        // first.
        Image render(320, 200), expected(320, 200);
        render.Clear(0x00102030);
        Camera camera = {};
        f.scene.Animate(camera, t);
        RenderScene(camera, f.scene, render, 512);
        Fill(expected, Coded);
        expected.FadeByMask(render, f.mask, 0, 0, level);
        // The ends of FillRect are exclusive, so these calls blacken just the last row and the
        // last column. They come after the mask blend and touch the target alone: scratch must
        // still equal the plain render.
        expected.FillRect(0, 199, 320, 200, 0);
        expected.FillRect(319, 0, 320, 200, 0);
        EXPECT_TRUE(SameRgb(target, expected));
        EXPECT_TRUE(SameRgb(f.scratch, render));
        if (level == 0) {  // level 0 keeps the frame
            EXPECT_EQ(Rgb(target, 160, 100), Coded(160, 100) & 0x00FFFFFF);
        }
    }

    FalconFixture f{SquareOptions{}};
    FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
    Image target(320, 200);
    Fill(target, Coded);
    part.Draw(target, 6000);  // straight into the target: no mask, no black edges
    EXPECT_EQ(Rgb(target, 160, 100), kSquareColour);
    EXPECT_EQ(Rgb(target, 319, 5), Coded(319, 5) & 0x00FFFFFF);
    EXPECT_EQ(Rgb(target, 5, 199), Coded(5, 199) & 0x00FFFFFF);
    // From 6000 on the render bypasses scratch, which therefore still holds its starting colour.
    EXPECT_EQ(Rgb(f.scratch, 160, 100), 0x00102030u);
}

TEST(FalconPart, TrailAndCentreTextWindows)
{
    struct Case {
        uint32_t t;
        uint32_t colour;      // what the target holds before the call
        int32_t trailLevel;   // -1: no trail step; 0: the frame is only kept
        int32_t centreLevel;  // -1: no centre text
        bool trail;
    };
    // The trail and the centre text both skip the exact instants that bound their windows, such as
    // 10000, 27000 and 35000. The centre text fades in from 35000 to 37000, 1000 * 255 / 2000 =
    // 127 at 36000, and out from 39000 to 41000, 255 - 127 = 128 at 40000.
    const Case cases[] = {
        {8000, 0x00400000, -1, -1, false},   {8001, 0x00400000, 0, -1, true},  // nothing kept yet: store only
        {9000, 0x00004000, 64, -1, true},    {10000, 0x00000040, -1, -1, true},
        {10001, 0x00000040, 128, -1, true},  {27000, 0x00808080, -1, -1, true},
        {27001, 0x00808080, 128, -1, true},  {35000, 0x00F00000, -1, -1, true},
        {36000, 0x0000F000, 128, 127, true}, {37000, 0x000000F0, -1, -1, true},
        {38000, 0x00606060, 128, 255, true},  // 255: BlendAlpha at the picture's own alpha
        {39000, 0x00202020, -1, -1, true},   {40000, 0x00A0A0A0, 128, 128, true},
        {41000, 0x00303030, -1, -1, true},   {59999, 0x00505050, 128, -1, true},
        {60000, 0x00707070, -1, -1, true},
    };
    FalconFixture f{Faceless()};
    // One part runs through all cases in time order, since each trail step blends the frame kept
    // by an earlier one.
    FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
    uint32_t kept = 0x00102030;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Image target(320, 200);
        target.Clear(c.colour);
        part.Draw(target, c.t);
        // At 9000 the target 0x00004000 takes the kept 0x00400000 at level 64: red 64 * 64 >> 8 =
        // 16, green 64 * 192 >> 8 = 48, so the frame is 0x00103000.
        uint32_t frame = c.trailLevel > 0 ? Mix(c.colour, kept, static_cast<uint32_t>(c.trailLevel)) : c.colour;
        // A skipped instant leaves the kept frame alone, so 10001 blends the frame of 9000 and not
        // that of 10000.
        if (c.trailLevel >= 0) kept = frame;
        // Row 50 lies above the centre text, rows 95 to 104, and shows the trail by itself.
        EXPECT_EQ(Rgb(target, 160, 50), frame);
        EXPECT_EQ(Rgb(f.scratch, 160, 50), kept);
        uint32_t centre = frame;
        if (c.centreLevel == 255) {
            // One pixel is enough to get the BlendAlpha result, because the centre text has a
            // single colour and alpha throughout.
            Image alone(1, 1);
            alone.Clear(frame);
            alone.BlendAlpha(f.centreText, 0, 0);
            centre = Rgb(alone, 0, 0);
            EXPECT_EQ(centre, Mix(frame, kCentre, 0x80));
        } else if (c.centreLevel >= 0)
            centre = Mix(frame, kCentre, static_cast<uint32_t>(c.centreLevel));
        EXPECT_EQ(Rgb(target, 160, 100), centre);
        EXPECT_EQ(Rgb(f.scratch, 160, 100), kept);  // kept before the centre text is drawn
        EXPECT_EQ(part.HasTrail(), c.trail);
    }
}

TEST(FalconPart, ScrollTextAndItsFasterLargeCopy)
{
    // Lists the rows of column x that are not black and marks those with strong red by "!". The
    // copy at level 64 gives red 255 * 64 >> 8 = 63 and stays unmarked.
    const auto rows = [](uint32_t t, int32_t x) {
        // At 13000 a part that has kept nothing must not blend scratch in, or its colour would
        // light up every row.
        FalconFixture f{Faceless()};  // a new part each time: no trail
        MakeSolid(f.scrollText, 20, 10, 0x00FF0000, true);
        FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
        Image target(320, 200);
        target.Clear(0);
        part.Draw(target, t);
        std::string s;
        for (int32_t y = 0; y < 200; ++y)
            if (Rgb(target, x, y) != 0) s += std::to_string(y) + (Red(At(target, x, y)) > 0xC0 ? "! " : " ");
        return s;
    };
    EXPECT_EQ(rows(8000, 5), "");
    // At 13 s: the text at 200 - 5000 * 210 / 10000 = 95, rows 95 ... 104 (full red); the 30x15
    // copy at 200 - 5000 * 215 / 10000 = 93, rows 93 ... 107 at level 64 under it.
    EXPECT_EQ(rows(13000, 5), "93 94 95! 96! 97! 98! 99! 100! 101! 102! 103! 104! 105 106 107 ");
    // Column 25 is beyond the 20 columns of the text but within the 30 of the copy; column 30 is
    // beyond both.
    EXPECT_EQ(rows(13000, 25), "93 94 95 96 97 98 99 100 101 102 103 104 105 106 107 ");
    EXPECT_EQ(rows(13000, 30), "");
    EXPECT_EQ(rows(18000, 5), "");
}

TEST(FalconPart, ShapesLoopWhileTheCameraRunsOn)
{
    SquareOptions options;
    options.shapeKeys = {{0, 40.0f}, {5600, 20.0f}};
    FalconFixture f{options};
    f.scene.cameraKeys.push_back({20000, {{0, 0, -560}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}}});
    FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
    // The first vertex sits at minus the half size after Draw has animated the scene, so its x
    // tells which instant of the morph was used.
    const auto corner = [&](uint32_t t, Image& target) {
        part.Draw(target, t);
        return f.scene.objects[0].vertices[0].local.x;
    };
    Image a(320, 200), b(320, 200), c(320, 200);
    a.Clear(0);
    b.Clear(0);
    c.Clear(0);
    EXPECT_EQ(corner(0, a), -40.0f);
    // Halfway between the keys, (40 + 20) / 2 = 30.
    EXPECT_EQ(corner(2800, c), -30.0f);
    EXPECT_EQ(corner(5600, b), -40.0f);  // the shape clock wraps
    EXPECT_EQ(corner(11200, c), -40.0f);
    EXPECT_FALSE(SameRgb(a, b));  // the camera has moved on
}

// Target and scratch are the same image here, so the trail mixes each pixel with itself: (a * (256
// - L) + a * L) >> 8 = a at any level L. The instants stay clear of the centre text's window, as
// that text would change the picture.
TEST(FalconPart, TrailIntoTheScratchImageLeavesItUnchanged)
{
    FalconFixture f{Faceless()};
    FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
    Image target(320, 200);
    target.Clear(0x00445566);
    part.Draw(target, 12000);
    Fill(f.scratch, Coded);
    Image before(320, 200);
    before.Copy(f.scratch, 0, 0);
    for (const uint32_t t : {12001u, 51000u, 51001u}) {
        part.Draw(f.scratch, t);
        EXPECT_TRUE(SameRgb(f.scratch, before)) << t;
    }
}

// Dividing -3 by 2 would truncate to -1 and put column 1 at the left edge, so the odd width tells
// the two roundings apart.
TEST(FalconPart, WideCentreTextCentresWithAShift)
{
    // 323 columns: x = (320 - 323) >> 1 = -2 (an arithmetic shift), so column 2 lands on x = 0.
    FalconFixture f{Faceless()};
    f.centreText.Resize(323, 3);
    Fill(f.centreText, Coded);
    FalconPart part(f.scrollText, f.centreText, f.mask, f.scratch, f.scene);
    Image target(320, 200);
    target.Clear(0);
    part.Draw(target, 36000);
    // Unlike at 13000, a new part does blend scratch at this instant: 0x00102030 at level 128 over
    // black gives 0x00081018, and the centre text then goes on top at level 127.
    EXPECT_EQ(Rgb(target, 0, 98), Mix(Mix(0, 0x00102030, 128), Coded(2, 0), 127));  // y = 197 >> 1 = 98
}
