/*
 * Keeps a value within a range and ties it to the scroll position of a target view, in both
 * directions. A mouse press is resolved by HitPart and ends in SetValue, whose ValueChanged
 * scrolls the target; a scroll made elsewhere returns through the callback set in SetTarget.
 * Arrows, track and knob are computed afresh from the bounds, range and proportion, so drawing and
 * hit testing agree. fPressed remembers the part held between MouseDown and MouseUp.
 */
#include "ScrollBar.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinKnob = 15;   // shortest knob, in pixels
constexpr float kWheelSteps = 3; // small steps per wheel notch

constexpr rgb_color kFrame = {128, 128, 128, 255};
constexpr rgb_color kTrough = {184, 184, 184, 255};
constexpr rgb_color kTroughShade = {160, 160, 160, 255};
constexpr rgb_color kShadow = {152, 152, 152, 255};
constexpr rgb_color kPressed = {176, 176, 176, 255};
constexpr rgb_color kArrow = {64, 64, 64, 255};
constexpr rgb_color kArrowDisabled = {160, 160, 160, 255};

} // namespace

// A reversed range collapses onto max: min 100 with max 0 gives 0 to 0. fTarget starts null so
// that SetTarget sees the given view as new and registers with it.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? (B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM) : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(nullptr),
      fOrientation(direction),
      fMin(std::min(min, max)),
      fMax(max)
{
    SetViewColor(B_TRANSPARENT_COLOR); // Draw covers every pixel
    fValue = fMin;
    SetTarget(target);
}

// Unregistering matters because the callback held by the target captures this bar's address.
BScrollBar::~BScrollBar() { SetTarget(nullptr); }

void BScrollBar::SetTarget(BView* target)
{
    if (fTarget == target)
        return;
    // The old target is released only if it still refers to this bar; another bar may have taken
    // the place since.
    if (fTarget != nullptr && fTarget->ScrollBar(fOrientation) == this)
        fTarget->_SetScrollBar(fOrientation, nullptr, nullptr);
    fTarget = target;
    if (fTarget != nullptr) {
        // The target tells us when it scrolls by other means (keys, ScrollTo), so the knob follows.
        fTarget->_SetScrollBar(fOrientation, this, [this](float origin) { SetValue(origin); });
    }
}

void BScrollBar::SetValue(float value)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    value = std::clamp(value, fMin, std::max(fMin, fMax));
    // NaN has to be refused explicitly: it compares unequal to everything and would otherwise be
    // stored.
    if (std::isnan(value) || value == fValue)
        return;
    fValue = value;
    Invalidate();
    // ValueChanged scrolls the target, which may report back into SetValue. The nested call still
    // updates the value and the knob, but the flag stops it from scrolling the target again. If a
    // target asked for 500 reports 480, the bar settles on 480.
    if (!fInValueChanged) {
        fInValueChanged = true;
        ValueChanged(fValue);
        fInValueChanged = false;
    }
}

void BScrollBar::ValueChanged(float newValue)
{
    if (fTarget == nullptr)
        return;
    // Only the coordinate along this bar is replaced, so a second bar can control the other axis
    // of the same view.
    BPoint origin = fTarget->Bounds().LeftTop();
    if (fOrientation == B_VERTICAL)
        origin.y = newValue;
    else
        origin.x = newValue;
    fTarget->ScrollTo(origin);
}

void BScrollBar::SetProportion(float proportion)
{
    // NaN becomes 0, which KnobLength takes as no known proportion and answers with the shortest
    // knob.
    if (std::isnan(proportion))
        proportion = 0;
    proportion = std::clamp(proportion, 0.0f, 1.0f);
    if (proportion == fProportion)
        return;
    const BRect before = KnobRect();
    fProportion = proportion;
    // Redraw only when the knob moves: long lists change this often by tiny amounts.
    if (KnobRect() != before)
        Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
    if (std::isnan(min) || std::isnan(max))
        return;
    // As in the constructor, max wins: a range of 10 to 5 becomes 5 to 5.
    if (max < min)
        min = max;
    if (min == fMin && max == fMax)
        return;
    const BRect before = KnobRect();
    const bool wasEnabled = IsEnabled();
    fMin = min;
    fMax = max;
    // The enabled state is compared too because it changes the colours of arrows and trough, even
    // when there was no room for a knob before or after.
    if (KnobRect() != before || IsEnabled() != wasEnabled)
        Invalidate();
    // Keep the value inside the new range (this scrolls the target too).
    float clamped = std::clamp(fValue, fMin, fMax);
    // The new limits are already stored, as SetValue clamps against them. If the value is 80 and
    // the range shrinks to 0 to 50, the target scrolls to 50.
    if (clamped != fValue)
        SetValue(clamped);
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min != nullptr)
        *min = fMin;
    if (max != nullptr)
        *max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
    // Written as a negated test so that NaN is rejected along with zero and negative steps. One
    // bad step leaves both unchanged.
    if (!(smallStep > 0) || !(largeStep > 0))
        return;
    fSmallStep = smallStep;
    fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
    if (smallStep != nullptr)
        *smallStep = fSmallStep;
    if (largeStep != nullptr)
        *largeStep = fLargeStep;
}

