#include "FindQuery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace alerts {

namespace {

// The port's way reads each alert by its key after its header: a header counts as this many
// alerts read through the event's own indexes.
constexpr int64_t kPortCost = 4;

// Values become $1, $2, ... in the order they are added, wherever they stand in the text.
class Params {
public:
    std::string add(std::string value)
    {
        fValues.push_back(std::move(value));
        return "$" + std::to_string(fValues.size());
    }
    std::vector<std::string> take() { return std::move(fValues); }

private:
    std::vector<std::string> fValues;
};

// "\nWHERE a\n  AND b", or nothing for no condition.
std::string whereClause(const std::vector<std::string>& conditions, const char* indent = "")
{
    std::string text;
    for (size_t i = 0; i < conditions.size(); ++i)
        text += std::string("\n") + indent + (i == 0 ? "WHERE " : "  AND ") + conditions[i];
    return text;
}

// A stored address is Snort's unsigned value or the signed 32-bit value of an
// older writer (2^32 less for the upper half); either way its low 32 bits are
// the address. Two ranges keep the address index usable.
std::string addressCondition(Params& p, const char* column, const Network& n)
{
    constexpr int64_t k2To32 = int64_t(1) << 32;
    // One statement per parameter: their numbers follow the order of the text.
    std::string first = p.add(std::to_string(n.first));
    std::string last = p.add(std::to_string(n.last));
    std::string signedFirst = p.add(std::to_string(int64_t(n.first) - k2To32));
    std::string signedLast = p.add(std::to_string(int64_t(n.last) - k2To32));
    return std::string("(") + column + " BETWEEN " + first + "::int8 AND " + last + "::int8 OR " + column +
           " BETWEEN " + signedFirst + "::int8 AND " + signedLast + "::int8)";
}

std::string timeValue(Params& p, const TimeBound& t)
{
    // A text without an offset is read in the session's time zone; "today" is
    // the server's current date there.
    if (t.today)
        return "(current_date + " + p.add(t.text) + "::time)::timestamptz";
    return p.add(t.text) + "::timestamptz";
}

// The conditions of a search, in the order of the criteria, each marked when it
// reads the event row alone. With ids, the signature and sensor criteria are
// those ids; without, they are read from the joined rows.
struct Condition {
    bool onEvent;
    std::string text;
};

class Conditions {
public:
    void event(std::string text) { fAll.push_back({true, std::move(text)}); }
    void joined(std::string text) { fAll.push_back({false, std::move(text)}); }
    std::vector<std::string> texts(bool event, bool joined) const
    {
        std::vector<std::string> out;
        for (const Condition& c : fAll)
            if (c.onEvent ? event : joined)
                out.push_back(c.text);
        return out;
    }

private:
    std::vector<Condition> fAll;
};

// portByKeys: the alerts are read from the keys of the port's headers, which is the port's
// condition.
Conditions conditions(Params& p, const FindCriteria& c, const FindIds* ids, bool portByKeys = false)
{
    Conditions out;
    if (ids != nullptr && ids->signatures) {
        out.event("e.signature = ANY(" + p.add(idArrayText(*ids->signatures)) + "::int4[])");
    } else if (c.signature) {
        const SignatureCriterion& sig = *c.signature;
        if (sig.ruleSid) {
            out.joined("sig.sig_sid = " + p.add(std::to_string(*sig.ruleSid)) + "::int8");
            if (sig.ruleGid)
                out.joined("sig.sig_gid = " + p.add(std::to_string(*sig.ruleGid)) + "::int8");
        } else {
            out.joined("sig.sig_name ILIKE " + p.add(sig.namePattern));
        }
    }
    if (c.source)
        out.joined(addressCondition(p, "ip.ip_src", *c.source));
    if (c.destination)
        out.joined(addressCondition(p, "ip.ip_dst", *c.destination));
    if (c.port && !portByKeys) {
        std::string port = p.add(std::to_string(*c.port)) + "::int4";
        // Checked on the walk along the time stamps: a semi-join with the port
        // indexes makes the planner hash the port's keys against all of event,
        // slower for every port (and far slower combined with other criteria).
        out.joined("(t.tcp_sport = " + port + " OR t.tcp_dport = " + port + " OR u.udp_sport = " + port +
                   " OR u.udp_dport = " + port + ")");
    }
    if (ids != nullptr && ids->sensors) {
        out.event("e.sid = ANY(" + p.add(idArrayText(*ids->sensors)) + "::int4[])");
    } else if (c.sensor) {
        std::string host = "sn.hostname = " + p.add(c.sensor->hostname);
        if (c.sensor->sid)
            out.joined("(e.sid = " + p.add(std::to_string(*c.sensor->sid)) + "::int4 OR " + host + ")");
        else
            out.joined(host);
    }
    if (c.from)
        out.event("e.timestamp >= " + timeValue(p, *c.from));
    if (c.to)
        out.event("e.timestamp < " + timeValue(p, *c.to));
    if (!c.protocols.all()) {
        std::string any;
        auto add = [&any](const char* condition) { any += (any.empty() ? "" : " OR ") + std::string(condition); };
        if (c.protocols.tcp)
            add("t.cid IS NOT NULL");
        if (c.protocols.udp)
            add("u.cid IS NOT NULL");
        if (c.protocols.icmp)
            add("ic.cid IS NOT NULL");
        if (c.protocols.other)
            add("(t.cid IS NULL AND u.cid IS NULL AND ic.cid IS NULL)");
        out.joined(any.empty() ? "false" : "(" + any + ")");
    }
    return out;
}

std::string orderAndLimit(Params& p, const FindCriteria& c)
{
    // Equal time stamps come in one order every time.
    return "\nORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC"
           "\nLIMIT " +
           p.add(std::to_string(int64_t(c.limit) + 1)) + "::int8";
}

const std::string kFindSelect = std::string(kAlertRowSelect) + ", sn.hostname";
constexpr const char* kSensorJoin = "\nLEFT JOIN sensor sn ON sn.sid = e.sid";

// The alert row's joins after its "FROM event e", for statements that read the alerts otherwise.
std::string_view joinsAfterEvent()
{
    constexpr std::string_view kFromEvent = "\nFROM event e";
    std::string_view joins = kAlertRowJoins;
    if (joins.starts_with(kFromEvent))
        joins.remove_prefix(kFromEvent.size());
    return joins;
}

} // namespace

