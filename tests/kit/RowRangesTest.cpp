// The ranges a list keeps its selection in: adding and removing spans merge
// and split ranges, rows coming and going shift them, and the n-th row is
// found by walking ranges, not rows.
#include <list/RowRanges.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using kit::RowRanges;
using Ranges = std::vector<RowRanges::Range>;

namespace {

// Writes the ranges in their stored order as half-open spans: 2 to 5 and 8 to 10 give
// "[2,5)[8,10)", where row 5 is not included. No ranges give an empty string.
std::string Text(const Ranges& ranges)
{
    std::string out;
    for (const RowRanges::Range& r : ranges)
        out += "[" + std::to_string(r.begin) + "," + std::to_string(r.end) + ")";
    return out;
}

// For '+' and '-', a and b are the begin and end of a span; for 'i' and 'e', a is the first row
// and b the number of rows.
struct Op {
    char what; // '+' add, '-' remove, 'i' insert rows, 'e' erase rows
    int32 a, b;
};

// Plays each list of operations on a RowRanges and on a plain set of rows, then compares all the
// queries. The expected text also checks that touching ranges were merged, which the set cannot
// show.
TEST(RowRanges, SpansMergeSplitAndShift)
{
    struct Case {
        const char* name;
        std::vector<Op> ops;
        const char* expected;
    };
    const Case cases[] = {
        {"empty span", {{'+', 3, 3}}, ""},
        {"one span", {{'+', 2, 5}}, "[2,5)"},
        {"touching spans merge", {{'+', 2, 5}, {'+', 5, 7}}, "[2,7)"},
        {"overlapping spans merge", {{'+', 2, 5}, {'+', 8, 10}, {'+', 4, 9}}, "[2,10)"},
        {"apart spans stay apart", {{'+', 8, 10}, {'+', 2, 5}}, "[2,5)[8,10)"},
        {"a span covering many", {{'+', 1, 2}, {'+', 4, 5}, {'+', 7, 8}, {'+', 0, 9}}, "[0,9)"},
        {"removing the middle splits", {{'+', 0, 10}, {'-', 3, 6}}, "[0,3)[6,10)"},
        {"removing across ranges", {{'+', 0, 3}, {'+', 5, 8}, {'+', 10, 12}, {'-', 2, 11}}, "[0,2)[11,12)"},
        {"removing what is not there", {{'+', 0, 3}, {'-', 5, 9}}, "[0,3)"},
        {"removing all", {{'+', 0, 3}, {'+', 5, 8}, {'-', 0, 100}}, ""},
        {"inserting before shifts", {{'+', 4, 6}, {'i', 0, 2}}, "[6,8)"},
        {"inserting inside splits", {{'+', 4, 8}, {'i', 6, 3}}, "[4,6)[9,11)"},
        {"inserting at a range's start", {{'+', 4, 8}, {'i', 4, 1}}, "[5,9)"},
        {"inserting at a range's end", {{'+', 4, 8}, {'i', 8, 1}}, "[4,8)"},
        {"erasing selected rows", {{'+', 4, 8}, {'e', 5, 2}}, "[4,6)"},
        {"erasing the gap joins", {{'+', 0, 3}, {'+', 5, 8}, {'e', 3, 2}}, "[0,6)"},
        {"erasing before shifts", {{'+', 5, 8}, {'e', 0, 2}}, "[3,6)"},
        {"erasing a whole range", {{'+', 0, 2}, {'+', 4, 6}, {'+', 8, 9}, {'e', 3, 4}}, "[0,2)[4,5)"},
    };
    for (const Case& c : cases) {
        RowRanges ranges;
        std::set<int32> rows; // the same by brute force
        for (const Op& op : c.ops) {
            // Shifted rows are collected in a new set and swapped in, because the elements of a
            // set cannot be changed in place.
            std::set<int32> next;
            switch (op.what) {
            case '+':
                ranges.Add(op.a, op.b);
                for (int32 i = op.a; i < op.b; ++i)
                    rows.insert(i);
                break;
            case '-':
                ranges.Remove(op.a, op.b);
                for (int32 i = op.a; i < op.b; ++i)
                    rows.erase(i);
                break;
            case 'i':
                ranges.Insert(op.a, op.b);
                // A row at the insertion point moves too and the new rows are not selected. With
                // rows 4 to 7 and three rows inserted at 6, rows 4 and 5 stay while 6 and 7 become
                // 9 and 10: "[4,6)[9,11)".
                for (int32 r : rows)
                    next.insert(r >= op.a ? r + op.b : r);
                rows.swap(next);
                break;
            case 'e':
                ranges.Erase(op.a, op.b);
                // Rows inside the erased span are dropped and later ones move up. Erasing four
                // rows at 3 from 0, 1, 4, 5 and 8 drops 4 and 5 and turns 8 into 4: "[0,2)[4,5)".
                for (int32 r : rows)
                    if (r < op.a || r >= op.a + op.b)
                        next.insert(r >= op.a + op.b ? r - op.b : r);
                rows.swap(next);
                break;
            }
        }
        EXPECT_EQ(Text(ranges.Ranges()), c.expected) << c.name;
        EXPECT_EQ(ranges.Count(), int32(rows.size())) << c.name;
        EXPECT_EQ(ranges.First(), rows.empty() ? -1 : *rows.begin()) << c.name;
        EXPECT_EQ(ranges.Last(), rows.empty() ? -1 : *rows.rbegin()) << c.name;
        int32 n = 0;
        for (int32 r : rows) {
            EXPECT_TRUE(ranges.Contains(r)) << c.name << " row " << r;
            EXPECT_EQ(ranges.Nth(n++), r) << c.name;
        }
        // The loop leaves n at the number of rows, one past the last valid index; for an empty
        // selection that is 0.
        EXPECT_EQ(ranges.Nth(n), -1) << c.name;
        // Also asks about rows that are not selected, including -1 and rows beyond the last range.
        for (int32 r = -1; r < 20; ++r)
            EXPECT_EQ(ranges.Contains(r), rows.count(r) == 1) << c.name << " row " << r;
    }
}

TEST(RowRanges, NthAnswersInAnyOrder)
{
    RowRanges ranges;
    for (int32 i = 0; i < 100; i += 2)
        ranges.Add(i, i + 1); // every even row: 50 ranges
    EXPECT_EQ(ranges.Count(), 50);
    // The indices jump to the end, back, and to close neighbours, so an answer must not depend on
    // the call before. Index n is row 2 * n, so 49 gives 98; -1 and 50 are out of range and give
    // -1.
    const int32 asks[] = {49, 0, 10, 9, 11, 48, 1, -1, 50};
    for (int32 n : asks)
        EXPECT_EQ(ranges.Nth(n), n >= 0 && n < 50 ? 2 * n : -1) << n;
    // Covers all 50 ranges at once, after they have already been queried, so Nth has to answer
    // from the new state.
    ranges.Add(0, 1000000);
    EXPECT_EQ(ranges.Ranges().size(), 1u) << "a million rows are one range";
    EXPECT_EQ(ranges.Nth(999999), 999999);
}

} // namespace
