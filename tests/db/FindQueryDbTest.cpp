// The statement of a search on the real server: each criterion and their
// combinations, both storage forms of an address, the edges of networks, ports,
// protocol boxes and times, the limit, and the session's time zone.
#include "FindCriteria.h"
#include "FindQuery.h"
#include "FindStatus.h"
#include "QueryText.h"
#include "SnortDb.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

using namespace alerts;
using testdb::Proto;

namespace {

using Keys = std::vector<std::string>; // "sid:cid" of each row, in order

constexpr int64_t kSigned = int64_t(1) << 32; // an older writer's form is 2^32 less

// Runs the search's statement straight through libpq, without the plan or the window, so a failure
// here points to the statement or to the reading of its rows. The tests change the time zone on
// the same connection that find uses, and so see its effect.
class FindQueryDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Reset();
        ASSERT_TRUE(db.AddSensor(1, "dmz-1"));
        ASSERT_TRUE(db.AddSensor(2, "core-2"));
        ASSERT_TRUE(db.Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (5, 'attempted-recon')"));
        // Signature 5 is there to trap wildcards: if % and _ were not escaped, the search for
        // "100% a_b" would also match "1000 axb". It also shares rule number 1002 with signature 1
        // under another generator.
        ASSERT_TRUE(db.Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_sid, sig_gid) VALUES"
                            " (1, 'WEB-IIS cmd.exe access', 5, 1002, 1),"
                            " (2, 'spp_portscan: PORTSCAN DETECTED', NULL, 1, 100),"
                            " (3, 'DNS zone transfer attempt', 5, 255, 1),"
                            " (4, 'ICMP PING 100% a_b', 5, 384, 1),"
                            " (5, 'ICMP PING 1000 axb', 5, 1002, 3)"));
    }

    // Runs the search of the fields; the rows' keys, newest first.
    // A found row's texts as the list shows them (the host name last).
    using Texts = std::vector<std::string>;

    // Takes the fields the whole way: reader, statement, server, row reader. A failure is recorded
    // and gives no keys, so a case that expects none still fails. Texts are appended to `rows`
    // when it is given, so the caller should pass an empty vector.
    Keys find(const FindFields& fields, std::vector<Texts>* rows = nullptr)
    {
        auto read = readFindFields(fields);
        if (auto* e = std::get_if<FindError>(&read)) {
            ADD_FAILURE() << e->text;
            return {};
        }
        FindStatement st = findStatement(std::get<FindCriteria>(read));
        // Holds pointers into st.params, so st must stay alive and unchanged until PQexecParams
        // has returned.
        std::vector<const char*> values;
        for (const std::string& p : st.params)
            values.push_back(p.c_str());
        // No types are given, so the server works them out from the statement. Without lengths and
        // formats each value is read as text that ends in a zero byte, and the final 0 asks for
        // the results as text too.
        PGresult* r = PQexecParams(db.Connection(), st.sql.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        Keys keys;
        // There is no early return here: PQclear below has to free the result of a failed
        // statement as well.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << PQresultErrorMessage(r) << st.sql;
        } else {
            EXPECT_EQ(PQnfields(r), kFindResultColumns);
            for (int row = 0; row < PQntuples(r); ++row) {
                // The pointers lead into the result's own memory and end with PQclear. Whatever is
                // kept is therefore copied into strings inside the loop.
                const char* v[kAlertRowFields];
                for (int f = 0; f < int(kAlertRowFields); ++f)
                    v[f] = PQgetvalue(r, row, f);
                AlertRowTexts found;
                readAlertRow(v, &found);
                keys.push_back(std::to_string(found.key.sensor) + ":" + std::to_string(found.key.event));
                if (rows) {
                    // The host name is added after the texts of the list, so it has index 8,
                    // behind the time stamp at index 7.
                    Texts& texts = rows->emplace_back(std::begin(found.texts), std::end(found.texts));
                    texts.push_back(PQgetvalue(r, row, kFindHostColumn));
                }
            }
        }
        PQclear(r);
        return keys;
    }

    testdb::SnortDb db;
};

