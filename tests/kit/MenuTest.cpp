/*
 * Drives a menu bar with simulated mouse and key input and checks which menu opens, which item is
 * highlighted, what is invoked and what gets through to the window behind. SetUp builds the bar,
 * its two menus and a button below it; a test then sends input, waits for the looper with Idle and
 * reads the kit's objects under Locked. An invoked item shows up by name in Names(), a press of
 * the button in Count(kOther). After input that closes a menu or invokes an item, the tests wait
 * two idle turns before they look.
 */
#include "ControlsFixture.h"

#include <Button.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TextControl.h>

using namespace controls_test;

namespace {

// Counts the calls of Show and passes them on to BMenu, so the menu still opens as usual. The
// counter is plain, so the tests read it under Locked.
class ProbeMenu : public BMenu {
public:
    using BMenu::BMenu;
    void Show() override
    {
        shown++;
        BMenu::Show();
    }
    int shown = 0;
};

class MenuTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            // Leaves rows 0 to 19 of the window to the bar, whose frame is 20 pixels high because
            // a BRect includes its last row.
            panel->MoveTo(0, 20);
            panel->ResizeBy(0, -20);
            bar = new BMenuBar(BRect(0, 0, 399, 19), "bar");
            file = new ProbeMenu("File");
            // The order matters to the tests: About is 0, Print 1, Grid 2, the separator 3 and
            // Quit 4.
            file->AddItem(new BMenuItem("About", Named("About")));
            disabled = new BMenuItem("Print", Named("Print"));
            disabled->SetEnabled(false);
            file->AddItem(disabled);
            marked = new BMenuItem("Grid", Named("Grid"));
            marked->SetMarked(true);
            file->AddItem(marked);
            file->AddSeparatorItem();
            file->AddItem(new BMenuItem("Quit", Named("Quit"), 'q'));
            bar->AddItem(file);
            auto* edit = new BMenu("Edit");
            edit->AddItem(new BMenuItem("Preferences", Named("Preferences")));
            bar->AddItem(edit);
            window->AddChild(bar);
            // Lets the window find the shortcuts of this bar's items while no menu is open.
            window->SetKeyMenuBar(bar);
            // Its message is kOther, so a count above 0 tells that a click meant for the menus
            // came through to the panel.
            underneath = new BButton(BRect(10, 40, 100, 65), "under", "Under", new BMessage(kOther));
            panel->AddChild(underneath);
        });
    }
    // The frame is read afresh at each call, because tests add and remove items of the bar: index
    // 2 exists only once Help is added, and index 0 is Edit once File is gone.
    BPoint Title(int32 index)
    {
        BRect r = Locked([&] { return bar->ConvertToWindow(bar->ItemAt(index)->Frame()); });
        return BPoint(r.left + 8, (r.top + r.bottom) / 2);
    }
    // An item of the open menu, in window coordinates.
    BPoint ItemPoint(BMenuItem* item)
    {
        // The item's menu does the conversion, so the menu has to be open and placed first;
        // callers click the title and wait for Idle before they ask.
        BRect r = Locked([&] { return item->Menu()->ConvertToWindow(item->Frame()); });
        return BPoint(r.left + 30, (r.top + r.bottom) / 2);
    }
    BMenuItem* FileItem(const char* label)
    {
        return Locked([&] { return file->FindItem(label); });
    }
    // Asks whether the bar is tracking, not which menu is down; OpenedMenu() answers that.
    bool Open()
    {
        return Locked([&] { return bar->IsTracking(); });
    }

    BMenuBar* bar = nullptr;
    // Belongs to its item in the bar. Deleting that item takes this menu and its items along,
    // after which file, disabled and marked must not be used.
    ProbeMenu* file = nullptr;
    BMenuItem* disabled = nullptr;
    BMenuItem* marked = nullptr;
    BButton* underneath = nullptr;
};

TEST_F(MenuTest, BarFitsItsItemsInARow)
{
    // Height and width are differences of edges: rows 0 to 19 give 19, columns 0 to 399 give 399.
    EXPECT_FLOAT_EQ(Locked([&] { return bar->Bounds().Height(); }), 19) << "20 pixels high";
    EXPECT_FLOAT_EQ(Locked([&] { return bar->Bounds().Width(); }), 399);
    BRect a = Locked([&] { return bar->ItemAt(0)->Frame(); });
    BRect b = Locked([&] { return bar->ItemAt(1)->Frame(); });
    EXPECT_GT(b.left, a.right);
    EXPECT_EQ(a.top, b.top);
}