namespace {

// The walk along the time stamps: the alert row's joins, every condition (and `extra`, on the event
// row), the order and the limit.
std::string walkText(Params& p, const FindCriteria& c, const FindIds* ids, const std::string& extra = {})
{
    Conditions where = conditions(p, c, ids);
    if (!extra.empty())
        where.event(extra);
    return kFindSelect + kAlertRowJoins + kSensorJoin + whereClause(where.texts(true, true)) + orderAndLimit(p, c);
}

FindStatement walkStatement(const FindCriteria& c, const FindIds* ids)
{
    Params p;
    FindStatement st;
    st.sql = walkText(p, c, ids);
    st.params = p.take();
    return st;
}

// The alerts read from `from` (rows of event as "e", with `whereOnEvent` after it), sorted newest
// first apart from the rest of the statement: OFFSET 0 keeps the planner from folding them into
// the walk along the time stamps, the slow way for few alerts. The joins then take them in that
// order until the limit, checking the joined rows' conditions.
std::string fewText(Params& p, const FindCriteria& c, const Conditions& where, const std::string& from)
{
    std::string sql = kFindSelect + "\nFROM (\n  SELECT e.sid, e.cid, e.signature, e.timestamp\n  FROM " + from +
                      whereClause(where.texts(true, false), "  ") +
                      "\n  ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC\n  OFFSET 0) e";
    sql += joinsAfterEvent();
    sql += kSensorJoin;
    sql += whereClause(where.texts(false, true));
    sql += orderAndLimit(p, c);
    return sql;
}

FindStatement fewStatement(Params& p, const FindCriteria& c, const Conditions& where, const std::string& from)
{
    FindStatement st;
    st.sql = fewText(p, c, where, from);
    st.params = p.take();
    return st;
}

// The keys of the TCP and UDP headers with the port (the port indexes), in `ranges` (a condition
// on the header h) where given.
std::string portKeys(const std::string& port, const std::string& ranges = {})
{
    auto side = [&](const char* table, const char* h, const char* source, const char* destination) {
        std::string range;
        if (!ranges.empty()) {
            range = "(" + ranges + ") AND ";
            for (size_t at = range.find("h."); at != std::string::npos; at = range.find("h.", at + 1))
                range.replace(at, 1, h);
        }
        return std::string("SELECT ") + h + ".sid, " + h + ".cid FROM " + table + " " + h + " WHERE " + range + "(" +
               h + "." + source + " = " + port + " OR " + h + "." + destination + " = " + port + ")";
    };
    return side("tcphdr", "t", "tcp_sport", "tcp_dport") + "\n        UNION " +
           side("udphdr", "u", "udp_sport", "udp_dport");
}

// Each alert of the keys k read by its key (OFFSET 0 keeps that a lookup per key).
constexpr const char* kEventByKey =
    "\n  CROSS JOIN LATERAL (SELECT * FROM event e WHERE e.sid = k.sid AND e.cid = k.cid OFFSET 0) e";

} // namespace

