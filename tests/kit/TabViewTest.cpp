// BTabView on the headless display: only the selected tab's view is shown, clicks and keys switch
// tabs (disabled tabs skipped), the focus leaves a view that is hidden, tabs come and go, the
// container follows the tab view's size, and the tabs are drawn in the kit's look.
#include "ControlsFixture.h"

#include <TabView.h>
#include <TextControl.h>

using namespace controls_test;

namespace {

constexpr rgb_color kRed = {200, 40, 40, 255};
constexpr rgb_color kBlue = {40, 40, 200, 255};
constexpr rgb_color kGreen = {40, 160, 40, 255};
constexpr rgb_color kLight = {255, 255, 255, 255};
constexpr char kRight[] = {B_RIGHT_ARROW, 0};
constexpr char kLeft[] = {B_LEFT_ARROW, 0};
constexpr char kHome[] = {B_HOME, 0};
constexpr char kEnd[] = {B_END, 0};

class TabViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            tabs = new BTabView(BRect(10, 10, 389, 189), "tabs");
            panel->AddChild(tabs);
            for (auto [name, colour, member] : {std::tuple{"Signatures", kRed, &red},
                                                {"Sources", kBlue, &blue},
                                                std::tuple{"Sensors", kGreen, &green}}) {
                *member = new BView(BRect(0, 0, 10, 10), name, B_FOLLOW_ALL, B_WILL_DRAW);
                (*member)->SetViewColor(colour);
                tabs->AddTab(*member);
            }
            field = new BTextControl(BRect(5, 5, 150, 25), "field", "Name", "", nullptr);
            red->AddChild(field);
        });
    }
    // A point in the container's middle, in window coordinates.
    BPoint Inside()
    {
        BRect r = Locked([&] { return tabs->ContainerView()->ConvertToWindow(tabs->ContainerView()->Bounds()); });
        return BPoint(r.left + r.Width() * 0.75f, r.top + r.Height() * 0.75f);
    }
    BPoint TabCentre(int32 index)
    {
        BRect r = Locked([&] { return tabs->ConvertToWindow(tabs->TabFrame(index)); });
        return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    rgb_color At(BPoint p) { return Pixel(window, int32(p.x), int32(p.y)); }

    BTabView* tabs = nullptr;
    BView* red = nullptr;
    BView* blue = nullptr;
    BView* green = nullptr;
    BTextControl* field = nullptr;
};

TEST_F(TabViewTest, OnlyTheSelectedTabsViewIsShown)
{
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 0);
    EXPECT_EQ(Locked([&] { return std::tuple(red->IsHidden(), blue->IsHidden(), green->IsHidden()); }),
              std::tuple(false, true, true));
    EXPECT_TRUE(Near(At(Inside()), kRed));
    // The views fill the container.
    EXPECT_EQ(Locked([&] { return blue->Frame(); }), Locked([&] { return tabs->ContainerView()->Bounds(); }));
    EXPECT_STREQ(Locked([&] { return tabs->TabAt(1)->Label(); }), "Sources");

    Click(window, TabCentre(1));
    Idle();
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 1);
    EXPECT_EQ(Locked([&] { return std::tuple(red->IsHidden(), blue->IsHidden(), green->IsHidden()); }),
              std::tuple(true, false, true));
    EXPECT_TRUE(Near(At(Inside()), kBlue));
    EXPECT_TRUE(Locked([&] { return tabs->TabAt(1)->IsSelected() && !tabs->TabAt(0)->IsSelected(); }));

    // A click beside the tabs or in the container selects nothing.
    Click(window, Inside());
    BRect last = Locked([&] { return tabs->ConvertToWindow(tabs->TabFrame(2)); });
    Click(window, BPoint(last.right + 20, last.top + 5));
    Idle();
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 1);
}

TEST_F(TabViewTest, KeysSwitchTabsAndSkipDisabledOnes)
{
    Locked([&] { tabs->MakeFocus(true); });
    struct Step {
        const char* key;
        int32 selection;
    } steps[] = {{kRight, 1}, {kRight, 2}, {kRight, 2}, {kHome, 0}, {kLeft, 0}, {kEnd, 2}, {kLeft, 1}};
    for (const Step& s : steps) {
        Key(window, s.key);
        Idle();
        EXPECT_EQ(Locked([&] { return tabs->Selection(); }), s.selection) << int(s.key[0]);
    }
    Locked([&] {
        tabs->Select(0);
        tabs->TabAt(1)->SetEnabled(false);
    });
    Key(window, kRight);
    Idle();
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 2);
    Click(window, TabCentre(1));
    Idle();
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 2);
    Locked([&] { tabs->Select(1); });
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 2);
}

