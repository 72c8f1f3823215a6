// The start that the three loaders share: send the query text (if there is one)
// and give the failure report when nothing can be read.
#pragma once

#include "PgHandle.h"

#include <optional>
#include <string>

class BTextView;

namespace alerts {

// Runs the query text on the connection and answers the result when it holds
// rows to read. Otherwise it gives the failure report on `status` and answers
// nothing: with PGRES_FATAL_ERROR, and without contacting the server, when
// there is no query text (a refused row limit); with the result's own status
// when the server did not return rows.
PgResult runLoaderQuery(PGconn* connection, const std::optional<std::string>& sql, BTextView* status);

}  // namespace alerts
