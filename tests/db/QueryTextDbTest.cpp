// The composed query texts run on the real server against small fixtures.
#include "QueryText.h"
#include "SnortDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace alerts;
using testdb::Proto;
using testdb::Rows;

namespace {

// Each test starts from a database holding two sensors and two signatures, adds its own alerts,
// runs a query text composed by the code under test and compares the rows, which come back as
// strings. Where literal rows would not cover enough cases, the test builds a plainer reference
// query over the same data and expects both to give the same result. Time stamps, keys and
// addresses are fixed, so the expected rows are exact.
class QueryTextDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset comes first because the tests expect exact row sets, and an alert left from
        // elsewhere would change counts and limits.
        db.Reset();
        ASSERT_TRUE(db.AddSensor(1));
        ASSERT_TRUE(db.AddSensor(2));
        ASSERT_TRUE(db.Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (5, 'attempted-recon')"));
        // Signature 2 has no class on purpose: the raw branch lists alerts whose signature lacks
        // one. A test that wants a RAW row uses sigId 2, and one that wants none uses signature 1.
        ASSERT_TRUE(db.Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES"
                            " (1, 'WEB-IIS cmd.exe access', 5), (2, 'spp_portscan: PORTSCAN DETECTED', NULL)"));
    }

    // Columns of the alert list that tell the rows apart: sensor, event, type.
    Rows alertKeys(const ProtocolSet& set, int32_t limit)
    {
        // The result is dereferenced directly, so a caller has to pass a set for which a text is
        // composed. The calls here have at least one protocol checked.
        Rows rows = db.Query(*alertListQuery(set, limit));
        for (auto& row : rows) {
            EXPECT_EQ(row.size(), 9u);
            // The three strings are copied into the list before the assignment replaces the row,
            // so the row can be read on both sides. Column 2, the signature name, is dropped.
            row = {row[0], row[1], row[3]};
        }
        return rows;
    }

    testdb::SnortDb db;
};

} // namespace

TEST_F(QueryTextDb, AlertListSelectsCheckedProtocolsNewestFirst)
{
    // One alert per protocol, one minute apart; the raw one has a signature without class.
    ASSERT_TRUE(db.AddAlert({.cid = 1, .proto = Proto::TCP, .timestamp = "2026-01-01 12:01:00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 2, .proto = Proto::UDP, .timestamp = "2026-01-01 12:02:00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 3, .proto = Proto::ICMP, .timestamp = "2026-01-01 12:03:00"}));
    ASSERT_TRUE(db.AddAlert(
        {.cid = 4, .sigId = 2, .proto = Proto::None, .ipSrc = {}, .ipDst = {}, .timestamp = "2026-01-01 12:04:00"}));
    // Reuses event number 1 on another sensor, so the key needs the sensor as well. As the newest
    // alert it has to lead the list although its number is the lowest.
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 1, .proto = Proto::TCP, .timestamp = "2026-01-01 12:05:00"}));

    struct Case {
        ProtocolSet set;
        int32_t limit;
        Rows keys;
    } cases[] = {
        {{.tcp = true}, 100, {{"2", "1", "TCP"}, {"1", "1", "TCP"}}},
        {{.udp = true}, 100, {{"1", "2", "UDP"}}},
        {{.icmp = true}, 100, {{"1", "3", "ICMP"}}},
        {{.raw = true}, 100, {{"1", "4", "RAW"}}},
        {{.udp = true, .raw = true}, 100, {{"1", "4", "RAW"}, {"1", "2", "UDP"}}},
        {{true, true, true, true},
         100,
         {{"2", "1", "TCP"}, {"1", "4", "RAW"}, {"1", "3", "ICMP"}, {"1", "2", "UDP"}, {"1", "1", "TCP"}}},
        {{true, true, true, true}, 2, {{"2", "1", "TCP"}, {"1", "4", "RAW"}}},
        {{true, true, true, true}, 0, {}},
    };
    // The limit counts rows of the merged list, not of each branch: with every protocol and limit
    // 2, only the 12:05 TCP and 12:04 RAW rows remain.
    for (const Case& c : cases)
        EXPECT_EQ(alertKeys(c.set, c.limit), c.keys) << *alertListQuery(c.set, c.limit);
}

