// BPopUpMenu on the headless display: where it opens, how the pointer and the keys walk it, what
// invokes an item and what closes it without invoking anything, and where the message goes.
#include "ControlsFixture.h"

#include <Button.h>
#include <Handler.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <atomic>

using namespace controls_test;

namespace {

// A handler of the window's looper that counts what reaches it.
class Catcher : public BHandler {
public:
    Catcher() : BHandler("catcher") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kFired)
            caught++;
        else
            BHandler::MessageReceived(message);
    }
    // Atomic because the window's thread counts while the test's thread reads it without taking
    // the lock.
    std::atomic<int> caught{0};
};

// The menu belongs to the fixture rather than to a view or an item, and each test opens it with Go
// as often as it needs.
class PopUpMenuTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            // Lies from row 150 down, clear of a menu opened at (40, 30), so a click on its centre
            // counts as a click elsewhere.
            underneath = new BButton(BRect(10, 150, 100, 175), "under", "Under", new BMessage(kOther));
            panel->AddChild(underneath);
            menu = new BPopUpMenu("context");
            menu->AddItem(new BMenuItem("Open", Named("Open")));
            disabled = new BMenuItem("Print", Named("Print"));
            disabled->SetEnabled(false);
            menu->AddItem(disabled);
            menu->AddSeparatorItem();
            menu->AddItem(new BMenuItem("Copy", Named("Copy")));
        });
    }
    void TearDown() override
    {
        // Done under the lock and before the base class tears down its part. The pointer is null
        // when a test has already deleted the menu, and deleting null does nothing.
        Locked([&] { delete menu; });
        ControlsTest::TearDown();
    }
    // Opens the menu at a point of the window.
    void Go(BPoint where, bool selectFirst = false)
    {
        // BPopUpMenu::Go takes a point on the screen, so the window's point is converted under the
        // same lock.
        ASSERT_EQ(Locked([&] { return menu->Go(window, window->ConvertToScreen(where), selectFirst); }), B_OK);
        Idle();
    }
    bool IsOpen()
    {
        return Locked([&] { return menu->IsOpen(); });
    }
    BRect MenuFrame()
    {
        return Locked([&] { return menu->ConvertToWindow(menu->Bounds()); });
    }
    BPoint ItemPoint(const char* label)
    {
        BRect r = Locked([&] { return menu->ConvertToWindow(menu->FindItem(label)->Frame()); });
        return BPoint(r.left + 20, (r.top + r.bottom) / 2);
    }
    std::string Selected()
    {
        // Copies the label while the lock is held; an empty string means that nothing is
        // highlighted.
        return Locked([&] { return std::string(menu->SelectedItem() ? menu->SelectedItem()->Label() : ""); });
    }
    // Two turns: the close, then the finishing message it posts.
    void Settle()
    {
        Idle();
        Idle();
    }

    BPopUpMenu* menu = nullptr;
    BMenuItem* disabled = nullptr;
    BButton* underneath = nullptr;
};

TEST_F(PopUpMenuTest, OpensAtThePointAndStaysInsideTheWindowNearAnEdge)
{
    Go(BPoint(40, 30));
    ASSERT_TRUE(IsOpen());
    BRect frame = MenuFrame();
    EXPECT_FLOAT_EQ(frame.left, 40);
    EXPECT_FLOAT_EQ(frame.top, 30);
    // Samples one pixel in the menu's leftmost column, level with the first item, and expects
    // anything but the panel's grey.
    EXPECT_FALSE(Near(Pixel(window, int32(frame.left), int32(ItemPoint("Open").y)), B_PANEL_GREY))
        << "the menu's border is drawn over the panel";
    Locked([&] { menu->Close(); });
    Settle();
    ASSERT_FALSE(IsOpen());

    // Near the lower right corner it opens to the left of and above the point, inside the window.
    const BRect bounds = Locked([&] { return window->Bounds(); });
    // Five pixels from both edges leave no room to the right or below, so the menu has to turn
    // over in both directions.
    const BPoint corner(bounds.right - 5, bounds.bottom - 5);
    Go(corner);
    frame = MenuFrame();
    EXPECT_LE(frame.right, bounds.right);
    EXPECT_LE(frame.bottom, bounds.bottom);
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    // Stricter than the bounds checks above: a menu merely pushed back inside the window would
    // pass those but not end exactly at the point.
    EXPECT_FLOAT_EQ(frame.right, corner.x) << "its right edge at the point";
    EXPECT_FLOAT_EQ(frame.bottom, corner.y) << "its bottom edge at the point";
}

TEST_F(PopUpMenuTest, HoverHighlightsAndAClickInvokes)
{
    Go(BPoint(40, 30));
    MouseMove(window, ItemPoint("Copy"));
    Idle();
    EXPECT_EQ(Selected(), "Copy");
    MouseMove(window, ItemPoint("Open"));
    Idle();
    EXPECT_EQ(Selected(), "Open");
    // Open is highlighted at this moment, so getting Copy shows that the click's own position
    // decides.
    Click(window, ItemPoint("Copy"));
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(), std::vector<std::string>{"Copy"});
    EXPECT_EQ(Count(kOther), 0u);
}

