#include "SourceHistory.h"

#include "AddressText.h"
#include "AlertRow.h"

namespace alerts {

// ip_src IN (v, v - 2^32): v is the unsigned form; v - 2^32 is the signed form when
// v >= 2^31 (and a value with the same low 32 bits, never written, below that). Both
// are plain equalities, so the server reads them from ip_src_idx.
#define SOURCE_MATCH(column) column " IN ($1::int8, $1::int8 - 4294967296)"

const std::string& sourceAlertsSql()
{
    static const std::string sql = std::string(kAlertRowSelect) + kAlertRowJoins +
                                   "\nWHERE " SOURCE_MATCH("ip.ip_src") " ORDER BY e.timestamp DESC, e.sid DESC,"
                                                                        " e.cid DESC LIMIT 100";
    return sql;
}

// Grouped by the low 32 bits, so that both storage forms of one destination count together.
const char* const kSourceDestinationsSql = "SELECT i.ip_dst & 4294967295 AS dst, count(*) FROM iphdr i"
                                           " WHERE " SOURCE_MATCH("i.ip_src") " GROUP BY 1 ORDER BY 2 DESC, 1";

// Counted by signature number first and named after, which keeps the join small.
const char* const kSourceSignaturesSql =
    "SELECT s.sig_name, x.n FROM ("
    "  SELECT e.signature, count(*) AS n FROM iphdr i JOIN event e ON e.sid = i.sid AND e.cid = i.cid"
    "  WHERE " SOURCE_MATCH("i.ip_src") "  GROUP BY e.signature) x"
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

std::vector<Statement> sourceStatements(const std::string& param)
{
    return {{sourceAlertsSql(), {param}}, {kSourceDestinationsSql, {param}}, {kSourceSignaturesSql, {param}}};
}

std::string sourceTitle(const std::string& dottedQuad) { return "Source " + dottedQuad; }

std::vector<std::string> destinationTexts(const char* address, const char* count)
{
    return {dottedQuad(address != nullptr ? address : ""), count != nullptr ? count : ""};
}

std::vector<std::string> signatureTexts(const char* name, const char* count)
{
    return {name != nullptr ? name : "", count != nullptr ? count : ""};
}

} // namespace alerts
