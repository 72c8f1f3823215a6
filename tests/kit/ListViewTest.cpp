// BListView with BStringItem rows on the headless display: selection by mouse
// and keys in single and multiple lists, adding and removing around a
// selection, emptying without deleting, scrolling to the selection, and rows
// drawn by their own DrawItem.
#include <HeadlessDisplay.h>
#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// A row that paints itself a colour, to see that the list lets rows draw.
class ColourItem : public BStringItem {
public:
    ColourItem(const char* text, rgb_color colour) : BStringItem(text), fColour(colour) {}
    void DrawItem(BView* owner, BRect frame, bool complete) override
    {
        // Black marks the selected state, so a test can read from one pixel both that the row drew
        // itself and whether it was selected. The base DrawItem is not called, so no text covers
        // the fill.
        owner->SetHighColor(IsSelected() ? make_color(0, 0, 0) : fColour);
        owner->FillRect(frame);
        (void)complete;
    }

private:
    rgb_color fColour;
};

// A row of a fixed height, whatever the font.
class TallItem : public BStringItem {
public:
    TallItem(const char* text, float height) : BStringItem(text), fFixed(height) {}
    void Update(BView* owner, const BFont* font) override
    {
        BStringItem::Update(owner, font);
        // Comes after the base Update so that the fixed height is the last one set, whatever
        // height the base chose from the font.
        SetHeight(fFixed);
    }

private:
    float fFixed;
};

// A window holding one list in a scroller. The list only points at the items in rows, so they have
// to outlive the window's use of them: TearDown closes the window before the members are
// destroyed. As app is declared first, it is constructed before the others and destroyed after
// them.
struct ListViewFixture : ::testing::Test {
    TestApp app;
    BWindow* window = nullptr;
    BListView* list = nullptr;
    BScrollView* scrollView = nullptr;
    std::vector<std::unique_ptr<BListItem>> rows;

    // Each test calls this first, since the helpers below use window and list unchecked. A count
    // of 0 gives an empty list for tests that bring their own items. Row i shows "item i" and is
    // also rows[i], which lets a test compare by pointer after rows have moved.
    void Build(list_view_type type, int32 count)
    {
        window = new BWindow(BRect(50, 50, 349, 349), "List", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        // Frames include both edges, so 10 to 209 is a list 200 pixels high; the page and
        // scrolling checks depend on that size.
        list = new BListView(BRect(10, 10, 209, 209), "list", type);
        for (int32 i = 0; i < count; ++i) {
            rows.push_back(std::make_unique<BStringItem>(("item " + std::to_string(i)).c_str()));
            list->AddItem(rows.back().get());
        }
        // The scroller takes the list in as its target, so only the scroller is added to the
        // window. Positions in the list must therefore go through ConvertToWindow before they are
        // used for clicks.
        scrollView = new BScrollView("scroller", list, B_FOLLOW_NONE, 0, false, true);
        window->AddChild(scrollView);
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
    }
    // Runs after the test body. It skips a window that was never built or has already quit, and
    // otherwise waits until the window is gone, so that its thread no longer uses the rows when
    // they are freed.
    void TearDown() override
    {
        if (window != nullptr && IsAlive(window)) {
            window->PostMessage(B_QUIT_REQUESTED);
            EXPECT_TRUE(WaitGone(window));
        }
    }
    // The middle of a row in window coordinates, as Click and Pixel take them. A row with top 70
    // and bottom 99 has Height() 29, so the point lies at y 84.5 in the list before conversion.
    // The row has to be scrolled into view for a click there to reach it.
    BPoint RowPoint(int32 index)
    {
        return RunLocked(window, [&] {
            BRect frame = list->ItemFrame(index);
            return list->ConvertToWindow(BPoint(20, frame.top + frame.Height() / 2));
        });
    }
    // Asks for the first, second and further selected row until the list answers with a negative
    // index. With nothing selected the result is empty.
    std::vector<int32> Selection()
    {
        return RunLocked(window, [&] {
            std::vector<int32> out;
            for (int32 n = 0; list->CurrentSelection(n) >= 0; ++n)
                out.push_back(list->CurrentSelection(n));
            return out;
        });
    }
    // True only when the whole row is in view; a row cut off at the top or bottom counts as not
    // visible.
    bool RowVisible(int32 index)
    {
        return RunLocked(window, [&] {
            BRect frame = list->ItemFrame(index);
            return frame.top >= list->Bounds().top && frame.bottom <= list->Bounds().bottom;
        });
    }
};

using Rows = std::vector<int32>;

TEST_F(ListViewFixture, SingleSelectionKeys)
{
    Build(B_SINGLE_SELECTION_LIST, 50);
    RunLocked(window, [&] { list->MakeFocus(); });
    // How many whole rows fit in the view. The 1 is added because Height() is bottom minus top:
    // 199 + 1 = 200 pixels, and rows 16 high would give 200 / 16 = 12, the fraction dropped.
    const int32 page = RunLocked(window,
                                 [&] { return int32((list->Bounds().Height() + 1) / list->ItemAt(0)->Height()); });
    struct Step {
        char key;
        uint32 modifiers;
        Rows expected;
    };
    // Each step starts from the selection the step before left, so their order matters. Down at
    // row 49 and Up at row 0 stay where they are instead of wrapping round.
    const Step steps[] = {
        {B_DOWN_ARROW, 0, {0}},                                    // nothing selected: the first row
        {B_DOWN_ARROW, 0, {1}},  {B_DOWN_ARROW, B_SHIFT_KEY, {2}}, // Shift does not extend a single list
        {B_UP_ARROW, 0, {1}},    {B_PAGE_DOWN, 0, {1 + page}},     {B_END, 0, {49}},
        {B_DOWN_ARROW, 0, {49}}, {B_PAGE_UP, 0, {49 - page}},      {B_HOME, 0, {0}},
        {B_UP_ARROW, 0, {0}},
    };
    for (const Step& step : steps) {
        Key(window, step.key, step.modifiers);
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(Selection(), step.expected) << "key " << int(step.key);
        EXPECT_TRUE(RowVisible(step.expected.front())) << "key " << int(step.key);
    }
    // The scroll bar followed the list.
    Key(window, B_END);
    // The last step ended on row 0, so End has to scroll the list away from the top; otherwise the
    // comparison below could hold with both values at 0.
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return scrollView->ScrollBar(B_VERTICAL)->Value(); }),
              RunLocked(window, [&] { return list->Bounds().top; }));
}

