// View hierarchy and geometry: resizing modes, move/resize, coordinates, show/hide nesting.
#include <HeadlessDisplay.h>

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace kit::headless;

namespace {

// Comparing rectangles as strings makes a failed check print all four edges. The buffer has room
// for four %g numbers, which take at most about a dozen characters each.
std::string Str(BRect r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return buf;
}

// Counts the calls of the two frame hooks. The constructor asks for frame events, so a test that
// wants a view without them has to clear the flags afterwards.
class FrameView : public BView {
public:
    FrameView(BRect frame, uint32 mode) : BView(frame, "child", mode, B_FRAME_EVENTS) {}
    int moved = 0, resized = 0;
    void FrameMoved(BPoint) override { moved++; }
    void FrameResized(float, float) override { resized++; }
};

} // namespace

// A 100x100 child at (10, 10, 109, 109) in a 300x200 parent that grows by 40 x 20.
TEST(ViewGeometry, ResizingModesFollowTheParent)
{
    struct Case {
        const char* name;
        // Worked from growth of 40 by 20. A right-bound child moves by the full 40, from 10 to 50.
        // A centred one moves by half, to 30. One bound to both sides keeps its left edge and
        // stretches from 109 to 149. Without a vertical mode, the child stays at the top.
        uint32 mode;
        BRect expected;
    } cases[] = {
        {"none", B_FOLLOW_NONE, BRect(10, 10, 109, 109)},
        {"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 109, 109)},
        {"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 149, 109)},
        {"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 109, 129)},
        {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 149, 109)},
        {"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 109, 129)},
        {"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 149, 129)},
        {"h centre", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(30, 10, 129, 109)},
        {"v centre", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 109, 119)},
        {"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 149, 129)},
        {"left right only", B_FOLLOW_LEFT_RIGHT, BRect(10, 10, 149, 109)},
    };
    for (const Case& c : cases) {
        BView parent(BRect(0, 0, 299, 199), "parent", B_FOLLOW_NONE, 0);
        auto* child = new BView(BRect(10, 10, 109, 109), "child", c.mode, 0);
        parent.AddChild(child);
        parent.ResizeBy(40, 20);
        EXPECT_EQ(Str(child->Frame()), Str(c.expected)) << c.name;
    }
}

// Odd changes of size, step by step: centred views stay on whole pixels, and every mode gives back the
// frame it started with when the parent returns to its size (no drift, even through a size below zero).
TEST(ViewGeometry, ResizingStepsKeepWholePixelsAndComeBack)
{
    const uint32 modes[] = {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, B_FOLLOW_ALL_SIDES, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM,
                            B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, B_FOLLOW_H_CENTER | B_FOLLOW_BOTTOM};
    // The steps add up to zero on both axes: the width goes 299, 300, 303, 298, 48, 299. At 48 the
    // parent has lost 251, so a child 99 wide that follows both sides reaches -152. Clamping it at
    // zero would lose the way back.
    const float steps[][2] = {{1, 1}, {3, 7}, {-5, -2}, {-250, -150}, {251, 144}};
    for (uint32 mode : modes) {
        BView parent(BRect(0, 0, 299, 199), "parent", B_FOLLOW_NONE, 0);
        auto* child = new BView(BRect(100, 80, 199, 119), "child", mode, 0);
        parent.AddChild(child);
        for (const auto& step : steps) {
            parent.ResizeBy(step[0], step[1]);
            const BRect f = child->Frame();
            // Checked after every step, because odd changes such as 1 or 3 would put a centred
            // view on half a pixel if the change were simply halved.
            EXPECT_EQ(f.left, floorf(f.left)) << std::hex << mode;
            EXPECT_EQ(f.top, floorf(f.top)) << std::hex << mode;
        }
        // The steps have already led back to this size. Naming it keeps the check below tied to
        // the starting frame if the steps are changed.
        parent.ResizeTo(299, 199);
        EXPECT_EQ(Str(child->Frame()), Str(BRect(100, 80, 199, 119))) << std::hex << mode;
    }
    // Centred: moves with the middle of the parent's bounds, whole pixels (149 -> 170 for 41 more).
    BView parent(BRect(0, 0, 299, 199), "parent", B_FOLLOW_NONE, 0);
    auto* centred = new BView(BRect(100, 80, 199, 119), "child", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, 0);
    parent.AddChild(centred);
    parent.ResizeBy(41, 0);
    // The child shifts by 21, the difference between the two rounded middles, and not by half of
    // 41. Its width stays 99.
    EXPECT_EQ(Str(centred->Frame()), Str(BRect(121, 80, 220, 119)));
}

// A window's size limits bound the user's resizing as well as the program's.
TEST(ViewGeometry, SizeLimitsBoundTheUsersResizing)
{
    TestApp app;
    auto* window = new BWindow(BRect(100, 50, 399, 249), "Limits", B_TITLED_WINDOW, 0);
    auto* view = new BView(window->Bounds(), "all", B_FOLLOW_ALL_SIDES, 0);
    window->AddChild(view);
    // The minimum equals the size the window opens with, so any shrinking by the user has to be
    // stopped completely.
    window->SetSizeLimits(299, 32768, 199, 32768);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    // Both values are below the minimum, so the view that fills the window keeps its 299 by 199.
    Resize(window, 100, 100);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return Str(view->Frame()); }), Str(BRect(0, 0, 299, 199)));
    // This size is within the limits and must go through unchanged, which shows that the earlier
    // refusal did not block resizing as a whole.
    Resize(window, 499, 199);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return Str(view->Frame()); }), Str(BRect(0, 0, 499, 199)));
}

