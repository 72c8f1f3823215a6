// The program under faults of its database server, under a real X server: a
// server that goes away (stopped, or shut down immediately while a query
// waits), one that accepts and never answers, password authentication, TLS and
// a read replica. Each time the failure is reported as the program reports a
// failed load or connect, the window keeps working, and a later Connect and
// Refresh work again.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <link.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace e2e;
namespace L = e2e::layout;

namespace {

constexpr const char* kFailed = "SELECT command failed\n";
constexpr const char* kFatal = "The message was PGRES_FATAL_ERROR ok\n";
constexpr const char* kConnectFailed = "Connection to database 'snort' failed.\n";

// The newest five hours hold 10 + 8 + 6 + 4 + 2 = 30 alerts.
const std::vector<int> kHours = {10, 8, 6, 4, 2};

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    }

    // Connect and wait for its verdict, a failure's whole report included; true when it connected.
    static bool Connect(Brisvane& app)
    {
        Process& p = app.Proc();
        size_t out = p.Mark(Process::Out), err = p.Mark(Process::Err);
        app.Click(L::kConnect.first, L::kConnect.second);
        WaitUntil([&] { return p.Count(Process::Out, "Connected ok \n", out) > 0 || FailureReported(p, err); }, 60s);
        return p.Count(Process::Out, "Connected ok \n", out) > 0;
    }

    // A failed Connect writes two lines, each on its own: ours, then libpq's message, which ends
    // in a newline. True once both have come (after offset from).
    static bool FailureReported(Process& p, size_t from)
    {
        const std::string err = p.Text(Process::Err);
        size_t at = err.find(kConnectFailed, from);
        return at != std::string::npos && err.find('\n', at + std::strlen(kConnectFailed)) != std::string::npos;
    }

    XServer x;
};

// A Refresh on a dead server: exactly three failure reports on both streams, and
// the program is still running.
void ExpectThreeReports(Brisvane& app, size_t outFrom, size_t errFrom)
{
    Process& p = app.Proc();
    EXPECT_TRUE(WaitUntil([&] { return p.Count(Process::Out, kFatal, outFrom) >= 3; }, 60s))
        << p.Text(Process::Out).substr(outFrom);
    EXPECT_TRUE(WaitUntil([&] { return p.Count(Process::Err, kFailed, errFrom) >= 3; }, 10s))
        << p.Text(Process::Err).substr(errFrom);
    EXPECT_EQ(p.Count(Process::Out, kFatal, outFrom), 3u);
    EXPECT_EQ(p.Count(Process::Err, kFailed, errFrom), 3u);
    EXPECT_TRUE(p.Running());
}

// Refresh on a working connection: the hourly total of the fixture comes back.
void ExpectWorkingRefresh(Brisvane& app, const std::string& total = "30")
{
    Process& p = app.Proc();
    size_t out = p.Mark(Process::Out), err = p.Mark(Process::Err);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    EXPECT_TRUE(p.WaitFor(Process::Out, "Total Alerts is " + total + " ok\n", 60s, out))
        << p.Text(Process::Out).substr(out) << p.Text(Process::Err).substr(err);
    EXPECT_TRUE(p.WaitFor(Process::Out, "The SQL was", 30s, out));
    EXPECT_EQ(p.Count(Process::Err, kFailed, err), 0u) << p.Text(Process::Err).substr(err);
}

