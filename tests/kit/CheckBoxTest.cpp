/*
 * Checks that BCheckBox toggles before it invokes, ignores clicks that end elsewhere or come while
 * it is disabled, and draws its box sunken. ProbeCheckBox notes the value at the time of Invoke,
 * so one list shows both how often it ran and what a receiver would have read. MarkPixel asks the
 * control for its box, so the probe follows the layout instead of fixed coordinates.
 */
#include "ControlsFixture.h"

#include <CheckBox.h>

using namespace controls_test;

namespace {

// Records the value the check box has when it is invoked.
class ProbeCheckBox : public BCheckBox {
public:
    using BCheckBox::BCheckBox;
    status_t Invoke(BMessage* message = nullptr) override
    {
        // Read before the base call, so the entry proves that the value had changed by the time
        // Invoke began.
        values.push_back(Value());
        return BCheckBox::Invoke(message);
    }
    std::vector<int32> values;
};

class CheckBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            box = new ProbeCheckBox(BRect(20, 20, 119, 38), "tcp", "TCP", new BMessage(kFired));
            panel->AddChild(box);
        });
    }
    // The middle of the sunken box.
    rgb_color MarkPixel()
    {
        BRect r = Locked([&] { return box->ConvertToWindow(box->BoxFrame()); });
        return Pixel(window, int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    }
    ProbeCheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, ClickTogglesThenInvokesWithTheNewValue)
{
    EXPECT_EQ(MarkPixel(), make_color(255, 255, 255));
    Click(window, Centre(box));
    Idle();
    EXPECT_EQ(Locked([&] { return box->Value(); }), 1);
    EXPECT_TRUE(IsDark(MarkPixel())) << "the mark shows";
    Click(window, Centre(box));
    Idle();
    // Starting from 0, two clicks give 1 and then 0; invoking before the toggle would give 0 and
    // then 1.
    EXPECT_EQ(Locked([&] { return box->values; }), (std::vector<int32>{1, 0}));
    EXPECT_EQ(Count(kFired), 2u);
    EXPECT_EQ(MarkPixel(), make_color(255, 255, 255));
}

TEST_F(CheckBoxTest, ReleaseOutsideLeavesItAlone)
{
    MouseDown(window, Centre(box));
    // This point is inside the window but well outside the control, which ends at (119, 38).
    MouseMove(window, BPoint(300, 150));
    MouseUp(window, BPoint(300, 150));
    Idle();
    EXPECT_EQ(Locked([&] { return box->Value(); }), 0);
    EXPECT_TRUE(window->Messages().empty());
}

TEST_F(CheckBoxTest, SpaceTogglesTheFocusedBox)
{
    Locked([&] { box->MakeFocus(true); });
    Key(window, B_SPACE);
    Idle();
    EXPECT_EQ(Locked([&] { return box->values; }), std::vector<int32>{1});
}

TEST_F(CheckBoxTest, SunkenBoxEdges)
{
    BRect r = Locked([&] { return box->ConvertToWindow(box->BoxFrame()); });
    // Four rows down keeps clear of the corner, where the dark and light edges meet.
    EXPECT_TRUE(Near(Pixel(window, int(r.left), int(r.top) + 4), make_color(152, 152, 152))) << "dark left edge";
    EXPECT_EQ(Pixel(window, int(r.right), int(r.top) + 4), make_color(255, 255, 255)) << "light right edge";
}

TEST_F(CheckBoxTest, DisabledBoxIgnoresClicks)
{
    Locked([&] { box->SetEnabled(false); });
    Click(window, Centre(box));
    Idle();
    EXPECT_EQ(Locked([&] { return box->Value(); }), 0);
    // The empty list also rules out an Invoke that left the value as it was.
    EXPECT_TRUE(Locked([&] { return box->values.empty(); }));
}

} // namespace
