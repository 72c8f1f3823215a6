// The query-and-read step that the three loaders share.
#pragma once

#include "Rows.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace alerts {
class Session;
}
class BTextView;
class CLVListItem;
class ColumnListView;

// Before any connection attempt: nothing is run, shown or printed, and there is
// nothing to read. Otherwise runs the query text (none for a refused row limit,
// which is reported with PGRES_FATAL_ERROR without contacting the server) and
// answers its rows; when there are none to read, gives the failure report
// (standard error, the status line, standard output) and answers nothing.
std::optional<alerts::Rows> runLoaderQuery(const alerts::Session& connection, const std::optional<std::string>& sql,
                                           BTextView* status);

// Makes the list row for the result's one row (row 0 of `result`). Throws
// std::bad_alloc when memory runs out.
using RowMaker = std::function<CLVListItem*(const alerts::Rows& result)>;

// As runLoaderQuery, but appends one row to `list` for each result row as the
// rows arrive, so the result is never held whole beside the rows made of it.
// A load that fails - the server's failure, even part-way, or memory running
// out while the rows are made - gives the failure report (memory: with
// PGRES_FATAL_ERROR) and leaves the list as it was: the rows of that load are
// released. Answers whether the load succeeded.
bool loadRows(const alerts::Session& connection, const std::optional<std::string>& sql, BTextView* status,
              ColumnListView* list, const RowMaker& makeRow);

// For tests: how many rows loads may still make before making one fails as when
// memory runs out (counted down by every row made). Unlimited by default.
extern size_t gLoaderRowBudget;

// A Refresh's failures: beginRefresh forgets earlier ones; refreshFailure gives the first
// query failure since then as the status line says it ("PGRES_FATAL_ERROR: " and the first
// line of the server's message, or the row-limit rule for a refused "Last"), nothing when
// every query succeeded.
void beginRefresh();
std::optional<std::string> refreshFailure();