TEST_F(Faults, ServerStoppedBetweenConnectAndRefreshThenBack)
{
    PrivateServer db;
    ASSERT_TRUE(db.Exec(AlertFixture(kHours)));
    Brisvane app(x, db.Environment());
    ASSERT_TRUE(app.Ok());
    ASSERT_TRUE(Connect(app)) << app.Proc().Text(Process::Err);
    ExpectWorkingRefresh(app);
    Image filled = x.Settled(app.Area({0, 0, 786, 607}), 10s);

    ASSERT_TRUE(db.Stop("fast"));
    Process& p = app.Proc();
    size_t out = p.Mark(Process::Out), err = p.Mark(Process::Err);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ExpectThreeReports(app, out, err);
    // Both lists were emptied; the bars keep the last good values.
    EXPECT_TRUE(x.WaitForChange(filled, app.Area(L::kAlertList), 10s, 200));
    Image after = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(ArtifactDir() + "/fault-stopped.png");
    EXPECT_EQ(CountDifferent(filled, after, app.Area(L::Bar(0))), 0);
    EXPECT_LT(CountTextLines(after, app.Area(L::kAlertList)), CountTextLines(filled, app.Area(L::kAlertList)));

    ASSERT_TRUE(db.Start());
    ASSERT_TRUE(Connect(app)) << p.Text(Process::Err);
    ExpectWorkingRefresh(app);
}

TEST_F(Faults, ImmediateShutdownWhileAQueryWaitsOnALock)
{
    PrivateServer db;
    ASSERT_TRUE(db.Exec(AlertFixture(kHours)));
    // The immediate stop below skips the shutdown checkpoint, and the server commits without
    // waiting for its WAL (synchronous_commit=off): the fixture is written to disk first, so that
    // the server finds it again after the restart.
    ASSERT_TRUE(db.Exec("CHECKPOINT"));
    Brisvane app(x, db.Environment());
    ASSERT_TRUE(app.Ok());
    ASSERT_TRUE(Connect(app));

    Process& p = app.Proc();
    size_t out = p.Mark(Process::Out), err = p.Mark(Process::Err);
    {
        HeldSession lock(db, "BEGIN; LOCK TABLE event IN ACCESS EXCLUSIVE MODE; SELECT 'locked';");
        ASSERT_TRUE(lock.WaitFor("locked", 20s));
        app.Click(L::kRefresh.first, L::kRefresh.second);
        ASSERT_TRUE(db.WaitForLockWaiter(30s)) << "the Refresh's query never waited on the lock";
        // The window's thread is held in PQexec; the window is still on screen.
        EXPECT_FALSE(x.Windows("^Brisvane 0\\.05").empty());
        ASSERT_TRUE(db.Stop("immediate"));
    }
    ExpectThreeReports(app, out, err);

    ASSERT_TRUE(db.Start());
    ASSERT_TRUE(Connect(app)) << p.Text(Process::Err);
    ExpectWorkingRefresh(app);
}

// A listener on loopback that accepts connections (the kernel completes the
// handshake) and never says a word.
class SilentListener {
public:
    SilentListener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ADD_FAILURE() << "no listener";
            return;
        }
        port = ntohs(a.sin_port);
    }
    ~SilentListener()
    {
        if (client >= 0)
            close(client);
        if (fd >= 0)
            close(fd);
    }
    // Waits until a client has connected, and takes its connection (to say nothing on it either).
    bool WaitForClient(std::chrono::milliseconds timeout)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(timeout.count())) != 1)
            return false;
        client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return client >= 0;
    }
    int fd = -1;
    int client = -1;
    int port = 0;
};

