// Screen: pixel conversion, clipping, the set-up steps' texts, rebuilds and recovery on the headless platform.
#include "display/Screen.h"

#include "imaging/Image.h"
#include "platform/Backend.h"
#include "platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::HeadlessBackend;
using platform::Step;

// Runs Screen against a headless platform whose desktop depth, refused depths and failing steps
// the tests set, and whose last frame they read back. The conversion tests call ConvertRow and
// DepthOfFormat directly; the others use the ScreenTest fixture, which installs a new backend
// before a test and releases it afterwards. The usual path is Create, Present, then a look at
// single pixels through Shown. PlainProc hands its messages straight to the default procedure.
intptr_t PlainProc(void*, platform::Handle w, platform::MessageKind k, uintptr_t wp, intptr_t lp)
{
    return platform::DefaultWindowProc(w, k, wp, lp);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<HeadlessBackend>();
        // Taken before the move gives ownership to the platform; the pointer is good until
        // ReleaseBackend.
        headless = backend.get();
        platform::UseBackend(std::move(backend));
    }
    // gtest calls this before the fixture's members are destroyed, so the member screen outlives
    // the backend it was created on.
    void TearDown() override { platform::ReleaseBackend(); }

    void Create(int32_t depth, int32_t fullScreen)
    {
        // A failed step does not show here: callers that depend on success look at
        // screen.errorText or screen.depth.
        screen.Create("test", 320, 240, depth, fullScreen, nullptr, PlainProc, nullptr);
    }

    // The last presented frame's pixel at (x, y), as 0x00RRGGBB.
    uint32_t Shown(int32_t x, int32_t y) const { return headless->lastFrame[y * headless->lastWidth + x]; }

    HeadlessBackend* headless = nullptr;
    Screen screen;
};

