// Kit-internal: a set of row indices kept as sorted, disjoint, non-adjacent
// half-open ranges [begin, end). A list's selection lives here, so that
// selecting a million rows is one range, and counting or walking the selected
// rows costs the ranges, not the rows.
#pragma once

#include <SupportDefs.h>

#include <vector>

namespace kit {

class RowRanges {
public:
    struct Range {
        int32 begin;
        int32 end; // one past the last row
        bool operator==(const Range& other) const { return begin == other.begin && end == other.end; }
    };

    bool IsEmpty() const { return fRanges.empty(); }
    // Rows in the set.
    int32 Count() const { return fCount; }
    // Lowest and highest row, -1 when empty.
    int32 First() const { return fRanges.empty() ? -1 : fRanges.front().begin; }
    int32 Last() const { return fRanges.empty() ? -1 : fRanges.back().end - 1; }
    bool Contains(int32 row) const;
    // The n-th lowest row, -1 past the end. Walking n upwards costs one step each.
    int32 Nth(int32 n) const;
    const std::vector<Range>& Ranges() const { return fRanges; }

    void Clear();
    // Adds or removes rows [begin, end); an empty span does nothing.
    void Add(int32 begin, int32 end);
    void Remove(int32 begin, int32 end);
    // `count` new rows before `at`: rows from `at` on move up by count (the new ones are not in the set).
    void Insert(int32 at, int32 count);
    // Rows [at, at + count) are gone: they leave the set and later rows move down by count.
    void Erase(int32 at, int32 count);

private:
    // Index of the first range that ends after `row`.
    size_t RangeAfter(int32 row) const;
    void Recount();

    std::vector<Range> fRanges;
    int32 fCount = 0;
    // Where the last Nth found its row: range index and rows before that range.
    mutable size_t fNthRange = 0;
    mutable int32 fNthBefore = 0;
};

} // namespace kit
