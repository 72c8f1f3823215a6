// The demo command, tools/demo.sh, as the README gives it: under a real X server it brings up the
// window on live demo data (Connect and Refresh fill the three views, a later Refresh shows newer
// alerts), and when the window is closed no process of the demo is left. Without a display it
// still sets up and tears down, which shows that a second run reuses the data and --reset makes
// new data.
#include "E2eSupport.h"
#include "WindowClose.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace e2e;
namespace L = e2e::layout;

namespace {

constexpr const char* kReadyText = "Close the window to end the demo.";

// A scratch state folder for one test, removed at the end. Open to the server's user, so the
// demo's cluster lives inside it.
class StateDir {
public:
    StateDir() : fDir("demo", 0755) {}
    // A failed test may leave processes of its demo behind: they are ended before the folder goes.
    ~StateDir();
    const std::string& Path() const { return fDir.Path(); }

private:
    ScratchDir fDir;
};

// Processes (other than this test) whose command line or environment names the state folder:
// the demo script, the feeder, the program, the server and its workers (all started from the
// script, so they carry its environment).
std::vector<std::string> LeftOver(const std::string& state)
{
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    const std::string self = std::to_string(getpid());
    while (dirent* e = readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        std::string cmd = ReadFile("/proc/" + pid + "/cmdline");
        std::string env = ReadFile("/proc/" + pid + "/environ");
        if (cmd.find(state) != std::string::npos || env.find("BRISVANE_DEMO_DIR=" + state) != std::string::npos) {
            for (char& c : cmd)
                c = c == 0 ? ' ' : c;
            found.push_back(pid + ": " + cmd);
        }
    }
    closedir(proc);
    return found;
}

StateDir::~StateDir()
{
    if (Path().empty())
        return;
    for (const std::string& p : LeftOver(Path()))
        kill(std::stoi(p), SIGKILL);
}

// Ends what is left of a demo when it goes out of scope, also when an assertion returns early.
// Declared after the demo's Process: a program left running keeps the demo's output open, and
// the Process reads that to its end when it goes.
struct EndLeftOvers {
    const std::string& state;
    ~EndLeftOvers()
    {
        for (const std::string& p : LeftOver(state))
            kill(std::stoi(p), SIGKILL);
    }
};

// Waits until the demo has printed its paragraph, or has ended without it.
bool WaitReady(Process& demo, std::chrono::seconds timeout)
{
    WaitUntil([&] { return demo.Text(Process::Out).find(kReadyText) != std::string::npos || !demo.Running(); }, timeout,
              50ms);
    return demo.Text(Process::Out).find(kReadyText) != std::string::npos;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// The number that follows the first occurrence of prefix in text (from offset from on).
std::optional<long long> NumberAfter(const std::string& text, const std::string& prefix, size_t from = 0)
{
    size_t at = text.find(prefix, from);
    if (at == std::string::npos)
        return std::nullopt;
    at += prefix.size();
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == at)
        return std::nullopt;
    return std::stoll(text.substr(at, end - at));
}

// psql against the demo's server.
std::string DemoValue(const std::string& port, const std::string& sql)
{
    CommandResult r = e2e::Run(
        {"psql", "-X", "-q", "-w", "-At", "-h", "127.0.0.1", "-p", port, "-U", "postgres", "-d", "snort", "-c", sql});
    std::string v = r.out;
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
        v.pop_back();
    return r.status == 0 ? v : "";
}

// The first run builds (nothing to do here) and loads 50,000 alerts.
constexpr auto kStartTimeout = 240s;

Env DemoEnv(const StateDir& state)
{
    return {{"BRISVANE_DEMO_DIR", state.Path()}, {"BRISVANE_BUILD_DIR", BuildDir()}, {"PGCONNECT_TIMEOUT", "10"}};
}

// No display: the program ends at once, and the demo tears down as after a closed window.
void WithoutDisplay(Env* env)
{
    (*env)["BRISVANE_DISPLAY"] = "sdl";
    (*env)["DISPLAY"] = "";
    (*env)["WAYLAND_DISPLAY"] = "";
}

// The demo command, without a display, run to its end.
CommandResult DemoWithoutDisplay(Env* env)
{
    WithoutDisplay(env);
    return e2e::Run({SourceDir() + "/tools/demo.sh"}, *env, kStartTimeout);
}

// The data folder of the cluster that the demo keeps in its state folder.
std::string KeptCluster(const StateDir& state)
{
    std::string cluster = ReadFile(state.Path() + "/cluster");
    cluster.erase(cluster.find_last_not_of('\n') + 1);
    return cluster;
}

TEST(Demo, LiveDataInTheWindowAndNothingLeftAfterClosingIt)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    XServer x;
    ASSERT_TRUE(x.Ok());
    StateDir state;
    ASSERT_FALSE(state.Path().empty());

