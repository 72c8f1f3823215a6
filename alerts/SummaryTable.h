// What the Summary window holds of one grouping: its groups over the whole range and their alerts
// per interval (both from summaryStatement's rows), so that a span of
// the timeline narrows the list in memory: alerts, first and last follow at once; the distinct
// counts of a span come from the server (a totals statement over the span) and are merged in by
// key. Also the timeline's counts per interval and priority, and the texts the window shows.
// Plain data: no control, no connection.
#pragma once

#include "Rows.h"
#include "SummaryQuery.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace alerts {

// One group: its key (the keys' texts joined), the texts that name it, its counts.
struct SummaryEntry {
    std::string key;
    std::vector<std::string> names;
    int64_t alerts = 0;
    int64_t first = 0, last = 0;    // local seconds
    std::vector<int64_t> distincts; // empty while they are not known (a span's, until they come)
};

// A span of the timeline: intervals first to last, inclusive.
struct SummarySpan {
    int64_t first = 0, last = 0;

    bool operator==(const SummarySpan&) const = default;
};

class SummaryTable {
public:
    SummaryTable() = default;
    // This grouping's part of summaryStatement's rows. A group that has intervals but no total
    // (which the one statement does not give, but a stand-in may) is named by its key.
    static SummaryTable read(SummaryGroup group, const Rows& rows);

    SummaryGroup group() const { return fGroup; }
    // The groups over the whole range, largest count first.
    const std::vector<SummaryEntry>& entries() const { return fEntries; }
    // The groups that have alerts in the span, with their alerts, first and last in it and no
    // distinct counts, largest count first (equal counts in the whole range's order).
    std::vector<SummaryEntry> narrowed(SummarySpan span) const;
    // Sets the distinct counts of `shown` from summarySpanStatement's rows over the same span.
    void mergeDistincts(std::vector<SummaryEntry>& shown, const Rows& spanRows) const;

    // The column texts of an entry, in the order of the shape's columns ("…" for distinct counts
    // not known yet).
    std::vector<std::string> texts(const SummaryEntry& entry) const;

private:
    struct Cell {
        int32_t entry;
        int64_t interval, alerts, first, last;
    };
    static std::vector<SummaryEntry> readTotals(SummaryGroup group, const Rows& rows);
    std::string keyOf(const Rows& rows, int row) const;

    SummaryGroup fGroup = SummaryGroup::Signatures;
    std::vector<SummaryEntry> fEntries;
    std::vector<Cell> fCells; // by interval
    std::unordered_map<std::string, int32_t> fIndex;
    friend class SummaryTimeline;
};

// The timeline: alerts per interval, by priority (1, 2, 3, other), made of summaryTimelineStatement's
// rows or of the signatures' table.
class SummaryTimeline {
public:
    enum { kPriority1, kPriority2, kPriority3, kOther, kBands };
    using Counts = std::array<int64_t, kBands>;

    SummaryTimeline() = default;
    SummaryTimeline(const SummaryBounds& bounds, const SummaryTable& signatures);
    SummaryTimeline(const SummaryBounds& bounds, const Rows& timeline);
    // Counts given directly (tests of the chart).
    SummaryTimeline(int64_t firstInterval, int64_t width, std::vector<Counts> counts);

    int64_t firstInterval() const { return fFirst; }
    int64_t width() const { return fWidth; }
    size_t intervals() const { return fCounts.size(); }
    const Counts& at(size_t index) const { return fCounts[index]; }
    int64_t total(size_t index) const;
    int64_t largest() const; // the largest total of one interval
    // An interval's start, in local seconds.
    int64_t startOf(size_t index) const { return (fFirst + int64_t(index)) * fWidth; }

private:
    int64_t fFirst = 0, fWidth = 60;
    std::vector<Counts> fCounts;
};

// "YYYY-MM-DD HH:MM:SS" of local seconds.
std::string summaryTimeText(int64_t localSeconds);
// An axis label at an interval's start: "HH:MM" for intervals under an hour, "MM-DD HH:00" for
// hours, "YYYY-MM-DD" for days.
std::string summaryAxisLabel(int64_t localSeconds, int64_t width);
// "1,234" (digits grouped in threes).
std::string summaryCount(int64_t count);

} // namespace alerts
