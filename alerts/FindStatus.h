// The status lines of the Find window. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace alerts {

inline constexpr const char* kFindNoMatchLine = "No alerts match.";
inline constexpr const char* kFindNotConnectedLine = "Not connected: press Connect in the main window.";

// "37 alerts in 12 ms" ("1 alert in 3 ms"); milliseconds rounded to whole ones.
std::string findFoundLine(int64_t alerts, double milliseconds);

// "the newest 1000 alerts (there are more: narrow the search or raise the limit)".
std::string findCutShortLine(int32_t limit);

// What a search that answered `rows` rows (at most limit + 1) in `milliseconds`
// says: no match, the cut-short line when there were more than limit, or the
// found line.
std::string findResultLine(int64_t rows, int32_t limit, double milliseconds);

// How many of the answered rows are shown: at most the limit.
inline int64_t findShownRows(int64_t rows, int32_t limit) { return rows < limit ? rows : limit; }

// "PGRES_FATAL_ERROR: " and the first line of the server's message (its
// trailing line break and any detail, hint or position lines dropped).
std::string findFailureLine(std::string_view statusName, std::string_view serverMessage);

} // namespace alerts
