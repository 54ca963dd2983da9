// The setup dialog on the headless backend: scripted mouse and keys, its pictures from a test resource table.
#include "shell/setup/SetupDialog.h"
#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/SetupHeadless.h"
#include "shell/setup/DemoApp.h"

#include "BmpFile.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

using platform::MessageKind;
using platform::MouseLeft;

// Drives the setup dialog, and the application object around it, through queued mouse and key
// events, then checks options, window position and painted pixels. The fixture registers
// single-colour bitmaps as the dialog's resources, so the colour of one painted pixel tells which
// bitmap was drawn there. A test queues its whole script before DoModal or InitInstance, because
// those calls return only once the dialog has closed or failed to open. The results are read
// afterwards from the dialog object and from what the backend recorded.
constexpr uint32_t backgroundColour = 0x203040;

// Each state bitmap is one colour that names it: 0x00AA00nn for bitmap nn.
uint32_t ColourOf(uint32_t bitmap)
{
    // The number sits in the low bits, so bitmap 139 gives 0xAA008B and bitmap 140 gives 0xAA008C.
    // Neither can be mistaken for the background colour.
    return 0xAA0000 | bitmap;
}

// Each test gets its own backend and resource table. The table refers to memory held by the
// fixture, so it is unregistered before the members are destroyed.
class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddBitmap("BITMAP", SetupDialog::backgroundBitmap, 512, 300, backgroundColour);
        for (const SetupElement& e : SetupDialog::elements) {
            AddBitmap("BITMAP", e.offBitmap, e.width, e.height, ColourOf(e.offBitmap));
            AddBitmap("BITMAP", e.onBitmap, e.width, e.height, ColourOf(e.onBitmap));
        }
        // The outer 0xFF00FF is the key colour; only the top-left 16 x 16 pixels have a colour of
        // their own.
        AddBitmap("ICON", SetupDialog::iconResource, 32, 32, 0xFF00FF, 0x00C0FF);
        AddBitmap("CURSOR", SetupDialog::cursorResource, 32, 32, 0xFF00FF, 0xFFFFFF);
        // The address is taken after the last AddBitmap, because a growing vector may move its
        // elements and would leave the table pointing at the old ones.
        table = {entries.data(), entries.size(), nullptr};
        platform::RegisterResourceTable(table);
        auto owned = std::make_unique<platform::HeadlessSetupBackend>();
        // Ownership passes to the platform in the next step; this pointer is only borrowed, for
        // scripting events and reading results.
        backend = owned.get();
        platform::UseBackend(std::move(owned));
    }
    void TearDown() override
    {
        platform::ReleaseBackend();
        platform::UnregisterResourceTable(table);
    }

    // A picture of one colour; with `inner`, its top-left quarter has that colour instead.
    void AddBitmap(const char* type, uint32_t number, int32_t w, int32_t h, uint32_t colour, uint32_t inner = 0)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
        // An inner colour of 0 means no quarter at all, so a black one cannot be asked for.
        if (inner)
            for (int32_t y = 0; y < h / 2; ++y)
                for (int32_t x = 0; x < w / 2; ++x) pixels[static_cast<size_t>(y) * w + x] = inner;
        files.push_back(EncodeBmp24(pixels.data(), w, h));
        names.push_back(std::to_string(number));
        // The entry stores plain pointers to the name and the file bytes, which therefore have to
        // stay where they are until the table is unregistered.
        entries.push_back({type, names.back().c_str(), files.back().data(), files.back().size()});
    }

    // The window opens centred on the 1024 x 740 desktop; scripts are given in client coordinates.
    void Mouse(MessageKind kind, uint32_t flags, int32_t x, int32_t y)
    {
        // The backend takes desktop coordinates: with the origin at (256, 220), client point (5,
        // 5) is scripted as (261, 225).
        backend->ScriptMouse(kind, flags, originX + x, originY + y);
    }
    void Click(int32_t x, int32_t y)
    {
        // The left flag is set on the press and cleared on the release, when the button is already
        // up. No move is sent, so a test that needs the pointer there first must script it.
        Mouse(MessageKind::LButtonDown, MouseLeft, x, y);
        Mouse(MessageKind::LButtonUp, 0, x, y);
    }
    uint32_t PaintedAt(int32_t x, int32_t y) const
    {
        // Rows follow each other at the dialog's width. The top byte is masked off so that only
        // the colour is compared.
        return backend->painted[static_cast<size_t>(y) * SetupDialog::width + x] & 0xFFFFFF;
    }

    // Lists, not vectors: adding an element leaves the earlier ones in place, so the pointers in
    // entries stay valid. For a short name even the characters may lie inside the string object.
    std::list<std::vector<uint8_t>> files;
    std::list<std::string> names;
    std::vector<platform::ResourceEntry> entries;
    platform::ResourceTable table{};
    platform::HeadlessSetupBackend* backend = nullptr;
    const int32_t originX = (1024 - 512) / 2, originY = (740 - 300) / 2;
};

