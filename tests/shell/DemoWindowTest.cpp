// DemoWindowProc: Escape, Alt+Enter with its depth retries, the space bar's screenshots, the pointer.
#include "ShowFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

using platform::MessageKind;

// Drives an open show through its window messages on the headless backend. Each test opens a
// screen, sends messages through the fixture and then looks at the show's state, the backend's
// records or the files written to the working folder. Sending also carries out a requested end, so
// the screen may be gone afterwards.
class DemoWindowTest : public ShowFixture {
protected:
    // Needs an open screen, since it reads the window from it. After a message that may end the
    // show, check show->screen before using it or sending again.
    void Send(MessageKind kind, uintptr_t key = 0)
    {
        platform::PostAppMessage(show->screen->window, kind, key);
        Screen::PumpMessages();
        ActOnEndRequest(*show);  // as the runner does after every pump
    }
};

bool Exists(const char* path)
{
    // stat follows links, so a dangling link counts as absent here.
    struct stat st;
    return stat(path, &st) == 0;
}

TEST_F(DemoWindowTest, EscapeAndReleasedEscapeWithAltCloseTheShow)
{
    // Each pass opens a new screen because the one before was closed; the shutdown count adds up
    // over both.
    for (MessageKind kind : {MessageKind::KeyDown, MessageKind::SysKeyUp}) {
        OpenScreen();
        Send(kind, platform::KeyEscape);
        EXPECT_EQ(show->screen, nullptr);
        EXPECT_EQ(headless->WindowCount(), 0u);
    }
    EXPECT_EQ(show->record.shutDowns, 2u);
}

TEST_F(DemoWindowTest, OtherKeysDoNothing)
{
    OpenScreen();
    // Near misses of the real commands: Escape released without Alt, and Alt+Enter pressed but not
    // yet released, which must not switch modes.
    Send(MessageKind::KeyUp, platform::KeyEscape);
    Send(MessageKind::KeyDown, platform::KeyOther);
    Send(MessageKind::SysKeyDown, platform::KeyReturn);
    EXPECT_NE(show->screen, nullptr);
    EXPECT_EQ(show->screen->fullScreen, 0);
}

TEST_F(DemoWindowTest, AltEnterWithoutThirtyTwoBitsEndsFullScreenAtTwentyFourOrSixteen)
{
    OpenScreen();
    headless->refusedDepths = {32};
    Send(MessageKind::SysKeyUp, platform::KeyReturn);
    ASSERT_NE(show->screen, nullptr);
    EXPECT_EQ(show->screen->fullScreen, 1);
    EXPECT_EQ(show->screen->depth, 24);

    Send(MessageKind::SysKeyUp, platform::KeyReturn);  // back to the window
    EXPECT_EQ(show->screen->fullScreen, 0);
    // Set while windowed, so it governs the next switch: with 32 and 24 refused, only 16 is left.
    headless->refusedDepths = {32, 24};
    Send(MessageKind::SysKeyUp, platform::KeyReturn);
    EXPECT_EQ(show->screen->fullScreen, 1);
    EXPECT_EQ(show->screen->depth, 16);
    // Falling back to a lower depth shows no message box.
    EXPECT_TRUE(headless->boxes.empty());
}

TEST_F(DemoWindowTest, AltEnterFailingAtEveryDepthIsFatal)
{
    OpenScreen();
    headless->refusedDepths = {32, 24, 16};
    Send(MessageKind::SysKeyUp, platform::KeyReturn);
    EXPECT_EQ(show->screen, nullptr);
    ASSERT_EQ(headless->boxes.size(), 1u);
    // The message names 16, the last depth tried.
    EXPECT_EQ(headless->boxes[0].text, "Impossible de définir le mode vidéo 320*240*16.");
    EXPECT_EQ(show->record.fatalErrors, 1u);
}

TEST_F(DemoWindowTest, PointerHiddenOnlyInFullScreen)
{
    OpenScreen();
    Send(MessageKind::SetCursor);
    EXPECT_TRUE(headless->pointerVisible);
    Send(MessageKind::SysKeyUp, platform::KeyReturn);
    // The pointer is checked after a SetCursor message in each mode, as that message is what
    // applies the rule.
    Send(MessageKind::SetCursor);
    EXPECT_FALSE(headless->pointerVisible);
}

TEST_F(DemoWindowTest, LosingActivationInFullScreenRebuildsOnTheNextSize)
{
    OpenScreen(1);
    Send(MessageKind::ActivateApp, 0);
    EXPECT_EQ(show->screen->active, 0);
    // Kept before the Size message, so that a different handle afterwards proves the surface was
    // made anew.
    const platform::Handle before = show->screen->backSurface;
    Send(MessageKind::Size);
    EXPECT_EQ(show->screen->active, 1);
    EXPECT_NE(show->screen->backSurface, before);  // set up again
}

TEST_F(DemoWindowTest, SpaceWritesNumberedScreenshots)
{
    OpenScreen();
    show->frameImage.Clear(0x00406080);
    // Three plain presses and one release with Alt make four pictures, numbered 0 to 3, which
    // leaves the counter at 4.
    for (int i = 0; i < 3; ++i) Send(MessageKind::KeyDown, platform::KeySpace);
    Send(MessageKind::SysKeyUp, platform::KeySpace);
    EXPECT_EQ(show->screenshotCounter, 4);
    for (const char* name : {"shoot0.jpg", "shoot1.jpg", "shoot2.jpg", "shoot3.jpg"}) EXPECT_TRUE(Exists(name)) << name;
    EXPECT_FALSE(Exists("shoot4.jpg"));
}

// A new run's screenshots take the numbers no entry has yet; the pictures of an earlier run stay as they were.
TEST_F(DemoWindowTest, ScreenshotsTakeTheNextFreeNumber)
{
    OpenScreen();
    show->frameImage.Clear(0x00406080);
    {
        std::ofstream("shoot0.jpg") << "earlier run";
    }
    ASSERT_EQ(symlink("elsewhere.jpg", "shoot1.jpg"), 0);  // a dangling link is taken too
    ASSERT_EQ(mkdir("shoot3.jpg", 0755), 0);
    // Numbers 0, 1 and 3 are taken by a file, a link and a folder, so two presses must write 2 and
    // 4.
    for (int i = 0; i < 2; ++i) Send(MessageKind::KeyDown, platform::KeySpace);
    std::ifstream earlier("shoot0.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier run");
    // Writing through the link at shoot1.jpg would have created this file.
    EXPECT_FALSE(Exists("elsewhere.jpg"));
    for (const char* name : {"shoot2.jpg", "shoot4.jpg"}) {
        struct stat st;
        // lstat looks at the entry itself, so a link could not pass for a regular file.
        ASSERT_EQ(lstat(name, &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_size > 0) << name;
    }
    EXPECT_FALSE(Exists("shoot5.jpg"));
}

TEST_F(DemoWindowTest, ScreenshotThatCannotBeWrittenIsReported)
{
    OpenScreen();
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir("../gone"), 0);  // the working folder is removed: nothing can be created in it
    testing::internal::CaptureStderr();
    Send(MessageKind::KeyDown, platform::KeySpace);
    const std::string said = testing::internal::GetCapturedStderr();
    // Returns to the test's folder before the remaining checks, so the process isn't left in a
    // removed one.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    EXPECT_NE(said.find("screenshot shoot0.jpg not saved"), std::string::npos) << said;
    EXPECT_NE(show->screen, nullptr);  // the show goes on
}

}  // namespace
