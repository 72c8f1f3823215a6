// The About and Preferences windows, opened from the main window's menu
// handlers as the user would open them.
#include "Form1.h"
#include "ProductInfo.h"
#include "TButton.h"
#include "TMenuItem.h"
#include "TStringView.h"
#include "TTextControl.h"
#include "wAbout.h"
#include "wPrefs.h"

#include <HeadlessDisplay.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace kit::headless;

namespace {

// Alpha counts too: the expected colours in these tests are written with alpha 0, so the same red,
// green and blue with alpha 255 would not match.
bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Finds open windows by their exact title. The pointers are borrowed: a window deletes itself when
// it closes, so look it up again after anything that may have closed it.
std::vector<BWindow*> WindowsTitled(const char* title)
{
    std::vector<BWindow*> out;
    for (BWindow* w : Windows()) {
        // IsAlive comes first because only a living window can be locked. The title is copied
        // while the lock is held.
        if (IsAlive(w) && std::string(RunLocked(w, [&] { return std::string(w->Title()); })) == title)
            out.push_back(w);
    }
    return out;
}

// Turns a point in a view's own coordinates into the window coordinates that Click and MouseMove
// take: out to the screen, then back by the window's corner. This works however deeply the view is
// nested.
BPoint Inside(BWindow* window, BView* view, float dx = 5, float dy = 5)
{
    return RunLocked(window, [&] { return view->ConvertToScreen(BPoint(dx, dy)) - window->Frame().LeftTop(); });
}

// Chooses a menu item with the mouse: a click on the menu's title, then on the item.
void Choose(TForm1* form, int32 menu, BMenuItem* item)
{
    // The position comes from the menu bar's layout, so the helper still works when a menu's title
    // changes its width.
    BRect title = RunLocked(form, [&] { return form->MainMenu->ItemAt(menu)->Frame(); });
    Click(form, BPoint(title.left + 5, title.top + 5));
    // The item is measured only after the menu has opened, since its place on the screen is not
    // settled before. A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(WaitIdle(form));
    BPoint at = RunLocked(form, [&] {
        BRect r = item->Frame();
        return item->Menu()->ConvertToScreen(BPoint(r.left + 5, r.top + r.Height() / 2)) - form->Frame().LeftTop();
    });
    // The pointer goes to the item before the button is pressed, as a hand would move it.
    MouseMove(form, at);
    Click(form, at);
    ASSERT_TRUE(WaitIdle(form));
}

// Gives each test a shown main window. The app is a member, so it exists before SetUp makes the
// window, which needs it. The fixture never deletes the window.
class Secondary : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = new TForm1;
        main->Show();
        ASSERT_TRUE(WaitIdle(main));
    }
    TestApp app;
    TForm1* main = nullptr;
};

TEST_F(Secondary, AboutTwiceOpensTwoWindowsAndOKClosesOne)
{
    Choose(main, 0, main->mAbout);
    Choose(main, 0, main->mAbout);
    // The size is asserted before the list is indexed. The title is the sole evidence for the cast
    // that follows.
    std::vector<BWindow*> abouts = WindowsTitled("About Brisvane");
    ASSERT_EQ(abouts.size(), 2u);
    auto* first = static_cast<TwAbout*>(abouts[0]);
    ASSERT_TRUE(WaitIdle(first));

    // The views are read with the window locked, since its own thread may be changing them. The
    // expected frame is 389 wide and 222 high, and View must fill the same bounds.
    RunLockedVoid(first, [&] {
        EXPECT_EQ(first->Frame(), BRect(296, 473, 685, 695));
        EXPECT_EQ(first->Look(), B_TITLED_WINDOW_LOOK);
        EXPECT_EQ(first->Feel(), B_FLOATING_SUBSET_WINDOW_FEEL);
        EXPECT_EQ(first->Flags(), uint32(B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK));
        EXPECT_EQ(first->MainMenu, nullptr);
        EXPECT_STREQ(first->View->Name(), "wAboutView");
        EXPECT_EQ(first->View->Frame(), first->Bounds());
        EXPECT_TRUE(SameColor(first->View->ViewColor(), {216, 128, 128, 0}));
        EXPECT_STREQ(first->cbOK->Label(), "OK");
        EXPECT_EQ(first->cbOK->Frame(), BRect(296, 193, 381, 217));
        EXPECT_FALSE(first->cbOK->Default());
        EXPECT_STREQ(first->StringView1->Text(), "Brisvane by Ostrand");
        EXPECT_EQ(first->StringView1->Frame(), BRect(10, 8, 382, 47));
        EXPECT_EQ(first->StringView1->Alignment(), B_ALIGN_CENTER);
        BFont font;
        first->StringView1->GetFont(&font);
        EXPECT_EQ(font.Size(), 21);
        EXPECT_STREQ(first->StringView2->Text(), kProductWebPage);
        EXPECT_EQ(first->StringView2->Frame(), BRect(11, 54, 385, 71));
        EXPECT_TRUE(SameColor(first->StringView2->HighColor(), {0, 0, 255, 0}));
    });

    Click(first, Inside(first, first->cbOK, 20, 10));
    ASSERT_TRUE(WaitGone(first));
    // One click must close one window: the second About, the main window and the app all stay.
    EXPECT_EQ(WindowsTitled("About Brisvane").size(), 1u);
    EXPECT_TRUE(IsAlive(main));
    EXPECT_FALSE(app.HasQuit());
}

