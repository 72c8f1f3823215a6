// The main window on the headless display: its state at start, resizing, the
// bindings of its controls, and Refresh and the Enter key without a connection.
#include "Form1.h"
#include "TBox.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TMenu.h"
#include "TMenuItem.h"
#include "TStatusBar.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <CLVHeaderView.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <MenuBar.h>
#include <ScrollBar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Alpha counts too, so kControlGrey and kStatusGrey, both 216 216 216, are different colours here:
// one has alpha 255, the other 0. An expected colour must therefore state the alpha that the view
// really carries.
bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// GetFont fills a local copy, so the view's own font stays as it is. Both callers are inside
// RunLockedVoid, and a new one should be too, since it reads the state of a live view.
float FontSize(const BView* view)
{
    BFont font;
    view->GetFont(&font);
    return font.Size();
}

// Records every handler call instead of running it, so that a test sees what
// each control calls and nothing reaches the database.
class RecordingForm1 : public TForm1 {
public:
    // Takes the mutex because tests call Calls() without holding the window's lock, so the
    // window's lock alone would not protect the list.
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns a copy made under the mutex. A test can compare it at leisure while further handlers
    // append to the original.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // Spells the value out so that an expected entry reads as text, such as "cboxTCPChecked
    // false".
    static std::string B(bool v) { return v ? "true" : "false"; }

    void cboxTCPChecked(bool c) override { Record("cboxTCPChecked " + B(c)); }
    void cboxUDPChecked(bool c) override { Record("cboxUDPChecked " + B(c)); }
    void cboxICMPChecked(bool c) override { Record("cboxICMPChecked " + B(c)); }
    void cboxPortScansChecked(bool c) override { Record("cboxPortScansChecked " + B(c)); }
    void cbRefreshInvoked() override { Record("cbRefreshInvoked"); }
    void cbConnectInvoked() override { Record("cbConnectInvoked"); }
    // The string is built up to the terminating zero, not from n, so bytes must be
    // zero-terminated. KeyDown("x", 1) gives "tcRowsKeyDown x 1".
    void tcRowsKeyDown(const char* bytes, int32 n) override
    {
        Record("tcRowsKeyDown " + std::string(bytes) + " " + std::to_string(n));
    }
    void mAboutInvoked() override { Record("mAboutInvoked"); }
    void mQuitInvoked() override { Record("mQuitInvoked"); }
    void mPrefsInvoked() override { Record("mPrefsInvoked"); }
    void serverConnect(const char*, const char*) override { Record("serverConnect"); }
    void topDetections() override { Record("topDetections"); }
    void calculateHourly() override { Record("calculateHourly"); }

    // Guards calls; Record and Calls hold it for the length of one append or one copy.
    std::mutex mutex;
    std::vector<std::string> calls;
};

// One row of the table that Controls() builds. The views belong to the window and are not owned
// here; frame is in the coordinates of parent, as BView::Frame() reports it.
struct Expected {
    const char* name;
    BView* view;
    BView* parent;
    BRect frame;
    uint32 mode;
    uint32 flags;
    rgb_color viewColor;
};

// The alpha of these colours matters because SameColor compares it: the light blue and the status
// grey have 0, the control grey has 255.
constexpr rgb_color kLightBlue = {152, 180, 216, 0};
constexpr rgb_color kControlGrey = {216, 216, 216, 255};
constexpr rgb_color kStatusGrey = {216, 216, 216, 0};
constexpr rgb_color kBlack = {0, 0, 0, 0};
// Alpha 0 matches what BarColor() reports. The pixel count in the bar test compares red, green and
// blue by hand and leaves alpha out.
constexpr rgb_color kBarBlue = {119, 150, 255, 0};

// gtest builds a new fixture for each test, so each one starts with its own window and an empty
// list of calls, and no test sees the clicks or resizes of another.
class MainWindow : public ::testing::Test {
protected:
    // Waiting for idle lets the window finish opening before a test reads frames or pixels. If the
    // wait fails, the fatal assertion in SetUp keeps the test body from running.
    void SetUp() override
    {
        form = new RecordingForm1;
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
    }
    // Builds the table anew from the window's current pointers, so it needs form to be set. The
    // row order is fixed, and the widening test relies on that: it calls this twice and pairs the
    // old and new frames by index.
    std::vector<Expected> Controls()
    {
        TForm1* f = form;
        // The tests compare flags for equality, so an extra flag fails as well as a missing one.
        // Box2 is the one row that adds another, B_FULL_UPDATE_ON_RESIZE.
        const uint32 plainFlags = B_WILL_DRAW | B_NAVIGABLE;
        return {
            {"boxAlert", f->boxAlert, f->View, BRect(10, 290, 179, 514), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, plainFlags,
             kLightBlue},
            {"sb1", f->sb1, f->boxAlert, BRect(10, 16, 140, 50), B_FOLLOW_NONE, plainFlags, kLightBlue},
            {"sb4", f->sb4, f->boxAlert, BRect(10, 136, 140, 170), B_FOLLOW_NONE, plainFlags, kLightBlue},
            {"sb3", f->sb3, f->boxAlert, BRect(10, 96, 140, 130), B_FOLLOW_NONE, plainFlags, kLightBlue},
            {"sb5", f->sb5, f->boxAlert, BRect(10, 176, 140, 210), B_FOLLOW_NONE, plainFlags, kLightBlue},
            {"sb2", f->sb2, f->boxAlert, BRect(10, 56, 140, 90), B_FOLLOW_NONE, plainFlags, kLightBlue},
            {"Box11", f->Box11, f->View, BRect(10, 64, 180, 280), B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, plainFlags,
             kLightBlue},
            {"Box2", f->Box2, f->View, BRect(185, 30, 780, 63), B_FOLLOW_LEFT_RIGHT,
             B_FULL_UPDATE_ON_RESIZE | plainFlags, kControlGrey},
            {"cboxTCP", f->cboxTCP, f->Box2, BRect(10, 9, 65, 28), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"cboxUDP", f->cboxUDP, f->Box2, BRect(80, 10, 135, 28), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"cboxICMP", f->cboxICMP, f->Box2, BRect(150, 10, 205, 28), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"cboxPortScans", f->cboxPortScans, f->Box2, BRect(220, 10, 320, 25), B_FOLLOW_NONE, plainFlags,
             kControlGrey},
            {"tcRows", f->tcRows, f->Box2, BRect(332, 9, 401, 28), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"cbRefresh", f->cbRefresh, f->View, BRect(110, 30, 180, 56), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"cbConnect", f->cbConnect, f->View, BRect(10, 30, 85, 56), B_FOLLOW_NONE, plainFlags, kControlGrey},
            {"tvStatus", f->tvStatus, f->View, BRect(1, 562, 790, 587), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
             plainFlags, kStatusGrey},
            {"tcServerName", f->tcServerName, f->View, BRect(9, 7, 178, 26), B_FOLLOW_NONE, plainFlags, kLightBlue},
        };
    }