FindStatement findStatement(const FindCriteria& c) { return walkStatement(c, nullptr); }

FindStatement findStatement(const FindCriteria& c, const FindIds& ids) { return walkStatement(c, &ids); }

FindStatement findFewStatement(const FindCriteria& c, const FindIds& ids)
{
    // The alerts of the ids, through event.signature's index or the key's sensor part.
    Params p;
    Conditions where = conditions(p, c, &ids);
    return fewStatement(p, c, where, "event e");
}

FindStatement findPortStatement(const FindCriteria& c, const FindIds& ids)
{
    Params p;
    Conditions where = conditions(p, c, &ids, true);
    const std::string port = p.add(std::to_string(c.port.value_or(0))) + "::int4";
    // The keys of the alerts with the port, from the port indexes (an alert's TCP or UDP header
    // is one row by its key, so these are exactly the alerts that meet the port's condition);
    // each alert is then read by its key (OFFSET 0 keeps that a lookup per key).
    return fewStatement(p, c, where, "(" + portKeys(port) + ") k" + kEventByKey);
}

FindStatement findWindowStatement(int64_t window)
{
    // The newest alerts by their time stamps (their index, each event row read for its key).
    return {"SELECT min(oldest)::text, array_agg(sid ORDER BY sid)::text, array_agg(lo ORDER BY sid)::text"
            "\nFROM (SELECT sid, min(cid) AS lo, min(timestamp) AS oldest"
            "\n  FROM (SELECT sid, cid, timestamp FROM event ORDER BY timestamp DESC LIMIT $1::int8) w"
            "\n  GROUP BY sid) g",
            {std::to_string(std::max<int64_t>(window, 1))}};
}

FindStatement findRecentPortStatement(const FindCriteria& c, const FindIds& ids, const FindWindow& window)
{
    Params p;
    const std::string rows = p.add(std::to_string(int64_t(c.limit) + 1)) + "::int8";
    const std::string oldest = p.add(window.oldest) + "::timestamptz";
    // Every alert newer than the window's oldest time stamp is in the window, so its key is at or
    // past its sensor's least number there: the port indexes' keys past those numbers (the server
    // ands the port's index with the key's ranges), each read by its key.
    std::string ranges;
    for (size_t i = 0; i < window.sensors.size() && i < window.least.size(); ++i)
        ranges += std::string(i == 0 ? "" : " OR ") + "(h.sid = " + p.add(std::to_string(window.sensors[i])) +
                  "::int4 AND h.cid >= " + p.add(std::to_string(window.least[i])) + "::int8)";
    if (ranges.empty())
        ranges = "false";
    Conditions recent = conditions(p, c, &ids, true);
    recent.event("e.timestamp > " + oldest);
    const std::string port = p.add(std::to_string(c.port.value_or(0))) + "::int4";
    std::string sql = "WITH recent AS MATERIALIZED (\n" +
                      fewText(p, c, recent, "(" + portKeys(port, ranges) + ") k" + kEventByKey) + ")\n";
    // Those are the newest rows when there are enough of them; else the older ones come from the
    // walk along the time stamps from that time stamp on (itself included), which is then run.
    const FindIds walkIds{.signatures = ids.signatures};
    sql += "SELECT * FROM recent\nUNION ALL\nSELECT * FROM (\n" + walkText(p, c, &walkIds, "e.timestamp <= " + oldest) +
           ") older\nWHERE (SELECT count(*) FROM recent) < " + rows;
    // The columns' places: the time stamp is the alert row's last field, the key its first two.
    static_assert(kAlertRowFields == 9);
    sql += "\nORDER BY 9 DESC, 1 DESC, 2 DESC\nLIMIT " + rows;
    return {sql, p.take()};
}

