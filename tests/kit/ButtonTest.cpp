/*
 * Drives BButton with simulated mouse and keyboard input and checks its value, the messages the
 * window receives and the pixels drawn. ProbeButton records what happens in Invoke and Draw and
 * passes both on to BButton, so the button still behaves as usual. The fixture holds one button
 * with a message and one without. Input is handled on the window's thread, so the tests call Idle
 * before they check counts, and read the probe's fields through Locked.
 */
#include "ControlsFixture.h"

#include <Button.h>

using namespace controls_test;

namespace {

// Records what the wrappers of the program look at: the invocations and, for
// each Draw, whether it was a redraw for a focus change.
class ProbeButton : public BButton {
public:
    using BButton::BButton;
    status_t Invoke(BMessage* message = nullptr) override
    {
        invoked++;
        // Kept as well as returned: after a simulated click the test has no other way to see the
        // result.
        lastResult = BButton::Invoke(message);
        return lastResult;
    }
    void Draw(BRect update) override
    {
        // During a focus change IsFocus already gives the new state, so true is recorded for
        // gaining the focus and false for losing it. This must be asked before the base class
        // draws.
        if (IsFocusChanging())
            focusDraws.push_back(IsFocus());
        else
            plainDraws++;
        BButton::Draw(update);
    }
    int invoked = 0;
    status_t lastResult = B_OK;
    std::vector<bool> focusDraws;
    int plainDraws = 0;
};

class ButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            button = new ProbeButton(BRect(20, 20, 119, 45), "button", "Fire", new BMessage(kFired));
            panel->AddChild(button);
            // The null message lets a test tell being invoked from sending something.
            silent = new ProbeButton(BRect(20, 60, 119, 85), "silent", "Silent", nullptr);
            panel->AddChild(silent);
        });
    }
    ProbeButton* button = nullptr;
    ProbeButton* silent = nullptr;
};

TEST_F(ButtonTest, FiresOnReleaseInsideOnly)
{
    BPoint inside = Centre(button);
    MouseMove(window, inside);
    MouseDown(window, inside);
    Idle();
    EXPECT_EQ(Locked([&] { return button->Value(); }), B_CONTROL_ON);
    EXPECT_EQ(Count(kFired), 0u) << "nothing fires on the press";
    MouseUp(window, inside);
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
    EXPECT_EQ(Locked([&] { return button->Value(); }), B_CONTROL_OFF);

    // Press, drag out (the button rises), release outside: nothing.
    MouseDown(window, inside);
    // The centre is (69.5, 32.5), so this point is (269.5, 132.5): outside both buttons, but still
    // within the 400 by 200 window.
    MouseMove(window, BPoint(inside.x + 200, inside.y + 100));
    Idle();
    EXPECT_EQ(Locked([&] { return button->Value(); }), B_CONTROL_OFF);
    MouseUp(window, BPoint(inside.x + 200, inside.y + 100));
    Idle();
    EXPECT_EQ(Count(kFired), 1u);

    // Dragging back in before the release still fires.
    MouseDown(window, inside);
    MouseMove(window, BPoint(inside.x + 200, inside.y));
    MouseMove(window, inside);
    MouseUp(window, inside);
    Idle();
    // The count runs on through the test: one from the first click, none from the release outside,
    // one from this drag out and back.
    EXPECT_EQ(Count(kFired), 2u);
    // Equal to the message count, so the release outside did not reach Invoke either.
    EXPECT_EQ(Locked([&] { return button->invoked; }), 2);
}

TEST_F(ButtonTest, WithoutMessageInvokesButSendsNothing)
{
    Click(window, Centre(silent));
    Idle();
    EXPECT_EQ(Locked([&] { return silent->invoked; }), 1);
    // Invoke still runs on the click, but with no message to send the base class reports
    // B_BAD_VALUE.
    EXPECT_EQ(Locked([&] { return silent->lastResult; }), B_BAD_VALUE);
    EXPECT_TRUE(window->Messages().empty());
}

TEST_F(ButtonTest, DisabledButtonIsInert)
{
    Locked([&] { button->SetEnabled(false); });
    Click(window, Centre(button));
    Idle();
    // Looks at invoked rather than at the messages, so an Invoke that sent nothing would be
    // noticed too.
    EXPECT_EQ(Locked([&] { return button->invoked; }), 0);
}

