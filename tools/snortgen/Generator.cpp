/*
 * Builds random but repeatable alerts from a signature catalog. The AlertMaker constructor sorts
 * signature indexes into pools by protocol and class, gives each pool a Zipf popularity and draws
 * the source and destination addresses. Make then only reads these tables, so what advances from
 * one alert to the next is the caller's Random. With one generator passed through, adding,
 * removing or reordering a draw changes what comes after it for the same seed. ExactMix and
 * AlertTimes work without AlertMaker: one deals out fixed quotas, the other makes sorted times.
 */
#include "Generator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

namespace snortgen {

namespace {

// Fisher-Yates from the back: slot i - 1 swaps with a random slot at or before it and is then
// final. Vectors of zero or one element use no draws.
template <typename T> void Shuffle(std::vector<T>& v, Random& rng)
{
    for (std::size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[rng.Below(i)]);
}

std::uint32_t Address(int a, int b, int c, int d)
{
    // The casts come before the shifts because an int octet of 128 or more, such as 192, would not
    // fit a signed int once shifted by 24.
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// An address that looks like a host on the Internet: no private, loopback, link-local,
// multicast or reserved ranges.
std::uint32_t OutsideAddress(Random& rng)
{
    // Draws again until the first two octets fall outside the excluded ranges, so the number of
    // draws per address varies.
    for (;;) {
        int a = static_cast<int>(rng.Between(1, 223));
        int b = static_cast<int>(rng.Below(256));
        if (a == 10 || a == 127 || a == 0 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b < 32) ||
            (a == 192 && b == 168) || (a == 100 && b >= 64 && b < 128))
            continue;
        return Address(a, b, static_cast<int>(rng.Below(256)), static_cast<int>(rng.Between(1, 254)));
    }
}

bool Has(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// The first matching phrase wins and matching is case-sensitive. "Redirect host" has to be tested
// before "Redirect", which it contains, or its code 1 would be lost. Branches that set only the
// type rely on the code being zeroed first; a name with no known phrase becomes an echo request,
// 8/0.
void IcmpTypeOf(std::string_view name, int* type, int* code)
{
    *code = 0;
    if (Has(name, "Echo Reply"))
        *type = 0;
    else if (Has(name, "Port Unreachable")) {
        *type = 3;
        *code = 3;
    } else if (Has(name, "Host Unreachable")) {
        *type = 3;
        *code = 1;
    } else if (Has(name, "Network Unreachable")) {
        *type = 3;
        *code = 0;
    } else if (Has(name, "Protocol Unreachable")) {
        *type = 3;
        *code = 2;
    } else if (Has(name, "Administratively Prohibited")) {
        *type = 3;
        *code = 13;
    } else if (Has(name, "Fragmentation Needed")) {
        *type = 3;
        *code = 4;
    } else if (Has(name, "Time-To-Live") || Has(name, "traceroute"))
        *type = 11;
    else if (Has(name, "Redirect host")) {
        *type = 5;
        *code = 1;
    } else if (Has(name, "Redirect"))
        *type = 5;
    else if (Has(name, "Source Quench"))
        *type = 4;
    else if (Has(name, "Timestamp Request"))
        *type = 13;
    else if (Has(name, "Timestamp Reply"))
        *type = 14;
    else if (Has(name, "Address Mask") || Has(name, "address mask"))
        *type = 17;
    else if (Has(name, "Information Request"))
        *type = 15;
    else if (Has(name, "Parameter Problem"))
        *type = 12;
    else if (Has(name, "Router Selection"))
        *type = 10;
    else
        *type = 8;
}

int RawProtoOf(std::string_view name)
{
    std::size_t at = name.find("Proto ");
    if (at != std::string_view::npos) {
        int value = 0;
        // Reads the digits right after "Proto ", so "Proto 103" goes 1, 10, 103. Without a digit
        // there the result is 0, not the 255 at the end.
        for (std::size_t i = at + 6; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            value = value * 10 + (name[i] - '0');
        return value;
    }
    if (Has(name, "GRE"))
        return 47;
    if (Has(name, "proto 41"))
        return 41;
    return 255; // what the port-scan pseudo packets carry
}

constexpr int kTcpPorts[] = {80, 443, 22, 21, 25, 445, 139, 3389, 8080, 23, 110, 143, 1433, 3306, 5900, 8443};
constexpr int kUdpPorts[] = {53, 161, 123, 137, 1434, 69, 5060, 1900, 500, 514};
// Repeated entries act as weights, since the draw over the table is even: SYN (0x02) fills 3 of 12
// places, PSH+ACK (0x18) 2 of 12. 0x29 is FIN+PSH+URG and 0x00 has no flag set.
constexpr int kTcpFlags[] = {0x02, 0x02, 0x02, 0x18, 0x18, 0x10, 0x12, 0x11, 0x14, 0x29, 0x01, 0x00};

} // namespace

// Stores running sums of the weights scaled to end at 1. For n = 3 and s = 1 the sums 1, 1.5 and
// 1.833 become 0.545, 0.818 and 1.
Zipf::Zipf(std::size_t n, double s) : fCumulative(n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += 1.0 / std::pow(static_cast<double>(i + 1), s);
        fCumulative[i] = sum;
    }
    for (double& c : fCumulative)
        c /= sum;
}

std::size_t Zipf::Pick(Random& rng) const
{
    double u = rng.Unit();
    // Finds the first cumulative value above u: with 0.545, 0.818, 1 a u of 0.6 gives index 1. The
    // min below keeps the index inside the table should u not lie below the last value.
    auto it = std::upper_bound(fCumulative.begin(), fCumulative.end(), u);
    return std::min<std::size_t>(static_cast<std::size_t>(it - fCumulative.begin()), fCumulative.size() - 1);
}

ExactMix::ExactMix(std::vector<std::int64_t> counts) : fRemaining(std::move(counts))
{
    // The start value must be 64-bit, because accumulate sums in the type of its start value and a
    // plain 0 would add up in int.
    fLeft = std::accumulate(fRemaining.begin(), fRemaining.end(), std::int64_t(0));
}

std::vector<std::int64_t> ExactMix::Split(std::int64_t total, const std::vector<double>& weights)
{
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<std::int64_t> parts(weights.size(), 0);
    // Without a positive weight nothing can be shared out, so the parts stay 0 and do not add up
    // to total.
    if (sum <= 0 || weights.empty())
        return parts;
    std::vector<std::pair<double, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Integer arithmetic where it is exact, so 60/30/10 of a million is 600000/300000/100000.
        const long double exact = static_cast<long double>(total) * weights[i] / sum;
        parts[i] = static_cast<std::int64_t>(std::floor(exact));
        given += parts[i];
        remainders.push_back({static_cast<double>(exact - parts[i]), i});
    }
    // Stable, so equal remainders favour the earlier part: 10 split by 1/1/1 gives 3 each, and the
    // one left over makes it 4/3/3.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < total && k < remainders.size(); ++k, ++given)
        ++parts[remainders[k].second];
    return parts;
}

std::size_t ExactMix::Next(Random& rng)
{
    // An exhausted mix also answers 0, without a draw, so callers have to check Total() to tell
    // this from a real kind 0.
    if (fLeft == 0)
        return 0;
    // Picks one of the alerts still to be dealt and walks the kinds to find its owner. With 2/0/3
    // left, u = 3 passes the first kind, becomes 1, passes the empty one and lands in the third.
    // Lowering both counters keeps fLeft equal to the sum of fRemaining.
    std::int64_t u = static_cast<std::int64_t>(rng.Below(static_cast<std::uint64_t>(fLeft)));
    for (std::size_t i = 0; i < fRemaining.size(); ++i) {
        if (u < fRemaining[i]) {
            --fRemaining[i];
            --fLeft;
            return i;
        }
        u -= fRemaining[i];
    }
    return fRemaining.size() - 1; // not reached
}

// Keeps a reference to the catalog, which must outlive this object and keep its signatures in
// order, as the pools and tables here hold indexes into it. At least one source is needed, since
// Make picks from the list unchecked.
AlertMaker::AlertMaker(const Catalog& catalog, int sources, double skew, Random& rng)
    : fCatalog(catalog), fSourcePick(static_cast<std::size_t>(sources), skew)
{
    const auto& sigs = catalog.signatures;
    for (int i = 0; i < static_cast<int>(sigs.size()); ++i)
        fPools[static_cast<int>(sigs[i].proto)][sigs[i].classIndex < 0 ? 1 : 0].signatures.push_back(i);
    for (auto& byClass : fPools) {
        for (Pool& pool : byClass) {
            Shuffle(pool.signatures, rng);
            // A signature's place after the shuffle is its popularity rank. The max gives an empty
            // pool a one-entry table.
            pool.popularity = Zipf(std::max<std::size_t>(pool.signatures.size(), 1), 0.9);
        }
    }

    fSources.reserve(static_cast<std::size_t>(sources));
    // Position in fSources is the Zipf rank, so the first address drawn is the likeliest source.
    // Inside sources start at .100, above the home hosts .1 to .60 set up below, so no alert has
    // the same source and destination.
    for (int i = 0; i < sources; ++i) {
        // A few sources are inside: a compromised host or a scanner of our own.
        fSources.push_back(rng.Below(20) == 0 ? Address(192, 168, 1, static_cast<int>(rng.Between(100, 250)))
                                              : OutsideAddress(rng));
    }
    for (int i = 1; i <= 60; ++i)
        fHomeHosts.push_back(Address(192, 168, 1, i));
    for (int i = 0; i < 40; ++i)
        fHomeHosts.push_back(Address(10, 0, static_cast<int>(rng.Below(4)), static_cast<int>(rng.Between(1, 254))));

    // One entry per signature of whatever protocol, in catalog order, so that Make can index by
    // signature even when PoolFor borrowed it from another protocol.
    for (const Signature& s : sigs) {
        int type = 8, code = 0;
        IcmpTypeOf(s.name, &type, &code);
        fIcmpType.push_back(type);
        fIcmpCode.push_back(code);
        fRawProto.push_back(RawProtoOf(s.name));
    }
}

// Make indexes the result unchecked, so the catalog must have a signature for the class choice
// asked for, or at least one in the first pool.
const AlertMaker::Pool& AlertMaker::PoolFor(Proto proto, bool withoutClass) const
{
    const Pool& wanted = fPools[static_cast<int>(proto)][withoutClass ? 1 : 0];
    if (!wanted.signatures.empty())
        return wanted;
    // No signature of that kind for this protocol: keep the class choice, take another protocol's.
    for (const auto& byClass : fPools) {
        if (!byClass[withoutClass ? 1 : 0].signatures.empty())
            return byClass[withoutClass ? 1 : 0];
    }
    return fPools[0][0];
}

Alert AlertMaker::Make(Proto proto, bool withoutClass, Random& rng) const
{
    Alert a;
    const Pool& pool = PoolFor(proto, withoutClass);
    a.signature = pool.signatures[pool.popularity.Pick(rng)];
    const Signature& sig = fCatalog.signatures[static_cast<std::size_t>(a.signature)];
    // The protocol asked for, not the signature's: the two differ when the pool was borrowed, and
    // the header fields below have to follow the packet.
    a.proto = proto;
    a.src = fSources[fSourcePick.Pick(rng)];
    a.dst = fHomeHosts[rng.Below(fHomeHosts.size())];
    a.ttl = static_cast<int>(rng.Between(30, 128));
    a.ipId = static_cast<int>(rng.Below(65536));
    switch (proto) {
    case Proto::TCP:
        a.ipProto = 6;
        a.sport = static_cast<int>(rng.Between(1024, 65535));
        // Port 0 in a signature means it names none, and a common port is drawn instead.
        a.dport = sig.port != 0 ? sig.port : kTcpPorts[rng.Below(std::size(kTcpPorts))];
        a.tcpFlags = kTcpFlags[rng.Below(std::size(kTcpFlags))];
        a.tcpSeq = static_cast<std::uint32_t>(rng.Next());
        a.tcpWin = static_cast<int>(rng.Between(512, 65535));
        // The lower bounds of ipLen are the smallest headers: 20 bytes of IP plus 20 for TCP, plus
        // 8 for UDP and ICMP, and the bare 20 for raw packets.
        a.ipLen = static_cast<int>(rng.Between(40, 1500));
        break;
    case Proto::UDP:
        a.ipProto = 17;
        a.sport = rng.Below(4) == 0 ? 53 : static_cast<int>(rng.Between(1024, 65535));
        a.dport = sig.port != 0 ? sig.port : kUdpPorts[rng.Below(std::size(kUdpPorts))];
        a.ipLen = static_cast<int>(rng.Between(28, 1500));
        break;
    case Proto::ICMP:
        a.ipProto = 1;
        a.icmpType = fIcmpType[static_cast<std::size_t>(a.signature)];
        a.icmpCode = fIcmpCode[static_cast<std::size_t>(a.signature)];
        a.ipLen = static_cast<int>(rng.Between(28, 1500));
        break;
    case Proto::Raw:
        a.ipProto = fRawProto[static_cast<std::size_t>(a.signature)];
        a.ipLen = static_cast<int>(rng.Between(20, 1500));
        break;
    }
    return a;
}

std::vector<std::int64_t> AlertTimes(std::int64_t n, std::int64_t end, std::int64_t span, Random& rng)
{
    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(n));
    const std::int64_t start = end - span;
    while (static_cast<std::int64_t>(times.size()) < n) {
        // The + 1 makes end itself a possible time. Rejected draws are repeated, so over whole
        // days about four draws are needed for three alerts.
        std::int64_t t = start + static_cast<std::int64_t>(rng.Below(static_cast<std::uint64_t>(span) + 1));
        // Twice as many alerts at 14:00 as at 02:00 (UTC), smoothly in between.
        const double hour = static_cast<double>(((t % 86400) + 86400) % 86400) / 3600.0;
        // Chance of keeping the time: 1.0 at 14:00, 0.75 at 20:00 and 0.5 at 02:00.
        const double weight = 0.75 + 0.25 * std::cos((hour - 14.0) * 3.14159265358979 / 12.0);
        if (rng.Unit() < weight)
            times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace snortgen
