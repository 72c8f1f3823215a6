// Drawing: pixel probes after the drawing operations, clipping, order, coalesced frames, text safety.
#include <HeadlessDisplay.h>

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace kit::headless;

namespace {

const rgb_color kRed{255, 0, 0, 255};
const rgb_color kBlue{0, 0, 255, 255};
const rgb_color kWhite{255, 255, 255, 255};
const rgb_color kBlack{0, 0, 0, 255};

// Leaves alpha out, so probes compare just red, green and blue, and a failure prints readable
// values.
std::string Str(rgb_color c)
{
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// A view that draws with whatever function the test gives it.
class Canvas : public BView {
public:
    Canvas(BRect frame, std::function<void(Canvas*)> draw, uint32 flags = B_WILL_DRAW)
        : BView(frame, "canvas", B_FOLLOW_NONE, flags), fDraw(std::move(draw))
    {}
    // The draw is counted even when the test gave no function. The counter is atomic because Draw
    // runs on the window's thread while the test reads it from its own.
    void Draw(BRect) override
    {
        draws++;
        if (fDraw)
            fDraw(this);
    }
    std::atomic<int> draws{0};

private:
    std::function<void(Canvas*)> fDraw;
};

// Members are initialised in the order they are declared, so app must stay above window: the
// window needs a running application. Tests add their views before Show, since Add takes no lock.
struct Scene {
    TestApp app;
    BWindow* window = new BWindow(BRect(0, 0, 199, 149), "Drawing", B_TITLED_WINDOW, 0);
    Canvas* Add(BRect frame, std::function<void(Canvas*)> draw, uint32 flags = B_WILL_DRAW)
    {
        auto* c = new Canvas(frame, std::move(draw), flags);
        window->AddChild(c);
        return c;
    }
    void Show()
    {
        window->Show();
        ASSERT_TRUE(WaitIdle(window));
    }
    std::string At(int x, int y) { return Str(Pixel(window, x, y)); }
};

} // namespace

TEST(Drawing, FillAndStrokeCoverTheirInclusivePixels)
{
    Scene s;
    s.Add(BRect(0, 0, 199, 149), [](Canvas* v) {
        v->SetHighColor(kRed);
        // Both corners are part of a BRect, so this fills 10 by 10 pixels, and the probes expect
        // red at 19 and white at 20.
        v->FillRect(BRect(10, 10, 19, 19));
        v->SetHighColor(kBlue);
        v->StrokeRect(BRect(30, 10, 39, 19));
        v->SetHighColor(kBlack);
        v->StrokeLine(BPoint(50, 10), BPoint(59, 10));
        v->StrokeLine(BPoint(50, 12), BPoint(50, 21));
        v->SetHighColor(kRed);
        v->FillEllipse(BRect(70, 10, 89, 29));
        v->FillRoundRect(BRect(100, 10, 129, 29), 5, 5);
        // The slanted side joins (160, 10) and (140, 30), where x + y is 170. The probe at (145,
        // 15) sums to 160 and is inside; (158, 28) sums to 186 and is outside.
        v->FillTriangle(BPoint(140, 10), BPoint(160, 10), BPoint(140, 30));
        // The wide stroke lies inside the rect: from the corner (10, 40) it covers three pixels,
        // so (12, 42) is blue and (13, 43) is white. A stroke centred on the edge would fail the
        // first of these.
        v->SetPenSize(3);
        v->SetHighColor(kBlue);
        v->StrokeRect(BRect(10, 40, 29, 59));
        v->SetLowColor(kBlack);
        // The high colour is still blue here, so a black pixel shows that the pattern took the low
        // colour.
        v->FillRect(BRect(40, 40, 44, 44), B_SOLID_LOW);
        // Back to a thin pen, or the two lines on rows 40 and 41 would cover each other.
        v->SetPenSize(1);
        v->BeginLineArray(2);
        // Lines in an array carry their own colours; the current high colour is blue, so the red
        // line shows that it is not used.
        v->AddLine(BPoint(60, 40), BPoint(69, 40), kRed);
        v->AddLine(BPoint(60, 41), BPoint(69, 41), kBlue);
        v->EndLineArray();
    });
    s.Show();
    struct Probe {
        int x, y;
        rgb_color expected;
        const char* what;
    } probes[] = {
        {10, 10, kRed, "fill: first pixel"},
        {19, 19, kRed, "fill: last pixel"},
        {20, 15, kWhite, "fill: right of it"},
        {15, 20, kWhite, "fill: below it"},
        {9, 9, kWhite, "fill: above-left"},
        {30, 10, kBlue, "stroke: corner"},
        {39, 19, kBlue, "stroke: far corner"},
        {35, 15, kWhite, "stroke: inside"},
        {40, 15, kWhite, "stroke: outside"},
        {59, 10, kBlack, "line: end pixel"},
        {60, 10, kWhite, "line: past the end"},
        {50, 21, kBlack, "vertical line end"},
        {50, 11, kWhite, "between the lines"},
        {80, 20, kRed, "ellipse centre"},
        {70, 10, kWhite, "ellipse corner"},
        {115, 20, kRed, "round rect"},
        {100, 10, kWhite, "round rect corner"},
        {145, 15, kRed, "triangle"},
        {158, 28, kWhite, "outside the triangle"},
        {12, 42, kBlue, "pen 3 stroke"},
        {13, 43, kWhite, "inside pen 3 stroke"},
        {42, 42, kBlack, "low colour pattern"},
        {65, 40, kRed, "line array 1"},
        {65, 41, kBlue, "line array 2"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(s.At(p.x, p.y), Str(p.expected)) << p.what << " at " << p.x << "," << p.y;
}

TEST(Drawing, ViewsAreClippedAndDrawnParentsFirst)
{
    Scene s;
    // The parent paints everything red; its child (blue view colour) must come out on top and must not
    // spill outside its own frame even when it fills far beyond it.
    auto* parent = s.Add(BRect(0, 0, 199, 149), [](Canvas* v) {
        v->SetHighColor(kRed);
        v->FillRect(v->Bounds());
    });
    auto* child = new Canvas(BRect(20, 20, 59, 59), [](Canvas* v) {
        v->SetHighColor(kBlack);
        // In the child's own coordinates, far past its 40 by 40 pixels on each side, so just the
        // clipping can keep the parent's red visible around it.
        v->FillRect(BRect(-100, -100, 500, 500));
    });
    parent->AddChild(child);
    auto* nodraw = new Canvas(
        BRect(100, 20, 139, 59),
        [](Canvas* v) {
            v->SetHighColor(kBlack);
            v->FillRect(v->Bounds());
        },
        0);
    nodraw->SetViewColor(kBlue);
    parent->AddChild(nodraw);
    auto* hidden = new Canvas(BRect(150, 20, 189, 59), [](Canvas* v) {
        v->SetHighColor(kBlack);
        v->FillRect(v->Bounds());
    });
    parent->AddChild(hidden);
    // Hidden before the window is shown, so a draw count of 0 below means that it was not drawn
    // even once.
    hidden->Hide();
    s.Show();
    EXPECT_EQ(s.At(20, 20), Str(kBlack));
    EXPECT_EQ(s.At(59, 59), Str(kBlack));
    EXPECT_EQ(s.At(60, 60), Str(kRed)) << "the child's drawing stays inside its frame";
    EXPECT_EQ(s.At(19, 40), Str(kRed));
    EXPECT_EQ(s.At(120, 40), Str(kBlue)) << "no B_WILL_DRAW: view colour only, Draw never called";
    EXPECT_EQ(nodraw->draws.load(), 0);
    EXPECT_EQ(s.At(170, 40), Str(kRed)) << "a hidden view is not drawn";
    EXPECT_EQ(hidden->draws.load(), 0);
    // Show has to mark the view's area for redrawing by itself; the test does not call Invalidate.
    RunLocked(s.window, [&] { hidden->Show(); });
    ASSERT_TRUE(WaitIdle(s.window));
    EXPECT_EQ(s.At(170, 40), Str(kBlack));
}

TEST(Drawing, DrawingModesAndState)
{
    Scene s;
    s.Add(BRect(0, 0, 199, 149), [](Canvas* v) {
        v->SetHighColor(255, 0, 0, 0); // alpha 0 still paints in copy mode
        v->FillRect(BRect(0, 0, 9, 9));
        v->SetDrawingMode(B_OP_ALPHA);
        // Over white, alpha 128 leaves 255 * (1 - 128 / 255) = 127 of red, while blue stays at
        // 255. The probe allows for rounding.
        v->SetHighColor(0, 0, 255, 128);
        v->FillRect(BRect(20, 0, 29, 9));
        v->SetDrawingMode(B_OP_COPY);
        v->PushState();
        v->SetHighColor(kBlack);
        v->PopState();
        v->FillRect(BRect(40, 0, 49, 9)); // the pushed colour is back: blue, opaque in copy mode
        BRegion clip(BRect(60, 0, 64, 9));
        v->ConstrainClippingRegion(&clip);
        v->SetHighColor(kBlue);
        // The fill runs to 79 but the region ends at 64, so column 62 turns blue and column 70
        // stays white.
        v->FillRect(BRect(60, 0, 79, 9));
        // Null lifts the limit again, so it does not hold for later drawing.
        v->ConstrainClippingRegion(nullptr);
    });
    s.Show();
    EXPECT_EQ(s.At(5, 5), Str(kRed));
    rgb_color blend = Pixel(s.window, 25, 5);
    EXPECT_NEAR(blend.red, 127, 2);
    EXPECT_NEAR(blend.blue, 255, 1);
    EXPECT_EQ(s.At(45, 5), Str(kBlue));
    EXPECT_EQ(s.At(62, 5), Str(kBlue));
    EXPECT_EQ(s.At(70, 5), Str(kWhite)) << "clipping region";
}

// Opaque fills write the window's pixels themselves; they must keep to the same rules as cairo's
// drawing: the mode, the clipping region, the dirty area, the view's frame and whole pixels.
TEST(Drawing, FillsKeepToModeClipDirtyAreaAndFrame)
{
    Scene s;
    // Written by the test and read in Draw on the window's thread, hence atomic.
    std::atomic<int> pass{0};
    auto* parent = s.Add(BRect(0, 0, 199, 149), [&](Canvas* v) {
        v->SetLowColor(kBlue);
        v->SetDrawingMode(B_OP_ERASE);
        v->FillRect(BRect(0, 0, 9, 9)); // erase paints the low colour
        v->SetDrawingMode(B_OP_INVERT);
        // The view colour set below is 200 in each channel, so inverting gives 255 - 200 = 55.
        v->FillRect(BRect(20, 0, 29, 9)); // the grey inverted
        v->SetDrawingMode(B_OP_COPY);
        BRegion clip(BRect(40, 0, 44, 9));
        // Two rects with a gap from 45 to 49. A clip reduced to its bounding box would paint
        // column 47, which has to stay grey.
        clip.Include(BRect(50, 0, 54, 9));
        v->ConstrainClippingRegion(&clip);
        v->SetHighColor(kRed);
        v->FillRect(BRect(40, 0, 59, 4));
        // The line and the stroke are clipped by the same region as the fill, and are probed at
        // the same columns.
        v->StrokeLine(BPoint(40, 6), BPoint(59, 6));
        v->StrokeRect(BRect(40, 8, 59, 9));
        v->ConstrainClippingRegion(nullptr);
        // Drawn black on the first pass, red on later ones.
        v->SetHighColor(pass.load() == 0 ? kBlack : kRed);
        v->FillRect(BRect(0, 100, 199, 149));
    });
    const rgb_color grey{200, 200, 200, 255};
    parent->SetViewColor(grey);
    // Edges at half pixels cannot be filled as whole pixels. The probe is in the middle, where
    // coverage is full whatever happens at the edge.
    auto* halfPixel = new Canvas(BRect(80.5f, 20, 99.5f, 39), [](Canvas* v) {
        v->SetHighColor(kBlack);
        v->FillRect(v->Bounds());
    });
    halfPixel->SetViewColor(B_TRANSPARENT_COLOR);
    parent->AddChild(halfPixel);
    auto* seeThrough = new Canvas(BRect(120, 20, 139, 39), nullptr, 0);
    seeThrough->SetViewColor(B_TRANSPARENT_COLOR);
    parent->AddChild(seeThrough);
    s.Show();
    // Set before Invalidate, so the redraw that follows sees it. Draw then fills the whole band in
    // red, but just columns 0 to 49 are dirty, so column 100 must keep the black of the first
    // pass.
    pass = 1;
    RunLocked(s.window, [&] { parent->Invalidate(BRect(0, 100, 49, 149)); });
    ASSERT_TRUE(WaitIdle(s.window));
    // Drawing outside Draw hands over the view's whole visible part, showing whatever the surface
    // holds there.
    RunLocked(s.window, [&] {
        // Runs on the window's thread with the window locked, but not in answer to a redraw, so
        // the fill must reach the screen without an Invalidate.
        parent->SetHighColor(kBlue);
        parent->FillRect(BRect(190, 0, 199, 9));
    });
    ASSERT_TRUE(WaitIdle(s.window));

    struct Probe {
        int x, y;
        rgb_color expected;
        const char* what;
    } probes[] = {
        {5, 5, kBlue, "erase mode: the low colour"},
        {25, 5, {55, 55, 55, 255}, "invert mode: the grey inverted"},
        {42, 2, kRed, "clip: first rect"},
        {52, 2, kRed, "clip: second rect"},
        {47, 2, grey, "clip: between the rects"},
        {57, 2, grey, "clip: past the region"},
        {52, 6, kRed, "clipped line"},
        {47, 6, grey, "clipped line, between"},
        {42, 9, kRed, "clipped stroke"},
        {47, 9, grey, "clipped stroke, between"},
        {90, 30, kBlack, "view off whole pixels"},
        {130, 30, grey, "transparent child shows the parent"},
        {10, 120, kRed, "redrawn inside the dirty rect"},
        {100, 120, kBlack, "left alone outside the dirty rect"},
        {195, 5, kBlue, "drawn outside Draw"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(s.At(p.x, p.y), Str(p.expected)) << p.what << " at " << p.x << "," << p.y;
}

TEST(Drawing, TextIsDrawnAndMeasured)
{
    Scene s;
    s.Add(BRect(0, 0, 199, 149), [](Canvas* v) {
        v->SetHighColor(kBlack);
        v->SetFont(be_bold_font);
        // The size comes after SetFont, which replaces the whole font, its size included.
        v->SetFontSize(20);
        v->DrawString("MMMM", BPoint(10, 40));
        // The next DrawString has no point and starts at the pen position set here.
        v->MovePenTo(10, 80);
        v->DrawString("Wide");
    });
    s.Show();
    // Dark pixels above the baseline within the string's width, none below its descent.
    int dark = 0, below = 0;
    // Set up like the view's font, so that the measured width bounds the area in which the drawn
    // letters are counted.
    BFont font(be_bold_font);
    font.SetSize(20);
    float width = font.StringWidth("MMMM");
    EXPECT_GT(width, 40);
    for (int y = 20; y <= 40; y++)
        for (int x = 10; x < 10 + int(width); x++)
            if (Pixel(s.window, x, y).red < 100)
                dark++;
    // These rows lie between the two strings: below the baseline at 40, with some rows to spare,
    // and above the tops of the letters on the baseline at 80.
    for (int y = 48; y <= 60; y++)
        for (int x = 0; x < 200; x++)
            if (Pixel(s.window, x, y).red < 100)
                below++;
    EXPECT_GT(dark, 100);
    EXPECT_EQ(below, 0);
    font_height fh;
    font.GetHeight(&fh);
    EXPECT_GT(fh.ascent, 10);
    EXPECT_GT(fh.descent, 2);
}

TEST(Drawing, ManyInvalidationsMakeOneFrame)
{
    Scene s;
    auto* canvas = s.Add(BRect(0, 0, 199, 149), [](Canvas* v) {
        v->SetHighColor(kBlue);
        v->FillRect(v->Bounds());
    });
    s.Show();
    // Showing the window has already made frames and draws, so the checks compare against these
    // starting values.
    int64 before = FrameCount(s.window);
    int drawsBefore = canvas->draws.load();
    // All 500 calls are made under one lock, so the window cannot draw in between; locking around
    // each call could give several frames.
    RunLocked(s.window, [&] {
        for (int i = 0; i < 500; i++)
            canvas->Invalidate(BRect(i % 190, i % 140, i % 190 + 5, i % 140 + 5));
    });
    ASSERT_TRUE(WaitIdle(s.window));
    EXPECT_EQ(FrameCount(s.window), before + 1);
    EXPECT_LE(canvas->draws.load() - drawsBefore, 8) << "merged into a few rects, drawn once each";
    // Invalidating from another thread (with the window locked) is drawn too.
    std::thread([&] {
        // The views belong to the window's thread, so another thread has to hold the lock while it
        // calls Invalidate.
        ASSERT_TRUE(canvas->LockLooper());
        canvas->Invalidate();
        canvas->UnlockLooper();
    }).join();
    ASSERT_TRUE(WaitIdle(s.window));
    EXPECT_EQ(FrameCount(s.window), before + 2);
}

TEST(Drawing, TextThatIsNotValidUtf8DrawsWithoutHarm)
{
    Scene s;
    // Covers bytes that do not occur in UTF-8, a lead byte without its continuation, and an
    // encoded surrogate.
    static const char kBad[] = "ok \xff\xfe bad \xc3 cut \xed\xa0\x80 surrogate";
    std::string huge(150000, 'x');
    // The bad byte sits deep inside the text, so checking just the beginning would miss it.
    huge[70000] = '\xff';
    std::string stored = kBad;
    s.Add(BRect(0, 0, 199, 149), [&](Canvas* v) {
        v->SetHighColor(kBlack);
        // The draw function uses stored by reference, so the comparison below sees the very bytes
        // that were passed in.
        v->DrawString(stored.c_str(), BPoint(5, 20));
        v->DrawString(huge.c_str(), BPoint(5, 60));
        v->DrawString("abc\0def", 7, BPoint(5, 100)); // stops at the NUL
    });
    s.Show();
    EXPECT_EQ(stored, kBad) << "the caller's text is not changed";
    int dark = 0;
    // Row 56 is four pixels above the baseline at 60 and so cuts through the row of x letters.
    for (int x = 5; x < 199; x++)
        if (Pixel(s.window, x, 56).red < 128)
            dark++;
    EXPECT_GT(dark, 20) << "a 150,000 character line still draws";
    // The view is 200 pixels wide, so this also shows that the width is measured for the whole
    // text and not just for the visible part.
    EXPECT_GT(be_plain_font->StringWidth(huge.c_str()), 100000.0f) << "and measures";
    EXPECT_GT(be_plain_font->StringWidth(kBad), 0.0f);
}

TEST(Drawing, TruncateKeepsWholeCharacters)
{
    BFont font(be_plain_font);
    std::string text = "Attempted Information Leak \xC3\xA9\xC3\xA9\xC3\xA9";
    struct Case {
        uint32 mode;
        bool keepsStart, keepsEnd;
    } cases[] = {{B_TRUNCATE_END, true, false}, {B_TRUNCATE_BEGINNING, false, true}, {B_TRUNCATE_MIDDLE, true, true}};
    for (const Case& c : cases) {
        // TruncateString changes its argument, so each mode gets its own copy.
        std::string t = text;
        font.TruncateString(&t, c.mode, 80);
        // The limit includes the ellipsis, which the next check looks for as its three UTF-8
        // bytes.
        EXPECT_LE(font.StringWidth(t.c_str()), 80.0f) << c.mode;
        EXPECT_NE(t.find("\xE2\x80\xA6"), std::string::npos) << c.mode;
        EXPECT_EQ(t.rfind("At", 0) == 0, c.keepsStart) << t;
        // Compares both bytes of the last character, so half a character left at the end would not
        // pass. The size check keeps the subtraction from wrapping.
        EXPECT_EQ(t.size() >= 2 && t.compare(t.size() - 2, 2, "\xC3\xA9") == 0, c.keepsEnd) << t;
    }
    // A very long text keeps its ends.
    std::string huge = "head" + std::string(200000, 'x') + "tail";
    std::string end = huge, middle = huge;
    font.TruncateString(&end, B_TRUNCATE_END, 120);
    font.TruncateString(&middle, B_TRUNCATE_MIDDLE, 120);
    EXPECT_EQ(end.rfind("head", 0), 0u);
    EXPECT_LE(font.StringWidth(end.c_str()), 120.0f);
    EXPECT_EQ(middle.compare(middle.size() - 4, 4, "tail"), 0) << middle;
    EXPECT_LE(font.StringWidth(middle.c_str()), 120.0f);

    std::string fits = "short";
    font.TruncateString(&fits, B_TRUNCATE_END, 500);
    // Text that already fits comes back unchanged, without an ellipsis.
    EXPECT_EQ(fits, "short");
    std::string none = "anything";
    // One pixel has no room even for the ellipsis, and the result is empty rather than too wide.
    font.TruncateString(&none, B_TRUNCATE_END, 1);
    EXPECT_EQ(none, "");
}

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST(DrawingDeathTest, DrawingFromAnotherThreadIsCaught)
{
    // The threadsafe style starts the test program afresh for the child process instead of just
    // forking, which matters where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole scene is built inside the statement, so the window and its thread exist in the
    // child that is expected to die.
    EXPECT_DEATH(
        {
            Scene s;
            auto* canvas = s.Add(BRect(0, 0, 99, 99), nullptr);
            s.Show();
            canvas->FillRect(BRect(0, 0, 9, 9)); // the test thread is not the window's
        },
        "drawn from a thread other than its window");
}
#else
// Builds without the debug check or a sanitizer drop the call instead of stopping the program.
TEST(Drawing, DrawingFromAnotherThreadIsIgnored)
{
    Scene s;
    auto* canvas = s.Add(BRect(0, 0, 99, 99), nullptr);
    s.Show();
    canvas->SetHighColor(kRed);
    canvas->FillRect(BRect(0, 0, 9, 9));
    // Waits first, so that a fill that was wrongly accepted would have reached the pixels before
    // the probe.
    ASSERT_TRUE(WaitIdle(s.window));
    EXPECT_EQ(s.At(5, 5), Str(kWhite));
}
#endif
