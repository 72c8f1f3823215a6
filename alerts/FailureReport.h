// A failure as the window reports it, as plain texts: what goes to standard error,
// what the status line shows (nothing for a failed connection attempt) and what goes
// to standard output, in that order.
#pragma once

#include <optional>
#include <string>

namespace alerts {

struct FailureReport {
    std::string error;
    std::optional<std::string> status;
    std::string trace;
    // The first line of the server's (or libpq's) message, for a query that failed;
    // empty when there is none. Shown in the status line at the end of a Refresh.
    std::string message = {};

    bool operator==(const FailureReport&) const = default;
};

// A query that gave no rows to read: "SELECT command failed", the name of the
// result status, "The message was <name> ok".
FailureReport selectFailure(const std::string& statusName);

// A connection attempt that failed: "Connection to database '<name>' failed." and
// libpq's own text, which ends in a newline already.
// The first line of a message, without its line end.
std::string firstLine(const char* message);

FailureReport connectFailure(const char* dbName, const char* reason);

} // namespace alerts