    // A member, so it is constructed before SetUp creates the window that runs under it.
    TestApp app;
    RecordingForm1* form = nullptr;
};

TEST_F(MainWindow, WindowAndMenuBarAtStart)
{
    // The checks run with the window locked. An ASSERT in here returns from the lambda, not from
    // the test, so code placed after the call would still run.
    RunLockedVoid(form, [&] {
        EXPECT_STREQ(form->Title(), "Brisvane 0.05");
        EXPECT_EQ(form->Frame(), BRect(13, 40, 800, 648));
        // Frame() is in screen coordinates and Bounds() starts at zero: 800 - 13 = 787 and 648 -
        // 40 = 608. A BRect includes its right and bottom edges, so the window is 788 by 609
        // pixels.
        EXPECT_EQ(form->Bounds(), BRect(0, 0, 787, 608));
        EXPECT_EQ(form->Look(), B_DOCUMENT_WINDOW_LOOK);
        EXPECT_EQ(form->Feel(), B_NORMAL_WINDOW_FEEL);
        EXPECT_EQ(form->Flags(), 0u);
        EXPECT_FALSE(form->QuitAppOnClose);

        ASSERT_NE(form->MainMenu, nullptr);
        EXPECT_EQ(form->KeyMenuBar(), form->MainMenu);
        EXPECT_STREQ(form->MainMenu->Name(), "MainMenu");
        // Null because the menu bar is attached to the window directly, not inside Form1View.
        EXPECT_EQ(form->MainMenu->Parent(), nullptr);
        EXPECT_EQ(form->MainMenu->Frame(), BRect(0, 0, 787, 19));
        EXPECT_EQ(form->MainMenu->ResizingMode(), uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP));

        EXPECT_STREQ(form->View->Name(), "Form1View");
        // Starts where the menu bar ends: rows 0 to 19 are the bar, row 20 is the first of the
        // view. Control frames inside the view are thus 20 less in y than window coordinates.
        EXPECT_EQ(form->View->Frame(), BRect(0, 20, 787, 608));
        EXPECT_TRUE(SameColor(form->View->ViewColor(), kLightBlue));
        EXPECT_TRUE(SameColor(form->View->HighColor(), kBlack));
        EXPECT_EQ(FontSize(form->View), 10);

        // File and Edit, then the added View menu.
        ASSERT_EQ(form->MainMenu->CountItems(), 3);
        EXPECT_EQ(form->MainMenu->SubmenuAt(0), form->mFile);
        EXPECT_EQ(form->MainMenu->SubmenuAt(1), form->mEdit);
        EXPECT_EQ(form->MainMenu->SubmenuAt(2), form->mView);
        EXPECT_STREQ(form->mView->Name(), "View");
        EXPECT_STREQ(form->mFile->Name(), "File");
        EXPECT_STREQ(form->mEdit->Name(), "Edit");
        // Pairs a place in a menu with the member that must be found there, so that a swapped
        // member fails even if the labels are right.
        struct Item {
            BMenu* menu;
            int32 index;
            BMenuItem* item;
            const char* label;
        };
        // Quit is at index 3 because the two save items, checked further down, take 1 and 2.
        const Item items[] = {{form->mFile, 0, form->mAbout, "About"},
                              {form->mFile, 3, form->mQuit, "Quit"},
                              {form->mEdit, 0, form->mPrefs, "Preferences"}};
        for (const Item& i : items) {
            EXPECT_EQ(i.menu->ItemAt(i.index), i.item) << i.label;
            EXPECT_STREQ(i.item->Label(), i.label);
            EXPECT_TRUE(i.item->IsEnabled());
            EXPECT_FALSE(i.item->IsMarked());
            // The items carry no message, yet EachBoundControlCallsItsHandlerOnce sees
            // mAboutInvoked, mQuitInvoked and mPrefsInvoked called when they are clicked.
            EXPECT_EQ(i.item->Message(), nullptr);
            // Quit takes Ctrl+Q, the others no key.
            EXPECT_EQ(i.item->Shortcut(nullptr), i.item == form->mQuit ? 'Q' : 0);
        }
        // The File menu's two additions between them: "Save Rows…" with Ctrl+S, "Save Packets…" with
        // Ctrl+Shift+S.
        ASSERT_EQ(form->mFile->CountItems(), 4);
        EXPECT_EQ(form->mFile->ItemAt(1), form->mSaveRows);
        EXPECT_STREQ(form->mSaveRows->Label(), "Save Rows\u2026");
        // Shortcut returns the key and writes the modifiers through its argument; the loop above
        // passes nullptr because it checks the key alone. The variable is used again for Save
        // Packets, where the expected value has B_SHIFT_KEY added.
        uint32 saveMods = 0;
        EXPECT_EQ(form->mSaveRows->Shortcut(&saveMods), 'S');
        EXPECT_EQ(saveMods, uint32(B_COMMAND_KEY));
        EXPECT_EQ(form->mFile->ItemAt(2), form->mSavePackets);
        EXPECT_STREQ(form->mSavePackets->Label(), "Save Packets\u2026");
        EXPECT_EQ(form->mSavePackets->Shortcut(&saveMods), 'S');
        EXPECT_EQ(saveMods, uint32(B_COMMAND_KEY | B_SHIFT_KEY));
        // The Edit menu's one addition: "Find Alerts…" last, with Ctrl+F.
        ASSERT_EQ(form->mEdit->CountItems(), 2);
        EXPECT_EQ(form->mEdit->ItemAt(1), form->mFind);
        EXPECT_STREQ(form->mFind->Label(), "Find Alerts\u2026");
        // Used again for the two View items below; each Shortcut call has to write it before it is
        // compared.
        uint32 mods = 0;
        EXPECT_EQ(form->mFind->Shortcut(&mods), 'F');
        EXPECT_EQ(mods, uint32(B_COMMAND_KEY));
        // The View menu: "Summary…" with Ctrl+U, then "Live" with Ctrl+L, not marked at start.
        ASSERT_EQ(form->mView->CountItems(), 2);
        EXPECT_EQ(form->mView->ItemAt(0), form->mSummary);
        EXPECT_STREQ(form->mSummary->Label(), "Summary\u2026");
        EXPECT_EQ(form->mSummary->Shortcut(&mods), 'U');
        EXPECT_EQ(mods, uint32(B_COMMAND_KEY));
        EXPECT_EQ(form->mView->ItemAt(1), form->mLive);
        EXPECT_STREQ(form->mLive->Label(), "Live");
        EXPECT_EQ(form->mLive->Shortcut(&mods), 'L');
        EXPECT_EQ(mods, uint32(B_COMMAND_KEY));
        EXPECT_FALSE(form->mLive->IsMarked());
        EXPECT_FALSE(form->IsLive());
    });
}