TEST_F(PopUpMenuTest, ArrowsSkipWhatCannotBeChosenAndEnterInvokes)
{
    Go(BPoint(40, 30), true);
    EXPECT_EQ(Selected(), "Open") << "opened from the keyboard, its first item is highlighted";
    Key(window, B_DOWN_ARROW);
    Idle();
    EXPECT_EQ(Selected(), "Copy") << "the disabled item and the separator are skipped";
    Key(window, B_DOWN_ARROW);
    Idle();
    EXPECT_EQ(Selected(), "Open") << "and the walk wraps";
    // Up from Open, the first item, wraps back to Copy, the last one that can be chosen. Enter
    // follows without an Idle and must act on that new highlight.
    Key(window, B_UP_ARROW);
    Key(window, B_ENTER);
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(), std::vector<std::string>{"Copy"});
}

TEST_F(PopUpMenuTest, EscapeAClickElsewhereAndADisabledItemInvokeNothing)
{
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Escape", [this] { Key(window, B_ESCAPE); }},
        {"a click elsewhere", [this] { Click(window, Centre(underneath)); }},
        {"a secondary click elsewhere", [this] { Click(window, Centre(underneath), B_SECONDARY_MOUSE_BUTTON); }},
    };
    // The menu is opened anew for each way of closing it. Nothing resets the names and counts in
    // between, so they have to stay empty through all three turns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Go(BPoint(40, 30));
        // Highlights an item first, so that a close which invoked the highlighted item would show
        // up in Names().
        MouseMove(window, ItemPoint("Open"));
        c.act();
        Settle();
        EXPECT_FALSE(IsOpen());
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(Count(kOther), 0u) << "the click that closes the menu goes no further";
    }
    // A disabled item does nothing and leaves the menu open.
    Go(BPoint(40, 30));
    Click(window, ItemPoint("Print"));
    Settle();
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(Names().empty());
    // The disabled item left the menu open, so it has to be closed before the button can get a
    // click.
    Key(window, B_ESCAPE);
    Settle();
    // Once closed, the window has its clicks and keys again.
    Click(window, Centre(underneath));
    Idle();
    EXPECT_EQ(Count(kOther), 1u);
}

TEST_F(PopUpMenuTest, TheMessageReachesTheItemsTarget)
{
    auto* catcher = new Catcher;
    Locked([&] {
        // The handler joins the window's looper before it becomes a target, because a message can
        // only be delivered to a handler that has a looper.
        window->AddHandler(catcher);
        menu->FindItem("Open")->SetTarget(catcher);
    });
    Go(BPoint(40, 30), true);
    Key(window, B_ENTER);
    Settle();
    EXPECT_EQ(catcher->caught.load(), 1);
    EXPECT_TRUE(Names().empty()) << "an item with a target of its own speaks to it, not to the window";
    // Taken out of the looper before it is deleted, so the looper keeps no pointer to it.
    Locked([&] {
        window->RemoveHandler(catcher);
        delete catcher;
    });
}

TEST_F(PopUpMenuTest, AutoDestructingMenuGoesAfterItsChoiceAndWithItsWindow)
{
    // Chosen: the menu invokes the item, then deletes itself.
    auto* once = new BPopUpMenu("once");
    once->AddItem(new BMenuItem("Open", Named("Open")));
    // From here the menu disposes of itself, so the test neither deletes it nor touches it once
    // the choice has settled.
    once->SetAsyncAutoDestruct(true);
    ASSERT_EQ(Locked([&] { return once->Go(window, window->ConvertToScreen(BPoint(40, 30)), true); }), B_OK);
    Idle();
    Key(window, B_ENTER);
    Settle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Open"});
    // Left open as its window closes: it goes with the window (the sanitizers see a leak or a second
    // delete otherwise).
    auto* left = new BPopUpMenu("left");
    left->AddItem(new BMenuItem("Open", Named("Open")));
    left->SetAsyncAutoDestruct(true);
    ASSERT_EQ(Locked([&] { return left->Go(window, window->ConvertToScreen(BPoint(40, 30))); }), B_OK);
    Idle();
    // Two refusals: no window is a bad value, and a menu that is already open is busy. The second
    // leaves the menu open for the end of the test.
    EXPECT_EQ(Locked([&] { return menu->Go(nullptr, BPoint(0, 0)); }), B_BAD_VALUE);
    EXPECT_EQ(Locked([&] { return left->Go(window, BPoint(0, 0)); }), B_BUSY);
}

TEST_F(PopUpMenuTest, DeletingAnOpenMenuLetsTheWindowGo)
{
    Go(BPoint(40, 30));
    Locked([&] {
        delete menu;
        // Keeps TearDown from deleting the menu a second time.
        menu = nullptr;
    });
    Idle();
    Click(window, Centre(underneath));
    Key(window, B_ESCAPE);
    Idle();
    EXPECT_EQ(Count(kOther), 1u) << "the window has its clicks again";
}

} // namespace
