#pragma once
// Turns random draws into consistent alerts: a signature that fits the packet's protocol, a
// source address from a skewed pool, a destination on the home network, ports and header
// fields that belong together. The same seed and calls give the same alerts.

#include "Catalog.h"
#include "Random.h"

#include <cstdint>
#include <vector>

namespace snortgen {

// One alert with everything its event, iphdr and protocol header rows hold.
struct Alert {
    int sid = 0;          // sensor
    std::int64_t cid = 0; // event number within the sensor
    int signature = 0;    // index into the catalog
    Proto proto = Proto::TCP;
    std::uint32_t src = 0;
    std::uint32_t dst = 0;
    int sport = 0;
    int dport = 0;
    std::int64_t time = 0; // Unix seconds
    int ipProto = 6;
    int ttl = 64;
    int ipLen = 60;
    int ipId = 0;
    int tcpFlags = 2;
    std::uint32_t tcpSeq = 0;
    int tcpWin = 65535;
    int icmpType = 8;
    int icmpCode = 0;
};

// Draws from a fixed number of choices with Zipf weights 1/(rank+1)^s; s = 0 is even.
class Zipf {
public:
    Zipf(std::size_t n, double s);
    std::size_t Pick(Random& rng) const;

private:
    std::vector<double> fCumulative;
};

// Deals out exact numbers of each kind in random order: after Total() calls every kind has
// come up exactly as often as it was given. Used so that the counts in the database are
// exactly the ones asked for, not merely close.
class ExactMix {
public:
    explicit ExactMix(std::vector<std::int64_t> counts);
    // Splits total into parts proportional to weights; the rounding leftovers go to the
    // parts with the largest remainders, so the parts add up to total.
    static std::vector<std::int64_t> Split(std::int64_t total, const std::vector<double>& weights);
    std::size_t Next(Random& rng);
    std::int64_t Total() const { return fLeft; }

private:
    std::vector<std::int64_t> fRemaining;
    std::int64_t fLeft = 0;
};

class AlertMaker {
public:
    AlertMaker(const Catalog& catalog, int sources, double skew, Random& rng);

    // An alert of the given protocol whose signature has a class or not; sid, cid and time are
    // the caller's.
    Alert Make(Proto proto, bool withoutClass, Random& rng) const;

    const std::vector<std::uint32_t>& Sources() const { return fSources; }

private:
    struct Pool {
        std::vector<int> signatures; // shuffled, so the most frequent is not the first listed
        Zipf popularity{1, 0};
    };
    const Pool& PoolFor(Proto proto, bool withoutClass) const;

    const Catalog& fCatalog;
    Pool fPools[kProtos][2];
    std::vector<std::uint32_t> fSources;
    Zipf fSourcePick;
    std::vector<std::uint32_t> fHomeHosts;
    std::vector<int> fIcmpType, fIcmpCode, fRawProto;
};

// Unix times of n alerts between end - span and end, oldest first, busier by day than by night.
std::vector<std::int64_t> AlertTimes(std::int64_t n, std::int64_t end, std::int64_t span, Random& rng);

} // namespace snortgen