// Drives the mode through the keyboard, then checks that the flag, the menu mark and the status
// line agree after each press.
TEST_F(MainWindow, CtrlLTurnsLiveOnAndOff)
{
    // One press of the key and the state expected after it. A null status means that the text is
    // not compared at that step.
    struct Step {
        bool live;
        const char* status;
    } steps[] = {{true, "Live is on: Connect to see new alerts."}, {false, "Live is off."}, {true, nullptr}};
    // The presses go on, off, on. The third leaves the window live, which the direct call of
    // liveCheck below needs.
    for (const Step& step : steps) {
        // The key event carries both modifiers, while the menu item reports its shortcut as
        // B_COMMAND_KEY alone.
        Key(form, "l", B_COMMAND_KEY | B_CONTROL_KEY);
        ASSERT_TRUE(WaitIdle(form));
        RunLockedVoid(form, [&] {
            EXPECT_EQ(form->IsLive(), step.live);
            EXPECT_EQ(form->mLive->IsMarked(), step.live);
            if (step.status != nullptr) {
                EXPECT_STREQ(form->tvStatus->Text(), step.status);
            }
        });
    }
    // A check while not connected says so and reads nothing.
    RunLockedVoid(form, [&] {
        // Called directly under the lock, so the test does not depend on a timer. Without a
        // connection the mode must stay on and the count of new alerts must stay 0.
        form->liveCheck();
        EXPECT_STREQ(form->tvStatus->Text(), "Live is on: Connect to see new alerts.");
        EXPECT_TRUE(form->IsLive());
        EXPECT_EQ(form->NewAlerts(), 0);
    });
}

// Goes through the shared table for what all the controls have in common, then checks by class
// what differs: labels, values, dividers and bar settings.
TEST_F(MainWindow, EveryControlAtStart)
{
    RunLockedVoid(form, [&] {
        for (const Expected& e : Controls()) {
            // Adds the control's name to a failure in this round of the loop; otherwise the
            // message would show only e.view and two values.
            SCOPED_TRACE(e.name);
            // Has to come before the other checks, which dereference the pointer.
            ASSERT_NE(e.view, nullptr);
            EXPECT_STREQ(e.view->Name(), e.name);
            EXPECT_EQ(e.view->Parent(), e.parent);
            EXPECT_EQ(e.view->Frame(), e.frame);
            EXPECT_EQ(e.view->ResizingMode(), e.mode);
            EXPECT_EQ(e.view->Flags(), e.flags);
            EXPECT_TRUE(SameColor(e.view->ViewColor(), e.viewColor));
            EXPECT_TRUE(SameColor(e.view->HighColor(), kBlack));
            EXPECT_EQ(FontSize(e.view), 10);
            EXPECT_FALSE(e.view->IsHidden());
        }

        BFont font;
        form->Box2->GetFont(&font);
        // The mask leaves other style bits out of the comparison, so the check is that bold is
        // among them.
        EXPECT_EQ(font.Face() & B_BOLD_FACE, B_BOLD_FACE);
        EXPECT_STREQ(form->boxAlert->Label(), "Alerts (Last 5 hours)");
        EXPECT_STREQ(form->Box11->Label(), "Top Detections");
        EXPECT_STREQ(form->Box2->Label(), "");
        for (BBox* box : {(BBox*)form->boxAlert, (BBox*)form->Box11, (BBox*)form->Box2})
            EXPECT_EQ(box->Border(), B_FANCY_BORDER);

        // boxAlert's children in creation order; top to bottom on screen sb1 .. sb5.
        BView* const order[] = {form->sb1, form->sb4, form->sb3, form->sb5, form->sb2};
        // Creation order and screen order differ: the tops in the table are 16 for sb1, 136 for
        // sb4, 96 for sb3, 176 for sb5 and 56 for sb2. Code that reaches the bars by ChildAt must
        // not take the index for the place on screen.
        for (int32 i = 0; i < 5; i++)
            EXPECT_EQ(form->boxAlert->ChildAt(i), order[i]);
        for (BStatusBar* bar : {form->sb1, form->sb2, form->sb3, form->sb4, form->sb5}) {
            SCOPED_TRACE(bar->Name());
            // Value 0 of 100 means an empty bar; the pixel test below checks that this also shows
            // as no fill.
            EXPECT_EQ(bar->CurrentValue(), 0);
            EXPECT_EQ(bar->MaxValue(), 100);
            EXPECT_STREQ(bar->Text(), "");
            EXPECT_STREQ(bar->TrailingText(), "");
            EXPECT_STREQ(bar->Label(), "");
            EXPECT_STREQ(bar->TrailingLabel(), "");
            EXPECT_TRUE(SameColor(bar->BarColor(), kBarBlue));
            EXPECT_EQ(bar->BarHeight(), 16);
        }

        // One check box with the label and value it has before any click.
        struct Check {
            BCheckBox* box;
            const char* label;
            int32 value;
        };
        // TCP is the one box that starts checked. This is why, in the test that clicks the
        // controls, its first click reports false and the first click on each of the others
        // reports true.
        for (const Check& c : {Check{form->cboxTCP, "TCP", 1}, Check{form->cboxUDP, "UDP", 0},
                               Check{form->cboxICMP, "ICMP", 0}, Check{form->cboxPortScans, "Portscans (raw)", 0}}) {
            EXPECT_STREQ(c.box->Label(), c.label);
            EXPECT_EQ(c.box->Value(), c.value) << c.label;
            EXPECT_TRUE(c.box->IsEnabled());
            EXPECT_EQ(c.box->Message(), nullptr);
        }

        // One labelled text field. The divider is the x position inside the control that separates
        // the label from the text.
        struct Field {
            BTextControl* control;
            const char* label;
            const char* text;
            float divider;
        };
        for (const Field& f :
             {Field{form->tcRows, "Last", "100", 35}, Field{form->tcServerName, "Server", "localhost", 80}}) {
            SCOPED_TRACE(f.label);
            EXPECT_STREQ(f.control->Label(), f.label);
            EXPECT_STREQ(f.control->Text(), f.text);
            EXPECT_EQ(f.control->Divider(), f.divider);
            // Both are filled by GetAlignment, which reports the label's alignment and the text's
            // alignment separately.
            alignment label, text;
            f.control->GetAlignment(&label, &text);
            EXPECT_EQ(label, B_ALIGN_LEFT);
            EXPECT_EQ(text, B_ALIGN_LEFT);
            EXPECT_TRUE(f.control->IsEnabled());
            EXPECT_EQ(f.control->Message(), nullptr);
        }

        for (TButton<TForm1>* b : {form->cbRefresh, form->cbConnect}) {
            // Neither is the window's default button, so Enter does not press one of them; Enter
            // in the Last field reaches Refresh through tcRowsKeyDown.
            EXPECT_FALSE(b->Default());
            EXPECT_TRUE(b->IsEnabled());
            EXPECT_EQ(b->Message(), nullptr);
        }
        EXPECT_STREQ(form->cbRefresh->Label(), "Refresh");
        EXPECT_STREQ(form->cbConnect->Label(), "Connect");

        EXPECT_STREQ(form->tvStatus->Text(), "");
        // The text is inset by 4 pixels on each side. The view's frame from (1, 562) to (790, 587)
        // gives bounds of 789 by 25, and 789 - 4 = 785, 25 - 4 = 21.
        EXPECT_EQ(form->tvStatus->TextRect(), BRect(4, 4, 785, 21));
        EXPECT_EQ(form->tvStatus->Alignment(), B_ALIGN_LEFT);
        EXPECT_TRUE(form->tvStatus->IsEditable());
        EXPECT_TRUE(form->tvStatus->IsSelectable());
    });
}

