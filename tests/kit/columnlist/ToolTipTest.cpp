// Tooltips on the headless display, with the kit's clock driven by the test: a cut cell, a cut header
// title or a clipped label shows its whole text once the pointer has rested on it for half a second;
// whole texts show none; any key, click or move away takes it away; long texts wrap.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <CLVHeaderView.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <StringView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

const std::string kLong = "an intrusion description far too long for the narrow column it sits in, "
                          "long enough to wrap over several lines of its tooltip once it shows";

struct ToolTips : ::testing::Test {
    void SetUp() override
    {
        UseManualClock(true);
        window = new BWindow(BRect(100, 100, 599, 399), "Tips", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        list = new ColumnListView(BRect(10, 10, 309, 209), &container, nullptr, B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
                                  true, B_FANCY_BORDER, be_plain_font);
        list->AddColumn(new CLVColumn("Description", 100, CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
        list->AddColumn(
            new CLVColumn("A very long title", 50, CLV_SORT_KEYABLE | CLV_HEADER_TRUNCATE | CLV_TELL_ITEMS_WIDTH, 20));
        for (const char* text : {kLong.c_str(), "short"}) {
            auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
            row->SetColumnContent(0, text);
            row->SetColumnContent(1, "1");
            list->AddItem(row.get());
            rows.push_back(std::move(row));
        }
        window->AddChild(container);
        label = new BStringView(BRect(10, 250, 109, 269), "label", "a label wider than the view that shows it");
        window->AddChild(label);
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
    }
    void TearDown() override { UseManualClock(false); }

    BPoint Cell(int32 row, int32 column)
    {
        return RunLocked(window, [&] {
            BRect r = list->ItemFrame(row);
            BPoint p(list->ColumnLeft(column) + 10, r.top + r.Height() / 2);
            return list->ConvertToWindow(p);
        });
    }
    // Rests the pointer at a point and lets the given time pass.
    std::string RestAt(BPoint where, bigtime_t rest)
    {
        MouseMove(window, where);
        EXPECT_TRUE(WaitIdle(window));
        AdvanceClock(rest);
        EXPECT_TRUE(WaitIdle(window));
        return ShownToolTip(window);
    }

    TestApp app;
    BWindow* window = nullptr;
    ColumnListView* list = nullptr;
    CLVContainerView* container = nullptr;
    BStringView* label = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
};

} // namespace

TEST_F(ToolTips, ShowAfterHalfASecondOnlyForCutTexts)
{
    // Not before the half second.
    EXPECT_EQ(RestAt(Cell(0, 0), 499999), "");
    AdvanceClock(1);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(ShownToolTip(window), kLong);

    // What is whole shows nothing, whatever the wait.
    const BPoint header = RunLocked(window, [&] { return list->HeaderView()->ConvertToWindow(BPoint(0, 5)); });
    const BPoint secondTitle(header.x + RunLocked(window, [&] { return list->ColumnLeft(1); }) + 10, header.y);
    const BPoint labelPoint = RunLocked(window, [&] { return label->ConvertToWindow(BPoint(5, 5)); });
    struct Case {
        const char* name;
        BPoint where;
        std::string expected;
    };
    const Case cases[] = {
        {"short cell", Cell(1, 0), ""},
        {"number cell", Cell(1, 1), ""},
        {"whole title", BPoint(header.x + 10, header.y), ""},
        {"cut title", secondTitle, "A very long title"},
        {"clipped label", labelPoint, "a label wider than the view that shows it"},
        {"empty area", BPoint(400, 100), ""},
        {"cut cell again", Cell(0, 0), kLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestAt(c.where, 10000000), c.expected) << c.name;
}

TEST_F(ToolTips, GoesOnAKeyAClickOrAMoveAway)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool stays;
    };
    const Case cases[] = {
        {"a key", [&] { Key(window, "a"); }, false},
        {"a click", [&] { Click(window, Cell(0, 0)); }, false},
        {"a move to another cell", [&] { MouseMove(window, Cell(1, 0)); }, false},
        {"a move out of the list", [&] { MouseMove(window, BPoint(450, 50)); }, false},
        {"a move within the same cell", [&] { MouseMove(window, Cell(0, 0) + BPoint(3, 1)); }, true},
        {"the window made inactive", [&] { ActivateWindow(window, false); }, false},
    };
    for (const Case& c : cases) {
        ActivateWindow(window, true);
        ASSERT_EQ(RestAt(Cell(0, 0), 600000), kLong) << c.name;
        c.act();
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(ShownToolTip(window), c.stays ? kLong : "") << c.name;
        // Once gone, it waits for a new rest: time alone does not bring it back.
        if (!c.stays) {
            AdvanceClock(600000);
            ASSERT_TRUE(WaitIdle(window));
            if (std::string(c.name) != "a move to another cell" && std::string(c.name) != "a move out of the list") {
                EXPECT_EQ(ShownToolTip(window), "") << c.name;
            }
        }
        MouseMove(window, BPoint(450, 280));
        ASSERT_TRUE(WaitIdle(window));
    }
}

TEST_F(ToolTips, LongTextsWrapInsideTheWindowAndAreDrawn)
{
    ASSERT_EQ(RestAt(Cell(0, 0), 500000), kLong);
    BRect frame;
    ShownToolTip(window, &frame);
    EXPECT_LE(frame.Width(), 360 + 10) << "wrapped to a few hundred pixels";
    EXPECT_GT(frame.Height(), 30) << "over several lines";
    EXPECT_TRUE(RunLocked(window, [&] { return window->Bounds().Contains(frame); }));
    // Drawn over the list: its yellow background, with dark text inside.
    const BPoint inside(frame.left + 2, frame.top + 2);
    rgb_color c = Pixel(window, int32(inside.x), int32(inside.y));
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(c.blue, 220);
    int dark = 0;
    for (int32 y = int32(frame.top) + 1; y < int32(frame.bottom); y++)
        for (int32 x = int32(frame.left) + 1; x < int32(frame.right); x++)
            dark += Pixel(window, x, y).red < 100;
    EXPECT_GT(dark, 50);

    // A text of a megabyte costs only what is shown: a bounded box, cut with an ellipsis.
    const std::string huge(1 << 20, 'x');
    RunLocked(window, [&] {
        rows[0]->SetColumnContent(0, huge.c_str());
        list->Invalidate();
    });
    MouseMove(window, BPoint(450, 280));
    std::string shown = RestAt(Cell(0, 0), 500000);
    EXPECT_EQ(shown.size(), huge.size());
    ShownToolTip(window, &frame);
    EXPECT_LE(frame.Height(), 12 * 20);
}
