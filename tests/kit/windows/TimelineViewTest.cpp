// The Summary window's timeline on the headless display: bars' heights and stacking in pixels,
// the count scale and time labels, the count under the pointer, and the span a drag marks (with
// Escape and a click outside it widening back), as the messages it posts tell the window.
#include "TimelineView.h"
#include "../ControlsFixture.h"

#include <SummaryTable.h>

#include <cmath>

using namespace controls_test;
using alerts::SummaryTimeline;

namespace {

// 2026-01-01 00:00 as local seconds, cut into quarters of an hour: interval numbers from there.
constexpr int64 kMidnight = 1767225600;
constexpr int64 kQuarter = 900;
constexpr int64 kFirst = kMidnight / kQuarter;

class TimelineTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // 96 quarters; quarter 10 has 10 + 20 + 5 + 5 = 40 alerts (the largest), quarter 11 has 25
        // of priority 3, the rest 2 of other.
        std::vector<SummaryTimeline::Counts> counts(96, SummaryTimeline::Counts{0, 0, 0, 2});
        counts[10] = {10, 20, 5, 5};
        counts[11] = {0, 0, 25, 0};
        counts[50] = {0, 0, 0, 0};
        Build([&] {
            chart = new TTimelineView(BRect(0, 0, 399, 179), "chart", B_FOLLOW_ALL);
            panel->AddChild(chart);
            chart->SetTimeline(SummaryTimeline(kFirst, kQuarter, counts));
        });
    }
    BPoint BarPoint(size_t index, float fromBottom = 2)
    {
        BRect bar = Locked([&] { return chart->ConvertToWindow(chart->BarFrame(index)); });
        return BPoint(std::floor((bar.left + bar.right) / 2), bar.bottom - fromBottom);
    }
    std::vector<BMessage> Spans()
    {
        std::vector<BMessage> out;
        for (const BMessage& m : window->Messages())
            if (m.what == kTimelineSpan)
                out.push_back(m);
        return out;
    }

    TTimelineView* chart = nullptr;
};

TEST_F(TimelineTest, BarsAreStackedByPriorityToScale)
{
    EXPECT_EQ(Locked([&] { return chart->ScaleMax(); }), 50); // 40 rounded up to 1, 2 or 5 × 10^n
    const BRect plot = Locked([&] { return chart->PlotFrame(); });
    const float unit = (plot.Height() + 1) / 50;
    struct Case {
        size_t index;
        int64 total;
    } bars[] = {{10, 40}, {11, 25}, {0, 2}, {50, 0}};
    for (const Case& c : bars) {
        BRect bar = Locked([&] { return chart->BarFrame(c.index); });
        EXPECT_FLOAT_EQ(bar.bottom, plot.bottom) << c.index;
        EXPECT_NEAR(bar.Height() + 1, float(c.total) * unit, 0.5f + (c.total == 0 ? 1 : 0)) << c.index;
    }
    // Quarter 10's bands, bottom to top, meet without gap or overlap and fill the bar.
    float bottom = plot.bottom;
    int64 below = 0;
    const int64 parts[] = {10, 20, 5, 5};
    for (int band = 0; band < SummaryTimeline::kBands; ++band) {
        BRect s = Locked([&] { return chart->SegmentFrame(10, band); });
        EXPECT_FLOAT_EQ(s.bottom, bottom) << band;
        below += parts[band];
        EXPECT_NEAR(s.top, plot.bottom + 1 - float(below) * unit, 0.5f) << band;
        bottom = s.top - 1;
        // In its colour on the frame: probed in its middle.
        BRect w = Locked([&] { return chart->ConvertToWindow(s); });
        EXPECT_TRUE(Near(Pixel(window, int32((w.left + w.right) / 2), int32((w.top + w.bottom) / 2)),
                         TTimelineView::BandColor(band)))
            << band;
    }
    EXPECT_FLOAT_EQ(bottom + 1, Locked([&] { return chart->BarFrame(10).top; }));
    // Above the bar and in an empty interval: the panel (or a scale line), no bar colour.
    BRect top = Locked([&] { return chart->ConvertToWindow(chart->BarFrame(10)); });
    const rgb_color above = Pixel(window, int32((top.left + top.right) / 2), int32(top.top) - 3);
    for (int band = 0; band < SummaryTimeline::kBands; ++band)
        EXPECT_FALSE(Near(above, TTimelineView::BandColor(band), 20));
    // The colours stay apart from each other and from the panel.
    for (int a = 0; a < SummaryTimeline::kBands; ++a) {
        EXPECT_FALSE(Near(TTimelineView::BandColor(a), B_PANEL_GREY, 40));
        for (int b = a + 1; b < SummaryTimeline::kBands; ++b)
            EXPECT_FALSE(Near(TTimelineView::BandColor(a), TTimelineView::BandColor(b), 40));
    }
}

