// The one statement of a search and the rows it answers. Pure functions: the
// statement is run by whoever holds the connection (PQexecParams with the
// parameters as texts); no value of the criteria is ever part of the SQL text,
// which only varies with which criteria are present.
#pragma once

#include "FindCriteria.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace alerts {

struct FindStatement {
    std::string sql;
    std::vector<std::string> params; // $1, $2, ... as texts; none is null
};

// The newest alerts that meet every criterion, newest first, at most
// limit + 1 rows (one more than shown tells that there are more). One walk
// along the time-stamp index with the signature, headers and sensor joined by
// key; the planner takes an address or port index instead where that is
// cheaper. An address matches both storage forms (Snort's unsigned value and
// the signed 32-bit value of older writers).
//
// Columns: sid, cid, signature name, type ("TCP", "UDP", "ICMP", "RAW"),
// ip_src, source port, ip_dst, destination port, timestamp, host name.
FindStatement findStatement(const FindCriteria& criteria);

inline constexpr int kFindResultColumns = 10;

// The nine texts of a result row: the alert list's eight (sensor number,
// description, type, source, source port, destination, destination port, time
// stamp) and the sensor's host name; and the keys that open its details.
struct FindRow {
    std::array<std::string, 9> texts;
    int32_t sid = 0;
    int64_t cid = 0;

    bool operator==(const FindRow&) const = default;
};

// One result row from its column values as libpq gives them (a null as an
// empty text): the addresses through the alert list's address conversion.
FindRow findRow(const char* const (&values)[kFindResultColumns]);

} // namespace alerts
