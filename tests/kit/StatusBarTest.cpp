/*
 * Checks a status bar's arithmetic, its texts and its drawn pixels. SetUp puts one bar in the
 * panel, and the tests change it inside Locked() and read the values back the same way. The
 * drawing test also calls Idle() before it reads pixels, so that the change has been painted.
 */
#include "ControlsFixture.h"

#include <StatusBar.h>

#include <cmath>

using namespace controls_test;

namespace {

class StatusBarTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            bar = new BStatusBar(BRect(20, 20, 221, 54), "bar");
            bar->SetBarHeight(16);
            // Alpha 0, as the program passes its colours: drawn solid all the same.
            bar->SetBarColor(make_color(119, 150, 255, 0));
            panel->AddChild(bar);
        });
    }
    BStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, ValueIsClampedAndFillFollowsIt)
{
    struct Case {
        float max;
        float delta;
        float value; // after the update, starting from 0
        float share; // of the bar that is filled
    } cases[] = {
        {100, 50, 50, 0.5f},  {100, 150, 100, 1}, {100, -10, 0, 0},
        {200, 50, 50, 0.25f}, {0, 5, 0, 0}, // no maximum: an empty bar and no division by zero
        {-5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " delta " << c.delta);
        // Reset brings the value back to 0, so the cases do not depend on each other. The maximum
        // is set before the update because the update is clamped against it.
        auto [value, fill, width] = Locked([&] {
            bar->Reset();
            bar->SetMaxValue(c.max);
            bar->Update(c.delta);
            // Width() is one less than the pixel count, so subtracting 3 leaves out two pixels of
            // frame at each end: a bar 202 pixels wide has 198 to fill. A quarter of that is 49.5,
            // which rounds to 50.
            return std::tuple(bar->CurrentValue(), bar->FillWidth(), bar->BarFrame().Width() - 3);
        });
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_NEAR(fill, std::floor(width * c.share + 0.5f), 1);
    }
}

TEST_F(StatusBarTest, SetMaxValueBelowTheValueClampsIt)
{
    Locked([&] {
        bar->Update(80);
        bar->SetMaxValue(30);
    });
    EXPECT_FLOAT_EQ(Locked([&] { return bar->CurrentValue(); }), 30);
    // As the hourly bars do: scale first, then move by the difference.
    Locked([&] {
        // Raising the maximum leaves the value at 30, so the update moves it by 12 - 30 = -18. For
        // a rise the order matters: going to 40 while the maximum was still 30 would stop at 30.
        bar->SetMaxValue(48);
        bar->Update(12 - bar->CurrentValue());
    });
    EXPECT_FLOAT_EQ(Locked([&] { return bar->CurrentValue(); }), 12);
}

TEST_F(StatusBarTest, NullTextsKeepTheCurrentOnes)
{
    Locked([&] {
        bar->SetText("10 PM");
        bar->SetTrailingText("(25.00%)  12");
        bar->Update(10);
        bar->Update(0, nullptr, nullptr);
    });
    EXPECT_STREQ(Locked([&] { return bar->Text(); }), "10 PM");
    EXPECT_STREQ(Locked([&] { return bar->TrailingText(); }), "(25.00%)  12");
    Locked([&] { bar->Update(0, "11 PM"); });
    EXPECT_STREQ(Locked([&] { return bar->Text(); }), "11 PM");
    EXPECT_STREQ(Locked([&] { return bar->TrailingText(); }), "(25.00%)  12");
    Locked([&] {
        // The setters differ from Update here: a null passed to SetTrailingText clears the text,
        // while a null passed to Update keeps it.
        bar->SetText("");
        bar->SetTrailingText(nullptr);
    });
    EXPECT_STREQ(Locked([&] { return bar->Text(); }), "");
    EXPECT_STREQ(Locked([&] { return bar->TrailingText(); }), "");

    // Reset replaces both labels and also restores the value to 0 and the maximum to 100.
    Locked([&] { bar->Reset("Label", "Trailing"); });
    EXPECT_STREQ(Locked([&] { return bar->Label(); }), "Label");
    EXPECT_STREQ(Locked([&] { return bar->TrailingLabel(); }), "Trailing");
    EXPECT_FLOAT_EQ(Locked([&] { return bar->CurrentValue(); }), 0);
    EXPECT_FLOAT_EQ(Locked([&] { return bar->MaxValue(); }), 100);
}

TEST_F(StatusBarTest, FillIsDrawnSolidToTheValueAndTextAbove)
{
    Locked([&] {
        bar->SetMaxValue(100);
        bar->Update(50, "left", "right");
    });
    Idle();
    BRect r = Locked([&] { return bar->ConvertToWindow(bar->BarFrame()); });
    int y = int((r.top + r.bottom) / 2);
    // At 50 of 100 the fill ends in the middle, so a point 10 pixels in from the left is filled
    // and one 10 pixels in from the right is not.
    EXPECT_EQ(Pixel(window, int(r.left) + 10, y), make_color(119, 150, 255));
    EXPECT_EQ(Pixel(window, int(r.right) - 10, y), make_color(255, 255, 255));
    EXPECT_TRUE(Near(Pixel(window, int(r.left), y), make_color(152, 152, 152))) << "sunken frame";
    EXPECT_EQ(Pixel(window, int(r.right), y), make_color(255, 255, 255));
    // Text at both ends of the line above the bar.
    int dark = 0;
    for (int yy = 20; yy < int(r.top); yy++)
        for (int x = 20; x < 60; x++)
            dark += IsDark(Pixel(window, x, yy));
    EXPECT_GT(dark, 5);

    // The value was 50 and the maximum drops to 0, so the pixel that had the bar colour must turn
    // white.
    Locked([&] { bar->SetMaxValue(0); });
    Idle();
    EXPECT_EQ(Pixel(window, int(r.left) + 10, y), make_color(255, 255, 255)) << "maximum 0 draws an empty bar";
}

} // namespace
