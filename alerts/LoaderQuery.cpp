/*
 * Runs a loader's query and hands back its result only when the status says it holds rows,
 * reporting failures on the way.
 */
#include "LoaderQuery.h"

#include "Trace.h"

namespace alerts {

PgResult runLoaderQuery(PGconn* connection, const std::optional<std::string>& sql, BTextView* status)
{
    if (!sql) {
        reportSelectFailure(status, pq::resStatus(PGRES_FATAL_ERROR));
        return nullptr;
    }
    PgResult result = exec(connection, sql->c_str());
    // Qualified because the parameter status hides the function of that name.
    if (alerts::status(result) != PGRES_TUPLES_OK) {
        reportSelectFailure(status, pq::resStatus(alerts::status(result)));
        return nullptr;
    }
    return result;
}

}  // namespace alerts