TEST(ViewGeometry, ResizingModeValues)
{
    // Compared with the value on the next line, B_FOLLOW_TOP has to supply the bits 0x1010. The
    // horizontal and vertical modes use separate digits, so they can be combined with a plain OR.
    EXPECT_EQ(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, 0x1214u);
    EXPECT_EQ(B_FOLLOW_LEFT_RIGHT, 0x0204u);
    EXPECT_EQ(B_WILL_DRAW | B_NAVIGABLE, 0x22000000u);
    EXPECT_EQ(B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK, 0x12u);
}

TEST(ViewGeometry, ResizingNestsAndMoveResizeTable)
{
    BView parent(BRect(0, 0, 299, 199), "parent", B_FOLLOW_NONE, 0);
    auto* middle = new BView(BRect(10, 10, 289, 189), "middle", B_FOLLOW_ALL_SIDES, 0);
    auto* inner = new BView(BRect(5, 5, 54, 24), "inner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
    parent.AddChild(middle);
    middle->AddChild(inner);
    // The parent grows by 100 by 50. The middle view follows all sides and grows by the same
    // amount, and that growth in turn moves the inner view from (5, 5) to (105, 55).
    parent.ResizeTo(399, 249);
    EXPECT_EQ(Str(middle->Frame()), Str(BRect(10, 10, 389, 239)));
    EXPECT_EQ(Str(inner->Frame()), Str(BRect(105, 55, 154, 74)));

    // The steps run on the same view one after another, so each expected frame starts from the one
    // before. MoveBy begins at (105, 55) and gives (110, 50). The order of the rows matters.
    struct Step {
        const char* name;
        std::function<void(BView*)> op;
        BRect expected;
    } steps[] = {
        {"MoveBy", [](BView* v) { v->MoveBy(5, -5); }, BRect(110, 50, 159, 69)},
        {"MoveTo", [](BView* v) { v->MoveTo(0, 0); }, BRect(0, 0, 49, 19)},
        {"ResizeBy", [](BView* v) { v->ResizeBy(10, 1); }, BRect(0, 0, 59, 20)},
        {"ResizeTo", [](BView* v) { v->ResizeTo(9, 9); }, BRect(0, 0, 9, 9)},
        {"shrink below zero", [](BView* v) { v->ResizeBy(-20, 0); }, BRect(0, 0, -11, 9)},
    };
    for (const Step& s : steps) {
        s.op(inner);
        EXPECT_EQ(Str(inner->Frame()), Str(s.expected)) << s.name;
        // Moving and resizing change the frame but leave the view's own coordinates starting at
        // zero. Only scrolling moves that origin.
        EXPECT_EQ(inner->Bounds().LeftTop(), B_ORIGIN) << s.name;
    }
}

TEST(ViewGeometry, CoordinatesAndScrolling)
{
    TestApp app;
    auto* window = new BWindow(BRect(100, 50, 399, 249), "Coords", B_TITLED_WINDOW, 0);
    auto* outer = new BView(BRect(20, 10, 219, 159), "outer", B_FOLLOW_NONE, 0);
    auto* inner = new BView(BRect(5, 5, 104, 54), "inner", B_FOLLOW_NONE, 0);
    window->AddChild(outer);
    outer->AddChild(inner);
    EXPECT_EQ(inner->ConvertToParent(BPoint(1, 2)), BPoint(6, 7));
    EXPECT_EQ(inner->ConvertToWindow(BPoint(1, 2)), BPoint(26, 17));
    // Each level adds its own offset: (1, 2) plus (5, 5) is (6, 7) in the parent, plus (20, 10) is
    // (26, 17) in the window, plus (100, 50) is (126, 67) on the screen.
    EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(126, 67));
    EXPECT_EQ(inner->ConvertFromScreen(BPoint(126, 67)), BPoint(1, 2));
    EXPECT_EQ(outer->Parent(), nullptr) << "a view added to the window has no parent view";
    EXPECT_EQ(inner->Parent(), outer);
    EXPECT_EQ(window->FindView("inner"), inner);
    EXPECT_EQ(window->FindView(BPoint(26, 17)), inner);
    // This point is only one pixel inside the outer view, before the inner one begins at 5, so the
    // search stops at the outer view.
    EXPECT_EQ(window->FindView(BPoint(21, 11)), outer);

    // Scrolling moves the bounds' origin and shifts what the children show.
    outer->ScrollTo(BPoint(0, 30));
    EXPECT_EQ(outer->Bounds().LeftTop(), BPoint(0, 30));
    // The scroll offset is subtracted on the way up: 5 - 30 + 10 = -15 vertically, while x stays 5
    // + 20 = 25.
    EXPECT_EQ(inner->ConvertToWindow(BPoint(0, 0)), BPoint(25, -15));
    EXPECT_EQ(outer->ConvertFromWindow(BPoint(20, 10)), BPoint(0, 30));
    outer->ScrollBy(2, -30);
    EXPECT_EQ(outer->Bounds().LeftTop(), BPoint(2, 0));

    // Scroll bars that target a view hear of each change along their own axis.
    std::vector<float> vertical, horizontal;
    outer->_SetScrollBar(B_VERTICAL, nullptr, [&](float v) { vertical.push_back(v); });
    outer->_SetScrollBar(B_HORIZONTAL, nullptr, [&](float v) { horizontal.push_back(v); });
    outer->ScrollTo(2, 40);
    outer->ScrollTo(2, 40); // no change: no call
    outer->ScrollBy(-2, 0);
    // Three scroll calls lead to just one report per axis. The first changes only y, from 0 to 40,
    // the second changes nothing, and the third changes only x, from 2 to 0.
    EXPECT_EQ(vertical, std::vector<float>{40});
    EXPECT_EQ(horizontal, std::vector<float>{0});
}

