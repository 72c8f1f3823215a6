/*
 * Draws a stacked bar chart of alert counts and lets the user mark a span of it with the mouse.
 * SetTimeline supplies the counts and fixes the scale; PlotFrame, the interval width and that
 * scale then give the geometry that drawing and hit testing share. The mouse hooks turn a position
 * into an interval index, and a press becomes either a drag, which sets fSpan, or a click, which
 * may clear it. The window hears of a span only through _PostSpan, when a drag ends or the span is
 * widened. Indexes count from 0 within the timeline, while fSpan holds absolute interval numbers,
 * so firstInterval() is added or subtracted between them.
 */
#include "TimelineView.h"

#include <Font.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kAxis = {96, 96, 96, 255};
constexpr rgb_color kGrid = {192, 192, 192, 255};
constexpr rgb_color kSpanFill = {160, 176, 208, 255};

constexpr float kLeftMargin = 46;   // the count scale's labels
constexpr float kTopMargin = 16;    // the hover line
constexpr float kBottomMargin = 16; // the time labels
constexpr float kRightMargin = 8;
constexpr float kDragSlop = 3; // pixels the pointer moves before a press is a drag

// 1, 2 or 5 × 10^n at or above n.
int64 NiceCeiling(int64 n)
{
    // Tries 1, 2, 5, then 10, 20, 50 and so on, and returns the first that reaches n: 37 fails up
    // to 20 and gives 50.
    int64 step = 1;
    while (true) {
        for (int64 m : {1, 2, 5})
            if (m * step >= n)
                return m * step;
        step *= 10;
    }
}

} // namespace

TTimelineView::TTimelineView(BRect frame, const char* name, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE)
{
    // The low colour matches the background because text is smoothed against it.
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
    BFont font(be_plain_font);
    font.SetSize(10);
    SetFont(&font);
}

rgb_color TTimelineView::BandColor(int band)
{
    // From Okabe and Ito's palette, which stays apart for the common colour-blindnesses; each is
    // dark enough against the panel grey to read as a bar.
    switch (band) {
    case alerts::SummaryTimeline::kPriority1: return {213, 94, 0, 255};  // vermillion
    case alerts::SummaryTimeline::kPriority2: return {230, 159, 0, 255}; // orange
    case alerts::SummaryTimeline::kPriority3: return {0, 114, 178, 255}; // blue
    default: return {90, 90, 90, 255};                                   // dark grey
    }
}

void TTimelineView::SetTimeline(alerts::SummaryTimeline timeline)
{
    fTimeline = std::move(timeline);
    // The floor of 1 keeps the scale from being zero for an empty timeline, as the bar and label
    // heights divide by it.
    fScaleMax = NiceCeiling(std::max<int64>(fTimeline.largest(), 1));
    // The span, hover and drag all refer to the old timeline's intervals. Clearing fDragFrom also
    // abandons a press in progress, so the MouseUp that follows does nothing; no message is posted
    // for the lost span.
    fSpan.reset();
    fHover = -1;
    fDragFrom = -1;
    Invalidate();
}

void TTimelineView::SetEmptyText(const char* text)
{
    fEmptyText = text != nullptr ? text : "";
    Invalidate();
}

BRect TTimelineView::PlotFrame() const
{
    BRect b = Bounds();
    return BRect(b.left + kLeftMargin, b.top + kTopMargin, b.right - kRightMargin, b.bottom - kBottomMargin);
}

float TTimelineView::_IntervalWidth() const
{
    // A BRect's Width() is one less than the pixels it covers, hence the + 1 below. Counting at
    // least one interval avoids a division by zero.
    const size_t n = std::max<size_t>(fTimeline.intervals(), 1);
    return (PlotFrame().Width() + 1) / float(n);
}

BRect TTimelineView::BarFrame(size_t index) const
{
    const BRect plot = PlotFrame();
    const float w = _IntervalWidth();
    // Both edges come from the same multiples of w, so neighbours meet without gaps or overlap
    // even when w is fractional. With w = 2.5 and the plot at 0, the bars cover pixels 0-1, 2-4
    // and 5-6.
    const float left = std::floor(plot.left + w * float(index));
    float right = std::floor(plot.left + w * float(index + 1)) - 1;
    if (w >= 4)
        right -= 1; // a pixel between bars when they are wide enough
    const float height = index < fTimeline.intervals()
                             ? std::round(float(fTimeline.total(index)) * (plot.Height() + 1) / float(fScaleMax))
                             : 0;
    // An interval narrower than a pixel could put right before left, so the bar is kept one pixel
    // wide. A total of zero gives a top one below the bottom, an empty rectangle.
    return BRect(left, plot.bottom + 1 - height, std::max(left, right), plot.bottom);
}

