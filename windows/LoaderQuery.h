// The query-and-read step that the three loaders share.
#pragma once

#include "Rows.h"

#include <optional>
#include <string>

namespace alerts {
class Session;
}
class BTextView;

// Before any connection attempt: nothing is run, shown or printed, and there is
// nothing to read. Otherwise runs the query text (none for a refused row limit,
// which is reported with PGRES_FATAL_ERROR without contacting the server) and
// answers its rows; when there are none to read, gives the failure report
// (standard error, the status line, standard output) and answers nothing.
std::optional<alerts::Rows> runLoaderQuery(const alerts::Session& connection, const std::optional<std::string>& sql,
                                           BTextView* status);

// A Refresh's failures: beginRefresh forgets earlier ones; refreshFailure gives the first
// query failure since then as the status line says it ("PGRES_FATAL_ERROR: " and the first
// line of the server's message, or the row-limit rule for a refused "Last"), nothing when
// every query succeeded.
void beginRefresh();
std::optional<std::string> refreshFailure();
