// The analyst windows' path to the database: a request runs on the main window's
// thread on its one connection, with its values as parameters, and posts plain rows
// back; invoking rows of the two lists opens the details and the source windows
// with what the database holds. Nothing of it is printed.
#include "AnalystRequest.h"
#include "AnalystWindow.h"
#include "Form1Fixture.h"
#include "MainItems.h"
#include "OutputCapture.h"
#include "wAddress.h"
#include "wAlertDetails.h"

#include <AlertDetails.h>
#include <History.h>

#include <HeadlessDisplay.h>
#include <ListView.h>
#include <StringView.h>
#include <TextView.h>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <thread>

using namespace kit::headless;
using namespace form1test;

namespace {

class AnalystWindows : public Form1Db {
protected:
    // Runs the statements as the main window runs a request, on its thread.
    AnalystAnswer Ask(std::vector<alerts::Statement> statements)
    {
        AnalystRequest request(std::move(statements), BMessenger());
        Run([&] { request.Run(conn); });
        return request.TakeAnswer();
    }

    template <class W> W* Loaded(const std::string& title) { return LoadedWindow<W>(form, title); }

    // Waits until the main window's backend is in that state ("active", "idle") and waits on a lock
    // or not; false when it never is.
    bool WaitBackend(const std::string& state, bool onLock)
    {
        const std::string pid = std::to_string(PQbackendPID(conn.handle()));
        const std::string query = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid + " AND state = '" +
                                  state + "' AND (wait_event_type = 'Lock') IS " + (onLock ? "TRUE" : "NOT TRUE");
        for (int i = 0; i < 3000; ++i) {
            if (db->Value(query) == "1")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(AnalystWindows, RequestBeforeConnectSaysNotConnected)
{
    AnalystAnswer answer = Ask({{"SELECT 1", {}}});
    ASSERT_TRUE(answer.failure);
    EXPECT_EQ(answer.failure->kind, alerts::FailureKind::NotConnected);
    EXPECT_TRUE(answer.rows.empty());
}

TEST_F(AnalystWindows, RequestRunsWithParametersKeepsNullsAndPrintsNothing)
{
    Connect();
    OutputCapture capture;
    AnalystAnswer ok = Ask({{"SELECT $1::text, NULL::text, ''::text", {"it's; DROP TABLE event; --"}}});
    // A value that is no number is refused by the server, never read as SQL; the statements after
    // the first failure are not run.
    AnalystAnswer refused = Ask({{"SELECT 1", {}},
                                 {"SELECT count(*) FROM event WHERE sid = $1", {"1 OR 1=1"}},
                                 {"SELECT * FROM no_such_table", {}}});
    AnalystAnswer missing = Ask({{"SELECT * FROM no_such_table", {}}});
    capture.Stop();
    EXPECT_EQ(capture.Out(), "");
    EXPECT_EQ(capture.Err(), "");

    ASSERT_FALSE(ok.failure);
    ASSERT_EQ(ok.rows.size(), 1u);
    ASSERT_EQ(ok.rows[0].count(), 1);
    EXPECT_STREQ(ok.rows[0].text(0, 0), "it's; DROP TABLE event; --");
    EXPECT_TRUE(ok.rows[0].isNull(0, 1));
    EXPECT_FALSE(ok.rows[0].isNull(0, 2));

    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind, alerts::FailureKind::Server);
    EXPECT_EQ(refused.failure->status, "PGRES_FATAL_ERROR");
    EXPECT_TRUE(refused.failure->message.starts_with("ERROR:  invalid input syntax")) << refused.failure->message;
    EXPECT_EQ(refused.rows.size(), 1u) << "the rows of the statement before it";
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->message, "ERROR:  relation \"no_such_table\" does not exist");
    EXPECT_EQ(TAnalystWindow::FailureText(*missing.failure),
              "PGRES_FATAL_ERROR: ERROR:  relation \"no_such_table\" does not exist");
    EXPECT_TRUE(db->Exec("SELECT 1 FROM event LIMIT 1")) << "the event table is still there";
}

// A window closed while its statement waits on the server: the statement is cancelled there and the
// main window is free at once; when the server would have answered, nobody is answered (the window
// has been freed). The address sanitizer build is where answering a freed window would show.
TEST_F(AnalystWindows, ClosingAWindowWhoseStatementWaitsCancelsItAndNobodyIsAnswered)
{
    ASSERT_TRUE(db->AddSensor(1));
    ASSERT_TRUE(db->AddAlert({.sid = 1, .cid = 7}));
    Connect();
    testdb::SnortDb locker;
    ASSERT_TRUE(locker.Exec("BEGIN; LOCK TABLE event IN ACCESS EXCLUSIVE MODE"));

    auto* details = new TwAlertDetails(form, {1, 7});
    details->Show();
    ASSERT_TRUE(WaitBackend("active", true)) << "the window's statement never waited on the lock";
    EXPECT_EQ(RunLocked(details, [&] { return std::string(details->tvDetails->Text()); }),
              "Reading the alert from the database.");
    CloseBox(details);
    ASSERT_TRUE(WaitGone(details));
    ASSERT_TRUE(WaitBackend("idle", false)) << "the statement still waits on the server";
    // Free while the lock is still held: the next request runs.
    EXPECT_TRUE(Ask({{"SELECT 1", {}}}).rows.size() == 1);

    ASSERT_TRUE(locker.Exec("COMMIT"));
    // A window that closes before its request was even run: it is never run.
    auto* source = new TwAddress(form, alerts::Role::Source, "10.0.0.1");
    RunLockedVoid(form, [&] {
        source->Show();
        source->PostMessage(B_QUIT_REQUESTED);
    });
    ASSERT_TRUE(WaitGone(source));
    EXPECT_TRUE(WaitIdle(form));
    EXPECT_TRUE(IsAlive(form));
    EXPECT_EQ(Ask({{"SELECT count(*) FROM event", {}}}).rows.at(0).text(0, 0), std::string("1"));
}

// A history's two requests: its latest alerts are shown at once, and while its counts wait on the
// server (here on a lock of the sensor table, which only the counts read) the status says so and
// the tallies stay empty; then the counts come in, the totals in the status.
TEST_F(AnalystWindows, AHistoryShowsItsLatestAlertsFirstAndSaysItCountsUntilTheCountsCome)
{
    ASSERT_TRUE(db->AddSensor(1));
    ASSERT_TRUE(db->AddSignature(1, "SCAN nmap", std::nullopt));
    ASSERT_TRUE(db->AddAlert({.cid = 1, .sigId = 1}));
    ASSERT_TRUE(db->AddAlert({.cid = 2, .sigId = 1, .ipDst = 167772163}));
    Connect();
    testdb::SnortDb locker;
    ASSERT_TRUE(locker.Exec("BEGIN; LOCK TABLE sensor IN ACCESS EXCLUSIVE MODE"));

    auto* source = new TwAddress(form, alerts::Role::Source, "10.0.0.1");
    source->Show();
    ASSERT_TRUE(WaitBackend("active", true)) << "the counts never waited on the lock";
    auto status = [&] { return RunLocked(source, [&] { return std::string(source->svStatus->Text()); }); };
    EXPECT_EQ(status(), "Counting the source's alerts in the database.");
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->clvAlerts, 8).size(); }), 2u);
    EXPECT_TRUE(RunLocked(source, [&] { return source->Waiting(); }));
    EXPECT_EQ(RunLocked(source, [&] { return source->Counterparts()->CountItems(); }), 0);

    ASSERT_TRUE(locker.Exec("COMMIT"));
    ASSERT_EQ(Loaded<TwAddress>("Source 10.0.0.1"), source);
    const std::string noon = db->Value("SELECT to_char('2026-01-01 12:00:00+00'::timestamptz, 'YYYY-MM-DD HH24:MI')");
    EXPECT_EQ(status(), "2 alerts from " + noon + " to " + noon);
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->Counterparts(), 2); }),
              (Rows{{"10.0.0.2", "1"}, {"10.0.0.3", "1"}}));
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->TallyList(alerts::Tally::Sensors), 3); }),
              (Rows{{"1", "sensor eth0", "2"}}));
}