TEST_F(QueryTextDb, AlertListWithLimitedBranchesEqualsTheUnlimitedUnion)
{
    // Alerts of every protocol with distinct time stamps (rows of equal time stamps may come
    // in either order), stored out of time order; the ones without a protocol header have
    // the signature without class.
    const Proto protos[] = {Proto::TCP, Proto::UDP, Proto::ICMP, Proto::None};
    // A permutation of 0 to 13. The remainder by 4 picks the protocol, giving four TCP, four UDP,
    // three ICMP and three without a header; 7, for example, becomes event 107 of sensor 2 at
    // 12:00:07 with no protocol.
    const int order[] = {7, 2, 11, 0, 5, 9, 3, 13, 1, 8, 12, 4, 10, 6};
    for (int i : order) {
        Proto proto = protos[i % 4];
        testdb::Alert a{.sid = 1 + i % 2,
                        .cid = 100 + i,
                        .sigId = proto == Proto::None ? 2 : 1,
                        .proto = proto,
                        .sport = 1000 + i,
                        .dport = 2000 + i,
                        .timestamp = "2026-01-01 12:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i)};
        if (proto == Proto::None)
            a.ipSrc = a.ipDst = std::nullopt;
        ASSERT_TRUE(db.AddAlert(a));
    }

    // The same union with no ordering or limit inside its branches.
    auto unlimited = [](const ProtocolSet& set, int32_t limit) {
        // The parenthesis opened before the first branch closes after ORDER BY, so sorting covers
        // the whole union and LIMIT cuts the sorted result.
        std::string text;
        for (Protocol p : kProtocols)
            if (set.has(p))
                text += (text.empty() ? "(" : "\nUNION ") + alertBranch(p);
        return text + "\nORDER BY timestamp DESC) LIMIT " + std::to_string(limit);
    };

    // Runs through the 15 non-empty sets; bits 5, for instance, checks TCP and ICMP. Starting at 1
    // leaves out the empty set, for which the reference would have no branch.
    for (int bits = 1; bits < 16; ++bits) {
        ProtocolSet set{
            .tcp = (bits & 1) != 0, .udp = (bits & 2) != 0, .icmp = (bits & 4) != 0, .raw = (bits & 8) != 0};
        size_t all = db.Query(unlimited(set, 100)).size();
        // The smallest sets, ICMP or raw alone, have three alerts, so limit 1 really cuts
        // something in every round.
        ASSERT_GT(all, 2u) << unlimited(set, 100);
        for (int32_t limit : {0, 1, 3, 100}) {
            std::string text = *alertListQuery(set, limit);
            Rows rows = db.Query(text);
            EXPECT_EQ(rows, db.Query(unlimited(set, limit))) << text;
            // Keeps the comparison above from passing when both queries return too few rows: three
            // alerts must give 0, 1, 3 and 3 rows for the four limits.
            EXPECT_EQ(rows.size(), std::min<size_t>(all, size_t(limit))) << text;
        }
    }
}

TEST_F(QueryTextDb, AlertListColumnsOfEachBranch)
{
    ASSERT_TRUE(db.AddAlert({.cid = 1,
                             .proto = Proto::TCP,
                             .ipSrc = 3232235777,
                             .sport = 1025,
                             .ipDst = 167772161,
                             .dport = 80,
                             .timestamp = "2026-01-01 12:01:00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 2, .proto = Proto::ICMP, .timestamp = "2026-01-01 12:02:00"}));
    ASSERT_TRUE(db.AddAlert(
        {.cid = 3, .sigId = 2, .proto = Proto::None, .ipSrc = {}, .ipDst = {}, .timestamp = "2026-01-01 12:03:00"}));

    Rows rows = db.Query(*alertListQuery({.tcp = true, .icmp = true, .raw = true}, 10));
    ASSERT_EQ(rows.size(), 3u);
    // Missing addresses come back as empty text and missing ports as 0. The last column is
    // compared with itself, which leaves it open here; the check on the TCP row at the end looks
    // at how its time stamp begins.
    EXPECT_EQ(rows[0], (testdb::Row{"1", "3", "spp_portscan: PORTSCAN DETECTED", "RAW", "", "0", "", "0", rows[0][8]}));
    EXPECT_EQ(rows[1], (testdb::Row{"1", "2", "WEB-IIS cmd.exe access", "ICMP", "167772161", "0", "167772162", "0",
                                    rows[1][8]}));
    EXPECT_EQ(rows[2], (testdb::Row{"1", "1", "WEB-IIS cmd.exe access", "TCP", "3232235777", "1025", "167772161", "80",
                                    rows[2][8]}));
    EXPECT_TRUE(rows[2][8].starts_with("2026-01-01 12:01:00")) << rows[2][8];
}

TEST_F(QueryTextDb, TopDetectionsCountsEachAlertOnce)
{
    // Sensors 1 and 2 both use event numbers 1 to 3, from different sources.
    for (int cid = 1; cid <= 3; ++cid) {
        // Both sensors share these event numbers, so matching rows by event number alone would mix
        // the two sources and inflate their counts.
        ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = cid, .ipSrc = 3232235777}));
        ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = cid, .ipSrc = 167772161}));
    }
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 4, .ipSrc = 167772161}));

    EXPECT_EQ(db.Query(topDetectionsQuery(100)), (Rows{{"167772161", "4"}, {"3232235777", "3"}}));
    EXPECT_EQ(db.Query(topDetectionsQuery(1)), (Rows{{"167772161", "4"}}));
    EXPECT_EQ(db.Query(topDetectionsQuery(0)), Rows{});
}