std::optional<std::string> findHeaderTable(const ProtocolBoxes& boxes)
{
    if (boxes.other || int(boxes.tcp) + int(boxes.udp) + int(boxes.icmp) != 1)
        return std::nullopt;
    return boxes.tcp ? "tcphdr" : boxes.udp ? "udphdr" : "icmphdr";
}

FindStatement findSinceStatement(double share)
{
    char shareText[32];
    std::snprintf(shareText, sizeof shareText, "%.9g", std::clamp(share, 0.0, 1.0));
    // Two ends of the time stamps' index; null for no alert.
    return {"SELECT (max(timestamp) - (max(timestamp) - min(timestamp)) * $1::float8)::text, NULL::text, NULL::text"
            " FROM event",
            {shareText}};
}

FindStatement findProbeStatement(const FindCriteria& c, const FindIds& ids, const std::string& since)
{
    // The walk back to `since`, counted: the limit's rows there are the newest.
    Params p;
    const FindIds walkIds{.signatures = ids.signatures};
    const std::string walk = walkText(p, c, &walkIds, "e.timestamp >= " + p.add(since) + "::timestamptz");
    return {"SELECT count(*)::text, NULL::text, NULL::text FROM (\n" + walk + ") n", p.take()};
}

FindStatement findHeadersStatement(const FindCriteria& c, const FindIds& ids)
{
    // Every alert of the ids with a header of the protocol, sorted: the header's keys and the ids'
    // alerts joined by a hash ("+ 0" leaves the key's index out of it, through which the server
    // would probe or merge every one of them instead, several times slower).
    Params p;
    Conditions every = conditions(p, c, &ids);
    const std::string table = findHeaderTable(c.protocols).value_or("icmphdr");
    return fewStatement(p, c, every, "event e\n  JOIN " + table + " k ON k.sid = e.sid AND k.cid + 0 = e.cid");
}

FindStatement findIcmpPortStatement(const FindCriteria& c, const FindIds& ids)
{
    Params p;
    Conditions where = conditions(p, c, &ids, true);
    const std::string port = p.add(std::to_string(c.port.value_or(0))) + "::int4";
    // The ICMP headers' keys joined with those of the TCP and UDP headers with the port (the
    // server hashes the smaller side), each alert then read by its key.
    auto side = [&](const char* table, const char* h, const char* source, const char* destination) {
        return std::string("SELECT k.sid, k.cid FROM icmphdr k JOIN ") + table + " " + h + " ON " + h +
               ".sid = k.sid AND " + h + ".cid = k.cid WHERE (" + h + "." + source + " = " + port + " OR " + h + "." +
               destination + " = " + port + ")";
    };
    return fewStatement(p, c, where,
                        "(" + side("tcphdr", "t", "tcp_sport", "tcp_dport") + "\n        UNION " +
                            side("udphdr", "u", "udp_sport", "udp_dport") + ") k" + kEventByKey);
}

std::string idArrayText(const std::vector<int64_t>& ids)
{
    std::string text = "{";
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(ids[i]);
    return text + "}";
}

std::optional<std::vector<int64_t>> readIdArray(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    std::string_view s = text;
    if (s.size() < 2 || s.front() != '{' || s.back() != '}')
        return std::nullopt;
    s = s.substr(1, s.size() - 2);
    std::vector<int64_t> ids;
    while (!s.empty()) {
        int64_t id = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), id);
        if (error != std::errc() || end == s.data())
            return std::nullopt;
        ids.push_back(id);
        s.remove_prefix(size_t(end - s.data()));
        if (!s.empty()) {
            if (s.front() != ',' || s.size() == 1)
                return std::nullopt;
            s.remove_prefix(1);
        }
    }
    return ids;
}

