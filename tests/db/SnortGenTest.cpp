// snortgen loads exactly the alerts it is asked for, consistent across the tables and the
// same for the same seed.
#include <SnortDb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs snortgen as a separate process and checks its exit status, its printed text and the rows it
// leaves in the database. RunSnortgen starts the program through a shell and waits for its end,
// after which the fixture's db queries what was loaded. SetUp resets the database before each
// test, so the counts can be exact. A load adds to what is there, so tests that compare separate
// loads call Reset between them. kArgs is the load that several tests share, and kDigest reduces a
// load to one hash.
struct RunResult {
    // The program's exit code, or -1 when the pipe could not be opened or the process did not exit
    // normally.
    int status;
    // Standard output and standard error together, in the order in which they reached the pipe.
    std::string output;
};

// The arguments are one string that the shell splits, so a value with a space, such as a date and
// time, needs its own single quotes inside args.
RunResult RunSnortgen(const std::string& args)
{
    // popen passes on standard output alone; the redirection adds standard error, so messages are
    // found whichever stream they are written to.
    std::string command = std::string(SNORTGEN_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "popen failed"};
    std::string output;
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop. Reading everything before
    // pclose matters: a program with much to print would otherwise block on a full pipe or be cut
    // off.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose returns a wait status, not the exit code: WEXITSTATUS takes the code out, and is
    // meaningful only if WIFEXITED holds.
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// What the alerts of a load are, in a form that two loads can be compared by.
constexpr const char* kDigest =
    "SELECT md5(string_agg(concat_ws(',', e.sid, e.cid, s.sig_name, e.timestamp, i.ip_src, i.ip_dst, i.ip_proto,"
    " t.tcp_sport, t.tcp_dport, u.udp_sport, u.udp_dport, c.icmp_type), ';' ORDER BY e.sid, e.cid))"
    " FROM event e JOIN signature s ON s.sig_id = e.signature JOIN iphdr i USING (sid, cid)"
    " LEFT JOIN tcphdr t USING (sid, cid) LEFT JOIN udphdr u USING (sid, cid) LEFT JOIN icmphdr c USING (sid, cid)";

// Tests append further options to this string and rely on a later option replacing an earlier one,
// as in kArgs + " --seed 8".
const std::string kArgs =
    "--alerts 3000 --sensors 3 --mix 50/25/15/10 --no-class 20 --span 2d --end '2026-03-01 00:00:00' --seed 7 --quiet";

class SnortGenTest : public ::testing::Test {
protected:
    void SetUp() override { db.Reset(); }
    testdb::SnortDb db;
};

TEST_F(SnortGenTest, LoadsExactlyTheMixAskedFor)
{
    // The same load as kArgs but without --quiet, because the printed summary is checked too.
    RunResult r = RunSnortgen("--alerts 3000 --sensors 3 --mix 50/25/15/10 --no-class 20 --span 2d"
                              " --end '2026-03-01 00:00:00' --seed 7");
    ASSERT_EQ(r.status, 0) << r.output;
    // The mix is in percent of 3000 alerts: 50 gives 1500, 25 gives 750, 15 gives 450 and 10 gives
    // 300. The 20 percent without a class are 600, counted across all protocols.
    EXPECT_THAT(r.output, HasSubstr("TCP 1500\nUDP 750\nICMP 450\nraw 300\nwithout class 600\n"));

    EXPECT_THAT(
        db.Query("SELECT (SELECT count(*) FROM event), (SELECT count(*) FROM iphdr),"
                 " (SELECT count(*) FROM tcphdr), (SELECT count(*) FROM udphdr), (SELECT count(*) FROM icmphdr),"
                 " (SELECT count(*) FROM event e JOIN signature s ON s.sig_id = e.signature"
                 "  WHERE s.sig_class_id IS NULL)"),
        ElementsAre(ElementsAre("3000", "3000", "1500", "750", "450", "600")));
    // Each header row belongs to an IP header of its protocol; raw alerts have none of them.
    EXPECT_THAT(db.Query("SELECT i.ip_proto IN (6, 17, 1), count(*) FROM iphdr i"
                         " LEFT JOIN tcphdr t USING (sid, cid) LEFT JOIN udphdr u USING (sid, cid)"
                         " LEFT JOIN icmphdr c USING (sid, cid)"
                         " WHERE (t.cid IS NOT NULL AND i.ip_proto = 6) OR (u.cid IS NOT NULL AND i.ip_proto = 17)"
                         "    OR (c.cid IS NOT NULL AND i.ip_proto = 1)"
                         "    OR (t.cid IS NULL AND u.cid IS NULL AND c.cid IS NULL AND i.ip_proto NOT IN (6, 17, 1))"
                         " GROUP BY 1 ORDER BY 1"),
                ElementsAre(ElementsAre("f", "300"), ElementsAre("t", "2700")));
    // Every event has a signature; classes exist for those that name one.
    EXPECT_EQ(db.Value("SELECT count(*) FROM event e LEFT JOIN signature s ON s.sig_id = e.signature"
                       " LEFT JOIN sig_class c ON c.sig_class_id = s.sig_class_id"
                       " WHERE s.sig_id IS NULL OR (s.sig_class_id IS NOT NULL AND c.sig_class_id IS NULL)"),
              "0");
    // Within the span, and each sensor numbers its events 1, 2, 3 ... in time order.
    EXPECT_THAT(db.Query("SELECT min(timestamp) >= '2026-02-27 00:00:00+00', max(timestamp) <= '2026-03-01 00:00:00+00'"
                         " FROM event"),
                ElementsAre(ElementsAre("t", "t")));
    // For each sensor, n distinct positive numbers whose largest is n can only be 1 to n, so
    // comparing count with max rules out gaps. lag fetches the time of the event before, which is
    // NULL for a sensor's first event and must not count as out of order.
    EXPECT_THAT(db.Query("SELECT count(DISTINCT sid), bool_and(n = max_cid), bool_and(ordered) FROM ("
                         "  SELECT sid, count(*) AS n, max(cid) AS max_cid,"
                         "         bool_and(timestamp >= prev OR prev IS NULL) AS ordered FROM ("
                         "    SELECT sid, cid, timestamp, lag(timestamp) OVER (PARTITION BY sid ORDER BY cid) AS prev"
                         "    FROM event) x GROUP BY sid) y"),
                ElementsAre(ElementsAre("3", "t", "t")));
    // last_cid has to match the number of events, since a later load continues numbering from
    // where this one stopped.
    EXPECT_EQ(db.Value("SELECT string_agg(last_cid::text, ',' ORDER BY sid) = string_agg(n::text, ',' ORDER BY sid)"
                       " FROM sensor JOIN (SELECT sid, count(*) AS n FROM event GROUP BY sid) c USING (sid)"),
              "t");
    // A few hundred signatures, and skewed sources: the busiest source well above the average.
    EXPECT_GT(std::stoi(db.Value("SELECT count(*) FROM signature")), 300);
    EXPECT_GT(std::stoi(db.Value("SELECT max(n) FROM (SELECT count(*) AS n FROM iphdr GROUP BY ip_src) x")), 100);
}

TEST_F(SnortGenTest, WritesTheDetailsOfEveryAlert)
{
    ASSERT_EQ(RunSnortgen(kArgs).status, 0);
    // Three sensors, one of each encoding; every payload reads back in its sensor's encoding.
    EXPECT_EQ(db.Value("SELECT string_agg(encoding::text, ',' ORDER BY sid) FROM sensor"), "0,1,2");
    // The encodings are 0 for hex, 1 for base64 and 2 for plain text. decode raises an error on
    // malformed input, so a payload stored in another sensor's encoding can fail the whole query.
    // The row counts are left open; each encoding just has to hold some data.
    EXPECT_THAT(db.Query("SELECT n.encoding, count(*),"
                         " sum(CASE n.encoding WHEN 0 THEN length(decode(d.data_payload, 'hex'))"
                         "  WHEN 1 THEN length(decode(d.data_payload, 'base64')) ELSE length(d.data_payload) END) > 0"
                         " FROM data d JOIN sensor n USING (sid) GROUP BY 1 ORDER BY 1"),
                ElementsAre(ElementsAre("0", ::testing::_, "t"), ElementsAre("1", ::testing::_, "t"),
                            ElementsAre("2", ::testing::_, "t")));
    // Payloads that fit: HTTP requests for the web rules, DNS queries to UDP 53, echo data.
    EXPECT_EQ(db.Value("SELECT bool_and(convert_from(decode(d.data_payload, 'hex'), 'SQL_ASCII') ~ '^(GET|POST) /')"
                       " FROM data d JOIN sensor n USING (sid) JOIN event e USING (sid, cid)"
                       " JOIN signature s ON s.sig_id = e.signature WHERE n.encoding = 0 AND s.sig_name LIKE 'WEB-%'"),
              "t");
    // A DNS message starts with a two-byte id, followed by the flags; 0x0100 is a standard query
    // with recursion desired. position counts from 1, so the flags are found at 3. The count
    // guards against an empty set, for which bool_and gives NULL.
    EXPECT_EQ(
        db.Value("SELECT count(*) > 0 AND bool_and(position('\\x0100'::bytea in decode(d.data_payload, 'hex')) = 3)"
                 " FROM data d JOIN sensor n USING (sid) JOIN udphdr u USING (sid, cid)"
                 " WHERE n.encoding = 0 AND u.udp_dport = 53"),
        "t");
    // ICMP type 8 is an echo request. Encoding 2 keeps the payload as plain text, so LIKE can look
    // at it without decoding.
    EXPECT_EQ(db.Value("SELECT count(*) > 0 FROM data d JOIN icmphdr c USING (sid, cid) JOIN sensor n USING (sid)"
                       " WHERE n.encoding = 2 AND c.icmp_type = 8 AND d.data_payload LIKE 'abcdefgh%'"),
              "t");
    // The lengths agree with the headers: IP length = IP header + TCP header + payload.
    EXPECT_EQ(
        db.Value("SELECT bool_and(i.ip_len = i.ip_hlen * 4 + t.tcp_off * 4 + coalesce(length(decode(d.data_payload, "
                 "'hex')), 0))"
                 " FROM iphdr i JOIN tcphdr t USING (sid, cid) LEFT JOIN data d USING (sid, cid) WHERE i.sid = 1"),
        "t");
    // Options on some packets, references of four systems for most rules.
    EXPECT_GT(std::stoi(db.Value("SELECT count(DISTINCT (sid, cid)) FROM opt")), 100);
    EXPECT_EQ(db.Value("SELECT string_agg(DISTINCT ref_system_name, ',') FROM reference JOIN reference_system USING "
                       "(ref_system_id)"),
              "bugtraq,cve,nessus,url");
    // More than half of the signatures need a reference; doubling the count avoids integer
    // division. With 301 signatures, 151 are enough (302 > 301) and 150 are not. DISTINCT counts a
    // signature with several references once.
    EXPECT_EQ(db.Value("SELECT count(*) * 2 > (SELECT count(*) FROM signature) FROM (SELECT DISTINCT sig_id FROM "
                       "sig_reference) x"),
              "t");
}

TEST_F(SnortGenTest, SameSeedSameAlertsOtherSeedOthers)
{
    ASSERT_EQ(RunSnortgen(kArgs).status, 0);
    // The hash is taken over rows ordered by sensor and event number, so the order in which the
    // server stores them does not matter. It uses the signature's name, not its id.
    const std::string first = db.Value(kDigest);
    // Without this the second load would be added to the first, and the digest would cover 6000
    // alerts.
    db.Reset();
    ASSERT_EQ(RunSnortgen(kArgs).status, 0);
    EXPECT_EQ(db.Value(kDigest), first);
    db.Reset();
    ASSERT_EQ(RunSnortgen(kArgs + " --seed 8").status, 0);
    EXPECT_NE(db.Value(kDigest), first);
}

TEST_F(SnortGenTest, AddsToWhatIsThereOrEmptiesItFirst)
{
    ASSERT_EQ(RunSnortgen(kArgs).status, 0);
    const std::string signatures = db.Value("SELECT count(*) FROM signature");
    ASSERT_EQ(RunSnortgen(kArgs).status, 0);
    // The second load continues each sensor's event numbers and reuses sensors and signatures.
    EXPECT_THAT(db.Query("SELECT count(*), count(DISTINCT (sid, cid)), count(DISTINCT sid) FROM event"),
                ElementsAre(ElementsAre("6000", "6000", "3")));
    EXPECT_EQ(db.Value("SELECT count(*) FROM signature"), signatures);
    EXPECT_EQ(db.Value("SELECT count(*) FROM sensor"), "3");

    // The second --alerts replaces the 3000 in kArgs. Without --truncate the total would be 6010.
    ASSERT_EQ(RunSnortgen(kArgs + " --truncate --alerts 10").status, 0);
    EXPECT_EQ(db.Value("SELECT count(*) FROM event"), "10");
}

TEST_F(SnortGenTest, EndsTheSpanWhereAskedInEveryTimeForm)
{
    struct Case {
        const char* args;
        const char* oldest; // the span's start and end, as the server writes them
        const char* newest;
    };
    // Each start is the end minus the span: 12:30 less 90 minutes is 11:00. The cases cover a leap
    // day, a time without seconds, a date alone (midnight) and seconds since 1970 after an @, with
    // spans in days, minutes, seconds and hours.
    const Case cases[] = {
        {"--end '2028-02-29 23:59:59' --span 1d", "2028-02-28 23:59:59+00", "2028-02-29 23:59:59+00"},
        {"--end '2026-03-01 12:30' --span 90m", "2026-03-01 11:00:00+00", "2026-03-01 12:30:00+00"},
        {"--end 2027-01-01 --span 45s", "2026-12-31 23:59:15+00", "2027-01-01 00:00:00+00"},
        {"--end @1700000000 --span 2h", "2023-11-14 20:13:20+00", "2023-11-14 22:13:20+00"},
    };
    for (const Case& c : cases) {
        db.Reset();
        RunResult r = RunSnortgen(std::string("--alerts 400 --quiet ") + c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.output;
        // The first two columns keep the alerts inside the span. The third wants them spread over
        // more than half of it, over 45 minutes for a span of 90m, since alerts all stamped with
        // the same time would pass the other two.
        EXPECT_THAT(db.Query(std::string("SELECT min(timestamp) >= '") + c.oldest + "', max(timestamp) <= '" +
                             c.newest + "', max(timestamp) - min(timestamp) > ('" + c.newest + "'::timestamptz - '" +
                             c.oldest + "') / 2 FROM event"),
                    ElementsAre(ElementsAre("t", "t", "t")))
            << c.args;
    }
}

TEST_F(SnortGenTest, RefusesBadOptionsWithoutTouchingTheDatabase)
{
    // Among these are a mix that adds up to 150, one with two parts, a number with trailing
    // letters, a day that February lacks, and an option whose value is missing at the end of the
    // line.
    const char* bad[] = {
        "--mix 50/50/50",
        "--mix 60/30",
        "--mix 60/30/x",
        "--alerts -1",
        "--alerts 12abc",
        "--alerts 100000001",
        "--sensors 0",
        "--span 0d",
        "--span 3w",
        "--end 2026-13-01",
        "--end '2026-02-30 10:00'",
        "--no-class 101",
        "--skew -1",
        "--sources 0",
        "--frobnicate",
        "--alerts",
    };
    for (const char* args : bad) {
        RunResult r = RunSnortgen(args);
        // Status 2 stands for a wrong command line; a failure to connect gives 1, as the next test
        // shows.
        EXPECT_EQ(r.status, 2) << args << ": " << r.output;
        EXPECT_THAT(r.output, HasSubstr("usage: snortgen")) << args;
    }
    // The database was empty at the start, so any row here would mean that a load began before its
    // options were checked.
    EXPECT_EQ(db.Value("SELECT count(*) FROM event"), "0");
    EXPECT_EQ(db.Value("SELECT count(*) FROM sensor"), "0");
}

TEST_F(SnortGenTest, ReportsAServerItCannotReach)
{
    // The inner quotes keep the connection string one argument. connect_timeout limits the wait
    // should the connection attempt hang.
    RunResult r = RunSnortgen("--db 'host=127.0.0.1 port=1 dbname=snort connect_timeout=5' --alerts 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.output, HasSubstr("snortgen: cannot connect"));
}

} // namespace
