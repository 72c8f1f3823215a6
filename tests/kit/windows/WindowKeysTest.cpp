// The usual keys of the windows: F5, Ctrl+R and Ctrl+Enter refresh, Enter in Server connects,
// Ctrl+Q quits, F10 opens the menu bar and the arrows walk it; Escape and Ctrl+W close every
// window but the main one.
#include "Form1.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TMenu.h"
#include "TMenuItem.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "wAbout.h"
#include "wFind.h"
#include "wPrefs.h"

#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Records the handlers the keys reach instead of running them.
class KeyForm : public TForm1 {
public:
    // The lock is needed because the handlers and the test body that calls Take() can run on
    // different threads.
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
    }
    // Swapping empties the list, so each call returns just what was recorded since the one before.
    // Comparing the result with an exact vector therefore catches a missing call, a doubled one
    // and a wrong one.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // None of these overrides calls the TForm1 version, so a key that reaches Connect or Quit
    // leaves an entry in the list and has no other effect. The form stays usable for the next key.
    void cbRefreshInvoked() override { Record("cbRefreshInvoked"); }
    void cbConnectInvoked() override { Record("cbConnectInvoked"); }
    void mAboutInvoked() override { Record("mAboutInvoked"); }
    void mQuitInvoked() override { Record("mQuitInvoked"); }
    void mPrefsInvoked() override { Record("mPrefsInvoked"); }
    void mFindInvoked() override { Record("mFindInvoked"); }

    std::mutex mutex;
    std::vector<std::string> calls;
};

// This byte is the same for F5, F6 and F10; the key code passed to Key() beside it tells them
// apart. The 0 ends the string.
const char kF[] = {char(B_FUNCTION_KEY), 0};
const char kEnter[] = {char(B_ENTER), 0};
const char kEscape[] = {char(B_ESCAPE), 0};
const char kDown[] = {char(B_DOWN_ARROW), 0};
const char kUp[] = {char(B_UP_ARROW), 0};
const char kRight[] = {char(B_RIGHT_ARROW), 0};
const char kLeft[] = {char(B_LEFT_ARROW), 0};

class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new KeyForm;
        form->Show();
        // Waiting here lets the window settle before the first key is sent. A fatal failure in
        // SetUp makes gtest skip the test body.
        ASSERT_TRUE(WaitIdle(form));
    }
    void Focus(BView* view)
    {
        RunLockedVoid(form, [&] { view->MakeFocus(true); });
    }
    // The open menu and its chosen item ("File/About"; "-" for none).
    std::string OpenedMenu()
    {
        // Menu and item are read under one lock, so they belong to the same moment. With no menu
        // open the result is "-/-"; an open File menu with nothing chosen gives "File/-".
        return RunLocked(form, [&] {
            BMenu* open = form->MainMenu->OpenedMenu();
            BMenuItem* selected = open != nullptr ? open->SelectedItem() : nullptr;
            return std::string(open != nullptr ? open->Name() : "-") + "/" +
                   (selected != nullptr ? selected->Label() : "-");
        });
    }
    // As a member, the app is constructed before SetUp() runs, so it already exists when the form
    // is created there.
    TestApp app;
    KeyForm* form = nullptr;
};

} // namespace

