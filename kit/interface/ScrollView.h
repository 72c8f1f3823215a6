// BScrollView: a view that holds a target view with scroll bars beside it
// (vertical on the right, horizontal at the bottom) and a border around both.
// The scroll view takes the target's place: its frame is the target's frame
// grown by the border and the bars, and the target becomes its child. The
// target is told through TargetedByScrollView. The border turns focus blue
// while the target has the keyboard focus (SetBorderHighlighted).
#pragma once

#include <View.h>

class BScrollBar;

class BScrollView : public BView {
public:
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
                bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    // The bar of that direction, null when there is none.
    BScrollBar* ScrollBar(orientation direction) const;
    BView* Target() const { return fTarget; }

    virtual void SetBorder(border_style border);
    border_style Border() const { return fBorder; }
    // Border width in pixels for a style: 2 fancy, 1 plain, 0 none.
    static float BorderSize(border_style border);

    virtual status_t SetBorderHighlighted(bool highlighted);
    bool IsBorderHighlighted() const { return fHighlighted; }

    void Draw(BRect updateRect) override;
    void FrameResized(float newWidth, float newHeight) override;
    void MessageReceived(BMessage* message) override;

protected:
    // For views that put something above the target (a column header): `area`
    // is the frame, in the parent's coordinates, that the target and
    // `topReserve` pixels above it take together. The reserved strip is left
    // empty for the subclass to fill.
    BScrollView(const char* name, BView* target, BRect area, float topReserve, uint32 resizingMode, uint32 flags,
                bool horizontal, bool vertical, border_style border);

    // Draws the border around the bounds and fills the corner between two bars.
    void DrawBorderAndCorner(BRect updateRect);
    // The square between the two bars (invalid when there are not two).
    BRect CornerRect() const;

private:
    void Init(float topReserve, bool horizontal, bool vertical);

    BView* fTarget;
    BScrollBar* fHorizontal = nullptr;
    BScrollBar* fVertical = nullptr;
    border_style fBorder;
    bool fHighlighted = false;
};
