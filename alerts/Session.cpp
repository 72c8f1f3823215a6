#include "Session.h"

#include "LibPq.h"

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
        return selectFailure(pq::resStatus(status));
    return QueryOutcome(std::move(rows));
}

}  // namespace alerts