TEST_F(WindowKeys, RefreshKeysWhereverTheFocusIs)
{
    struct Case {
        const char* name;
        const char* bytes;
        uint32 modifiers;
        int32 key;
    };
    // The words "not it" in a name are more than a label: the loop below looks for them to decide
    // that no handler may run. Keep them when renaming or adding a case that must be ignored.
    const Case cases[] = {
        {"F5", kF, 0, B_F5_KEY},
        {"Ctrl+R", "r", B_COMMAND_KEY | B_CONTROL_KEY, 0},
        {"Ctrl+Shift+R is not it", "R", B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY, 0},
        {"Ctrl+Enter", kEnter, B_COMMAND_KEY | B_CONTROL_KEY, 0},
        {"F6 is not it", kF, 0, B_F6_KEY},
        {"Shift+F5 is not it", kF, B_SHIFT_KEY, B_F5_KEY},
    };
    // The null entry stands for no focus at all. The server field and the Connect button are the
    // telling ones: Ctrl+Enter there must refresh and not connect, and a stray cbConnectInvoked
    // would fail the comparison.
    BView* const focuses[] = {nullptr, form->tcRows->TextView(), form->tcServerName->TextView(), form->clvAlerts,
                              form->cbConnect};
    for (BView* focus : focuses) {
        // With no view to focus, the one that holds the focus is told to give it up, since the
        // previous round left it set.
        RunLockedVoid(form, [&] {
            if (focus != nullptr)
                focus->MakeFocus(true);
            else if (form->CurrentFocus() != nullptr)
                form->CurrentFocus()->MakeFocus(false);
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with focus on " + (focus ? focus->Name() : "nothing"));
            Key(form, c.bytes, c.modifiers, c.key);
            ASSERT_TRUE(WaitIdle(form));
            const bool refreshes = std::string(c.name).find("not it") == std::string::npos;
            // Take() also clears the list for the next case, so a late or extra call can't go
            // unnoticed.
            EXPECT_EQ(form->Take(),
                      refreshes ? std::vector<std::string>{"cbRefreshInvoked"} : std::vector<std::string>{});
        }
    }
    // The keys went to no field.
    RunLockedVoid(form, [&] {
        EXPECT_STREQ(form->tcRows->Text(), "100");
        EXPECT_STREQ(form->tcServerName->Text(), "localhost");
    });
}

TEST_F(WindowKeys, EnterInServerConnectsAndOnlyThere)
{
    Focus(form->tcServerName->TextView());
    TypeText(form, "x");
    Key(form, kEnter);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Take(), std::vector<std::string>{"cbConnectInvoked"});
    // Taking the focus selects the text, so the typed key replaced it.
    EXPECT_STREQ(RunLocked(form, [&] { return form->tcServerName->Text(); }), "x");
    // Enter elsewhere connects nothing.
    Focus(form->cboxUDP);
    Key(form, kEnter);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Take(), std::vector<std::string>{});
}

TEST_F(WindowKeys, CtrlQQuitsAndTheItemShowsIt)
{
    // Shortcut() fills this in through the pointer, so the check of mods must come after the call.
    // The item reports the command key alone, while the key sent below carries the control bit as
    // well.
    uint32 mods = 0;
    EXPECT_EQ(RunLocked(form, [&] { return form->mQuit->Shortcut(&mods); }), 'Q');
    EXPECT_EQ(mods, uint32(B_COMMAND_KEY));
    Focus(form->tcRows->TextView());
    Key(form, "q", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Take(), std::vector<std::string>{"mQuitInvoked"});
}

TEST_F(WindowKeys, AltAndAMenusFirstLetterOpensIt)
{
    Focus(form->tcRows->TextView());
    // One letter is lower case and the other upper case, so both forms are covered.
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {{"f", "File/About"}, {"E", "Edit/Preferences"}};
    for (const auto& c : cases) {
        Key(form, c.key, B_OPTION_KEY);
        ASSERT_TRUE(WaitIdle(form));
        EXPECT_EQ(OpenedMenu(), c.expected) << c.key;
        // Closing the menu lets the next letter start from a closed menu bar.
        Key(form, B_ESCAPE);
        ASSERT_TRUE(WaitIdle(form));
    }
    EXPECT_STREQ(RunLocked(form, [&] { return form->tcRows->Text(); }), "100") << "the letters reached the field";
}

