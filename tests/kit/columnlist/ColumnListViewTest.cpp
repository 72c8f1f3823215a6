// The column list view on the headless display, driven by synthetic input:
// header clicks and drags, selection by mouse and keys, scrolling, copying,
// emptying, what is drawn, and a snapshot of the whole list.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <CLVHeaderView.h>
#include <Clipboard.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <ScrollBar.h>
#include <Window.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Counts the cells it is asked to draw, by row.
class CountingItem : public CLVEasyItem {
public:
    // The item keeps the pointers, not copies, so the counters must live as long as the row can be
    // drawn. The 20.0f is the row height that the tests' arithmetic rests on, as in 100 * 20 for a
    // hundred rows.
    CountingItem(int32 index, std::atomic<int64>* draws, std::atomic<int32>* lowest, std::atomic<int32>* highest)
        : CLVEasyItem(0, false, false, 20.0f), fIndex(index), fDraws(draws), fLowest(lowest), fHighest(highest)
    {}
    void DrawItemColumn(BView* owner, BRect cell, int32 column, bool complete) override
    {
        // Counting column 0 alone makes this a count of rows: a row drawn across its three columns
        // adds one, not three.
        if (column == 0) {
            ++*fDraws;
            // The compare and the store are two separate steps, so these marks rely on one thread
            // doing the drawing. The atomics are there for the test's thread, which resets and
            // reads them.
            if (fIndex < *fLowest)
                *fLowest = fIndex;
            if (fIndex > *fHighest)
                *fHighest = fIndex;
        }
        // The base class still draws the cell, so the snapshot test sees real text.
        CLVEasyItem::DrawItemColumn(owner, cell, column, complete);
    }

private:
    // The row's number when it was built. It does not follow sorting or removal, so it equals the
    // list position only while the list keeps its first order.
    int32 fIndex;
    std::atomic<int64>* fDraws;
    std::atomic<int32>* fLowest;
    std::atomic<int32>* fHighest;
};

// Build makes the window, the list and its rows, and a test calls it first, because the helpers
// use the window and list without a null check. Input is sent from the test's thread, so a test
// calls WaitIdle before it reads the outcome, and reads the list's state inside RunLocked.
struct ListFixture : ::testing::Test {
    TestApp app;
    BWindow* window = nullptr;
    ColumnListView* list = nullptr;
    // Filled in by the ColumnListView constructor through its second argument; this view, not the
    // list, is added to the window.
    CLVContainerView* container = nullptr;
    // Owns the rows, in the order they were built; the list holds plain pointers to them. Sorting
    // the list does not reorder this vector, so rows[3] stays "row 3".
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
    std::atomic<int64> draws{0};
    // Both marks start beyond any row number, so the first row drawn sets them both.
    std::atomic<int32> lowest{INT32_MAX};
    std::atomic<int32> highest{-1};

