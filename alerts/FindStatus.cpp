/*
 * Turns a search's row count, limit and duration, or a server's error, into one line of text, with
 * findResultLine choosing among the wordings.
 */
#include "FindStatus.h"

#include <cmath>

namespace alerts {

std::string findFoundLine(int64_t alerts, double milliseconds)
{
    // A negative duration counts as 0; halves round away from zero, so 12.5 gives 13.
    auto ms = static_cast<long long>(std::llround(milliseconds < 0 ? 0 : milliseconds));
    return std::to_string(alerts) + (alerts == 1 ? " alert in " : " alerts in ") + std::to_string(ms) + " ms";
}

std::string findCutShortLine(int32_t limit)
{
    std::string newest = limit == 1 ? "the newest alert" : "the newest " + std::to_string(limit) + " alerts";
    return newest + " (there are more: narrow the search or raise the limit)";
}

std::string findResultLine(int64_t rows, int32_t limit, double milliseconds)
{
    if (rows <= 0)
        return kFindNoMatchLine;
    // With a limit of 1000, a 1001st row proves that more exist, while exactly 1000 rows are a
    // complete answer.
    if (rows > limit)
        return findCutShortLine(limit);
    return findFoundLine(rows, milliseconds);
}

std::string findFailureLine(std::string_view statusName, std::string_view serverMessage)
{
    // Without a line break this is npos, and substr then takes the whole message.
    size_t end = serverMessage.find_first_of("\r\n");
    std::string_view first = serverMessage.substr(0, end);
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t'))
        first.remove_suffix(1);
    return std::string(statusName) + ": " + std::string(first);
}

} // namespace alerts
