// Why a statement of an analyst window gave no rows, as a value the windows switch on.
#pragma once

#include <string>

namespace alerts {

enum class FailureKind {
    NotConnected, // no connection attempt yet: nothing was sent
    Server,       // the server (or libpq) refused or failed the statement
    Cancelled,    // the asker cancelled it (its window closed, or it asked anew)
    OutOfMemory,  // memory ran out while the rows were made
};

struct QueryFailure {
    FailureKind kind = FailureKind::Server;
    std::string status;  // libpq's status name, "PGRES_FATAL_ERROR" for a server failure
    std::string message; // the first line of the server's or libpq's message; may be empty

    bool operator==(const QueryFailure&) const = default;
};

} // namespace alerts