TEST_F(Secondary, ClickingEitherAboutLineOpensTheWebPage)
{
    // The roster hands text/html addresses to the program named here.
    char dir[] = "/tmp/brisvane-opener-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string log = std::string(dir) + "/opened";
    const std::string opener = std::string(dir) + "/opener";
    {
        // The inner block closes the script before it is run; a file still open for writing can be
        // refused as a program.
        std::ofstream script(opener);
        // Each run appends its argument count and first argument, so an address split in two would
        // show as "2|" instead of "1|".
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    setenv("BRISVANE_OPENER", opener.c_str(), 1);

    // Calls the menu's handler directly, since the choice by mouse is covered by the test above.
    RunLockedVoid(main, [&] { main->mAboutInvoked(); });
    auto* about = static_cast<TwAbout*>(WindowsTitled("About Brisvane").at(0));
    ASSERT_TRUE(WaitIdle(about));
    MouseMove(about, Inside(about, about->StringView2, 30, 8)); // moving over the address does nothing
    Click(about, Inside(about, about->StringView1, 30, 20));
    Click(about, Inside(about, about->StringView2, 300, 8));
    ASSERT_TRUE(WaitIdle(about));

    // The opener runs as a child process; wait for both of its lines.
    std::string lines;
    for (int i = 0; i < 500; i++) {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        // Counting line ends rather than text keeps a half-written line from ending the wait. The
        // limit is about five seconds.
        if (std::count(lines.begin(), lines.end(), '\n') >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string expected = std::string("1|") + kProductWebPage + "\n";
    EXPECT_EQ(lines, expected + expected);
    unsetenv("BRISVANE_OPENER");
    // Both files go first because rmdir removes only an empty folder.
    std::remove(log.c_str());
    std::remove(opener.c_str());
    rmdir(dir);
}

TEST_F(Secondary, PreferencesSaveRevertAndCancel)
{
    Choose(main, 1, main->mPrefs);
    auto* prefs = static_cast<TwPrefs*>(WindowsTitled("Preferences").at(0));
    ASSERT_TRUE(WaitIdle(prefs));
    RunLockedVoid(prefs, [&] {
        EXPECT_EQ(prefs->Flags(), uint32(B_NOT_RESIZABLE));
        EXPECT_STREQ(prefs->View->Name(), "wPrefsView");
        EXPECT_STREQ(prefs->tcPrefsServer->Label(), "Server");
        EXPECT_STREQ(prefs->tcPrefsLookup->Label(), "Look-up address");
        EXPECT_STREQ(prefs->tcPrefsServer->Text(), "") << "nothing remembered yet";
        EXPECT_STREQ(prefs->cbPrefsOK->Label(), "Save");
        EXPECT_STREQ(prefs->cbPrefsRevert->Label(), "Revert");
        EXPECT_STREQ(prefs->cbPrefsCancel->Label(), "Cancel");
    });
    auto status = [&] { return RunLocked(prefs, [&] { return std::string(prefs->StringView1->Text()); }); };
    // Saving passes between the Preferences window and the main window, so each round lets both
    // finish their messages. The last text seen is returned, so a failure prints it instead of
    // just timing out.
    auto waitStatus = [&](const std::string& want) {
        for (int i = 0; i < 1000 && status() != want; ++i) {
            WaitIdle(main);
            WaitIdle(prefs);
        }
        return status();
    };

    // Save: the main window takes the server (before any Connect its field shows it).
    Click(prefs, Inside(prefs, prefs->tcPrefsServer->TextView()));
    TypeText(prefs, "db.example");
    Click(prefs, Inside(prefs, prefs->cbPrefsOK, 20, 10));
    EXPECT_EQ(waitStatus("Saved."), "Saved.");
    EXPECT_EQ(RunLocked(main, [&] { return std::string(main->tcServerName->Text()); }), "db.example");
    // The field and the settings are checked apart: one is what the user sees, the other what
    // would be saved.
    EXPECT_EQ(RunLocked(main, [&] { return main->CurrentSettings().server; }), "db.example");

    // Revert: back to what was saved.
    Click(prefs, Inside(prefs, prefs->tcPrefsServer->TextView()));
    TypeText(prefs, "-typo");
    Click(prefs, Inside(prefs, prefs->cbPrefsRevert, 20, 10));
    ASSERT_TRUE(WaitIdle(prefs));
    EXPECT_EQ(RunLocked(prefs, [&] { return std::string(prefs->tcPrefsServer->Text()); }), "db.example");

    // A file that cannot be written: the window says so, in red.
    RunLockedVoid(main, [&] { main->KeepSettings("/dev/null/settings.conf"); });
    // /dev/null is not a folder, so no file can be made below it, even by root.
    Click(prefs, Inside(prefs, prefs->cbPrefsOK, 20, 10));
    EXPECT_EQ(waitStatus("The settings could not be saved to /dev/null/settings.conf."),
              "The settings could not be saved to /dev/null/settings.conf.");
    EXPECT_TRUE(RunLocked(prefs, [&] { return SameColor(prefs->StringView1->HighColor(), {187, 0, 0, 0}); }));

    Click(prefs, Inside(prefs, prefs->cbPrefsCancel, 20, 10));
    ASSERT_TRUE(WaitGone(prefs));
    EXPECT_TRUE(IsAlive(main));

    // A new window shows what the main window holds now.
    RunLockedVoid(main, [&] { main->mPrefsInvoked(); });
    // The first window is known to be gone, so the one title match is the new window. It must
    // still show the server from the good save, untouched by the failed one.
    auto* again = static_cast<TwPrefs*>(WindowsTitled("Preferences").at(0));
    ASSERT_TRUE(WaitIdle(again));
    EXPECT_EQ(RunLocked(again, [&] { return std::string(again->tcPrefsServer->Text()); }), "db.example");
}

} // namespace
