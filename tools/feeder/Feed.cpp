/*
 * Makes up alerts as live sensors would report them and writes them to the database.
 * ParseFeedOptions reads the settings; a Feed then gives batches, either a Trickle of mixed alerts
 * or, when BurstDue says so, a port scan from one address. Both take event numbers from the
 * caller's sensors and advance them there, so the same vector has to go on to WriteAlerts, which
 * records the last numbers used. WriteAlerts turns a batch into one transaction, and an alert's
 * signature is an index into the catalog until sigIds translates it to a database id.
 */
#include "Feed.h"

#include "CommandLine.h"
#include "Details.h"

#include "Time.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>

namespace feeder {

using snortgen::Alert;
using snortgen::Proto;
using snortgen::Random;
using snortgen::Sensor;

namespace {

// The source pool of snortgen's defaults (2,000 addresses, skew 1, seed 1), so that the sources
// that are noisy in the demo's history stay noisy in its live feed.
snortgen::AlertMaker HistoryMaker(const snortgen::Catalog& catalog)
{
    // The seed is fixed and separate from the feed's own, so --seed changes which alerts are drawn
    // but not how this maker is set up.
    Random setup(1 * 4 + 1);
    return snortgen::AlertMaker(catalog, 2000, 1.0, setup);
}

std::uint64_t ClockSeed()
{
    // The process id keeps two feeders started in the same second from getting the same seed.
    return static_cast<std::uint64_t>(std::time(nullptr)) * 2654435761ULL ^ static_cast<std::uint64_t>(getpid());
}

bool ParseNumber(const char* text, double* out)
{
    // The number must use up the whole text, so "5x" and "" are refused. errno is cleared first
    // because strtod sets it on a range error but does not reset it on success.
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text || *end != 0 || errno != 0)
        return false;
    *out = v;
    return true;
}

} // namespace

const char* FeedUsage()
{
    return "usage: brisvane-feeder [options]\n"
           "Adds alerts to the Snort database \"snort\" (server from PGHOST, PGPORT, PGUSER) as a live\n"
           "sensor would, until it is stopped (SIGTERM or SIGINT) or its parent ends.\n"
           "  --interval SECONDS   time between ticks (default 2)\n"
           "  --per-tick N         at most N alerts in an ordinary tick (default 4)\n"
           "  --burst-every N      on average one tick in N brings a port scan (default 60; 0: never)\n"
           "  --sensors N          sensors \"sensor-1\" to \"sensor-N\" (default 3)\n"
           "  --ticks N            stop after N ticks (default: never)\n"
           "  --seed N             random seed (default: from the clock)\n"
           "  --conninfo TEXT      libpq connection string (default \"dbname=snort\")\n"
           "  --quiet              print nothing but errors\n"
           "  -h, --help           print this help and exit\n"
           "  --version            print the name and version and exit\n";
}

// Returns false for a standard option such as help as well as for a mistake; in the first case the
// error stays empty and standardOption is set, so the caller has to look at both. Options read
// before the stop have already been stored, and a repeated option takes its last value.
bool ParseFeedOptions(int argc, char** argv, FeedOptions* o, std::string* error)
{
    error->clear();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (cli::IsStandardOption(arg)) {
            o->standardOption = arg;
            return false;
        }
        if (arg == "--quiet") {
            o->quiet = true;
            continue;
        }
        static const char* const kValueOptions[] = {"--interval", "--per-tick", "--burst-every", "--sensors",
                                                    "--ticks",    "--seed",     "--conninfo"};
        // Checked before a value is asked for, so a misspelt last option is called unknown and not
        // said to lack a value.
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) == std::end(kValueOptions)) {
            *error = (arg.rfind("-", 0) == 0 ? "unknown option: " : "unknown argument: ") + arg;
            return false;
        }
        if (i + 1 >= argc) {
            *error = arg + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like: "--conninfo --quiet" makes
        // "--quiet" the connection string.
        const char* value = argv[++i];
        double v = 0;
        const bool number = ParseNumber(value, &v);
        // "1e3" passes as 1000, while 2.5 becomes 2 in the cast and no longer equals itself.
        const bool whole = number && v == static_cast<double>(static_cast<std::int64_t>(v));
        auto bad = [&](const char* what) {
            *error = arg + " " + value + ": " + what;
            return false;
        };
        if (arg == "--interval") {
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused.
            if (!number || !(v >= 0.01 && v <= 3600))
                return bad("not a time between 0.01 and 3600 seconds");
            o->intervalSeconds = v;
        } else if (arg == "--per-tick") {
            if (!whole || v < 1 || v > 10000)
                return bad("not a whole number from 1 to 10000");
            o->perTick = static_cast<int>(v);
        } else if (arg == "--burst-every") {
            if (!whole || v < 0 || v > 1e6)
                return bad("not a whole number from 0 to 1000000");
            o->burstEvery = static_cast<int>(v);
        } else if (arg == "--sensors") {
            if (!whole || v < 1 || v > 1000)
                return bad("not a whole number from 1 to 1000");
            o->sensors = static_cast<int>(v);
        } else if (arg == "--ticks") {
            if (!whole || v < 0 || v > 1e15)
                return bad("not a whole number of ticks");
            o->ticks = static_cast<std::int64_t>(v);
        } else if (arg == "--seed") {
            if (!whole || v < 0)
                return bad("not a whole number");
            o->seed = static_cast<std::uint64_t>(v);
        } else if (arg == "--conninfo") {
            o->conninfo = value;
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
    }
    return true;
}

