// The analyst windows' path to the database: a request runs on the main window's
// thread on its one connection, with its values as parameters, and posts plain rows
// back; invoking rows of the two lists opens the details and the source windows
// with what the database holds. Nothing of it is printed.
#include "AnalystRequest.h"
#include "Form1Fixture.h"
#include "MainItems.h"
#include "OutputCapture.h"
#include "wAlertDetails.h"
#include "wSource.h"

#include <AlertDetails.h>
#include <SourceHistory.h>

#include <HeadlessDisplay.h>
#include <ListView.h>
#include <StringView.h>
#include <TextView.h>

#include <gtest/gtest.h>

using namespace kit::headless;
using namespace form1test;

namespace {

// Follows the analyst windows along two routes. Ask hands a request straight to RunAnalystQueries
// and returns the results, which tests the queries without any window. The other tests click rows
// found by RowMiddle, then use Loaded to wait for the window that opens and read its views under
// its lock.
class AnalystWindows : public Form1Db {
protected:
    // Runs the queries through Run, with the form's current connection. Before Connect there is
    // none, and each result then says so.
    std::vector<AnalystResult> Ask(AnalystRequest& request)
    {
        BMessage message = request.Message(1, nullptr);
        return Run([&] { return RunAnalystQueries(conn, message); });
    }

    // Gives a point in the window's own coordinates, as the simulated clicks take it: the row's
    // frame is converted to the screen and the window's corner subtracted. The point lies 10 units
    // from the row's left edge, halfway down. The index must be that of an existing row.
    BPoint RowMiddle(BWindow* window, ColumnListView* list, int32 index)
    {
        return RunLocked(window, [&] {
            BRect r = list->ItemFrame(index);
            return list->ConvertToScreen(BPoint(r.left + 10, (r.top + r.bottom) / 2)) - window->Frame().LeftTop();
        });
    }

    // Waits for the window of that title to show its answer.
    template <class W> W* Loaded(const std::string& title)
    {
        // The number of rounds is bounded, so an answer that never comes ends in null and a failed
        // test instead of a hang.
        for (int i = 0; i < 1000; ++i) {
            // The order follows the request's path: the main window has to run the queries and
            // post the rows before the other window can take them in. Each is therefore left to
            // become idle in turn.
            WaitIdle(form);
            // The cast is null both when no window has that title and when it is of another class,
            // so either case just leads to another round.
            if (auto* w = dynamic_cast<W*>(FindWindow(title.c_str()))) {
                WaitIdle(w);
                if (RunLocked(w, [w] { return w->Loaded(); }))
                    return w;
            }
        }
        return nullptr;
    }
};

TEST_F(AnalystWindows, RequestBeforeConnectSaysNotConnected)
{
    AnalystRequest request(1);
    // A query that can't be run still yields one result, with the reason as its failure.
    request.AddQuery("SELECT 1", {});
    std::vector<AnalystResult> results = Ask(request);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].failure, "Not connected.");
}

TEST_F(AnalystWindows, RequestRunsWithParametersKeepsNullsAndPrintsNothing)
{
    Connect();
    OutputCapture capture;
    AnalystRequest request(1);
    // The value comes back character for character, quote and semicolons included. The other two
    // columns check that NULL and an empty text stay different.
    request.AddQuery("SELECT $1::text, NULL::text, ''::text", {"it's; DROP TABLE event; --"});
    // A value that is no number is refused by the server, never read as SQL.
    request.AddQuery("SELECT count(*) FROM event WHERE sid = $1", {"1 OR 1=1"});
    request.AddQuery("SELECT * FROM no_such_table", {});
    // The three queries are answered in order, one result each. The failure of the second doesn't
    // keep the third from being sent.
    std::vector<AnalystResult> results = Ask(request);
    capture.Stop();
    EXPECT_EQ(capture.Out(), "");
    EXPECT_EQ(capture.Err(), "");
    ASSERT_EQ(results.size(), 3u);
    ASSERT_FALSE(results[0].failure);
    ASSERT_EQ(results[0].rows.size(), 1u);
    EXPECT_EQ(results[0].rows[0], (alerts::FieldRow{"it's; DROP TABLE event; --", std::nullopt, ""}));
    ASSERT_TRUE(results[1].failure);
    // A failure is made of the status name and the first line of the server's message. Only its
    // beginning is compared here, as the rest names the type and the value.
    EXPECT_TRUE(results[1].failure->starts_with("PGRES_FATAL_ERROR: ERROR:  invalid input syntax"))
        << *results[1].failure;
    ASSERT_TRUE(results[2].failure);
    // Compared whole, which also shows that the later lines of the server's message and the line
    // break are left out.
    EXPECT_EQ(*results[2].failure, "PGRES_FATAL_ERROR: ERROR:  relation \"no_such_table\" does not exist");
    EXPECT_TRUE(db->Exec("SELECT 1 FROM event LIMIT 1")) << "the event table is still there";

    // The reply carries the same rows, nulls included.
    BMessage message = request.Message(7, nullptr);
    AnalystReply reply;
    // The reply takes its id from the request message, here 7, so the receiver can tell which
    // request it answers.
    ASSERT_TRUE(AnalystReply::Read(AnalystReply::Make(message, results), &reply));
    EXPECT_EQ(reply.id, 7);
    ASSERT_EQ(reply.results.size(), 3u);
    EXPECT_EQ(reply.results[0].rows, results[0].rows);
    EXPECT_EQ(reply.results[2].failure, results[2].failure);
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
    // The row about to be opened must be this source, so a different order in the list stops the
    // test here.
    ASSERT_EQ(Top()[0][0], "10.0.0.1");

    Click(form, RowMiddle(form, form->clvTop, 0));
    Key(form, B_ENTER);
    auto* source = Loaded<TwSource>("Source 10.0.0.1");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->clvAlerts, 8).size(); }), 4u);
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->clvDestinations, 2); }),
              (Rows{{"10.0.0.2", "2"}, {"10.0.0.3", "2"}}));
    EXPECT_EQ(RunLocked(source, [&] { return ListRows(source->clvSignatures, 2); }),
              (Rows{{"SCAN nmap", "2"}, {"WEB-MISC probe", "2"}}));
    EXPECT_EQ(RunLocked(source, [&] { return std::string(source->svStatus->Text()); }),
              "4 alerts, 2 destinations, 2 signatures.");

    // Its alert list is invocable into details, as the main list is.
    const int64 event = RunLocked(source, [&] { return static_cast<MainItems*>(source->clvAlerts->ItemAt(0))->event; });
    // The four alerts share one time stamp, so any of them may come first. The test takes the
    // number from the row and expects the window of that alert.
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