TEST_F(QueryTextDb, HourlyCountsNewestHoursFirst)
{
    // The 23h row belongs to the earlier date and must come last, which fails if rows are sorted
    // by hour before date. Hours without alerts, such as 10h to 12h, get no row.
    const char* stamps[] = {
        "2026-01-01 23:10:00", "2026-01-01 23:50:00",                        // yesterday 23h: 2
        "2026-01-02 00:05:00",                                               // midnight: 1
        "2026-01-02 09:00:00", "2026-01-02 09:30:00", "2026-01-02 09:59:59", // 9h: 3
        "2026-01-02 13:00:00",                                               // 13h: 1
    };
    int cid = 0;
    for (const char* ts : stamps)
        ASSERT_TRUE(db.AddAlert({.cid = ++cid, .timestamp = ts}));

    EXPECT_EQ(
        db.Query(hourlyQuery(100)),
        (Rows{
            {"13", "1", "2026-01-02"}, {"9", "3", "2026-01-02"}, {"0", "1", "2026-01-02"}, {"23", "2", "2026-01-01"}}));
    EXPECT_EQ(db.Query(hourlyQuery(2)).size(), 2u);
}

TEST_F(QueryTextDb, HourlyWalkGivesTheRowsOfTheGroupingForEveryLimit)
{
    // The grouping of the whole table that the walk replaces.
    auto grouped = [](int32_t limit) {
        return "(SELECT date_part('hour', timestamp) AS theHour, count(*) AS alerts, date(timestamp) AS theDate "
               "FROM event GROUP BY 1, 3 ORDER BY 3 DESC, 1 DESC) LIMIT " +
               std::to_string(limit);
    };
    // Hours with gaps between them, equal time stamps, a day boundary, and the night the clocks go
    // back in Berlin (the hour 02 of 25 October 2026 lasts two hours there).
    const char* stamps[] = {
        "2026-10-24 21:59:59.5+00", "2026-10-24 22:00:00+00", "2026-10-24 22:00:00+00",        "2026-10-24 23:30:00+00",
        "2026-10-25 00:10:00+00",   "2026-10-25 00:59:00+00", "2026-10-25 01:00:00+00",        "2026-10-25 01:20:00+00",
        "2026-10-25 02:00:00+00",   "2026-10-25 05:00:00+00", "2026-10-25 05:00:00.000001+00",
    };
    int cid = 0;
    for (const char* ts : stamps)
        ASSERT_TRUE(db.AddAlert({.cid = ++cid, .timestamp = ts}));
    // The zone decides which hour an instant falls in. In Berlin the four stamps from 00:10 to
    // 01:20 UTC all fall in hour 2 and must form one row; the half-hour offsets of Kolkata and St.
    // John's split UTC hours between two local ones.
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns"}) {
        ASSERT_TRUE(db.Exec(std::string("SET TimeZone = '") + zone + "'"));
        for (int32_t limit : {0, 1, 3, 5, 6, 100, 2147483647}) {
            // The walk gives at most five rows however large the limit, so the reference is capped
            // too. In UTC the stamps fill seven hours, and limit 100 leaves out the oldest two,
            // 22h and 21h of 24 October.
            Rows want = db.Query(grouped(std::min(limit, 5)));
            EXPECT_EQ(db.Query(hourlyQuery(limit)), want) << zone << " " << limit;
        }
    }
    // No alerts: no rows.
    ASSERT_TRUE(db.Exec("DELETE FROM event"));
    EXPECT_EQ(db.Query(hourlyQuery(5)), Rows{});
}