TEST_F(MenuTest, ClickOpensPointerTracksClickInvokes)
{
    Click(window, Title(0));
    Idle();
    ASSERT_TRUE(Open()) << "the menu stays open after a click on its title";
    EXPECT_EQ(Locked([&] { return file->shown; }), 1) << "Show is called as the menu opens";
    EXPECT_EQ(Locked([&] { return window->fMenusBeginning; }), 1);
    EXPECT_EQ(Locked([&] { return bar->OpenedMenu(); }), file);

    BMenuItem* about = FileItem("About");
    // No button is held here; the earlier click keeps the menu open and the highlight follows the
    // bare pointer.
    MouseMove(window, ItemPoint(about));
    Idle();
    EXPECT_EQ(Locked([&] { return file->SelectedItem(); }), about);
    BMenuItem* quit = FileItem("Quit");
    MouseMove(window, ItemPoint(quit));
    Idle();
    EXPECT_EQ(Locked([&] { return file->SelectedItem(); }), quit);

    Click(window, ItemPoint(about));
    Idle();
    Idle();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Names(), std::vector<std::string>{"About"});
    EXPECT_EQ(Locked([&] { return window->fMenusEnded; }), 1);
    EXPECT_EQ(Count(kOther), 0u);
}

TEST_F(MenuTest, PressDragReleaseChooses)
{
    MouseMove(window, Title(0));
    // Only the press is sent, so the menu opens on it; the release over Grid is what chooses.
    MouseDown(window, Title(0));
    Idle(); // the menu is open and placed
    BPoint grid = ItemPoint(FileItem("Grid"));
    MouseMove(window, grid);
    MouseUp(window, grid);
    Idle();
    Idle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Grid"});
}

TEST_F(MenuTest, DisabledItemIsInertAndSkippedByKeys)
{
    Click(window, Title(0));
    Idle();
    Click(window, ItemPoint(disabled));
    Idle();
    EXPECT_TRUE(Open()) << "a disabled item does nothing";
    EXPECT_TRUE(Names().empty());

    // Down, Down: About, then Grid (Print is skipped); Enter chooses.
    MouseMove(window, BPoint(300, 150));
    // The pointer was first moved to (300, 150), off the menu, so the keys and not the hovering
    // decide what is highlighted.
    Key(window, B_DOWN_ARROW);
    Key(window, B_DOWN_ARROW);
    Idle();
    EXPECT_EQ(Locked([&] { return file->SelectedItem(); }), marked);
    Key(window, B_ENTER);
    Idle();
    Idle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Grid"});
    EXPECT_FALSE(Open());
}

TEST_F(MenuTest, ArrowsMoveAcrossTheBar)
{
    Click(window, Title(0));
    Key(window, B_RIGHT_ARROW);
    Idle();
    BMenu* edit = Locked([&] { return bar->SubmenuAt(1); });
    EXPECT_EQ(Locked([&] { return bar->OpenedMenu(); }), edit);
    // Moving to the next menu highlights its first item at once, so Enter alone invokes
    // Preferences.
    EXPECT_EQ(Locked([&] { return edit->SelectedItem(); }), Locked([&] { return edit->ItemAt(0); }));
    Key(window, B_ENTER);
    Idle();
    Idle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Preferences"});
}

TEST_F(MenuTest, EscapeAndClickOutsideClose)
{
    Click(window, Title(0));
    Key(window, B_ESCAPE);
    Idle();
    Idle();
    EXPECT_FALSE(Open());
    // The end is reported to the window even though nothing was chosen.
    EXPECT_EQ(Locked([&] { return window->fMenusEnded; }), 1);

    // A click outside closes the menu and goes no further.
    Click(window, Title(1));
    Idle();
    ASSERT_TRUE(Open());
    // The button spans x 10 to 100 and, with the panel 20 down, y 60 to 85 in the window. The
    // clicks go to (97, 82), which has to be on the button but outside the open Edit menu.
    BRect under = InWindow(underneath);
    Click(window, BPoint(under.right - 3, under.bottom - 3));
    Idle();
    Idle();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Count(kOther), 0u);
    EXPECT_TRUE(Names().empty());
    // Once closed, the window is the window again.
    Click(window, BPoint(under.right - 3, under.bottom - 3));
    Idle();
    EXPECT_EQ(Count(kOther), 1u);
    // File and then Edit make two openings, each matched by one end; the last click on the button
    // adds none.
    EXPECT_EQ(Locked([&] { return window->fMenusBeginning; }), 2);
    EXPECT_EQ(Locked([&] { return window->fMenusEnded; }), 2);
}

TEST_F(MenuTest, MarkedItemShowsAMark)
{
    Click(window, Title(0));
    Idle();
    // Counts dark pixels in the leftmost 18 columns over the item's full height. The label has to
    // start to the right of them, which the 0 expected for About confirms.
    auto markPixels = [&](BMenuItem* item) {
        BRect r = Locked([&] { return item->Menu()->ConvertToWindow(item->Frame()); });
        int dark = 0;
        for (int y = int(r.top); y <= int(r.bottom); y++)
            for (int x = int(r.left); x < int(r.left) + 18; x++)
                dark += IsDark(Pixel(window, x, y));
        return dark;
    };
    EXPECT_GT(markPixels(marked), 6);
    EXPECT_EQ(markPixels(FileItem("About")), 0);
    // The disabled label is grey: no black in it.
    BRect r = Locked([&] { return disabled->Menu()->ConvertToWindow(disabled->Frame()); });
    int black = 0;
    for (int y = int(r.top); y <= int(r.bottom); y++)
        for (int x = int(r.left); x <= int(r.right); x++)
            black += IsDark(Pixel(window, x, y));
    EXPECT_EQ(black, 0);
}