    // A list at (10, 10, 309, 209) with three columns and `count` rows "row i", "i", "10.0.0.i".
    void Build(int32 count, uint32 firstFlags = CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH)
    {
        // A BRect includes both edges, so this window is 360 by 240 and has room for the
        // container, which reaches (325, 225).
        window = new BWindow(BRect(100, 100, 459, 339), "List", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        list = new ColumnListView(BRect(10, 10, 309, 209), &container, nullptr, B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
                                  true, B_FANCY_BORDER, be_plain_font);
        // The widths add up to 330, more than the list's 300, so there is something to scroll
        // sideways. Name covers x 0 to 119, Count 120 to 179 and Address 180 to 329; the header
        // tests aim by these numbers.
        list->AddColumn(new CLVColumn("Name", 120, firstFlags, 40));
        list->AddColumn(new CLVColumn("Count", 60, CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
        list->AddColumn(new CLVColumn("Address", 150, CLV_SORT_KEYABLE, 20));
        // This sets how rows compare, not a sort column: the sort key is still -1, so the rows
        // stay in the order they are added.
        list->SetSortFunction(CLVEasyItem::CompareItems);
        for (int32 i = 0; i < count; ++i) {
            auto row = std::make_unique<CountingItem>(i, &draws, &lowest, &highest);
            row->SetColumnContent(0, ("row " + std::to_string(i)).c_str());
            // Gives 0, 7, 1, 8, 2, 9 and so on: out of order, with repeats from row 13 on, and
            // with two-digit values that a comparison as text would misplace ("10" before "2").
            row->SetColumnContent(1, std::to_string((i * 7) % 13).c_str());
            row->SetColumnContent(2, ("10.0.0." + std::to_string(i % 256)).c_str());
            // The list takes the plain pointer before the unique_ptr moves into rows. The move
            // leaves the item at the same address, so the list's pointer stays good.
            list->AddItem(row.get());
            rows.push_back(std::move(row));
        }
        window->AddChild(container);
        window->Show();
        // ASSERT_TRUE returns from the function it stands in, so Build has to stay void.
        ASSERT_TRUE(WaitIdle(window));
    }
    void TearDown() override
    {
        // The window (and with it the list) goes first; the rows are ours to delete after.
        if (window != nullptr && IsAlive(window)) {
            // Posting only queues the request, so the wait must follow: rows is destroyed after
            // TearDown, and a window still drawing would reach freed items.
            window->PostMessage(B_QUIT_REQUESTED);
            EXPECT_TRUE(WaitGone(window));
        }
    }

    // A point of `view` (its own coordinates) in window coordinates.
    BPoint InWindow(BView* view, BPoint where)
    {
        // The conversion takes in the view's scroll position, so a point is good only until the
        // next scroll or layout change.
        return RunLocked(window, [&] { return view->ConvertToWindow(where); });
    }
    BPoint RowPoint(int32 index, float x = 30)
    {
        // ItemFrame is in list coordinates; 5 pixels below the top is well inside a 20 pixel row.
        // The row must be scrolled into view, or the point falls outside the list.
        BRect frame = RunLocked(window, [&] { return list->ItemFrame(index); });
        return InWindow(list, BPoint(x, frame.top + 5));
    }
    // Here x counts from the left edge of the first column, in the header's own coordinates.
    BPoint HeaderPoint(float x) { return InWindow(list->HeaderView(), BPoint(x, 5)); }
    int32 Selected()
    {
        return RunLocked(window, [&] { return list->CurrentSelection(); });
    }
    BRect ListBounds()
    {
        // The top left corner of the bounds is the scroll position, which the scrolling tests read
        // from here.
        return RunLocked(window, [&] { return list->Bounds(); });
    }
    void Drag(BPoint from, BPoint to)
    {
        MouseMove(window, from);
        MouseDown(window, from);
        // The stop halfway gives the view a move in mid-drag. Both ends are window points worked
        // out before the press, so a column that changes width during the drag does not shift the
        // target.
        MouseMove(window, BPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        MouseMove(window, to);
        MouseUp(window, to);
        ASSERT_TRUE(WaitIdle(window));
    }
};

// Reads the cells in the list's current order, unlike rows. Call it inside RunLocked; the cast
// holds because the tests add nothing but CLVEasyItem rows.
std::vector<std::string> Column(ColumnListView* list, int32 c)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < list->CountItems(); ++i)
        out.emplace_back(static_cast<CLVEasyItem*>(list->ItemAt(i))->GetColumnContentText(c));
    return out;
}

TEST_F(ListFixture, ContainerGrowsAroundTheFrame)
{
    Build(3);
    RunLocked(window, [&] {
        // The frame given holds header and rows; border (2) and bars (14) go outside it.
        EXPECT_EQ(container->Frame(), BRect(8, 8, 311 + 14, 211 + 14));
        // Height() is bottom minus top, one less than the number of pixel rows, hence the + 1.
        const float header = list->HeaderView()->Frame().Height() + 1;
        EXPECT_EQ(list->HeaderView()->ConvertToParent(list->HeaderView()->Bounds()).LeftTop(), BPoint(2, 2));
        // In container coordinates the border takes 2 pixels, so the 300 by 200 frame spans 2 to
        // 301 and 2 to 201, with the header cut from its top. The bars start one pixel further, at
        // 302 and 202, and are 14 thick.
        EXPECT_EQ(list->Frame(), BRect(2, 2 + header, 301, 201));
        EXPECT_EQ(container->ScrollBar(B_VERTICAL)->Frame(), BRect(302, 2, 315, 201));
        EXPECT_EQ(container->ScrollBar(B_HORIZONTAL)->Frame(), BRect(2, 202, 301, 215));
        EXPECT_EQ(list->Parent(), container);
        EXPECT_EQ(list->Container(), container);
    });
}

TEST_F(ListFixture, HeaderClickSortsThenReverses)
{
    Build(20);
    Click(window, HeaderPoint(150)); // "Count"
    ASSERT_TRUE(WaitIdle(window));
    auto counts = RunLocked(window, [&] { return Column(list, 1); });
    // Comparing as numbers with LE lets equal neighbours pass, which the repeated counts need.
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(std::stoi(counts[i - 1]), std::stoi(counts[i])) << "numeric order at row " << i;
    EXPECT_EQ(RunLocked(window, [&] { return list->SortKey(); }), 1);

    // The second click on the same title keeps the key and turns the order round.
    Click(window, HeaderPoint(150));
    ASSERT_TRUE(WaitIdle(window));
    counts = RunLocked(window, [&] { return Column(list, 1); });
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_GE(std::stoi(counts[i - 1]), std::stoi(counts[i])) << "reversed at row " << i;
    EXPECT_TRUE(RunLocked(window, [&] { return list->SortDescending(); }));
}

TEST_F(ListFixture, HeaderPressReleasedElsewhereDoesNotSort)
{
    Build(5);
    // Pressed on "Count" and released on "Name", with both points well away from the edge at 119,
    // so this is neither a click nor a resize.
    Drag(HeaderPoint(150), HeaderPoint(60));
    // A sort key of -1 means no column has been chosen.
    EXPECT_EQ(RunLocked(window, [&] { return list->SortKey(); }), -1);
}

TEST_F(ListFixture, DraggingAnEdgeResizesNeverBelowMinimum)
{
    Build(5);
    // Column 0 is 120 wide (minimum 40): its right edge is at x = 119.
    Drag(HeaderPoint(119), HeaderPoint(159));
    // The edge moves 40 pixels, from 119 to 159, so 120 becomes 160.
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnAt(0)->Width(); }), 160);
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnLeft(1); }), 160);
    // The edge is now at 159. Following the pointer to 2 would leave a width of 3, so the minimum
    // of 40 takes over.
    Drag(HeaderPoint(159), HeaderPoint(2));
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnAt(0)->Width(); }), 40);
    // The other columns moved with it and kept their widths.
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnLeft(2); }), 100);
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnAt(1)->Width(); }), 60);
}