TEST_F(SetupDialogTest, OpensShapedCaptionedWithItsPicturesAndOptionsOn)
{
    Mouse(MessageKind::MouseMove, 0, 5, 5);  // in the window, over nothing
    backend->ScriptKey(platform::KeyEscape);
    SetupDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.startRequested, 0);
    EXPECT_EQ(dialog.soundOption, 1);
    EXPECT_EQ(dialog.fullScreenOption, 1);
    EXPECT_EQ(backend->WindowCount(), 0u);  // the window is gone when DoModal returns

    // The backend keeps the last painted picture after the window has gone, so it can be examined
    // here.
    ASSERT_EQ(backend->paintedWidth, 512);
    ASSERT_EQ(backend->paintedHeight, 300);
    EXPECT_EQ(PaintedAt(2, 2), backgroundColour);
    // Switches on, buttons and labels not highlighted.
    for (const SetupElement& e : SetupDialog::elements) {
        // 139 and 130 are the off bitmaps of the two switches. Both options start at 1, so these
        // two elements show their on bitmaps.
        const bool on = e.offBitmap == 139 || e.offBitmap == 130;
        EXPECT_EQ(PaintedAt(e.x, e.y), ColourOf(on ? e.onBitmap : e.offBitmap)) << e.offBitmap;
        // The opposite corner shows that the picture was drawn at its full width and height.
        EXPECT_EQ(PaintedAt(e.x + e.width - 1, e.y + e.height - 1), ColourOf(on ? e.onBitmap : e.offBitmap));
    }
    // The copy box is wider than the picture; only the picture's own pixels are copied.
    EXPECT_EQ(PaintedAt(282 + 120, 191), backgroundColour);

    ASSERT_EQ(backend->cursorWidth, 32);
    EXPECT_EQ(backend->cursor[0], 0xFFFFFFFFu);    // drawn part: opaque
    EXPECT_EQ(backend->cursor[31 * 32 + 31], 0u);  // key colour: transparent
}

