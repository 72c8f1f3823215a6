// One read-only statement and the texts of its parameters $1, $2, ..., as whoever holds the
// connection runs it (PQexecParams: the values travel apart from the text, never pasted into it),
// and how.
#pragma once

#include <string>
#include <vector>

namespace alerts {

struct Statement {
    std::string sql;
    std::vector<std::string> params; // $1, $2, ... as texts; none is null
    // Run with the server's JIT compilation off, for a statement whose plan costs so much that
    // the server would compile it, and compiling takes longer than it saves.
    bool jitOff = false;

    bool operator==(const Statement&) const = default;
};

} // namespace alerts
