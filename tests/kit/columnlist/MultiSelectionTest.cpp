// Many rows selected in a column list on the headless display: Shift and Ctrl
// with clicks and arrows, Ctrl+A, the row Enter and a double click open, the
// selection kept through a sort, and Ctrl+C of every selected row in the
// list's order, safe for a spreadsheet, on both the clipboard and the primary
// selection.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <Clipboard.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

using Rows = std::vector<int32>;

// Shows a real window with a column list on the headless display and drives it with simulated
// clicks and keys. Input is posted first, then WaitIdle lets the window handle it, and after that
// the state is read back through RunLocked. Tests call Build once with the selection type they
// need, and TearDown closes the window.
struct MultiFixture : ::testing::Test {
    TestApp app;
    BWindow* window = nullptr;
    ColumnListView* list = nullptr;
    CLVContainerView* container = nullptr;
    // The fixture owns the rows and the list holds plain pointers to them. TearDown waits until
    // the window is gone before the members are destroyed, so the list never outlives its rows.
    std::vector<std::unique_ptr<CLVEasyItem>> rows;

    // Rows "row i" / "(i * 7) % 13" in a list of the given type.
    void Build(list_view_type type, int32 count)
    {
        window = new BWindow(BRect(100, 100, 459, 339), "List", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        list = new ColumnListView(BRect(10, 10, 309, 209), &container, nullptr, B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, type, true, true, true, true,
                                  B_FANCY_BORDER, be_plain_font);
        list->AddColumn(new CLVColumn("Name", 120, CLV_SORT_KEYABLE, 40));
        list->AddColumn(new CLVColumn("Count", 60, CLV_SORT_KEYABLE, 20));
        list->SetSortFunction(CLVEasyItem::CompareItems);
        for (int32 i = 0; i < count; ++i) {
            auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
            row->SetColumnContent(0, ("row " + std::to_string(i)).c_str());
            // For rows 0 to 5 this gives 0, 7, 1, 8, 2, 9, so sorting by Count really reorders the
            // rows. Values repeat from row 13 on.
            row->SetColumnContent(1, std::to_string((i * 7) % 13).c_str());
            list->AddItem(row.get());
            rows.push_back(std::move(row));
        }
        window->AddChild(container);
        window->Show();
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(WaitIdle(window));
        // Without the focus the list would not get the key presses that the tests send to the
        // window.
        RunLocked(window, [&] { list->MakeFocus(); });
    }
    void TearDown() override
    {
        // The window is null if a test failed before building it, and may already have closed.
        if (window != nullptr && IsAlive(window)) {
            window->PostMessage(B_QUIT_REQUESTED);
            EXPECT_TRUE(WaitGone(window));
        }
    }
    // Gives a point inside the row in window coordinates, as Click expects. It depends on the
    // scroll position, so ask again after anything that scrolls.
    BPoint RowPoint(int32 index)
    {
        return RunLocked(window, [&] {
            BRect frame = list->ItemFrame(index);
            return list->ConvertToWindow(BPoint(30, frame.top + 5));
        });
    }
    Rows Selection()
    {
        return RunLocked(window, [&] {
            Rows out;
            // CurrentSelection(n) gives the index of the n-th selected row and a negative value
            // past the last one, which ends the loop.
            for (int32 n = 0; list->CurrentSelection(n) >= 0; ++n)
                out.push_back(list->CurrentSelection(n));
            return out;
        });
    }
    void ClickWith(int32 row, uint32 mods)
    {
        SetModifiers(mods);
        Click(window, RowPoint(row));
        // The modifiers are global to the display, so they are cleared here lest the next click
        // inherit them.
        SetModifiers(0);
        ASSERT_TRUE(WaitIdle(window));
    }
};

constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

// The steps form one sequence: each starts from the selection, anchor and focus row that the one
// before left behind, so inserting or moving a step changes what later ones must expect.
TEST_F(MultiFixture, ClicksAndKeysSelectManyRows)
{
    Build(B_MULTIPLE_SELECTION_LIST, 30);
    struct Step {
        const char* what;
        int32 row; // clicked row, or -1 for a key
        char key;
        uint32 mods;
        Rows expected;
    };
    // A Ctrl click moves anchor and focus even when it deselects. After Ctrl removes row 1,
    // Shift+Down therefore goes from 1 to 2 and selects {1, 2}, dropping row 7. Shift with a key
    // or click replaces the selection by the range from the anchor, while a plain arrow moves on
    // from the focus row: 6 becomes 7.
    const Step steps[] = {
        {"click", 2, 0, 0, {2}},
        {"shift click extends", 5, 0, B_SHIFT_KEY, {2, 3, 4, 5}},
        {"shift click again moves the end from the anchor", 1, 0, B_SHIFT_KEY, {1, 2}},
        {"ctrl click adds", 7, 0, kCtrl, {1, 2, 7}},
        {"ctrl click removes", 1, 0, kCtrl, {2, 7}},
        {"shift down from the focus row", -1, B_DOWN_ARROW, B_SHIFT_KEY, {1, 2}},
        {"a click selects one", 5, 0, 0, {5}},
        {"shift down", -1, B_DOWN_ARROW, B_SHIFT_KEY, {5, 6}},
        {"shift down again", -1, B_DOWN_ARROW, B_SHIFT_KEY, {5, 6, 7}},
        {"shift up shrinks", -1, B_UP_ARROW, B_SHIFT_KEY, {5, 6}},
        {"down alone selects one", -1, B_DOWN_ARROW, 0, {7}},
        {"shift end", -1, B_END, B_SHIFT_KEY, {7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                               19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"home", -1, B_HOME, 0, {0}},
        {"ctrl a", -1, 'a', kCtrl, {}},
    };
    for (const Step& step : steps) {
        if (step.row >= 0)
            ClickWith(step.row, step.mods);
        else {
            Key(window, step.key, step.mods);
            ASSERT_TRUE(WaitIdle(window));
        }
        Rows expected = step.expected;
        // The table leaves the Ctrl+A result empty; all 30 indices are filled in here and must
        // match the count given to Build.
        if (step.key == 'a')
            for (int32 i = 0; i < 30; ++i)
                expected.push_back(i);
        EXPECT_EQ(Selection(), expected) << step.what;
    }
    EXPECT_EQ(RunLocked(window, [&] { return list->CountSelected(); }), 30);
    EXPECT_TRUE(rows[29]->IsSelected()) << "rows' own flags follow";
    // A selected row beyond the screen is drawn selected when scrolled to.
    Key(window, B_END, B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(window));
    // Taken after the key was handled, since scrolling changes where row 29 lies in the window.
    // The pixel tested is 60 further right, still within the 120 wide Name column.
    const BPoint last = RowPoint(29);
    EXPECT_EQ(Pixel(window, int32(last.x) + 60, int32(last.y)), ColumnListView::SelectedRowColor());
}

// The opened row is the focus row, not the first selected one: with 2 to 6 selected, Enter reports
// 6, and after Shift+Up it reports 5.
TEST_F(MultiFixture, EnterAndDoubleClickOpenTheFocusRow)
{
    Build(B_MULTIPLE_SELECTION_LIST, 10);
    struct Watcher : BHandler {
        Rows invoked;
        // The default of -2 makes a message without an index stand out from any real row and from
        // -1.
        void MessageReceived(BMessage* message) override { invoked.push_back(message->GetInt32("index", -2)); }
    };
    auto* watcher = new Watcher;
    RunLocked(window, [&] {
        window->AddHandler(watcher);
        list->SetInvocationMessage(new BMessage(B_FOURCC('i', 'n', 'v', 'k')));
        list->SetTarget(watcher);
    });
    ClickWith(2, 0);
    ClickWith(6, B_SHIFT_KEY);
    Key(window, B_ENTER);
    ASSERT_TRUE(WaitIdle(window));
    Key(window, B_UP_ARROW, B_SHIFT_KEY); // the focus row moves to 5, 2..5 stay
    Key(window, B_ENTER);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{2, 3, 4, 5}));
    DoubleClick(window, RowPoint(8));
    ASSERT_TRUE(WaitIdle(window));
    // Exactly three entries also shows that the double click opened its row once. The vector is
    // read under the lock because the window's thread fills it.
    EXPECT_EQ(RunLocked(window, [&] { return watcher->invoked; }), (Rows{6, 5, 8}));
    EXPECT_EQ(Selection(), (Rows{8}));
    // The list must let go of the watcher and the window must drop it before it is deleted, or a
    // late message could reach a dead object.
    RunLocked(window, [&] {
        list->SetTarget(nullptr);
        window->RemoveHandler(watcher);
    });
    delete watcher;
}

