#include "SummaryQuery.h"

#include <charconv>
#include <cstring>

namespace alerts {

namespace {

// An address's low 32 bits: Snort's unsigned value and an older writer's signed one are one address.
#define LOW32(column) "(" column " & 4294967295)"

// What a grouping groups by, and what it joins for it. Joins are LEFT so that an alert missing a
// row still counts (an alert without a signature row is "unknown signature N"), except where the
// group is made of that row (an address needs the IP header).
struct GroupSql {
    std::string keys;      // select list of the keys
    std::string keyJoins;  // what the keys need
    std::string filter;    // a condition the keys need, or empty
    std::string labels;    // select list of the labels, or empty
    std::string distincts; // select list of the distinct counts, or empty
    std::string moreJoins; // what labels and distincts need beyond keyJoins
};

const char* const kIp = "\nJOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid";
const char* const kLeftIp = "\nLEFT JOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid";
const char* const kSig = "\nLEFT JOIN signature sig ON sig.sig_id = e.signature";
const char* const kClass = "\nLEFT JOIN sig_class sc ON sc.sig_class_id = sig.sig_class_id";
const char* const kPorts = "\nLEFT JOIN tcphdr t ON t.sid = e.sid AND t.cid = e.cid"
                           "\nLEFT JOIN udphdr u ON u.sid = e.sid AND u.cid = e.cid";
const char* const kIcmp = "\nLEFT JOIN icmphdr ic ON ic.sid = e.sid AND ic.cid = e.cid";

const char* const kSources = "count(DISTINCT " LOW32("ip.ip_src") ")";
const char* const kDestinations = "count(DISTINCT " LOW32("ip.ip_dst") ")";

struct Group {
    SummaryGroupShape shape;
    GroupSql sql;
};

const Group& group(SummaryGroup g)
{
    using std::string;
    const string both = string(kSources) + ", " + kDestinations;
    static const Group groups[kSummaryGroups] = {
        {{"Signatures",
          1,
          3,
          3,
          {"Signature", "Class", "Priority", "Alerts", "Sources", "Destinations", "Sensors", "First", "Last"},
          true,
          true},
         {"e.signature", "", "",
          "coalesce(sig.sig_name, 'unknown signature ' || e.signature), coalesce(sc.sig_class_name, ''),"
          " coalesce(sig.sig_priority::text, '')",
          both + ", count(DISTINCT e.sid)", string(kSig) + kClass + kLeftIp}},
        {{"Sources", 1, 0, 2, {"Source", "Alerts", "Signatures", "Destinations", "First", "Last"}, true, true},
         {LOW32("ip.ip_src"), kIp, "", "", string("count(DISTINCT e.signature), ") + kDestinations, ""}},
        {{"Destinations", 1, 0, 2, {"Destination", "Alerts", "Signatures", "Sources", "First", "Last"}, true, true},
         {LOW32("ip.ip_dst"), kIp, "", "", string("count(DISTINCT e.signature), ") + kSources, ""}},
        {{"Destination ports", 2, 0, 2, {"Port", "Protocol", "Alerts", "Sources", "Destinations"}, false, false},
         {"coalesce(t.tcp_dport, u.udp_dport), CASE WHEN t.cid IS NOT NULL THEN 'TCP' ELSE 'UDP' END", kPorts,
          "(t.cid IS NOT NULL OR u.cid IS NOT NULL)", "", both, kLeftIp}},
        {{"Protocols", 1, 0, 2, {"Protocol", "Alerts", "Sources", "Destinations", "First", "Last"}, true, true},
         // As the alert row decides: by the header the alert has.
         {"CASE WHEN t.cid IS NOT NULL THEN 'TCP' WHEN u.cid IS NOT NULL THEN 'UDP'"
          " WHEN ic.cid IS NOT NULL THEN 'ICMP' ELSE 'RAW' END",
          string(kPorts) + kIcmp, "", "", both, kLeftIp}},
        {{"Sensors", 1, 2, 0, {"Host", "Interface", "Alerts", "Last alert"}, false, true},
         {"e.sid", "", "", "coalesce(sn.hostname, ''), coalesce(sn.interface, '')", "",
          "\nLEFT JOIN sensor sn ON sn.sid = e.sid"}},
        {{"Classes",
          1,
          1,
          3,
          {"Class", "Alerts", "Signatures", "Sources", "Destinations", "First", "Last"},
          true,
          true},
         {"sig.sig_class_id", kSig, "",
          "coalesce(sc.sig_class_name, CASE WHEN sig.sig_class_id IS NULL THEN 'no class'"
          " ELSE 'unknown class ' || sig.sig_class_id END)",
          "count(DISTINCT e.signature), " + both, string(kClass) + kLeftIp}},
    };
    return groups[size_t(g)];
}

// "1, 2, ..., n" from `first`.
std::string positions(int first, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? ", " : "") + std::to_string(first + i);
    return out;
}

const char* const kLocalFirstLast = "floor(extract(epoch FROM min(e.timestamp)::timestamp))::int8,"
                                    " floor(extract(epoch FROM max(e.timestamp)::timestamp))::int8";

std::string span(Statement& st, int64_t from, int64_t to)
{
    st.params.push_back(std::to_string(from));
    st.params.push_back(std::to_string(to));
    return "\nWHERE e.timestamp >= to_timestamp($1::float8) AND e.timestamp < to_timestamp($2::float8)";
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

Statement summaryIntervalStatement(SummaryGroup g, const SummaryBounds& bounds)
{
    const Group& grp = group(g);
    Statement st;
    const std::string where = span(st, bounds.from, bounds.to);
    st.params.push_back(std::to_string(bounds.width));
    const int keys = grp.shape.keys;
    st.sql = "SELECT " + grp.sql.keys +
             ", floor(extract(epoch FROM e.timestamp::timestamp) / $3::int8)::int8, count(*), " + kLocalFirstLast +
             "\nFROM event e" + grp.sql.keyJoins + where;
    if (!grp.sql.filter.empty())
        st.sql += "\n  AND " + grp.sql.filter;
    st.sql += "\nGROUP BY " + positions(1, keys + 1) + "\nORDER BY " + std::to_string(keys + 1);
    return st;
}

Statement summaryTotalsStatement(SummaryGroup g, int64_t from, int64_t to)
{
    const Group& grp = group(g);
    Statement st;
    const std::string where = span(st, from, to);
    const int keys = grp.shape.keys, labels = grp.shape.labels;
    st.sql = "SELECT " + grp.sql.keys;
    if (!grp.sql.labels.empty())
        st.sql += ", " + grp.sql.labels;
    st.sql += std::string(", count(*), ") + kLocalFirstLast;
    if (!grp.sql.distincts.empty())
        st.sql += ", " + grp.sql.distincts;
    st.sql += "\nFROM event e" + grp.sql.keyJoins + grp.sql.moreJoins + where;
    if (!grp.sql.filter.empty())
        st.sql += "\n  AND " + grp.sql.filter;
    // Largest count first; equal counts in the keys' order, the same every time.
    st.sql += "\nGROUP BY " + positions(1, keys + labels) + "\nORDER BY " + std::to_string(keys + labels + 1) +
              " DESC, " + positions(1, keys);
    return st;
}

} // namespace alerts