uint16_t Word(const uint8_t* p)
{
    // Copied by memcpy because a byte buffer need not be aligned for 16-bit access.
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

TEST(PixelConversion, SixteenBitLayouts)
{
    // The third case sets the lowest bit that survives in a channel. For 0x080408 at 16 bits, 8 >>
    // 3 = 1 goes to bit 11, 4 >> 2 = 1 to bit 5 and 8 >> 3 = 1 to bit 0: 0x0821. At 15 bits green
    // has five bits, 4 >> 3 = 0, and red sits at bit 10: 0x0401.
    struct Case {
        uint32_t pixel;
        uint16_t at15, at16;
    } cases[] = {
        {0x00FF0000, 0x7C00, 0xF800}, {0x00FFFFFF, 0x7FFF, 0xFFFF},
        {0x00080408, 0x0401, 0x0821}, {0xFF000000, 0x0000, 0x0000},  // alpha never reaches the display
        {0x0000FF00, 0x03E0, 0x07E0},
    };
    for (const Case& c : cases) {
        uint8_t out[2];
        ConvertRow(&c.pixel, out, 1, 15);
        EXPECT_EQ(Word(out), c.at15) << std::hex << c.pixel;
        ConvertRow(&c.pixel, out, 1, 16);
        EXPECT_EQ(Word(out), c.at16) << std::hex << c.pixel;
    }
}

TEST(PixelConversion, RowsMatchThePlainFormulaOnRandomPixels)
{
    std::vector<uint32_t> pixels(700);
    uint32_t seed = 12345;
    // Unsigned overflow wraps, and the fixed seed gives the same pixels on every run, so a failure
    // can be repeated. The top byte is filled too, which the 16-bit results must ignore.
    for (uint32_t& p : pixels) p = seed = seed * 1664525u + 1013904223u;
    // The counts lie just below, on and above 256, and 700 is two times 256 plus 188, so a
    // conversion working in pieces of that size would be tried on part, whole and several pieces.
    for (uint32_t count : {1u, 255u, 256u, 257u, 700u}) {
        std::vector<uint8_t> out15(2 * count), out16(2 * count);
        ConvertRow(pixels.data(), out15.data(), count, 15);
        ConvertRow(pixels.data(), out16.data(), count, 16);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t r = pixels[i] >> 16 & 0xFF, g = pixels[i] >> 8 & 0xFF, b = pixels[i] & 0xFF;
            ASSERT_EQ(Word(&out15[2 * i]), (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) << count << " " << i;
            ASSERT_EQ(Word(&out16[2 * i]), (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)) << count << " " << i;
        }
    }
}

TEST(PixelConversion, TwentyFourAndThirtyTwoBits)
{
    const uint32_t pixels[2] = {0x80123456, 0x00ABCDEF};
    uint8_t out24[6], out32[8];
    ConvertRow(pixels, out24, 2, 24);
    const uint8_t expected24[6] = {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB};
    EXPECT_EQ(0, std::memcmp(out24, expected24, 6));
    ConvertRow(pixels, out32, 2, 32);
    EXPECT_EQ(0, std::memcmp(out32, pixels, 8));  // B, G, R, A unchanged
    uint8_t untouched[4] = {7, 7, 7, 7};
    // Depth 8 has no conversion: the output must stay as it was.
    ConvertRow(pixels, untouched, 1, 8);
    EXPECT_EQ(untouched[0], 7);
}

TEST(PixelConversion, DepthFromMasks)
{
    // Red at 0x7C00 marks the layout with five bits of green, reported as 15 although the format
    // says 16. The third line has the same green with red and blue exchanged, and that order is
    // reported as plain 16.
    EXPECT_EQ(DepthOfFormat({16, 0x7C00, 0x03E0, 0x001F}), 15);
    EXPECT_EQ(DepthOfFormat({16, 0xF800, 0x07E0, 0x001F}), 16);
    EXPECT_EQ(DepthOfFormat({16, 0x001F, 0x03E0, 0x7C00}), 16);
    EXPECT_EQ(DepthOfFormat({24, 0xFF0000, 0xFF00, 0xFF}), 24);
    EXPECT_EQ(DepthOfFormat({8, 0, 0, 0}), 8);
}

TEST_F(ScreenTest, FrameBetweenBlackBands)
{
    Create(32, 0);
    ASSERT_STREQ(screen.errorText, "");
    EXPECT_EQ(screen.depth, 32);
    Image frame(320, 200);
    frame.Clear(0x00336699);
    EXPECT_EQ(screen.Present(frame, 0, 20), 1);
    ASSERT_EQ(headless->lastWidth, 320);
    ASSERT_EQ(headless->lastHeight, 240);
    // 200 rows placed at 20 cover rows 20 to 219. The rows tested lie on both sides of the two
    // borders.
    for (int32_t y : {0, 19, 220, 239}) EXPECT_EQ(Shown(0, y), 0u) << y;
    for (int32_t y : {20, 120, 219}) {
        EXPECT_EQ(Shown(0, y), 0x336699u) << y;
        EXPECT_EQ(Shown(319, y), 0x336699u) << y;
    }
}

// Each frame is black wherever its image does not lie, also where the frame before showed pixels;
// at every depth the whole image shows.
TEST_F(ScreenTest, SmallImageAfterAFullFrameLeavesNothingBehind)
{
    // Full screen, because there the requested depth is used; in a window the desktop's depth
    // decides, as EightBitDesktopPresentsBlack shows.
    for (int32_t depth : {32, 24, 16}) {
        Create(depth, 1);
        ASSERT_EQ(screen.depth, depth);
        Image full(320, 240), small(100, 50);
        full.Clear(0x00FFFFFF);
        small.Clear(0x00FF0000);
        ASSERT_EQ(screen.Present(full, 0, 0), 1);
        ASSERT_EQ(screen.Present(small, 7, 9), 1);
        const uint32_t red = Shown(7, 9);  // as the depth keeps it
        EXPECT_NE(red, 0u);
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                // The right and bottom limits are exclusive: 7 + 100 = 107 and 9 + 50 = 59.
                const bool inside = x >= 7 && x < 107 && y >= 9 && y < 59;
                ASSERT_EQ(Shown(x, y), inside ? red : 0u) << depth << " " << x << "," << y;
            }
        // Gives up this depth's window and surfaces before the next pass creates the same Screen
        // again.
        screen.Release();
    }
}

TEST_F(ScreenTest, WideImageIsCutAndRowsAdvanceByItsWidth)
{
    Create(32, 0);
    Image wide(400, 250);
    // Each pixel holds its own place, row above bit 12 and column below. Columns up to 399 fit in
    // 12 bits and row 249 stays below bit 24, so nothing reaches the alpha byte.
    for (int32_t y = 0; y < 250; ++y)
        for (int32_t x = 0; x < 400; ++x) wide.pixels[y * 400 + x] = static_cast<uint32_t>(y << 12 | x);
    EXPECT_EQ(screen.Present(wide, 0, 0), 1);
    EXPECT_EQ(Shown(319, 0), 319u);
    // Had the source advanced by the display's 320 pixels instead of its own 400, this would show
    // 320, the value of column 320 in row 0.
    EXPECT_EQ(Shown(0, 1), 1u << 12);
    EXPECT_EQ(Shown(319, 239), (239u << 12) | 319u);
}