// Covers the order of the copied rows, the quoting of their cells and a copy with nothing
// selected.
TEST_F(MultiFixture, CtrlCCopiesEverySelectedRowInTheListsOrder)
{
    Build(B_MULTIPLE_SELECTION_LIST, 6);
    RunLocked(window, [&] {
        rows[1]->SetColumnContent(0, "tab\there");
        rows[3]->SetColumnContent(0, "say \"hi\"\nbye");
        rows[4]->SetColumnContent(0, "\x1b]0;owned\x07");
        list->Select(1, 4);
        // Sorted by Count descending: 4 (7) ... rows 1..4 have counts 7, 1, 8, 2.
        list->SetSortKey(1, true);
    });
    EXPECT_EQ(RunLocked(window, [&] { return list->CountSelected(); }), 4) << "the sort kept the selection";
    // Known texts in both places ensure that a match below can come only from this copy.
    be_clipboard->SetText("before");
    be_primary_selection->SetText("before");
    Key(window, 'c', kCtrl);
    ASSERT_TRUE(WaitIdle(window));
    // Rows come in descending Count: 3, 1, 4, 2. Cells are joined by tabs and rows by newlines,
    // with none after the last. Row 4 needs no quotes, as its ESC and BEL have become visible
    // signs.
    const std::string expected = "\"say \"\"hi\"\"\nbye\"\t8\n"
                                 "\"tab\there\"\t7\n"
                                 "\xE2\x90\x9B]0;owned\xE2\x90\x87\t2\n"
                                 "row 2\t1";
    EXPECT_EQ(be_clipboard->Text(), expected);
    EXPECT_EQ(be_primary_selection->Text(), expected);
    // Nothing selected: the clipboard keeps what it had.
    RunLocked(window, [&] { list->DeselectAll(); });
    be_clipboard->SetText("kept");
    Key(window, 'c', kCtrl);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(be_clipboard->Text(), "kept");
}