TEST_F(AnalystWindows, DoubleClickOpensTheAlertAndADeletedOneSaysSo)
{
    ASSERT_TRUE(db->AddSensor(1, "gw-dmz", "eth1"));
    ASSERT_TRUE(db->AddSignature(1, "WEB-IIS .asp chunked Transfer-Encoding", std::nullopt));
    ASSERT_TRUE(db->AddAlert({.sid = 1, .cid = 7}));
    // An hour older than the default time of alert 7, so with the newest first, 7 is row 0 and 8
    // is row 1.
    ASSERT_TRUE(db->AddAlert({.sid = 1, .cid = 8, .timestamp = "2026-01-01 11:00:00+00"}));
    Connect();
    Refresh();
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Alerts()[0][0], "1") << "the list still shows the sensor, not the event number";

    // Starts after Refresh, whose own trace lines would otherwise be captured. From here on
    // nothing at all may be printed.
    OutputCapture capture;
    DoubleClick(form, RowMiddle(form, form->clvAlerts, 0));
    auto* details = Loaded<TwAlertDetails>("Alert 1:7");
    ASSERT_NE(details, nullptr);
    std::string text = RunLocked(details, [&] { return std::string(details->tvDetails->Text()); });
    EXPECT_NE(text.find("WEB-IIS .asp chunked Transfer-Encoding"), std::string::npos) << text;
    EXPECT_NE(text.find("gw-dmz"), std::string::npos) << text;

    // Deleted since the list was loaded: Enter on the second row.
    ASSERT_TRUE(db->Exec("DELETE FROM event WHERE cid = 8"));
    // The list is not reloaded, so the row of the deleted alert is still there. The click selects
    // it and Enter invokes it; the window opens under its title and tells the user that the alert
    // is gone.
    Click(form, RowMiddle(form, form->clvAlerts, 1));
    Key(form, B_ENTER);
    auto* gone = Loaded<TwAlertDetails>("Alert 1:8");
    ASSERT_NE(gone, nullptr);
    text = RunLocked(gone, [&] { return std::string(gone->tvDetails->Text()); });
    EXPECT_NE(text.find("This alert is no longer in the database."), std::string::npos) << text;
    capture.Stop();
    EXPECT_EQ(capture.Err(), "");
    EXPECT_EQ(capture.Out(), "") << "the specified trace lines are all there is";
}