// A fixture of one alert per case, a minute apart (cid n at 12:0n UTC).
void addMixedAlerts(testdb::SnortDb& db)
{
    struct {
        int sid;
        int cid;
        int sig;
        Proto proto;
        std::optional<int64_t> src, dst;
        int sport, dport;
    } alerts[] = {
        {1, 1, 1, Proto::TCP, 3232235777, 167772161, 40000, 80},             // 192.168.1.1 -> 10.0.0.1
        {1, 2, 1, Proto::TCP, 3232235777 - kSigned, 167772161, 40001, 8080}, // the same source, signed form
        {1, 3, 3, Proto::UDP, 3232236031, 167772162, 53, 33000},             // 192.168.1.255, port 53 as source
        {2, 4, 3, Proto::UDP, 3232235776, 167772162, 33001, 53},             // 192.168.1.0
        {2, 5, 4, Proto::ICMP, 3232235775 - kSigned, 167772163, 0, 0},       // 192.168.0.255, signed
        {2, 6, 2, Proto::None, std::nullopt, std::nullopt, 0, 0},            // no IP header
        {1, 7, 2, Proto::None, 3232236032, 167772163, 0, 0},                 // 192.168.2.0, IP only (proto 47 and such)
        {1, 8, 5, Proto::TCP, 4294967295, 0, 80, 3306},                      // 255.255.255.255 -> 0.0.0.0
    };
    // The time follows from the cid: 5 gives "2026-01-01 12:05:00+00". A higher cid is thus newer,
    // and the expected keys count down from 1:8 to 1:1.
    for (const auto& a : alerts) {
        char time[32];
        std::snprintf(time, sizeof time, "2026-01-01 12:%02d:00+00", a.cid);
        // A failed ASSERT_TRUE leaves only this function. The calling test goes on with the alerts
        // added so far.
        ASSERT_TRUE(db.AddAlert({.sid = a.sid,
                                 .cid = a.cid,
                                 .sigId = a.sig,
                                 .proto = a.proto,
                                 .ipSrc = a.src,
                                 .sport = a.sport,
                                 .ipDst = a.dst,
                                 .dport = a.dport,
                                 .timestamp = time}));
    }
}

} // namespace

