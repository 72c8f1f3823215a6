// BScrollBar and BScrollView on the headless display: the bar scrolls its
// target by the right amount when dragged, stepped, paged or wheeled, and
// follows the target when it scrolls by itself.
#include <HeadlessDisplay.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <gtest/gtest.h>

using namespace kit::headless;

namespace {

// A tall view to scroll: 1000 pixels of content in a 200-pixel frame.
class Content : public BView {
public:
    explicit Content(BRect frame) : BView(frame, "content", B_FOLLOW_ALL, B_WILL_DRAW) {}
};

struct ScrollFixture : ::testing::Test {
    TestApp app;
    BWindow* window = nullptr;
    Content* content = nullptr;
    BScrollView* scrollView = nullptr;
    BScrollBar* bar = nullptr;

    void SetUp() override
    {
        window = new BWindow(BRect(50, 50, 349, 349), "Scroll", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        content = new Content(BRect(10, 10, 209, 209));
        scrollView = new BScrollView("scroller", content, B_FOLLOW_NONE, 0, true, true, B_FANCY_BORDER);
        bar = scrollView->ScrollBar(B_VERTICAL);
        bar->SetRange(0, 800); // 1000 of content, 200 visible
        bar->SetProportion(0.2f);
        bar->SetSteps(10, 180);
        window->AddChild(scrollView);
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
    }
    void TearDown() override
    {
        if (IsAlive(window)) {
            window->PostMessage(B_QUIT_REQUESTED);
            EXPECT_TRUE(WaitGone(window));
        }
    }
    BPoint InWindow(BView* view, BPoint where)
    {
        return RunLocked(window, [&] { return view->ConvertToWindow(where); });
    }
    // A point over the visible part of the content, wherever it is scrolled.
    BPoint OverContent()
    {
        return RunLocked(window,
                         [&] { return content->ConvertToWindow(content->Bounds().LeftTop() + BPoint(50, 50)); });
    }
    float Top()
    {
        return RunLocked(window, [&] { return content->Bounds().top; });
    }
    float Value()
    {
        return RunLocked(window, [&] { return bar->Value(); });
    }
};

TEST_F(ScrollFixture, BuildsAroundTheTarget)
{
    // The scroll view took the target's place: frame grown by the border and the bars.
    EXPECT_EQ(scrollView->Frame(), BRect(8, 8, 211 + B_V_SCROLL_BAR_WIDTH, 211 + B_H_SCROLL_BAR_HEIGHT));
    EXPECT_EQ(content->Parent(), scrollView);
    EXPECT_EQ(content->Frame(), BRect(2, 2, 201, 201));
    EXPECT_EQ(bar->Frame().Width() + 1, 14);
    EXPECT_EQ(scrollView->ScrollBar(B_HORIZONTAL)->Frame().Height() + 1, 14);
    EXPECT_EQ(content->ScrollBar(B_VERTICAL), bar);
    // The knob is as long as the visible part is of the whole track.
    BRect track = bar->TrackRect();
    EXPECT_NEAR(bar->KnobRect().Height() + 1, (track.Height() + 1) * 0.2f, 1.0f);
}

TEST_F(ScrollFixture, DraggingTheKnobScrollsByTheRightAmount)
{
    const BRect knob = RunLocked(window, [&] { return bar->KnobRect(); });
    const BRect track = RunLocked(window, [&] { return bar->TrackRect(); });
    const float travel = track.Height() - knob.Height();
    const BPoint grab = InWindow(bar, BPoint(7, knob.top + 5));
    const float dragBy = 40;
    MouseMove(window, grab);
    MouseDown(window, grab);
    MouseMove(window, grab + BPoint(0, dragBy / 2));
    MouseMove(window, grab + BPoint(3, dragBy)); // a little sideways does not matter
    MouseUp(window, grab + BPoint(3, dragBy));
    ASSERT_TRUE(WaitIdle(window));
    // The knob moved by dragBy of its travel, so the target moved by that share of the range.
    EXPECT_NEAR(Top(), dragBy / travel * 800, 1.0f);
    EXPECT_EQ(Value(), Top());

    // Dragging far past the end stops at the range's end.
    const BRect moved = RunLocked(window, [&] { return bar->KnobRect(); });
    const BPoint grab2 = InWindow(bar, BPoint(7, moved.top + 2));
    MouseMove(window, grab2);
    MouseDown(window, grab2);
    MouseMove(window, grab2 + BPoint(0, 5000));
    MouseUp(window, grab2 + BPoint(0, 5000));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Top(), 800);
}

TEST_F(ScrollFixture, ArrowsStepPagesAndWheel)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        float expected;
    };
    const BRect down = RunLocked(window, [&] { return bar->ArrowRect(false); });
    const BRect up = RunLocked(window, [&] { return bar->ArrowRect(true); });
    const BRect track = RunLocked(window, [&] { return bar->TrackRect(); });
    const Case cases[] = {
        {"down arrow steps", [&] { Click(window, InWindow(bar, BPoint(7, down.top + 5))); }, 10},
        {"again", [&] { Click(window, InWindow(bar, BPoint(7, down.top + 5))); }, 20},
        {"up arrow steps back", [&] { Click(window, InWindow(bar, BPoint(7, up.top + 5))); }, 10},
        {"click below the knob pages", [&] { Click(window, InWindow(bar, BPoint(7, track.bottom - 2))); }, 190},
        {"click above the knob pages back", [&] { Click(window, InWindow(bar, BPoint(7, track.top + 1))); }, 10},
        {"up arrow stops at the start",
         [&] {
             Click(window, InWindow(bar, BPoint(7, up.top + 5)));
             Click(window, InWindow(bar, BPoint(7, up.top + 5)));
         },
         0},
        {"wheel over the bar: three steps", [&] { Wheel(window, InWindow(bar, BPoint(7, 100)), 1); }, 30},
        {"wheel over the target", [&] { Wheel(window, OverContent(), 2); }, 90},
        {"wheel back up", [&] { Wheel(window, OverContent(), -1); }, 60},
    };
    for (const Case& c : cases) {
        c.act();
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(Top(), c.expected) << c.what;
        EXPECT_EQ(Value(), c.expected) << c.what;
    }
}