std::optional<FindStatement> findLookupStatement(const FindCriteria& c)
{
    if (!c.signature && !c.sensor && !c.port)
        return std::nullopt;
    Params p;
    std::string signatures = "NULL::text";
    if (c.signature) {
        const SignatureCriterion& sig = *c.signature;
        std::string where;
        if (sig.ruleSid) {
            where = "sig_sid = " + p.add(std::to_string(*sig.ruleSid)) + "::int8";
            if (sig.ruleGid)
                where += " AND sig_gid = " + p.add(std::to_string(*sig.ruleGid)) + "::int8";
        } else {
            where = "sig_name ILIKE " + p.add(sig.namePattern);
        }
        signatures = "array(SELECT sig_id FROM signature WHERE " + where + " ORDER BY 1)::text";
    }
    std::string sensors = "NULL::text";
    if (c.sensor) {
        // The number names a sensor also when the sensor table lacks its row, as in findStatement.
        std::string ids = "SELECT sid FROM sensor WHERE hostname = " + p.add(c.sensor->hostname);
        if (c.sensor->sid)
            ids += " UNION SELECT " + p.add(std::to_string(*c.sensor->sid)) + "::int4";
        sensors = "array(" + ids + " ORDER BY 1)::text";
    }
    return FindStatement{"SELECT " + signatures + ", " + sensors +
                             ", (SELECT reltuples::int8 FROM pg_class WHERE oid = 'event'::regclass)",
                         p.take()};
}

FindStatement findCountStatement(const FindIds& ids, std::optional<int32_t> port, int64_t bound)
{
    Params p;
    // The bound becomes a parameter once a count needs it: the server refuses one it cannot type.
    std::string most;
    auto bounded = [&]() -> const std::string& {
        if (most.empty())
            most = p.add(std::to_string(bound)) + "::int8";
        return most;
    };
    // What the server's statistics already know: how many rows of those tables have the values
    // among their columns' most common values. Where that alone reaches the bound, the count is
    // not run (a CASE runs the subquery of its branch only).
    auto known = [](const char* tables, const char* columns, const std::string& match) {
        return std::string("(SELECT coalesce(sum(m.f * c.reltuples), 0) FROM pg_class c"
                           " JOIN pg_namespace ns ON ns.oid = c.relnamespace"
                           " JOIN pg_stats s ON s.schemaname = ns.nspname AND s.tablename = c.relname"
                           " CROSS JOIN LATERAL unnest(s.most_common_vals::text::int8[], s.most_common_freqs) m(v, f)"
                           " WHERE c.oid IN (") +
               tables + ") AND s.attname IN (" + columns + ") AND " + match + ")";
    };
    auto countOr = [&](const std::string& known, const std::string& rows, const std::string& most,
                       bool giveKnown = false) {
        return "CASE WHEN " + known + " >= " + most + " THEN " + (giveKnown ? "round(" + known + ")::int8" : most) +
               " ELSE (SELECT count(*) FROM (" + rows + " LIMIT " + most + ") n) END";
    };
    // Otherwise index-only scans of event.signature's index and of the key's sensor part, and
    // the port indexes of the TCP and UDP headers, stopped at the bound.
    auto idCount = [&](const std::optional<std::vector<int64_t>>& list, const char* column) -> std::string {
        if (!list)
            return "NULL::int8";
        const std::string most = bounded();
        const std::string values = p.add(idArrayText(*list));
        return countOr(
            known("'event'::regclass", (std::string("'") + column + "'").c_str(), "m.v = ANY(" + values + "::int8[])"),
            std::string("SELECT 1 FROM event WHERE ") + column + " = ANY(" + values + "::int4[])", most);
    };
    std::string signatures = idCount(ids.signatures, "signature");
    std::string sensors = idCount(ids.sensors, "sid");
    std::string ports = "NULL::int8";
    if (port) {
        // Headers past a share of the bound make the port's way dearer than the walk.
        const std::string portMost = p.add(std::to_string(std::max<int64_t>(bound / kPortCost, 1))) + "::int8";
        const std::string value = p.add(std::to_string(*port));
        ports = countOr(known("'tcphdr'::regclass, 'udphdr'::regclass",
                              "'tcp_sport', 'tcp_dport', 'udp_sport', 'udp_dport'", "m.v = " + value + "::int8"),
                        // Four index-only scans; an alert with the port on both sides counts twice.
                        "SELECT 1 FROM tcphdr WHERE tcp_sport = " + value +
                            "::int4 UNION ALL SELECT 1 FROM tcphdr WHERE tcp_dport = " + value +
                            "::int4 UNION ALL SELECT 1 FROM udphdr WHERE udp_sport = " + value +
                            "::int4 UNION ALL SELECT 1 FROM udphdr WHERE udp_dport = " + value + "::int4",
                        portMost, true);
    }
    return {"SELECT " + signatures + ", " + sensors + ", " + ports, p.take()};
}

