#include "QueryText.h"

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
    return "(SELECT date_part('hour', timestamp) AS theHour, count(*) AS alerts, "
           "date(timestamp) AS theDate FROM event GROUP BY 1, 3 ORDER BY 3 DESC, 1 DESC)" +
           limitClause(limit);
}

std::string topDetectionsQuery(int32_t limit)
{
    return "(SELECT ip_src AS src_address, count(*) AS icounter FROM iphdr, event "
           "WHERE iphdr.sid = event.sid AND iphdr.cid = event.cid "
           "GROUP BY src_address ORDER BY 2 DESC)" +
           limitClause(limit);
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

std::optional<std::string> alertListQuery(const ProtocolSet& protocols, int32_t limit)
{
    int branches = 0;
    for (Protocol p : kProtocols)
        branches += protocols.has(p) ? 1 : 0;
    if (branches == 0)
        return std::nullopt;
    const std::string order = "\nORDER BY timestamp DESC";
    // One branch is ordered inside the parentheses and limited outside them: the
    // server reads its newest rows by the time-stamp index and stops at the limit.
    // (PostgreSQL refuses a second ORDER BY after a lone parenthesised SELECT.)
    if (branches == 1) {
        for (Protocol p : kProtocols)
            if (protocols.has(p))
                return "(" + alertBranch(p) + order + ")" + limitClause(limit);
    }
    // With several, each branch is ordered and limited on its own, so the server
    // reads only the newest rows of each protocol instead of joining, sorting and
    // de-duplicating every alert before the outer limit. The result is the same:
    // every row carries its sensor, event number and type label, so UNION removes
    // nothing, and the newest rows of the union lie within the newest of each branch.
    const std::string branchEnd = "\n  ORDER BY timestamp DESC" + limitClause(limit) + ")";
    std::string text;
    for (Protocol p : kProtocols) {
        if (!protocols.has(p))
            continue;
        text += text.empty() ? "((" : "\nUNION (";
        text += alertBranch(p) + branchEnd;
    }
    return text + order + ")" + limitClause(limit);
}

} // namespace alerts