TEST_F(WindowKeys, F10OpensTheMenuBarAndTheArrowsWalkIt)
{
    auto state = [&] { return OpenedMenu(); };
    Focus(form->tcRows->TextView());
    Key(form, kF, 0, B_F10_KEY);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(state(), "File/About");
    struct Step {
        const char* key;
        const char* expected;
    };
    // The steps form one walk, each starting where the last one ended, so their order matters.
    // Right from File/Quit lands on the first item of Edit, and Left from Edit/Preferences on the
    // first item of File.
    const Step steps[] = {{kDown, "File/Save Rows\u2026"},
                          {kDown, "File/Save Packets\u2026"},
                          {kDown, "File/Quit"},
                          {kRight, "Edit/Preferences"},
                          {kDown, "Edit/Find Alerts\u2026"},
                          {kUp, "Edit/Preferences"},
                          {kLeft, "File/About"}};
    for (const Step& s : steps) {
        Key(form, s.key);
        ASSERT_TRUE(WaitIdle(form));
        EXPECT_EQ(state(), s.expected);
    }
    // Typing while the menu is open goes to the menu, not the field.
    TypeText(form, "7");
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_STREQ(RunLocked(form, [&] { return form->tcRows->Text(); }), "100");

    // Escape closes the menu and leaves the main window open; Enter picks an item.
    Key(form, kEscape);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(state(), "-/-");
    // The menu is already closed, so this second Escape reaches the window itself.
    Key(form, kEscape);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_TRUE(IsAlive(form));
    Key(form, "w", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(form)) << "Ctrl+W leaves the main window open";

    // The walk is File/About, then Edit/Preferences, then Enter, which must run mPrefsInvoked and
    // close the menu.
    Key(form, kF, 0, B_F10_KEY);
    Key(form, kRight);
    Key(form, kEnter);
    ASSERT_TRUE(WaitIdle(form));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Take(), std::vector<std::string>{"mPrefsInvoked"});
    EXPECT_EQ(state(), "-/-");
}

// Every window but the main one closes on Escape and on Ctrl+W, whatever has the focus in it; an
// open menu takes Escape first.
TEST_F(WindowKeys, EscapeAndCtrlWCloseTheOtherWindows)
{
    struct Opener {
        const char* name;
        std::function<TForm*()> open;
    };
    // Each call makes a new window, because every round ends with its window closed.
    const Opener openers[] = {
        {"About", [] { return static_cast<TForm*>(new TwAbout); }},
        {"Preferences", [] { return static_cast<TForm*>(new TwPrefs); }},
        {"Find", [&] { return static_cast<TForm*>(new TwFind(form)); }},
    };
    struct Close {
        const char* name;
        const char* bytes;
        uint32 modifiers;
    };
    const Close closes[] = {{"Escape", kEscape, 0}, {"Ctrl+W", "w", B_COMMAND_KEY | B_CONTROL_KEY}};
    for (const Opener& o : openers) {
        for (const Close& c : closes) {
            SCOPED_TRACE(std::string(o.name) + " " + c.name);
            TForm* window = o.open();
            window->Show();
            ASSERT_TRUE(WaitIdle(window));
            // Shift+Escape and Ctrl+Shift+W do not close.
            Key(window, c.bytes, c.modifiers | B_SHIFT_KEY);
            // The window must have handled the shifted key before IsAlive() is asked, or the check
            // could pass too early. This part comes first because the plain key ends the window.
            ASSERT_TRUE(WaitIdle(window));
            ASSERT_TRUE(IsAlive(window));
            // The focus in a field.
            RunLockedVoid(window, [&] {
                // The first text view found takes the focus; a window without one keeps the focus
                // it had.
                for (BView* v : window->_NavigableViews()) {
                    if (dynamic_cast<BTextView*>(v) != nullptr) {
                        v->MakeFocus(true);
                        break;
                    }
                }
            });
            Key(window, c.bytes, c.modifiers);
            // The window is gone after this, so the pointer must not be used again.
            EXPECT_TRUE(WaitGone(window));
        }
    }
    EXPECT_TRUE(IsAlive(form));
}