BRect TTimelineView::SegmentFrame(size_t index, int band) const
{
    BRect bar = BarFrame(index);
    if (index >= fTimeline.intervals())
        return BRect();
    const BRect plot = PlotFrame();
    const float unit = (plot.Height() + 1) / float(fScaleMax);
    // The bands' boundaries are rounded from their running sums, so the parts add up to the bar.
    int64 below = 0;
    // With 0.4 pixels per alert and one alert in each of three bands, the sums 0.4, 0.8 and 1.2
    // round to 0, 1 and 1: one pixel in all, as for the whole bar. Rounding each band alone would
    // give none.
    for (int b = 0; b < band; ++b)
        below += fTimeline.at(index)[size_t(b)];
    const int64 upTo = below + fTimeline.at(index)[size_t(band)];
    const float bottom = plot.bottom + 1 - std::round(float(below) * unit);
    const float top = plot.bottom + 1 - std::round(float(upTo) * unit);
    return BRect(bar.left, top, bar.right, bottom - 1);
}

int32 TTimelineView::IntervalAt(float x) const
{
    const BRect plot = PlotFrame();
    if (fTimeline.intervals() == 0 || x < plot.left || x > plot.right)
        return -1;
    const int32 index = int32((x - plot.left) / _IntervalWidth());
    // The clamp guards against float rounding at the right edge, where the quotient comes close to
    // the number of intervals.
    return std::clamp<int32>(index, 0, int32(fTimeline.intervals()) - 1);
}

std::vector<TTimelineView::Label> TTimelineView::TimeLabels() const
{
    std::vector<Label> labels;
    const size_t n = fTimeline.intervals();
    if (n == 0)
        return labels;
    const float w = _IntervalWidth();
    // The first label's width plus a gap of 16 pixels stands for the space every label needs.
    const float room = StringWidth(alerts::summaryAxisLabel(fTimeline.startOf(0), fTimeline.width()).c_str()) + 16;
    // Every k-th interval, k a step that makes round times (quarter hours, hours, days...).
    static const int64 kSteps[] = {1, 2, 4, 5, 6, 10, 12, 15, 20, 24, 30, 48, 60, 96, 120, 168, 240, 360, 720, 1440};
    // The largest step is the fallback when none leaves enough room. Otherwise the smallest that
    // fits wins: with w = 3 and room = 60, 15 gives 45 and fails, 20 gives 60 and is taken.
    int64 k = kSteps[std::size(kSteps) - 1];
    for (int64 step : kSteps)
        if (float(step) * w >= room) {
            k = step;
            break;
        }
    const BRect plot = PlotFrame();
    for (size_t i = 0; i < n; ++i) {
        const int64 interval = fTimeline.firstInterval() + int64(i);
        // The test is on the absolute interval number, not the index, so labels stay on round
        // times wherever the range starts. With k = 20 and a first interval of 1003, the first
        // label is at index 17, number 1020.
        if (((interval % k) + k) % k != 0)
            continue;
        const float x = std::floor(plot.left + w * float(i));
        // room - 16 is the label's bare width. Later labels lie further right, so the first that
        // would be cut off ends the loop.
        if (x + room - 16 > Bounds().right)
            break;
        labels.push_back({x, alerts::summaryAxisLabel(fTimeline.startOf(i), fTimeline.width())});
    }
    return labels;
}

std::vector<TTimelineView::Label> TTimelineView::CountLabels() const
{
    const BRect plot = PlotFrame();
    std::vector<Label> labels;
    // The middle label is a whole number, placed at its own height: a scale of 5 gives 0, 2 and 5.
    // A scale of 1 would halve to 0, so only the 1 is labelled.
    for (int64 value : {int64(0), fScaleMax / 2, fScaleMax}) {
        if (value == 0 && fScaleMax == 1)
            continue;
        const float y = plot.bottom + 1 - std::round(float(value) * (plot.Height() + 1) / float(fScaleMax));
        labels.push_back({y, alerts::summaryCount(value)});
        if (fScaleMax == 1)
            break;
    }
    return labels;
}

