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

}  // namespace alerts
