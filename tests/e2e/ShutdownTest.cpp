// How the program ends from outside its own menu, under a real X server: the signals a desktop
// session or a terminal sends, the close box while the server no longer answers, and what a core
// dump of the process could hold.
#include "E2eSupport.h"
#include "WindowClose.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace e2e;
namespace L = e2e::layout;

namespace {

constexpr const char* kFailed = "SELECT command failed\n";
const std::vector<int> kHours = {3, 2, 1};
constexpr const char* kLock = "BEGIN; LOCK TABLE event IN ACCESS EXCLUSIVE MODE; SELECT 'locked';";

class Shutdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    }

    static bool Connect(Brisvane& app)
    {
        Process& p = app.Proc();
        size_t out = p.Mark(Process::Out);
        app.Click(L::kConnect.first, L::kConnect.second);
        return p.WaitFor(Process::Out, "Connected ok \n", 60s, out);
    }

    // The backend of the program's connection once its query waits on the lock.
    static std::string LockWaiter(const PrivateServer& db)
    {
        std::string pid;
        WaitUntil(
            [&] {
                pid = db.Value("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' LIMIT 1", "postgres");
                return !pid.empty();
            },
            30s, 50ms);
        return pid;
    }

    XServer x;
};

// A stopped backend is continued on every exit path, so that the server can be stopped cleanly.
struct StoppedBackend {
    pid_t pid;
    explicit StoppedBackend(const std::string& p) : pid(pid_t(std::stol(p))) { kill(pid, SIGSTOP); }
    ~StoppedBackend() { kill(pid, SIGCONT); }
};

struct SignalCase {
    int sig;
    bool duringRefresh;
};

} // namespace

// SIGTERM (a session's logout), SIGINT (Ctrl-C in a terminal) and SIGHUP (the terminal gone) end the
// program as Quit does, exit status 0, also while a Refresh waits on the server.
TEST_F(Shutdown, QuitSignalsEndTheProgramAsQuitDoes)
{
    PrivateServer db;
    ASSERT_TRUE(db.Exec(AlertFixture(kHours)));
    const SignalCase cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false},
                                {SIGTERM, true},  {SIGINT, true},  {SIGHUP, true}};
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.duringRefresh ? " during a Refresh" : " at rest"));
        Brisvane app(x, db.Environment());
        ASSERT_TRUE(app.Ok());
        Process& p = app.Proc();
        ASSERT_TRUE(Connect(app)) << p.Text(Process::Err);
        std::optional<HeldSession> lock;
        size_t err = p.Mark(Process::Err);
        if (c.duringRefresh) {
            lock.emplace(db, kLock);
            ASSERT_TRUE(lock->WaitFor("locked", 20s));
            app.Click(L::kRefresh.first, L::kRefresh.second);
            ASSERT_TRUE(db.WaitForLockWaiter(30s)) << "the Refresh's query never waited on the lock";
        }
        p.Signal(c.sig);
        std::optional<int> status = p.Wait(30s);
        ASSERT_TRUE(status.has_value()) << "the program is still running";
        EXPECT_EQ(*status, 0);
        if (c.duringRefresh) {
            EXPECT_GE(p.Count(Process::Err, kFailed, err), 1u) << "the cancelled query is reported";
        }
        EXPECT_TRUE(WaitUntil([&] { return x.Windows("^Brisvane 0\\.05").empty(); }, 10s));
        // The connection went with the program (a backend waiting on the lock notices only later).
        if (!c.duringRefresh) {
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return db.Value("SELECT count(*) FROM pg_stat_activity WHERE datname = 'snort' "
                                    "AND application_name = ''",
                                    "postgres") == "0";
                },
                10s, 50ms));
        }
    }
}

// The close box while the server's backend is stopped in the middle of a Refresh: the program cancels
// the query from its application thread and is gone within a few seconds; the query's failure is
// reported as any failed query is.
TEST_F(Shutdown, TheCloseBoxEndsTheProgramWhileTheServerDoesNotAnswer)
{
    PrivateServer db;
    ASSERT_TRUE(db.Exec(AlertFixture(kHours)));
    Brisvane app(x, db.Environment());
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    ASSERT_TRUE(Connect(app)) << p.Text(Process::Err);
    size_t out = p.Mark(Process::Out), err = p.Mark(Process::Err);
    HeldSession lock(db, kLock);
    ASSERT_TRUE(lock.WaitFor("locked", 20s));
    app.Click(L::kRefresh.first, L::kRefresh.second);
    std::string backend = LockWaiter(db);
    ASSERT_FALSE(backend.empty()) << "the Refresh's query never waited on the lock";
    StoppedBackend stopped(backend);
    ASSERT_TRUE(CloseWindow(x.Display(), app.WindowId()));
    std::optional<int> status = p.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the window is still held by the stopped server";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(p.Count(Process::Err, kFailed, err), 1u) << p.Text(Process::Err).substr(err);
    EXPECT_GE(p.Count(Process::Out, "The message was PGRES_FATAL_ERROR ok\n", out), 1u);
}

// The process's memory holds the password once libpq has read it: it is not dumpable (no core file,
// no ptrace by others, its /proc files owned by root), unless BRISVANE_ALLOW_CORE_DUMPS=1 asks for it.
TEST_F(Shutdown, TheProcessIsNotDumpableUnlessCoreDumpsAreAllowed)
{
    // Root's processes own their /proc files either way: as root, run the program as another user.
    std::vector<std::string> launcher;
    uid_t runAs = geteuid();
    if (geteuid() == 0) {
        passwd* user = getpwnam("nobody");
        ASSERT_NE(user, nullptr) << "no unprivileged user";
        if (e2e::Run({"runuser", "-u", "nobody", "--", "test", "-x", ProgramPath()}).status != 0)
            GTEST_SKIP() << "the unprivileged user cannot run the built program from here";
        launcher = {"runuser", "-u", "nobody", "--"};
        runAs = user->pw_uid;
    }
    struct Case {
        const char* allow;
        bool dumpable;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"0", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.allow != nullptr ? c.allow : "(unset)");
        Env env;
        if (c.allow != nullptr)
            env["BRISVANE_ALLOW_CORE_DUMPS"] = c.allow;
        Brisvane app(x, env, launcher);
        ASSERT_TRUE(app.Ok()) << app.Proc().Text(Process::Err);
        // The program itself, below the launcher: the one process of that user with our display.
        pid_t pid = app.Proc().Pid();
        if (!launcher.empty()) {
            std::string child = e2e::Run({"pgrep", "-P", std::to_string(pid)}).out;
            ASSERT_FALSE(child.empty());
            pid = pid_t(std::stol(child));
        }
        struct stat st {};
        ASSERT_EQ(stat(("/proc/" + std::to_string(pid) + "/environ").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.dumpable ? runAs : 0u);
        app.Proc().Signal(SIGTERM);
        ASSERT_TRUE(app.Proc().Wait(30s).has_value());
    }
}