TEST_F(AnalystWindows, TopDetectionsRowOpensItsSourceAndItsAlertsOpenDetails)
{
    ASSERT_TRUE(db->AddSensor(1));
    ASSERT_TRUE(db->AddSignature(1, "SCAN nmap", std::nullopt));
    ASSERT_TRUE(db->AddSignature(2, "WEB-MISC probe", std::nullopt));
    ASSERT_TRUE(db->AddAlert({.cid = 1, .sigId = 1}));
    ASSERT_TRUE(db->AddAlert({.cid = 2, .sigId = 2, .ipDst = 167772163}));
    ASSERT_TRUE(db->AddAlert({.cid = 3, .sigId = 2, .ipDst = 167772163}));
    // The same address in the signed form of older writers, and another source.
    ASSERT_TRUE(db->AddAlert({.cid = 4, .sigId = 1, .ipSrc = 167772161 - 4294967296LL}));
    ASSERT_TRUE(db->AddAlert({.cid = 5, .sigId = 1, .ipSrc = 167772170}));
    Connect();
    Refresh();
    ASSERT_EQ(Top()[0][0], "10.0.0.1");

    Click(form, RowMiddle(form, form->clvTop, 0));
    Key(form, B_ENTER);
    auto* source = Loaded<TwAddress>("Source 10.0.0.1");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->clvAlerts, 8).size(); }), 4u);
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->Counterparts(), 2); }),
              (Rows{{"10.0.0.2", "2"}, {"10.0.0.3", "2"}}));
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->TallyList(alerts::Tally::Signatures), 3); }),
              (Rows{{"SCAN nmap", "1:1", "2"}, {"WEB-MISC probe", "1:2", "2"}}));
    // The time as the session shows it (its time zone), to the minute.
    const std::string noon = db->Value("SELECT to_char('2026-01-01 12:00:00+00'::timestamptz, 'YYYY-MM-DD HH24:MI')");
    EXPECT_EQ(RunLocked(source, [&] { return std::string(source->svStatus->Text()); }),
              "4 alerts from " + noon + " to " + noon);

    // Its alert list is invocable into details, as the main list is.
    const int64 event = RunLocked(source,
                                  [&] { return static_cast<MainItems*>(source->clvAlerts->ItemAt(0))->key.event; });
    EXPECT_GE(event, 1);
    EXPECT_LE(event, 4);
    DoubleClick(source, RowMiddle(source, source->clvAlerts, 0));
    EXPECT_NE(Loaded<TwAlertDetails>("Alert 1:" + std::to_string(event)), nullptr);
}

TEST_F(AnalystWindows, RefreshWithNoBoxCheckedEndsWithTheServersFirstLine)
{
    Connect();
    SetBoxes(false, false, false, false);
    OutputCapture capture;
    Refresh();
    capture.Stop();
    EXPECT_EQ(capture.Err(), "SELECT command failed\n");
    // Refresh ends by adding the server's explanation to the status, while the printed error stays
    // the short fixed line.
    EXPECT_EQ(Status(), "PGRES_FATAL_ERROR: ERROR:  syntax error at or near \"None\"");
}

} // namespace