TEST_F(ListViewFixture, MultipleSelectionByMouseAndKeys)
{
    Build(B_MULTIPLE_SELECTION_LIST, 20);
    Click(window, RowPoint(3));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{3}));
    EXPECT_TRUE(RunLocked(window, [&] { return list->IsFocus(); }));

    // The modifiers stay set until they are changed again, so they are cleared right after the
    // click. Shift extends from row 3, the last plain click, to row 6.
    SetModifiers(B_SHIFT_KEY);
    Click(window, RowPoint(6));
    SetModifiers(0);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{3, 4, 5, 6}));

    SetModifiers(B_COMMAND_KEY | B_CONTROL_KEY);
    Click(window, RowPoint(4)); // toggles one row
    Click(window, RowPoint(10));
    SetModifiers(0);
    ASSERT_TRUE(WaitIdle(window));
    // Row 4 was selected and is dropped, row 10 was not and is added; the other rows keep their
    // state.
    EXPECT_EQ(Selection(), (Rows{3, 5, 6, 10}));

    Click(window, RowPoint(8)); // a plain click selects only that row
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{8}));
    Key(window, B_DOWN_ARROW, B_SHIFT_KEY);
    Key(window, B_DOWN_ARROW, B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{8, 9, 10}));
    // Row 8 stays the fixed end while Shift moves the other one: from 10 back to 9, which shrinks
    // the selection.
    Key(window, B_UP_ARROW, B_SHIFT_KEY);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{8, 9}));
    // Without Shift the move starts at the moving end, row 9, and not at the fixed end, row 8;
    // otherwise row 7 would be selected here.
    Key(window, B_UP_ARROW);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{8}));
}

