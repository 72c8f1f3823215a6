// TTimelineView: the Summary window's chart of alerts per interval over its range. Bars stacked by
// priority (1 at the bottom, then 2, 3 and other) in colours that read on the panel grey and stay
// apart for colour-blind readers; a count scale on the left, time labels below, and above the
// plot the interval under the pointer with its count.
//
// Dragging across the plot marks a span of intervals and posts kTimelineSpan to the window with
// "first" and "last" (interval numbers, as SummaryTimeline counts them) when the button goes up;
// Escape (with the focus on the chart), or a click outside the span, widens back and posts
// kTimelineSpan with "wide" true. All hooks run on the window's thread.
#pragma once

#include <SummaryTable.h>
#include <View.h>

#include <optional>
#include <string>
#include <vector>

enum : uint32 { kTimelineSpan = 'tlSp' };

class TTimelineView : public BView {
public:
    TTimelineView(BRect frame, const char* name, uint32 resizingMode);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float width, float height) override;
    void MakeFocus(bool focus = true) override;

    // The counts to draw (the span is cleared).
    void SetTimeline(alerts::SummaryTimeline timeline);
    const alerts::SummaryTimeline& Timeline() const { return fTimeline; }
    // Clears the span, and posts kTimelineSpan "wide" when there was one.
    void Widen();
    std::optional<alerts::SummarySpan> Span() const { return fSpan; }
    // A placeholder line in the plot while there is nothing to draw ("Reading…", "No alerts.").
    void SetEmptyText(const char* text);

    // The geometry, for the window and its tests, in the view's coordinates.
    BRect PlotFrame() const;
    // The stacked bar of interval `index` (from 0), and its part for one band.
    BRect BarFrame(size_t index) const;
    BRect SegmentFrame(size_t index, int band) const;
    // The count at the top of the scale: the largest interval's total rounded up to 1, 2 or 5 × 10^n.
    int64 ScaleMax() const { return fScaleMax; }
    // The interval index under x, or -1 outside the plot.
    int32 IntervalAt(float x) const;
    struct Label {
        float x;
        std::string text;
    };
    std::vector<Label> TimeLabels() const;
    std::vector<Label> CountLabels() const; // x is the label's baseline y here
    // The line above the plot: the interval under the pointer and its counts, or the span's total.
    std::string HoverText() const;

    // The bands' colours: priority 1, 2, 3, other.
    static rgb_color BandColor(int band);

private:
    void _PostSpan();
    void _SetHover(int32 index);
    float _IntervalWidth() const;

    alerts::SummaryTimeline fTimeline;
    int64 fScaleMax = 1;
    std::optional<alerts::SummarySpan> fSpan;
    std::string fEmptyText;
    int32 fHover = -1;
    int32 fDragFrom = -1; // the interval the drag started on, while the button is down
    float fDragX = 0;
    bool fDragged = false;
};
