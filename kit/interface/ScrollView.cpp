/*
 * Fits a target view, up to two scroll bars and a border into one frame. Both constructors size
 * the view through OuterFrame, and Init takes the same amounts off again to place the children, so
 * the two calculations must stay in step. SetBorder later shifts the existing children by the
 * change in border width instead of laying them out anew, and the corner is worked out from the
 * bars' current frames. Wheel messages are handed on to a bar.
 */
#include "ScrollView.h"

#include "ScrollBar.h"

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>

namespace {

constexpr rgb_color kBorderShadow = {152, 152, 152, 255};
constexpr rgb_color kBorderDark = {96, 96, 96, 255};

// The scroll view's frame: the target's area grown by the border and the bars.
BRect OuterFrame(BRect frame, bool horizontal, bool vertical, border_style border)
{
    // Edges are inclusive, so adding a bar's width to the right edge adds exactly that many
    // pixels. With a fancy border and a vertical bar, a target spanning 0 to 99 gives an outer
    // frame from -2 to 115.
    const float b = BScrollView::BorderSize(border);
    frame.InsetBy(-b, -b);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        frame.bottom += B_H_SCROLL_BAR_HEIGHT;
    return frame;
}

} // namespace

float BScrollView::BorderSize(border_style border)
{
    switch (border) {
    case B_FANCY_BORDER: return 2;
    case B_PLAIN_BORDER: return 1;
    default: return 0;
    }
}

// The target's frame is read here, while it is still in its old parent's coordinates; Init then
// moves the target into this view's own.
BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags, bool horizontal,
                         bool vertical, border_style border)
    : BView(OuterFrame(target != nullptr ? target->Frame() : BRect(0, 0, 0, 0), horizontal, vertical, border), name,
            resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target),
      fBorder(border)
{
    Init(0, horizontal, vertical);
}

BScrollView::BScrollView(const char* name, BView* target, BRect area, float topReserve, uint32 resizingMode,
                         uint32 flags, bool horizontal, bool vertical, border_style border)
    : BView(OuterFrame(area, horizontal, vertical, border), name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target),
      fBorder(border)
{
    Init(topReserve, horizontal, vertical);
}

void BScrollView::Init(float topReserve, bool horizontal, bool vertical)
{
    SetViewColor(B_PANEL_GREY);
    const float b = BorderSize(fBorder);
    BRect inner = Bounds().InsetByCopy(b, b);
    if (vertical)
        inner.right -= B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        inner.bottom -= B_H_SCROLL_BAR_HEIGHT;

    if (fTarget != nullptr) {
        if (fTarget->Parent() != nullptr)
            fTarget->RemoveSelf();
        fTarget->SetResizingMode(B_FOLLOW_ALL);
        fTarget->MoveTo(inner.left, inner.top + topReserve);
        // The clamp keeps the height from going negative when the reserved strip is taller than
        // the inside.
        fTarget->ResizeTo(inner.Width(), std::max(0.0f, inner.Height() - topReserve));
        AddChild(fTarget);
    }
    if (vertical) {
        // The bar starts one past the target's last column: with inner.right at 101 it covers 102
        // to 115, 14 pixels. It runs beside the reserved strip as well as the target.
        BRect r(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH, inner.bottom);
        // The range 0 to 0 leaves the bar disabled until a real range is set.
        fVertical = new BScrollBar(r, "_VSB_", fTarget, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect r(inner.left, inner.bottom + 1, inner.right, inner.bottom + B_H_SCROLL_BAR_HEIGHT);
        fHorizontal = new BScrollBar(r, "_HSB_", fTarget, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
    // Told last, so that the target can already reach both bars through ScrollBar when it is
    // called.
    if (fTarget != nullptr)
        fTarget->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
    // The children go in order after this; let go of the target before it does.
    if (fVertical != nullptr)
        fVertical->SetTarget(nullptr);
    if (fHorizontal != nullptr)
        fHorizontal->SetTarget(nullptr);
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
    return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
    if (border == fBorder)
        return;
    const float delta = BorderSize(border) - BorderSize(fBorder);
    fBorder = border;
    // Keep the outer frame: the inside grows or shrinks by the change of border.
    for (int32 i = 0; i < CountChildren(); ++i)
        ChildAt(i)->MoveBy(delta, delta);
    if (fTarget != nullptr)
        fTarget->ResizeBy(-2 * delta, -2 * delta);
    // The bars need a second move because they hang on the far edges. Going from fancy to plain,
    // delta is -1: the vertical bar moves by (-1, -1) and then by (2, 0), ending one pixel further
    // right and one higher, and grows by 2 to match the target.
    if (fVertical != nullptr) {
        fVertical->MoveBy(-2 * delta, 0);
        fVertical->ResizeBy(0, -2 * delta);
    }
    if (fHorizontal != nullptr) {
        fHorizontal->MoveBy(0, -2 * delta);
        fHorizontal->ResizeBy(-2 * delta, 0);
    }
    Invalidate();
}

status_t BScrollView::SetBorderHighlighted(bool highlighted)
{
    if (fBorder == B_NO_BORDER)
        return B_ERROR;
    if (highlighted != fHighlighted) {
        fHighlighted = highlighted;
        Invalidate();
    }
    return B_OK;
}

BRect BScrollView::CornerRect() const
{
    // The default rectangle is invalid, which makes DrawBorderAndCorner skip the corner.
    if (fVertical == nullptr || fHorizontal == nullptr)
        return BRect();
    BRect v = fVertical->Frame(), h = fHorizontal->Frame();
    return BRect(v.left, h.top, v.right, h.bottom);
}

void BScrollView::DrawBorderAndCorner(BRect /*updateRect*/)
{
    BRect b = Bounds();
    if (fBorder == B_FANCY_BORDER) {
        // Sunken: shadow top-left and light bottom-right outside, dark top-left inside.
        SetHighColor(fHighlighted ? B_FOCUS_BLUE : kBorderShadow);
        StrokeLine(b.LeftBottom(), b.LeftTop());
        StrokeLine(b.LeftTop(), b.RightTop());
        SetHighColor(fHighlighted ? B_FOCUS_BLUE : B_WHITE_COLOR);
        // Drawn after the shadow, so the two corner pixels both pairs of lines share end up light.
        StrokeLine(b.RightTop(), b.RightBottom());
        StrokeLine(b.RightBottom(), b.LeftBottom());
        b.InsetBy(1, 1);
        SetHighColor(fHighlighted ? B_FOCUS_BLUE : kBorderDark);
        StrokeRect(b);
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(fHighlighted ? B_FOCUS_BLUE : kBorderDark);
        StrokeRect(b);
    }
    BRect corner = CornerRect();
    if (corner.IsValid()) {
        SetHighColor(B_PANEL_GREY);
        FillRect(corner);
        SetHighColor(B_WHITE_COLOR);
        StrokeLine(corner.LeftTop(), corner.RightTop());
        StrokeLine(corner.LeftTop(), corner.LeftBottom());
    }
}

void BScrollView::Draw(BRect updateRect) { DrawBorderAndCorner(updateRect); }

void BScrollView::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
    // The border sits on the edges, which moved.
    Invalidate();
}

void BScrollView::MessageReceived(BMessage* message)
{
    // The wheel over the border, corner or a child that passes it on scrolls vertically.
    if (message->what == B_MOUSE_WHEEL_CHANGED && (fVertical != nullptr || fHorizontal != nullptr)) {
        (fVertical != nullptr ? fVertical : fHorizontal)->MessageReceived(message);
        return;
    }
    BView::MessageReceived(message);
}
