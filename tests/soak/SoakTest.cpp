// The main window on the headless display, driven through its handlers on its
// own thread, against a private server with demo-like data:
//  - 1,000 Refreshes at limit 1,000: resident memory after Refresh 50 and 1,000
//    within 1 MB, and no thread or descriptor left behind;
//  - the server stopped and started 100 times between Refreshes, and killed 30
//    times while a Refresh waits on a lock: every time three failure reports,
//    then a Connect and a Refresh that work.
#include "E2eSupport.h"

#include <ColumnListView.h>
#include <Form1.h>
#include <HeadlessDisplay.h>
#include <TTextControl.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace e2e;
using namespace kit::headless;

namespace {

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int Entries(const char* dir)
{
    int n = 0;
    if (auto* d = ::opendir(dir)) {
        while (auto* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// The standard error of the process from before a capture, where test failures go
// while the program's output is captured; -1 when nothing is captured.
int gTestErr = -1;

// Test failures go to the real standard error, not into a capture file.
class FailuresToRealStderr : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& r) override
    {
        if (gTestErr >= 0 && r.failed())
            dprintf(gTestErr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                    r.message());
    }
};

const bool gListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToRealStderr);
    return true;
}();

// Resident memory is only meaningful without a sanitizer: the address sanitizer keeps
// freed blocks in quarantine and the thread sanitizer grows its shadow (leaks show in
// the sanitizer's own report instead).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasureMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif
#else
constexpr bool kMeasureMemory = true;
#endif

// Standard output and standard error of the process go into a file while this
// lives, so that the program's trace and error lines can be counted.
class CapturedOutput {
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        fSavedOut = dup(1);
        fSavedErr = dup(2);
        gTestErr = fSavedErr;
        char outName[] = "/tmp/brisvane-soak-out.XXXXXX";
        char errName[] = "/tmp/brisvane-soak-err.XXXXXX";
        int out = mkstemp(outName), err = mkstemp(errName);
        fOutPath = outName;
        fErrPath = errName;
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
    ~CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        gTestErr = -1;
        dup2(fSavedOut, 1);
        dup2(fSavedErr, 2);
        close(fSavedOut);
        close(fSavedErr);
        unlink(fOutPath.c_str());
        unlink(fErrPath.c_str());
    }
    // Drops what was written so far (the files grow with every Refresh).
    void Clear()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (ftruncate(1, 0) != 0 || ftruncate(2, 0) != 0)
            ADD_FAILURE() << "ftruncate";
        lseek(1, 0, SEEK_SET);
        lseek(2, 0, SEEK_SET);
    }
    int Count(bool err, const std::string& text)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::ifstream in(err ? fErrPath : fOutPath, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    int fSavedOut = -1, fSavedErr = -1;
    std::string fOutPath, fErrPath;
};

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(db.Environment().empty());
        // Demo data, smaller than the demo's so that a thousand Refreshes stay quick:
        // three sensors, the usual protocol mix, signatures with and without a class, a day.
        CommandResult gen = e2e::Run({BRISVANE_SNORTGEN, "--alerts", "5000", "--span", "1d", "--sources", "400",
                                      "--end", "2026-12-01 20:59:00", "--quiet"},
                                     db.Environment());
        ASSERT_EQ(gen.status, 0) << gen.err;
        // The server is killed below, and it commits without waiting for its WAL
        // (synchronous_commit=off): the data is written to disk first, so that every restart
        // finds it.
        ASSERT_TRUE(db.Exec("CHECKPOINT"));
        ASSERT_EQ(db.Value("SELECT count(*) >= 1000 FROM tcphdr"), "t");
        // What a Refresh at limit 1,000 shows, from the server's own count.
        hourlyTotal = db.Value("SELECT sum(c) FROM (SELECT count(*) AS c FROM event "
                               "GROUP BY date(timestamp), date_part('hour', timestamp) "
                               "ORDER BY date(timestamp) DESC, date_part('hour', timestamp) DESC LIMIT 5) h");
        // The program connects with libpq's defaults, so the server comes from the environment.
        for (const auto& [k, v] : db.Environment())
            setenv(k.c_str(), v.c_str(), 1);
        setenv("PGCONNECT_TIMEOUT", "10", 1);
        app = std::make_unique<TestApp>();
        form = new TForm1;
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
        RunLocked(form, [&] { form->tcRows->SetText("1000"); });
    }
    void TearDown() override
    {
        if (app) {
            EXPECT_TRUE(app->QuitAndWait(30000000));
        }
        app.reset();
    }

    bool Connect(CapturedOutput& out)
    {
        int before = out.Count(false, "Connected ok \n");
        RunLockedVoid(
            form, [&] { form->cbConnectInvoked(); }, 60000000);
        return out.Count(false, "Connected ok \n") == before + 1;
    }
    void Refresh()
    {
        RunLockedVoid(
            form, [&] { form->cbRefreshInvoked(); }, 120000000);
    }
    int AlertRows()
    {
        return RunLocked(form, [&] { return int(form->clvAlerts->CountItems()); });
    }
    int TopRows()
    {
        return RunLocked(form, [&] { return int(form->clvTop->CountItems()); });
    }

    // A Refresh on a server that went away: three failure reports, empty lists.
    void ExpectThreeReports(CapturedOutput& out, int cycle)
    {
        EXPECT_EQ(out.Count(true, "SELECT command failed\n"), 3) << "cycle " << cycle;
        EXPECT_EQ(out.Count(false, "The message was PGRES_FATAL_ERROR ok\n"), 3) << "cycle " << cycle;
        EXPECT_EQ(AlertRows(), 0);
        EXPECT_EQ(TopRows(), 0);
    }
    // Connect and Refresh work again.
    void ExpectRecovery(CapturedOutput& out, int cycle)
    {
        out.Clear();
        ASSERT_TRUE(Connect(out)) << "cycle " << cycle;
        Refresh();
        EXPECT_EQ(out.Count(true, "SELECT command failed\n"), 0) << "cycle " << cycle;
        EXPECT_EQ(out.Count(false, "Total Alerts is " + hourlyTotal + " ok\n"), 1) << "cycle " << cycle;
        EXPECT_EQ(AlertRows(), 1000) << "cycle " << cycle;
    }

    PrivateServer db;
    std::string hourlyTotal;
    std::unique_ptr<TestApp> app;
    TForm1* form = nullptr;
};

