// buildSQL on the main window: what it returns, the status line it leaves and
// what it prints, for the protocol boxes and row-limit texts; every composed
// text also runs on the server.
#include "Form1Fixture.h"

using namespace form1test;

namespace {

// Drives form->buildSQL through Build, which sets the protocol boxes, passes a query kind and a
// limit text, and hands back the query, the status text and the printed output together. Kind 2 is
// the alert list and follows the boxes, 0 and 1 are the hourly and top counts, and other values
// give "None". Real query texts are then run on the server, and their row counts are compared with
// what the three alerts stored by SetUp should yield.
struct Boxes {
    bool tcp, udp, icmp, raw;
};

class QueryBuilder : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
        ASSERT_TRUE(db->Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (1, 'misc')"));
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES"
                             " (1, 'classified', 1), (2, 'portscan', NULL)"));
        // One alert of each protocol; the ICMP one's signature has no class, so
        // the raw branch shows it too.
        ASSERT_TRUE(db->AddAlert({.cid = 1, .proto = testdb::Proto::TCP, .timestamp = "2026-01-01 10:00:00"}));
        // The alerts lie in three different hours, 10, 11 and 12, so the hourly query returns 3
        // rows.
        ASSERT_TRUE(db->AddAlert({.cid = 2, .proto = testdb::Proto::UDP, .timestamp = "2026-01-01 11:00:00"}));
        ASSERT_TRUE(
            db->AddAlert({.cid = 3, .sigId = 2, .proto = testdb::Proto::ICMP, .timestamp = "2026-01-01 12:00:00"}));
    }

    // An empty sql means the limit was refused, while the text "None" is a value and means there
    // was nothing to query.
    struct Outcome {
        std::optional<std::string> sql;
        std::string status;
        std::string out;
    };

    Outcome Build(int32 kind, Boxes b, const char* limit)
    {
        SetBoxes(b.tcp, b.udp, b.icmp, b.raw);
        // A marker: a status that still reads "before" afterwards shows that buildSQL left the
        // line alone.
        Run([&] { form->tvStatus->SetText("before"); });
        OutputCapture capture;
        auto sql = Run([&] { return form->buildSQL(kind, limit); });
        // Stop joins the reader thread, so the text is complete before Out() is read.
        capture.Stop();
        return {sql, Status(), capture.Out()};
    }
};

} // namespace

TEST_F(QueryBuilder, AlertListOverBoxesAndRowLimits)
{
    // The status names the last checked box in the order TCP, UDP, ICMP, raw, even when the limit
    // is refused. "0" is a valid limit that gives a query without rows, while 2147483648 is one
    // above the largest signed 32-bit number and gives no query.
    struct Case {
        Boxes boxes;
        const char* limit;
        const char* status;
        int rows; // -1: no query text
    } cases[] = {
        {{true, false, false, false}, "100", "Compiling SQL for TCP/IP", 1},
        {{false, false, false, true}, " 25 ", "Compiling SQL for Portscans (raw)", 1},
        {{false, true, false, true}, "100", "Compiling SQL for Portscans (raw)", 2},
        {{false, true, false, true}, "0", "Compiling SQL for Portscans (raw)", 0},
        {{true, true, true, true}, "100", "Compiling SQL for Portscans (raw)", 4},
        {{true, true, true, false}, "2", "Compiling SQL for ICMP", 2},
        {{true, false, false, false}, "", "Compiling SQL for TCP/IP", -1},
        {{true, false, false, false}, "abc", "Compiling SQL for TCP/IP", -1},
        {{false, true, false, false}, "1 2", "Compiling SQL for UDP", -1},
        {{true, true, false, false}, "-3", "Compiling SQL for UDP", -1},
        {{true, false, false, true}, "2147483648", "Compiling SQL for Portscans (raw)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("limit '") + c.limit + "', status " + c.status);
        Outcome o = Build(2, c.boxes, c.limit);
        EXPECT_EQ(o.status, c.status);
        if (c.rows < 0) {
            EXPECT_EQ(o.sql, std::nullopt);
            EXPECT_EQ(o.out, "") << "nothing is printed for an invalid limit";
            continue;
        }
        ASSERT_TRUE(o.sql.has_value());
        EXPECT_EQ(o.out, "The SQL was " + *o.sql + " ok\n");
        // With all four boxes the ICMP alert comes back twice, as ICMP and as raw, hence 4 rows
        // from three alerts.
        EXPECT_EQ(db->Query(*o.sql).size(), size_t(c.rows)) << *o.sql;
    }
}

TEST_F(QueryBuilder, NoBoxCheckedGivesNoneWhateverTheLimit)
{
    // The last two limits are refused once a box is checked; here they must not change the answer.
    for (const char* limit : {"100", "abc", ""}) {
        Outcome o = Build(2, {false, false, false, false}, limit);
        EXPECT_EQ(o.sql, std::optional<std::string>("None")) << limit;
        EXPECT_EQ(o.status, "Nothing Selected.");
        EXPECT_EQ(o.out, "The SQL was None ok\n");
    }
}

TEST_F(QueryBuilder, HourlyAndTopDetectionsKinds)
{
    struct Case {
        int32 kind;
        const char* limit;
        const char* status;
        int rows; // -1: no query text
    } cases[] = {
        {0, "100", "Compiling SQL for Hourly Detections", 3},  {0, " 2 ", "Compiling SQL for Hourly Detections", 2},
        {0, "abc", "Compiling SQL for Hourly Detections", -1}, {1, "100", "Compiling SQL for Top Detections", 1},
        {1, "0", "Compiling SQL for Top Detections", 0},       {1, "-3", "Compiling SQL for Top Detections", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " '" + c.limit + "'");
        // Only TCP is checked, yet kind 0 still finds all three hours, so the hourly query does
        // not follow the boxes.
        Outcome o = Build(c.kind, {true, false, false, false}, c.limit);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, "");
        if (c.rows < 0) {
            EXPECT_EQ(o.sql, std::nullopt);
            continue;
        }
        ASSERT_TRUE(o.sql.has_value());
        EXPECT_EQ(db->Query(*o.sql).size(), size_t(c.rows)) << *o.sql;
    }
}

TEST_F(QueryBuilder, OtherKindsGiveNoneSilently)
{
    for (int32 kind : {-1, 3, 99}) {
        Outcome o = Build(kind, {true, false, false, false}, "100");
        EXPECT_EQ(o.sql, std::optional<std::string>("None"));
        EXPECT_EQ(o.status, "before");
        EXPECT_EQ(o.out, "");
    }
}
