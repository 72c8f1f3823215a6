// The statements of the Summary window: the bounds of its time range, then for each grouping
// (signatures, sources, ...) the alerts per interval and group, and the totals per group over a
// span. Pure functions: read-only statements whose values travel as parameters; one builder makes
// every grouping from a table of what it groups by.
//
// Times travel as whole seconds. Two clocks are used: the server's epoch (seconds since 1970 UTC)
// bounds the statements, so that the time-stamp index bounds them; the session's wall clock (the
// epoch of the local time read as if it were UTC, "local seconds") cuts intervals, so that a day
// starts at midnight where the session is, and names the times the window shows.
#pragma once

#include "FindCriteria.h"
#include "Statement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace alerts {

// The time range's choices; Typed is From/To as typed.
enum class SummaryRange { LastHour, Last24Hours, Last7Days, Last30Days, All, Typed };

// "Last hour", "Last 24 hours", ..., "All", "From/To".
const char* summaryRangeName(SummaryRange range);

// A range to read: a preset, or the From/To bounds (either may be missing: the first or the last
// alert bounds that side).
struct SummaryRangeSpec {
    SummaryRange range = SummaryRange::Last24Hours;
    std::optional<TimeBound> from{}; // inclusive
    std::optional<TimeBound> to{};   // exclusive

    bool operator==(const SummaryRangeSpec&) const = default;
};

// Reads From and To with Find's reader and its errors (also "From: ... is not before To (...)");
// both empty answers `preset`, either typed answers Typed.
std::variant<SummaryRangeSpec, FindError> readSummaryRange(SummaryRange preset, std::string_view from,
                                                           std::string_view to);

// The one row of the bounds statement: the range's start (inclusive) and end (exclusive) as epoch
// seconds and as local seconds. Nulls when the range is All (or open-ended) and there is no alert.
Statement summaryBoundsStatement(const SummaryRangeSpec& spec);
inline constexpr int kBoundsFields = 4; // from, to, local from, local to

// What the bounds statement answered; width is the interval the range is cut into.
struct SummaryBounds {
    int64_t from = 0, to = 0;           // epoch seconds, [from, to)
    int64_t localFrom = 0, localTo = 0; // local seconds
    int64_t width = 60;                 // seconds of one interval

    // The intervals' numbers: local seconds / width, first to last (inclusive).
    int64_t firstInterval() const { return floorDiv(localFrom, width); }
    int64_t lastInterval() const { return floorDiv(localTo - 1, width); }
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
};

// A minute for an hour, 15 minutes up to a day, an hour up to a week, a day beyond.
int64_t summaryIntervalWidth(int64_t spanSeconds);

// The bounds of the statement's row (texts of integers), or nothing when it has no range (no alert
// for All, or To not after From).
std::optional<SummaryBounds> readSummaryBounds(const char* from, const char* to, const char* localFrom,
                                               const char* localTo);

// The groupings, in the order of the window's tabs.
enum class SummaryGroup { Signatures, Sources, Destinations, DestinationPorts, Protocols, Sensors, Classes };
inline constexpr std::size_t kSummaryGroups = 7;
inline constexpr std::array<SummaryGroup, kSummaryGroups> kAllSummaryGroups = {
    SummaryGroup::Signatures, SummaryGroup::Sources, SummaryGroup::Destinations, SummaryGroup::DestinationPorts,
    SummaryGroup::Protocols,  SummaryGroup::Sensors, SummaryGroup::Classes};

// What a grouping has: its tab, how many keys make a group's identity, how many labels name it
// and how many distinct counts it has, and the window's columns: the labels (or the keys when there
// are none), then alerts, the distinct counts and the times it shows.
struct SummaryGroupShape {
    const char* tab;         // "Signatures", ...
    int keys;                // 1 or 2
    int labels;              // 0 to 3
    int distincts;           // 0 to 3
    const char* columns[12]; // the window's column titles, null-terminated
    bool first;              // whether the window shows the first time
    bool last;               // and the last
};
const SummaryGroupShape& summaryGroupShape(SummaryGroup group);

// The columns of summaryStatement's rows. A row is one grouping's group in one interval (kind
// summaryKind(g, false): keys, interval, alerts, first, last) or over the whole span (kind
// summaryKind(g, true): keys, labels, alerts, first, last, distinct counts); what a grouping lacks
// is null. Times are local seconds.
enum SummaryColumn {
    kSumKind,
    kSumKey1,
    kSumKey2,
    kSumLabel1,
    kSumLabel2,
    kSumLabel3,
    kSumInterval,
    kSumAlerts,
    kSumFirst,
    kSumLast,
    kSumDistinct1,
    kSumDistinct2,
    kSumDistinct3,
    kSummaryColumns
};
constexpr int summaryKind(SummaryGroup group, bool totals) { return 2 * int(group) + (totals ? 1 : 0); }

// The timeline: alerts per interval and priority band (1, 2, 3, or 4 for any other or none) in
// [bounds.from, bounds.to), ordered by interval. It reads the events and signatures only, so it
// comes first.
Statement summaryTimelineStatement(const SummaryBounds& bounds);
// Every grouping, per interval and in total, in one statement that reads the range's alerts (and
// their headers) once.
Statement summaryStatement(const SummaryBounds& bounds);
// Every grouping's totals in [from, to) (epoch seconds): a span's distinct counts.
Statement summarySpanStatement(int64_t from, int64_t to);

} // namespace alerts
