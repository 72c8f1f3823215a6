/*
 * Builds the report texts for a failed query or connection, and cuts a message to its first line.
 */
#include "FailureReport.h"

namespace alerts {

FailureReport selectFailure(const std::string& statusName)
{
    return {"SELECT command failed\n", statusName, "The message was " + statusName + " ok\n"};
}

// A null name or reason becomes an empty text, because a std::string cannot be built from a null
// pointer.
FailureReport connectFailure(const char* dbName, const char* reason)
{
    return {std::string("Connection to database '") + (dbName != nullptr ? dbName : "") + "' failed.\n" +
                (reason != nullptr ? reason : ""),
            std::nullopt, ""};
}

std::string firstLine(const char* message)
{
    std::string text = message != nullptr ? message : "";
    std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.erase(end);
    return text;
}

} // namespace alerts
