#pragma once
// The live feed: every tick a few alerts stamped with the current time, and now and then a burst
// in which one outside address scans many ports of one host (the TCP scan alerts that a rule set
// raises, then the port-scan detector's own alert).

#include "Catalog.h"
#include "Database.h"
#include "Generator.h"
#include "Random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace feeder {

struct FeedOptions {
    std::string conninfo = "dbname=snort";
    double intervalSeconds = 2; // between ticks
    int perTick = 4;            // at most this many alerts in an ordinary tick (at least 1)
    int burstEvery = 60;        // one tick in this many, on average, brings a port scan; 0: never
    int sensors = 3;
    std::int64_t ticks = 0; // stop after this many ticks; 0: until a signal
    std::uint64_t seed = 0; // 0: from the clock
    bool quiet = false;
    std::string standardOption; // --help, -h or --version, when asked for
};

// Parses argv; on a bad option writes the reason into *error and returns false. "--help", "-h" and
// "--version" return false with an empty error, the option in standardOption.
bool ParseFeedOptions(int argc, char** argv, FeedOptions* options, std::string* error);
const char* FeedUsage();

// Makes the alerts of one tick for the given sensors; advances their event numbers.
class Feed {
public:
    Feed(const snortgen::Catalog& catalog, std::uint64_t seed);

    // Alerts of an ordinary tick: 1 to perTick alerts of mixed protocols, about one in ten
    // without a class.
    std::vector<snortgen::Alert> Trickle(int perTick, std::int64_t now, std::vector<snortgen::Sensor>& sensors);
    // A port scan: 40 to 120 TCP alerts from one new source to one host on rising ports, then
    // one port-scan alert, all seen by one sensor.
    std::vector<snortgen::Alert> Burst(std::int64_t now, std::vector<snortgen::Sensor>& sensors);
    // True on about one tick in `every`.
    bool BurstDue(int every);

private:
    snortgen::Alert Stamp(snortgen::Alert a, std::int64_t now, snortgen::Sensor& sensor);

    const snortgen::Catalog& fCatalog;
    snortgen::Random fRng;
    snortgen::AlertMaker fMaker;
    std::vector<int> fScanSignatures; // TCP signatures of the scan kind
    int fPortscanSignature = -1;      // "(portscan) TCP Portscan"
};

// Writes alerts in one transaction over an open connection (event, iphdr and the protocol header
// rows of each), and moves each sensor's last_cid on.
void WriteAlerts(snortgen::Connection& db, const std::vector<snortgen::Alert>& alerts, const std::vector<int>& sigIds,
                 const std::vector<snortgen::Sensor>& sensors);

} // namespace feeder
