// Refresh as a whole on the real server: what reaches the server, and how
// the loaders report failures when the server goes away.
#include "Form1Fixture.h"

using namespace form1test;

namespace {

class WholeRefresh : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name) VALUES (1, 'probe')"));
        ASSERT_TRUE(db->AddAlert({.cid = 1, .timestamp = "2026-01-02 10:00:00+00"}));
        ASSERT_TRUE(db->AddAlert({.cid = 2, .proto = testdb::Proto::UDP, .timestamp = "2026-01-02 11:00:00+00"}));
    }

    void TearDown() override
    {
        // A test that stopped the server leaves it running again for the next.
        if (fServerStopped) {
            EXPECT_TRUE(Server("start"));
        }
        Form1Db::TearDown();
    }

    void StopServer()
    {
        db.reset(); // its connection goes with the server
        ASSERT_TRUE(Server("stop"));
        fServerStopped = true;
    }
    void StartServer()
    {
        ASSERT_TRUE(Server("start"));
        fServerStopped = false;
        db = std::make_unique<testdb::SnortDb>();
    }

    bool fServerStopped = false;
};

size_t Count(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (const auto& l : OutputCapture::Lines(text))
        n += l == line;
    return n;
}

} // namespace

TEST_F(WholeRefresh, InvalidRowLimitSendsNothingAndSessionOnlySelects)
{
    Connect();
    int pid = BackendPid();

    SetRows("2147483648");
    OutputCapture merged(OutputCapture::Merged);
    Refresh();
    merged.Stop();
    // Three failure reports, each error line before its trace line.
    EXPECT_EQ(merged.All(), "SELECT command failed\nThe message was PGRES_FATAL_ERROR ok\n"
                            "SELECT command failed\nThe message was PGRES_FATAL_ERROR ok\n"
                            "SELECT command failed\nThe message was PGRES_FATAL_ERROR ok\n");
    // The window says why too, instead of "Ready.".
    EXPECT_EQ(Status(), "Last must be a whole number from 0 to 2147483647");
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the server received nothing";

    // The same session with valid limits, every box, and no box at all.
    SetRows(" 5 ");
    Refresh();
    EXPECT_EQ(Alerts().size(), 1u);
    SetBoxes(true, true, true, true);
    Refresh();
    SetBoxes(false, false, false, false);
    Refresh();
    auto statements = Sent();
    EXPECT_EQ(BackendPid(), pid);
    // Each Refresh that the console can follow reads in one read-only snapshot: its three
    // statements (every source's count, for the model), the checks and the margin's events. The
    // last, with no box, sends its three statements as they are.
    EXPECT_EQ(statements.size(), 19u);
    size_t snapshots = 0, ends = 0;
    for (const std::string& s : statements) {
        snapshots += s == "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
        ends += s == "COMMIT";
        EXPECT_TRUE(s.starts_with("(SELECT ") || s.starts_with("((SELECT ") || s.starts_with("SELECT ") ||
                    s.starts_with("WITH RECURSIVE ") || s == "None" || s == "COMMIT" ||
                    s == "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
            << s;
    }
    EXPECT_EQ(snapshots, 2u);
    EXPECT_EQ(ends, 2u);
    const std::vector<std::string> last(statements.end() - 3, statements.end());
    EXPECT_TRUE(last[0].ends_with(") LIMIT 5")) << last[0];
    EXPECT_TRUE(last[1].ends_with(" LIMIT 5")) << last[1];
    EXPECT_EQ(last[2], "None");
}

TEST_F(WholeRefresh, FillsAllThreeViewsAndEndsReady)
{
    Connect();
    OutputCapture capture;
    Refresh();
    capture.Stop();
    EXPECT_EQ(Status(), "Ready.");
    EXPECT_EQ(Top(), (Rows{{"10.0.0.1", "2"}}));
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0][2], "TCP");
    EXPECT_EQ(Run([&] { return std::string(form->boxAlert->Label()); }), "2 Alerts (last 5 hours)");
    EXPECT_EQ(capture.Err(), "");
    // The loaders run in order: top detections (silent), hourly, then the alert list.
    const std::string& out = capture.Out();
    EXPECT_LT(out.find("the hour is 11 ok"), out.find("The SQL was (SELECT"));
    EXPECT_TRUE(out.ends_with(" ok\n"));
}

TEST_F(WholeRefresh, ServerStoppedAfterConnectThenBack)
{
    Connect();
    Refresh();
    ASSERT_EQ(Alerts().size(), 1u);
    ASSERT_EQ(Top().size(), 1u);
    std::string label = Run([&] { return std::string(form->boxAlert->Label()); });

    StopServer();
    OutputCapture capture;
    Refresh();
    capture.Stop();
    // libpq may add the server's own notices; our lines are all there.
    EXPECT_EQ(Count(capture.Err(), "SELECT command failed"), 3u) << capture.Err();
    EXPECT_EQ(Count(capture.Out(), "The message was PGRES_FATAL_ERROR ok"), 3u) << capture.Out();
    EXPECT_EQ(Alerts(), Rows{});
    EXPECT_EQ(Top(), Rows{});
    EXPECT_EQ(Run([&] { return std::string(form->boxAlert->Label()); }), label);
    // The failure, with libpq's first line, instead of "Ready.".
    EXPECT_TRUE(Status().starts_with("PGRES_FATAL_ERROR: ")) << Status();
    EXPECT_GT(Status().size(), std::string("PGRES_FATAL_ERROR: ").size()) << Status();
    EXPECT_EQ(Status().find('\n'), std::string::npos) << Status();

    // Once the server is back, Connect recovers.
    StartServer();
    Connect();
    EXPECT_EQ(Status(), "Successfully connected.");
    Refresh();
    EXPECT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Top().size(), 1u);
    EXPECT_EQ(Status(), "Ready.");
}