// Reads the drawn pixels instead of CurrentValue(), so it also catches a bar that holds 0 but
// paints some fill.
TEST_F(MainWindow, BarsShowNoFillBeforeTheFirstRefresh)
{
    // Takes the bar's place under the lock, then counts the fill-coloured pixels in it. The window
    // must be idle by then, or the count may be of an older picture.
    auto bluePixels = [&](BStatusBar* bar) {
        BRect frame = RunLocked(form, [&] {
            // Goes through screen coordinates to get window coordinates whatever the nesting. For
            // sb3: 10 + 10 = 20 across, and 20 + 290 + 96 = 406 down, from the view, boxAlert and
            // the bar itself.
            return bar->ConvertToScreen(bar->Bounds()).OffsetByCopy(-form->Frame().left, -form->Frame().top);
        });
        int blue = 0;
        // The bounds are inclusive, as BRect's right and bottom name the last pixel. A bar of
        // width 130 and height 34 is therefore 131 by 35 pixels.
        for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
            for (int32 x = int32(frame.left); x <= int32(frame.right); x++) {
                rgb_color c = Pixel(form, x, y);
                // The comparison adds 0 or 1. SameColor is not used because kBarBlue has alpha 0
                // and the alpha of a screen pixel is of no interest here.
                blue += c.red == kBarBlue.red && c.green == kBarBlue.green && c.blue == kBarBlue.blue;
            }
        }
        return blue;
    };
    for (BStatusBar* bar : {form->sb1, form->sb2, form->sb3, form->sb4, form->sb5})
        EXPECT_EQ(bluePixels(bar), 0) << bar->Name();
    // The same probe sees a fill once there is one.
    RunLockedVoid(form, [&] { form->sb3->Update(50); });
    // Update changes the bar under the lock, but the pixels follow with the next drawing, so the
    // count must wait for it.
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_GT(bluePixels(form->sb3), 0);

    // The bars stand top to bottom sb1 .. sb5, 40 pixels apart.
    float previous = -1;
    for (BStatusBar* bar : {form->sb1, form->sb2, form->sb3, form->sb4, form->sb5}) {
        float top = RunLocked(form, [&] { return bar->Frame().top; });
        // The starting value -1 marks the first bar, which has nothing above it. The tops run 16,
        // 56, 96, 136, 176, so each later difference is 40.
        if (previous >= 0) {
            EXPECT_EQ(top - previous, 40) << bar->Name();
        }
        previous = top;
    }
}

// Checks where each list stands, how it follows its parent and the exact settings of its columns,
// by index.
TEST_F(MainWindow, BothListsWithTheirColumnsAndNoRows)
{
    RunLockedVoid(form, [&] {
        // Expected settings of one column. The flags are compared as a whole number, so one bit
        // more or less fails.
        struct Column {
            const char* label;
            float width;
            uint32 flags;
            float minWidth;
        };
        // One list with the view it stands in; frame is in that parent's coordinates and covers
        // header and rows without the border and scroll bars.
        struct List {
            ColumnListView* list;
            BView* parent;
            BRect frame;
            uint32 mode;
            std::vector<Column> columns;
        };
        const List lists[] = {
            {form->clvTop,
             form->Box11,
             BRect(5, 15, 151, 192),
             B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
             {{"Source", 90, 0xC01, 50}, {"Count", 50, 0xC01, 20}}},
            {form->clvAlerts,
             form->View,
             BRect(185, 70, 760, 500),
             B_FOLLOW_ALL_SIDES,
             {{"SID", 25, 0x801, 20},
              {"Description", 150, 0x801, 20},
              {"Type", 40, 0x801, 20},
              {"Source", 90, 0x801, 20},
              {"Port", 40, 0x801, 20},
              {"Destination", 90, 0x801, 20},
              {"Port", 40, 0x801, 20},
              {"Date/Time", 120, 0x801, 20}}},
        };
        for (const List& l : lists) {
            ASSERT_NE(l.list, nullptr);
            CLVContainerView* container = l.list->Container();
            ASSERT_NE(container, nullptr);
            // The list itself is nested in a container view, so the container is what has the box
            // or the form's view as its parent and what carries the resizing mode.
            EXPECT_EQ(container->Parent(), l.parent);
            // The header and the rows together fill the frame; the container adds
            // the border and the scroll bars around it.
            BRect rows = l.list->ConvertToScreen(l.list->Bounds());
            BRect header = l.list->HeaderView()->ConvertToScreen(l.list->HeaderView()->Bounds());
            // Header and rows are separate views with their own coordinates, so both are taken to
            // the screen first. The union of the two rectangles is then brought back into the
            // parent's coordinates.
            EXPECT_EQ(l.parent->ConvertFromScreen(rows | header), l.frame);
            EXPECT_EQ(container->ResizingMode(), l.mode);
            EXPECT_EQ(l.list->CountItems(), 0);
            // Fatal because the loop below takes its indexes from the expected columns, and
            // ColumnAt must have a column for each of them.
            ASSERT_EQ(l.list->CountColumns(), int32(l.columns.size()));
            for (size_t i = 0; i < l.columns.size(); i++) {
                // Found by index and not by label, since the alert list has two columns named Port
                // and only the position tells them apart.
                CLVColumn* c = l.list->ColumnAt(int32(i));
                SCOPED_TRACE(l.columns[i].label);
                EXPECT_STREQ(c->GetLabel(), l.columns[i].label);
                EXPECT_EQ(c->Width(), l.columns[i].width);
                EXPECT_EQ(c->Flags(), l.columns[i].flags);
                EXPECT_EQ(c->MinWidth(), l.columns[i].minWidth);
            }
        }
    });
}

