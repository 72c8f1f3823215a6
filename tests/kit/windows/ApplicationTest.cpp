// The application shell: TBrisvane builds and shows the main window, closing
// the main window ends the application, closing About or Preferences does not,
// and Quit closes the connection before the application quits.
#include "Brisvane.h"
#include "Form1.h"

#include <HeadlessDisplay.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kit::headless;

namespace {

// The application ends on its own here; there is no event to wait on but its end.
bool WaitQuit(const TestApp& app)
{
    for (int i = 0; i < 10000 && !app.HasQuit(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return app.HasQuit();
}

TForm1* MainWindow()
{
    for (BWindow* w : Windows()) {
        if (auto* form = dynamic_cast<TForm1*>(w))
            return form;
    }
    return nullptr;
}

TEST(Application, BuildsAndShowsTheMainWindowMarkedToQuitTheApplication)
{
    TestApp app([] { return new TBrisvane; });
    EXPECT_STREQ(app.App()->Signature(), "application/x-vnd.tarno-brisvane");
    EXPECT_STREQ(APP_SIG, "application/x-vnd.tarno-brisvane");
    TForm1* form = MainWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(static_cast<TBrisvane*>(app.App())->MainForm(), form);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_TRUE(RunLocked(form, [&] { return form->QuitAppOnClose && !form->IsHidden(); }));
    EXPECT_GT(FrameCount(form), 0);
}

TEST(Application, CloseBoxOfAboutOrPreferencesLeavesItRunning)
{
    TestApp app([] { return new TBrisvane; });
    TForm1* form = MainWindow();
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        form->mAboutInvoked();
        form->mPrefsInvoked();
    });
    for (const char* title : {"About Brisvane", "Preferences"}) {
        BWindow* w = FindWindow(title);
        ASSERT_NE(w, nullptr) << title;
        ASSERT_TRUE(WaitIdle(w));
        CloseBox(w);
        ASSERT_TRUE(WaitGone(w)) << title;
    }
    ASSERT_TRUE(WaitAppIdle());
    EXPECT_FALSE(app.HasQuit());
    EXPECT_TRUE(IsAlive(form));
}

TEST(Application, CloseBoxOfTheMainWindowEndsItEvenWithAboutOpen)
{
    TestApp app([] { return new TBrisvane; });
    TForm1* form = MainWindow();
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { form->mAboutInvoked(); });
    CloseBox(form);
    ASSERT_TRUE(WaitGone(form));
    EXPECT_TRUE(WaitQuit(app));
}

TEST(Application, QuitFromTheMenuClosesTheConnectionThenEndsTheApplication)
{
    TestApp app([] { return new TBrisvane; });
    TForm1* form = MainWindow();
    ASSERT_TRUE(WaitIdle(form));
    // A connection attempt to a port where nothing listens still leaves a handle.
    setenv("PGCONNECT_TIMEOUT", "2", 1);
    setenv("PGPORT", "1", 1);
    RunLockedVoid(form, [&] { form->serverConnect("127.0.0.1", "snort"); });
    ASSERT_NE(conn, nullptr);
    RunLockedVoid(form, [&] { form->mQuitInvoked(); });
    EXPECT_EQ(conn, nullptr);
    ASSERT_TRUE(WaitGone(form));
    EXPECT_TRUE(WaitQuit(app));
}

} // namespace
