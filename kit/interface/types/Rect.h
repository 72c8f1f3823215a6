// BRect: left, top, right, bottom, all inclusive, as on the original platform: BRect(0, 0, 9, 9) covers
// 10 by 10 pixels, Width() is 9. A rect is valid when left <= right and top <= bottom.
#pragma once

#include <Point.h>

// A plain value whose edges are stored as given: nothing swaps or repairs them, so a rect may be
// invalid until IsValid is asked. The methods that change the rect return it for chaining, and the
// Copy forms leave the original alone.
class BRect {
public:
    float left = 0;
    float top = 0;
    // With -1 here a default rect is empty; 0 would make it cover one pixel.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {}
    // The size is the distance between edges, not a pixel count: from x 5 a width of 9 ends at 14
    // and covers 10 pixels.
    constexpr BRect(BPoint leftTop, float width, float height)
        : left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height)
    {}

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
    constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
    constexpr BPoint RightTop() const { return BPoint(right, top); }
    // Moves this corner only, so the size changes; OffsetTo moves the whole rect.
    void SetLeftTop(BPoint p)
    {
        left = p.x;
        top = p.y;
    }
    void SetRightBottom(BPoint p)
    {
        right = p.x;
        bottom = p.y;
    }

    // One pixel column gives 0, and the default rect gives -1.
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // Pixel counts (Width() + 1 rounded), 0 for an invalid rect.
    int32 IntegerWidth() const;
    int32 IntegerHeight() const;
    constexpr bool IsValid() const { return left <= right && top <= bottom; }

    // Each side moves, so the width falls by twice dx: (0, 0, 9, 9) inset by 2 is (2, 2, 7, 7).
    BRect& InsetBy(float dx, float dy);
    BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
    BRect& OffsetBy(float dx, float dy);
    BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    BRect& OffsetTo(float x, float y);
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    BRect InsetByCopy(float dx, float dy) const
    {
        BRect r(*this);
        return r.InsetBy(dx, dy);
    }
    BRect OffsetByCopy(float dx, float dy) const
    {
        BRect r(*this);
        return r.OffsetBy(dx, dy);
    }
    BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
    BRect OffsetToCopy(float x, float y) const
    {
        BRect r(*this);
        return r.OffsetTo(x, y);
    }
    BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

    // Points on the edges count as inside. An invalid rect holds no point, as nothing can be both
    // >= left and <= a smaller right.
    bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    bool Contains(BRect r) const;
    bool Intersects(BRect r) const;

    BRect operator&(BRect r) const; // intersection (invalid when they do not meet)
    BRect operator|(BRect r) const; // smallest rect holding both (an invalid operand is ignored)
    // Compares the edges exactly, so two empty rects with different edges are not equal.
    bool operator==(BRect r) const { return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
    bool operator!=(BRect r) const { return !(*this == r); }

    void PrintToStream() const;
};