// Changes the width alone, so that a view following the bottom edge has no reason to move and each
// difference comes from horizontal following.
TEST_F(MainWindow, WideningBy100WidensTheFollowersAndMovesNothing)
{
    // Frames before the resize: first the rows of Controls(), then the two list containers. The
    // list of views built afterwards must use the same order, because the two are matched by
    // index.
    std::vector<BRect> before;
    float listWidth = 0;
    RunLockedVoid(form, [&] {
        for (const Expected& e : Controls())
            before.push_back(e.view->Frame());
        before.push_back(form->clvTop->Container()->Frame());
        before.push_back(form->clvAlerts->Container()->Frame());
        listWidth = form->clvAlerts->Bounds().Width();
    });
    // The arguments are right and bottom edges in BRect terms: 787 + 100 = 887, with the height
    // kept at 608.
    Resize(form, 887, 608);
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->Bounds(), BRect(0, 0, 887, 608));
        EXPECT_EQ(form->MainMenu->Frame(), BRect(0, 0, 887, 19));
        EXPECT_EQ(form->View->Frame(), BRect(0, 20, 887, 608));
        std::vector<std::pair<std::string, BView*>> views;
        for (const Expected& e : Controls())
            views.push_back({e.name, e.view});
        views.push_back({"clvTop container", form->clvTop->Container()});
        views.push_back({"clvAlerts container", form->clvAlerts->Container()});
        // The list inside must gain the full 100 as well. A container that widened around a list
        // of fixed width would pass the frame check but fail here.
        EXPECT_EQ(form->clvAlerts->Bounds().Width(), listWidth + 100);
        for (size_t i = 0; i < views.size(); i++) {
            const std::string& name = views[i].first;
            BRect expected = before[i];
            // These are the views that follow both the left and the right edge. Their left edge
            // stays and the right one moves, so Box2 goes from 185..780 to 185..880.
            if (name == "Box2" || name == "tvStatus" || name == "clvAlerts container")
                expected.right += 100;
            EXPECT_EQ(views[i].second->Frame(), expected) << name;
        }
    });
}

// Growing in both directions: the alert list takes the extra width and height, Top Detections the
// extra height beside it, the hourly box and the status line move down with the bottom edge.
TEST_F(MainWindow, GrowingGivesTheListsTheRoomAndMovesTheBottomRow)
{
    // Each rectangle is in its own parent's coordinates. So topContainer tells how it lies inside
    // Box11, and alertRows how the rows lie inside their container.
    struct Frames {
        BRect boxAlert, box11, topContainer, alertsContainer, status, box2, alertRows, topRows, alertsBar, topBar;
    };
    // Reads all ten frames under one lock, so they belong to the same layout and can be compared
    // with one another.
    auto frames = [&] {
        return RunLocked(form, [&] {
            Frames f;
            f.boxAlert = form->boxAlert->Frame();
            f.box11 = form->Box11->Frame();
            f.topContainer = form->clvTop->Container()->Frame();
            f.alertsContainer = form->clvAlerts->Container()->Frame();
            f.status = form->tvStatus->Frame();
            f.box2 = form->Box2->Frame();
            f.alertRows = form->clvAlerts->Frame();
            f.topRows = form->clvTop->Frame();
            f.alertsBar = form->clvAlerts->Container()->ScrollBar(B_VERTICAL)->Frame();
            f.topBar = form->clvTop->Container()->ScrollBar(B_HORIZONTAL)->Frame();
            return f;
        });
    };
    const Frames before = frames();
    // Different amounts for the two directions, so that width and height taken for each other
    // would show. The window becomes 1100 by 800.
    const float dw = 313, dh = 192;
    Resize(form, 787 + dw, 608 + dh);
    ASSERT_TRUE(WaitIdle(form));
    const Frames after = frames();
    // Moves the rectangle by dx, dy and enlarges it by w, h at the right and bottom. With 313, 0,
    // 0, 192 the status line's (1, 562, 790, 587) becomes (1, 754, 1103, 779).
    auto grown = [](BRect r, float w, float h, float dx, float dy) {
        return BRect(r.left + dx, r.top + dy, r.right + w + dx, r.bottom + h + dy);
    };
    EXPECT_EQ(after.alertsContainer, grown(before.alertsContainer, dw, dh, 0, 0));
    EXPECT_EQ(after.alertRows, grown(before.alertRows, dw, dh, 0, 0));
    // A vertical scroll bar keeps its width, so the extra width shows as a move of 313 to the
    // right while its height grows by 192.
    EXPECT_EQ(after.alertsBar, grown(before.alertsBar, 0, dh, dw, 0)) << "the scroll bar stays at the right";
    EXPECT_EQ(after.box11, grown(before.box11, 0, dh, 0, 0));
    EXPECT_EQ(after.topContainer, grown(before.topContainer, 0, dh, 0, 0));
    EXPECT_EQ(after.topRows, grown(before.topRows, 0, dh, 0, 0));
    EXPECT_EQ(after.topBar, grown(before.topBar, 0, 0, 0, dh)) << "the scroll bar stays at the bottom";
    // The hourly box keeps its size and moves down: its top goes from 290 to 482. Box11's bottom
    // goes from 280 to 472, so the gap of 10 between them remains.
    EXPECT_EQ(after.boxAlert, grown(before.boxAlert, 0, 0, 0, dh));
    EXPECT_EQ(after.status, grown(before.status, dw, 0, 0, dh));
    EXPECT_EQ(after.box2, grown(before.box2, dw, 0, 0, 0));
    // Nothing overlaps: the hourly box stays under Top Detections, the lists above the status line.
    EXPECT_LT(after.box11.bottom, after.boxAlert.top);
    // Both frames have form->View as parent, so the edges can be compared without converting them.
    EXPECT_LT(after.alertsContainer.bottom, after.status.top);
    // The view's height is 608 - 20 = 588 and the status line ends at 587, which leaves 1 pixel.
    // After the resize it is 780 - 779, so the distance must still be 1.
    EXPECT_EQ(RunLocked(form, [&] { return form->View->Bounds().bottom - form->tvStatus->Frame().bottom; }),
              608 - 20 - 587);
}

// Back at the specified size every pixel is where it was, and the window does not get smaller.
TEST_F(MainWindow, BackAtTheSpecifiedSizeEveryPixelIsWhereItWas)
{
    // Reads the whole window row by row into one list, with red, green and blue packed into one
    // number and alpha left out. At the starting size that is 788 * 609 = 479892 values.
    auto pixels = [&] {
        std::vector<uint32> all;
        BRect size = FrameSize(form);
        for (int32 y = 0; y <= int32(size.bottom); y++)
            for (int32 x = 0; x <= int32(size.right); x++) {
                rgb_color c = Pixel(form, x, y);
                all.push_back(uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue);
            }
        return all;
    };
    const std::vector<uint32> before = pixels();
    // Grows in both directions first, so that coming back has to undo every kind of following that
    // the controls use.
    Resize(form, 1400, 900);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(FrameSize(form), BRect(0, 0, 1400, 900));
    Resize(form, 787, 608);
    ASSERT_TRUE(WaitIdle(form));
    // Fatal because the comparison below indexes both lists by the length of the first; equal
    // window sizes give lists of equal length.
    ASSERT_EQ(FrameSize(form), BRect(0, 0, 787, 608));
    const std::vector<uint32> after = pixels();
    size_t differing = 0;
    // Counts the differences instead of stopping at the first, so a failure tells whether a few
    // pixels or a large area changed.
    for (size_t i = 0; i < before.size(); i++)
        differing += before[i] != after[i];
    EXPECT_EQ(differing, 0u);

    // Asks for less than the starting size in both directions; the bounds must stay at 787 by 608.
    Resize(form, 500, 400);
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(RunLocked(form, [&] { return form->Bounds(); }), BRect(0, 0, 787, 608));
}