TEST_F(ScrollFixture, FollowsTheTargetAndItsRange)
{
    RunLocked(window, [&] { content->ScrollTo(0, 300); });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Value(), 300);
    // A smaller range takes the value (and the target) back inside it.
    RunLocked(window, [&] { bar->SetRange(0, 100); });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Value(), 100);
    EXPECT_EQ(Top(), 100);
    // An empty range disables the bar: no knob, clicks do nothing.
    RunLocked(window, [&] { bar->SetRange(0, 0); });
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_FALSE(RunLocked(window, [&] { return bar->KnobRect().IsValid(); }));
    const BRect down = RunLocked(window, [&] { return bar->ArrowRect(false); });
    Click(window, InWindow(bar, BPoint(7, down.top + 5)));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(Top(), 0);
}

TEST_F(ScrollFixture, LooksBevelled)
{
    // Probe the look: the arrow button's light top-left edge and shadowed bottom-right,
    // and the knob's panel grey body between its edges.
    const BRect up = RunLocked(window, [&] { return bar->ArrowRect(true); });
    const BRect knob = RunLocked(window, [&] { return bar->KnobRect(); });
    const BPoint light = InWindow(bar, BPoint(up.left + 1, up.top + 3));
    const BPoint dark = InWindow(bar, BPoint(up.right - 1, up.top + 3));
    const BPoint body = InWindow(bar, BPoint(knob.left + 2, knob.top + 2));
    EXPECT_EQ(Pixel(window, int32(light.x), int32(light.y)), make_color(255, 255, 255));
    EXPECT_EQ(Pixel(window, int32(dark.x), int32(dark.y)), make_color(152, 152, 152));
    EXPECT_EQ(Pixel(window, int32(body.x), int32(body.y)), make_color(216, 216, 216));
}

} // namespace