TEST_F(ButtonTest, SpaceAndEnterFireTheFocusedButton)
{
    Locked([&] { button->MakeFocus(true); });
    Key(window, B_SPACE);
    Key(window, B_ENTER);
    Idle();
    EXPECT_EQ(Count(kFired), 2u);
    EXPECT_EQ(Locked([&] { return button->Value(); }), B_CONTROL_OFF);
}

TEST_F(ButtonTest, DefaultButtonTakesEnter)
{
    Locked([&] { button->MakeDefault(true); });
    EXPECT_EQ(Locked([&] { return window->DefaultButton(); }), button);
    // The button has not been given the focus here; Enter reaches it because it is the window's
    // default button.
    Key(window, B_ENTER);
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
    Locked([&] { button->MakeDefault(false); });
    EXPECT_EQ(Locked([&] { return window->DefaultButton(); }), nullptr);
    Key(window, B_ENTER);
    Idle();
    // Still 1: once the button is no longer the default, Enter does not fire it.
    EXPECT_EQ(Count(kFired), 1u);
}

TEST_F(ButtonTest, FocusChangeRedrawsAreMarked)
{
    // Build has already drawn the button, so the records are reset first. Doing it in the same
    // locked call as MakeFocus keeps a draw from slipping in between.
    Locked([&] {
        button->focusDraws.clear();
        button->plainDraws = 0;
        button->MakeFocus(true);
    });
    Idle();
    EXPECT_EQ(Locked([&] { return button->focusDraws; }), std::vector<bool>{true});
    Locked([&] { button->Invalidate(); });
    Idle();
    EXPECT_EQ(Locked([&] { return button->focusDraws.size(); }), 1u) << "an ordinary redraw is no focus change";
    EXPECT_GE(Locked([&] { return button->plainDraws; }), 1);
    // Giving the focus to the other button takes it from this one, which adds the false entry.
    Locked([&] { silent->MakeFocus(true); });
    Idle();
    EXPECT_EQ(Locked([&] { return button->focusDraws; }), (std::vector<bool>{true, false}));
}

TEST_F(ButtonTest, BevelInvertsWhilePressed)
{
    BRect r = InWindow(button);
    // The face starts one pixel inside the dark outer frame.
    auto topLeft = [&] { return Pixel(window, int(r.left) + 2, int(r.top) + 1); };
    auto bottomRight = [&] { return Pixel(window, int(r.right) - 1, int(r.bottom) - 1); };
    EXPECT_TRUE(Near(topLeft(), make_color(255, 255, 255))) << "light top-left edge";
    EXPECT_TRUE(Near(bottomRight(), make_color(108, 108, 108))) << "dark bottom-right edge";
    EXPECT_TRUE(IsDark(Pixel(window, int(r.left) + 5, int(r.top))));

    MouseDown(window, Centre(button));
    Idle();
    EXPECT_TRUE(Near(topLeft(), make_color(108, 108, 108))) << "pressed: dark top-left";
    EXPECT_FALSE(Near(bottomRight(), make_color(108, 108, 108)));
    MouseUp(window, Centre(button));
    Idle();
    EXPECT_TRUE(Near(topLeft(), make_color(255, 255, 255)));
}

TEST_F(ButtonTest, DefaultButtonDrawsHeavierFrameAndFocusMarkIsBlue)
{
    BRect r = InWindow(button);
    // The same pixel is probed again below, so the dark ring is shown to come from MakeDefault and
    // not from the ordinary frame.
    EXPECT_FALSE(IsDark(Pixel(window, int(r.left) + 5, int(r.top) + 1)));
    Locked([&] {
        button->MakeDefault(true);
        button->MakeFocus(true);
    });
    Idle();
    EXPECT_TRUE(Locked([&] { return button->IsDefault(); }));
    EXPECT_TRUE(IsDark(Pixel(window, int(r.left) + 5, int(r.top) + 1))) << "the dark ring of the default frame";
    EXPECT_TRUE(IsDark(Pixel(window, int(r.left) + 5, int(r.top) + 2)));

    // The focus mark runs under the label in (0, 0, 229).
    int blue = 0;
    // Counts exact matches over the whole button, so the test does not depend on where the label's
    // font puts the mark.
    for (int y = int(r.top); y <= int(r.bottom); y++)
        for (int x = int(r.left); x <= int(r.right); x++)
            blue += Pixel(window, x, y) == make_color(0, 0, 229);
    EXPECT_GT(blue, 10);
    Locked([&] { button->MakeDefault(false); });
    EXPECT_FALSE(Locked([&] { return button->IsDefault(); }));
}

} // namespace