TEST_F(Faults, ConnectToAServerThatNeverAnswersEndsWithinTheTimeout)
{
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    // 127.0.0.1 only: the loopback host name could also mean ::1, where nobody listens.
    Env env = {{"PGHOST", ""},
               {"PGHOSTADDR", "127.0.0.1"},
               {"PGPORT", std::to_string(silent.port)},
               {"PGUSER", "postgres"},
               {"PGCONNECT_TIMEOUT", "3"}};
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    Image before = x.Settled(app.Area({0, 0, 786, 607}), 10s);

    auto started = Clock::now();
    app.Click(L::kConnect.first, L::kConnect.second);
    // While libpq waits for an answer, the window stays on screen with its last frame.
    ASSERT_TRUE(silent.WaitForClient(10s)) << "Connect never reached the listener";
    EXPECT_FALSE(x.Windows("^Brisvane 0\\.05").empty());
    Image waiting = x.Screenshot();
    // Below the buttons (Connect may still be drawn pressed) the window shows what it did.
    EXPECT_LT(CountDifferent(before, waiting, app.Area({0, 80, 786, 607})), 50) << "the window lost its frame";

    ASSERT_TRUE(p.WaitFor(Process::Err, kConnectFailed, 30s)) << p.Text(Process::Err);
    auto took = Clock::now() - started;
    EXPECT_LT(took, 3s + 5s) << "Connect did not honour PGCONNECT_TIMEOUT";
    EXPECT_GE(took, 2s);
    // libpq's message comes on a line of its own after ours.
    EXPECT_TRUE(p.WaitFor(Process::Err, "timeout", 10s)) << p.Text(Process::Err);
    EXPECT_EQ(p.Count(Process::Out, "Connected ok"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return app.Title().rfind("Brisvane 0.05 - ", 0) == 0; }, 5s)) << app.Title();
    // The status line says the connection failed (it was empty), and the window works:
    // Refresh reports the failed handle three times and ends.
    Image after = x.Settled(app.Area(L::kStatusLine), 5s);
    EXPECT_GT(CountDifferent(before, after, app.Area(L::kStatusLine)), 0);
    EXPECT_GE(CountTextLines(after, app.Area(L::kStatusLine)), 1);
    size_t out = p.Mark(Process::Out), errFrom = p.Mark(Process::Err);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ExpectThreeReports(app, out, errFrom);
}

constexpr const char* kPassword = "Sw0rdf1sh-e2e";

class PasswordServer {
public:
    PasswordServer() : db(Options())
    {
        db.Exec(AlertFixture(kHours));
        db.Exec(std::string("CREATE ROLE alice LOGIN PASSWORD '") + kPassword +
                "'; GRANT SELECT ON ALL TABLES IN SCHEMA public TO alice;");
    }
    static PrivateServer::Options Options()
    {
        PrivateServer::Options o;
        // Only alice needs a password; the superuser keeps trust for the setup.
        o.extraHba = "host all alice 127.0.0.1/32 scram-sha-256\nhost all alice ::1/128 scram-sha-256";
        o.settings = {"password_encryption=scram-sha-256"};
        return o;
    }
    Env Environment(const Env& more) const
    {
        Env env = db.Environment();
        env["PGUSER"] = "alice";
        env["PGPASSFILE"] = "";
        for (const auto& [k, v] : more)
            env[k] = v;
        return env;
    }
    PrivateServer db;
};

std::string AllOutput(Process& p) { return p.Text(Process::Out) + p.Text(Process::Err); }