    Env env = DemoEnv(state);
    env["DISPLAY"] = x.Display();
    env["BRISVANE_DISPLAY"] = "sdl";
    env["SDL_VIDEODRIVER"] = "x11";
    Process demo({SourceDir() + "/tools/demo.sh"}, env);
    EndLeftOvers endLeftOvers{state.Path()};

    ASSERT_TRUE(WaitReady(demo, kStartTimeout)) << demo.Text(Process::Out) << demo.Text(Process::Err);
    const std::string intro = demo.Text(Process::Out);
    auto port = NumberAfter(intro, " port ", intro.find("Brisvane demo: "));
    ASSERT_TRUE(port) << intro;
    const std::string pgport = std::to_string(*port);
    EXPECT_GE(NumberAfter(intro, "Brisvane demo: ").value_or(0), 50000) << intro;
    EXPECT_NE(intro.find("press Connect"), std::string::npos) << intro;

    std::optional<std::string> window = x.FindWindow("^Brisvane 0\\.05", 60s, &demo);
    ASSERT_TRUE(window) << demo.Text(Process::Err);
    auto origin = x.WindowOrigin(*window);
    ASSERT_TRUE(origin);
    auto at = [&](Rect r) {
        return Rect{r.left + origin->first, r.top + origin->second, r.right + origin->first, r.bottom + origin->second};
    };
    auto click = [&](std::pair<int, int> p) { x.Click(origin->first + p.first, origin->second + p.second); };
    const Rect whole = at({0, 0, 786, 607});
    ASSERT_TRUE(WaitUntil([&] { return CountDark(x.Screenshot(), at(L::kMenuBar), 30) < 786 * 4; }, 20s))
        << "the main window was never drawn";
    const Image start = x.Settled(whole, 10s);

    // Connect with the Server field as it is ("localhost"), then Refresh.
    click(L::kConnect);
    ASSERT_TRUE(demo.WaitFor(Process::Out, "Connected ok \n", 20s)) << demo.Text(Process::Err);
    size_t out = demo.Mark(Process::Out);
    click(L::kRefresh);
    ASSERT_TRUE(demo.WaitFor(Process::Out, "The SQL was", 60s, out)) << demo.Text(Process::Err);
    const std::string first = demo.Text(Process::Out).substr(out);
    auto total1 = NumberAfter(first, "Total Alerts is ");
    ASSERT_TRUE(total1) << first;
    EXPECT_GT(*total1, 0);
    ASSERT_TRUE(x.WaitForChange(start, at(L::kAlertList), 10s, 200));
    const Image full = x.Settled(whole, 10s);
    x.SavePng(ArtifactDir() + "/demo-1-refresh.png");
    EXPECT_GE(CountTextLines(full, at(L::kAlertList)) - CountTextLines(start, at(L::kAlertList)), 15)
        << "rows in the alert list";
    EXPECT_GE(CountTextLines(full, at(L::kTopList)) - CountTextLines(start, at(L::kTopList)), 7)
        << "sources in Top Detections";
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(CountDifferent(start, full, at(L::Bar(i))), 0) << "bar " << i + 1 << " did not change";

    // The feeder goes on: once it has written newer TCP alerts, a second Refresh shows them at
    // the top of the list.
    const std::string newest = DemoValue(pgport, "SELECT max(timestamp) FROM event JOIN tcphdr USING (sid, cid)");
    ASSERT_FALSE(newest.empty());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string newer = DemoValue(
                pgport, "SELECT count(*) FROM event JOIN tcphdr USING (sid, cid) WHERE timestamp > '" + newest + "'");
            return std::atoll(newer.c_str()) > 0;
        },
        60s, 200ms))
        << "the feeder wrote no newer alerts; its log:\n"
        << ReadFile(state.Path() + "/feeder.log");
    out = demo.Mark(Process::Out);
    click(L::kRefresh);
    ASSERT_TRUE(demo.WaitFor(Process::Out, "The SQL was", 60s, out)) << demo.Text(Process::Err);
    const std::string second = demo.Text(Process::Out).substr(out);
    auto total2 = NumberAfter(second, "Total Alerts is ");
    ASSERT_TRUE(total2) << second;
    // Within the same hour the count of the last five hours can only grow.
    if (NumberAfter(first, "the hour is ") == NumberAfter(second, "the hour is ")) {
        EXPECT_GT(*total2, *total1);
    }
    ASSERT_TRUE(x.WaitForChange(full, at(L::kAlertList), 10s, 50)) << "the alert list shows nothing newer";
    x.SavePng(ArtifactDir() + "/demo-2-second-refresh.png");

    // Closing the window ends the program, and the demo with it: nothing of it is left running.
    ASSERT_TRUE(CloseWindow(x.Display(), *window));
    auto status = demo.Wait(90s);
    ASSERT_TRUE(status) << "the demo did not end after its window was closed";
    EXPECT_EQ(*status, 0) << demo.Text(Process::Err);
    EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));
    EXPECT_NE(e2e::Run({"pg_isready", "-q", "-h", "127.0.0.1", "-p", pgport}).status, 0)
        << "the demo server still runs";
}

