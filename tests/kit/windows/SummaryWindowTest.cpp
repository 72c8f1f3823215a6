// The Summary window on the headless display: how it opens (the View menu's item and Ctrl+U, one
// more window each time, Quit closing them all), the range it asks for, the lists and timeline it
// makes of the answer, a span narrowing the lists at once and its distinct counts following,
// Escape widening back, From/To read as Find reads them, Ctrl+C on a row, and a row opening a Find
// window filled with it. The main window's part is played by a looper that answers with rows the
// test gives.
#include "AnalystRequest.h"
#include "Form1.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TMenu.h"
#include "TMenuItem.h"
#include "TTextControl.h"
#include "TimelineView.h"
#include "wAddress.h"
#include "wFind.h"
#include "wSignature.h"
#include "wSummary.h"

#include <CLVEasyItem.h>
#include <Clipboard.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <Looper.h>
#include <MenuBar.h>
#include <PopUpMenu.h>
#include <TabView.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace kit::headless;
using alerts::SummaryGroup;

namespace {

using Texts = std::vector<std::optional<std::string>>;
using Table = std::vector<Texts>;

// 2026-01-01 00:00 UTC; the session's clock is UTC here, so local and epoch seconds agree.
constexpr int64 kMidnight = 1767225600;
// The number of the quarter hour that starts at midnight, counted from the epoch: 1767225600 / 900
// = 1963584, with nothing left over. Intervals in the answers are such numbers, so kQuarter + 9 is
// the quarter from 02:15 to 02:30.
constexpr int64 kQuarter = kMidnight / 900;

// Answers and statement parameters are text, so the numbers in this file pass through here.
std::string N(int64 n) { return std::to_string(n); }

// What the stand-in answers to a whole load and to a span's counts.
struct Data {
    // One row whose first two fields become the range of the lists' statement: midnight to the
    // next midnight, 86400 seconds.
    Table bounds{{N(kMidnight), N(kMidnight + 86400), N(kMidnight), N(kMidnight + 86400)}};
    // Per grouping, rows as (keys, interval, alerts, first, last) and (keys, labels, alerts, first,
    // last, distinct counts).
    std::array<Table, alerts::kSummaryGroups> intervals, totals, spanTotals;
    Table timeline; // interval, band, alerts
};

// The groupings' rows in the one statement's columns.
Table Combined(const Data& d, bool span)
{
    // Spreads the short fixture rows over the wide columns shared by every grouping. For each
    // grouping the interval rows come first, then the totals, and each row carries a kind that
    // tells the two apart.
    Table out;
    for (SummaryGroup g : alerts::kAllSummaryGroups) {
        const auto& s = alerts::summaryGroupShape(g);
        // Reads the short row from left to right with one running index, so a fixture row must
        // hold exactly the fields its grouping's shape calls for, in order. {"1", interval, "3",
        // first, last} puts "1" in the first key column and "3" in the alerts column.
        auto place = [&](const Texts& in, bool totals) {
            Texts row(alerts::kSummaryColumns);
            // Every column starts as null; those the grouping has no use for stay so.
            row[alerts::kSumKind] = N(alerts::summaryKind(g, totals));
            size_t at = 0;
            for (int k = 0; k < s.keys; ++k)
                row[size_t(alerts::kSumKey1 + k)] = in[at++];
            // A totals row carries labels where an interval row carries its interval number, never
            // both.
            if (totals)
                for (int l = 0; l < s.labels; ++l)
                    row[size_t(alerts::kSumLabel1 + l)] = in[at++];
            else
                row[alerts::kSumInterval] = in[at++];
            row[alerts::kSumAlerts] = in[at++];
            row[alerts::kSumFirst] = in[at++];
            row[alerts::kSumLast] = in[at++];
            // Distinct counts come with totals alone: they cannot be added up over intervals,
            // because the same address may occur in several.
            if (totals)
                for (int x = 0; x < s.distincts; ++x)
                    row[size_t(alerts::kSumDistinct1 + x)] = in[at++];
            out.push_back(row);
        };
        // A span's answer has totals only. The interval rows came with the whole load, and the
        // window narrows from those.
        if (!span)
            for (const Texts& r : d.intervals[size_t(g)])
                place(r, false);
        for (const Texts& r : (span ? d.spanTotals : d.totals)[size_t(g)])
            place(r, true);
    }
    return out;
}

// Small enough to check by hand: five alerts by signature, of which only three also appear under a
// source. The other groupings stay empty, so their lists must show no rows.
Data Fixture()
{
    Data d;
    const size_t sig = size_t(SummaryGroup::Signatures), src = size_t(SummaryGroup::Sources);
    // Signature 1 (priority 2): 3 alerts at 00:05 and 1 at 02:20; signature 99 (no row): 1 at 02:20.
    d.intervals[sig] = {{"1", N(kQuarter), "3", N(kMidnight + 300), N(kMidnight + 310)},
                        {"1", N(kQuarter + 9), "1", N(kMidnight + 8400), N(kMidnight + 8400)},
                        {"99", N(kQuarter + 9), "1", N(kMidnight + 8410), N(kMidnight + 8410)}};
    // Key, three labels (name, class, priority), alerts, first, last, three distinct counts. The 4
    // alerts of signature 1 are the 3 and the 1 of its two intervals. Signature 99 has an empty
    // class and priority.
    d.totals[sig] = {
        {"1", "WEB-IIS cmd.exe access", "attempted-recon", "2", "4", N(kMidnight + 300), N(kMidnight + 8400), "2", "3",
         "2"},
        {"99", "unknown signature 99", "", "", "1", N(kMidnight + 8410), N(kMidnight + 8410), "1", "1", "1"}};
    // Counts for a span around 02:20: one alert of each signature. The sources get no span rows,
    // since their three alerts all fall at 00:05.
    d.spanTotals[sig] = {
        {"1", "WEB-IIS cmd.exe access", "attempted-recon", "2", "1", N(kMidnight + 8400), N(kMidnight + 8400), "1", "1",
         "1"},
        {"99", "unknown signature 99", "", "", "1", N(kMidnight + 8410), N(kMidnight + 8410), "1", "1", "1"}};
    // Bands count from 1: band 2 lands in the second place of a bar's four counts. The alert
    // without a priority is in band 4. Both 02:20 alerts fall in quarter 9, as 8400 / 900 and 8410
    // / 900 both round down to 9.
    d.timeline = {{N(kQuarter), "2", "3"}, {N(kQuarter + 9), "2", "1"}, {N(kQuarter + 9), "4", "1"}};
    d.intervals[src] = {{"3232235777", N(kQuarter), "3", N(kMidnight + 300), N(kMidnight + 310)}};
    d.totals[src] = {{"3232235777", "3", N(kMidnight + 300), N(kMidnight + 310), "1", "2"}};
    return d;
}

// Plays the main window on a thread of its own. It records each request and answers at once, or
// keeps it unanswered while on hold, so a test can look at the window between question and answer.
// The mutex is needed because the test's thread and the looper's thread both use the state.
class FakeMain : public BLooper {
public:
    FakeMain() : BLooper("fake main window") {}