std::string TTimelineView::HoverText() const
{
    auto interval = [this](size_t i) { return alerts::summaryTimeText(fTimeline.startOf(i)).substr(0, 16); };
    // The interval under the pointer takes precedence over the span, so a drag has to clear fHover
    // for its total to show.
    if (fHover >= 0 && size_t(fHover) < fTimeline.intervals()) {
        const auto& c = fTimeline.at(size_t(fHover));
        const int64 total = fTimeline.total(size_t(fHover));
        return interval(size_t(fHover)) + ": " + alerts::summaryCount(total) + (total == 1 ? " alert" : " alerts") +
               " (priority 1: " + alerts::summaryCount(c[0]) + ", 2: " + alerts::summaryCount(c[1]) +
               ", 3: " + alerts::summaryCount(c[2]) + ", other: " + alerts::summaryCount(c[3]) + ")";
    }
    if (fSpan) {
        int64 total = 0;
        const int64 first = fSpan->first - fTimeline.firstInterval(), last = fSpan->last - fTimeline.firstInterval();
        for (int64 i = std::max<int64>(first, 0); i <= last && size_t(i) < fTimeline.intervals(); ++i)
            total += fTimeline.total(size_t(i));
        // The end shown is the start of the interval after the last, so the text covers the last
        // interval whole. A span of 105 to 107 over a timeline starting at 100 sums indexes 5 to 7
        // and ends at the start of index 8.
        return "Span " + interval(size_t(std::max<int64>(first, 0))) + " to " +
               alerts::summaryTimeText(fTimeline.startOf(size_t(last + 1))).substr(0, 16) + ": " +
               alerts::summaryCount(total) + (total == 1 ? " alert" : " alerts") + " (Escape widens)";
    }
    return "";
}

void TTimelineView::Draw(BRect)
{
    // The order of painting matters: the span's fill lies under the grid, the grid under the bars,
    // and the axes and text come last.
    const BRect plot = PlotFrame();
    SetHighColor(B_PANEL_GREY);
    FillRect(Bounds());
    font_height fh;
    GetFontHeight(&fh);

    if (fSpan && fTimeline.intervals() > 0) {
        const size_t first = size_t(std::max<int64>(fSpan->first - fTimeline.firstInterval(), 0));
        const size_t last = size_t(std::max<int64>(fSpan->last - fTimeline.firstInterval(), 0));
        const BRect a = BarFrame(first), b = BarFrame(last);
        SetHighColor(kSpanFill);
        FillRect(BRect(a.left, plot.top, std::max(b.right, a.left), plot.bottom));
    }
    // The scale: lines at its labels, the labels right-aligned before the plot.
    for (const Label& l : CountLabels()) {
        SetHighColor(kGrid);
        // Here l.x is a height. The lines for zero and the full scale fall outside this test,
        // since the axis already marks the one and the other is the plot's top edge.
        if (l.x > plot.top && l.x <= plot.bottom)
            StrokeLine(BPoint(plot.left, l.x), BPoint(plot.right, l.x));
        SetHighColor(kText);
        const float width = StringWidth(l.text.c_str());
        DrawString(l.text.c_str(), BPoint(plot.left - 4 - width, std::floor(l.x + fh.ascent / 2)));
    }
    for (size_t i = 0; i < fTimeline.intervals(); ++i) {
        if (fTimeline.total(i) == 0)
            continue;
        for (int band = 0; band < alerts::SummaryTimeline::kBands; ++band) {
            if (fTimeline.at(i)[size_t(band)] == 0)
                continue;
            BRect segment = SegmentFrame(i, band);
            // A count too small to move the rounded boundary has no pixel to fill.
            if (segment.bottom < segment.top)
                continue;
            SetHighColor(BandColor(band));
            FillRect(segment);
        }
    }
    SetHighColor(kAxis);
    StrokeLine(BPoint(plot.left - 1, plot.top), BPoint(plot.left - 1, plot.bottom + 1));
    StrokeLine(BPoint(plot.left - 1, plot.bottom + 1), BPoint(plot.right, plot.bottom + 1));
    for (const Label& l : TimeLabels()) {
        SetHighColor(kAxis);
        StrokeLine(BPoint(l.x, plot.bottom + 1), BPoint(l.x, plot.bottom + 3));
        SetHighColor(kText);
        DrawString(l.text.c_str(), BPoint(l.x + 1, plot.bottom + 3 + std::ceil(fh.ascent)));
    }
    // The legend, at the top right: a swatch and a name for each band.
    float x = Bounds().right - kRightMargin;
    static const char* const kBandNames[] = {"priority 1", "2", "3", "other"};
    for (int band = alerts::SummaryTimeline::kBands - 1; band >= 0; --band) {
        x -= StringWidth(kBandNames[band]);
        SetHighColor(kText);
        DrawString(kBandNames[band], BPoint(x, Bounds().top + std::ceil(fh.ascent) + 1));
        x -= 12;
        SetHighColor(BandColor(band));
        FillRect(BRect(x, Bounds().top + 3, x + 8, Bounds().top + 11));
        x -= 10;
    }
    SetHighColor(kText);
    const std::string hover = HoverText();
    if (!hover.empty())
        DrawString(hover.c_str(), BPoint(plot.left, Bounds().top + std::ceil(fh.ascent) + 1));
    if (fTimeline.intervals() == 0 && !fEmptyText.empty())
        DrawString(fEmptyText.c_str(), BPoint(plot.left + 8, std::floor((plot.top + plot.bottom + fh.ascent) / 2)));
    if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
        SetHighColor(B_FOCUS_BLUE);
        StrokeRect(Bounds());
    }
}

