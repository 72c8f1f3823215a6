// AddBigCLVItems: the alert list loaded from the real server.
#include "Form1Fixture.h"
#include "MainItems.h"

using namespace form1test;
using testdb::Proto;

namespace {

// Fills the tables with two sensors and two signatures, then loads the main window's list through
// the form's own method. A test stores its alerts, calls Connect, sets the boxes and the row limit
// if it needs them, and compares what Load returns. The Connect step matters: without it Load
// gives no rows.
class AlertList : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
        ASSERT_TRUE(db->AddSensor(2));
        ASSERT_TRUE(db->Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (1, 'misc')"));
        // Signature 1 is the one an alert gets when a test names none, as the first test's row
        // shows. Signature 2 has no class.
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES"
                             " (1, 'WEB-MISC /etc/passwd', 1), (2, 'spp_portscan: PORTSCAN DETECTED', NULL)"));
    }

    // Loads the list as Refresh does (emptied first), capturing the output.
    Rows Load(OutputCapture& capture)
    {
        Run([&] {
            // A test may call Load several times on the same list. Without emptying it, rows of an
            // earlier load would be counted again.
            EmptyList(form->clvAlerts);
            form->AddBigCLVItems(form->clvAlerts);
        });
        // Ends the capture once the load is done, so the caller can compare Out and Err with what
        // this load alone printed.
        capture.Stop();
        return Alerts();
    }
    Rows Load()
    {
        OutputCapture capture;
        return Load(capture);
    }
};

} // namespace

TEST_F(AlertList, TcpRowShowsEveryColumn)
{
    ASSERT_TRUE(db->AddAlert({.sid = 2,
                              .cid = 7,
                              .ipSrc = 3232235777,
                              .sport = 1025,
                              .ipDst = 167772161,
                              .dport = 80,
                              .timestamp = "2026-03-01 10:15:00+00"}));
    Connect();
    OutputCapture capture;
    Rows rows = Load(capture);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "WEB-MISC /etc/passwd", "TCP", "192.168.1.1", "1025", "10.0.0.1",
                                                 "80", "2026-03-01 10:15:00+00"}));
    EXPECT_EQ(capture.Err(), "");
    EXPECT_TRUE(capture.Out().starts_with("The SQL was (SELECT")) << capture.Out();
    // A successful load leaves this progress text in the status line; a rejected query replaces it
    // with the result's status.
    EXPECT_EQ(Status(), "Compiling SQL for TCP/IP");
    // The cast gives null if the row is of another class, and the next line stops the test before
    // item is used.
    auto* item = Run([&] { return dynamic_cast<MainItems*>(form->clvAlerts->ItemAt(0)); });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Run([&] { return item->MinHeight(); }), 20.0f);
}

TEST_F(AlertList, RawIcmpAndMixedProtocols)
{
    ASSERT_TRUE(db->AddAlert({.cid = 1, .proto = Proto::TCP, .timestamp = "2026-01-01 10:00:01+00"}));
    ASSERT_TRUE(db->AddAlert(
        {.cid = 2, .proto = Proto::UDP, .sport = 53, .dport = 5353, .timestamp = "2026-01-01 10:00:02+00"}));
    ASSERT_TRUE(db->AddAlert({.cid = 3, .proto = Proto::TCP, .timestamp = "2026-01-01 10:00:03+00"}));
    ASSERT_TRUE(db->AddAlert({.cid = 4, .proto = Proto::ICMP, .timestamp = "2026-01-01 10:00:04+00"}));
    ASSERT_TRUE(db->AddAlert(
        {.cid = 5, .sigId = 2, .proto = Proto::None, .ipSrc = {}, .ipDst = {}, .timestamp = "2026-01-01 10:00:05+00"}));
    // Reuses cid 1 under sensor 2. Event numbers are unique per sensor only, so a join on cid
    // alone would mix this UDP alert with the TCP alert of sensor 1.
    ASSERT_TRUE(db->AddAlert({.sid = 2, .cid = 1, .proto = Proto::UDP, .timestamp = "2026-01-01 10:00:06+00"}));
    Connect();

    // Columns SID, Type, Source, Port, Destination, Port of each row.
    auto brief = [](const Rows& rows) {
        Rows out;
        for (const auto& r : rows)
            out.push_back({r[0], r[2], r[3], r[4], r[5], r[6]});
        return out;
    };

    // The boxes are given in the order TCP, UDP, ICMP, RAW.
    SetBoxes(false, false, false, true);
    EXPECT_EQ(brief(Load()), (Rows{{"1", "RAW", "0.0.0.0", "0", "0.0.0.0", "0"}}));

    SetBoxes(false, false, true, false);
    EXPECT_EQ(brief(Load()), (Rows{{"1", "ICMP", "10.0.0.1", "0", "10.0.0.2", "0"}}));

    // TCP and UDP interleaved by time stamp, newest first, four in all.
    SetBoxes(true, true, false, false);
    SetRows("4");
    EXPECT_EQ(brief(Load()), (Rows{{"2", "UDP", "10.0.0.1", "1024", "10.0.0.2", "80"},
                                   {"1", "TCP", "10.0.0.1", "1024", "10.0.0.2", "80"},
                                   {"1", "UDP", "10.0.0.1", "53", "10.0.0.2", "5353"},
                                   {"1", "TCP", "10.0.0.1", "1024", "10.0.0.2", "80"}}));
    // There are two TCP and two UDP alerts. A limit of 3 on each protocol would still let all four
    // through, so three rows show that the limit applies to the merged list.
    SetRows("3");
    EXPECT_EQ(Load().size(), 3u);

    // Limit 0: no rows and no failure report.
    SetRows("0");
    // A limit of 0 gives a successful result without rows, which must not be taken for a failed
    // SELECT.
    OutputCapture capture;
    EXPECT_EQ(Load(capture), Rows{});
    EXPECT_EQ(capture.Err(), "");
}