// A seed of 0 stands for "from the clock". The loop notes the signatures that Burst needs by their
// catalog index: TCP signatures with a class whose names start with "SCAN ", and the one summary
// signature for a port scan.
Feed::Feed(const snortgen::Catalog& catalog, std::uint64_t seed)
    : fCatalog(catalog), fRng(seed != 0 ? seed : ClockSeed()), fMaker(HistoryMaker(catalog))
{
    for (std::size_t i = 0; i < catalog.signatures.size(); ++i) {
        const snortgen::Signature& s = catalog.signatures[i];
        if (s.proto == Proto::TCP && s.name.rfind("SCAN ", 0) == 0 && s.classIndex >= 0)
            fScanSignatures.push_back(static_cast<int>(i));
        if (s.name == "(portscan) TCP Portscan")
            fPortscanSignature = static_cast<int>(i);
    }
}

// Gives the alert its identity. The sensor is taken by reference and its nextCid moves on, so a
// pair of sid and cid is not handed out twice.
Alert Feed::Stamp(Alert a, std::int64_t now, Sensor& sensor)
{
    a.sid = sensor.sid;
    a.cid = sensor.nextCid++;
    a.time = now;
    return a;
}

// With 0 the first test already fails and nothing is drawn; with 60 the chance is one in 60.
bool Feed::BurstDue(int every) { return every > 0 && fRng.Below(static_cast<std::uint64_t>(every)) == 0; }

// Needs perTick of at least 1 and a sensor to choose from.
std::vector<Alert> Feed::Trickle(int perTick, std::int64_t now, std::vector<Sensor>& sensors)
{
    std::vector<Alert> alerts;
    const int n = static_cast<int>(fRng.Between(1, perTick));
    for (int i = 0; i < n; ++i) {
        // Roughly the history's mix: 60 % TCP, 30 % UDP, 8 % ICMP, 2 % raw.
        const std::uint64_t p = fRng.Below(100);
        // p runs from 0 to 99, so the bounds 60, 90 and 98 are running totals of the shares: 60,
        // 60 + 30, 60 + 30 + 8.
        const Proto proto = p < 60 ? Proto::TCP : p < 90 ? Proto::UDP : p < 98 ? Proto::ICMP : Proto::Raw;
        const bool withoutClass = proto == Proto::Raw || fRng.Below(10) == 0;
        Sensor& sensor = sensors[fRng.Below(sensors.size())];
        alerts.push_back(Stamp(fMaker.Make(proto, withoutClass, fRng), now, sensor));
    }
    return alerts;
}

