// Cancelling the query in flight from another thread, as the application does when the main window is
// closed during a Refresh: the query ends within a bound even when the server's backend has stopped
// (SIGSTOP), it fails as any failed query does, and later queries fail without being sent.
#include "QueryTicket.h"
#include "Session.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::string Host()
{
    const char* host = std::getenv("PGHOST");
    return host != nullptr ? host : "";
}

// A connection of the test's own (libpq's environment, database snort).
struct Client {
    PGconn* c = PQsetdbLogin(Host().c_str(), nullptr, nullptr, nullptr, "snort", nullptr, nullptr);
    ~Client() { PQfinish(c); }
    std::string Value(const std::string& sql)
    {
        PGresult* r = PQexec(c, sql.c_str());
        std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return v;
    }
    bool Exec(const std::string& sql)
    {
        PGresult* r = PQexec(c, sql.c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }
};

// Whether the backend comes to wait on a lock (within a generous bound).
bool WaitsOnALock(Client& watcher, int backend)
{
    const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid = " +
                                std::to_string(backend);
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (watcher.Value(waiting) != "1" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return watcher.Value(waiting) == "1";
}

// Continues a stopped backend on every exit path, so that a failing test leaves the server working.
struct Stopped {
    int pid;
    explicit Stopped(int p) : pid(p) { kill(pid, SIGSTOP); }
    ~Stopped() { kill(pid, SIGCONT); }
};

} // namespace

TEST(Cancel, AQueryHeldByAStoppedBackendEndsAndLaterQueriesFailUnsent)
{
    Client locker, watcher;
    ASSERT_EQ(PQstatus(locker.c), CONNECTION_OK) << PQerrorMessage(locker.c);
    alerts::Session session;
    ASSERT_FALSE(session.open(Host().c_str(), "snort").has_value());
    const int backend = PQbackendPID(session.handle());

    // The query waits on a lock, then its backend is stopped: it can answer neither the query nor
    // a cancel request until it runs again.
    ASSERT_TRUE(locker.Exec("BEGIN"));
    ASSERT_TRUE(locker.Exec("LOCK TABLE event IN ACCESS EXCLUSIVE MODE"));
    auto outcome = std::async(std::launch::async,
                              [&] { return session.run(std::string("SELECT count(*) FROM event")); });
    ASSERT_TRUE(WaitsOnALock(watcher, backend)) << "the query never waited on the lock";
    {
        Stopped stopped(backend);
        session.cancelQueries();
        // Generous: the cancel itself is immediate.
        ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready) << "the query still waits on the stopped backend";
        alerts::QueryOutcome result = outcome.get();
        ASSERT_TRUE(std::holds_alternative<alerts::FailureReport>(result));
        EXPECT_EQ(std::get<alerts::FailureReport>(result).status, "PGRES_FATAL_ERROR");

        // What follows in the same Refresh fails at once, without a word to the server.
        alerts::QueryOutcome later = session.run(std::string("SELECT 1"));
        ASSERT_TRUE(std::holds_alternative<alerts::FailureReport>(later));
        EXPECT_EQ(std::get<alerts::FailureReport>(later).status, "PGRES_FATAL_ERROR");
    }
    ASSERT_TRUE(locker.Exec("ROLLBACK"));

    // A new Connect starts afresh.
    ASSERT_FALSE(session.open(Host().c_str(), "snort").has_value());
    EXPECT_TRUE(std::holds_alternative<alerts::Rows>(session.run(std::string("SELECT 1"))));
    session.close();
    session.cancelQueries(); // harmless without a connection
}

TEST(Cancel, WithoutAQueryInFlightOrAConnectionNothingHappens)
{
    alerts::Session session;
    session.cancelQueries();
    ASSERT_FALSE(session.open(Host().c_str(), "snort").has_value());
    EXPECT_TRUE(std::holds_alternative<alerts::Rows>(session.run(std::string("SELECT 1"))));
}

// A request's statement cancelled through its ticket, as an analyst window does when it closes: the
// server stops that statement and the connection goes on; a cancelled ticket sends nothing more, and
// the cancel of a ticket whose statement is not running touches nothing.
TEST(Cancel, ATicketCancelsItsOwnStatementOnlyAndTheConnectionGoesOn)
{
    Client locker, watcher;
    alerts::Session session;
    ASSERT_FALSE(session.open(Host().c_str(), "snort").has_value());
    const int backend = PQbackendPID(session.handle());
    ASSERT_TRUE(locker.Exec("BEGIN"));
    ASSERT_TRUE(locker.Exec("LOCK TABLE event IN ACCESS EXCLUSIVE MODE"));

    alerts::QueryTicket mine, other;
    auto outcome = std::async(std::launch::async, [&] {
        return session.runStatement({"SELECT count(*) FROM event", {}}, &mine);
    });
    ASSERT_TRUE(WaitsOnALock(watcher, backend)) << "the statement never waited on the lock";
    other.cancel();
    EXPECT_EQ(outcome.wait_for(200ms), std::future_status::timeout) << "another ticket's cancel stopped it";
    mine.cancel();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready) << "the statement still waits";
    auto result = outcome.get();
    ASSERT_TRUE(std::holds_alternative<alerts::QueryFailure>(result));
    EXPECT_EQ(std::get<alerts::QueryFailure>(result).kind, alerts::FailureKind::Cancelled);

    // Nothing more of the cancelled ticket is sent; the connection serves the next one.
    auto again = session.runStatement({"SELECT 1", {}}, &mine);
    ASSERT_TRUE(std::holds_alternative<alerts::QueryFailure>(again));
    EXPECT_EQ(std::get<alerts::QueryFailure>(again).kind, alerts::FailureKind::Cancelled);
    ASSERT_TRUE(locker.Exec("ROLLBACK"));
    alerts::QueryTicket next;
    auto rows = session.runStatement({"SELECT $1::int + 1", {"41"}}, &next);
    ASSERT_TRUE(std::holds_alternative<alerts::Rows>(rows));
    EXPECT_STREQ(std::get<alerts::Rows>(rows).text(0, 0), "42");
}
