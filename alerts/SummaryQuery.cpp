#include "SummaryQuery.h"

#include <charconv>
#include <cstring>

namespace alerts {

namespace {

// The alerts of the range, read once for every grouping: each alert with what any grouping takes
// of it. Joins are LEFT so that every alert counts (without a signature row it is "unknown
// signature N"; without an IP header it has no addresses, without TCP or UDP no port). Times are
// local seconds; an address is its low 32 bits, so Snort's unsigned value and an older writer's
// signed one are one address.
const char* const kAlerts =
    "WITH a AS MATERIALIZED (\n"
    "  SELECT e.sid, e.signature AS sig,"
    " floor(extract(epoch FROM e.timestamp::timestamp))::int8 AS ts,"
    " floor(extract(epoch FROM e.timestamp::timestamp) / $3::int8)::int8 AS b,\n"
    "    ip.ip_src & 4294967295 AS src, ip.ip_dst & 4294967295 AS dst,\n"
    "    CASE WHEN t.cid IS NOT NULL THEN 'TCP' WHEN u.cid IS NOT NULL THEN 'UDP'"
    " WHEN ic.cid IS NOT NULL THEN 'ICMP' ELSE 'RAW' END AS proto,\n"
    "    coalesce(t.tcp_dport, u.udp_dport) AS dport,\n"
    "    coalesce(sig.sig_name, 'unknown signature ' || e.signature) AS sig_name,"
    " coalesce(sc.sig_class_name, '') AS sig_class, coalesce(sig.sig_priority::text, '') AS prio,\n"
    "    sig.sig_class_id AS class, coalesce(sc.sig_class_name, CASE WHEN sig.sig_class_id IS NULL"
    " THEN 'no class' ELSE 'unknown class ' || sig.sig_class_id END) AS class_name,\n"
    "    coalesce(sn.hostname, '') AS host, coalesce(sn.interface, '') AS iface\n"
    "  FROM event e\n"
    "  LEFT JOIN signature sig ON sig.sig_id = e.signature\n"
    "  LEFT JOIN sig_class sc ON sc.sig_class_id = sig.sig_class_id\n"
    "  LEFT JOIN sensor sn ON sn.sid = e.sid\n"
    "  LEFT JOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid\n"
    "  LEFT JOIN tcphdr t ON t.sid = e.sid AND t.cid = e.cid\n"
    "  LEFT JOIN udphdr u ON u.sid = e.sid AND u.cid = e.cid\n"
    "  LEFT JOIN icmphdr ic ON ic.sid = e.sid AND ic.cid = e.cid\n"
    "  WHERE e.timestamp >= to_timestamp($1::float8) AND e.timestamp < to_timestamp($2::float8))\n";

// What a grouping groups the alerts by (columns of `a` above), what names a group, what it counts
// as distinct, and which alerts it takes.
struct GroupSql {
    const char* keys[2];      // as texts; the second may be null
    const char* labels[3];    // may be null
    const char* distincts[3]; // may be null
    const char* filter;       // may be null
};

struct Group {
    SummaryGroupShape shape;
    GroupSql sql;
};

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
         {{"sig::text"},
          {"sig_name", "sig_class", "prio"},
          {"count(DISTINCT src)", "count(DISTINCT dst)", "count(DISTINCT sid)"},
          nullptr}},
        {{"Sources", 1, 0, 2, {"Source", "Alerts", "Signatures", "Destinations", "First", "Last"}, true, true},
         {{"src::text"}, {}, {"count(DISTINCT sig)", "count(DISTINCT dst)"}, "src IS NOT NULL"}},
        {{"Destinations", 1, 0, 2, {"Destination", "Alerts", "Signatures", "Sources", "First", "Last"}, true, true},
         {{"dst::text"}, {}, {"count(DISTINCT sig)", "count(DISTINCT src)"}, "dst IS NOT NULL"}},
        {{"Destination ports", 2, 0, 2, {"Port", "Protocol", "Alerts", "Sources", "Destinations"}, false, false},
         {{"dport::text", "proto"}, {}, {"count(DISTINCT src)", "count(DISTINCT dst)"}, "proto IN ('TCP', 'UDP')"}},
        // As the alert row decides: by the header the alert has.
        {{"Protocols", 1, 0, 2, {"Protocol", "Alerts", "Sources", "Destinations", "First", "Last"}, true, true},
         {{"proto"}, {}, {"count(DISTINCT src)", "count(DISTINCT dst)"}, nullptr}},
        {{"Sensors", 1, 2, 0, {"Host", "Interface", "Alerts", "Last alert"}, false, true},
         {{"sid::text"}, {"host", "iface"}, {}, nullptr}},
        {{"Classes",
          1,
          1,
          3,
          {"Class", "Alerts", "Signatures", "Sources", "Destinations", "First", "Last"},
          true,
          true},
         {{"class::text"},
          {"class_name"},
          {"count(DISTINCT sig)", "count(DISTINCT src)", "count(DISTINCT dst)"},
          nullptr}},
    };
    return groups[size_t(g)];
}

// One grouping's part of the statement: its rows per interval or its totals, in the statement's
// columns (SummaryColumn).
std::string part(SummaryGroup g, bool totals)
{
    const Group& grp = group(g);
    auto or_null = [](const char* expr, const char* type) {
        return expr != nullptr ? std::string(expr) : std::string("NULL::") + type;
    };
    std::string sql = "SELECT " + std::to_string(summaryKind(g, totals)) + ", " + or_null(grp.sql.keys[0], "text") +
                      ", " + or_null(grp.sql.keys[1], "text");
    std::string groupBy = grp.sql.keys[1] != nullptr ? "2, 3" : "2";
    for (int l = 0; l < 3; ++l) {
        sql += ", " + or_null(totals ? grp.sql.labels[l] : nullptr, "text");
        if (totals && grp.sql.labels[l] != nullptr)
            groupBy += ", " + std::to_string(4 + l);
    }
    sql += totals ? ", NULL::int8" : ", b";
    if (!totals)
        groupBy += ", 7";
    sql += ", count(*), min(ts), max(ts)";
    for (int d = 0; d < 3; ++d)
        sql += ", " + or_null(totals ? grp.sql.distincts[d] : nullptr, "int8");
    sql += " FROM a";
    if (grp.sql.filter != nullptr)
        sql += std::string(" WHERE ") + grp.sql.filter;
    return sql + " GROUP BY " + groupBy;
}

// The statement of the given parts: the alerts of [$1, $2) cut at $3, then each part.
Statement statementOf(int64_t from, int64_t to, int64_t width, bool intervals)
{
    Statement st;
    st.params = {std::to_string(from), std::to_string(to), std::to_string(width)};
    st.sql = std::string(kAlerts) + "SELECT * FROM (";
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
