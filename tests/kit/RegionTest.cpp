// BRegion keeps its area as disjoint valid rectangles through Include and
// Exclude, also when a cut leaves slivers thinner than a pixel.
#include <Region.h>

#include <gtest/gtest.h>

namespace {

bool Disjoint(const BRegion& r)
{
    for (int32 i = 0; i < r.CountRects(); ++i)
        for (int32 k = i + 1; k < r.CountRects(); ++k)
            if (r.RectAt(i).Intersects(r.RectAt(k)))
                return false;
    return true;
}

bool AllValid(const BRegion& r)
{
    for (const BRect& rect : r.Rects())
        if (!rect.IsValid())
            return false;
    return true;
}

TEST(Region, IncludeAndExcludeKeepDisjointValidRectangles)
{
    struct Case {
        const char* what;
        BRect base, cut;
        BPoint inside, outside; // inside.x < 0: no point to probe
    } cases[] = {
        {"hole in the middle", BRect(0, 0, 99, 99), BRect(40, 40, 59, 59), BPoint(10, 50), BPoint(50, 50)},
        {"cut at an edge", BRect(0, 0, 99, 99), BRect(0, 0, 99, 9), BPoint(50, 10), BPoint(50, 5)},
        {"cut beyond", BRect(0, 0, 99, 99), BRect(-10, -10, 200, 200), BPoint(-100, -100), BPoint(50, 50)},
        {"fractional cut", BRect(0, 0, 99, 99), BRect(0.5f, 0.5f, 98.5f, 98.5f), BPoint(-1, -1), BPoint(50, 50)},
        {"no overlap", BRect(0, 0, 9, 9), BRect(20, 20, 29, 29), BPoint(5, 5), BPoint(25, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BRegion region;
        region.Include(BRect(200, 200, 209, 209)); // a rectangle the cut leaves alone
        region.Include(c.base);
        region.Exclude(c.cut);
        EXPECT_TRUE(AllValid(region));
        EXPECT_TRUE(Disjoint(region));
        EXPECT_FALSE(region.Contains(c.outside));
        if (c.inside.x >= 0) {
            EXPECT_TRUE(region.Contains(c.inside));
        }
        EXPECT_TRUE(region.Contains(BPoint(205, 205)));

        // Including the cut again covers the whole base once more, without overlaps.
        region.Include(c.cut);
        EXPECT_TRUE(Disjoint(region));
        EXPECT_TRUE(region.Contains(c.outside));
    }
}

} // namespace