// One scan is one address trying 40 to 120 rising ports of one target, seen by one sensor at one
// time. If the catalog has no scan signatures the batch is empty, which WriteAlerts accepts.
std::vector<Alert> Feed::Burst(std::int64_t now, std::vector<Sensor>& sensors)
{
    std::vector<Alert> alerts;
    if (fScanSignatures.empty())
        return alerts;
    Sensor& sensor = sensors[fRng.Below(sensors.size())];
    // An address from outside the history's pool: 203.0.113.0/24 or 198.51.100.0/24.
    const std::uint32_t scanner = (fRng.Below(2) == 0 ? 0xCB007100u : 0xC6336400u) |
                                  static_cast<std::uint32_t>(fRng.Between(1, 254));
    // Made just for its destination address; it is not stamped, so it uses up no event number.
    const Alert target = fMaker.Make(Proto::TCP, false, fRng);
    const int n = static_cast<int>(fRng.Between(40, 120));
    int port = static_cast<int>(fRng.Between(1, 1024));
    const int sport = static_cast<int>(fRng.Between(30000, 60000));
    for (int i = 0; i < n; ++i) {
        Alert a = fMaker.Make(Proto::TCP, false, fRng);
        a.signature = fScanSignatures[fRng.Below(fScanSignatures.size())];
        a.src = scanner;
        a.dst = target.dst;
        a.sport = sport;
        a.dport = port;
        a.tcpFlags = 2; // SYN
        a.ipLen = 44;
        port += static_cast<int>(fRng.Between(1, 7));
        if (port > 65535)
            port = 1;
        alerts.push_back(Stamp(a, now, sensor));
    }
    if (fPortscanSignature >= 0) {
        Alert a = fMaker.Make(Proto::Raw, true, fRng);
        a.signature = fPortscanSignature;
        a.src = scanner;
        a.dst = target.dst;
        a.ipProto = 255;
        alerts.push_back(Stamp(a, now, sensor));
    }
    return alerts;
}

namespace {

// Appends "(v1, v2, ...)" of whole numbers and one time stamp.
class Rows {
public:
    // The text must end in VALUES without a blank, since Row adds " (" itself. A row is built as
    // Row, then its values in column order, then End, giving for example "VALUES (1, 7), (1, 8)".
    explicit Rows(const char* insert) : fSql(insert) {}
    Rows& Row()
    {
        fSql += fCount++ == 0 ? " (" : ", (";
        fFirst = true;
        return *this;
    }
    Rows& Int(std::int64_t v)
    {
        Sep();
        fSql += std::to_string(v);
        return *this;
    }
    Rows& Time(std::int64_t t)
    {
        char stamp[32];
        char* end = snortgen::FormatTimestamp(t, stamp);
        Sep();
        fSql += '\'';
        fSql.append(stamp, end);
        fSql += "'::timestamptz";
        return *this;
    }
    // A text as an escape-string literal, so that quotes and backslashes stay themselves
    // whatever standard_conforming_strings says.
    Rows& Text(const std::string& text)
    {
        Sep();
        fSql += "E'";
        for (char c : text) {
            if (c == '\'' || c == '\\')
                fSql += c;
            fSql += c;
        }
        fSql += '\'';
        return *this;
    }
    Rows& Null()
    {
        Sep();
        fSql += "NULL";
        return *this;
    }
    void End() { fSql += ')'; }
    void AppendTo(std::string& sql) const
    {
        // An INSERT whose VALUES has no rows is a syntax error, so a table without rows in this
        // batch is left out.
        if (fCount > 0)
            sql += fSql + ";\n";
    }

private:
    void Sep()
    {
        if (!fFirst)
            fSql += ", ";
        fFirst = false;
    }
    std::string fSql;
    int fCount = 0;
    bool fFirst = true;
};

} // namespace