TEST(ViewGeometry, FrameHooksNeedFrameEvents)
{
    TestApp app;
    auto* window = new BWindow(BRect(0, 0, 199, 199), "Hooks", B_TITLED_WINDOW, 0);
    auto* withEvents = new FrameView(BRect(0, 0, 49, 49), B_FOLLOW_ALL_SIDES);
    auto* without = new FrameView(BRect(0, 0, 49, 49), B_FOLLOW_ALL_SIDES);
    // Removes the frame events that the constructor asked for. Both views are otherwise alike, so
    // the flag is the only reason for different counts.
    without->SetFlags(0);
    window->AddChild(withEvents);
    window->AddChild(without);
    window->Show();
    Resize(window, 249, 219);
    ASSERT_TRUE(WaitIdle(window));
    RunLocked(window, [&] {
        // The window grows from 199 by 199 to 249 by 219. The views follow with 50 and 20 more,
        // from 49 to 99 and 69, and one resize must give one call.
        EXPECT_EQ(withEvents->resized, 1);
        EXPECT_EQ(without->resized, 0);
        EXPECT_EQ(Str(withEvents->Frame()), Str(BRect(0, 0, 99, 69)));
        withEvents->MoveBy(1, 1);
        // Read directly after MoveBy in the same locked call, so the hook has to run before MoveBy
        // returns.
        EXPECT_EQ(withEvents->moved, 1);
    });
    EXPECT_EQ(Str(window->Bounds()), Str(BRect(0, 0, 249, 219)));
    EXPECT_EQ(Str(FrameSize(window)), Str(BRect(0, 0, 249, 219)));
}

