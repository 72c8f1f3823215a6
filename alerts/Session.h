// Session: the one connection to the alert database, as the main window holds it. It
// owns libpq's handle (closed when the session is closed, replaced or destroyed) and
// keeps libpq's types out of sight. An attempt that failed, even one that could not
// load libpq at all, still counts as an attempt until the session is closed.
//
// Not thread-safe: the main window's thread is the only one that uses it, except for
// cancelQueries, which any thread may call at any time.
#pragma once

#include "FailureReport.h"
#include "QueryFailure.h"
#include "Rows.h"
#include "Statement.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct pg_conn;
struct pg_cancel;

namespace alerts {

class QueryTicket;

// What a query gave: its rows, or the report of why there are none.
using QueryOutcome = std::variant<Rows, FailureReport>;

class Session {
public:
    constexpr Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Closes any earlier handle and makes a connection attempt to database dbName on
    // host, every other setting left to libpq's defaults (its environment, service and
    // password files). Waits until the attempt has ended. Answers the failure report
    // when the attempt failed, nothing when it succeeded.
    std::optional<FailureReport> open(const char* host, const char* dbName);

    // Closes the handle, if any; the session is then as at start.
    void close();

    // True from an attempt until the session is closed, whatever the attempt's outcome.
    bool attempted() const { return fAttempted; }
    // A session is "null" while no attempt has been made.
    bool operator==(std::nullptr_t) const { return !fAttempted; }

    // libpq's handle, for tools and tests that talk to the server directly; null before
    // an attempt and when libpq could not be loaded.
    pg_conn* handle() const { return fHandle.get(); }

    // Runs one query text and waits for its result. No text (a refused row limit) is a
    // failure with PGRES_FATAL_ERROR, and nothing is sent; a result whose status is not
    // PGRES_TUPLES_OK is a failure with the name of that status.
    QueryOutcome run(const std::optional<std::string>& sql) const;

    // Runs one query text like run, but hands its rows to `take` one at a time as they
    // arrive (libpq's single-row mode: each Rows holds one row), so the whole result is
    // never held at once. `take` answers false to stop taking: the rest of the result is
    // read and thrown away, and the connection is ready for the next query. Answers the
    // failure report as run gives it, nothing on success; a failure that comes after
    // some rows (the server gave up part-way, or libpq ran out of memory) is a failure
    // all the same, and what the caller made of those rows is its own to drop.
    std::optional<FailureReport> stream(const std::optional<std::string>& sql,
                                        const std::function<bool(const Rows&)>& take) const;

    // Runs one statement that answers no rows (BEGIN, COMMIT, ROLLBACK) and waits for its end;
    // true when the server carried it out. Prints nothing and reports nothing.
    bool command(const char* sql) const;

    // A number that changes at every open: what was read on one connection is not mixed with
    // what a later one reads.
    uint64_t generation() const { return fGeneration; }

    // Runs one read-only statement with text parameters $1, $2, ... (PQexecParams: the
    // values travel apart from the statement, never pasted into it) and waits for its
    // result; a failure as run gives it. Prints nothing.
    QueryOutcome runParams(const char* sql, const std::vector<std::string>& params) const;

    // Runs one statement of an analyst request like runParams, on behalf of `ticket` (none: nobody can
    // cancel it), and answers its rows or why there are none: NotConnected before any connection
    // attempt (nothing is sent), Cancelled when the ticket was cancelled before the statement went out
    // (nothing is sent) or while it ran (the server was asked to stop it), Server for anything else.
    // A statement with jitOff runs with the server's JIT compilation off, and the connection's
    // default setting is back after it.
    std::variant<Rows, QueryFailure> runStatement(const Statement& statement, QueryTicket* ticket = nullptr) const;

    // Any thread, for a window that is closing while its thread waits on the server: asks
    // the server to cancel the query in flight (libpq's cancel request) and stops waiting
    // for it at once by shutting the connection's socket down, so that even a server that
    // no longer answers lets the query end; that query and every later run fail with
    // PGRES_FATAL_ERROR (the later ones send nothing) until the next open. Harmless with
    // no query in flight or no connection.
    void cancelQueries();

private:
    FailureReport failureOf(const Rows& rows, int status) const;
    // Any thread (QueryTicket::cancel): asks the server to cancel the statement in flight, if any.
    friend class QueryTicket;
    void cancelStatement() const;

    struct Finish {
        void operator()(pg_conn* connection) const;
    };

    // Forgets the cancel request and the socket (under fCancelLock) before the handle goes.
    void dropCancel();

    std::unique_ptr<pg_conn, Finish> fHandle;
    bool fAttempted = false;
    uint64_t fGeneration = 0;
    // What cancelQueries uses, made when the connection is made; guarded by fCancelLock
    // so that neither is freed or reused while another thread uses them.
    mutable std::mutex fCancelLock;
    pg_cancel* fCancel = nullptr;
    int fSocket = -1;
    std::atomic<bool> fCancelled{false};
};

} // namespace alerts