TEST_F(ListViewFixture, AddRemoveAroundTheSelection)
{
    Build(B_SINGLE_SELECTION_LIST, 5);
    auto extra = std::make_unique<BStringItem>("extra");
    RunLocked(window, [&] {
        list->Select(2);
        EXPECT_FALSE(list->AddItem(nullptr));
        // With five rows the valid positions are 0 to 5, where 5 would append.
        EXPECT_FALSE(list->AddItem(extra.get(), 7)); // past the end
        EXPECT_TRUE(list->AddItem(extra.get(), 0));
        EXPECT_FALSE(list->AddItem(rows[1].get(), 2)); // already in the list
    });
    EXPECT_EQ(Selection(), (Rows{3})) << "the selected row moved down with the insertion";
    RunLocked(window, [&] {
        EXPECT_EQ(list->IndexOf(rows[1].get()), 2);
        // The index form of RemoveItem returns the item taken out, the pointer form below only
        // whether it was found. This also takes extra out of the list before the test's own
        // pointer frees it.
        EXPECT_EQ(list->RemoveItem(int32(0)), extra.get());
        EXPECT_TRUE(list->RemoveItem(rows[2].get())); // the selected one
        // What is left is rows 0, 1, 3 and 4, so index 2 holds rows[3] and index 4 is one past the
        // end.
        EXPECT_EQ(list->ItemAt(2), rows[3].get());
        EXPECT_EQ(list->ItemAt(4), nullptr);
        EXPECT_EQ(list->ItemAt(-1), nullptr);
    });
    EXPECT_EQ(Selection(), Rows{});
    // Removing a selected row must clear the flag in the item as well as the list's own selection.
    EXPECT_FALSE(rows[2]->IsSelected());
}

TEST_F(ListViewFixture, AddListInsertsRowsInOneStep)
{
    Build(B_SINGLE_SELECTION_LIST, 4);
    std::vector<std::unique_ptr<BListItem>> extra;
    // Makes n new items that extra keeps owning, and returns plain pointers for AddList. Items
    // made for a refused call stay in extra too, which shifts the numbering of the later ones.
    auto make = [&](int n) {
        std::vector<BListItem*> out;
        for (int i = 0; i < n; ++i) {
            extra.push_back(std::make_unique<BStringItem>(("new " + std::to_string(extra.size())).c_str()));
            out.push_back(extra.back().get());
        }
        return out;
    };
    RunLocked(window, [&] {
        list->Select(1);
        // The two items of this refused call become extra[0] and extra[1], so the first rows
        // really inserted start at extra[2].
        EXPECT_FALSE(list->AddList(make(2), 5)) << "past the end";
        EXPECT_FALSE(list->AddList({rows[0].get(), nullptr}, 0)) << "a null row";
        EXPECT_EQ(list->CountItems(), 4);
        // At the top, in the middle (before the selected row) and at the end, in the order given.
        EXPECT_TRUE(list->AddList(make(3), 0));
        // After the three rows on top, index 4 lies between rows[0] and rows[1]. The selected
        // rows[1] thus goes from 1 to 4 and then to 5.
        EXPECT_TRUE(list->AddList(make(1), 4));
        EXPECT_TRUE(list->AddList(make(2), list->CountItems()));
        EXPECT_TRUE(list->AddList({}, 0));
    });
    EXPECT_EQ(Selection(), (Rows{5})) << "the selected row moved down by the rows above it";
    RunLocked(window, [&] {
        std::vector<BListItem*> want = {extra[2].get(), extra[3].get(), extra[4].get(), rows[0].get(),  extra[5].get(),
                                        rows[1].get(),  rows[2].get(),  rows[3].get(),  extra[6].get(), extra[7].get()};
        ASSERT_EQ(list->CountItems(), int32(want.size()));
        for (int32 i = 0; i < list->CountItems(); ++i) {
            EXPECT_EQ(list->ItemAt(i), want[size_t(i)]) << i;
            // Every row stands right below the one before.
            if (i > 0) {
                // Bottom edges belong to the row, so adjoining frames differ by 1 and leave no
                // gap.
                EXPECT_EQ(list->ItemFrame(i).top, list->ItemFrame(i - 1).bottom + 1) << i;
            }
        }
    });
}

TEST_F(ListViewFixture, MakeEmptyKeepsTheRows)
{
    Build(B_SINGLE_SELECTION_LIST, 30);
    RunLocked(window, [&] {
        // Selecting and scrolling to the last row gives MakeEmpty both a selection and a scroll
        // offset to reset.
        list->Select(29);
        list->ScrollToSelection();
        list->MakeEmpty();
    });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return list->CountItems(); }), 0);
    EXPECT_EQ(RunLocked(window, [&] { return list->Bounds().top; }), 0);
    EXPECT_EQ(Selection(), Rows{});
    // Still ours, intact (the sanitizer build would catch a freed row).
    EXPECT_STREQ(static_cast<BStringItem*>(rows[29].get())->Text(), "item 29");
    EXPECT_FALSE(rows[29]->IsSelected());
}