TEST(ViewGeometry, ShowHideNesting)
{
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    auto* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
    parent.AddChild(child);
    EXPECT_FALSE(child->IsHidden());
    // Hide and Show act as a counter, and the view is hidden while it is above zero. Two calls
    // bring it to 2, so the first Show leaves 1 and the view stays hidden.
    child->Hide();
    child->Hide();
    EXPECT_TRUE(child->IsHidden());
    child->Show();
    EXPECT_TRUE(child->IsHidden()) << "two Hide calls need two Show calls";
    child->Show();
    EXPECT_FALSE(child->IsHidden());
    // A Show too many is remembered: the next Hide does not hide.
    child->Show();
    // The extra Show took the counter to -1, so this Hide only brings it back to 0. The next one
    // reaches 1 and hides the view.
    child->Hide();
    EXPECT_FALSE(child->IsHidden());
    child->Hide();
    EXPECT_TRUE(child->IsHidden());
    child->Show();
    // A hidden parent hides its children without changing their own count.
    parent.Hide();
    EXPECT_TRUE(child->IsHidden());
    // Asked relative to the parent, the answer leaves out the parent's own hidden state and shows
    // that the child itself is not hidden.
    EXPECT_FALSE(child->IsHidden(&parent));
    parent.Show();
    EXPECT_FALSE(child->IsHidden());
}

TEST(ViewGeometry, HierarchyEdits)
{
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    auto* a = new BView(BRect(), "a", 0, 0);
    auto* b = new BView(BRect(), "b", 0, 0);
    auto* c = new BView(BRect(), "c", 0, 0);
    parent.AddChild(a);
    parent.AddChild(c);
    parent.AddChild(b, c); // before c
    ASSERT_EQ(parent.CountChildren(), 3);
    EXPECT_EQ(parent.ChildAt(0), a);
    EXPECT_EQ(parent.ChildAt(1), b);
    EXPECT_EQ(parent.ChildAt(2), c);
    // An index past the last child gives null, so callers can walk the children without asking for
    // the count.
    EXPECT_EQ(parent.ChildAt(3), nullptr);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(c->PreviousSibling(), b);
    parent.AddChild(a); // already has a parent: refused
    EXPECT_EQ(parent.CountChildren(), 3);
    EXPECT_TRUE(parent.RemoveChild(b));
    // After the first removal the view is no longer a child, so a second attempt reports failure
    // instead of changing anything.
    EXPECT_FALSE(parent.RemoveChild(b));
    EXPECT_EQ(b->Parent(), nullptr);
    a->AddChild(b);
    // The view now sits one level deeper, under the first child, so the search has to go through
    // descendants and not only direct children.
    EXPECT_EQ(parent.FindView("b"), b);
    EXPECT_EQ(parent.FindView("nothing"), nullptr);
    // The chain is parent, a, b. Accepting this call would close it into a loop, and walks up or
    // down the hierarchy would not end.
    b->AddChild(&parent); // an ancestor cannot become a child
    EXPECT_EQ(b->CountChildren(), 0);
}