void TTimelineView::_SetHover(int32 index)
{
    if (index == fHover)
        return;
    fHover = index;
    // Only the text above the plot depends on the hover, so the bars need no repainting as the
    // pointer moves.
    Invalidate(BRect(Bounds().left, Bounds().top, Bounds().right, PlotFrame().top - 1));
}

void TTimelineView::MouseDown(BPoint where)
{
    // Escape reaches KeyDown only while the view has the focus.
    MakeFocus(true);
    const int32 index = IntervalAt(where.x);
    // The negative inset extends the plot 16 pixels up and down, so a press on the time labels
    // also starts a drag. Any press beyond that widens.
    if (index < 0 || !PlotFrame().InsetByCopy(0, -kBottomMargin).Contains(where)) {
        Widen();
        return;
    }
    fDragFrom = index;
    fDragX = where.x;
    fDragged = false;
    // Keeps pointer events coming until the button is released, even outside the view, so MouseUp
    // can end the drag.
    SetMouseEventMask(B_POINTER_EVENTS);
}

void TTimelineView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
    if (fDragFrom >= 0) {
        // Two pixels of movement still count as a click, three start a drag. Once started, it
        // stays a drag even if the pointer returns.
        if (!fDragged && std::fabs(where.x - fDragX) < kDragSlop)
            return;
        fDragged = true;
        const BRect plot = PlotFrame();
        // A pointer beyond the plot holds the first or last interval instead of giving -1.
        const int32 index = IntervalAt(std::clamp(where.x, plot.left, plot.right));
        const int64 base = fTimeline.firstInterval();
        // Ordered so that dragging leftwards works too: pressed on index 7 and now on 4, with a
        // first interval of 100, gives 104 to 107.
        alerts::SummarySpan span{base + std::min(fDragFrom, index), base + std::max(fDragFrom, index)};
        if (!fSpan || !(*fSpan == span)) {
            fSpan = span;
            fHover = -1;
            Invalidate();
        }
        return;
    }
    _SetHover(transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW ? -1 : IntervalAt(where.x));
}

void TTimelineView::MouseUp(BPoint where)
{
    if (fDragFrom < 0)
        return;
    const int32 pressed = fDragFrom;
    // Cleared before either outcome, so that later moves hover again.
    fDragFrom = -1;
    if (fDragged) {
        _PostSpan();
        return;
    }
    // A click: outside the span it widens back; inside it keeps it.
    const int64 at = fTimeline.firstInterval() + pressed;
    if (fSpan && (at < fSpan->first || at > fSpan->last))
        Widen();
    (void)where;
}

void TTimelineView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && bytes[0] == B_ESCAPE && fSpan) {
        Widen();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void TTimelineView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    Invalidate();
}

void TTimelineView::FrameResized(float width, float height)
{
    Invalidate();
    BView::FrameResized(width, height);
}

void TTimelineView::Widen()
{
    // Without a span there is nothing to announce, so repeated calls post nothing. The reset must
    // come before _PostSpan, which reads fSpan to choose between "first"/"last" and "wide".
    if (!fSpan)
        return;
    fSpan.reset();
    Invalidate();
    _PostSpan();
}

void TTimelineView::_PostSpan()
{
    if (Window() == nullptr)
        return;
    BMessage message(kTimelineSpan);
    if (fSpan) {
        message.AddInt64("first", fSpan->first);
        message.AddInt64("last", fSpan->last);
    } else {
        message.AddBool("wide", true);
    }
    Window()->PostMessage(&message);
}
