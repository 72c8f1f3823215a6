#include "Session.h"

#include "LibPq.h"

#include <utility>

namespace alerts {

void Session::Finish::operator()(pg_conn* connection) const { pq::finish(connection); }

std::optional<FailureReport> Session::open(const char* host, const char* dbName)
{
    fHandle.reset();
    fAttempted = true;
    fHandle.reset(pq::setdbLogin(host, nullptr, nullptr, nullptr, dbName, nullptr, nullptr));
    if (pq::status(fHandle.get()) == CONNECTION_BAD)
        return connectFailure(dbName, pq::errorMessage(fHandle.get()));
    return std::nullopt;
}

void Session::close()
{
    fHandle.reset();
    fAttempted = false;
}

QueryOutcome Session::run(const std::optional<std::string>& sql) const
{
    if (!sql)
        return selectFailure(pq::resStatus(PGRES_FATAL_ERROR));
    // The one place a result is obtained: it is owned from here on.
    Rows rows(pq::exec(fHandle.get(), sql->c_str()));
    ExecStatusType status = pq::resultStatus(rows.fResult.get());
    if (status != PGRES_TUPLES_OK)
        return selectFailure(pq::resStatus(status));
    return QueryOutcome(std::move(rows));
}

std::optional<FailureReport> Session::stream(const std::optional<std::string>& sql,
                                             const std::function<bool(const Rows&)>& take) const
{
    if (!sql)
        return selectFailure(pq::resStatus(PGRES_FATAL_ERROR));
    pg_conn* connection = fHandle.get();
    if (pq::sendQuery(connection, sql->c_str()) == 0)
        return selectFailure(pq::resStatus(PGRES_FATAL_ERROR));
    pq::setSingleRowMode(connection);
    // Whatever happens to the taker, every result is read, so the connection is idle after.
    struct Drain {
        pg_conn* connection;
        ~Drain()
        {
            while (pg_result* rest = pq::getResult(connection))
                pq::clear(rest);
        }
    } drain {connection};
    // As PQexec answers: the status of the last result, an error once one came; no result at all
    // is a failure.
    ExecStatusType final = PGRES_FATAL_ERROR;
    bool failed = false;
    bool taking = true;
    while (pg_result* result = pq::getResult(connection)) {
        Rows rows(result);
        const ExecStatusType status = pq::resultStatus(result);
        if (status == PGRES_SINGLE_TUPLE) {
            if (taking && !failed)
                taking = take(rows);
            continue;
        }
        if (!failed)
            final = status;
        failed = failed || status != PGRES_TUPLES_OK;
    }
    if (final != PGRES_TUPLES_OK)
        return selectFailure(pq::resStatus(final));
    return std::nullopt;
}

}  // namespace alerts