    void MessageReceived(BMessage* message) override
    {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        // Anything but an analyst request goes to BLooper, which handles the system's own
        // messages.
        if (message->what != kAnalystRequest || request == nullptr) {
            BLooper::MessageReceived(message);
            return;
        }
        std::lock_guard<std::mutex> lock(fLock);
        // Recorded before the hold is looked at, so a request that is held can still be counted
        // and answered later.
        fRequests.push_back(request);
        if (!fHold)
            Reply(request);
    }
    void SetData(Data data)
    {
        // Counts from the next reply on; answers already given do not change.
        std::lock_guard<std::mutex> lock(fLock);
        fData = std::move(data);
    }
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fHold = hold;
        // Letting go answers the newest request only. Earlier ones that were held stay unanswered.
        if (!hold && !fRequests.empty())
            Reply(fRequests.back());
    }
    // Answers the last request while holding the others.
    void ReplyLast()
    {
        // The hold stays on, so the request that this answer leads to is kept waiting as well.
        std::lock_guard<std::mutex> lock(fLock);
        if (!fRequests.empty())
            Reply(fRequests.back());
    }
    // The last load asked (its statement is the bounds').
    std::shared_ptr<AnalystRequest> LastLoad()
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Searches from the newest back and passes over the requests for lists and for span
        // counts, which follow a load. Null if no load was asked.
        for (auto it = fRequests.rbegin(); it != fRequests.rend(); ++it) {
            if ((*it)->Statements().empty())
                continue;
            const std::string& sql = (*it)->Statements().front().sql;
            if (sql != alerts::summaryStatement({}).sql && sql != alerts::summarySpanStatement(0, 1).sql)
                return *it;
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<AnalystRequest>> Requests()
    {
        // A copy of the list, so the caller can read it without the lock. The requests themselves
        // are shared.
        std::lock_guard<std::mutex> lock(fLock);
        return fRequests;
    }

private:
    // Whether a statement is one the Summary window sends: its lists, a span's, or a load's bounds.
    static bool fromSummary(const std::string& sql)
    {
        // A load's bounds statement ends in its range's one row, whatever the range.
        return sql == alerts::summaryStatement({}).sql || sql == alerts::summarySpanStatement(0, 1).sql ||
               sql.ends_with(" AS t) r");
    }

    // The caller must hold fLock: this reads fData and does not lock, since locking the same
    // std::mutex twice on one thread is not allowed. The statement's text decides which kind of
    // answer is given.
    void Reply(const std::shared_ptr<AnalystRequest>& request)
    {
        AnalystAnswer answer;
        auto rows = [](int fields, const Table& t) { return alerts::Rows::fromTexts(fields, t); };
        // Another window's request (the ones a row opens): not connected, as before a Connect.
        if (request->Statements().empty() || !fromSummary(request->Statements().front().sql)) {
            answer.failure = alerts::QueryFailure{alerts::FailureKind::NotConnected, {}, {}};
            // The answer is put into the request before the request is sent back, as the receiver
            // may read it at once.
            request->SetAnswer(std::move(answer));
            request->Reply(request);
            return;
        }
        const std::string& sql = request->Statements().front().sql;
        // Bounds travel as parameters and leave the text alone, so the text made from default
        // bounds matches a request for any range. The same holds for the 0 and 1 given to the span
        // statement.
        const alerts::SummaryBounds any;
        if (sql == alerts::summaryStatement(any).sql) {
            // The lists: every grouping's intervals and totals, in the one statement's columns.
            answer.rows.push_back(rows(alerts::kSummaryColumns, Combined(fData, false)));
        } else if (sql == alerts::summarySpanStatement(0, 1).sql) {
            answer.rows.push_back(rows(alerts::kSummaryColumns, Combined(fData, true)));
        } else {
            // A load: the bounds, then the timeline.
            answer.rows.push_back(rows(alerts::kBoundsFields, fData.bounds));
            // With null bounds there is no range to draw, so the answer ends after the bounds and
            // has no timeline.
            if (!fData.bounds.empty() && fData.bounds[0][0])
                answer.rows.push_back(rows(3, fData.timeline));
        }
        request->SetAnswer(std::move(answer));
        request->Reply(request);
    }

    // Guards the three members below.
    std::mutex fLock;
    bool fHold = false;
    Data fData = Fixture();
    std::vector<std::shared_ptr<AnalystRequest>> fRequests;
};

// Reads a row as the user sees it, one text per column, so comparing whole rows checks the number
// and order of columns too. Call it with the window locked. The result is empty when there is no
// such row or it is of another type.
std::vector<std::string> RowTexts(ColumnListView* list, int32 index)
{
    std::vector<std::string> out;
    auto* row = dynamic_cast<CLVEasyItem*>(list->ItemAt(index));
    if (row == nullptr)
        return out;
    for (int32 c = 0; c < list->CountColumns(); ++c)
        out.emplace_back(row->ColumnText(c));
    return out;
}

class SummaryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = new FakeMain;
        fake->Run();
    }
    void Open()
    {
        summary = new TwSummary(fake);
        summary->Show();
        ASSERT_TRUE(WaitAnswered());
    }
    void TearDown() override
    {
        // A looper must be locked by the caller of Quit, which also deletes it; there is no delete
        // after it.
        if (fake->Lock())
            fake->Quit();
    }
    // Waits until no request is waiting and the window has shown an answer.
    bool WaitAnswered()
    {
        // Being idle is not enough, as the answer comes from another thread and may lead to a
        // second request. Loaded keeps this from passing before the first answer; Waiting keeps it
        // from passing between the timeline and the lists.
        for (int i = 0; i < 2000; ++i) {
            WaitIdle(summary);
            if (RunLocked(summary, [&] { return summary->Loaded() && !summary->Waiting(); }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Gives a bare pointer; use it only while the window is locked.
    ColumnListView* List(SummaryGroup g) { return summary->List(g); }
    std::vector<std::string> Row(SummaryGroup g, int32 index)
    {
        // The texts are copied under the lock, so the result stays good if the list is filled
        // again.
        return RunLocked(summary, [&] { return RowTexts(List(g), index); });
    }
    std::string Status()
    {
        return RunLocked(summary, [&] { return summary->StatusText(); });
    }

    TestApp app;
    FakeMain* fake = nullptr;
    TwSummary* summary = nullptr;
};

TEST_F(SummaryWindow, AsksForTheLast24HoursAndShowsTheAnswer)
{
    Open();
    auto requests = fake->Requests();
    // The bounds and the timeline, then every list in one statement.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->Statements()[0].params, (std::vector<std::string>{"24 hours"}));
    ASSERT_EQ(requests[1]->Statements().size(), 1u);
    EXPECT_EQ(requests[1]->Statements()[0].sql, alerts::summaryStatement({}).sql);
    // The lists are asked for with the bounds that came back in the first answer, not with "24
    // hours" again, so both cover the same alerts. 900 is the length of a bar in seconds.
    EXPECT_EQ(requests[1]->Statements()[0].params,
              (std::vector<std::string>{N(kMidnight), N(kMidnight + 86400), "900"}));
    RunLockedVoid(summary, [&] {
        EXPECT_STREQ(summary->Title(), "Summary");
        EXPECT_EQ(summary->Range(), alerts::SummaryRange::Last24Hours);
        ASSERT_EQ(summary->tvGroups->CountTabs(), 7);
        const char* tabs[] = {"Signatures", "Sources", "Destinations", "Destination ports",
                              "Protocols",  "Sensors", "Classes"};
        for (int32 i = 0; i < 7; ++i)
            EXPECT_STREQ(summary->tvGroups->TabAt(i)->Label(), tabs[i]);
        // 86400 seconds in bars of 900 make 96.
        EXPECT_EQ(summary->vTimeline->Timeline().intervals(), 96u);
        EXPECT_EQ(summary->vTimeline->Timeline().at(0), (alerts::SummaryTimeline::Counts{0, 3, 0, 0}));
        EXPECT_EQ(summary->vTimeline->Timeline().at(9), (alerts::SummaryTimeline::Counts{0, 1, 0, 1}));
    });
    // The list's order is not the fixture's: the three distinct counts stand before the first and
    // last times.
    EXPECT_EQ(Row(SummaryGroup::Signatures, 0),
              (std::vector<std::string>{"WEB-IIS cmd.exe access", "attempted-recon", "2", "4", "2", "3", "2",
                                        "2026-01-01 00:05:00", "2026-01-01 02:20:00"}));
    EXPECT_EQ(Row(SummaryGroup::Signatures, 1)[0], "unknown signature 99");
    EXPECT_EQ(Row(SummaryGroup::Sources, 0),
              (std::vector<std::string>{"192.168.1.1", "3", "1", "2", "2026-01-01 00:05:00", "2026-01-01 00:05:10"}));
    EXPECT_EQ(RunLocked(summary, [&] { return List(SummaryGroup::Sensors)->CountItems(); }), 0);
    // Only the start of the status is compared. The 5 is the sum of the timeline's counts, 3 + 1 +
    // 1.
    EXPECT_EQ(Status().rfind("5 alerts, Last 24 hours (2026-01-01 00:00 to 2026-01-02 00:00), bars of 15 minutes", 0),
              0u)
        << Status();

    // Ctrl+C copies the selected row as the other lists do.
    RunLockedVoid(summary, [&] { List(SummaryGroup::Signatures)->MakeFocus(true); });
    // Cleared first, so that text left from an earlier copy cannot pass for this one. The test
    // selects no row itself; the first row is the one expected.
    be_clipboard->Clear();
    Key(summary, "c", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(summary));
    EXPECT_EQ(be_clipboard->Text(), "WEB-IIS cmd.exe access\tattempted-recon\t2\t4\t2\t3\t2\t2026-01-01 "
                                    "00:05:00\t2026-01-01 02:20:00");
}

// Follows a span through its two stages. The hold makes the first visible: alerts and times come
// from the interval rows already loaded, while distinct counts show an ellipsis. Letting go fills
// in those counts.
TEST_F(SummaryWindow, ASpanNarrowsAtOnceAndItsDistinctCountsFollow)
{
    Open();
    fake->Hold(true);
    // A drag across quarters 8 to 10 of the timeline.
    const BRect plot = RunLocked(summary,
                                 [&] { return summary->vTimeline->ConvertToWindow(summary->vTimeline->PlotFrame()); });
    // The width of one of the 96 bars. A BRect includes its right edge, hence the + 1. Adding a
    // half to a bar's number aims at its middle, so rounding cannot slip into the next bar.
    const float w = (plot.Width() + 1) / 96, y = (plot.top + plot.bottom) / 2;
    MouseDown(summary, BPoint(plot.left + w * 8.5f, y));
    MouseMove(summary, BPoint(plot.left + w * 9.5f, y));
    MouseMove(summary, BPoint(plot.left + w * 10.5f, y));
    MouseUp(summary, BPoint(plot.left + w * 10.5f, y));
    ASSERT_TRUE(WaitIdle(summary));
    // The second wait is for messages posted while the mouse events were handled.
    ASSERT_TRUE(WaitIdle(summary));
    // At once, before the server answers: the alerts, first and last of the span.
    EXPECT_EQ(Row(SummaryGroup::Signatures, 0),
              (std::vector<std::string>{"WEB-IIS cmd.exe access", "attempted-recon", "2", "1", "\u2026", "\u2026",
                                        "\u2026", "2026-01-01 02:20:00", "2026-01-01 02:20:00"}));
    // The one source has alerts in quarter 0 only, which lies outside the span, so its row goes
    // away.
    EXPECT_EQ(RunLocked(summary, [&] { return List(SummaryGroup::Sources)->CountItems(); }), 0);
    ASSERT_TRUE(WaitLooperIdle(fake)); // the request has reached the stand-in
    auto requests = fake->Requests();
    // Two requests belong to the load; the third is the span's.
    ASSERT_EQ(requests.size(), 3u);
    const auto& statements = requests[2]->Statements();
    ASSERT_EQ(statements.size(), 1u);
    // From 02:00 to 02:45.
    EXPECT_EQ(statements[0].sql, alerts::summarySpanStatement(0, 1).sql);
    // The end is exclusive: bars 8, 9 and 10 run from 8 * 900 = 7200 to 11 * 900 = 9900 seconds
    // after midnight.
    EXPECT_EQ(statements[0].params, (std::vector<std::string>{N(kMidnight + 7200), N(kMidnight + 9900), "60"}));
    EXPECT_NE(Status().find("counting"), std::string::npos) << Status();

    fake->Hold(false);
    ASSERT_TRUE(WaitAnswered());
    // Only the ellipses change, each to the 1 from the span's totals; the count and the times stay
    // as they were.
    EXPECT_EQ(Row(SummaryGroup::Signatures, 0),
              (std::vector<std::string>{"WEB-IIS cmd.exe access", "attempted-recon", "2", "1", "1", "1", "1",
                                        "2026-01-01 02:20:00", "2026-01-01 02:20:00"}));
    // Quarter 9 holds one alert of each signature, the only alerts between these times.
    EXPECT_EQ(Status(), "2 alerts from 2026-01-01 02:00 to 2026-01-01 02:45 (Escape widens).");

    // Escape, with the focus in a list, widens back.
    RunLockedVoid(summary, [&] { List(SummaryGroup::Signatures)->MakeFocus(true); });
    Key(summary, B_ESCAPE);
    ASSERT_TRUE(WaitIdle(summary));
    ASSERT_TRUE(WaitIdle(summary));
    EXPECT_EQ(Row(SummaryGroup::Signatures, 0)[3], "4");
    EXPECT_EQ(RunLocked(summary, [&] { return List(SummaryGroup::Sources)->CountItems(); }), 1);
    EXPECT_FALSE(RunLocked(summary, [&] { return summary->vTimeline->Span().has_value(); }));
    ASSERT_TRUE(WaitLooperIdle(fake));
    // Still three: widening goes back to the rows already loaded and asks nothing.
    EXPECT_EQ(fake->Requests().size(), 3u);
}

TEST_F(SummaryWindow, TheTimelineComesFirstAndASpanWaitsForTheLists)
{
    // Held before the window exists, so that even its first request waits. Open() cannot be used
    // here, as it waits for an answer.
    fake->Hold(true);
    summary = new TwSummary(fake);
    summary->Show();
    ASSERT_TRUE(WaitIdle(summary));
    ASSERT_TRUE(WaitLooperIdle(fake));
    EXPECT_EQ(Status(), "Reading the summary of Last 24 hours\u2026");
    fake->ReplyLast(); // the bounds and the timeline
    for (int i = 0; i < 1000 && fake->Requests().size() < 2; ++i) {
        WaitIdle(summary);
        WaitLooperIdle(fake);
    }
    ASSERT_EQ(fake->Requests().size(), 2u);
    RunLockedVoid(summary, [&] {
        EXPECT_EQ(summary->vTimeline->Timeline().intervals(), 96u);
        EXPECT_EQ(summary->vTimeline->Timeline().at(9), (alerts::SummaryTimeline::Counts{0, 1, 0, 1}));
        // The bars are drawn from the first answer alone; the lists must stay empty until the
        // second.
        EXPECT_EQ(List(SummaryGroup::Signatures)->CountItems(), 0);
        EXPECT_EQ(List(SummaryGroup::Sources)->CountItems(), 0);
        EXPECT_TRUE(summary->Waiting());
    });
    EXPECT_EQ(Status(), "5 alerts, Last 24 hours (2026-01-01 00:00 to 2026-01-02 00:00), bars of 15 minutes; "
                        "reading the lists\u2026");

    // A span now is kept, and asks nothing yet.
    RunLockedVoid(summary, [&] {
        // Sent as a message in place of a drag. First and last are both included, so equal values
        // mark a single bar, here 00:00 to 00:15.
        BMessage span(kTimelineSpan);
        span.AddInt64("first", kQuarter);
        span.AddInt64("last", kQuarter);
        summary->PostMessage(&span);
    });
    ASSERT_TRUE(WaitIdle(summary));
    ASSERT_TRUE(WaitLooperIdle(fake));
    // The count is unchanged: a span's request has to wait until the lists are in.
    EXPECT_EQ(fake->Requests().size(), 2u);

    // The other lists come narrowed to it, and the span's distinct counts are asked.
    fake->ReplyLast();
    for (int i = 0; i < 1000 && fake->Requests().size() < 3; ++i) {
        WaitIdle(summary);
        WaitLooperIdle(fake);
    }
    ASSERT_EQ(fake->Requests().size(), 3u);
    EXPECT_EQ(fake->Requests()[2]->Statements()[0].sql, alerts::summarySpanStatement(0, 1).sql);
    // The span's bar holds 3 of the signature's 4 alerts. Signature 99 has none there, so one row
    // is left.
    EXPECT_EQ(Row(SummaryGroup::Signatures, 0)[3], "3");
    EXPECT_EQ(RunLocked(summary, [&] { return List(SummaryGroup::Signatures)->CountItems(); }), 1);
    EXPECT_EQ(Row(SummaryGroup::Sources, 0), (std::vector<std::string>{"192.168.1.1", "3", "\u2026", "\u2026",
                                                                       "2026-01-01 00:05:00", "2026-01-01 00:05:10"}));
    // Ends with nothing waiting. The fixture's span totals describe quarter 9 and not this span,
    // so the rows are not compared after this answer.
    fake->Hold(false);
    ASSERT_TRUE(WaitAnswered());
}

TEST_F(SummaryWindow, RangesAndFromToAsFindReadsThem)
{
    Open();
    struct {
        // Pointers to members let one loop press each button on the window the fixture opened.
        TButton<TwSummary>* TwSummary::*button;
        alerts::SummaryRange range;
        std::vector<std::string> params;
    } presets[] = {{&TwSummary::cbLastHour, alerts::SummaryRange::LastHour, {"1 hour"}},
                   {&TwSummary::cbLast7Days, alerts::SummaryRange::Last7Days, {"7 days"}},
                   {&TwSummary::cbLast30Days, alerts::SummaryRange::Last30Days, {"30 days"}},
                   {&TwSummary::cbAll, alerts::SummaryRange::All, {}}};
    for (const auto& p : presets) {
        RunLockedVoid(summary, [&] { (summary->*p.button)->Invoke(); });
        ASSERT_TRUE(WaitAnswered());
        EXPECT_EQ(RunLocked(summary, [&] { return summary->Range(); }), p.range);
        // A preset sends its length as the one parameter, while All has no limit and sends none.
        EXPECT_EQ(fake->LastLoad()->Statements()[0].params, p.params);
    }
    // Taken after the last preset was answered, so any later growth would come from the bad date.
    const size_t before = fake->Requests().size();
    // A day the calendar lacks: Find's own error, the field focused, nothing asked.
    RunLockedVoid(summary, [&] { summary->tcFrom->TextView()->MakeFocus(true); });
    TypeText(summary, "2026-02-30");
    Key(summary, B_ENTER);
    ASSERT_TRUE(WaitIdle(summary));
    ASSERT_TRUE(WaitLooperIdle(fake));
    // The expected text is made by Find's own reader, so the two windows must agree word for word.
    // std::get throws if the reader accepts the date.
    EXPECT_EQ(Status(), std::get<alerts::FindError>(alerts::readFindFields({.from = "2026-02-30"})).text);
    EXPECT_EQ(fake->Requests().size(), before);
    // The cast gives both sides the type BView*, so the pointers can be compared.
    EXPECT_EQ(RunLocked(summary, [&] { return summary->CurrentFocus(); }),
              RunLocked(summary, [&] { return static_cast<BView*>(summary->tcFrom->TextView()); }));
    // A good one is asked for as typed.
    RunLockedVoid(summary, [&] { summary->tcFrom->SetText("2026-01-01"); });
    // The field was filled with SetText, which replaces the bad date where typing could add to it.
    RunLockedVoid(summary, [&] { summary->tcFrom->TextView()->MakeFocus(true); });
    Key(summary, B_ENTER);
    ASSERT_TRUE(WaitAnswered());
    EXPECT_EQ(RunLocked(summary, [&] { return summary->Range(); }), alerts::SummaryRange::Typed);
    // From alone makes one parameter, with a day without a time read as its midnight.
    EXPECT_EQ(fake->LastLoad()->Statements()[0].params, (std::vector<std::string>{"2026-01-01 00:00:00"}));

    // No alert in the range: said, and nothing fails.
    Data empty;
    // One row of nulls, not zero rows: that is how a range without alerts comes back.
    empty.bounds = {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    fake->SetData(empty);
    RunLockedVoid(summary, [&] { summary->cbAll->Invoke(); });
    ASSERT_TRUE(WaitAnswered());
    EXPECT_EQ(Status(), "No alerts in All.");
    // The rows of the range shown before must not be left standing under the new status.
    EXPECT_EQ(RunLocked(summary, [&] { return List(SummaryGroup::Signatures)->CountItems(); }), 0);
}

TEST_F(SummaryWindow, ARowOpensWhatItNames)
{
    Open();
    // The window a row opened: the one alive now that was not before.
    auto opened = [&](const std::vector<BWindow*>& before) -> BWindow* {
        // The window opens on its own thread some time after the key, so this asks again for up to
        // 500 rounds and then gives null.
        for (int i = 0; i < 500; ++i) {
            WaitAppIdle();
            for (BWindow* w : Windows())
                if (IsAlive(w) && std::find(before.begin(), before.end(), w) == before.end())
                    return w;
        }
        return nullptr;
    };
    auto enterOn = [&](SummaryGroup group, int32 tab) {
        // The list of windows is taken before the key is sent; taken later, it could already hold
        // the new window and hide it from the search.
        std::vector<BWindow*> before = Windows();
        RunLockedVoid(summary, [&] {
            // The tab must be the group's own, so that its list is the one in front when it takes
            // the focus and the key.
            summary->tvGroups->Select(tab);
            List(group)->Select(0);
            List(group)->MakeFocus(true);
        });
        Key(summary, B_ENTER);
        EXPECT_TRUE(WaitIdle(summary));
        return opened(before);
    };

    // An address: its window in its role.
    auto* source = dynamic_cast<TwAddress*>(enterOn(SummaryGroup::Sources, 1));
    // The cast gives null both when nothing opened and when the window is of another kind.
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(RunLocked(source, [&] { return std::string(source->Title()); }), "Source 192.168.1.1");

    // A signature: its window.
    auto* signature = dynamic_cast<TwSignature*>(enterOn(SummaryGroup::Signatures, 0));
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(std::string(RunLocked(signature, [&] { return std::string(signature->Title()); })).rfind("Signature ", 0),
              0u);
}

// A row's context menu (Shift+F10 on the focused row): its window and Find filled with it and the
// range shown, not searched.
TEST_F(SummaryWindow, ARowsContextMenuOpensItsWindowOrFindFilledWithIt)
{
    Open();
    // Opens the menu on the group's first row and returns its labels, with "-" for a separator.
    // The menu is left open: the caller has to choose from it or close it.
    auto menuFor = [&](SummaryGroup group, int32 tab) {
        RunLockedVoid(summary, [&] {
            summary->tvGroups->Select(tab);
            List(group)->Select(0);
            List(group)->MakeFocus(true);
        });
        // Function keys share one byte; the key code passed with it says that this is F10.
        const char bytes[] = {char(B_FUNCTION_KEY), 0};
        Key(summary, bytes, B_SHIFT_KEY, B_F10_KEY);
        EXPECT_TRUE(WaitIdle(summary));
        std::vector<std::string> labels;
        RunLockedVoid(summary, [&] {
            for (const RowChoice& c : summary->ContextMenu().Choices())
                labels.push_back(c.action == RowChoice::Action::Separator ? "-" : c.label);
        });
        return labels;
    };
    EXPECT_EQ(menuFor(SummaryGroup::Sources, 1),
              (std::vector<std::string>{"Source 192.168.1.1", "Find Alerts Like This", "-", "Look Up 192.168.1.1", "-",
                                        "Copy Row"}));
    // Down twice and Enter: Find Alerts Like This (the Source item is the first, highlighted).
    std::vector<BWindow*> before = Windows();
    // The windows were listed with the menu already open, so a window of the menu's own is not
    // mistaken for a new one.
    Key(summary, B_DOWN_ARROW);
    Key(summary, B_ENTER);
    EXPECT_TRUE(WaitIdle(summary));
    TwFind* find = nullptr;
    for (int i = 0; i < 500 && find == nullptr; ++i) {
        WaitAppIdle();
        for (BWindow* w : Windows())
            if (IsAlive(w) && std::find(before.begin(), before.end(), w) == before.end())
                find = dynamic_cast<TwFind*>(w);
    }
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(WaitIdle(find));
    RunLockedVoid(find, [&] {
        EXPECT_STREQ(find->tcFindSource->Text(), "192.168.1.1");
        // The range shown is Last 24 hours, which must reach Find as a start time.
        EXPECT_STRNE(find->tcFindFrom->Text(), "") << "the range shown";
        EXPECT_FALSE(find->Waiting()) << "not searched";
    });

    const std::string name = Row(SummaryGroup::Signatures, 0).at(0);
    const std::vector<std::string> signature = menuFor(SummaryGroup::Signatures, 0);
    ASSERT_FALSE(signature.empty());
    // Names longer than 60 characters are cut and given an ellipsis. The fixture's "WEB-IIS
    // cmd.exe access" has 22, so it appears whole.
    EXPECT_EQ(signature.front(), "Signature " + name.substr(0, 60) + (name.size() > 60 ? "\u2026" : ""));
    Key(summary, B_ESCAPE);
    ASSERT_TRUE(WaitIdle(summary));

    // With a span dragged across the timeline, Escape closes an open menu and leaves the span.
    const BRect plot = RunLocked(summary,
                                 [&] { return summary->vTimeline->ConvertToWindow(summary->vTimeline->PlotFrame()); });
    const float w = (plot.Width() + 1) / 96, y = (plot.top + plot.bottom) / 2;
    MouseDown(summary, BPoint(plot.left + w * 8.5f, y));
    MouseMove(summary, BPoint(plot.left + w * 10.5f, y));
    MouseUp(summary, BPoint(plot.left + w * 10.5f, y));
    // Lets the span's counts arrive first, so that no late answer can disturb the menu opened
    // next.
    ASSERT_TRUE(WaitAnswered());
    ASSERT_TRUE(RunLocked(summary, [&] { return summary->vTimeline->Span().has_value(); }));
    // The labels are not needed here, only the open menu.
    menuFor(SummaryGroup::Signatures, 0);
    Key(summary, B_ESCAPE);
    ASSERT_TRUE(WaitIdle(summary));
    ASSERT_TRUE(WaitIdle(summary));
    RunLockedVoid(summary, [&] {
        // The first Escape belongs to the menu alone. The second, sent with no menu open, reaches
        // the window and takes the span away.
        EXPECT_FALSE(summary->ContextMenu().OpenMenu()->IsOpen());
        EXPECT_TRUE(summary->vTimeline->Span().has_value()) << "the span stays";
    });
    Key(summary, B_ESCAPE);
    ASSERT_TRUE(WaitIdle(summary));
    EXPECT_FALSE(RunLocked(summary, [&] { return summary->vTimeline->Span().has_value(); })) << "then it widens";
}

// With the real main window.
class SummaryFromMain : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = new TForm1;
        // Ties the app's life to this window, so the test can wait for the app to quit.
        main->QuitAppOnClose = true;
        main->Show();
        ASSERT_TRUE(WaitIdle(main));
    }
    std::vector<TwSummary*> Summaries()
    {
        std::vector<TwSummary*> out;
        // IsAlive comes before the cast, because dynamic_cast reads the object and a closed window
        // may be gone.
        for (BWindow* w : Windows())
            if (IsAlive(w))
                if (auto* s = dynamic_cast<TwSummary*>(w))
                    out.push_back(s);
        return out;
    }
    TestApp app;
    TForm1* main = nullptr;
};

TEST_F(SummaryFromMain, CtrlUOpensOneMoreEachTimeAndQuitClosesThemAll)
{
    Key(main, "u", B_COMMAND_KEY | B_CONTROL_KEY);
    ASSERT_TRUE(WaitIdle(main));
    RunLockedVoid(main, [&] { main->mSummary->Invoke(); }); // as the menu chooses it
    ASSERT_TRUE(WaitIdle(main));
    std::vector<TwSummary*> summaries;
    // The windows open on their own threads, so both are awaited before they are counted.
    for (int i = 0; i < 500 && summaries.size() < 2; ++i) {
        WaitAppIdle();
        summaries = Summaries();
    }
    ASSERT_EQ(summaries.size(), 2u);
    // Not connected: each says so.
    for (TwSummary* s : summaries) {
        std::string status;
        for (int i = 0; i < 1000; ++i) {
            // Here the real main window answers, so it needs its turn before each Summary window
            // can show the failure.
            WaitIdle(main);
            WaitIdle(s);
            if (RunLocked(s, [&] { return s->Loaded() && !s->Waiting(); }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(RunLocked(s, [&] { return s->StatusText(); }), "The summary could not be read: Not connected.");
    }
    RunLockedVoid(main, [&] { main->mQuitInvoked(); });
    // The windows may be closing by now, so the wait looks at the app instead of locking one of
    // them. It gives up after about ten seconds.
    for (int i = 0; i < 2000 && !app.HasQuit(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(app.HasQuit());
    for (TwSummary* s : summaries)
        EXPECT_TRUE(WaitGone(s));
    EXPECT_TRUE(WaitGone(main));
}

} // namespace