TEST_F(FindQueryDb, EachCriterionAndCombinations)
{
    addMixedAlerts(db);
    struct Case {
        const char* what;
        FindFields fields;
        Keys keys;
    } cases[] = {
        {"nothing restricts", {}, {"1:8", "1:7", "2:6", "2:5", "2:4", "1:3", "1:2", "1:1"}},
        {"signature part, any case", {.signature = "web-iis CMD"}, {"1:2", "1:1"}},
        {"% and _ match themselves", {.signature = "100% a_b"}, {"2:5"}},
        {"_ is not a wildcard", {.signature = "1_00"}, {}},
        {"rule number", {.signature = "sid:1002"}, {"1:8", "1:2", "1:1"}},
        {"generator and rule", {.signature = "sid:3:1002"}, {"1:8"}},
        {"source address, both forms", {.source = "192.168.1.1"}, {"1:2", "1:1"}},
        {"source /24: first and last address in, neighbours out",
         {.source = "192.168.1.0/24"},
         {"2:4", "1:3", "1:2", "1:1"}},
        {"/32 of the last address", {.source = "255.255.255.255/32"}, {"1:8"}},
        {"/0: every alert with an IP header",
         {.source = "0.0.0.0/0"},
         {"1:8", "1:7", "2:5", "2:4", "1:3", "1:2", "1:1"}},
        {"signed form of an upper-half address", {.source = "192.168.0.255"}, {"2:5"}},
        {"destination", {.destination = "10.0.0.2"}, {"2:4", "1:3"}},
        {"destination network", {.destination = "10.0.0.0/30"}, {"1:7", "2:5", "2:4", "1:3", "1:2", "1:1"}},
        {"TCP destination port", {.port = "80"}, {"1:8", "1:1"}},
        {"TCP port on either side", {.port = "3306"}, {"1:8"}},
        {"UDP port as source and as destination", {.port = "53"}, {"2:4", "1:3"}},
        {"port 0 is not ICMP's", {.port = "0"}, {}},
        {"sensor by host name", {.sensor = "core-2"}, {"2:6", "2:5", "2:4"}},
        {"sensor by number", {.sensor = "2"}, {"2:6", "2:5", "2:4"}},
        {"host name is exact", {.sensor = "CORE-2"}, {}},
        {"From inclusive", {.from = "2026-01-01 12:07"}, {"1:8", "1:7"}},
        {"To exclusive", {.to = "2026-01-01 12:02:00"}, {"1:1"}},
        {"From and To", {.from = "2026-01-01 12:03", .to = "2026-01-01 12:05"}, {"2:4", "1:3"}},
        {"To a day", {.to = "2026-01-01"}, {}},
        {"From a day", {.from = "2026-01-01"}, {"1:8", "1:7", "2:6", "2:5", "2:4", "1:3", "1:2", "1:1"}},
        {"three criteria", {.signature = "sid:1002", .source = "192.168.1.0/24", .port = "8080"}, {"1:2"}},
        {"source and sensor", {.source = "192.168.1.0/24", .sensor = "dmz-1"}, {"1:3", "1:2", "1:1"}},
        {"no match", {.signature = "no such signature"}, {}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows all the criteria that fail.
    for (const Case& c : cases)
        EXPECT_EQ(find(c.fields), c.keys) << c.what;
}

TEST_F(FindQueryDb, ProtocolBoxesSelectWhatTheMainListsBoxesSelect)
{
    addMixedAlerts(db);
    // Sets the boxes and leaves the other fields as they are by default, so nothing else restricts
    // the search.
    auto boxes = [](bool tcp, bool udp, bool icmp, bool other) {
        FindFields f;
        f.protocols = {tcp, udp, icmp, other};
        return f;
    };
    EXPECT_EQ(find(boxes(true, false, false, false)), (Keys{"1:8", "1:2", "1:1"}));
    EXPECT_EQ(find(boxes(false, true, false, false)), (Keys{"2:4", "1:3"}));
    EXPECT_EQ(find(boxes(false, false, true, false)), (Keys{"2:5"}));
    // This box goes by the absence of the three headers, so it takes both 1:7, which has
    // addresses, and 2:6, which has none.
    EXPECT_EQ(find(boxes(false, false, false, true)), (Keys{"1:7", "2:6"})); // no TCP, UDP or ICMP header
    EXPECT_EQ(find(boxes(false, true, true, false)), (Keys{"2:5", "2:4", "1:3"}));

    // TCP, UDP and ICMP are the main list's branches of those boxes.
    struct {
        ProtocolSet main;
        FindFields find;
    } same[] = {{{.tcp = true}, boxes(true, false, false, false)},
                {{.udp = true}, boxes(false, true, false, false)},
                {{.icmp = true}, boxes(false, false, true, false)}};
    // The limit of 100 is far above the eight alerts, so the main list is not cut and the two
    // lists can be compared whole, order included.
    for (const auto& s : same) {
        Keys mainKeys;
        for (const auto& row : db.Query(*alertListQuery(s.main, 100)))
            mainKeys.push_back(row[0] + ":" + row[1]);
        EXPECT_EQ(find(s.find), mainKeys);
    }

    // The rows carry the main list's texts, and the sensor's host name.
    std::vector<Texts> rows;
    // With all four boxes every alert is found, so rows[n] is the alert with cid 8 - n: rows[6] is
    // 1:2 and rows[2] is 2:6.
    find(boxes(true, true, true, true), &rows);
    ASSERT_EQ(rows.size(), 8u);
    // This source is stored in the signed form and must still be shown as 192.168.1.1.
    EXPECT_EQ(rows[6], (Texts{"1", "WEB-IIS cmd.exe access", "TCP", "192.168.1.1", "40001", "10.0.0.1", "8080",
                              "2026-01-01 12:02:00+00", "dmz-1"}));
    EXPECT_EQ(rows[2], (Texts{"2", "spp_portscan: PORTSCAN DETECTED", "RAW", "0.0.0.0", "0", "0.0.0.0", "0",
                              "2026-01-01 12:06:00+00", "core-2"}));
    EXPECT_EQ(rows[3][2], "ICMP");
    EXPECT_EQ(rows[4][2], "UDP");
    EXPECT_EQ(rows[1][2], "RAW");
    EXPECT_EQ(rows[1][3], "192.168.2.0");
}

TEST_F(FindQueryDb, TheLimitAndThereAreMore)
{
    addMixedAlerts(db);
    FindFields f;
    f.sensor = "dmz-1"; // five alerts
    struct Case {
        const char* limit;
        // The limit plus one, as far as there are alerts: limit 1 fetches 2 rows, limit 4 fetches
        // 5, and limit 5 finds no sixth.
        size_t rows;
        const char* line;
    } cases[] = {
        {"1", 2, "the newest alert (there are more: narrow the search or raise the limit)"},
        {"4", 5, "the newest 4 alerts (there are more: narrow the search or raise the limit)"},
        {"5", 5, "5 alerts in 3 ms"},
        {"", 5, "5 alerts in 3 ms"},
    };
    for (const Case& c : cases) {
        f.limit = c.limit;
        Keys keys = find(f);
        EXPECT_EQ(keys.size(), c.rows) << c.limit;
        // Limits 4 and 5 both fetch five rows, so the line can tell them apart only by the limit:
        // 5 rows against 4 mean there are more, against 5 that these are all. Read back from the
        // fields, the empty text gives the default limit.
        int32_t limit = std::get<FindCriteria>(readFindFields(f)).limit;
        EXPECT_EQ(findResultLine(static_cast<int64_t>(keys.size()), limit, 3), c.line);
        EXPECT_EQ(keys.front(), "1:8"); // the newest come first whatever the limit
    }
    f.sensor = "nobody";
    // With no rows the line gives neither a limit nor a time, whatever is passed for them.
    EXPECT_EQ(findResultLine(static_cast<int64_t>(find(f).size()), 1000, 3), "No alerts match.");
}

TEST_F(FindQueryDb, TimesAreReadInTheSessionsTimeZone)
{
    ASSERT_TRUE(db.AddAlert({.cid = 1, .timestamp = "2026-01-01 12:00:00+00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 2, .timestamp = "2026-03-29 00:45:00+00"})); // 01:45 CET
    ASSERT_TRUE(db.AddAlert({.cid = 3, .timestamp = "2026-03-29 01:15:00+00"})); // 03:15 CEST

    FindFields at13;
    at13.from = "2026-01-01 13:00";
    at13.to = "2026-01-02";
    EXPECT_EQ(find(at13), Keys{}); // 13:00 UTC is after the alert
    // Holds for this connection until the RESET at the end. The fields of the search stay the
    // same, so the changed result comes from the zone alone.
    ASSERT_TRUE(db.Exec("SET TimeZone = 'Europe/Berlin'"));
    EXPECT_EQ(find(at13), Keys{"1:1"}); // 13:00 in Berlin is 12:00 UTC
    std::vector<Texts> rows;
    find(at13, &rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "2026-01-01 13:00:00+01"); // shown in the session's zone as the main list does

    // 02:30 does not exist on the day Berlin moves its clocks on: the server decides what it
    // means, and the search takes the server's reading.
    FindFields gap;
    gap.from = "2026-03-29 02:30";
    // The server answers "t" or "f". Asking it keeps the test from fixing a rule for a time that
    // does not exist.
    std::string reading = db.Value("SELECT '2026-03-29 02:30'::timestamptz < '2026-03-29 01:15:00+00'");
    EXPECT_EQ(find(gap), reading == "t" ? Keys{"1:3"} : Keys{});
    FindFields before;
    // The bound lies between the two alerts of that morning: 00:45 UTC is before it, 01:15 UTC
    // after it.
    before.to = "2026-03-29 02:00"; // 02:00 CET = 01:00 UTC
    EXPECT_EQ(find(before), (Keys{"1:2", "1:1"}));
    ASSERT_TRUE(db.Exec("RESET TimeZone"));
}

TEST_F(FindQueryDb, AClockTimeIsOfTodayInTheSessionsZone)
{
    ASSERT_TRUE(db.Exec("SET TimeZone = 'Pacific/Kiritimati'")); // UTC+14: its today is rarely the server's
    // Written in SQL because the times depend on the server's clock. Midnight of the session's day
    // has to fall between the two alerts, and three days are enough for that at any hour.
    ASSERT_TRUE(db.Exec("INSERT INTO event (sid, cid, signature, timestamp) VALUES"
                        " (1, 1, 1, now()), (1, 2, 1, now() - interval '3 days')"));
    FindFields today;
    today.from = "00:00";
    EXPECT_EQ(find(today), Keys{"1:1"});
    // The same bound as the server reads the session's midnight.
    std::string midnight = db.Value("SELECT count(*) FROM event WHERE timestamp >= current_date::timestamptz");
    // Shows that the server's own midnight separates the two alerts as well, so the search and the
    // server agree on where today begins.
    EXPECT_EQ(midnight, "1");
    ASSERT_TRUE(db.Exec("RESET TimeZone"));
}

TEST_F(FindQueryDb, AnAlertWhoseSignatureRowIsMissingIsFoundAndNamedByItsNumber)
{
    addMixedAlerts(db);
    // At 12:09 it is newer than the eight mixed alerts, so it has to be the first key wherever it
    // is found.
    ASSERT_TRUE(db.AddAlert({.cid = 9, .sigId = 77, .timestamp = "2026-01-01 12:09:00+00"}));
    std::vector<Texts> rows;
    EXPECT_EQ(find({}, &rows).front(), "1:9") << "an empty search restricts nothing";
    EXPECT_EQ(rows.front()[1], "unknown signature 77");
    EXPECT_EQ(find({.sensor = "dmz-1"}).front(), "1:9");
    // A criterion on the signature cannot hold for it.
    EXPECT_EQ(find({.signature = "unknown"}), Keys{});
}
