/*
 * Checks how BBox draws its border and label and how BStringView places its text, by reading
 * pixels back from a headless window. The fixture puts three boxes with different borders and a
 * string view on the panel, and the tests probe fixed window positions. The panel starts at the
 * window's origin, so a view's frame can be used directly as pixel coordinates. After a change
 * made through Locked, Idle has to run before the next probe, or the pixels may still be those of
 * the old frame.
 */
#include "ControlsFixture.h"

#include <Box.h>
#include <StringView.h>

using namespace controls_test;

namespace {

class BoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            fancy = new BBox(BRect(10, 10, 130, 90), "fancy");
            fancy->SetLabel("Alerts");
            panel->AddChild(fancy);
            plain = new BBox(BRect(140, 10, 260, 90), "plain", B_FOLLOW_NONE, B_WILL_DRAW, B_PLAIN_BORDER);
            panel->AddChild(plain);
            none = new BBox(BRect(270, 10, 390, 90), "none", B_FOLLOW_NONE, B_WILL_DRAW, B_NO_BORDER);
            panel->AddChild(none);
            text = new BStringView(BRect(10, 100, 390, 120), "text", "Centre");
            text->SetAlignment(B_ALIGN_CENTER);
            panel->AddChild(text);
        });
    }
    BBox* fancy = nullptr;
    BBox* plain = nullptr;
    BBox* none = nullptr;
    BStringView* text = nullptr;
};

TEST_F(BoxTest, BordersAreEtchedPlainOrAbsent)
{
    // Fancy: a dark line with a light one inside it, the top edge through the label.
    float top = 10 + Locked([&] { return fancy->TopEdge(); });
    EXPECT_TRUE(Near(Pixel(window, 10, 60), make_color(152, 152, 152)));
    EXPECT_EQ(Pixel(window, 11, 60), make_color(255, 255, 255));
    // TopEdge is in the box's own coordinates, hence the 10 added above for the frame's top.
    // Column 100 must stay clear of the label, or the probe meets the gap instead of the line.
    EXPECT_TRUE(Near(Pixel(window, 100, int(top)), make_color(152, 152, 152)));
    EXPECT_EQ(Pixel(window, 100, int(top) + 1), make_color(255, 255, 255));
    EXPECT_GT(top, 10) << "the edge is moved down to the middle of the label";
    // Plain: one raised line.
    EXPECT_EQ(Pixel(window, 140, 50), make_color(255, 255, 255));
    // A BRect includes its right side, so 260 is the box's last column.
    EXPECT_TRUE(Near(Pixel(window, 260, 50), make_color(152, 152, 152)));
    EXPECT_TRUE(Near(Pixel(window, 141, 50), B_PANEL_GREY));
    // None: nothing on the edge.
    EXPECT_TRUE(Near(Pixel(window, 270, 50), B_PANEL_GREY));
}

TEST_F(BoxTest, LabelIsSetIntoTheTopEdge)
{
    // Counts dark pixels where the label should be. The border's grey of 152 is not dark to
    // IsDark, whose limit is 110, so an edge line crossing this area adds nothing.
    auto labelPixels = [&] {
        int dark = 0;
        for (int y = 10; y < 24; y++)
            for (int x = 18; x < 60; x++)
                dark += IsDark(Pixel(window, x, y));
        return dark;
    };
    EXPECT_GT(labelPixels(), 10);
    // The edge line does not run through the label.
    float top = 10 + Locked([&] { return fancy->TopEdge(); });
    EXPECT_TRUE(Near(Pixel(window, 18, int(top)), B_PANEL_GREY));
    EXPECT_TRUE(Near(Pixel(window, 18, int(top) + 1), B_PANEL_GREY));
    Locked([&] { fancy->SetLabel(nullptr); });
    Idle();
    EXPECT_EQ(labelPixels(), 0);
    // EXPECT_STREQ tells null from "", so Label has to return a real empty string after
    // SetLabel(nullptr).
    EXPECT_STREQ(Locked([&] { return fancy->Label(); }), "");
    EXPECT_TRUE(Near(Pixel(window, 30, 10), make_color(152, 152, 152))) << "without a label the edge is at the top";
}

TEST_F(BoxTest, StringViewAlignsItsText)
{
    // Finds the first and last column with a dark pixel. The break leaves just the inner loop, so
    // the scan goes on to the next column; with no dark pixel the result is (-1, -1).
    auto darkColumns = [&] {
        int first = -1, last = -1;
        for (int x = 10; x <= 390; x++)
            for (int y = 100; y <= 120; y++)
                if (IsDark(Pixel(window, x, y))) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair(first, last);
    };
    auto [first, last] = darkColumns();
    ASSERT_GT(first, 0);
    // The view spans 10 to 390, so its middle is 200; text from column 180 to 220 would give
    // exactly that.
    EXPECT_NEAR((first + last) / 2.0, 200, 3);
    Locked([&] { text->SetAlignment(B_ALIGN_RIGHT); });
    Idle();
    EXPECT_NEAR(darkColumns().second, 390, 3);
    Locked([&] { text->SetAlignment(B_ALIGN_LEFT); });
    Idle();
    EXPECT_NEAR(darkColumns().first, 10, 3);

    // The view's font: a larger one draws wider text.
    int narrow = darkColumns().second - darkColumns().first;
    Locked([&] {
        BFont font(be_bold_font);
        font.SetSize(18);
        text->SetFont(&font);
    });
    Idle();
    EXPECT_GT(darkColumns().second - darkColumns().first, narrow * 3 / 2);
    EXPECT_STREQ(Locked([&] { return text->Text(); }), "Centre");
}

} // namespace