TEST_F(ListViewFixture, RowsDrawThemselves)
{
    Build(B_SINGLE_SELECTION_LIST, 0);
    auto red = std::make_unique<ColourItem>("red", make_color(255, 0, 0));
    auto green = std::make_unique<ColourItem>("green", make_color(0, 255, 0));
    RunLocked(window, [&] {
        list->AddItem(red.get());
        list->AddItem(green.get());
        list->Select(1);
    });
    ASSERT_TRUE(WaitIdle(window));
    const BPoint first = RowPoint(0), second = RowPoint(1);
    EXPECT_EQ(Pixel(window, int32(first.x), int32(first.y)), make_color(255, 0, 0));
    EXPECT_EQ(Pixel(window, int32(second.x), int32(second.y)), make_color(0, 0, 0)); // selected
    // red and green are freed when the test body ends, before TearDown closes the window, so the
    // list must let go of them here.
    RunLocked(window, [&] { list->MakeEmpty(); });
}

TEST_F(ListViewFixture, RowsOfMixedHeights)
{
    Build(B_SINGLE_SELECTION_LIST, 0);
    const float heights[] = {10, 30, 20};
    std::vector<std::unique_ptr<TallItem>> tall;
    RunLocked(window, [&] {
        for (int32 i = 0; i < 30; ++i) {
            tall.push_back(std::make_unique<TallItem>("row", heights[i % 3]));
            list->AddItem(tall.back().get());
        }
    });
    // Every three rows take 60 pixels: row 3k starts at 60k, row 3k+1 at 60k+10, row 3k+2 at 60k+40.
    struct Probe {
        // In the list's own coordinates; row is -1 where no row lies. The probes take the first
        // and last pixel of rows, where an error of one would show.
        float y;
        int32 row;
    };
    const Probe probes[] = {{0, 0},  {9, 0},  {10, 1},   {39, 1},   {40, 2},
                            {59, 2}, {60, 3}, {599, 29}, {600, -1}, {-1, -1}};
    for (const Probe& probe : probes)
        EXPECT_EQ(RunLocked(window, [&] { return list->IndexOf(BPoint(5, probe.y)); }), probe.row) << probe.y;
    // Row 4 is 3 * 1 + 1, so it starts at 60 + 10 = 70 and, being 30 high, ends at 99.
    EXPECT_EQ(RunLocked(window, [&] { return list->ItemFrame(4); }).top, 70);
    EXPECT_EQ(RunLocked(window, [&] { return list->ItemFrame(4); }).bottom, 99);
    EXPECT_EQ(RunLocked(window, [&] { return list->DataHeight(); }), 600);
    // The keyboard scrolls a tall row fully into view.
    RunLocked(window, [&] { list->MakeFocus(); });
    Key(window, B_END);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), Rows{29});
    EXPECT_TRUE(RowVisible(29));
    // Row 25 covers 490 to 519. After End the view shows 400 to 599, so the row can be clicked
    // without more scrolling.
    Click(window, RowPoint(25));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), Rows{25});
    RunLocked(window, [&] { list->MakeEmpty(); });
}

TEST_F(ListViewFixture, InvokesOnDoubleClickAndEnter)
{
    Build(B_SINGLE_SELECTION_LIST, 5);
    struct Watcher : BHandler {
        std::vector<int32> invoked;
        void MessageReceived(BMessage* message) override
        {
            int32 index = -2;
            message->FindInt32("index", &index);
            invoked.push_back(index);
        }
    };
    auto* watcher = new Watcher;
    RunLocked(window, [&] {
        // As a handler of the window the watcher gets its messages on the window's thread, which
        // is why invoked is read under RunLocked.
        window->AddHandler(watcher);
        list->SetInvocationMessage(new BMessage(B_FOURCC('i', 'n', 'v', 'k')));
        list->SetTarget(watcher);
    });
    DoubleClick(window, RowPoint(2));
    ASSERT_TRUE(WaitIdle(window));
    Key(window, B_DOWN_ARROW);
    Key(window, B_ENTER);
    ASSERT_TRUE(WaitIdle(window));
    // The double click selects and invokes row 2; Down then moves to row 3, and Enter invokes that
    // one.
    EXPECT_EQ(RunLocked(window, [&] { return watcher->invoked; }), (Rows{2, 3}));
    RunLocked(window, [&] {
        // The list drops its target and the window its handler, both under the lock, before the
        // watcher is deleted; otherwise a message could still be sent to freed memory.
        list->SetTarget(nullptr);
        window->RemoveHandler(watcher);
    });
    delete watcher;
}

