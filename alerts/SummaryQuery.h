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

// What a grouping's statements answer, as counts of columns:
//   per interval: keys, interval, alerts, first, last            (ordered by interval)
//   totals:       keys, labels, alerts, first, last, distincts   (largest count first)
// first and last are local seconds. The window's columns are the labels (or the keys when there
// are none), then alerts, the distincts and the times it shows.
struct SummaryGroupShape {
    const char* tab;         // "Signatures", ...
    int keys;                // the group's identity
    int labels;              // what names it (totals only)
    int distincts;           // distinct counts (totals only)
    const char* columns[12]; // the window's column titles, null-terminated
    bool first;              // whether the window shows the first time
    bool last;               // and the last
};
const SummaryGroupShape& summaryGroupShape(SummaryGroup group);

// The alerts per interval and group in [bounds.from, bounds.to), cut at bounds.width.
Statement summaryIntervalStatement(SummaryGroup group, const SummaryBounds& bounds);
// The totals per group in [from, to) (epoch seconds).
Statement summaryTotalsStatement(SummaryGroup group, int64_t from, int64_t to);

} // namespace alerts