TEST(Demo, SecondRunReusesTheDataAndResetMakesItAnew)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    StateDir state;
    ASSERT_FALSE(state.Path().empty());
    Env env = DemoEnv(state);
    WithoutDisplay(&env);

    struct Step {
        std::vector<std::string> args;
        bool makesData;
    };
    const Step steps[] = {{{}, true}, {{}, false}, {{"--reset"}, true}};
    long long before = 0;
    for (const Step& step : steps) {
        std::vector<std::string> argv{SourceDir() + "/tools/demo.sh"};
        argv.insert(argv.end(), step.args.begin(), step.args.end());
        CommandResult r = e2e::Run(argv, env, kStartTimeout);
        SCOPED_TRACE(r.out + r.err);
        EXPECT_NE(r.err.find("cannot open the display"), std::string::npos);
        EXPECT_EQ(r.out.find("Making the demo data") != std::string::npos, step.makesData);
        auto alerts = NumberAfter(r.out, "Brisvane demo: ");
        ASSERT_TRUE(alerts);
        if (step.makesData) {
            // 50,000 made, and perhaps a few from the feeder before the count.
            EXPECT_GE(*alerts, 50000);
            EXPECT_LT(*alerts, 50000 + 1000);
        } else {
            EXPECT_GE(*alerts, before) << "the data of the first run was not kept";
        }
        before = *alerts;
        EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));
    }
}

// pg_ctl on a kept demo cluster, as its owner (the server does not run as root).
CommandResult PgCtl(const std::string& cluster, const std::vector<std::string>& args)
{
    std::string bindir = e2e::Run({"sh", "-c", "ls -d /usr/lib/postgresql/*/bin | tail -1"}).out;
    bindir.erase(bindir.find_last_not_of('\n') + 1);
    std::vector<std::string> argv;
    const std::string owner = e2e::Run({"stat", "-c", "%U", cluster}).out;
    if (geteuid() == 0 && owner != "root\n")
        argv = {"runuser", "-u", owner.substr(0, owner.size() - 1), "--"};
    argv.push_back(bindir + "/pg_ctl");
    argv.push_back("-D");
    argv.push_back(cluster + "/db");
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::Run(argv);
}

TEST(Demo, KeptDataFromAnEarlierDayIsMovedUpToNow)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    StateDir state;
    ASSERT_FALSE(state.Path().empty());
    Env env = DemoEnv(state);
    CommandResult r = DemoWithoutDisplay(&env);
    ASSERT_NE(r.out.find("Brisvane demo: "), std::string::npos) << r.out << r.err;

    // Two days pass.
    const std::string cluster = KeptCluster(state);
    // Other tests start servers of their own at the same time: a port taken meanwhile means another try.
    std::string port;
    for (int attempt = 0; attempt < 10; ++attempt) {
        port = std::to_string(54000 + (getpid() * 7 + attempt * 101) % 999);
        r = PgCtl(cluster, {"-l", cluster + "/log", "-o", "-p " + port, "-w", "start"});
        if (r.status == 0)
            break;
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err << e2e::ReadFile(cluster + "/log");
    const std::string age = DemoValue(port, "UPDATE event SET timestamp = timestamp - interval '2 days' RETURNING 1");
    const std::string span = DemoValue(port, "SELECT max(timestamp) - min(timestamp) FROM event");
    ASSERT_EQ(PgCtl(cluster, {"-m", "fast", "-w", "stop"}).status, 0);
    ASSERT_FALSE(age.empty());

    env["BRISVANE_DISPLAY"] = "headless";
    Process demo({SourceDir() + "/tools/demo.sh"}, env);
    EndLeftOvers endLeftOvers{state.Path()};
    ASSERT_TRUE(WaitReady(demo, kStartTimeout)) << demo.Text(Process::Out) << demo.Text(Process::Err);
    const std::string demoPort = std::to_string(
        NumberAfter(demo.Text(Process::Out), " port ", demo.Text(Process::Out).find("Brisvane demo: ")).value_or(0));
    EXPECT_EQ(DemoValue(demoPort, "SELECT now() - max(timestamp) < interval '5 minutes' FROM event"), "t");
    // The whole history moved: its oldest alert is as far from now as it was from the newest.
    EXPECT_EQ(DemoValue(demoPort, "SELECT min(timestamp) + interval '" + span +
                                      "' BETWEEN now() - interval '5 minutes' AND now()"
                                      " FROM event"),
              "t");
    EXPECT_EQ(DemoValue(demoPort, "SELECT count(*) FROM event WHERE timestamp <> date_trunc('second', timestamp)"),
              "0");
    demo.Signal(SIGTERM);
    EXPECT_TRUE(demo.Wait(60s));
}