// A double click on a header edge fits the column to the widest text on screen: the title and the
// visible rows' cells, never a row scrolled out of sight, never below the minimum.
TEST_F(ListFixture, DoubleClickOnAnEdgeFitsTheColumnToWhatIsOnScreen)
{
    // Forty rows of 20 pixels are 800 high in a list under 200, so row 3 is on screen and row 39
    // is far below it.
    Build(40);
    const std::string wide = "a much wider cell text on a visible row";
    const std::string wider = "an even wider text on a row far below, which is off screen";
    RunLocked(window, [&] {
        rows[3]->SetColumnContent(0, wide.c_str());
        rows[39]->SetColumnContent(0, wider.c_str());
        list->Invalidate();
    });
    const float textWidth = RunLocked(window, [&] { return ceilf(list->StringWidth(wide.c_str())); });
    DoubleClick(window, HeaderPoint(119));
    ASSERT_TRUE(WaitIdle(window));
    // The text width is rounded up to whole pixels, and the 4 is the room a cell keeps beside its
    // text; the truncation test takes off the same 4.
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnAt(0)->Width(); }), textWidth + 4);
    EXPECT_EQ(RunLocked(window, [&] { return std::string(rows[3]->ShownText(list, 0)); }), wide) << "shown whole";

    // "Count" holds short numbers: its title is the widest, and the column never goes below it.
    const float countEdge = RunLocked(window, [&] { return list->ColumnLeft(1) + list->ColumnAt(1)->Width() - 1; });
    DoubleClick(window, HeaderPoint(countEdge));
    ASSERT_TRUE(WaitIdle(window));
    RunLocked(window, [&] {
        EXPECT_EQ(list->ColumnAt(1)->Width(), list->HeaderView()->TitleFitWidth(1));
        EXPECT_GE(list->ColumnAt(1)->Width(), list->ColumnAt(1)->MinWidth());
        // Below the starting 60, so the double click really narrowed the column.
        EXPECT_LT(list->ColumnAt(1)->Width(), 60);
    });

    // An empty column with a short title stays at its minimum.
    RunLocked(window, [&] {
        list->ColumnAt(2)->SetWidth(150);
        for (auto& row : rows)
            row->SetColumnContent(2, "");
    });
    // Asks the list for the fitting width without a click. With the cells empty, the answer is the
    // larger of the minimum, 20, and the title's own width.
    EXPECT_EQ(RunLocked(window, [&] { return list->ColumnFitWidth(2); }),
              RunLocked(window, [&] { return std::max(20.0f, list->HeaderView()->TitleFitWidth(2)); }));
}