// Rectangle edges are inclusive, so a size of 14 covers 15 pixels. A vertical bar 15 wide and 200
// tall has arrows at 0 to 14 and 185 to 199; at 20 tall the size drops to 9, giving 0 to 9 and 10
// to 19.
BRect BScrollBar::ArrowRect(bool decrement) const
{
    BRect b = Bounds();
    const float thickness = fOrientation == B_VERTICAL ? b.Width() : b.Height();
    const float length = fOrientation == B_VERTICAL ? b.Height() : b.Width();
    // Arrows are square, but share the bar evenly when it is too short for both.
    const float size = std::min(thickness, floorf((length + 1) / 2) - 1);
    if (fOrientation == B_VERTICAL) {
        return decrement ? BRect(b.left, b.top, b.right, b.top + size)
                         : BRect(b.left, b.bottom - size, b.right, b.bottom);
    }
    return decrement ? BRect(b.left, b.top, b.left + size, b.bottom) : BRect(b.right - size, b.top, b.right, b.bottom);
}

// The track is what the arrows leave: 15 to 184 in a bar 200 tall. When they meet, as at 20 tall,
// the result is inverted (10 to 9), which callers see as a length of 0 or an invalid rectangle.
BRect BScrollBar::TrackRect() const
{
    BRect b = Bounds();
    BRect dec = ArrowRect(true), inc = ArrowRect(false);
    if (fOrientation == B_VERTICAL)
        return BRect(b.left, dec.bottom + 1, b.right, inc.top - 1);
    return BRect(dec.right + 1, b.top, inc.left - 1, b.bottom);
}

float BScrollBar::KnobLength() const
{
    BRect track = TrackRect();
    const float length = (fOrientation == B_VERTICAL ? track.Height() : track.Width()) + 1;
    if (length <= 0)
        return 0;
    // On a track of 170 pixels a proportion of 0.25 gives 42.5, rounded to 43, while 0.05 gives 9
    // and is raised to 15. The lower bound shrinks with a track shorter than 15, so the knob never
    // exceeds it.
    float knob = fProportion > 0 ? roundf(length * fProportion) : kMinKnob;
    return std::clamp(knob, std::min(kMinKnob, length), length);
}

// Maps the value to pixels; MouseMoved does the reverse. With a track from 15 to 184, a knob of 43
// and a value of 50 in 0 to 100, travel is 127, the offset rounds to 64 and the knob covers 79 to
// 121. A disabled bar, or one without room, yields an invalid rectangle.
BRect BScrollBar::KnobRect() const
{
    if (!IsEnabled())
        return BRect();
    BRect track = TrackRect();
    const float length = (fOrientation == B_VERTICAL ? track.Height() : track.Width()) + 1;
    const float knob = KnobLength();
    if (knob <= 0)
        return BRect();
    const float travel = length - knob;
    const float offset = roundf(travel * (fValue - fMin) / (fMax - fMin));
    if (fOrientation == B_VERTICAL)
        return BRect(track.left, track.top + offset, track.right, track.top + offset + knob - 1);
    return BRect(track.left + offset, track.top, track.left + offset + knob - 1, track.bottom);
}

// Arrows are tested first and are hit even on a disabled bar, while the track and knob respond
// only when it is enabled. With a knob at 79 to 121, a press at 60 is PageBefore and one at 150 is
// PageAfter.
BScrollBar::Part BScrollBar::HitPart(BPoint where) const
{
    if (ArrowRect(true).Contains(where))
        return Part::DecrementArrow;
    if (ArrowRect(false).Contains(where))
        return Part::IncrementArrow;
    if (!IsEnabled() || !TrackRect().Contains(where))
        return Part::None;
    BRect knob = KnobRect();
    if (knob.Contains(where))
        return Part::Knob;
    return Along(where) < Along(knob.LeftTop()) ? Part::PageBefore : Part::PageAfter;
}