TEST_F(ScreenTest, ImagePlacedOffTheDisplayShowsBlack)
{
    Create(32, 0);
    Image frame(320, 200);
    frame.Clear(0x00FFFFFF);
    // 320 is the first column past the display and 240 the first row. Nothing is left to copy, yet
    // the call succeeds and presents a black frame.
    EXPECT_EQ(screen.Present(frame, 320, 0), 1);
    EXPECT_EQ(screen.Present(frame, 0, 240), 1);
    for (uint32_t p : headless->lastFrame) ASSERT_EQ(p, 0u);
}

TEST_F(ScreenTest, EightBitDesktopPresentsBlack)
{
    // Set before Create, since a windowed Screen takes over the desktop's depth and the requested
    // 32 has no effect.
    headless->desktopDepth = 8;
    Create(32, 0);
    EXPECT_EQ(screen.depth, 8);
    Image frame(320, 240);
    frame.Clear(0x00FFFFFF);
    EXPECT_EQ(screen.Present(frame, 0, 0), 1);
    for (uint32_t p : headless->lastFrame) ASSERT_EQ(p, 0u);
}

TEST_F(ScreenTest, FullScreenDepthsAndRebuildAskingSixteenForFifteen)
{
    Create(24, 1);
    ASSERT_STREQ(screen.errorText, "");
    EXPECT_EQ(screen.depth, 24);
    Image frame(320, 240);
    frame.Clear(0x00FF0000);
    EXPECT_EQ(screen.Present(frame, 0, 0), 1);
    EXPECT_EQ(Shown(5, 5), 0xFF0000u);

    // Written by hand to bring about a 15-bit state. Rebuild must then set up 16 bits, which the
    // six-bit green mask 0x07E0 confirms; five bits would read 0x03E0.
    screen.depth = 15;
    EXPECT_EQ(screen.Rebuild(), 1);
    EXPECT_EQ(screen.depth, 16);
    EXPECT_EQ(platform::GetSurfaceFormat(screen.backSurface).greenMask, 0x07E0u);
}

TEST_F(ScreenTest, EachFailingStepLeavesItsText)
{
    // The display mode's text carries the size and depth handed to Create below, so the two change
    // together.
    struct Case {
        Step step;
        int32_t fullScreen;
        const char* text;
    } cases[] = {
        {Step::Window, 0, "Can't create a window"},
        {Step::Device, 0, "Impossible de créer l'objet DirectDraw."},
        {Step::Interface, 1, "Impossible de définir l'interface IID_IDirectDraw"},
        {Step::CooperativeLevel, 0, "Impossible de définir le niveau coopératif."},
        {Step::DisplayMode, 1, "Impossible de définir le mode vidéo 320*240*32."},
        {Step::Clipper, 1, "Impossible de creer le clipper"},
        {Step::Primary, 0, "Impossible de créer la surface primaire."},
        {Step::AttachClipper, 0, "Impossible d'associer le clipper a la surface primaire."},
        {Step::BackBuffer, 1, "Impossible de créer la surface back buffer pour le flipping"},
    };
    for (const Case& c : cases) {
        // Gives each case a new backend on which its own step alone is told to fail, and points
        // headless at it.
        TearDown();
        SetUp();
        headless->FailStep(c.step);
        // A Screen of its own keeps an earlier case's text out of the comparison, and it is
        // destroyed while its backend still exists.
        Screen s;
        s.Create("test", 320, 240, 32, c.fullScreen, nullptr, PlainProc, nullptr);
        EXPECT_STREQ(s.errorText, c.text);
    }
}

TEST_F(ScreenTest, OffscreenBufferFallsBackToSystemMemory)
{
    // Failing video memory alone is no error for the caller: the buffer exists and the text stays
    // empty. The second half refuses system memory too, and then the error shows.
    headless->FailStep(Step::OffscreenVideo);
    Create(32, 0);
    EXPECT_STREQ(screen.errorText, "");
    EXPECT_NE(screen.backSurface, 0u);

    TearDown();
    SetUp();
    headless->FailStep(Step::OffscreenVideo);
    headless->FailStep(Step::OffscreenSystem);
    Screen s;
    s.Create("test", 320, 240, 32, 0, nullptr, PlainProc, nullptr);
    EXPECT_STREQ(s.errorText, "Impossible de créer la surface tampon");
}

TEST_F(ScreenTest, LostSurfacesAreRestoredByPresent)
{
    Create(32, 1);
    Image frame(320, 240);
    frame.Clear(0x00102030);
    // Lost between Create and Present, so a single Present call has to notice, restore the
    // surfaces and still show this frame.
    headless->LoseSurfaces();
    EXPECT_EQ(screen.Present(frame, 0, 0), 1);
    EXPECT_EQ(Shown(10, 10), 0x102030u);
    EXPECT_EQ(screen.depth, 32);
}