// The program loads libpq at its first connection. Without it (the library replaced by an empty
// file for the program alone, in a mount namespace of its own) the window still starts, Connect
// says why the library could not be loaded, and a failed attempt is an attempt: Refresh runs its
// three queries and reports each failure, as on any failed connection.
TEST_F(Faults, WithoutLibpqTheWindowStartsAndConnectSaysWhy)
{
    void* pq = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (pq == nullptr)
        pq = dlopen("libpq.so.5", RTLD_NOW);
    ASSERT_NE(pq, nullptr) << dlerror();
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(pq, RTLD_DI_LINKMAP, &map), 0);
    char* real = realpath(map->l_name, nullptr);
    ASSERT_NE(real, nullptr) << map->l_name;
    const std::string library = real;
    std::free(real);
    // Root needs only a mount namespace; anyone else a user namespace as well.
    std::vector<std::string> unshare = {"unshare", "-m"};
    if (geteuid() != 0)
        unshare = {"unshare", "-Urm"};
    const std::string hide = "mount --bind /dev/null \"$0\" && exec \"$@\"";
    std::vector<std::string> probe = unshare;
    probe.insert(probe.end(), {"sh", "-c", hide, library, "true"});
    if (e2e::Run(probe).status != 0)
        GTEST_SKIP() << "this machine allows no private mounts";

    std::vector<std::string> launcher = unshare;
    launcher.insert(launcher.end(), {"sh", "-c", hide, library});
    Brisvane app(x, {}, launcher);
    ASSERT_TRUE(app.Ok());
    EXPECT_FALSE(Connect(app));
    Process& p = app.Proc();
    const std::string err = p.Text(Process::Err);
    EXPECT_NE(err.find("Connection to database 'snort' failed.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("could not load libpq.so.5: "), std::string::npos) << err;
    // The window handles its clicks in order: the second Connect's report comes after the Refresh.
    const size_t errFrom = p.Mark(Process::Err);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    EXPECT_FALSE(Connect(app));
    EXPECT_EQ(p.Count(Process::Err, "could not load libpq.so.5: ", errFrom), 1u) << p.Text(Process::Err);
    EXPECT_EQ(p.Count(Process::Err, kFailed, errFrom), 3u) << p.Text(Process::Err);
    // Standard output is read apart from standard error: wait for its three reports too.
    WaitUntil([&] { return p.Count(Process::Out, kFatal) >= 3; }, 60s);
    EXPECT_EQ(p.Count(Process::Out, kFatal), 3u) << p.Text(Process::Out);
    EXPECT_TRUE(p.Running());
}

TEST_F(Faults, WrongPasswordFailsWithLibpqsMessageAndShowsNoPassword)
{
    PasswordServer server;
    const std::string wrong = "not-the-Passw0rd";
    Brisvane app(x, server.Environment({{"PGPASSWORD", wrong}}));
    ASSERT_TRUE(app.Ok());
    EXPECT_FALSE(Connect(app));
    Process& p = app.Proc();
    std::string err = p.Text(Process::Err);
    EXPECT_NE(err.find("Connection to database 'snort' failed.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("password authentication failed for user \"alice\""), std::string::npos) << err;
    // Our line first, then libpq's own text.
    EXPECT_LT(err.find("Connection to database 'snort' failed.\n"), err.find("password authentication failed"));
    app.Click(L::kRefresh.first, L::kRefresh.second);
    EXPECT_TRUE(WaitUntil([&] { return p.Count(Process::Out, kFatal) >= 3; }, 60s));
    EXPECT_EQ(AllOutput(p).find(wrong), std::string::npos);
    EXPECT_EQ(AllOutput(p).find(kPassword), std::string::npos);
    EXPECT_EQ(app.Title().find(wrong), std::string::npos);
}

TEST_F(Faults, PasswordFromTheEnvironmentAndFromPgpass)
{
    PasswordServer server;
    {
        Brisvane app(x, server.Environment({{"PGPASSWORD", kPassword}}));
        ASSERT_TRUE(app.Ok());
        ASSERT_TRUE(Connect(app)) << app.Proc().Text(Process::Err);
        ExpectWorkingRefresh(app);
        EXPECT_EQ(AllOutput(app.Proc()).find(kPassword), std::string::npos);
    }
    ASSERT_TRUE(WaitUntil([&] { return x.Windows("^Brisvane 0\\.05").empty(); }, 10s));

    // ~/.pgpass of a home of its own, readable by its owner only as libpq demands.
    char home[] = "/tmp/brisvane-e2e-home.XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    std::string pgpass = std::string(home) + "/.pgpass";
    std::ofstream(pgpass) << "*:" << server.db.Port() << ":snort:alice:" << kPassword << "\n";
    chmod(pgpass.c_str(), 0600);
    {
        Brisvane app(x, server.Environment({{"PGPASSWORD", ""}, {"HOME", home}}));
        ASSERT_TRUE(app.Ok());
        EXPECT_TRUE(Connect(app)) << app.Proc().Text(Process::Err);
        ExpectWorkingRefresh(app);
        EXPECT_EQ(AllOutput(app.Proc()).find(kPassword), std::string::npos);
    }
    unlink(pgpass.c_str());
    rmdir(home);
}

TEST_F(Faults, TlsWithRequireConnects)
{
    PrivateServer::Options o;
    CommandResult hook = e2e::Run({SourceDir() + "/tools/pg-faults/server.sh", "tls-hook"});
    ASSERT_EQ(hook.status, 0) << hook.err;
    o.setupHook = hook.out;
    // Plain connections are refused, so a connect that works went through TLS.
    o.extraHba = "hostnossl all all 127.0.0.1/32 reject\nhostnossl all all ::1/128 reject";
    PrivateServer db(o);
    ASSERT_FALSE(db.Environment().empty());
    ASSERT_TRUE(db.Exec(AlertFixture(kHours)));

    Env env = db.Environment();
    env["PGSSLMODE"] = "require";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    ASSERT_TRUE(Connect(app)) << app.Proc().Text(Process::Err);
    EXPECT_EQ(db.Value("SELECT count(*) FROM pg_stat_ssl JOIN pg_stat_activity USING (pid) "
                       "WHERE ssl AND datname = 'snort' AND pid <> pg_backend_pid()"),
              "1");
    ExpectWorkingRefresh(app);

    env["PGSSLMODE"] = "disable";
    Brisvane plain(x, env);
    ASSERT_TRUE(plain.Ok());
    EXPECT_FALSE(Connect(plain));
    EXPECT_NE(plain.Proc().Text(Process::Err).find("no encryption"), std::string::npos)
        << plain.Proc().Text(Process::Err);
}

TEST_F(Faults, ReadReplicaServesRefreshAndFollowsThePrimary)
{
    PrivateServer primary;
    ASSERT_TRUE(primary.Exec(AlertFixture(kHours)));
    CommandResult sb = e2e::Run({SourceDir() + "/tools/pg-faults/server.sh", "standby-start"}, primary.Environment());
    ASSERT_EQ(sb.status, 0) << sb.err;
    Env standby;
    {
        std::string line = sb.out;
        for (const char* name : {"STANDBY_PORT", "STANDBY_DATA"}) {
            auto at = line.find(std::string(name) + "=");
            ASSERT_NE(at, std::string::npos);
            auto end = line.find_first_of(" \n", at);
            standby[name] = line.substr(at + strlen(name) + 1, end - at - strlen(name) - 1);
        }
    }
    struct StopStandby {
        Env env;
        ~StopStandby() { e2e::Run({SourceDir() + "/tools/pg-faults/server.sh", "standby-stop"}, env); }
    } stopStandby{standby};

    Env env = primary.Environment();
    env["PGPORT"] = standby["STANDBY_PORT"];
    Env psqlStandby = {{"PGPORT", standby["STANDBY_PORT"]}};
    ASSERT_EQ(primary.Psql("SELECT pg_is_in_recovery()", "snort", psqlStandby).out, "t\n");
    ASSERT_TRUE(
        WaitUntil([&] { return primary.Psql("SELECT count(*) FROM event", "snort", psqlStandby).out == "30\n"; }, 30s));

    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    ASSERT_TRUE(Connect(app)) << app.Proc().Text(Process::Err);
    ExpectWorkingRefresh(app, "30");

    // A new alert on the primary, in the newest hour, shows on the next Refresh.
    ASSERT_TRUE(primary.Exec(
        "INSERT INTO event VALUES (1, 1000, 1, '2026-12-01 20:59:30+00');"
        "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto) VALUES (1, 1000, 3232235777, 167772161, 6);"
        "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags) VALUES (1, 1000, 1025, 80, 2);"));
    ASSERT_TRUE(
        WaitUntil([&] { return primary.Psql("SELECT count(*) FROM event", "snort", psqlStandby).out == "31\n"; }, 30s));
    ExpectWorkingRefresh(app, "31");
}

} // namespace
