// The headless display at scale 2: frames of twice the size in device pixels, lines and fills
// on whole device pixels, input in device pixels reaching the views in the kit's units.
#include <HeadlessDisplay.h>

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

using namespace kit::headless;

namespace {

const rgb_color kRed{255, 0, 0, 255};
const rgb_color kBlue{0, 0, 255, 255};
const rgb_color kWhite{255, 255, 255, 255};

bool Same(rgb_color a, rgb_color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

std::string Str(rgb_color c)
{
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// BRISVANE_SCALE for the applications made while it lives.
class ScopedScale {
public:
    explicit ScopedScale(const char* scale) { setenv("BRISVANE_SCALE", scale, 1); }
    ~ScopedScale() { unsetenv("BRISVANE_SCALE"); }
};

class Canvas : public BView {
public:
    Canvas(BRect frame, std::function<void(Canvas*)> draw)
        : BView(frame, "canvas", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), fDraw(std::move(draw))
    {
        SetViewColor(kWhite);
    }
    void Draw(BRect) override
    {
        if (fDraw)
            fDraw(this);
    }
    void MouseDown(BPoint where) override { down = where; }
    void FrameResized(float width, float height) override { resized = BPoint(width, height); }
    BPoint down{-1, -1};
    BPoint resized{-1, -1};

private:
    std::function<void(Canvas*)> fDraw;
};

TEST(ScaledDisplay, FramesHoldScaleTimesTheWindowsPixels)
{
    ScopedScale scale("2");
    TestApp app;
    EXPECT_EQ(DisplayScale(), 2);
    auto* window = new BWindow(BRect(50, 50, 249, 149), "Scaled", B_TITLED_WINDOW, 0);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(FrameSize(window), BRect(0, 0, 399, 199));
    // The API keeps its units.
    EXPECT_EQ(RunLocked(window, [&] { return window->Bounds(); }), BRect(0, 0, 199, 99));
}

TEST(ScaledDisplay, LinesAndFillsCoverWholeDevicePixels)
{
    ScopedScale scale("2");
    TestApp app;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "Scaled", B_TITLED_WINDOW, 0);
    window->AddChild(new Canvas(BRect(0, 0, 99, 99), [](Canvas* c) {
        c->SetHighColor(kRed);
        c->StrokeLine(BPoint(10, 5), BPoint(10, 40)); // a one-pixel line, written directly
        c->FillRect(BRect(20, 20, 29, 29));           // a fill, written directly
        c->SetDrawingMode(B_OP_ALPHA);
        c->SetHighColor(rgb_color{0, 0, 255, 255});
        c->FillRect(BRect(40, 20, 49, 29)); // through cairo's path
        c->StrokeRect(BRect(60, 20, 69, 29));
    }));
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    struct Probe {
        int32 x, y;
        rgb_color colour;
    } probes[] = {
        // The line at x = 10 is device columns 20 and 21, from row 10 to row 81.
        {19, 30, kWhite},
        {20, 30, kRed},
        {21, 30, kRed},
        {22, 30, kWhite},
        {20, 9, kWhite},
        {20, 10, kRed},
        {21, 81, kRed},
        {21, 82, kWhite},
        // The fill covers device pixels 40..59 both ways.
        {39, 40, kWhite},
        {40, 40, kRed},
        {59, 59, kRed},
        {60, 59, kWhite},
        {59, 60, kWhite},
        // cairo's fill ends on the same device pixels, with no blended edge.
        {79, 40, kWhite},
        {80, 40, kBlue},
        {99, 59, kBlue},
        {100, 59, kWhite},
        {99, 60, kWhite},
        // The frame of 60..69 is two device pixels wide.
        {119, 50, kWhite},
        {120, 50, kBlue},
        {121, 50, kBlue},
        {122, 50, kWhite},
        {138, 50, kBlue},
        {139, 50, kBlue},
        {140, 50, kWhite},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Same(Pixel(window, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << ") is " << Str(Pixel(window, p.x, p.y)) << ", not " << Str(p.colour);
}

TEST(ScaledDisplay, InputInDevicePixelsReachesViewsInTheKitsUnits)
{
    ScopedScale scale("2");
    TestApp app;
    auto* window = new BWindow(BRect(100, 100, 299, 199), "Scaled", B_TITLED_WINDOW, 0);
    auto* canvas = new Canvas(BRect(10, 10, 189, 89), nullptr);
    window->AddChild(canvas);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    struct Case {
        BPoint device;
        BPoint view;
    } cases[] = {
        {BPoint(2 * 30, 2 * 20), BPoint(20, 10)},         // (2x, 2y) is (x, y) in the window
        {BPoint(2 * 30 + 1, 2 * 20 + 1), BPoint(20, 10)}, // and so is the other pixel of the unit
        {BPoint(20, 20), BPoint(0, 0)},
        {BPoint(379, 179), BPoint(179, 79)},
    };
    for (const Case& c : cases) {
        DeviceClick(window, c.device);
        ASSERT_TRUE(WaitIdle(window));
        EXPECT_EQ(RunLocked(window, [&] { return canvas->down; }), c.view) << c.device.x << ", " << c.device.y;
    }
    // The kit-unit input functions reach the same place.
    Click(window, BPoint(50, 40));
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return canvas->down; }), BPoint(40, 30));

    // A resize by the user in device pixels is reported in units.
    DeviceResize(window, 600, 300);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(RunLocked(window, [&] { return window->Bounds(); }), BRect(0, 0, 299, 149));
    EXPECT_EQ(RunLocked(window, [&] { return canvas->resized; }), BPoint(279, 129));
    EXPECT_EQ(FrameSize(window), BRect(0, 0, 599, 299));
}

TEST(ScaledDisplay, AnInvalidScaleDrawsAtOne)
{
    ScopedScale scale("0.5");
    TestApp app;
    EXPECT_EQ(DisplayScale(), 1);
    auto* window = new BWindow(BRect(0, 0, 99, 49), "Scaled", B_TITLED_WINDOW, 0);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(FrameSize(window), BRect(0, 0, 99, 49));
}

TEST(ScaledDisplay, FractionalScalesKeepFillsOnWholeDevicePixels)
{
    ScopedScale scale("1.5");
    TestApp app;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "Scaled", B_TITLED_WINDOW, 0);
    window->AddChild(new Canvas(BRect(0, 0, 99, 99), [](Canvas* c) {
        c->SetHighColor(kRed);
        c->FillRect(BRect(11, 11, 20, 20)); // device 16.5 .. 31.5: rounded to 17 .. 31
        c->SetDrawingMode(B_OP_ALPHA);
        c->SetHighColor(rgb_color{0, 0, 255, 255});
        c->FillRect(BRect(31, 11, 40, 20)); // device 46.5 .. 61.5: the same rounding through cairo
    }));
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_EQ(FrameSize(window), BRect(0, 0, 149, 149));
    for (int32 x = 10; x < 70; x++) {
        rgb_color c = Pixel(window, x, 24);
        bool red = x >= 17 && x <= 31, blue = x >= 47 && x <= 61;
        EXPECT_TRUE(Same(c, red ? kRed : blue ? kBlue : kWhite)) << x << " is " << Str(c);
    }
}

} // namespace
