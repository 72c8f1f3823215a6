// The SQL texts of the three queries that Brisvane sends to the Snort alert
// database, and the check of the row-limit field. Pure functions: no database,
// no controls. Every query only reads; the row limit is the only part that
// varies, and it reaches the text only as a validated integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Hour of day, count and date of every hour that holds alerts, newest first.
std::string hourlyQuery(int32_t limit);

// Source addresses with their alert counts, the largest count first. iphdr and
// event are joined on sensor and event number, so each alert counts once.
std::string topDetectionsQuery(int32_t limit);

// The SELECT of one protocol's branch of the alert list (nine columns).
std::string alertBranch(Protocol p);

// The alert list for the selected protocols, newest first; nullopt when the set
// is empty. The branches are joined by UNION in protocol order, ordered by time
// stamp inside the outer parentheses and limited outside them; with two or more,
// each branch is a parenthesised SELECT with its own ordering and limit.
std::optional<std::string> alertListQuery(const ProtocolSet& protocols, int32_t limit);

} // namespace alerts
