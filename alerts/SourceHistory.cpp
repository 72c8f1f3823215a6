#include "SourceHistory.h"

#include "AddressText.h"

namespace alerts {

// ip_src IN (v, v - 2^32): v is the unsigned form; v - 2^32 is the signed form when
// v >= 2^31 (and a value with the same low 32 bits, never written, below that). Both
// are plain equalities, so the server reads them from ip_src_idx.
#define SOURCE_MATCH "i.ip_src IN ($1::int8, $1::int8 - 4294967296)"

const char* const kSourceAlertsSql =
    "SELECT e.sid, e.cid, s.sig_name,"
    " CASE WHEN t.cid IS NOT NULL THEN 'TCP' WHEN u.cid IS NOT NULL THEN 'UDP'"
    "      WHEN m.cid IS NOT NULL THEN 'ICMP' ELSE 'RAW' END,"
    " i.ip_src, coalesce(t.tcp_sport, u.udp_sport, 0), i.ip_dst, coalesce(t.tcp_dport, u.udp_dport, 0), e.timestamp"
    " FROM iphdr i JOIN event e ON e.sid = i.sid AND e.cid = i.cid"
    " LEFT JOIN signature s ON s.sig_id = e.signature"
    " LEFT JOIN tcphdr t ON t.sid = i.sid AND t.cid = i.cid"
    " LEFT JOIN udphdr u ON u.sid = i.sid AND u.cid = i.cid"
    " LEFT JOIN icmphdr m ON m.sid = i.sid AND m.cid = i.cid"
    " WHERE " SOURCE_MATCH " ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC LIMIT 100";

// Grouped by the low 32 bits, so that both storage forms of one destination count together.
const char* const kSourceDestinationsSql = "SELECT i.ip_dst & 4294967295 AS dst, count(*) FROM iphdr i"
                                           " WHERE " SOURCE_MATCH " GROUP BY 1 ORDER BY 2 DESC, 1";

// Counted by signature number first and named after, which keeps the join small.
const char* const kSourceSignaturesSql =
    "SELECT s.sig_name, x.n FROM ("
    "  SELECT e.signature, count(*) AS n FROM iphdr i JOIN event e ON e.sid = i.sid AND e.cid = i.cid"
    "  WHERE " SOURCE_MATCH "  GROUP BY e.signature) x"
    " LEFT JOIN signature s ON s.sig_id = x.signature"
    " ORDER BY x.n DESC, s.sig_name, x.signature";

#undef SOURCE_MATCH

std::optional<std::string> sourceParam(const std::string& dottedQuad)
{
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= dottedQuad.size() || dottedQuad[i] != '.')
                return std::nullopt;
            ++i;
        }
        int digits = 0, number = 0;
        while (i < dottedQuad.size() && dottedQuad[i] >= '0' && dottedQuad[i] <= '9' && digits < 4) {
            number = number * 10 + (dottedQuad[i++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || number > 255)
            return std::nullopt;
        value = value << 8 | static_cast<std::uint32_t>(number);
    }
    if (i != dottedQuad.size())
        return std::nullopt;
    return std::to_string(value);
}

std::string sourceTitle(const std::string& dottedQuad) { return "Source " + dottedQuad; }

namespace {

std::string text(const FieldRow& row, std::size_t i) { return i < row.size() && row[i] ? *row[i] : std::string(); }

} // namespace

SourceAlert sourceAlert(const FieldRow& row)
{
    SourceAlert a;
    a.sid = text(row, 0);
    a.cid = text(row, 1);
    a.texts = {text(row, 0), text(row, 2),
               text(row, 3), dottedQuad(text(row, 4).c_str()),
               text(row, 5), dottedQuad(text(row, 6).c_str()),
               text(row, 7), text(row, 8)};
    return a;
}

std::vector<std::string> destinationTexts(const FieldRow& row)
{
    return {dottedQuad(text(row, 0).c_str()), text(row, 1)};
}

std::vector<std::string> signatureTexts(const FieldRow& row) { return {text(row, 0), text(row, 1)}; }

} // namespace alerts