TEST_F(MainWindow, EachBoundControlCallsItsHandlerOnce)
{
    // Window coordinates of a point inside a view.
    auto pointIn = [&](BView* view) {
        // Picks a point 5 pixels from the left edge at half height, in window coordinates as Click
        // takes them. For cbRefresh that is 110 + 5 = 115 across and 20 + 30 + 13 = 63 down.
        return RunLocked(form, [&] {
            BRect r = view->Bounds();
            BPoint p(r.left + 5, r.top + r.Height() / 2);
            return view->ConvertToScreen(p) - form->Frame().LeftTop();
        });
    };
    // A control to click and the exact entry that RecordingForm1 must add for it.
    struct Case {
        BView* view;
        std::string expected;
    };
    const Case cases[] = {
        {form->cboxTCP, "cboxTCPChecked false"},  {form->cboxUDP, "cboxUDPChecked true"},
        {form->cboxICMP, "cboxICMPChecked true"}, {form->cboxPortScans, "cboxPortScansChecked true"},
        {form->cbRefresh, "cbRefreshInvoked"},    {form->cbConnect, "cbConnectInvoked"},
    };
    // Grows by one entry per action and is compared as a whole each time. A handler called twice,
    // a wrong argument or an extra call from another control therefore fails at the action that
    // caused it.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Click(form, pointIn(c.view));
        ASSERT_TRUE(WaitIdle(form));
        expected.push_back(c.expected);
        EXPECT_EQ(form->Calls(), expected) << c.view->Name();
    }

    // Clicking and typing elsewhere calls nothing.
    for (BView* quiet : std::initializer_list<BView*>{form->tvStatus, form->tcServerName, form->boxAlert, form->Box11,
                                                      form->sb1, form->clvAlerts}) {
        Click(form, pointIn(quiet));
        ASSERT_TRUE(WaitIdle(form));
    }
    // Clicks the text view inside the control, not the control, so that the point is in the
    // editable part and the digits go there.
    Click(form, pointIn(form->tcRows->TextView()));
    TypeText(form, "25");
    ASSERT_TRUE(WaitIdle(form));
    // The list is unchanged although keys were typed in tcRows: they went to its inner text view,
    // and tcRowsKeyDown is reached only when the control's own KeyDown is called, as at the end of
    // this test.
    EXPECT_EQ(form->Calls(), expected);
    // Three characters of "100" and two typed digits make 5. Comparing the length keeps the check
    // independent of where the click put the caret.
    EXPECT_EQ(RunLocked(form, [&] { return std::string(form->tcRows->Text()).size(); }), 5u)
        << "the typed digits went into the field";

    // The menu items, chosen with the mouse: open the menu by its title, click the item.
    struct Choice {
        // Index of the menu in the main menu bar: 0 is File, 1 is Edit.
        int32 menu;
        BMenuItem* item;
        const char* expected;
    };
    for (const Choice& c : {Choice{0, form->mAbout, "mAboutInvoked"}, Choice{0, form->mQuit, "mQuitInvoked"},
                            Choice{1, form->mPrefs, "mPrefsInvoked"}}) {
        // The frame of a title is in the menu bar's coordinates. The bar starts at the window's
        // (0, 0), so no conversion is needed before the click.
        BRect title = RunLocked(form, [&] { return form->MainMenu->ItemAt(c.menu)->Frame(); });
        Click(form, BPoint(title.left + 5, title.top + 5));
        ASSERT_TRUE(WaitIdle(form));
        // Has to be worked out after the menu is open: the item's frame is relative to its menu,
        // and the menu has a place on the screen only while it is shown.
        BPoint at = RunLocked(form, [&] {
            BRect r = c.item->Frame();
            return c.item->Menu()->ConvertToScreen(BPoint(r.left + 5, r.top + r.Height() / 2)) -
                   form->Frame().LeftTop();
        });
        // The pointer goes to the item first, so that the menu can follow it there before the
        // button is pressed.
        MouseMove(form, at);
        Click(form, at);
        ASSERT_TRUE(WaitIdle(form));
        expected.push_back(c.expected);
        EXPECT_EQ(form->Calls(), expected) << c.expected;
    }

    // A key that reaches the control view itself.
    RunLockedVoid(form, [&] { form->tcRows->KeyDown("x", 1); });
    // Calling KeyDown on the control goes straight to its bound handler, with the bytes and the
    // count passed on unchanged.
    expected.push_back("tcRowsKeyDown x 1");
    EXPECT_EQ(form->Calls(), expected);
}

// Guards against a binding added by mistake: each event slot that the form does not use must still
// be null.
TEST_F(MainWindow, SlotsWithoutABindingStayEmpty)
{
    RunLockedVoid(form, [&] {
        // Generic because the controls are of different classes that each have these slots.
        // OnKeyDown is not among them, since tcRows has it bound; the callers check that slot
        // themselves.
        auto viewSlotsEmpty = [](auto* w) {
            return w->OnAllAttached == nullptr && w->OnAttachedToWindow == nullptr && w->OnAllDetached == nullptr &&
                   w->OnDetachedFromWindow == nullptr && w->OnDraw == nullptr && w->OnFrameMoved == nullptr &&
                   w->OnFrameResized == nullptr && w->OnKeyUp == nullptr && w->OnGotFocus == nullptr &&
                   w->OnLostFocus == nullptr && w->OnMouseDown == nullptr && w->OnMouseUp == nullptr &&
                   w->OnMouseMoved == nullptr && w->OnPulse == nullptr && w->OnTargetedByScrollView == nullptr &&
                   w->OnWindowActivated == nullptr && w->OnSetFont == nullptr;
        };
        EXPECT_TRUE(viewSlotsEmpty(form->tcRows));
        // Compares with the address of the member function, so a slot bound to some other handler
        // fails as well as an empty one.
        EXPECT_TRUE(form->tcRows->OnKeyDown == &TForm1::tcRowsKeyDown);
        EXPECT_TRUE(form->tcRows->OnChanged == nullptr);
        EXPECT_TRUE(viewSlotsEmpty(form->tcServerName) && form->tcServerName->OnKeyDown == nullptr &&
                    form->tcServerName->OnChanged == nullptr);
        for (auto* b : {form->boxAlert, form->Box11, form->Box2})
            EXPECT_TRUE(viewSlotsEmpty(b) && b->OnKeyDown == nullptr);
        for (auto* s : {form->sb1, form->sb2, form->sb3, form->sb4, form->sb5})
            EXPECT_TRUE(viewSlotsEmpty(s) && s->OnKeyDown == nullptr && s->OnReset == nullptr);
        EXPECT_TRUE(viewSlotsEmpty(form->tvStatus) && form->tvStatus->OnKeyDown == nullptr);
        for (auto* c : {form->cboxTCP, form->cboxUDP, form->cboxICMP, form->cboxPortScans})
            EXPECT_TRUE(viewSlotsEmpty(c) && c->OnKeyDown == nullptr);
        for (auto* b : {form->cbRefresh, form->cbConnect})
            EXPECT_TRUE(viewSlotsEmpty(b) && b->OnKeyDown == nullptr);
        for (auto* m : {form->mFile, form->mEdit})
            EXPECT_TRUE(viewSlotsEmpty(m) && m->OnKeyDown == nullptr && m->OnShown == nullptr);
    });
}

