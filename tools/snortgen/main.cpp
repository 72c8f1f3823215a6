// snortgen: fills a Snort alert database with sample alerts, deterministic from a seed.
// See --help. Prints what it loaded, by protocol, so a caller can check the database.
#include "Catalog.h"
#include "CommandLine.h"
#include "Database.h"
#include "Generator.h"
#include "Options.h"
#include "Random.h"
#include "Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

using namespace snortgen;

namespace {

// Tallies for the summary; byProto is indexed by the value of Proto, and main prints its slots as
// TCP, UDP, ICMP and raw.
struct Counts {
    std::int64_t byProto[kProtos] = {0, 0, 0, 0};
    std::int64_t withoutClass = 0;
};

// Prepares the database, then makes and loads one alert for each generated time. Seed 0 gives the
// four random streams the seeds 1 to 4 and seed 1 gives them 5 to 8, so neighbouring seeds share
// no stream. A DbError passes through to main.
Counts Load(const Options& o, std::int64_t end)
{
    const Catalog& catalog = TheCatalog();
    Connection db(o.conninfo);
    db.Exec("BEGIN");
    if (o.truncate)
        TruncateAlerts(db);
    std::vector<Sensor> sensors = PrepareSensors(db, o.sensors);
    std::vector<int> sigIds = PrepareSignatures(db, catalog);
    // Committed before the loader starts, because the loader gets the connection string rather
    // than db, and another connection cannot see uncommitted rows. A failure later on does not
    // bring truncated alerts back.
    db.Exec("COMMIT");

    // Separate streams of random numbers, so that changing one option (say the mix) does not
    // move every other choice.
    Random setupRng(o.seed * 4 + 1), timeRng(o.seed * 4 + 2), mixRng(o.seed * 4 + 3), alertRng(o.seed * 4 + 4);
    AlertMaker maker(catalog, o.sources, o.skew, setupRng);
    std::vector<std::int64_t> times = AlertTimes(o.alerts, end, o.spanSeconds, timeRng);

    ExactMix protoMix(
        ExactMix::Split(o.alerts, {double(o.mix[0]), double(o.mix[1]), double(o.mix[2]), double(o.mix[3])}));
    // Part 1 is the share without a class: 5 percent gives the weights 95 and 5.
    ExactMix classMix(ExactMix::Split(o.alerts, {100.0 - o.noClassPercent, o.noClassPercent}));

    Counts counts;
    AlertLoader loader(o.conninfo, sigIds, sensors);
    for (std::int64_t t : times) {
        const Proto proto = static_cast<Proto>(protoMix.Next(mixRng));
        const bool withoutClass = classMix.Next(mixRng) == 1;
        Alert a = maker.Make(proto, withoutClass, alertRng);
        // A reference, so that the increment of nextCid below reaches the vector and is there for
        // the final update.
        Sensor& sensor = sensors[alertRng.Below(sensors.size())];
        a.sid = sensor.sid;
        a.cid = sensor.nextCid++;
        a.time = t;
        loader.Add(a);
        ++counts.byProto[static_cast<int>(proto)];
        counts.withoutClass += withoutClass ? 1 : 0;
    }
    loader.Finish();

    for (const Sensor& s : sensors) {
        // nextCid is one past the last number used: three alerts from 501 leave 504, so 503 is
        // stored. greatest keeps a higher number that is already there.
        db.Query("UPDATE sensor SET last_cid = greatest(last_cid, $2::int8) WHERE sid = $1::int4",
                 {std::to_string(s.sid), std::to_string(s.nextCid - 1)});
    }
    // Fresh statistics, so that the first queries after a load are planned for its size.
    db.Exec("ANALYZE event, iphdr, tcphdr, udphdr, icmphdr, signature, sig_class, sensor");
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error, standardOption;
    std::optional<Options> options = ParseOptions(argc, argv, &error, &standardOption);
    if (!options) {
        if (!error.empty())
            return cli::UsageError("snortgen", error, Usage());
        return *cli::AnswerStandardOption(standardOption, "snortgen", Usage());
    }
    const Options& o = *options;
    // Without a given end the current time is used, so the same seed then gives other time stamps
    // on a later run.
    const std::int64_t end = o.end ? *o.end : static_cast<std::int64_t>(std::time(nullptr));

    const auto started = std::chrono::steady_clock::now();
    Counts c;
    try {
        c = Load(o, end);
    } catch (const DbError& e) {
        std::fprintf(stderr, "snortgen: %s\n", e.what());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (!o.quiet) {
        // FormatTimestamp writes 22 characters and returns the end, where the caller puts the
        // terminating zero.
        char from[32], to[32];
        *FormatTimestamp(end - o.spanSeconds, from) = 0;
        *FormatTimestamp(end, to) = 0;
        std::printf("snortgen: %lld alerts over %d sensors from %s to %s in %.1f s\n", static_cast<long long>(o.alerts),
                    o.sensors, from, to, seconds);
        std::printf("TCP %lld\nUDP %lld\nICMP %lld\nraw %lld\nwithout class %lld\n",
                    static_cast<long long>(c.byProto[0]), static_cast<long long>(c.byProto[1]),
                    static_cast<long long>(c.byProto[2]), static_cast<long long>(c.byProto[3]),
                    static_cast<long long>(c.withoutClass));
    }
    return 0;
}