TEST_F(ListFixture, RowTextsFollowWidthOnlyWithTellItemsFlag)
{
    Build(0);
    // This row belongs to the test body, not to rows, so it is destroyed before TearDown closes
    // the window.
    auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
    const std::string longText = "a description far too long for a narrow column";
    RunLocked(window, [&] {
        row->SetColumnContent(0, longText.c_str());
        row->SetColumnContent(1, "42");
        row->SetColumnContent(2, longText.c_str());
        list->AddItem(row.get());
    });
    auto shown = [&](int32 c) { return RunLocked(window, [&] { return std::string(row->ShownText(list, c)); }); };
    auto width = [&](const std::string& text) {
        return RunLocked(window, [&] { return list->StringWidth(text.c_str()); });
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    auto endsCut = [&](const std::string& text) {
        // The size must exceed the ellipsis itself, so at least one character of the text has to
        // survive the cut.
        return text.size() > ellipsis.size() &&
               text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
    };
    // Both cuts are taken at the starting widths, 120 and 150, as the reference for what follows.
    const std::string wide0 = shown(0), wide2 = shown(2);
    EXPECT_TRUE(endsCut(wide0)) << wide0;
    EXPECT_LE(width(wide0), 120 - 4);
    EXPECT_EQ(shown(1), "42");

    RunLocked(window, [&] {
        list->ColumnAt(0)->SetWidth(60);
        list->ColumnAt(2)->SetWidth(60);
    });
    const std::string narrow0 = shown(0);
    EXPECT_TRUE(endsCut(narrow0)) << narrow0;
    EXPECT_LT(narrow0.size(), wide0.size());
    EXPECT_LE(width(narrow0), 60 - 4);
    // Column 2 lacks CLV_TELL_ITEMS_WIDTH: its rows keep the cut of the width they started with.
    EXPECT_EQ(shown(2), wide2);
    // Takes the row out of the list while it still exists; otherwise the list would hold a
    // dangling pointer from the end of this body until the window closes.
    RunLocked(window, [&] { list->MakeEmpty(); });
}

TEST_F(ListFixture, HeaderTitleCutOnlyWithTruncateFlag)
{
    // Only column 0 gets these flags. Column 2 is given the same label and width, so the truncate
    // flag accounts for the difference.
    Build(0, CLV_SORT_KEYABLE | CLV_HEADER_TRUNCATE);
    RunLocked(window, [&] {
        list->ColumnAt(0)->SetLabel("Destination address of the alert");
        list->ColumnAt(2)->SetLabel("Destination address of the alert");
        list->ColumnAt(0)->SetWidth(60);
        list->ColumnAt(2)->SetWidth(60);
    });
    const std::string cut = RunLocked(window, [&] { return list->HeaderView()->DisplayedTitle(0); });
    const std::string whole = RunLocked(window, [&] { return list->HeaderView()->DisplayedTitle(2); });
    EXPECT_EQ(whole, "Destination address of the alert");
    EXPECT_NE(cut, whole);
    // The ellipsis is one character but three bytes in UTF-8.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_LE(be_plain_font->StringWidth(cut.c_str()), 60 - 8);
}

TEST_F(ListFixture, MakeEmptyLeavesRowsToTheirOwner)
{
    Build(30);
    // Selects a row first, so that emptying has a selection to clear both in the list and in the
    // row.
    Click(window, RowPoint(3));
    ASSERT_TRUE(WaitIdle(window));
    RunLocked(window, [&] { list->MakeEmpty(); });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return list->CountItems(); }), 0);
    EXPECT_EQ(Selected(), -1);
    // The rows are intact (the sanitizer build would catch a freed one) and no longer selected.
    EXPECT_STREQ(rows[3]->GetColumnContentText(0), "row 3");
    EXPECT_FALSE(rows[3]->IsSelected());
    // They can go back into the list.
    RunLocked(window, [&] { list->AddItem(rows[3].get()); });
    EXPECT_EQ(RunLocked(window, [&] { return list->ItemAt(0); }), rows[3].get());
}