// The real handlers of this folder, with conn null as at start.
class MainWindowBehaviour : public ::testing::Test {
protected:
    // As in the other fixture, but with the real handlers in place: a click on Refresh here runs
    // TForm1's code.
    void SetUp() override
    {
        form = new Probe;
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
    }
    // Notes the status line when Refresh starts, then runs the real Refresh.
    class Probe : public TForm1 {
    public:
        // The text has to be noted before the base class runs, because the real Refresh writes to
        // the status line itself and would hide what the caller had put there.
        void cbRefreshInvoked() override
        {
            // Stored as a std::string, so the entry keeps its text when the status line changes
            // later.
            seenAtRefresh.push_back(tvStatus->Text());
            TForm1::cbRefreshInvoked();
        }
        // The two overridden loaders only count, which lets a test see whether Refresh got as far
        // as calling them without any query being run.
        void topDetections() override { loaders++; }
        void calculateHourly() override { loaders++; }
        std::vector<std::string> seenAtRefresh;
        int loaders = 0;
    };
    TestApp app;
    Probe* form = nullptr;
};

TEST_F(MainWindowBehaviour, RefreshBeforeConnectSaysNotConnectedAndChangesNothing)
{
    // conn is shared by all tests in the process. A connection left by an earlier one would send
    // Refresh down the other path, so the test stops here instead.
    ASSERT_EQ(conn, nullptr);
    BPoint refresh = RunLocked(
        form, [&] { return form->cbRefresh->ConvertToScreen(BPoint(20, 10)) - form->Frame().LeftTop(); });
    Click(form, refresh);
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        EXPECT_STREQ(form->tvStatus->Text(), "Not connected.");
        // Zero shows that Refresh returned before its loaders, not that they ran and found
        // nothing.
        EXPECT_EQ(form->loaders, 0);
        EXPECT_EQ(form->clvTop->CountItems(), 0);
        EXPECT_EQ(form->clvAlerts->CountItems(), 0);
        EXPECT_STREQ(form->boxAlert->Label(), "Alerts (Last 5 hours)");
        EXPECT_STREQ(form->sb1->Text(), "");
        EXPECT_EQ(form->sb1->CurrentValue(), 0);
    });
}

// Sends keys to the control directly and compares three effects of each: whether Refresh ran, what
// the status line shows and the exact text printed.
TEST_F(MainWindowBehaviour, EnterInLastRefreshesAndPrintsOneTraceLine)
{
    // One key event and its effects. An empty seenAtRefresh means that Refresh must not be called.
    struct Case {
        const char* bytes;
        int32 count;
        std::vector<std::string> seenAtRefresh;
        const char* status;
        const char* trace;
    };
    // Only the newline refreshes: the handler first shows "Refreshing.", then the real Refresh
    // replaces it with "Not connected.". The last case is one character of two UTF-8 bytes, which
    // must reach the trace whole with the count 2.
    const Case cases[] = {
        {"\n", 1, {"Refreshing."}, "Not connected.", "Bytes was \n and numb was 1 ok\n"},
        {"7", 1, {}, "", "Bytes was 7 and numb was 1 ok\n"},
        {"\xc3\xa9", 2, {}, "", "Bytes was \xc3\xa9 and numb was 2 ok\n"},
    };
    for (const Case& c : cases) {
        RunLockedVoid(form, [&] {
            // The window is shared by the cases, so the "Not connected." left by the first one
            // would otherwise fail the next, which expects no text.
            form->tvStatus->SetText("");
            form->seenAtRefresh.clear();
        });
        // Capture covers this one KeyDown and nothing else, so the output can be compared with the
        // whole trace line, not just searched for it.
        testing::internal::CaptureStdout();
        RunLockedVoid(form, [&] { form->tcRows->KeyDown(c.bytes, c.count); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace);
        RunLockedVoid(form, [&] {
            EXPECT_EQ(form->seenAtRefresh, c.seenAtRefresh);
            EXPECT_STREQ(form->tvStatus->Text(), c.status);
        });
    }
}

// Each loader, entered without a connection, runs nothing, shows nothing and prints
// nothing beyond what buildSQL shows and prints: the null check is in the step the
// three share.
TEST_F(MainWindowBehaviour, LoadersWithoutAConnectionRunNothing)
{
    ASSERT_EQ(conn, nullptr);
    // One loader with the status text it must leave and the start of what it must print. A
    // captureless lambda converts to the plain function pointer used here.
    struct Case {
        const char* loader;
        void (*load)(TForm1*);
        const char* status;
        const char* outStart;
    };
    // The qualified names TForm1::topDetections and TForm1::calculateHourly bypass the overrides
    // in Probe, which would only count. AddBigCLVItems has no override, so it is called plainly.
    const Case cases[] = {
        {"AddCLVItems", [](TForm1* f) { f->TForm1::topDetections(); }, "Compiling SQL for Top Detections", ""},
        {"calculateHourly", [](TForm1* f) { f->TForm1::calculateHourly(); }, "Compiling SQL for Hourly Detections", ""},
        {"AddBigCLVItems", [](TForm1* f) { f->AddBigCLVItems(f->clvAlerts); }, "Compiling SQL for TCP/IP",
         "The SQL was (SELECT"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        RunLockedVoid(form, [&] { c.load(form); });
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << c.loader;
        EXPECT_TRUE(out.starts_with(c.outStart)) << c.loader << ": " << out;
        // find returns the first " ok\n"; if it starts 4 characters before the end, it is also the
        // last one, so a second trace line would fail. A loader with no expected start must print
        // nothing at all.
        if (*c.outStart != '\0')
            EXPECT_EQ(out.find(" ok\n"), out.size() - 4) << c.loader << ": one trace line only: " << out;
        else
            EXPECT_EQ(out, "") << c.loader;
        RunLockedVoid(form, [&] {
            EXPECT_STREQ(form->tvStatus->Text(), c.status) << c.loader;
            EXPECT_EQ(form->clvTop->CountItems(), 0) << c.loader;
            EXPECT_EQ(form->clvAlerts->CountItems(), 0) << c.loader;
            EXPECT_STREQ(form->boxAlert->Label(), "Alerts (Last 5 hours)") << c.loader;
            // The first and the last bar stand for the five. A maximum still at 100 shows that no
            // result was used to rescale them.
            for (BStatusBar* bar : {(BStatusBar*)form->sb1, (BStatusBar*)form->sb5}) {
                EXPECT_STREQ(bar->Text(), "") << c.loader;
                EXPECT_STREQ(bar->TrailingText(), "") << c.loader;
                EXPECT_EQ(bar->MaxValue(), 100) << c.loader;
            }
        });
    }
}

// A row that counts its own deletion.
class CountedRow : public CLVEasyItem {
public:
    CountedRow() : CLVEasyItem(0, false, false, 20) { SetColumnContent(0, "row"); }
    // Counts destructor calls, so a row that is taken out of a list but not deleted is not
    // counted.
    ~CountedRow() override { released++; }
    // Shared by all rows and kept between tests, so a test sets it to 0 before the step it
    // measures. It is atomic so that rows may be deleted on another thread than the one that reads
    // it.
    static inline std::atomic<int> released{0};
};

TEST_F(MainWindowBehaviour, RefreshReleasesTheRowsItEmptiesAndEndsWithTheFailure)
{
    // A connection attempt where nothing listens: conn is set, every query then fails.
    setenv("PGCONNECT_TIMEOUT", "2", 1);
    // libpq takes the port from this variable when the connection names none, so the attempt goes
    // to a port where no server is expected.
    setenv("PGPORT", "1", 1);
    // Both streams are captured to keep the messages of the failed connection out of the test's
    // output; the text is read below and dropped.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    RunLockedVoid(form, [&] {
        form->serverConnect("127.0.0.1", "snort");
        for (int i = 0; i < 3; i++)
            form->clvTop->AddItem(new CountedRow);
        for (int i = 0; i < 4; i++)
            form->clvAlerts->AddItem(new CountedRow);
    });
    // libpq hands back a connection object even when connecting fails, so conn is set although no
    // query can work. This is what takes Refresh past the "Not connected." check.
    ASSERT_NE(conn, nullptr);
    // Set to 0 after the rows are added and just before Refresh, so that the count covers the
    // deletions made by Refresh alone.
    CountedRow::released = 0;
    RunLockedVoid(form, [&] { form->cbRefreshInvoked(); });
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // 3 rows from clvTop and 4 from clvAlerts. Fewer would mean that rows were dropped without
    // being deleted, more that one was deleted twice.
    EXPECT_EQ(CountedRow::released, 7);
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->clvTop->CountItems(), 0);
        EXPECT_EQ(form->clvAlerts->CountItems(), 0);
        EXPECT_EQ(form->loaders, 2); // topDetections and calculateHourly, as overridden here
        // The loaders that ran failed: the line says so instead of "Ready.".
        EXPECT_STREQ(form->tvStatus->Text(), "PGRES_FATAL_ERROR: no connection to the server");
        form->mQuitInvoked(); // closes the connection for the next tests
    });
    // The other tests of this fixture start by requiring conn to be null, so the handler must
    // clear it and not just close the connection.
    EXPECT_EQ(conn, nullptr);
    // The environment belongs to the whole process, and a later connection would otherwise pick up
    // the same port.
    unsetenv("PGPORT");
}

