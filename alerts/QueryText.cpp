#include "QueryText.h"

#include <algorithm>
#include <charconv>

namespace alerts {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string limitClause(int32_t limit) { return " LIMIT " + std::to_string(limit); }

} // namespace

std::optional<int32_t> parseRowLimit(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    int32_t value = 0;
    // from_chars reports out-of-range values instead of wrapping them.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool ProtocolSet::has(Protocol p) const
{
    switch (p) {
    case Protocol::TCP: return tcp;
    case Protocol::UDP: return udp;
    case Protocol::ICMP: return icmp;
    case Protocol::Raw: return raw;
    }
    return false;
}

const char* compilingLine(Protocol p)
{
    switch (p) {
    case Protocol::TCP: return "Compiling SQL for TCP/IP";
    case Protocol::UDP: return "Compiling SQL for UDP";
    case Protocol::ICMP: return "Compiling SQL for ICMP";
    case Protocol::Raw: return "Compiling SQL for Portscans (raw)";
    }
    return "";
}

std::string hourlyQuery(int32_t limit)
{
    // A walk of the time-stamp index from the newest alert down, one step per hour group:
    // the newest time stamp below the group before names the next group (its date and hour
    // of day), whose alerts lie within two hours of that time stamp (an hour of day spans
    // two hours where the clock is set back). Only the first five rows are ever read, so
    // the walk stops there, whatever the limit above it.
    const std::string rows = std::to_string(std::min<int32_t>(limit, 5));
    const char* group = "SELECT count(*) AS alerts, min(timestamp) AS low FROM event"
                        " WHERE timestamp <= m AND timestamp > m - interval '2 hours'"
                        " AND date(timestamp) = date(m) AND date_part('hour', timestamp) = date_part('hour', m)";
    return std::string("WITH RECURSIVE hours (newest, alerts, low) AS (\n"
                       "  SELECT top.m, g.alerts, g.low FROM (SELECT max(timestamp) AS m FROM event) top,\n"
                       "    LATERAL (") +
           group +
           ") g WHERE top.m IS NOT NULL\n"
           "  UNION ALL\n"
           "  SELECT n.m, g.alerts, g.low FROM hours,\n"
           "    LATERAL (SELECT max(timestamp) AS m FROM event WHERE timestamp < hours.low) n,\n"
           "    LATERAL (" +
           group +
           ") g WHERE n.m IS NOT NULL)\n"
           "SELECT date_part('hour', newest) AS theHour, alerts, date(newest) AS theDate FROM hours LIMIT " +
           rows;
}

std::string topDetectionsQuery(int32_t limit) { return topDetectionsQuery() + limitClause(limit); }

std::string topDetectionsQuery()
{
    return "(SELECT ip_src AS src_address, count(*) AS icounter FROM iphdr, event "
           "WHERE iphdr.sid = event.sid AND iphdr.cid = event.cid "
           "GROUP BY src_address ORDER BY 2 DESC, 1)";
}

std::string alertBranch(Protocol p)
{
    // The three header branches differ only in their table and port columns.
    auto headerBranch = [](const char* label, const char* table, const char* sport, const char* dport) {
        std::string t = table;
        return std::string("SELECT event.sid, event.cid, signature.sig_name, '") + label + "' AS type, ip_src, " +
               sport + ", ip_dst, " + dport + ", timestamp\n" + "  FROM event, iphdr, " + t + ", signature\n" +
               "  WHERE event.cid = iphdr.cid AND event.sid = iphdr.sid AND event.cid = " + t +
               ".cid AND event.sid = " + t + ".sid AND signature.sig_id = event.signature";
    };
    switch (p) {
    case Protocol::TCP: return headerBranch("TCP", "tcphdr", "tcp_sport", "tcp_dport");
    case Protocol::UDP: return headerBranch("UDP", "udphdr", "udp_sport", "udp_dport");
    case Protocol::ICMP: return headerBranch("ICMP", "icmphdr", "0", "0");
    case Protocol::Raw:
        return "SELECT event.sid, event.cid, signature.sig_name, 'RAW' AS type, NULL, 0, NULL, 0, timestamp\n"
               "  FROM event, signature\n"
               "  WHERE signature.sig_id = event.signature AND sig_class_id IS NULL";
    }
    return {};
}

std::string eventRangeCondition(const std::vector<EventRange>& ranges)
{
    if (ranges.empty())
        return "false";
    // Each sensor's range is a range of the primary key (sid, cid), which the server reads by
    // the index; nothing but integers reaches the text.
    std::string text = "(";
    for (const EventRange& r : ranges) {
        if (text.size() > 1)
            text += " OR ";
        text += "(event.sid = " + std::to_string(r.sensor);
        if (r.after)
            text += " AND event.cid > " + std::to_string(*r.after);
        text += " AND event.cid <= " + std::to_string(r.upTo) + ")";
    }
    return text + ")";
}

std::optional<std::string> alertListQuery(const ProtocolSet& protocols, int32_t limit,
                                          const std::optional<std::vector<EventRange>>& ranges)
{
    int branches = 0;
    for (Protocol p : kProtocols)
        branches += protocols.has(p) ? 1 : 0;
    if (branches == 0)
        return std::nullopt;
    // With ranges, each branch reads the events of the ranges by the primary key first (OFFSET 0
    // keeps the server from folding the subquery into the branch, where its small limit could
    // make it walk the whole time-stamp index looking for rows of the ranges).
    auto branch = [&](Protocol p) {
        std::string text = alertBranch(p);
        if (ranges) {
            const std::string from = "FROM event,";
            text.replace(text.find(from), from.size(),
                         "FROM (SELECT * FROM event WHERE " + eventRangeCondition(*ranges) + " OFFSET 0) event,");
        }
        return text;
    };
    // Alerts with the same time stamp come by sensor and event number, newest first, and an
    // alert listed by two branches by its type label: every Refresh lists the same rows in
    // the same order.
    const std::string branchOrder = "\n  ORDER BY timestamp DESC, event.sid DESC, event.cid DESC";
    // One branch is ordered inside the parentheses and limited outside them: the
    // server reads its newest rows by the time-stamp index and stops at the limit.
    // (PostgreSQL refuses a second ORDER BY after a lone parenthesised SELECT.)
    if (branches == 1) {
        for (Protocol p : kProtocols)
            if (protocols.has(p))
                return "(" + branch(p) + branchOrder + ")" + limitClause(limit);
    }
    // With several, each branch is ordered and limited on its own, so the server reads
    // only the newest rows of each protocol before the outer limit. Every row carries its
    // sensor, event number and type label, so no two branches give the same row: UNION ALL
    // gives the rows UNION would, merged in order rather than sorted and de-duplicated.
    const std::string branchEnd = branchOrder + limitClause(limit) + ")";
    std::string text;
    for (Protocol p : kProtocols) {
        if (!protocols.has(p))
            continue;
        text += text.empty() ? "((" : "\nUNION ALL (";
        text += branch(p) + branchEnd;
    }
    return text + "\nORDER BY timestamp DESC, sid DESC, cid DESC, type)" + limitClause(limit);
}

std::string topDetectionsStepQuery(const std::vector<EventRange>& ranges)
{
    return "SELECT event.sid, event.cid, ip_src FROM iphdr, event "
           "WHERE iphdr.sid = event.sid AND iphdr.cid = event.cid AND " +
           eventRangeCondition(ranges);
}

std::string hourlyStepQuery(const std::vector<EventRange>& ranges)
{
    return "SELECT event.sid, event.cid, date_part('hour', timestamp), date(timestamp) FROM event WHERE " +
           eventRangeCondition(ranges);
}

std::string sensorMarksQuery()
{
    // The sensors by a walk of the primary key's index (one lookup per sensor, never a scan), and
    // each one's highest event number in the event table and in the header tables.
    auto highest = [](const char* table) {
        return std::string("(SELECT max(cid) FROM ") + table + " WHERE " + table + ".sid = s.sid)";
    };
    return "WITH RECURSIVE s (sid) AS (SELECT min(sid) FROM event UNION ALL "
           "SELECT (SELECT min(sid) FROM event WHERE event.sid > s.sid) FROM s WHERE s.sid IS NOT NULL)\n"
           "SELECT sid, " +
           highest("event") + ", " + highest("iphdr") + ", " + highest("tcphdr") + ", " + highest("udphdr") + ", " +
           highest("icmphdr") + " FROM s WHERE sid IS NOT NULL";
}

std::string tableMarksQuery()
{
    // Each table's file (a new one after TRUNCATE or a rewrite) and the server's counts of the
    // rows inserted, updated and deleted in it; and the highest signature number, which a new
    // signature raises at once (the counts reach the server's statistics only within seconds).
    return "SELECT c.relname, c.relfilenode::text, pg_stat_get_tuples_inserted(c.oid), "
           "pg_stat_get_tuples_updated(c.oid), pg_stat_get_tuples_deleted(c.oid) FROM pg_class c "
           "WHERE c.oid IN ('event'::regclass, 'iphdr'::regclass, 'tcphdr'::regclass, 'udphdr'::regclass, "
           "'icmphdr'::regclass, 'signature'::regclass)\n"
           "UNION ALL SELECT 'signature.sig_id', coalesce(max(sig_id)::text, ''), 0, 0, 0 FROM signature "
           "ORDER BY 1";
}

std::string recentEventsQuery(const std::vector<EventRange>& ranges)
{
    return "SELECT event.sid, event.cid, iphdr.cid IS NOT NULL FROM event "
           "LEFT JOIN iphdr ON iphdr.sid = event.sid AND iphdr.cid = event.cid WHERE " +
           eventRangeCondition(ranges);
}

} // namespace alerts