TEST_F(ListFixture, ClickSelectsTheRowUnderThePointer)
{
    Build(100);
    Click(window, RowPoint(4));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selected(), 4);
    // Scrolled, the hit test still finds the row drawn under the pointer.
    RunLocked(window, [&] { list->ScrollTo(0, 20 * 37 + 7); });
    ASSERT_TRUE(WaitIdle(window));
    // Row 40 starts at 800, so the click lands at 805, which is 58 pixels below the scrolled top
    // of 747. A hit test that ignored scrolling would answer row 2.
    Click(window, RowPoint(40));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Selected(), 40);
    EXPECT_TRUE(RunLocked(window, [&] { return list->IsFocus(); }));
}

TEST_F(ListFixture, KeysMoveTheSingleSelection)
{
    Build(100);
    Click(window, RowPoint(2));
    ASSERT_TRUE(WaitIdle(window));
    // The number of whole rows that fit, which is how far a page key should move: a list 185
    // pixels high would give 9.
    const int32 page = RunLocked(window, [&] { return int32((list->Bounds().Height() + 1) / 20); });
    struct Step {
        char key;
        int32 expected;
    };
    // The steps run on from one another, starting at row 2. The repeated up arrow at 0 and the
    // down arrow at 99 check that the selection stops at the ends instead of wrapping.
    const Step steps[] = {
        {B_DOWN_ARROW, 3},  {B_UP_ARROW, 2},        {B_UP_ARROW, 1}, {B_UP_ARROW, 0},
        {B_UP_ARROW, 0},    {B_PAGE_DOWN, page},    {B_PAGE_UP, 0},  {B_END, 99},
        {B_DOWN_ARROW, 99}, {B_PAGE_UP, 99 - page}, {B_HOME, 0},
    };
    for (const Step& step : steps) {
        // Keys go to the view with focus, which the click above gave to the list.
        Key(window, step.key);
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(Selected(), step.expected) << "after key " << int(step.key);
        // The selected row is in view.
        BRect frame = RunLocked(window, [&] { return list->ItemFrame(step.expected); });
        BRect bounds = ListBounds();
        EXPECT_GE(frame.top, bounds.top);
        EXPECT_LE(frame.bottom, bounds.bottom);
        EXPECT_EQ(RunLocked(window, [&] { return list->CurrentSelection(1); }), -1) << "one row only";
    }
}

TEST_F(ListFixture, CtrlCCopiesTheSelectedRow)
{
    Build(10);
    // Puts a known text there first, so a copy that does nothing cannot pass on what the clipboard
    // held before.
    be_clipboard->SetText("before");
    Click(window, RowPoint(5));
    ASSERT_TRUE(WaitIdle(window));
    Key(window, "c", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(window));
    // The cells are joined by tabs in column order; the 9 is (5 * 7) % 13.
    EXPECT_EQ(be_clipboard->Text(), "row 5\t9\t10.0.0.5");
}

TEST_F(ListFixture, ScrollBarsFollowRowsAndColumns)
{
    Build(100);
    BScrollBar* vertical = container->ScrollBar(B_VERTICAL);
    BScrollBar* horizontal = container->ScrollBar(B_HORIZONTAL);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    const BRect bounds = ListBounds();
    auto range = [&](BScrollBar* bar) {
        return RunLocked(window, [&] {
            float min, max;
            bar->GetRange(&min, &max);
            return max;
        });
    };
    // The range ends where the last row touches the bottom: the height of the rows less the
    // visible height. Sideways that is 330 - 300 = 30, which leaves room for the 25 used below.
    EXPECT_EQ(range(vertical), 100 * 20 - (bounds.Height() + 1));
    EXPECT_EQ(range(horizontal), 330 - (bounds.Width() + 1));

    // The wheel scrolls three rows a notch, over the rows and over the header.
    Wheel(window, RowPoint(1), 1);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(ListBounds().top, 60);
    Wheel(window, HeaderPoint(20), 1);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(ListBounds().top, 120);
    EXPECT_EQ(RunLocked(window, [&] { return vertical->Value(); }), 120);

    // Scrolling sideways moves the header with the rows.
    RunLocked(window, [&] { horizontal->SetValue(25); });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(ListBounds().left, 25);
    EXPECT_EQ(RunLocked(window, [&] { return list->HeaderView()->Bounds().left; }), 25);

    // Fewer rows: the range shrinks and the list scrolls back inside it.
    RunLocked(window, [&] {
        list->ScrollTo(0, 1e9);
        // Removing index 0 again and again takes rows off the front and leaves five, 100 pixels
        // that fit without scrolling. The int32 cast picks the overload by index, since a bare 0
        // could also be a null item pointer.
        for (int32 i = 0; i < 95; ++i)
            list->RemoveItem(int32(0));
    });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(range(vertical), 0);
    EXPECT_EQ(ListBounds().top, 0);
}

