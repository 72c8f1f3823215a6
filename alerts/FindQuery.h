// The one statement of a search and the rows it answers. Pure functions: the
// statement is run by whoever holds the connection (PQexecParams with the
// parameters as texts); no value of the criteria is ever part of the SQL text,
// which only varies with which criteria are present.
#pragma once

#include "AlertRow.h"
#include "FindCriteria.h"
#include "Statement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace alerts {

using FindStatement = Statement;

// The newest alerts that meet every criterion, newest first, at most
// limit + 1 rows (one more than shown tells that there are more). One walk
// along the time-stamp index with the signature, headers and sensor joined by
// key; the planner takes an address or port index instead where that is
// cheaper. An address matches both storage forms (Snort's unsigned value and
// the signed 32-bit value of older writers). Every alert can be found, also
// one whose signature row is missing.
//
// Columns: the alert row's (AlertRow.h), then the sensor's host name.
FindStatement findStatement(const FindCriteria& criteria);

inline constexpr int kFindHostColumn = kAlertRowFields;
inline constexpr int kFindResultColumns = kAlertRowFields + 1;

} // namespace alerts