int64_t findCountBound(int32_t limit, int64_t estimatedAlerts)
{
    constexpr int64_t kMost = 100000;
    const int64_t rows = int64_t(limit) + 1;
    const double even = std::sqrt(double(rows) * double(std::max<int64_t>(estimatedAlerts, 0)));
    return std::clamp<int64_t>(int64_t(even), std::min(rows, kMost), kMost);
}

FindPlan::FindPlan(FindCriteria criteria, int64_t bound) : fCriteria(std::move(criteria)), fBound(bound)
{
    // A port is a TCP or UDP header's: without those boxes only an alert with an ICMP header beside
    // it could match, and without the ICMP box none.
    if (fCriteria.port && !fCriteria.protocols.tcp && !fCriteria.protocols.udp && !fCriteria.protocols.icmp) {
        fStep = Step::Alerts;
        fWay = Way::Nothing;
    } else if (!findLookupStatement(fCriteria)) {
        fStep = Step::Alerts;
        fWay = Way::Walk;
    }
}

std::optional<FindStatement> FindPlan::next() const
{
    switch (fStep) {
    case Step::Lookup: return findLookupStatement(fCriteria);
    case Step::Count: return findCountStatement(fIds, fCriteria.port, fBound);
    case Step::Window: return findWindowStatement(fWindow);
    case Step::Since: return findSinceStatement(fShare);
    case Step::Probe: return findProbeStatement(fCriteria, fIds, fSince);
    case Step::Alerts: break;
    }
    switch (fWay) {
    case Way::Walk: {
        // The walk reads the signatures as ids (the planner then knows how frequent they are) but
        // the sensor as the user named it: read as ids, a sensor is most of the table to the
        // planner, which then starts parallel workers that cost more than the walk itself.
        const FindIds walk{.signatures = fIds.signatures};
        return walk == FindIds{} ? findStatement(fCriteria) : findStatement(fCriteria, walk);
    }
    case Way::ByIds: return findFewStatement(fCriteria, fIds);
    case Way::ByPort: return findPortStatement(fCriteria, fIds);
    case Way::Recent: return findRecentPortStatement(fCriteria, fIds, fRecent);
    case Way::ByHeaders: return findHeadersStatement(fCriteria, fIds);
    case Way::ByIcmpKeys: return findIcmpPortStatement(fCriteria, fIds);
    case Way::Deciding:
    case Way::Nothing: break;
    }
    return std::nullopt;
}