TEST_F(SetupDialogTest, ShapeIsTheUnionOfRectanglesAndRoundedCorners)
{
    const std::vector<uint8_t> shape = SetupDialog::WindowShape();
    ASSERT_EQ(shape.size(), 512u * 300u);
    // The points lie on both sides of the edges: row 150 is kept up to column 479, and column 240
    // is kept from row 22 to row 276. The others probe the corners, where (0, 22) is cut away but
    // (25, 22) is kept.
    struct Case {
        int32_t x, y;
        uint8_t kept;
    } cases[] = {
        {240, 150, 1}, {0, 150, 1},   {479, 150, 1}, {480, 150, 0}, {511, 299, 0}, {240, 22, 1},
        {240, 21, 0},  {240, 276, 1}, {240, 277, 0}, {25, 22, 1},   {0, 22, 0},    {0, 0, 0},
        {1, 23, 0},    {24, 23, 1},   {479, 276, 0}, {455, 276, 1}, {5, 46, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(shape[static_cast<size_t>(c.y) * 512 + c.x], c.kept) << c.x << "," << c.y;

    backend->ScriptKey(platform::KeyEscape);
    SetupDialog dialog;
    dialog.DoModal();
    // The mask given to the window is the same one that WindowShape computes.
    EXPECT_EQ(backend->shape, shape);
}

TEST_F(SetupDialogTest, ReleasesToggleTheSwitchesOnlyInsideTheInclusiveZones)
{
    // The sound zone runs from (139, 98) to (229, 128) with both corners included, so x = 230
    // misses it. For full screen, (137, 161) and (308, 189) are still inside.
    struct Case {
        int32_t x, y;
        int32_t sound, fullScreen;
    } cases[] = {
        {229, 128, 0, 1}, {230, 128, 1, 1}, {139, 98, 0, 1},  {138, 98, 1, 1},  {139, 97, 1, 1},
        {137, 161, 1, 0}, {308, 189, 1, 0}, {309, 189, 1, 1}, {308, 190, 1, 1}, {10, 150, 1, 1},
    };
    for (const Case& c : cases) {
        // A release without a press is enough to toggle. Each case uses a new dialog, so both
        // options start at 1 again.
        Mouse(MessageKind::LButtonUp, 0, c.x, c.y);
        backend->ScriptKey(platform::KeyEscape);
        SetupDialog dialog;
        dialog.DoModal();
        EXPECT_EQ(dialog.soundOption, c.sound) << c.x << "," << c.y;
        EXPECT_EQ(dialog.fullScreenOption, c.fullScreen) << c.x << "," << c.y;
    }
}

TEST_F(SetupDialogTest, SoundLabelClicksFlipTheSwitchAndItsPicture)
{
    Click(150, 110);
    backend->ScriptKey(platform::KeyEscape);
    SetupDialog once;
    once.DoModal();
    EXPECT_EQ(once.soundOption, 0);
    EXPECT_EQ(PaintedAt(252, 105), ColourOf(139));

    // The new dialog starts with sound on; the first click turns it off and the second on again,
    // which brings back bitmap 140.
    Click(150, 110);
    Click(150, 110);
    backend->ScriptKey(platform::KeyEscape);
    SetupDialog twice;
    twice.DoModal();
    EXPECT_EQ(twice.soundOption, 1);
    EXPECT_EQ(PaintedAt(252, 105), ColourOf(140));
}

TEST_F(SetupDialogTest, HighlightsFollowThePointer)
{
    struct Case {
        int32_t x, y;
        int32_t element;  // the one highlighted, -1 none
    } cases[] = {{282, 191, QuitButton}, {402, 274, QuitButton}, {180, 276, StartButton},
                 {181, 276, -1},         {229, 98, SoundLabel},  {200, 175, FullScreenLabel},
                 {10, 150, -1}};
    for (const Case& c : cases) {
        // Starting on the sound label means that a move elsewhere must also take its highlight
        // away, not just set a new one.
        Mouse(MessageKind::MouseMove, 0, 150, 110);  // over the sound label first
        Mouse(MessageKind::MouseMove, 0, c.x, c.y);
        backend->ScriptKey(platform::KeyEscape);
        SetupDialog dialog;
        dialog.DoModal();
        // The loop relies on these enumerators being consecutive and serving as indices into
        // elements.
        for (int32_t i = QuitButton; i <= FullScreenLabel; ++i) {
            const SetupElement& e = SetupDialog::elements[i];
            EXPECT_EQ(dialog.ElementState(i), i == c.element ? 1 : 0) << c.x << "," << c.y << " element " << i;
            EXPECT_EQ(PaintedAt(e.x, e.y), ColourOf(i == c.element ? e.onBitmap : e.offBitmap));
        }
    }
}

TEST_F(SetupDialogTest, DraggingMovesTheWindowOnlyFromOutsideTheZonesWithTheLeftButtonAlone)
{
    // The pointer's place after the move decides, not the place of the press: (225, 120) becomes
    // (235, 125), beyond the sound label's last column 229, so the window moves. From (150, 110)
    // the pointer reaches (160, 115), still on the label, and the window stays.
    struct Case {
        int32_t x, y;  // where the press happens; the pointer then moves by (+10, +5)
        uint32_t flags;
        bool moves;
    } cases[] = {
        {10, 150, MouseLeft, true},
        {460, 60, MouseLeft, true},
        {150, 110, MouseLeft, false},                        // over the sound label (and still over it)
        {300, 200, MouseLeft, false},                        // over quit
        {200, 170, MouseLeft, false},                        // over the full-screen label
        {225, 120, MouseLeft, true},                         // pressed on the sound label, moved off it
        {10, 150, 0, false},                                 // no button
        {10, 150, MouseLeft | platform::MouseShift, false},  // a modifier held
        {10, 150, MouseLeft | platform::MouseRight, false},  // another button held
    };
    for (const Case& c : cases) {
        // Places the pointer at the press point first, so that the later step is exactly (+10,
        // +5).
        backend->ScriptMouse(MessageKind::MouseMove, 0, originX + c.x, originY + c.y);
        backend->ScriptMouse(MessageKind::LButtonDown, c.flags, originX + c.x, originY + c.y);
        backend->ScriptMouse(MessageKind::MouseMove, c.flags, originX + c.x + 10, originY + c.y + 5);
        SetupDialog dialog;
        backend->ScriptKey(platform::KeyEscape);
        dialog.DoModal();
        // The last position is kept in desktop coordinates and is updated even when the window
        // stays put.
        EXPECT_EQ(dialog.lastCursorX, originX + c.x + 10);
        EXPECT_EQ(dialog.lastCursorY, originY + c.y + 5);
        EXPECT_EQ(backend->paintedX, c.moves ? originX + 10 : originX) << c.x << "," << c.y << " " << c.flags;
        EXPECT_EQ(backend->paintedY, c.moves ? originY + 5 : originY);
    }
}

TEST_F(SetupDialogTest, TheShowRunsWithFullScreenThenSoundOnlyWhenStartWasRequested)
{
    // Where runs is false, the expected options are not compared. Escape and Enter act alike:
    // either starts the show if the pointer rests on START, and neither does elsewhere.
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> clicks;
        platform::Key closingKey;  // KeyOther: the last click closes
        int32_t moveX, moveY;      // where the pointer rests before the key
        bool runs;
        int32_t fullScreen, sound;
    } cases[] = {
        {"start", {{100, 230}}, platform::KeyOther, 0, 0, true, 1, 1},
        {"full screen off, start", {{200, 175}, {100, 230}}, platform::KeyOther, 0, 0, true, 0, 1},
        {"sound off, start", {{150, 110}, {100, 230}}, platform::KeyOther, 0, 0, true, 1, 0},
        {"sound off, full screen off, start",
         {{150, 110}, {200, 175}, {53, 190}},
         platform::KeyOther,
         0,
         0,
         true,
         0,
         0},
        {"quit", {{150, 110}, {402, 274}}, platform::KeyOther, 0, 0, false, 0, 0},
        {"Escape over start", {}, platform::KeyEscape, 120, 250, true, 1, 1},
        {"Enter over start", {{200, 175}}, platform::KeyReturn, 53, 276, true, 0, 1},
        {"Escape elsewhere", {}, platform::KeyEscape, 10, 150, false, 0, 0},
        {"Enter over quit", {}, platform::KeyReturn, 300, 220, false, 0, 0},
    };
    for (const Case& c : cases) {
        for (const auto& [x, y] : c.clicks) {
            Mouse(MessageKind::MouseMove, 0, x, y);
            Click(x, y);
        }
        // Without a closing key, the last click, on START or QUIT, has to end the dialog by
        // itself.
        if (c.closingKey != platform::KeyOther) {
            Mouse(MessageKind::MouseMove, 0, c.moveX, c.moveY);
            backend->ScriptKey(c.closingKey);
        }
        // -1 is no option value, so an argument that was never delivered cannot pass for an option
        // that is off.
        int32_t calls = 0, fullScreen = -1, sound = -1;
        DemoApp app([&](int32_t f, int32_t s) {
            ++calls;
            fullScreen = f;
            sound = s;
        });
        // InitInstance returns true whether or not the show ran, so only the callback count tells
        // the two apart.
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(calls, c.runs ? 1 : 0) << c.what;
        if (c.runs) {
            EXPECT_EQ(fullScreen, c.fullScreen) << c.what;
            EXPECT_EQ(sound, c.sound) << c.what;
        }
    }
}

// A desktop delivers every waiting event at once: what is queued behind a release on START or QUIT does not undo it.
TEST_F(SetupDialogTest, ReleaseOnStartOrQuitDecidesWhateverIsQueuedBehindIt)
{
    const struct {
        const char* what;
        int32_t x, y;
        int32_t restX, restY;  // where the pointer moves right after the release
        bool runs;
    } cases[] = {
        {"start, then a move off it", 100, 230, 10, 150, true},
        {"quit, then a move onto start", 350, 230, 100, 230, false},
    };
    // Makes the trailing move arrive together with the release, so the dialog has it waiting when
    // the release is handled.
    backend->allPendingAtOnce = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(MessageKind::MouseMove, 0, c.x, c.y);
        Click(c.x, c.y);
        // No key follows: the release alone must close the dialog, and the pointer's later
        // position must not change the choice.
        Mouse(MessageKind::MouseMove, 0, c.restX, c.restY);
        int32_t calls = 0;
        DemoApp app([&](int32_t, int32_t) { ++calls; });
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(calls, c.runs ? 1 : 0);
    }
}

TEST_F(SetupDialogTest, AWindowThatCannotOpenRunsNoShow)
{
    // No events are scripted, since the dialog fails before it could take any. The result -1 sets
    // this apart from a dialog that was closed normally, which gives 0.
    backend->FailStep(platform::Step::Window);
    bool ran = false;
    DemoApp app([&](int32_t, int32_t) { ran = true; });
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.dialogResult, -1);
    EXPECT_FALSE(ran);
}

TEST_F(SetupDialogTest, MissingPicturesAreNotDrawn)
{
    // The dialog must still open and close without its resources. Pixels of 0 instead of the
    // background colour show that nothing was drawn, and the cursor stays empty.
    platform::UnregisterResourceTable(table);
    backend->ScriptKey(platform::KeyEscape);
    SetupDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 0);
    ASSERT_EQ(backend->paintedWidth, 512);
    EXPECT_EQ(PaintedAt(0, 0), 0u);
    EXPECT_EQ(PaintedAt(260, 110), 0u);
    EXPECT_TRUE(backend->cursor.empty());
    // Puts the table back so that TearDown finds a registered one to remove.
    platform::RegisterResourceTable(table);
}

}  // namespace