TEST_F(MainWindowBehaviour, CheckBoxesChangeNothingUntilTheNextRefresh)
{
    // One box is switched on and the other off, since UDP starts at 0 and TCP at 1; both
    // directions must leave the lists and the status line alone.
    for (BCheckBox* box : {(BCheckBox*)form->cboxUDP, (BCheckBox*)form->cboxTCP}) {
        BPoint p = RunLocked(form, [&] { return box->ConvertToScreen(BPoint(5, 8)) - form->Frame().LeftTop(); });
        Click(form, p);
        ASSERT_TRUE(WaitIdle(form));
    }
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->cboxUDP->Value(), 1);
        EXPECT_EQ(form->cboxTCP->Value(), 0);
        EXPECT_STREQ(form->tvStatus->Text(), "");
        // No loader ran, so the new values take effect only when something calls Refresh.
        EXPECT_EQ(form->loaders, 0);
    });
}

} // namespace

// Tab walks the controls that take the keyboard, each showing the blue focus mark while it has the focus;
// boxes and status bars do nothing with keys and take no Tab stop.
TEST_F(MainWindow, EveryTabStopShowsTheFocus)
{
    // Counts the pixels in the focus colour within the view's area. The colour has to match
    // exactly, so a blended or differently shaded edge does not count.
    auto focusBlueIn = [&](BView* view) {
        BRect r = RunLocked(form, [&] {
            // For a column list the search covers its container, so that a mark drawn on the
            // border around the rows is found as well.
            BView* shown = view->Parent() != nullptr && dynamic_cast<ColumnListView*>(view) != nullptr
                               ? static_cast<BView*>(static_cast<ColumnListView*>(view)->Container())
                               : view;
            return shown->ConvertToScreen(shown->Bounds()).OffsetByCopy(-form->Frame().left, -form->Frame().top);
        });
        int blue = 0;
        for (int32 y = int32(r.top); y <= int32(r.bottom); y++)
            for (int32 x = int32(r.left); x <= int32(r.right); x++) {
                rgb_color c = Pixel(form, x, y);
                blue += c.red == 0 && c.green == 0 && c.blue == 229;
            }
        return blue;
    };
    std::vector<std::string> stops;
    // Eleven stops and one more press: the twelfth must be back at clvTop, which shows that the
    // walk closes into a circle.
    for (int i = 0; i < 12; i++) {
        Key(form, B_TAB);
        ASSERT_TRUE(WaitIdle(form));
        BView* focus = RunLocked(form, [&] { return form->CurrentFocus(); });
        // Fatal because the next step asks the focused view for its parent.
        ASSERT_NE(focus, nullptr);
        // A text control's own text view holds the focus for it.
        BView* control = RunLocked(form, [&] {
            // Maps the inner text view of tcRows or tcServerName to the control that has the name.
            // tvStatus is a text view too, but its parent is no text control, so it stands for
            // itself.
            return focus->Parent() != nullptr && dynamic_cast<BTextControl*>(focus->Parent()) != nullptr
                       ? focus->Parent()
                       : focus;
        });
        std::string name = RunLocked(form, [&] {
            // The two lists are told apart by pointer, as they have no name to report; a view with
            // a name is reported by that name.
            return std::string(control->Name()[0] != 0   ? control->Name()
                               : control == form->clvTop ? "clvTop"
                                                         : "clvAlerts");
        });
        stops.push_back(name);
        EXPECT_GT(focusBlueIn(control), 0) << name << " shows no focus";
    }
    // Named controls come in the same relative order as in Controls(), and the lists stand where
    // their parents put them: clvTop first, from Box11, and clvAlerts last.
    const std::vector<std::string> expected = {"clvTop",        "cboxTCP",      "cboxUDP",   "cboxICMP",
                                               "cboxPortScans", "tcRows",       "cbRefresh", "cbConnect",
                                               "tvStatus",      "tcServerName", "clvAlerts", "clvTop"};
    EXPECT_EQ(stops, expected);
    // The boxes and bars keep the flags they are given.
    RunLockedVoid(form, [&] { EXPECT_EQ(form->boxAlert->Flags() & B_NAVIGABLE, uint32(B_NAVIGABLE)); });
}