// Needs the sensors that stamped the alerts, with their advanced nextCid, and a sigIds entry for
// each signature index used, as the lookup is unchecked. A failed write throws, and the event
// numbers handed out are not taken back here.
void WriteAlerts(snortgen::Connection& db, const std::vector<Alert>& alerts, const std::vector<int>& sigIds,
                 const std::vector<Sensor>& sensors)
{
    if (alerts.empty())
        return;
    Rows event("INSERT INTO event (sid, cid, signature, timestamp) VALUES");
    Rows ip("INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_tos, ip_len, ip_id, ip_flags, ip_off,"
            " ip_ttl, ip_proto, ip_csum) VALUES");
    Rows tcp("INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_ack, tcp_off, tcp_res, tcp_flags,"
             " tcp_win, tcp_csum, tcp_urp) VALUES");
    Rows udp("INSERT INTO udphdr (sid, cid, udp_sport, udp_dport, udp_len, udp_csum) VALUES");
    Rows icmp("INSERT INTO icmphdr (sid, cid, icmp_type, icmp_code, icmp_csum, icmp_id, icmp_seq) VALUES");
    Rows opt("INSERT INTO opt (sid, cid, optid, opt_proto, opt_code, opt_len, opt_data) VALUES");
    Rows data("INSERT INTO data (sid, cid, data_payload) VALUES");
    static snortgen::DetailMaker details(snortgen::TheCatalog());
    snortgen::Details d;
    for (const Alert& a : alerts) {
        int encoding = snortgen::kHex;
        for (const Sensor& s : sensors)
            if (s.sid == a.sid)
                encoding = s.encoding;
        details.Make(a, encoding, &d);
        event.Row().Int(a.sid).Int(a.cid).Int(sigIds[static_cast<std::size_t>(a.signature)]).Time(a.time).End();
        const std::int64_t checksum = (a.src ^ a.dst ^ static_cast<std::uint32_t>(a.ipId)) & 0xffff;
        ip.Row().Int(a.sid).Int(a.cid).Int(a.src).Int(a.dst).Int(4).Int(d.ipHlen).Int(d.ipTos).Int(d.ipLen).Int(a.ipId);
        ip.Int(d.ipFlags).Int(0).Int(a.ttl).Int(a.ipProto).Int(checksum).End();
        int optid = 0;
        for (const snortgen::Option& o : d.options) {
            // The row stays open here; the next line adds the data or NULL and closes it.
            opt.Row().Int(a.sid).Int(a.cid).Int(optid++).Int(o.proto).Int(o.code).Int(o.length);
            (o.data.empty() ? opt.Null() : opt.Text(o.data)).End();
        }
        if (d.payload != nullptr)
            data.Row().Int(a.sid).Int(a.cid).Text(*d.payload).End();
        switch (a.proto) {
        case Proto::TCP:
            tcp.Row().Int(a.sid).Int(a.cid).Int(a.sport).Int(a.dport).Int(a.tcpSeq);
            // The acknowledgement number has a meaning only with the ACK flag, 0x10; without it 0
            // is written.
            tcp.Int((d.tcpFlags & 0x10) ? (a.tcpSeq ^ 0x5a5a5a5aU) : 0)
                .Int(d.tcpOff)
                .Int(0)
                .Int(d.tcpFlags)
                .Int(a.tcpWin);
            tcp.Int(checksum ^ 0x1111).Int(d.tcpUrp).End();
            break;
        case Proto::UDP:
            udp.Row().Int(a.sid).Int(a.cid).Int(a.sport).Int(a.dport).Int(d.udpLen).Int(checksum ^ 0x2222).End();
            break;
        case Proto::ICMP:
            icmp.Row().Int(a.sid).Int(a.cid).Int(a.icmpType).Int(a.icmpCode).Int(checksum ^ 0x3333).Int(a.ipId);
            icmp.Int(a.cid & 0xffff).End();
            break;
        case Proto::Raw: break;
        }
    }
    std::string sql = "BEGIN;\n";
    for (const Rows* r : {&event, &ip, &tcp, &udp, &icmp, &opt, &data})
        r->AppendTo(sql);
    // nextCid is the number to be given next, so 8 means 7 was the last. greatest keeps a higher
    // last_cid that is already stored.
    for (const Sensor& s : sensors) {
        sql += "UPDATE sensor SET last_cid = greatest(last_cid, " + std::to_string(s.nextCid - 1) +
               ") WHERE sid = " + std::to_string(s.sid) + ";\n";
    }
    sql += "COMMIT;";
    try {
        db.Exec(sql);
    } catch (const snortgen::DbError&) {
        try {
            // The failed transaction would otherwise stay open on the connection. If the
            // connection is gone this fails too; that error is dropped so that the throw below
            // passes on the first one.
            db.Exec("ROLLBACK");
        } catch (const snortgen::DbError&) {
        }
        throw;
    }
}

} // namespace feeder