TEST_F(MenuTest, ShortcutsGoThroughTheKeyMenuBar)
{
    // No menu is opened before the key, so the item is found through the key menu bar alone.
    Key(window, 'q', B_COMMAND_KEY | B_CONTROL_KEY);
    Idle();
    Idle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Quit"});
    // FileItem takes Locked again inside this one, which works because a looper's lock may be
    // nested by the thread holding it.
    Locked([&] { FileItem("Quit")->SetEnabled(false); });
    Key(window, 'q', B_COMMAND_KEY | B_CONTROL_KEY);
    Idle();
    Idle();
    // Names() still holds the Quit of the first key press, so an unchanged size of 1 means the
    // second invoked nothing.
    EXPECT_EQ(Names().size(), 1u) << "a disabled item's shortcut does nothing";
}

TEST_F(MenuTest, OpeningAMenuIsNoFocusChangeOfATextField)
{
    BTextControl* field = nullptr;
    Locked([&] {
        field = new BTextControl(BRect(120, 40, 300, 59), "field", "Rows", "100", new BMessage(kOther));
        // The field's message is also kOther. A text control sends it when it loses the focus with
        // changed text, so a count of 0 after the menu has closed shows the focus never left.
        panel->AddChild(field);
        field->MakeFocus(true);
    });
    TypeText(window, "5");
    Click(window, Title(0));
    Key(window, B_ESCAPE);
    Idle();
    Idle();
    EXPECT_EQ(Count(kOther), 0u) << "the field was not left";
    EXPECT_TRUE(Locked([&] { return field->TextView()->IsFocus(); }));
    TypeText(window, "6");
    Idle();
    // The 5 replaced the whole 100 and the 6 went in behind it, so the insertion point survived
    // the menu too.
    EXPECT_STREQ(Locked([&] { return std::string(field->Text()); }).c_str(), "56");
}

TEST_F(MenuTest, WindowMayCloseWhileAMenuIsOpen)
{
    Click(window, Title(0));
    Idle();
    ASSERT_TRUE(Open());
    // TestApp's end quits the window with the menu open; the menus belong to
    // their items, not to the views being deleted.
}

TEST_F(MenuTest, ItemOfTheBarItselfInvokesOnRelease)
{
    // Help has no submenu, so its title acts as an item: the click invokes it, and the window
    // still gets one end of menus.
    Locked([&] { bar->AddItem(new BMenuItem("Help", Named("Help"))); });
    Click(window, Title(2));
    Idle();
    Idle();
    EXPECT_EQ(Names(), std::vector<std::string>{"Help"});
    EXPECT_FALSE(Open());
    EXPECT_EQ(Locked([&] { return window->fMenusEnded; }), 1);
}

TEST_F(MenuTest, DeletingTheOpenMenuClosesIt)
{
    Click(window, Title(0));
    Idle();
    ASSERT_EQ(Locked([&] { return bar->OpenedMenu(); }), file);
    // RemoveItem hands the item to the caller, and deleting it deletes the open File menu. The
    // cast picks the overload taking an index, since a plain 0 could also be a null pointer.
    Locked([&] { delete bar->RemoveItem(int32(0)); });
    EXPECT_EQ(Locked([&] { return bar->OpenedMenu(); }), nullptr);
    Key(window, B_ESCAPE);
    Idle();
    Idle();
    EXPECT_FALSE(Open());
    Click(window, Title(0)); // now the Edit menu
    Idle();
    EXPECT_EQ(Locked([&] { return bar->OpenedMenu(); }), Locked([&] { return bar->SubmenuAt(0); }));
}

TEST_F(MenuTest, ItemsAndMenusAnswerTheirState)
{
    Locked([&] {
        EXPECT_EQ(file->CountItems(), 5);
        EXPECT_TRUE(file->ItemAt(3)->IsSeparator());
        EXPECT_EQ(file->FindMarked(), marked);
        EXPECT_FALSE(disabled->IsEnabled());
        EXPECT_EQ(marked->Menu(), file);
        EXPECT_EQ(file->Supermenu(), bar);
        uint32 mods = 0;
        EXPECT_EQ(FileItem("Quit")->Shortcut(&mods), 'q');
        EXPECT_TRUE(mods & B_COMMAND_KEY);
        // Disabling the menu overrides the item's own state without changing it: marked is enabled
        // again with its menu.
        file->SetEnabled(false);
        EXPECT_FALSE(marked->IsEnabled()) << "a disabled menu disables its items";
        file->SetEnabled(true);
        // A removed item has no menu and belongs to the caller, hence the delete below.
        BMenuItem* removed = file->RemoveItem(int32(0));
        EXPECT_STREQ(removed->Label(), "About");
        EXPECT_EQ(removed->Menu(), nullptr);
        delete removed;
    });
}

} // namespace