TEST_F(TimelineTest, AxisLabels)
{
    auto counts = Locked([&] { return chart->CountLabels(); });
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].text, "0");
    EXPECT_EQ(counts[1].text, "25");
    EXPECT_EQ(counts[2].text, "50");
    const BRect plot = Locked([&] { return chart->PlotFrame(); });
    EXPECT_FLOAT_EQ(counts[0].x, plot.bottom + 1);
    EXPECT_FLOAT_EQ(counts[2].x, plot.top);

    auto times = Locked([&] { return chart->TimeLabels(); });
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(times[0].text, "00:00");
    // Round steps, left to right, none overlapping the next.
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i].x, times[i - 1].x);
        EXPECT_GT(times[i].x - times[i - 1].x, Locked([&] { return chart->StringWidth(times[i - 1].text.c_str()); }));
    }
    EXPECT_EQ(times[1].text.substr(3), "00"); // whole hours at this width
    // Each label is drawn: dark text just below the axis at its x.
    for (const auto& l : times) {
        bool dark = false;
        for (int32 y = int32(plot.bottom) + 3; y < int32(plot.bottom) + 16 && !dark; ++y)
            for (int32 x = int32(l.x); x < int32(l.x) + 20 && !dark; ++x)
                dark = IsDark(Pixel(window, x, y));
        EXPECT_TRUE(dark) << l.text;
    }
}

TEST_F(TimelineTest, TheCountUnderThePointer)
{
    MouseMove(window, BarPoint(10));
    Idle();
    EXPECT_EQ(Locked([&] { return chart->HoverText(); }),
              "2026-01-01 02:30: 40 alerts (priority 1: 10, 2: 20, 3: 5, other: 5)");
    MouseMove(window, BarPoint(0));
    Idle();
    EXPECT_EQ(Locked([&] { return chart->HoverText(); }),
              "2026-01-01 00:00: 2 alerts (priority 1: 0, 2: 0, 3: 0, other: 2)");
}

TEST_F(TimelineTest, ADragMarksASpanAndEscapeOrAClickOutsideWidens)
{
    MouseDown(window, BarPoint(20));
    MouseMove(window, BarPoint(25));
    MouseMove(window, BarPoint(30));
    MouseUp(window, BarPoint(30));
    Idle();
    EXPECT_EQ(Locked([&] { return chart->Span(); }), (alerts::SummarySpan{kFirst + 20, kFirst + 30}));
    auto spans = Spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].GetInt64("first", 0), kFirst + 20);
    EXPECT_EQ(spans[0].GetInt64("last", 0), kFirst + 30);
    // The span is drawn behind the bars, in the selection colour.
    BRect bar = Locked([&] { return chart->ConvertToWindow(chart->BarFrame(25)); });
    EXPECT_TRUE(Near(Pixel(window, int32((bar.left + bar.right) / 2), int32(bar.top) - 10), {160, 176, 208, 255}));

    // A drag leftwards marks the same way; a click inside keeps it.
    MouseDown(window, BarPoint(15));
    MouseMove(window, BarPoint(12));
    MouseMove(window, BarPoint(5));
    MouseUp(window, BarPoint(5));
    Idle();
    EXPECT_EQ(Locked([&] { return chart->Span(); }), (alerts::SummarySpan{kFirst + 5, kFirst + 15}));
    Click(window, BarPoint(10));
    Idle();
    EXPECT_EQ(Locked([&] { return chart->Span(); }), (alerts::SummarySpan{kFirst + 5, kFirst + 15}));
    EXPECT_EQ(Spans().size(), 2u);

    // Escape widens back.
    Locked([&] { chart->MakeFocus(true); });
    Key(window, B_ESCAPE);
    Idle();
    EXPECT_FALSE(Locked([&] { return chart->Span(); }));
    ASSERT_EQ(Spans().size(), 3u);
    EXPECT_TRUE(Spans().back().GetBool("wide", false));

    // A click outside a span widens back too; a press that hardly moves is a click, not a drag.
    MouseDown(window, BarPoint(40));
    MouseMove(window, BarPoint(44));
    MouseUp(window, BarPoint(44));
    Idle();
    ASSERT_TRUE(Locked([&] { return chart->Span(); }));
    Click(window, BarPoint(80));
    Idle();
    EXPECT_FALSE(Locked([&] { return chart->Span(); }));
    EXPECT_TRUE(Spans().back().GetBool("wide", false));
    BPoint p = BarPoint(60);
    MouseDown(window, p);
    MouseMove(window, BPoint(p.x + 1, p.y));
    MouseUp(window, BPoint(p.x + 1, p.y));
    Idle();
    EXPECT_FALSE(Locked([&] { return chart->Span(); }));
    EXPECT_EQ(Spans().size(), 5u);
}

TEST_F(TimelineTest, NothingToDraw)
{
    Locked([&] {
        chart->SetTimeline({});
        chart->SetEmptyText("No alerts.");
    });
    Idle();
    EXPECT_EQ(Locked([&] { return chart->IntervalAt(200); }), -1);
    EXPECT_TRUE(Locked([&] { return chart->TimeLabels().empty(); }));
    MouseDown(window, BPoint(200, 90));
    MouseMove(window, BPoint(300, 90));
    MouseUp(window, BPoint(300, 90));
    Idle();
    EXPECT_FALSE(Locked([&] { return chart->Span(); }));
    EXPECT_TRUE(Spans().empty());
}

} // namespace