// Steps may run past either end because SetValue clamps them. Knob and None fall through to the
// default and leave the value alone.
void BScrollBar::StepFor(Part part)
{
    switch (part) {
    case Part::DecrementArrow: SetValue(fValue - fSmallStep); break;
    case Part::IncrementArrow: SetValue(fValue + fSmallStep); break;
    case Part::PageBefore: SetValue(fValue - fLargeStep); break;
    case Part::PageAfter: SetValue(fValue + fLargeStep); break;
    default: break;
    }
}

void BScrollBar::MouseDown(BPoint where)
{
    fPressed = HitPart(where);
    if (fPressed == Part::None)
        return;
    // Asks for pointer events wherever the pointer goes, so a drag continues and the release
    // arrives even outside the bar.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
    if (fPressed == Part::Knob) {
        // Remembers where on the knob it was gripped, so it does not jump to put its edge under
        // the pointer on the first move.
        fGrabOffset = Along(where) - Along(KnobRect().LeftTop());
    } else {
        StepFor(fPressed);
    }
    Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (fPressed != Part::Knob || !IsEnabled())
        return;
    BRect track = TrackRect();
    const float length = (fOrientation == B_VERTICAL ? track.Height() : track.Width()) + 1;
    const float travel = length - KnobLength();
    // A knob that fills the track has nowhere to go, and the division below would be by zero.
    if (travel <= 0)
        return;
    // Gripping a knob that starts at 79 at position 90 stores 11. Moving to 100 on a track
    // starting at 15 gives an offset of 74, and 74 / 127 of a 0 to 100 range is about 58.3.
    // Positions beyond the track are clamped by SetValue.
    const float offset = Along(where) - fGrabOffset - Along(track.LeftTop());
    SetValue(fMin + offset / travel * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint /*where*/)
{
    if (fPressed != Part::None) {
        fPressed = Part::None;
        Invalidate();
    }
}

void BScrollBar::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dx = 0, dy = 0;
        message->FindFloat("be:wheel_delta_x", &dx);
        message->FindFloat("be:wheel_delta_y", &dy);
        // A vertical wheel also scrolls a horizontal bar when it is the only bar asked.
        float delta = fOrientation == B_HORIZONTAL && dx != 0 ? dx : dy;
        // A wheel delta of 1 with a small step of 10 moves the value by 30. The message counts as
        // handled even when the bar is disabled or the delta is zero.
        if (delta != 0 && IsEnabled())
            SetValue(fValue + delta * kWheelSteps * fSmallStep);
        return;
    }
    BView::MessageReceived(message);
}

// Every part is placed from the bounds, so a new size can move them all.
void BScrollBar::FrameResized(float /*newWidth*/, float /*newHeight*/) { Invalidate(); }

void BScrollBar::DrawArrow(BRect r, bool decrement, bool pressed)
{
    // Bevelled button: light top-left, shadow bottom-right, inverted while pressed.
    SetHighColor(pressed ? kPressed : B_PANEL_GREY);
    FillRect(r);
    SetHighColor(kFrame);
    StrokeRect(r);
    BRect inner = r.InsetByCopy(1, 1);
    if (inner.IsValid()) {
        SetHighColor(pressed ? kShadow : B_WHITE_COLOR);
        StrokeLine(inner.LeftTop(), inner.RightTop());
        StrokeLine(inner.LeftTop(), inner.LeftBottom());
        SetHighColor(pressed ? B_WHITE_COLOR : kShadow);
        StrokeLine(inner.LeftBottom(), inner.RightBottom());
        StrokeLine(inner.RightTop(), inner.RightBottom());
    }
    // The triangle, centred, pointing away from the knob's travel.
    const float cx = floorf((r.left + r.right) / 2) + 0.5f;
    const float cy = floorf((r.top + r.bottom) / 2) + 0.5f;
    // A quarter of the shorter side, but at least one pixel. An arrow box with Width() and
    // Height() of 14 gives 3.
    const float s = std::max(1.0f, floorf(std::min(r.Width(), r.Height()) / 4));
    // While pressed, the triangle moves one pixel right and down to look pushed in with the bevel.
    const float shift = pressed ? 1 : 0;
    SetHighColor(IsEnabled() ? kArrow : kArrowDisabled);
    BPoint a, b, c;
    if (fOrientation == B_VERTICAL) {
        // y grows downwards, so -1 points up. In a box from 0 to 14 with s at 3, the unpressed tip
        // is at (7.5, 4.5) and the base runs from x 4 to 11 at y 10.5.
        const float dir = decrement ? -1 : 1;
        a = BPoint(cx + shift, cy + dir * s + shift);
        b = BPoint(cx - s - 0.5f + shift, cy - dir * s + shift);
        c = BPoint(cx + s + 0.5f + shift, cy - dir * s + shift);
    } else {
        const float dir = decrement ? -1 : 1;
        a = BPoint(cx + dir * s + shift, cy + shift);
        b = BPoint(cx - dir * s + shift, cy - s - 0.5f + shift);
        c = BPoint(cx - dir * s + shift, cy + s + 0.5f + shift);
    }
    FillTriangle(a, b, c);
}

