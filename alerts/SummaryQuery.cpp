#include "SummaryQuery.h"

#include <charconv>
#include <cstring>

namespace alerts {

namespace {

// The alerts of the range, read once for every grouping: each alert's keys and the values any
// grouping takes of it. The time-stamp index bounds the events; each sensor's headers are then
// read over the event numbers that sensor has in the range (a range of the primary key: a lateral
// subquery that the planner cannot flatten into a join of the whole table), so that no header
// table is read whole, and joined by key. Numbers out of time order only widen a sensor's range;
// the join by key keeps to the range's alerts all the same. Joins are LEFT so that every alert
// counts (without an IP header it has no addresses, without TCP or UDP no port). Times are local
// seconds; an address is its low 32 bits, so Snort's unsigned value and an older writer's signed
// one are one address. Names are joined to the groups afterwards, not to each alert.
const char* const kAlerts =
    "WITH e AS MATERIALIZED (\n"
    "  SELECT sid, cid, signature AS sig, floor(extract(epoch FROM timestamp::timestamp))::int8 AS ts,"
    " floor(extract(epoch FROM timestamp::timestamp) / $3::int8)::int8 AS b\n"
    "  FROM event WHERE timestamp >= to_timestamp($1::float8) AND timestamp < to_timestamp($2::float8)),\n"
    "k AS MATERIALIZED (SELECT sid, min(cid) AS lo, max(cid) AS hi FROM e GROUP BY sid),\n"
    "a AS MATERIALIZED (\n"
    "  SELECT e.b, e.ts, e.sig, e.sid, ip.src, ip.dst,\n"
    "    CASE WHEN t.cid IS NOT NULL THEN 'TCP' WHEN u.cid IS NOT NULL THEN 'UDP'"
    " WHEN ic.cid IS NOT NULL THEN 'ICMP' ELSE 'RAW' END AS proto,\n"
    "    coalesce(t.dport, u.dport) AS dport\n"
    "  FROM e\n"
    "  LEFT JOIN (SELECT h.sid, h.cid, h.ip_src & 4294967295 AS src, h.ip_dst & 4294967295 AS dst FROM k"
    " CROSS JOIN LATERAL (SELECT * FROM iphdr h WHERE h.sid = k.sid AND h.cid BETWEEN k.lo AND k.hi OFFSET 0) h) ip"
    " ON ip.sid = e.sid AND ip.cid = e.cid\n"
    "  LEFT JOIN (SELECT h.sid, h.cid, h.tcp_dport AS dport FROM k"
    " CROSS JOIN LATERAL (SELECT * FROM tcphdr h WHERE h.sid = k.sid AND h.cid BETWEEN k.lo AND k.hi OFFSET 0) h) t"
    " ON t.sid = e.sid AND t.cid = e.cid\n"
    "  LEFT JOIN (SELECT h.sid, h.cid, h.udp_dport AS dport FROM k"
    " CROSS JOIN LATERAL (SELECT * FROM udphdr h WHERE h.sid = k.sid AND h.cid BETWEEN k.lo AND k.hi OFFSET 0) h) u"
    " ON u.sid = e.sid AND u.cid = e.cid\n"
    "  LEFT JOIN (SELECT h.sid, h.cid FROM k"
    " CROSS JOIN LATERAL (SELECT * FROM icmphdr h WHERE h.sid = k.sid AND h.cid BETWEEN k.lo AND k.hi OFFSET 0) h) ic"
    " ON ic.sid = e.sid AND ic.cid = e.cid),\n"
    // Two counts per interval that three groupings' counts are summed from: by signature and
    // sensor (signatures, sensors and which sensors saw a signature), and by port and protocol
    // (ports and protocols), each one pass over the alerts.
    "i_ss AS MATERIALIZED (SELECT sig, sid, b, count(*) AS n, min(ts) AS f, max(ts) AS l FROM a"
    " GROUP BY sig, sid, b),\n"
    "i_pp AS MATERIALIZED (SELECT dport, proto, b, count(*) AS n, min(ts) AS f, max(ts) AS l FROM a"
    " GROUP BY dport, proto, b)";

// The pairs of values the distinct counts are counted from, each made once from the alerts by
// hashing (a count of distinct values over every alert would sort them for each group). A
// group's distinct counterparts are then its pairs, counted.
const char* const kPairs = ",\n"
                           "p_sig_src AS MATERIALIZED (SELECT DISTINCT sig, src FROM a),\n"
                           "p_sig_dst AS MATERIALIZED (SELECT DISTINCT sig, dst FROM a),\n"
                           "p_sig_sid AS MATERIALIZED (SELECT DISTINCT sig, sid FROM i_ss),\n"
                           "p_src_dst AS MATERIALIZED (SELECT DISTINCT src, dst FROM a),\n"
                           "p_port_src AS MATERIALIZED (SELECT DISTINCT proto, dport, src FROM a),\n"
                           "p_port_dst AS MATERIALIZED (SELECT DISTINCT proto, dport, dst FROM a)";

// What a grouping counts: its groups' alerts per interval (a table of key columns, b, n, f, l
// made from the alerts once), and its totals: the groups over the span (t: the keys, n, f, l,
// summed from the intervals) with their labels and distinct counts, all as texts of SQL.
struct GroupSql {
    const char* intervals;    // the name of its table per interval
    const char* body;         // that table
    const char* keys[2];      // the keys as texts, of its tables; the second may be null
    const char* totals;       // FROM ... of its totals, t the groups
    const char* labels[3];    // may be null
    const char* distincts[3]; // may be null
};

struct Group {
    SummaryGroupShape shape;
    GroupSql sql;
};

// A table per interval's groups over the whole span; a grouping's table per interval made from the
// alerts, or summed from a finer one.
#define SUMMED(table, keys) \
    "(SELECT " keys ", sum(n)::int8 AS n, min(f) AS f, max(l) AS l FROM " table " GROUP BY " keys ") t"
#define PER_INTERVAL(keys, filter) \
    "SELECT " keys ", b, count(*) AS n, min(ts) AS f, max(ts) AS l FROM a" filter " GROUP BY " keys ", b"
#define SUMMED_PER_INTERVAL(table, keys) \
    "SELECT " keys ", b, sum(n)::int8 AS n, min(f) AS f, max(l) AS l FROM " table " GROUP BY " keys ", b"

const Group& group(SummaryGroup g)
{
    static const Group groups[kSummaryGroups] = {
        {{"Signatures",
          1,
          3,
          3,
          {"Signature", "Class", "Priority", "Alerts", "Sources", "Destinations", "Sensors", "First", "Last"},
          true,
          true},
         {"i_sig",
          SUMMED_PER_INTERVAL("i_ss", "sig"),
          {"sig::text"},
          SUMMED("i_sig", "sig") "\n"
                                 "    LEFT JOIN (SELECT sig, count(src) AS n FROM p_sig_src GROUP BY sig) d1"
                                 " ON d1.sig = t.sig\n"
                                 "    LEFT JOIN (SELECT sig, count(dst) AS n FROM p_sig_dst GROUP BY sig) d2"
                                 " ON d2.sig = t.sig\n"
                                 "    LEFT JOIN (SELECT sig, count(sid) AS n FROM p_sig_sid GROUP BY sig) d3"
                                 " ON d3.sig = t.sig\n"
                                 "    LEFT JOIN signature s ON s.sig_id = t.sig"
                                 " LEFT JOIN sig_class sc ON sc.sig_class_id = s.sig_class_id",
          {"coalesce(s.sig_name, 'unknown signature ' || t.sig)", "coalesce(sc.sig_class_name, '')",
           "coalesce(s.sig_priority::text, '')"},
          {"d1.n", "d2.n", "d3.n"}}},
        {{"Sources", 1, 0, 2, {"Source", "Alerts", "Signatures", "Destinations", "First", "Last"}, true, true},
         {"i_src",
          PER_INTERVAL("src", " WHERE src IS NOT NULL"),
          {"src::text"},
          SUMMED("i_src", "src") "\n"
                                 "    LEFT JOIN (SELECT src, count(sig) AS n FROM p_sig_src GROUP BY src) d1"
                                 " ON d1.src = t.src\n"
                                 "    LEFT JOIN (SELECT src, count(dst) AS n FROM p_src_dst GROUP BY src) d2"
                                 " ON d2.src = t.src",
          {},
          {"d1.n", "d2.n"}}},
        {{"Destinations", 1, 0, 2, {"Destination", "Alerts", "Signatures", "Sources", "First", "Last"}, true, true},
         {"i_dst",
          PER_INTERVAL("dst", " WHERE dst IS NOT NULL"),
          {"dst::text"},
          SUMMED("i_dst", "dst") "\n"
                                 "    LEFT JOIN (SELECT dst, count(sig) AS n FROM p_sig_dst GROUP BY dst) d1"
                                 " ON d1.dst = t.dst\n"
                                 "    LEFT JOIN (SELECT dst, count(src) AS n FROM p_src_dst GROUP BY dst) d2"
                                 " ON d2.dst = t.dst",
          {},
          {"d1.n", "d2.n"}}},
        {{"Destination ports", 2, 0, 2, {"Port", "Protocol", "Alerts", "Sources", "Destinations"}, false, false},
         {"i_port",
          "SELECT dport, proto, b, n, f, l FROM i_pp WHERE proto IN ('TCP', 'UDP')",
          {"dport::text", "proto"},
          SUMMED("i_port", "dport, proto") "\n"
                                           "    LEFT JOIN (SELECT dport, proto, count(src) AS n FROM p_port_src"
                                           " GROUP BY dport, proto) d1 ON d1.dport = t.dport AND d1.proto = t.proto\n"
                                           "    LEFT JOIN (SELECT dport, proto, count(dst) AS n FROM p_port_dst"
                                           " GROUP BY dport, proto) d2 ON d2.dport = t.dport AND d2.proto = t.proto",
          {},
          {"d1.n", "d2.n"}}},
        // As the alert row decides: by the header the alert has.
        {{"Protocols", 1, 0, 2, {"Protocol", "Alerts", "Sources", "Destinations", "First", "Last"}, true, true},
         {"i_proto",
          SUMMED_PER_INTERVAL("i_pp", "proto"),
          {"proto"},
          SUMMED("i_proto", "proto") "\n"
                                     "    LEFT JOIN (SELECT proto, count(src) AS n FROM (SELECT DISTINCT proto, src"
                                     " FROM p_port_src) p GROUP BY proto) d1 ON d1.proto = t.proto\n"
                                     "    LEFT JOIN (SELECT proto, count(dst) AS n FROM (SELECT DISTINCT proto, dst"
                                     " FROM p_port_dst) p GROUP BY proto) d2 ON d2.proto = t.proto",
          {},
          {"d1.n", "d2.n"}}},
        {{"Sensors", 1, 2, 0, {"Host", "Interface", "Alerts", "Last alert"}, false, true},
         {"i_sid",
          SUMMED_PER_INTERVAL("i_ss", "sid"),
          {"sid::text"},
          SUMMED("i_sid", "sid") " LEFT JOIN sensor sn ON sn.sid = t.sid",
          {"coalesce(sn.hostname, '')", "coalesce(sn.interface, '')"},
          {}}},
        // A signature's class: an alert without a signature row, or of a signature without a
        // class, is of no class (the null key). Made from the signatures' counts, not the alerts.
        {{"Classes",
          1,
          1,
          3,
          {"Class", "Alerts", "Signatures", "Sources", "Destinations", "First", "Last"},
          true,
          true},
         {"i_class",
          "SELECT s.sig_class_id AS class, i.b, sum(i.n)::int8 AS n, min(i.f) AS f, max(i.l) AS l"
          " FROM i_sig i LEFT JOIN signature s ON s.sig_id = i.sig GROUP BY 1, 2",
          {"class::text"},
          SUMMED("i_class", "class") "\n"
                                     "    LEFT JOIN sig_class sc ON sc.sig_class_id = t.class\n"
                                     "    LEFT JOIN (SELECT s.sig_class_id AS class, count(*) AS n FROM (SELECT"
                                     " DISTINCT sig FROM i_sig) p LEFT JOIN signature s ON s.sig_id = p.sig GROUP BY 1)"
                                     " d1 ON d1.class IS NOT DISTINCT FROM t.class\n"
                                     "    LEFT JOIN (SELECT class, count(src) AS n FROM (SELECT DISTINCT"
                                     " s.sig_class_id AS class, p.src FROM p_sig_src p LEFT JOIN signature s"
                                     " ON s.sig_id = p.sig) p GROUP BY 1) d2 ON d2.class IS NOT DISTINCT FROM t.class\n"
                                     "    LEFT JOIN (SELECT class, count(dst) AS n FROM (SELECT DISTINCT"
                                     " s.sig_class_id AS class, p.dst FROM p_sig_dst p LEFT JOIN signature s"
                                     " ON s.sig_id = p.sig) p GROUP BY 1) d3 ON d3.class IS NOT DISTINCT FROM t.class",
          {"coalesce(sc.sig_class_name, CASE WHEN t.class IS NULL THEN 'no class' ELSE 'unknown class ' || t.class"
           " END)"},
          {"d1.n", "d2.n", "d3.n"}}},
    };
    return groups[size_t(g)];
}

#undef SUMMED
#undef PER_INTERVAL
#undef SUMMED_PER_INTERVAL

// One grouping's part of the statement: its rows per interval or its totals, in the statement's
// columns (SummaryColumn).
std::string part(SummaryGroup g, bool totals)
{
    const Group& grp = group(g);
    auto or_null = [](const char* expr, const char* type) {
        return expr != nullptr ? std::string(expr) : std::string("NULL::") + type;
    };
    // The keys of the totals are t's.
    auto key = [&](int k) {
        const char* expr = grp.sql.keys[k];
        return expr == nullptr ? std::string("NULL::text") : totals ? "t." + std::string(expr) : std::string(expr);
    };
    std::string sql = "SELECT " + std::to_string(summaryKind(g, totals)) + ", " + key(0) + ", " + key(1);
    for (int l = 0; l < 3; ++l)
        sql += ", " + or_null(totals ? grp.sql.labels[l] : nullptr, "text");
    sql += totals ? ", NULL::int8, t.n, t.f, t.l" : ", b, n, f, l";
    for (int d = 0; d < 3; ++d)
        sql += ", " + or_null(totals ? grp.sql.distincts[d] : nullptr, "int8");
    return sql + "\n    FROM " + (totals ? grp.sql.totals : grp.sql.intervals);
}

// The statement of the given parts: the alerts of [$1, $2) cut at $3, each grouping's table per
// interval and the pairs, then each part.
Statement statementOf(int64_t from, int64_t to, int64_t width, bool intervals)
{
    Statement st;
    st.params = {std::to_string(from), std::to_string(to), std::to_string(width)};
    // Compiling its plan (JIT) takes the server longer than the compiled plan saves.
    st.jitOff = true;
    st.sql = kAlerts;
    for (SummaryGroup g : kAllSummaryGroups)
        st.sql += std::string(",\n") + group(g).sql.intervals + " AS MATERIALIZED (" + group(g).sql.body + ")";
    st.sql += std::string(kPairs) + "\nSELECT * FROM (";
    bool first = true;
    for (SummaryGroup g : kAllSummaryGroups)
        for (bool totals : {false, true}) {
            if (!totals && !intervals)
                continue;
            st.sql += (first ? "\n  " : "\n  UNION ALL ") + part(g, totals);
            first = false;
        }
    // Each part together; intervals in order; totals largest count first, equal counts in their
    // keys' order (numbers as numbers), the same every time.
    st.sql += "\n) r (kind, key1, key2, label1, label2, label3, b, alerts, first, last, d1, d2, d3)"
              "\nORDER BY kind, b, alerts DESC, length(key1), key1, key2";
    return st;
}

std::string timeValue(Statement& st, const TimeBound& t)
{
    st.params.push_back(t.text);
    const std::string p = "$" + std::to_string(st.params.size());
    // Read in the session's time zone; "today" is the server's current date there.
    return t.today ? "(current_date + " + p + "::time)::timestamptz" : p + "::timestamptz";
}

int64_t number(const char* text, bool* ok)
{
    int64_t value = 0;
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    auto [end, ec] = std::from_chars(text, text + n, value);
    *ok = *ok && n > 0 && ec == std::errc() && end == text + n;
    return value;
}

} // namespace

const char* summaryRangeName(SummaryRange range)
{
    switch (range) {
    case SummaryRange::LastHour: return "Last hour";
    case SummaryRange::Last24Hours: return "Last 24 hours";
    case SummaryRange::Last7Days: return "Last 7 days";
    case SummaryRange::Last30Days: return "Last 30 days";
    case SummaryRange::All: return "All";
    case SummaryRange::Typed: return "From/To";
    }
    return "";
}

std::variant<SummaryRangeSpec, FindError> readSummaryRange(SummaryRange preset, std::string_view from,
                                                           std::string_view to)
{
    // Find's own reader of the fields, with every other field empty.
    FindFields fields;
    fields.from = std::string(from);
    fields.to = std::string(to);
    auto read = readFindFields(fields);
    if (auto* error = std::get_if<FindError>(&read))
        return *error;
    const FindCriteria& c = std::get<FindCriteria>(read);
    SummaryRangeSpec spec;
    spec.range = c.from || c.to ? SummaryRange::Typed : preset;
    if (spec.range == SummaryRange::Typed) {
        spec.from = c.from;
        spec.to = c.to;
    }
    return spec;
}

Statement summaryBoundsStatement(const SummaryRangeSpec& spec)
{
    Statement st;
    std::string from, to;
    // Whether `to` is a last alert (the range ends a second after it) or an end already exclusive.
    bool toIsLast = true;
    const char* const kFirst = "(SELECT min(timestamp) FROM event)";
    const char* const kLast = "(SELECT max(timestamp) FROM event)";
    const char* interval = nullptr;
    switch (spec.range) {
    case SummaryRange::LastHour: interval = "1 hour"; break;
    case SummaryRange::Last24Hours: interval = "24 hours"; break;
    case SummaryRange::Last7Days: interval = "7 days"; break;
    case SummaryRange::Last30Days: interval = "30 days"; break;
    case SummaryRange::All:
        from = kFirst;
        to = kLast;
        break;
    case SummaryRange::Typed:
        from = spec.from ? timeValue(st, *spec.from) : kFirst;
        if (spec.to) {
            to = timeValue(st, *spec.to);
            toIsLast = false;
        } else {
            to = kLast;
        }
        break;
    }
    if (interval != nullptr) {
        st.params.push_back(interval);
        from = "now() - $1::interval";
        to = "now()";
    }
    const std::string end = toIsLast ? "floor(extract(epoch FROM %))::int8 + 1" : "ceil(extract(epoch FROM %))::int8";
    auto at = [](std::string text, const char* value) {
        text.replace(text.find('%'), 1, value);
        return text;
    };
    st.sql = "SELECT floor(extract(epoch FROM f))::int8, " + at(end, "t") +
             ", floor(extract(epoch FROM f::timestamp))::int8, " + at(end, "t::timestamp") + "\nFROM (SELECT " + from +
             " AS f, " + to + " AS t) r";
    return st;
}

int64_t summaryIntervalWidth(int64_t spanSeconds)
{
    constexpr int64_t kHour = 3600, kDay = 86400;
    if (spanSeconds <= 2 * kHour)
        return 60;
    if (spanSeconds <= 2 * kDay)
        return 15 * 60;
    if (spanSeconds <= 14 * kDay)
        return kHour;
    return kDay;
}

std::optional<SummaryBounds> readSummaryBounds(const char* from, const char* to, const char* localFrom,
                                               const char* localTo)
{
    bool ok = true;
    SummaryBounds b;
    b.from = number(from, &ok);
    b.to = number(to, &ok);
    b.localFrom = number(localFrom, &ok);
    b.localTo = number(localTo, &ok);
    if (!ok || b.to <= b.from || b.localTo <= b.localFrom)
        return std::nullopt;
    b.width = summaryIntervalWidth(b.to - b.from);
    return b;
}

const SummaryGroupShape& summaryGroupShape(SummaryGroup g) { return group(g).shape; }

Statement summaryTimelineStatement(const SummaryBounds& bounds)
{
    Statement st;
    st.params = {std::to_string(bounds.from), std::to_string(bounds.to), std::to_string(bounds.width)};
    st.sql = "SELECT floor(extract(epoch FROM e.timestamp::timestamp) / $3::int8)::int8,"
             " CASE WHEN sig.sig_priority IN (1, 2, 3) THEN sig.sig_priority::int4 ELSE 4 END, count(*)"
             "\nFROM event e"
             "\nLEFT JOIN signature sig ON sig.sig_id = e.signature"
             "\nWHERE e.timestamp >= to_timestamp($1::float8) AND e.timestamp < to_timestamp($2::float8)"
             "\nGROUP BY 1, 2"
             "\nORDER BY 1, 2";
    return st;
}

Statement summaryStatement(const SummaryBounds& bounds)
{
    return statementOf(bounds.from, bounds.to, bounds.width, true);
}

Statement summarySpanStatement(int64_t from, int64_t to) { return statementOf(from, to, 60, false); }

} // namespace alerts