TEST_F(QueryTextDb, AlertListOrdersEqualTimeStampsByKeyAndTypeAsTheUnionHasThem)
{
    // Four alerts at one instant on two sensors; event 2 of sensor 1 has a signature without class,
    // so the raw branch lists it beside its TCP row.
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 1, .proto = Proto::TCP, .timestamp = "2026-01-01 12:00:00+00"}));
    ASSERT_TRUE(
        db.AddAlert({.sid = 1, .cid = 2, .sigId = 2, .proto = Proto::TCP, .timestamp = "2026-01-01 12:00:00+00"}));
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 1, .proto = Proto::UDP, .timestamp = "2026-01-01 12:00:00+00"}));
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 2, .proto = Proto::TCP, .timestamp = "2026-01-01 12:00:00+00"}));
    const ProtocolSet all{true, true, true, true};
    EXPECT_EQ(alertKeys(all, 100),
              (Rows{{"2", "2", "TCP"}, {"2", "1", "UDP"}, {"1", "2", "RAW"}, {"1", "2", "TCP"}, {"1", "1", "TCP"}}));
    // This limit falls between the two rows of one alert: RAW sorts before TCP, so the RAW row
    // stays and its TCP row is cut.
    EXPECT_EQ(alertKeys(all, 3), (Rows{{"2", "2", "TCP"}, {"2", "1", "UDP"}, {"1", "2", "RAW"}}));
    // The same rows as UNION gives.
    std::string text;
    for (Protocol p : kProtocols)
        text += (text.empty() ? "" : "\nUNION ") + alertBranch(p);
    EXPECT_EQ(db.Query(*alertListQuery(all, 100)),
              db.Query("SELECT * FROM (" + text + ") u ORDER BY timestamp DESC, sid DESC, cid DESC, type"));
}

TEST_F(QueryTextDb, TopDetectionsOrdersEqualCountsByAddress)
{
    int cid = 0;
    // Sources are stored out of address order, so the ascending order among the three single
    // counts has to come from the query. Limit 2 then cuts inside that tie and must keep 10.
    for (int64_t source : {30, 10, 40, 20, 20})
        ASSERT_TRUE(db.AddAlert({.cid = ++cid, .ipSrc = source}));
    EXPECT_EQ(db.Query(topDetectionsQuery(100)), (Rows{{"20", "2"}, {"10", "1"}, {"30", "1"}, {"40", "1"}}));
    EXPECT_EQ(db.Query(topDetectionsQuery(2)), (Rows{{"20", "2"}, {"10", "1"}}));
    EXPECT_EQ(db.Query(topDetectionsQuery()), db.Query(topDetectionsQuery(100)));
}
