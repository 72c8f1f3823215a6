// The SQL texts of the three queries that Brisvane sends to the Snort alert
// database, and the check of the row-limit field. Pure functions: no database,
// no controls. Every query only reads; the row limit is the only part that
// varies, and it reaches the text only as a validated integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace alerts {

// The row-limit text is valid when, blanks (spaces, tabs) around it removed, it
// is one or more decimal digits with a value of at most 2147483647.
std::optional<int32_t> parseRowLimit(std::string_view text);

// The four protocol selections of the alert list, in the order their branches
// are joined.
enum class Protocol { TCP, UDP, ICMP, Raw };
inline constexpr Protocol kProtocols[] = {Protocol::TCP, Protocol::UDP, Protocol::ICMP, Protocol::Raw};

struct ProtocolSet {
    bool tcp = false;
    bool udp = false;
    bool icmp = false;
    bool raw = false;

    bool has(Protocol p) const;
    bool empty() const { return !tcp && !udp && !icmp && !raw; }
};

// The status line shown while the branch of a protocol is composed.
const char* compilingLine(Protocol p);

// Hour of day, count and date of the hours that hold alerts, newest first: at most the limit
// and at most five, the rows the hourly bars read.
std::string hourlyQuery(int32_t limit);

// Source addresses with their alert counts, the largest count first (equal counts by address,
// the null address last). iphdr and event are joined on sensor and event number, so each alert
// counts once. No limit: every address.
std::string topDetectionsQuery(int32_t limit);
std::string topDetectionsQuery();

// The SELECT of one protocol's branch of the alert list (nine columns).
std::string alertBranch(Protocol p);

// The events of one sensor that a step of the console's model reads: event numbers above
// `after` (all when there is none) up to `upTo`.
struct EventRange {
    int32_t sensor = 0;
    std::optional<int64_t> after;
    int64_t upTo = 0;
};

// The condition on `event` that selects the events of the ranges ("false" for none).
std::string eventRangeCondition(const std::vector<EventRange>& ranges);

// The alert list for the selected protocols, newest first (equal time stamps by sensor and event
// number descending, then type label); nullopt when the set is empty. The branches are joined by
// UNION ALL in protocol order, ordered inside the outer parentheses and limited outside them; with
// two or more, each branch is a parenthesised SELECT with its own ordering and limit. With ranges,
// only the alerts of those events.
std::optional<std::string> alertListQuery(const ProtocolSet& protocols, int32_t limit,
                                          const std::optional<std::vector<EventRange>>& ranges = std::nullopt);

// What a step reads of the events of the ranges: sensor, event number and source address of every
// event with an IP header (top detections); sensor, event number, hour and date of every event
// (hourly counts); sensor, event number and whether it has an IP header (what is counted already).
std::string topDetectionsStepQuery(const std::vector<EventRange>& ranges);
std::string hourlyStepQuery(const std::vector<EventRange>& ranges);
std::string recentEventsQuery(const std::vector<EventRange>& ranges);

// The cheap checks of what changed: each sensor with its highest event number in event, iphdr,
// tcphdr, udphdr and icmphdr (index lookups); each read table's name, file number and the
// server's counts of inserted, updated and deleted rows.
std::string sensorMarksQuery();
std::string tableMarksQuery();

} // namespace alerts