TEST_F(ScreenTest, RestoreTriesThirtyTwoSixteenTwentyFourThenKeepsDepth)
{
    Create(24, 1);
    // The screen runs at 24 bits, yet 16 is the result: Restore goes by its fixed order and does
    // not try the current depth first.
    headless->refusedDepths = {32};
    EXPECT_EQ(screen.Restore(), 1);
    EXPECT_EQ(screen.depth, 16);

    headless->refusedDepths = {32, 16};
    EXPECT_EQ(screen.Restore(), 1);
    EXPECT_EQ(screen.depth, 24);

    // With all three depths refused, Restore reports 0 and leaves depth at its former value.
    headless->refusedDepths = {32, 16, 24};
    screen.depth = 24;
    EXPECT_EQ(screen.Restore(), 0);
    EXPECT_EQ(screen.depth, 24);
    Image frame(320, 240);
    EXPECT_EQ(screen.Present(frame, 0, 0), 0);  // no surfaces left: the frame is not shown
}

TEST_F(ScreenTest, ToggleGoesFullScreenAndBackToTheWindowPlace)
{
    Create(32, 0);
    const platform::Rect placed = screen.windowRect;
    // Centred in an area of 1024 by 740: left is 704 / 2 = 352 and top is 500 / 2 = 250.
    EXPECT_EQ(placed.left, (1024 - 320) / 2);
    EXPECT_EQ(placed.top, (740 - 240) / 2);
    EXPECT_EQ(screen.ToggleFullScreen(320, 240, 16), 1);
    EXPECT_EQ(screen.fullScreen, 1);
    EXPECT_EQ(screen.depth, 16);
    EXPECT_TRUE(headless->NewestWindowState()->fullScreen);
    // Moves the window while it is full screen, so the checks below pass only if the place saved
    // before the switch is used, not the current one.
    platform::MoveAppWindow(screen.window, 0, 0, 640, 480);
    EXPECT_EQ(screen.ToggleFullScreen(320, 240, 32), 1);
    EXPECT_EQ(screen.fullScreen, 0);
    EXPECT_FALSE(headless->NewestWindowState()->fullScreen);
    platform::Rect now;
    platform::GetAppWindowRect(screen.window, now);
    EXPECT_EQ(now.left, placed.left);
    EXPECT_EQ(now.right, placed.right);
}

// A window procedure that only records the close, as the demo's does: the Screen's owner acts on it later.
intptr_t RecordingProc(void* context, platform::Handle w, platform::MessageKind k, uintptr_t wp, intptr_t lp)
{
    // The context is the last argument given to Create and must point to a bool that lives as long
    // as the window.
    if (k == platform::MessageKind::Destroy) *static_cast<bool*>(context) = true;
    return platform::DefaultWindowProc(w, k, wp, lp);
}

TEST_F(ScreenTest, ClosedDuringToggleIsNotRebuilt)
{
    // Declared before the Screen and so destroyed after it: the window procedure may still write
    // through this pointer while the Screen goes away.
    bool closed = false;
    Screen screen;
    screen.Create("test", 320, 240, 32, 0, nullptr, RecordingProc, &closed);
    const platform::Handle device = screen.directDraw;
    // Posting only queues the close. It is handled when ToggleFullScreen pumps messages, which
    // puts the window's end in the middle of the switch.
    platform::PostAppMessage(screen.window, platform::MessageKind::Close);
    EXPECT_EQ(screen.ToggleFullScreen(320, 240, 32), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(screen.directDraw, device);  // not set up again for a window that is gone
    EXPECT_EQ(headless->DeviceCount(), 1u);
    screen.Release();
    // The device outlives the closed window and is still Release's to free.
    EXPECT_EQ(headless->DeviceCount(), 0u);
}

TEST_F(ScreenTest, ClosedDuringRestoreStopsPresent)
{
    bool closed = false;
    Screen screen;
    screen.Create("test", 320, 240, 32, 1, nullptr, RecordingProc, &closed);
    // The loss and the queued close both come before Present, so the restoring that Present starts
    // is what meets the close.
    headless->LoseSurfaces();
    platform::PostAppMessage(screen.window, platform::MessageKind::Close);
    Image frame(320, 240);
    EXPECT_EQ(screen.Present(frame, 0, 0), 0);  // the rebuild's pump closed the window: nothing is shown
    EXPECT_TRUE(closed);
    EXPECT_EQ(headless->presentCount, 0u);
}

}  // namespace
