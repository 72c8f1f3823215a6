#include "Session.h"

#include "LibPq.h"
#include "QueryTicket.h"

#include <sys/socket.h>

#include <utility>

namespace alerts {

void Session::Finish::operator()(pg_conn* connection) const { pq::finish(connection); }

Session::~Session() { dropCancel(); }

void Session::dropCancel()
{
    std::lock_guard<std::mutex> lock(fCancelLock);
    pq::freeCancel(fCancel);
    fCancel = nullptr;
    fSocket = -1;
}

std::optional<FailureReport> Session::open(const char* host, const char* dbName)
{
    dropCancel();
    fHandle.reset();
    fAttempted = true;
    ++fGeneration;
    fCancelled = false;
    fHandle.reset(pq::setdbLogin(host, nullptr, nullptr, nullptr, dbName, nullptr, nullptr));
    if (pq::status(fHandle.get()) == CONNECTION_BAD)
        return connectFailure(dbName, pq::errorMessage(fHandle.get()));
    std::lock_guard<std::mutex> lock(fCancelLock);
    fCancel = pq::getCancel(fHandle.get());
    fSocket = pq::socket(fHandle.get());
    return std::nullopt;
}

void Session::close()
{
    dropCancel();
    fHandle.reset();
    fAttempted = false;
}

void Session::cancelQueries()
{
    fCancelled = true;
    std::lock_guard<std::mutex> lock(fCancelLock);
    if (fSocket < 0)
        return;
    // Shut down first: a server that is stopped takes the cancel request but does not act on
    // it until it runs again, and the socket shut down ends the wait now.
    shutdown(fSocket, SHUT_RDWR);
    pq::cancel(fCancel);
}

QueryOutcome Session::run(const std::optional<std::string>& sql) const
{
    if (!sql || fCancelled)
        return selectFailure(pq::resStatus(PGRES_FATAL_ERROR));
    // The one place a result is obtained: it is owned from here on.
    Rows rows(pq::exec(fHandle.get(), sql->c_str()));
    ExecStatusType status = pq::resultStatus(rows.fResult.get());
    if (status != PGRES_TUPLES_OK)
        return failureOf(rows, status);
    return QueryOutcome(std::move(rows));
}

bool Session::command(const char* sql) const
{
    if (fCancelled || fHandle == nullptr)
        return false;
    Rows rows(pq::exec(fHandle.get(), sql));
    return pq::resultStatus(rows.fResult.get()) == PGRES_COMMAND_OK;
}

std::optional<FailureReport> Session::stream(const std::optional<std::string>& sql,
                                             const std::function<bool(const Rows&)>& take) const
{
    if (!sql || fCancelled)
        return failureOf(Rows(nullptr), PGRES_FATAL_ERROR);
    pg_conn* connection = fHandle.get();
    if (pq::sendQuery(connection, sql->c_str()) == 0)
        return failureOf(Rows(nullptr), PGRES_FATAL_ERROR);
    pq::setSingleRowMode(connection);
    // Whatever happens to the taker, every result is read, so the connection is idle after.
    struct Drain {
        pg_conn* connection;
        ~Drain()
        {
            while (pg_result* rest = pq::getResult(connection))
                pq::clear(rest);
        }
    } drain{connection};
    // As PQexec answers: the status of the last result, an error once one came; no result at all
    // is a failure.
    ExecStatusType final = PGRES_FATAL_ERROR;
    std::string message; // the first failing result's word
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
        if (!failed) {
            final = status;
            if (status != PGRES_TUPLES_OK)
                message = firstLine(pq::resultErrorMessage(result));
        }
        failed = failed || status != PGRES_TUPLES_OK;
    }
    if (final != PGRES_TUPLES_OK) {
        FailureReport failure = selectFailure(pq::resStatus(final));
        failure.message = message.empty() ? firstLine(pq::errorMessage(connection)) : message;
        return failure;
    }
    return std::nullopt;
}

QueryOutcome Session::runParams(const char* sql, const std::vector<std::string>& params) const
{
    if (fCancelled)
        return failureOf(Rows(nullptr), PGRES_FATAL_ERROR);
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

std::variant<Rows, QueryFailure> Session::runStatement(const Statement& statement, QueryTicket* ticket) const
{
    if (!fAttempted)
        return QueryFailure{FailureKind::NotConnected, {}, {}};
    if (ticket != nullptr && !ticket->begin(this))
        return QueryFailure{FailureKind::Cancelled, {}, {}};
    // The setting holds for this statement alone: set before it, and back to the connection's
    // default after it (the server's configuration or the connection's options; the program sets
    // it nowhere else), whatever it answered.
    if (statement.jitOff)
        (void)command("SET jit = off");
    QueryOutcome outcome = runParams(statement.sql.c_str(), statement.params);
    if (ticket != nullptr)
        ticket->end();
    if (statement.jitOff)
        (void)command("RESET jit");
    if (auto* failure = std::get_if<FailureReport>(&outcome)) {
        const bool cancelled = ticket != nullptr && ticket->cancelled();
        return QueryFailure{cancelled ? FailureKind::Cancelled : FailureKind::Server,
                            failure->status.value_or("PGRES_FATAL_ERROR"), failure->message};
    }
    return std::get<Rows>(std::move(outcome));
}

void Session::cancelStatement() const
{
    std::lock_guard<std::mutex> lock(fCancelLock);
    pq::cancel(fCancel);
}

FailureReport Session::failureOf(const Rows& rows, int status) const
{
    FailureReport failure = selectFailure(pq::resStatus(ExecStatusType(status)));
    // The server's word, or libpq's own when there was no result at all.
    const char* message = rows.fResult ? pq::resultErrorMessage(rows.fResult.get()) : pq::errorMessage(fHandle.get());
    failure.message = firstLine(message);
    return failure;
}

} // namespace alerts
