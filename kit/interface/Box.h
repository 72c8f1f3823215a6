// BBox: a frame around a group of views, with an optional label set into its
// top edge. B_FANCY_BORDER draws an etched double line, B_PLAIN_BORDER a
// single raised line, B_NO_BORDER nothing. The label is drawn in the box's
// font and high colour over the box's view colour.
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

#include <string>

class BBox : public BView {
public:
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border_style border = B_FANCY_BORDER);
    bool _TakesTabStop() const override { return false; }
    ~BBox() override;

    void Draw(BRect updateRect) override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    virtual void SetBorder(border_style border);
    border_style Border() const { return fBorder; }
    // A null or empty label leaves the top edge whole.
    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }

    // The area inside the border and below the label, in the box's coordinates.
    BRect InnerFrame() const;
    // Where the top edge line runs (it passes through the middle of the label).
    float TopEdge() const;

private:
    std::string fLabel;
    border_style fBorder;
};
