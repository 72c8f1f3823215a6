/*
 * Keeps a set of row numbers as sorted half-open ranges and edits it as rows are selected,
 * inserted or deleted. Contains, Remove, Insert and Erase start from RangeAfter, a binary search
 * over the range ends. Edits leave a gap between neighbouring ranges and reset the position cached
 * by Nth, which could otherwise point at the wrong range.
 */
#include "RowRanges.h"

#include <algorithm>

namespace kit {

// Works because the ends ascend with the ranges. With [2, 5) and [8, 10), row 4 gives 0, row 5
// gives 1 and row 10 gives 2, the number of ranges, meaning none.
size_t RowRanges::RangeAfter(int32 row) const
{
    auto it = std::upper_bound(fRanges.begin(), fRanges.end(), row,
                               [](int32 value, const Range& range) { return value < range.end; });
    return size_t(it - fRanges.begin());
}

bool RowRanges::Contains(int32 row) const
{
    const size_t at = RangeAfter(row);
    return at < fRanges.size() && fRanges[at].begin <= row;
}

int32 RowRanges::Nth(int32 n) const
{
    if (n < 0 || n >= fCount)
        return -1;
    // Start from the last answer when it lies at or before n (a walk over the
    // selection asks for n, n + 1, ...), else from the start.
    size_t at = 0;
    int32 before = 0;
    if (fNthRange < fRanges.size() && fNthBefore <= n) {
        at = fNthRange;
        before = fNthBefore;
    }
    // Skips whole ranges: in [2, 5) and [8, 10), n = 3 passes the first three rows and answers 8 +
    // (3 - 3) = 8.
    while (at < fRanges.size() && before + (fRanges[at].end - fRanges[at].begin) <= n) {
        before += fRanges[at].end - fRanges[at].begin;
        ++at;
    }
    if (at >= fRanges.size())
        return -1;
    fNthRange = at;
    fNthBefore = before;
    return fRanges[at].begin + (n - before);
}

void RowRanges::Clear()
{
    fRanges.clear();
    fCount = 0;
    fNthRange = 0;
    fNthBefore = 0;
}

void RowRanges::Recount()
{
    fCount = 0;
    for (const Range& range : fRanges)
        fCount += range.end - range.begin;
    fNthRange = 0;
    fNthBefore = 0;
}

void RowRanges::Add(int32 begin, int32 end)
{
    if (begin >= end)
        return;
    // Ranges that overlap or touch [begin, end) merge with it.
    auto first = std::lower_bound(fRanges.begin(), fRanges.end(), begin,
                                  [](const Range& range, int32 value) { return range.end < value; });
    auto last = first;
    // Adding [5, 8) to [2, 5) and [8, 10) touches both, so begin becomes 2, end becomes 10 and one
    // range replaces them.
    while (last != fRanges.end() && last->begin <= end) {
        begin = std::min(begin, last->begin);
        end = std::max(end, last->end);
        ++last;
    }
    first = fRanges.erase(first, last);
    fRanges.insert(first, Range{begin, end});
    Recount();
}

void RowRanges::Remove(int32 begin, int32 end)
{
    if (begin >= end || fRanges.empty())
        return;
    size_t at = RangeAfter(begin);
    std::vector<Range> kept;
    size_t stop = at;
    // Only the parts outside the span are kept: removing [4, 6) from [2, 10) leaves [2, 4) and [6,
    // 10).
    while (stop < fRanges.size() && fRanges[stop].begin < end) {
        const Range& range = fRanges[stop];
        if (range.begin < begin)
            kept.push_back(Range{range.begin, begin});
        if (range.end > end)
            kept.push_back(Range{end, range.end});
        ++stop;
    }
    if (stop == at)
        return;
    fRanges.erase(fRanges.begin() + long(at), fRanges.begin() + long(stop));
    fRanges.insert(fRanges.begin() + long(at), kept.begin(), kept.end());
    Recount();
}

// The number of rows in the set does not change, so fCount stays: inserting 3 rows at 4 turns [2,
// 6) into [2, 4) and [7, 9).
void RowRanges::Insert(int32 at, int32 count)
{
    if (count <= 0)
        return;
    size_t i = RangeAfter(at);
    if (i < fRanges.size() && fRanges[i].begin < at) {
        // The new rows split this range.
        const Range tail{at, fRanges[i].end};
        fRanges[i].end = at;
        fRanges.insert(fRanges.begin() + long(i) + 1, tail);
        ++i;
    }
    for (; i < fRanges.size(); ++i) {
        fRanges[i].begin += count;
        fRanges[i].end += count;
    }
    fNthRange = 0;
    fNthBefore = 0;
}

void RowRanges::Erase(int32 at, int32 count)
{
    if (count <= 0)
        return;
    Remove(at, at + count);
    // Every range left either ends by `at` or begins at or after at + count.
    const size_t i = RangeAfter(at);
    for (size_t k = i; k < fRanges.size(); ++k) {
        fRanges[k].begin -= count;
        fRanges[k].end -= count;
    }
    // The ranges on both sides of the gap may touch now.
    if (i > 0 && i < fRanges.size() && fRanges[i - 1].end == fRanges[i].begin) {
        // Erasing 3 rows at 5 moves [8, 10) to [5, 7), which joins [2, 5) as [2, 7). Remove has
        // updated fCount, and joining does not change it.
        fRanges[i - 1].end = fRanges[i].end;
        fRanges.erase(fRanges.begin() + long(i));
    }
    fNthRange = 0;
    fNthBefore = 0;
}

} // namespace kit