TEST(Demo, ABrokenKeptClusterIsReportedAndResetReplacesIt)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    StateDir state;
    ASSERT_FALSE(state.Path().empty());
    Env env = DemoEnv(state);
    CommandResult r = DemoWithoutDisplay(&env);
    ASSERT_NE(r.out.find("Brisvane demo: "), std::string::npos) << r.out << r.err;
    // As after an upgrade of PostgreSQL or a damaged disk: the server cannot start on it.
    const std::string cluster = KeptCluster(state);
    ASSERT_EQ(e2e::Run({"rm", "-f", cluster + "/db/global/pg_control"}).status, 0);

    r = DemoWithoutDisplay(&env);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("the demo server did not start"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--reset"), std::string::npos) << r.err;
    EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));

    r = e2e::Run({SourceDir() + "/tools/demo.sh", "--reset"}, env, kStartTimeout);
    EXPECT_NE(r.out.find("Making the demo data"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("Brisvane demo: "), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));
}

TEST(Demo, ASignalEndsTheDemoAndLeavesNothing)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    StateDir state;
    ASSERT_FALSE(state.Path().empty());
    // On the headless display the program runs until it is ended.
    Env env = DemoEnv(state);
    env["BRISVANE_DISPLAY"] = "headless";
    const struct {
        int sig;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        Process demo({SourceDir() + "/tools/demo.sh"}, env);
        EndLeftOvers endLeftOvers{state.Path()};
        ASSERT_TRUE(WaitReady(demo, kStartTimeout)) << demo.Text(Process::Out) << demo.Text(Process::Err);
        demo.Signal(c.sig);
        auto status = demo.Wait(60s);
        ASSERT_TRUE(status) << "the demo did not end";
        EXPECT_EQ(*status, c.status);
        EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));
    }
}

TEST(Demo, TheNextRunRecoversFromAKilledDemo)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    StateDir state;
    ASSERT_FALSE(state.Path().empty());
    Env env = DemoEnv(state);
    env["BRISVANE_DISPLAY"] = "headless";
    // The program left behind keeps the demo's output open, so it is ended before the demo's
    // Process (which reads that output to its end) goes.
    auto demo = std::make_unique<Process>(std::vector<std::string>{SourceDir() + "/tools/demo.sh"}, env);
    EndLeftOvers endLeftOvers{state.Path()};
    ASSERT_TRUE(WaitReady(*demo, kStartTimeout)) << demo->Text(Process::Out) << demo->Text(Process::Err);
    demo->Signal(SIGKILL);
    ASSERT_TRUE(demo->Wait(10s));
    // The feeder ends with its parent; the server and the program are left behind.
    auto has = [&](const char* what) {
        for (const auto& p : LeftOver(state.Path()))
            if (p.find(what) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil([&] { return !has("brisvane-feeder"); }, 10s)) << Joined(LeftOver(state.Path()));
    for (const auto& p : LeftOver(state.Path())) {
        if (p.find("/app/brisvane") != std::string::npos)
            kill(std::stoi(p), SIGKILL);
    }
    EXPECT_TRUE(WaitUntil([&] { return !has("/app/brisvane"); }, 10s));
    demo.reset();

    // The next run stops the server left running, starts the kept cluster again, and tears
    // everything down at its end.
    CommandResult r = DemoWithoutDisplay(&env);
    EXPECT_NE(r.out.find("Brisvane demo: "), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("Making the demo data"), std::string::npos) << r.out;
    EXPECT_TRUE(WaitUntil([&] { return LeftOver(state.Path()).empty(); }, 10s)) << Joined(LeftOver(state.Path()));
}

TEST(Demo, RefusesUnknownArguments)
{
    CommandResult r = e2e::Run({SourceDir() + "/tools/demo.sh", "--rest"}, {}, 30s);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("unknown argument: --rest"), std::string::npos) << r.err;
}

} // namespace
