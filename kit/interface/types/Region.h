// BRegion: a set of pixels kept as a list of non-overlapping rects (inclusive coordinates, as BRect).
#pragma once

#include <Rect.h>

#include <vector>

class BRegion {
public:
    BRegion() = default;
    explicit BRegion(BRect rect) { Set(rect); }

    void Set(BRect rect);
    void MakeEmpty() { fRects.clear(); }
    void Include(BRect rect);
    void Include(const BRegion* region);
    void Exclude(BRect rect);
    void IntersectWith(const BRegion* region);
    void OffsetBy(float dx, float dy);

    BRect Frame() const; // invalid when empty
    bool Contains(BPoint point) const;
    bool Intersects(BRect rect) const;
    int32 CountRects() const { return int32(fRects.size()); }
    BRect RectAt(int32 index) const { return fRects.at(size_t(index)); }
    bool IsEmpty() const { return fRects.empty(); }
    const std::vector<BRect>& Rects() const { return fRects; }

private:
    std::vector<BRect> fRects;
};
