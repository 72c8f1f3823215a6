// BScrollBar: a 14-pixel bar with an arrow button at each end and a bevelled
// knob between them whose length shows the visible proportion of the target.
// The arrows step by the small step, a click beside the knob pages by the large
// step, the knob can be dragged, and the wheel over the bar steps too. Each
// change of value calls ValueChanged, which scrolls the target view to the
// value (ScrollTo along the bar's direction).
//
// Like every view it is used on its window's thread with the window locked.
#pragma once

#include <View.h>

inline constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
inline constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

class BScrollBar : public BView {
public:
    // `frame` should be B_V_SCROLL_BAR_WIDTH wide (vertical) or
    // B_H_SCROLL_BAR_HEIGHT high (horizontal), counting pixels.
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction);
    ~BScrollBar() override;

    // Clamped to the range. Calls ValueChanged when the value changes.
    void SetValue(float value);
    float Value() const { return fValue; }

    // The visible part of the target, 0 to 1; sets the knob's length.
    void SetProportion(float proportion);
    float Proportion() const { return fProportion; }

    // min > max is taken as max, max. An empty range (min == max) disables the bar.
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;

    // Arrow step and page step.
    void SetSteps(float smallStep, float largeStep);
    void GetSteps(float* smallStep, float* largeStep) const;

    // The view scrolled by the bar; it must stay valid while it is the target.
    void SetTarget(BView* target);
    BView* Target() const { return fTarget; }

    orientation Orientation() const { return fOrientation; }

    // Hook: the value changed to `newValue`. The default scrolls the target so
    // that its bounds start at the value along the bar's direction.
    virtual void ValueChanged(float newValue);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MessageReceived(BMessage* message) override;
    void FrameResized(float newWidth, float newHeight) override;

    // Geometry, in the bar's own coordinates, for drawing and for tests.
    BRect ArrowRect(bool decrement) const;
    BRect TrackRect() const;
    BRect KnobRect() const;

private:
    enum class Part { None, DecrementArrow, IncrementArrow, PageBefore, PageAfter, Knob };
    Part HitPart(BPoint where) const;
    float KnobLength() const;
    float Along(BPoint p) const { return fOrientation == B_VERTICAL ? p.y : p.x; }
    bool IsEnabled() const { return fMax > fMin; }
    void DrawArrow(BRect rect, bool decrement, bool pressed);
    void StepFor(Part part);

    BView* fTarget;
    orientation fOrientation;
    float fMin;
    float fMax;
    float fValue = 0;
    float fProportion = 0;
    float fSmallStep = 1;
    float fLargeStep = 10;
    Part fPressed = Part::None;
    float fGrabOffset = 0; // pointer position within the knob while dragging
    bool fInValueChanged = false;
};