// Paints the trough, then the arrows, then the knob over the trough. The view has no background
// colour of its own, so these fills have to cover the whole bar.
void BScrollBar::Draw(BRect /*updateRect*/)
{
    BRect track = TrackRect();
    if (track.IsValid()) {
        // The trough, sunken: a shade along its top/left edge.
        SetHighColor(IsEnabled() ? kTrough : B_PANEL_GREY);
        FillRect(track);
        SetHighColor(kFrame);
        // Only the long sides are outlined; the frames of the arrow buttons close the ends.
        if (fOrientation == B_VERTICAL) {
            StrokeLine(track.LeftTop(), track.LeftBottom());
            StrokeLine(track.RightTop(), track.RightBottom());
        } else {
            StrokeLine(track.LeftTop(), track.RightTop());
            StrokeLine(track.LeftBottom(), track.RightBottom());
        }
        if (IsEnabled()) {
            SetHighColor(kTroughShade);
            if (fOrientation == B_VERTICAL)
                StrokeLine(BPoint(track.left + 1, track.top), BPoint(track.left + 1, track.bottom));
            else
                StrokeLine(BPoint(track.left, track.top + 1), BPoint(track.right, track.top + 1));
        }
    }

    DrawArrow(ArrowRect(true), true, fPressed == Part::DecrementArrow);
    DrawArrow(ArrowRect(false), false, fPressed == Part::IncrementArrow);

    BRect knob = KnobRect();
    // The knob is absent when the bar is disabled or the arrows leave no track.
    if (!knob.IsValid())
        return;
    SetHighColor(B_PANEL_GREY);
    FillRect(knob);
    SetHighColor(kFrame);
    StrokeRect(knob);
    BRect inner = knob.InsetByCopy(1, 1);
    if (inner.IsValid()) {
        SetHighColor(B_WHITE_COLOR);
        StrokeLine(inner.LeftTop(), inner.RightTop());
        StrokeLine(inner.LeftTop(), inner.LeftBottom());
        SetHighColor(kShadow);
        StrokeLine(inner.LeftBottom(), inner.RightBottom());
        StrokeLine(inner.RightTop(), inner.RightBottom());
    }
    // Three grip ridges in the middle of a knob long enough to hold them.
    const float length = fOrientation == B_VERTICAL ? knob.Height() + 1 : knob.Width() + 1;
    if (length >= 18) {
        const float mid = floorf(fOrientation == B_VERTICAL ? (knob.top + knob.bottom) / 2
                                                            : (knob.left + knob.right) / 2);
        // Each ridge is a dark line with a light one beside it, three pixels apart. A vertical
        // knob from 79 to 121 has its middle at 100, so the dark lines fall on 97, 100 and 103 and
        // the light ones on 98, 101 and 104.
        for (int i = -1; i <= 1; ++i) {
            const float at = mid + float(i) * 3;
            if (fOrientation == B_VERTICAL) {
                SetHighColor(kShadow);
                StrokeLine(BPoint(knob.left + 4, at), BPoint(knob.right - 4, at));
                SetHighColor(B_WHITE_COLOR);
                StrokeLine(BPoint(knob.left + 4, at + 1), BPoint(knob.right - 4, at + 1));
            } else {
                SetHighColor(kShadow);
                StrokeLine(BPoint(at, knob.top + 4), BPoint(at, knob.bottom - 4));
                SetHighColor(B_WHITE_COLOR);
                StrokeLine(BPoint(at + 1, knob.top + 4), BPoint(at + 1, knob.bottom - 4));
            }
        }
    }
}