void FindPlan::take(const std::vector<std::optional<std::string>>& row)
{
    auto walk = [this] {
        fStep = Step::Alerts;
        fWay = Way::Walk;
    };
    auto nothing = [this] {
        fStep = Step::Alerts;
        fWay = Way::Nothing;
    };
    auto text = [&row](size_t field) { return field < row.size() && row[field] ? row[field]->c_str() : nullptr; };
    auto number = [&text](size_t field) -> std::optional<int64_t> {
        const char* t = text(field);
        int64_t value = 0;
        if (t == nullptr || std::from_chars(t, t + std::strlen(t), value).ec != std::errc())
            return std::nullopt;
        return value;
    };
    if (fWay != Way::Deciding)
        return;
    if (row.size() < 3)
        return walk();

    if (fStep == Step::Lookup) {
        // A list the server gave that cannot be read: the walk needs no ids.
        if (fCriteria.signature && !(fIds.signatures = readIdArray(text(0))))
            return walk();
        if (fCriteria.sensor && !(fIds.sensors = readIdArray(text(1))))
            return walk();
        if ((fIds.signatures && fIds.signatures->empty()) || (fIds.sensors && fIds.sensors->empty()))
            return nothing();
        fAlerts = number(2).value_or(-1);
        if (fBound <= 0)
            fBound = findCountBound(fCriteria.limit, fAlerts);
        fStep = Step::Count;
        return;
    }

    if (fStep == Step::Window) {
        // No alert (no oldest time stamp), too many sensors for one statement or an answer it cannot
        // read: the walk.
        auto sensors = readIdArray(text(1));
        auto least = readIdArray(text(2));
        if (text(0) == nullptr || !sensors || !least || sensors->size() != least->size() || sensors->empty() ||
            sensors->size() > size_t(kFindWindowSensors))
            return walk();
        fRecent = {text(0), std::move(*sensors), std::move(*least)};
        fStep = Step::Alerts;
        fWay = Way::Recent;
        return;
    }

    if (fStep == Step::Since) {
        // No alert: the walk finds that at once.
        if (text(0) == nullptr)
            return walk();
        fSince = text(0);
        fStep = Step::Probe;
        return;
    }
    if (fStep == Step::Probe) {
        // The limit's rows since then: the walk meets them soon. Fewer (none too) say nothing of
        // the older alerts: the two joined.
        std::optional<int64_t> found = number(0);
        if (!found || *found > int64_t(fCriteria.limit))
            return walk();
        fStep = Step::Alerts;
        fWay = Way::ByHeaders;
        return;
    }

    // The fewest alerts decide; the event's own indexes before the port's on a tie. The port's
    // way reads each alert by its key after its header: it counts four times.
    std::optional<int64_t> fewest;
    std::optional<int64_t> headers;
    Way way = Way::Walk;
    for (size_t field : {size_t(0), size_t(1), size_t(2)}) {
        const bool asked = field == 0 ? bool(fIds.signatures) : field == 1 ? bool(fIds.sensors) : bool(fCriteria.port);
        if (!asked)
            continue;
        std::optional<int64_t> n = number(field);
        if (!n)
            return walk();
        if (*n == 0)
            return nothing();
        if (field == 2) {
            headers = n;
            *n = *n >= fBound / kPortCost ? fBound : *n * kPortCost;
        }
        if (!fewest || *n < *fewest) {
            fewest = n;
            way = field == 2 ? Way::ByPort : Way::ByIds;
        }
    }
    if (!fewest)
        return walk();
    if (*fewest == 0)
        return nothing();
    fStep = Step::Alerts;
    fWay = *fewest < fBound ? way : Way::Walk;
    // A port with the ICMP box alone: the alerts that have both headers, the ICMP headers' keys
    // joined with the port's (the walk would read every alert to find hardly any).
    if (fWay == Way::Walk && fCriteria.port && !fCriteria.protocols.tcp && !fCriteria.protocols.udp) {
        fWay = Way::ByIcmpKeys;
        return;
    }
    // A walk meets a port's rows after about rows * alerts / headers alerts (an alert with the
    // port on both sides counts twice: the walk may take a little longer than that).
    if (fWay == Way::Walk && headers && fAlerts > 0) {
        const double walkReads = double(int64_t(fCriteria.limit) + 1) * double(fAlerts) / double(*headers);
        if (walkReads > double(kFindRecentWalk)) {
            fWindow = std::min<int64_t>(fAlerts, int64_t(std::ceil(walkReads * 5 / 4)));
            fStep = Step::Window;
            fWay = Way::Deciding;
        }
    }
    // Frequent signatures and one protocol: where both together are rare, the walk would read the
    // whole table; the newest part first, then the two joined.
    if (fWay == Way::Walk && fIds.signatures && findHeaderTable(fCriteria.protocols) && fAlerts > kFindHeadersWalk) {
        // At most a tenth of the span: a walk costs about three times the join for each alert.
        fShare = std::min(double(kFindHeadersWalk) / double(fAlerts), 0.1);
        fStep = Step::Since;
        fWay = Way::Deciding;
    }
}

} // namespace alerts
