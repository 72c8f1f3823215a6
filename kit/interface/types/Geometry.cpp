/*
 * Does the arithmetic of points, rects and regions on inclusive edges. An invalid rect stands for
 * "nothing": the intersection yields one when two rects do not meet, the union skips it, and
 * regions refuse to store it. A region is a list of disjoint rects, and Include keeps it so by
 * cutting out the new rect with Exclude before adding it.
 */
#include <Point.h>
#include <Rect.h>
#include <Region.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

void BPoint::ConstrainTo(BRect rect)
{
    // The lower edge is applied last, so for a rect with right < left the result is left.
    x = std::max(rect.left, std::min(x, rect.right));
    y = std::max(rect.top, std::min(y, rect.bottom));
}

void BPoint::PrintToStream() const { std::printf("BPoint(x:%.1f, y:%.1f)\n", x, y); }

int32 BRect::IntegerWidth() const { return IsValid() ? int32(std::ceil(right - left)) : 0; }
int32 BRect::IntegerHeight() const { return IsValid() ? int32(std::ceil(bottom - top)) : 0; }

BRect& BRect::InsetBy(float dx, float dy)
{
    // Negative values grow the rect; an inset of more than half the width or height leaves it
    // invalid.
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
    // The far edges must be computed while left and top still hold the old values: moving 10..19
    // to x 0 gives right = 0 + 9, then left = 0.
    right = x + (right - left);
    bottom = y + (bottom - top);
    left = x;
    top = y;
    return *this;
}

bool BRect::Contains(BRect r) const
{
    return IsValid() && r.IsValid() && r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
}

bool BRect::Intersects(BRect r) const
{
    // Sharing one edge coordinate is enough: 0..9 meets 9..12 but not 10..12.
    return IsValid() && r.IsValid() && left <= r.right && r.left <= right && top <= r.bottom && r.top <= bottom;
}

BRect BRect::operator&(BRect r) const
{
    // No check is needed: an invalid operand, or two rects apart, gives left > right or top >
    // bottom.
    return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
}

BRect BRect::operator|(BRect r) const
{
    if (!IsValid())
        return r;
    if (!r.IsValid())
        return *this;
    return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom));
}

void BRect::PrintToStream() const { std::printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom); }

// Regions keep non-overlapping rects; the rect arithmetic below treats coordinates as inclusive pixels.
void BRegion::Set(BRect rect)
{
    fRects.clear();
    if (rect.IsValid())
        fRects.push_back(rect);
}

void BRegion::Exclude(BRect r)
{
    if (!r.IsValid())
        return;
    std::vector<BRect> out;
    out.reserve(fRects.size() + 4);
    // Cutting (3, 3, 5, 5) out of (0, 0, 9, 9) leaves (0, 0, 9, 2) above, (0, 6, 9, 9) below, then
    // (0, 3, 2, 5) and (6, 3, 9, 5) beside it. The side pieces span only the shared rows, so no
    // two pieces overlap.
    for (const BRect& a : fRects) {
        if (!a.Intersects(r)) {
            out.push_back(a);
            continue;
        }
        // Up to four pieces of a outside r.
        if (a.top < r.top)
            out.emplace_back(a.left, a.top, a.right, r.top - 1);
        if (a.bottom > r.bottom)
            out.emplace_back(a.left, r.bottom + 1, a.right, a.bottom);
        float top = std::max(a.top, r.top), bottom = std::min(a.bottom, r.bottom);
        if (a.left < r.left)
            out.emplace_back(a.left, top, r.left - 1, bottom);
        if (a.right > r.right)
            out.emplace_back(r.right + 1, top, a.right, bottom);
    }
    // Fractional edges can make an empty piece: a.top 2 with r.top 2.5 gives a bottom of 1.5.
    out.erase(std::remove_if(out.begin(), out.end(), [](const BRect& x) { return !x.IsValid(); }), out.end());
    fRects.swap(out);
}

void BRegion::Include(BRect r)
{
    if (!r.IsValid())
        return;
    // Drop what r already covers, then add r: the pieces stay disjoint.
    Exclude(r);
    fRects.push_back(r);
}

void BRegion::Include(const BRegion* region)
{
    if (region != nullptr)
        for (const BRect& r : region->fRects)
            Include(r);
}

void BRegion::IntersectWith(const BRegion* region)
{
    // A null region gives an empty result. Both lists are disjoint, so their pairwise
    // intersections are too.
    std::vector<BRect> out;
    if (region != nullptr)
        for (const BRect& a : fRects)
            for (const BRect& b : region->fRects) {
                BRect c = a & b;
                if (c.IsValid())
                    out.push_back(c);
            }
    fRects.swap(out);
}

void BRegion::OffsetBy(float dx, float dy)
{
    for (BRect& r : fRects)
        r.OffsetBy(dx, dy);
}

BRect BRegion::Frame() const
{
    // Starts invalid, which the union ignores, so an empty region has an invalid frame.
    BRect frame;
    for (const BRect& r : fRects)
        frame = frame | r;
    return frame;
}

bool BRegion::Contains(BPoint p) const
{
    return std::any_of(fRects.begin(), fRects.end(), [&](const BRect& r) { return r.Contains(p); });
}

bool BRegion::Intersects(BRect rect) const
{
    return std::any_of(fRects.begin(), fRects.end(), [&](const BRect& r) { return r.Intersects(rect); });
}
