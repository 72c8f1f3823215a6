// brisvane-feeder: keeps writing alerts into a Snort database like a live sensor: a steady trickle
// and, now and then, a port scan from one source. See --help. Ends on SIGTERM or SIGINT, and when
// the process that started it ends, so that a demo never leaves it behind.
#include "CommandLine.h"
#include "Feed.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace feeder;

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

// Sleeps for the given time unless a signal ends it first.
void Pause(double seconds)
{
    timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (!gStop && nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    FeedOptions o;
    std::string error;
    if (!ParseFeedOptions(argc, argv, &o, &error)) {
        if (error.empty())
            return *cli::AnswerStandardOption(o.standardOption, "brisvane-feeder", FeedUsage());
        return cli::UsageError("brisvane-feeder", error, FeedUsage());
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 0; // the parent ended before the request took effect

    const snortgen::Catalog& catalog = snortgen::TheCatalog();
    Feed feed(catalog, o.seed);
    std::unique_ptr<snortgen::Connection> db;
    std::vector<snortgen::Sensor> sensors;
    std::vector<int> sigIds;
    bool failing = false;
    std::int64_t written = 0;

    for (std::int64_t tick = 0; !gStop && (o.ticks == 0 || tick < o.ticks); ++tick) {
        if (tick > 0)
            Pause(o.intervalSeconds);
        if (gStop)
            break;
        try {
            if (!db) {
                db = std::make_unique<snortgen::Connection>(o.conninfo);
                db->Exec("BEGIN");
                sensors = snortgen::PrepareSensors(*db, o.sensors);
                sigIds = snortgen::PrepareSignatures(*db, catalog);
                db->Exec("COMMIT");
                if (failing && !o.quiet)
                    std::fprintf(stderr, "brisvane-feeder: connected again\n");
                failing = false;
            }
            const std::int64_t now = std::time(nullptr);
            const bool burst = feed.BurstDue(o.burstEvery);
            std::vector<snortgen::Alert> alerts = burst ? feed.Burst(now, sensors)
                                                        : feed.Trickle(o.perTick, now, sensors);
            WriteAlerts(*db, alerts, sigIds, sensors);
            written += static_cast<std::int64_t>(alerts.size());
            if (!o.quiet && burst)
                std::printf("brisvane-feeder: port scan, %zu alerts (%lld in all)\n", alerts.size(),
                            static_cast<long long>(written));
            std::fflush(stdout);
        } catch (const snortgen::DbError& e) {
            // The server may be restarting: say so once and try again at the next tick.
            if (!failing)
                std::fprintf(stderr, "brisvane-feeder: %s; trying again\n", e.what());
            failing = true;
            db.reset();
        }
    }
    if (!o.quiet)
        std::printf("brisvane-feeder: stopped after %lld alerts\n", static_cast<long long>(written));
    return failing && o.ticks != 0 ? 1 : 0;
}