TEST_F(Soak, ThousandRefreshesKeepMemoryThreadsAndDescriptorsFlat)
{
    CapturedOutput out;
    ASSERT_TRUE(Connect(out));
    Refresh();
    ASSERT_EQ(AlertRows(), 1000);
    ASSERT_EQ(TopRows(), std::stoi(db.Value("SELECT count(DISTINCT ip_src) FROM iphdr")));
    const int threads = Entries("/proc/self/task");
    const int fds = Entries("/proc/self/fd");

    long at50 = 0;
    for (int i = 2; i <= 1000; ++i) {
        Refresh();
        if (i % 100 == 0)
            out.Clear();
        if (i == 50)
            at50 = ResidentKiB();
    }
    long at1000 = ResidentKiB();
    RecordProperty("rss_kib_after_50", int(at50));
    RecordProperty("rss_kib_after_1000", int(at1000));
    EXPECT_EQ(AlertRows(), 1000);
    EXPECT_EQ(out.Count(true, "SELECT command failed"), 0);
    if (kMeasureMemory) {
        EXPECT_LE(std::labs(at1000 - at50), 1024)
            << "RSS after Refresh 50: " << at50 << " kB, after 1000: " << at1000 << " kB";
    }
    EXPECT_EQ(Entries("/proc/self/task"), threads);
    EXPECT_EQ(Entries("/proc/self/fd"), fds);
}

TEST_F(Soak, ServerStoppedAndStartedAHundredTimesBetweenRefreshes)
{
    CapturedOutput out;
    ASSERT_TRUE(Connect(out));
    Refresh();
    ASSERT_EQ(AlertRows(), 1000);
    const int threads = Entries("/proc/self/task");
    const int fds = Entries("/proc/self/fd");
    for (int cycle = 1; cycle <= 100 && !HasFatalFailure(); ++cycle) {
        ASSERT_TRUE(db.Stop("fast")) << "cycle " << cycle;
        out.Clear();
        Refresh();
        ExpectThreeReports(out, cycle);
        ASSERT_TRUE(db.Start()) << "cycle " << cycle;
        ExpectRecovery(out, cycle);
    }
    // Every Connect closed the handle before it; nothing piles up.
    EXPECT_EQ(Entries("/proc/self/task"), threads);
    EXPECT_EQ(Entries("/proc/self/fd"), fds);
}

TEST_F(Soak, ServerKilledThirtyTimesWhileARefreshWaitsOnALock)
{
    CapturedOutput out;
    ASSERT_TRUE(Connect(out));
    Refresh();
    ASSERT_EQ(AlertRows(), 1000);
    const BPoint refreshButton(145, 63); // cbRefresh, in window coordinates
    const int threads = Entries("/proc/self/task");
    const int fds = Entries("/proc/self/fd");
    for (int cycle = 1; cycle <= 30 && !HasFatalFailure(); ++cycle) {
        out.Clear();
        {
            HeldSession lock(db, "BEGIN; LOCK TABLE event IN ACCESS EXCLUSIVE MODE; SELECT 'locked';");
            ASSERT_TRUE(lock.WaitFor("locked", 20s)) << "cycle " << cycle;
            // A click, not a direct call: the window's thread blocks in the query while
            // this thread kills the server.
            Click(form, refreshButton);
            ASSERT_TRUE(db.WaitForLockWaiter(30s)) << "cycle " << cycle;
            ASSERT_TRUE(db.Kill()) << "cycle " << cycle;
        }
        ASSERT_TRUE(WaitIdle(form, 60000000)) << "cycle " << cycle;
        ExpectThreeReports(out, cycle);
        ASSERT_TRUE(db.Start()) << "cycle " << cycle;
        ExpectRecovery(out, cycle);
    }
    EXPECT_EQ(Entries("/proc/self/task"), threads);
    EXPECT_EQ(Entries("/proc/self/fd"), fds);
}

} // namespace