TEST_F(AlertList, StoredValuesThatNeedCare)
{
    // A negative address (signed 32-bit storage) and a 10,000-character name.
    std::string longName(10000, 'x');
    // Replaces five characters with five others, so the length stays 10,000.
    longName.replace(0, 5, "long-");
    ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name) VALUES (3, '" + longName + "')"));
    // Source and destination are the same address in its two stored forms, -1062731519 and
    // 3232235777, so both columns must read 192.168.1.1.
    ASSERT_TRUE(db->AddAlert({.cid = 1, .sigId = 3, .ipSrc = -1062731519, .ipDst = 3232235777}));
    Connect();
    SetBoxes(true, false, false, true);
    Rows rows = Load();
    // One alert gives two rows, because with both the TCP and the RAW box checked it is listed
    // under each.
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[1], longName) << "the name is kept whole";
        EXPECT_EQ(row[1].size(), 10000u);
    }
    // Both rows carry the same time stamp, so their order is not relied on and the TCP row is
    // picked by its type.
    const auto& tcp = rows[0][2] == "TCP" ? rows[0] : rows[1];
    EXPECT_EQ(tcp[3], "192.168.1.1");
    EXPECT_EQ(tcp[5], "192.168.1.1");
    EXPECT_TRUE(kit::headless::WaitIdle(form)) << "the window draws the long row";
}

TEST_F(AlertList, NameThatIsNotUtf8IsShownWithoutHarm)
{
    // A UTF8 database would refuse these bytes on insert. Recreating it also drops what SetUp
    // stored, which is why a sensor and signature 1 are added again.
    db->Recreate("SQL_ASCII");
    ASSERT_TRUE(db->AddSensor(1));
    // 0xff and 0xfe never occur in UTF-8, and 0xc3 must be followed by a continuation byte, which
    // the parenthesis is not. In the INSERT the backslashes are doubled so that the server, not
    // the compiler, turns the escapes into bytes.
    const std::string bad = "bad \xff\xfe\xc3( name";
    ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name) VALUES (1, E'bad \\xff\\xfe\\xc3( name')"));
    ASSERT_TRUE(db->AddAlert({}));
    Connect();
    Rows rows = Load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], bad) << "the bytes reach the row unchanged";
    // Waiting until the window is idle gives it the chance to draw the row, so the frame count
    // then shows that it got through drawing these bytes.
    ASSERT_TRUE(kit::headless::WaitIdle(form));
    EXPECT_GT(kit::headless::FrameCount(form), 0);
}

TEST_F(AlertList, NoBoxCheckedSendsNoneAndReportsTheRejection)
{
    ASSERT_TRUE(db->AddAlert({}));
    Connect();
    // With no box checked the composed query text is the word None. It is sent all the same, and
    // the server rejects it as a syntax error.
    SetBoxes(false, false, false, false);
    OutputCapture capture;
    Rows rows = Load(capture);
    EXPECT_EQ(rows, Rows{});
    EXPECT_EQ(capture.Out(), "The SQL was None ok\nThe message was PGRES_FATAL_ERROR ok\n");
    EXPECT_EQ(capture.Err(), "SELECT command failed\n");
    // AddBigCLVItems alone leaves the bare status name here. A whole Refresh ends with the
    // server's first message line added to it.
    EXPECT_EQ(Status(), "PGRES_FATAL_ERROR");
    EXPECT_EQ(Sent(), std::vector<std::string>{"None"});
}

TEST_F(AlertList, NothingRunsWithoutAConnection)
{
    // With an alert stored, the empty list can be put down to the missing connection and not to an
    // empty table.
    ASSERT_TRUE(db->AddAlert({}));
    OutputCapture capture;
    Rows rows = Load(capture);
    EXPECT_EQ(rows, Rows{});
    EXPECT_EQ(capture.Err(), "");
    EXPECT_TRUE(capture.Out().starts_with("The SQL was (SELECT")) << "the query is still composed";
}