TEST_F(MultiFixture, ASingleSelectionListStaysSingle)
{
    Build(B_SINGLE_SELECTION_LIST, 10);
    ClickWith(3, 0);
    ClickWith(6, B_SHIFT_KEY);
    ClickWith(8, kCtrl);
    Key(window, 'a', kCtrl);
    Key(window, B_DOWN_ARROW, B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(window));
    // Neither Shift, Ctrl nor Ctrl+A adds rows here. The Ctrl click leaves row 8 selected alone,
    // and Shift+Down then moves to 9, the last row.
    EXPECT_EQ(Selection(), (Rows{9}));
    EXPECT_EQ(RunLocked(window, [&] { return list->CountSelected(); }), 1);
}

TEST_F(MultiFixture, RowsComingAndGoingMoveTheSelection)
{
    Build(B_MULTIPLE_SELECTION_LIST, 10);
    // This row belongs to the test body and is destroyed before TearDown, so it has to leave the
    // list before the test ends.
    auto extra = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
    extra->SetColumnContent(0, "extra");
    RunLocked(window, [&] {
        list->Select(2, 4);
        // The third argument keeps rows 2 to 4 selected while 7 and 8 are added.
        list->Select(7, 8, true);
        list->AddItem(extra.get(), 3); // inside the first run: it is not selected
    });
    // Inserting at 3 pushes old rows 3, 4, 7 and 8 down by one, and the selection follows the
    // rows, not the indices.
    EXPECT_EQ(Selection(), (Rows{2, 4, 5, 8, 9}));
    // The arguments are a start index and a count. Old rows 2, 7 and 8 remain selected and now sit
    // at 2, 3 and 4.
    RunLocked(window, [&] { list->RemoveItems(3, 5); }); // extra and old rows 3, 4, 5, 6
    EXPECT_EQ(Selection(), (Rows{2, 3, 4}));
    EXPECT_EQ(RunLocked(window, [&] { return list->ItemAt(3); }), rows[7].get());
    EXPECT_FALSE(extra->IsSelected());
    EXPECT_FALSE(rows[3]->IsSelected()) << "a removed row leaves deselected";
    // Emptying the list clears the rows' own flags too, but does not delete the rows, which are
    // still read below.
    RunLocked(window, [&] { list->MakeEmpty(); });
    EXPECT_EQ(Selection(), Rows{});
    EXPECT_FALSE(rows[7]->IsSelected());
}

} // namespace
