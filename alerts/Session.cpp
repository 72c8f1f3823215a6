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
        return failureOf(rows, status);
    return QueryOutcome(std::move(rows));
}

QueryOutcome Session::runParams(const char* sql, const std::vector<std::string>& params) const
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params)
        values.push_back(param.c_str());
    Rows rows(pq::execParams(fHandle.get(), sql != nullptr ? sql : "", int(values.size()), values.data()));
    ExecStatusType status = pq::resultStatus(rows.fResult.get());
    if (status != PGRES_TUPLES_OK)
        return failureOf(rows, status);
    return QueryOutcome(std::move(rows));
}

FailureReport Session::failureOf(const Rows& rows, int status) const
{
    FailureReport failure = selectFailure(pq::resStatus(ExecStatusType(status)));
    // The server's word, or libpq's own when there was no result at all.
    const char* message = rows.fResult ? pq::resultErrorMessage(rows.fResult.get()) : pq::errorMessage(fHandle.get());
    failure.message = firstLine(message);
    return failure;
}

}  // namespace alerts