TEST_F(TabViewTest, TheFocusLeavesAViewThatIsHidden)
{
    Locked([&] { field->MakeFocus(true); });
    ASSERT_TRUE(Locked([&] { return window->CurrentFocus() != nullptr && window->CurrentFocus() != tabs; }));
    Click(window, TabCentre(2));
    Idle();
    EXPECT_EQ(Locked([&] { return window->CurrentFocus(); }), static_cast<BView*>(tabs));
    // Typing now reaches no hidden field.
    TypeText(window, "x");
    Idle();
    EXPECT_STREQ(Locked([&] { return field->Text(); }), "");
}

TEST_F(TabViewTest, TabsComeAndGo)
{
    Locked([&] { tabs->Select(2); });
    BTab* taken = Locked([&] { return tabs->RemoveTab(2); });
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Locked([&] { return tabs->CountTabs(); }), 2);
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 1); // its neighbour
    EXPECT_EQ(taken->View(), green);
    EXPECT_EQ(green->Parent(), nullptr);
    EXPECT_FALSE(green->IsHidden());
    delete taken; // the view with it
    EXPECT_EQ(Locked([&] { return tabs->RemoveTab(5); }), nullptr);
    Locked([&] { delete tabs->RemoveTab(0); });
    EXPECT_EQ(Locked([&] { return tabs->Selection(); }), 0);
    EXPECT_TRUE(Locked([&] { return tabs->TabAt(0)->View() == blue && !blue->IsHidden(); }));
    Idle();
    EXPECT_TRUE(Near(At(Inside()), kBlue));
}

TEST_F(TabViewTest, TheContainerFollowsTheTabViewsSize)
{
    Locked([&] { tabs->ResizeBy(-100, -50); });
    Idle();
    BRect container = Locked([&] { return tabs->ContainerView()->Frame(); });
    BRect bounds = Locked([&] { return tabs->Bounds(); });
    EXPECT_FLOAT_EQ(container.right, bounds.right - 2);
    EXPECT_FLOAT_EQ(container.bottom, bounds.bottom - 2);
    EXPECT_EQ(Locked([&] { return red->Frame(); }), Locked([&] { return tabs->ContainerView()->Bounds(); }));
}

TEST_F(TabViewTest, TheSelectedTabIsRaisedAndOpensIntoTheFrame)
{
    const BRect selected = Locked([&] { return tabs->ConvertToWindow(tabs->TabFrame(0)); });
    const BRect other = Locked([&] { return tabs->ConvertToWindow(tabs->TabFrame(1)); });
    const int32 mid0 = int32((selected.left + selected.right) / 2), mid1 = int32((other.left + other.right) / 2);
    // The selected tab's top edge is light at the top of the strip; the other's is two pixels lower.
    EXPECT_TRUE(Near(Pixel(window, mid0, int32(selected.top)), kLight));
    EXPECT_TRUE(Near(Pixel(window, mid1, int32(other.top)), B_PANEL_GREY));
    EXPECT_TRUE(Near(Pixel(window, mid1, int32(other.top) + 2), kLight));
    // The frame's top edge runs under the other tab and not under the selected one.
    EXPECT_TRUE(Near(Pixel(window, mid1, int32(other.bottom)), kLight));
    EXPECT_TRUE(Near(Pixel(window, mid0, int32(selected.bottom)), B_PANEL_GREY));
    // The labels are dark text.
    auto darkIn = [&](BRect r) {
        for (int32 y = int32(r.top); y <= int32(r.bottom); ++y)
            for (int32 x = int32(r.left) + 4; x <= int32(r.right) - 4; ++x)
                if (IsDark(Pixel(window, x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(selected));
    EXPECT_TRUE(darkIn(other));
    // Tabs sized from their labels, left to right without overlap.
    EXPECT_GT(selected.Width(), other.Width()); // "Signatures" is longer than "Sources"
    EXPECT_EQ(other.left, selected.right + 1);

    // The focus mark: blue under the selected label, in the active window.
    auto blueIn = [&](BRect r) {
        for (int32 y = int32(r.top); y <= int32(r.bottom); ++y)
            for (int32 x = int32(r.left); x <= int32(r.right); ++x)
                if (Near(Pixel(window, x, y), B_FOCUS_BLUE, 30))
                    return true;
        return false;
    };
    EXPECT_FALSE(blueIn(selected));
    ActivateWindow(window);
    Locked([&] { tabs->MakeFocus(true); });
    Idle();
    EXPECT_TRUE(blueIn(selected));
}

} // namespace