TEST_F(ListFixture, OnlyVisibleRowsAreDrawn)
{
    Build(20000);
    // Resets the marks after Build has waited for idle, so the first drawing of rows near 0 is not
    // counted.
    draws = 0;
    lowest = INT32_MAX;
    highest = -1;
    RunLocked(window, [&] {
        list->ScrollTo(0, 20 * 10000);
        list->Invalidate();
    });
    ASSERT_TRUE(WaitIdle(window));
    // The whole rows that fit, plus one for a row cut by an edge.
    const int32 visible = int32(ListBounds().Height() + 1) / 20 + 1;
    // The limit allows one row of slack, but not a second pass over the visible rows.
    EXPECT_LE(draws.load(), visible + 1);
    EXPECT_GE(lowest.load(), 10000);
    EXPECT_LE(highest.load(), 10000 + visible);
}

// The snapshot: header with a sort mark, rows with one selected, both bars, the fancy border.
// BRISVANE_UPDATE_GOLDEN=1 rewrites the golden file; a mismatch writes actual and expected side by side.
TEST_F(ListFixture, LooksRight)
{
    Build(40);
    RunLocked(window, [&] {
        list->SetSortKey(1);
        list->Select(2);
    });
    ASSERT_TRUE(WaitIdle(window));
    const std::string golden = std::string(BRISVANE_GOLDEN_DIR) + "/columnlist.png";
    const std::string actual = std::string(BRISVANE_OUTPUT_DIR) + "/columnlist-actual.png";
    ASSERT_EQ(Snapshot(window, actual.c_str()), B_OK);
    // Only the variable's presence counts, so even an empty value rewrites the golden file.
    if (getenv("BRISVANE_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    cairo_surface_t* a = cairo_image_surface_create_from_png(actual.c_str());
    cairo_surface_t* e = cairo_image_surface_create_from_png(golden.c_str());
    // Cairo reports a failed load through the surface's status, not through a null pointer.
    ASSERT_EQ(cairo_surface_status(e), CAIRO_STATUS_SUCCESS) << "missing golden " << golden;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    ASSERT_EQ(w, cairo_image_surface_get_width(e));
    ASSERT_EQ(h, cairo_image_surface_get_height(e));
    cairo_surface_flush(a);
    cairo_surface_flush(e);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pe = cairo_image_surface_get_data(e);
    // A row may be padded beyond w * 4 bytes, so each image is walked by its own stride.
    const int sa = cairo_image_surface_get_stride(a), se = cairo_image_surface_get_stride(e);
    // Tolerant: text rendering may differ by a shade here and there.
    int64 differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                if (abs(int(pa[y * sa + x * 4 + c]) - int(pe[y * se + x * 4 + c])) > 48) {
                    // The break leaves only the channel loop, so a pixel counts once however many
                    // of its three colour bytes are off by more than 48.
                    ++differing;
                    break;
                }
    // Half a percent may differ: 432 pixels for an image of 360 by 240. Widening w first keeps the
    // product out of int.
    const bool same = differing <= int64(w) * h / 200;
    if (!same) {
        // Twice the width, so the expected image can be painted at x = w, beside the actual one.
        cairo_surface_t* both = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * 2, h);
        cairo_t* cr = cairo_create(both);
        cairo_set_source_surface(cr, a, 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, e, w, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(both, (std::string(BRISVANE_OUTPUT_DIR) + "/columnlist-diff.png").c_str());
        cairo_surface_destroy(both);
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(e);
    EXPECT_TRUE(same) << differing << " pixels differ; see columnlist-diff.png (actual left, expected right)";
}

} // namespace
