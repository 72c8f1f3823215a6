// The demo's feeder against a real server: the alerts it writes are whole Snort rows (an event,
// its IP header and the header of its protocol), stamped with the current time, with event
// numbers that go on from the history and the sensors' last_cid; a port scan is one outside
// source on many ports of one host; it waits out a stopped server and ends on a signal.
#include "E2eSupport.h"

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

std::string Feeder()
{
    std::string p = ProgramPath();
    return p.substr(0, p.rfind("/app/")) + "/tools/feeder/brisvane-feeder";
}

std::string Snortgen()
{
    std::string p = ProgramPath();
    return p.substr(0, p.rfind("/app/")) + "/tools/snortgen/snortgen";
}

long long Number(const PrivateServer& db, const std::string& sql) { return std::atoll(db.Value(sql).c_str()); }

class FeederTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ProgramPath().empty()) << "the program is not built"; }
    PrivateServer db;
};

TEST_F(FeederTest, WritesWholeRowsAfterTheHistory)
{
    CommandResult gen = e2e::Run({Snortgen(), "--quiet", "--alerts", "2000", "--sensors", "3"}, db.Environment());
    ASSERT_EQ(gen.status, 0) << gen.err;
    ASSERT_TRUE(db.Exec("CREATE TABLE history AS SELECT sid, cid FROM event"));
    CommandResult r = e2e::Run({Feeder(), "--ticks", "60", "--interval", "0.01", "--burst-every", "0", "--seed", "3"},
                               db.Environment(), 60s);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("stopped after"), std::string::npos) << r.out;

    const std::string fresh = "NOT EXISTS (SELECT 1 FROM history h WHERE h.sid = event.sid AND h.cid = event.cid)";
    const long long added = Number(db, "SELECT count(*) FROM event WHERE " + fresh);
    EXPECT_GE(added, 60);     // at least one a tick
    EXPECT_LE(added, 60 * 4); // at most --per-tick (4) a tick
    // Stamped now: newer than the history, not in the future.
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event WHERE " + fresh +
                             " AND (timestamp < (SELECT max(timestamp) FROM event JOIN history USING (sid, cid))"
                             " OR timestamp > now() + interval '1 minute')"),
              0);

    // Every new event has its IP header, and exactly the protocol header its ip_proto names.
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event LEFT JOIN iphdr USING (sid, cid) WHERE iphdr.sid IS NULL"), 0);
    EXPECT_EQ(
        Number(db, "SELECT count(*) FROM event JOIN iphdr i USING (sid, cid)"
                   " LEFT JOIN tcphdr t USING (sid, cid) LEFT JOIN udphdr u USING (sid, cid)"
                   " LEFT JOIN icmphdr c USING (sid, cid) WHERE " +
                       fresh +
                       " AND NOT ((i.ip_proto = 6) = (t.sid IS NOT NULL) AND (i.ip_proto = 17) = (u.sid IS NOT NULL)"
                       " AND (i.ip_proto = 1) = (c.sid IS NOT NULL))"),
        0);
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event LEFT JOIN signature ON sig_id = signature WHERE sig_id IS NULL"),
              0);
    // Event numbers go on after each sensor's history, and last_cid follows them.
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event WHERE " + fresh +
                             " AND cid <= (SELECT max(cid) FROM history h WHERE h.sid = event.sid)"),
              0);
    EXPECT_EQ(
        Number(db,
               "SELECT count(*) FROM sensor s WHERE last_cid <> (SELECT max(cid) FROM event e WHERE e.sid = s.sid)"),
        0);
    EXPECT_EQ(Number(db, "SELECT count(*) FROM sensor"), 3); // the history's sensors, none added
}

TEST_F(FeederTest, APortScanIsOneSourceOnManyPortsOfOneHost)
{
    // Every tick a burst.
    CommandResult r = e2e::Run({Feeder(), "--ticks", "1", "--burst-every", "1", "--seed", "9"}, db.Environment(), 60s);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("port scan"), std::string::npos) << r.out;
    EXPECT_EQ(Number(db, "SELECT count(DISTINCT ip_src) FROM iphdr"), 1);
    EXPECT_EQ(Number(db, "SELECT count(DISTINCT ip_dst) FROM iphdr"), 1);
    EXPECT_EQ(Number(db, "SELECT count(DISTINCT sid) FROM event"), 1);
    const long long tcp = Number(db, "SELECT count(*) FROM tcphdr");
    EXPECT_GE(tcp, 40);
    EXPECT_EQ(Number(db, "SELECT count(DISTINCT tcp_dport) FROM tcphdr"), tcp);
    // The port-scan detector's own alert: no class, no protocol header (a raw alert).
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event JOIN signature ON sig_id = signature"
                         " WHERE sig_name = '(portscan) TCP Portscan' AND sig_class_id IS NULL"),
              1);
    EXPECT_EQ(Number(db, "SELECT count(*) FROM event"), tcp + 1);
}

TEST_F(FeederTest, WaitsOutAStoppedServerAndEndsOnASignal)
{
    Process feeder({Feeder(), "--interval", "0.05"}, db.Environment());
    ASSERT_TRUE(WaitUntil([&] { return Number(db, "SELECT count(*) FROM event") > 0; }, 20s));
    ASSERT_TRUE(db.Stop());
    ASSERT_TRUE(feeder.WaitFor(Process::Err, "trying again", 20s)) << feeder.Text(Process::Err);
    EXPECT_TRUE(feeder.Running());
    ASSERT_TRUE(db.Start());
    ASSERT_TRUE(feeder.WaitFor(Process::Err, "connected again", 30s)) << feeder.Text(Process::Err);
    const long long before = Number(db, "SELECT count(*) FROM event");
    EXPECT_TRUE(WaitUntil([&] { return Number(db, "SELECT count(*) FROM event") > before; }, 20s));
    feeder.Signal(SIGTERM);
    auto status = feeder.Wait(10s);
    ASSERT_TRUE(status) << "the feeder did not end on SIGTERM";
    EXPECT_EQ(*status, 0);
}

TEST(Feeder, RefusesBadOptions)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--interval", "0"},      {"--interval", "x"}, {"--per-tick", "0"},
        {"--per-tick", "2.5"},    {"--sensors", "-1"}, {"--ticks"},
        {"--burst-every", "1e9"}, {"--colour", "red"}, {"stray"}};
    for (const auto& args : cases) {
        std::vector<std::string> argv{Feeder()};
        argv.insert(argv.end(), args.begin(), args.end());
        CommandResult r = e2e::Run(argv, {}, 10s);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage: brisvane-feeder"), std::string::npos) << args[0] << ": " << r.err;
    }
}

} // namespace