// The context menu's request: the secondary button on a row selects it (unless it is selected
// already) and asks with the pointer; Shift+F10 and the Menu key ask for the focus row at its lower
// left corner; beside the rows, or with no message set, nothing is asked.
TEST_F(ListViewFixture, AsksForARowsContextMenuByTheSecondaryButtonAndTheKeys)
{
    Build(B_MULTIPLE_SELECTION_LIST, 5);
    struct Asked {
        int32 index;
        bool keyboard;
        BPoint where;
    };
    struct Watcher : BHandler {
        std::vector<Asked> asked;
        void MessageReceived(BMessage* message) override
        {
            // The fallbacks stand out from real answers: -2 is neither a row nor the -1 that means
            // no row.
            asked.push_back({message->GetInt32("index", -2), message->GetBool("keyboard", false),
                             message->GetPoint("where", BPoint(-1, -1))});
        }
    };
    auto* watcher = new Watcher;
    RunLocked(window, [&] {
        window->AddHandler(watcher);
        list->SetContextMenuMessage(new BMessage(B_FOURCC('c', 't', 'x', 'm')));
        list->SetTarget(watcher);
    });
    // Rows 0 and 1 selected: the secondary button on row 1 keeps both; on row 3 selects row 3 alone.
    Click(window, RowPoint(0));
    SetModifiers(B_SHIFT_KEY);
    Click(window, RowPoint(1));
    SetModifiers(0);
    Click(window, RowPoint(1), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{0, 1}));
    Click(window, RowPoint(3), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{3}));
    // Beside the rows nothing is asked and the selection stays.
    Click(window, RunLocked(window, [&] { return list->ConvertToWindow(BPoint(20, 205)); }), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{3}));
    // The keys: the focus row (row 4 after Down).
    Key(window, B_DOWN_ARROW);
    // The key's text is the same for all function keys; the last argument of Key tells which one
    // was pressed.
    const char function[] = {char(B_FUNCTION_KEY), 0};
    Key(window, function, B_SHIFT_KEY, B_F10_KEY);
    Key(window, function, 0, B_CONTEXT_MENU_KEY);
    Key(window, function, 0, B_F10_KEY); // F10 alone is the menu bar's
    ASSERT_TRUE(WaitIdle(window));
    const std::vector<Asked> asked = RunLocked(window, [&] { return watcher->asked; });
    // Two from the secondary clicks on rows 1 and 3, two from the keys. The click beside the rows
    // and F10 alone must add none.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].index, 1);
    EXPECT_FALSE(asked[0].keyboard);
    // The position arrives in the list's coordinates, so the clicked window point is converted
    // back. RowPoint calls RunLocked inside RunLocked here, which needs the window's lock to nest.
    EXPECT_FLOAT_EQ(asked[0].where.y, RunLocked(window, [&] { return list->ConvertFromWindow(RowPoint(1)).y; }));
    EXPECT_EQ(asked[1].index, 3);
    const BRect row4 = RunLocked(window, [&] { return list->ItemFrame(4); });
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(asked[i].index, 4);
        EXPECT_TRUE(asked[i].keyboard);
        EXPECT_FLOAT_EQ(asked[i].where.y, row4.bottom) << "at the row";
    }
    // Without the message the secondary button selects as the primary one does.
    RunLocked(window, [&] { list->SetContextMenuMessage(nullptr); });
    Click(window, RowPoint(2), B_SECONDARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selection(), (Rows{2}));
    // Still the four from before: the click on row 2 changed the selection but sent no request.
    EXPECT_EQ(RunLocked(window, [&] { return watcher->asked.size(); }), 4u);
    RunLocked(window, [&] {
        list->SetTarget(nullptr);
        window->RemoveHandler(watcher);
    });
    delete watcher;
}

} // namespace
