#include "History.h"

#include "AddressText.h"
#include "AlertRow.h"

#include <charconv>

namespace alerts {

namespace {

// A subject's condition over the event `e` and its IP header `ip`, and whether it reads `ip`.
struct SubjectSpec {
    const char* condition;
    bool readsIp;
};

// ip_src IN (v, v - 2^32): v is the unsigned form; v - 2^32 is the signed form when v >= 2^31 (and
// a value with the same low 32 bits, never written, below that). Both are plain equalities, so the
// server reads them from the address's index.
const SubjectSpec& specOf(Subject::Kind kind)
{
    static const SubjectSpec specs[] = {
        {"ip.ip_src IN ($1::int8, $1::int8 - 4294967296)", true},
        {"ip.ip_dst IN ($1::int8, $1::int8 - 4294967296)", true},
        {"e.signature IN (SELECT sig_id FROM signature WHERE sig_gid = $1::int8 AND sig_sid = $2::int8)", false},
        {"e.signature = $1::int4", false},
        {"ip.ip_src = $1::int8", true},
        {"ip.ip_dst = $1::int8", true},
    };
    return specs[int(kind)];
}

// A tally's parts: what it groups by (its key fields), which of the event and its headers it reads,
// and how its rows are named and ordered after counting (the outer query reads the counted rows as
// `x`). "@" in the keys stands for the table the statement reads first (`e` or `ip`).
struct TallySpec {
    const char* keys;    // "expr AS k[, expr AS p]"
    const char* groupBy; // the key fields' positions
    bool readsEvent;
    bool readsIp;
    bool readsPorts;
    const char* only;   // a further condition, or null
    const char* fields; // the outer select list
    const char* names;  // joins that name the key, or ""
    const char* order;  // after the count
};

const TallySpec& specOf(Tally tally)
{
    static const TallySpec specs[] = {
        {"ip.ip_src & 4294967295 AS k", "1", false, true, false, nullptr, "x.k, x.n", "", "x.k"},
        {"ip.ip_dst & 4294967295 AS k", "1", false, true, false, nullptr, "x.k, x.n", "", "x.k"},
        {"coalesce(t.tcp_dport, u.udp_dport) AS k, CASE WHEN t.cid IS NOT NULL THEN 'TCP' ELSE 'UDP' END AS p", "1, 2",
         false, false, true, "(t.cid IS NOT NULL OR u.cid IS NOT NULL)", "x.k, x.p, x.n", "", "x.k, x.p"},
        {"e.signature AS k", "1", true, false, false, nullptr,
         "x.k, s.sig_gid, s.sig_sid, coalesce(s.sig_name, 'unknown signature ' || x.k), x.n",
         " LEFT JOIN signature s ON s.sig_id = x.k", "4, x.k"},
        {"@.sid AS k", "1", false, false, false, nullptr, "x.k, h.hostname, h.interface, x.n",
         " LEFT JOIN sensor h ON h.sid = x.k", "x.k"},
    };
    return specs[int(tally)];
}

// The alerts of the subject with what the statement reads joined. An address's statements that read
// nothing of the event itself read its IP headers alone (the address index, then those rows), the
// costly join with every matching event left out; the others read the events with their IP header
// (inner: an address needs one) and their port headers (from outside). `base` is told the alias
// the statement reads first.
std::string matching(const Subject& subject, bool readsEvent, bool readsIp, bool readsPorts, const char* only,
                     const char** base = nullptr)
{
    const SubjectSpec& spec = specOf(subject.kind);
    const bool event = readsEvent || !spec.readsIp;
    const bool ip = readsIp || spec.readsIp;
    const char* first = event ? "e" : "ip";
    std::string sql = event ? " FROM event e" : " FROM iphdr ip";
    if (event && ip)
        sql += " JOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid";
    if (readsPorts)
        sql += std::string(" LEFT JOIN tcphdr t ON t.sid = ") + first + ".sid AND t.cid = " + first + ".cid" +
               " LEFT JOIN udphdr u ON u.sid = " + first + ".sid AND u.cid = " + first + ".cid";
    sql += " WHERE ";
    sql += spec.condition;
    if (only != nullptr)
        sql += std::string(" AND ") + only;
    if (base != nullptr)
        *base = first;
    return sql;
}

std::vector<std::string> signatureParams(const SignatureKey& key)
{
    if (key.HasRule())
        return {std::to_string(*key.gid), std::to_string(*key.sid)};
    return {std::to_string(key.id)};
}

// The signature rows of a key, as `s`.
const char* signatureRows(const SignatureKey& key)
{
    return key.HasRule() ? "s.sig_gid = $1::int8 AND s.sig_sid = $2::int8" : "s.sig_id = $1::int4";
}

constexpr const char* kLatestRevisionFirst = " ORDER BY s.sig_rev DESC NULLS LAST, s.sig_id DESC";

const char* field(const std::vector<const char*>& fields, size_t i)
{
    return i < fields.size() && fields[i] != nullptr ? fields[i] : "";
}

} // namespace

std::optional<std::string> addressParam(const std::string& dottedQuad)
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

std::optional<Subject> addressSubject(Role role, const std::string& dottedQuad)
{
    // "[N]": a stored number that is no address, as the lists show it.
    if (dottedQuad.size() > 2 && dottedQuad.front() == '[' && dottedQuad.back() == ']') {
        const char* begin = dottedQuad.data() + 1;
        const char* end = dottedQuad.data() + dottedQuad.size() - 1;
        int64_t stored = 0;
        auto [at, error] = std::from_chars(begin, end, stored);
        if (error != std::errc() || at != end)
            return std::nullopt;
        return Subject{role == Role::Source ? Subject::Kind::StoredSource : Subject::Kind::StoredDestination,
                       {std::to_string(stored)}};
    }
    std::optional<std::string> param = addressParam(dottedQuad);
    if (!param)
        return std::nullopt;
    return Subject{role == Role::Source ? Subject::Kind::SourceAddress : Subject::Kind::DestinationAddress, {*param}};
}

Subject signatureSubject(const SignatureKey& key)
{
    return {key.HasRule() ? Subject::Kind::Rule : Subject::Kind::SignatureRow, signatureParams(key)};
}

std::string addressTitle(Role role, const std::string& dottedQuad)
{
    return (role == Role::Source ? "Source " : "Destination ") + dottedQuad;
}

std::string signatureTitle(const SignatureKey& key)
{
    if (key.HasRule())
        return "Signature " + std::to_string(*key.gid) + ":" + std::to_string(*key.sid);
    return "Signature " + std::to_string(key.id);
}

Statement totalsStatement(const Subject& subject)
{
    return {"SELECT count(*), to_char(min(e.timestamp), 'YYYY-MM-DD HH24:MI'),"
            " to_char(max(e.timestamp), 'YYYY-MM-DD HH24:MI')" +
                matching(subject, true, false, false, nullptr),
            subject.params};
}

Statement latestAlertsStatement(const Subject& subject)
{
    // The alert row's joins take the IP header from outside; the address condition makes it inner.
    return {std::string(kAlertRowSelect) + kAlertRowJoins + "\nWHERE " + specOf(subject.kind).condition +
                " ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC LIMIT " + std::to_string(kLatestAlerts),
            subject.params};
}

Statement tallyStatement(const Subject& subject, Tally tally)
{
    // Counted by key first and named after, which keeps the joins that name it small.
    const TallySpec& spec = specOf(tally);
    const char* base = "e";
    const std::string from = matching(subject, spec.readsEvent, spec.readsIp, spec.readsPorts, spec.only, &base);
    std::string keys = spec.keys;
    if (const size_t at = keys.find('@'); at != std::string::npos)
        keys.replace(at, 1, base);
    return {"SELECT " + std::string(spec.fields) + " FROM (SELECT " + keys + ", count(*) AS n" + from + " GROUP BY " +
                spec.groupBy + ") x" + spec.names + " ORDER BY x.n DESC, " + spec.order,
            subject.params};
}

std::vector<Tally> addressTallies(Role role)
{
    return {role == Role::Source ? Tally::Destinations : Tally::Sources, Tally::Signatures, Tally::DestinationPorts,
            Tally::Sensors};
}

std::vector<Tally> signatureTallies()
{
    return {Tally::Sources, Tally::Destinations, Tally::DestinationPorts, Tally::Sensors};
}

std::vector<Statement> countStatements(const Subject& subject, const std::vector<Tally>& tallies)
{
    std::vector<Statement> statements = {totalsStatement(subject)};
    for (Tally tally : tallies)
        statements.push_back(tallyStatement(subject, tally));
    return statements;
}

std::vector<ColumnSpec> tallyColumns(Tally tally)
{
    switch (tally) {
    case Tally::Sources: return {{"Source", 120}, {"Alerts", 60}};
    case Tally::Destinations: return {{"Destination", 120}, {"Alerts", 60}};
    case Tally::DestinationPorts: return {{"Port", 50}, {"Protocol", 60}, {"Alerts", 60}};
    case Tally::Signatures: return {{"Signature", 105}, {"Rule", 55}, {"Alerts", 48}};
    case Tally::Sensors: return {{"Sensor", 50}, {"Host", 100}, {"Alerts", 55}};
    }
    return {};
}

std::vector<std::string> tallyTexts(Tally tally, const std::vector<const char*>& f)
{
    switch (tally) {
    case Tally::Sources:
    case Tally::Destinations: return {*field(f, 0) != '\0' ? dottedQuad(field(f, 0)) : "", field(f, 1)};
    case Tally::DestinationPorts: return {field(f, 0), field(f, 1), field(f, 2)};
    case Tally::Signatures: {
        const std::string gid = field(f, 1), sid = field(f, 2);
        return {field(f, 3), !gid.empty() && !sid.empty() ? gid + ":" + sid : "", field(f, 4)};
    }
    case Tally::Sensors: {
        std::string host = field(f, 1);
        const std::string interface = field(f, 2);
        if (!interface.empty())
            host += host.empty() ? interface : " " + interface;
        return {field(f, 0), host, field(f, 3)};
    }
    }
    return {};
}

namespace {

std::optional<int64_t> number(const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (text[used] != '\0')
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

Pivot tallyPivot(Tally tally, const std::vector<const char*>& f)
{
    Pivot pivot;
    switch (tally) {
    case Tally::Sources:
    case Tally::Destinations:
        if (*field(f, 0) == '\0')
            break;
        pivot.kind = Pivot::Kind::Address;
        pivot.role = tally == Tally::Sources ? Role::Source : Role::Destination;
        pivot.address = dottedQuad(field(f, 0));
        break;
    case Tally::DestinationPorts:
        pivot.kind = Pivot::Kind::Port;
        pivot.port = field(f, 0);
        pivot.protocol = field(f, 1);
        break;
    case Tally::Signatures: {
        const std::optional<int64_t> id = number(field(f, 0));
        if (!id)
            break;
        pivot.kind = Pivot::Kind::Signature;
        pivot.signature.id = *id;
        const std::optional<int64_t> gid = number(field(f, 1)), sid = number(field(f, 2));
        if (gid && sid) {
            pivot.signature.gid = gid;
            pivot.signature.sid = sid;
        }
        break;
    }
    case Tally::Sensors:
        pivot.kind = Pivot::Kind::Sensor;
        pivot.sensor = field(f, 0);
        break;
    }
    return pivot;
}

std::string pivotTitle(const Pivot& pivot)
{
    switch (pivot.kind) {
    case Pivot::Kind::None: break;
    case Pivot::Kind::Address: return addressTitle(pivot.role, pivot.address);
    case Pivot::Kind::Signature: return signatureTitle(pivot.signature);
    case Pivot::Kind::Port: return "Find port " + pivot.port + (pivot.protocol.empty() ? "" : "/" + pivot.protocol);
    case Pivot::Kind::Sensor: return "Find sensor " + pivot.sensor;
    }
    return {};
}

const char* const kAlertPivotsSql = "SELECT e.signature, s.sig_gid, s.sig_sid, ip.ip_src, ip.ip_dst FROM event e"
                                    " LEFT JOIN signature s ON s.sig_id = e.signature"
                                    " LEFT JOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid"
                                    " WHERE e.sid = $1::int4 AND e.cid = $2::int8";

std::vector<Pivot> alertPivots(const std::vector<const char*>& f)
{
    std::vector<Pivot> pivots;
    for (Tally tally : {Tally::Sources, Tally::Destinations}) {
        Pivot address = tallyPivot(tally, {f.size() > 3 ? f[tally == Tally::Sources ? 3 : 4] : nullptr});
        if (address.kind != Pivot::Kind::None)
            pivots.push_back(std::move(address));
    }
    Pivot signature = tallyPivot(Tally::Signatures, {field(f, 0), field(f, 1), field(f, 2)});
    if (signature.kind != Pivot::Kind::None)
        pivots.push_back(std::move(signature));
    return pivots;
}

Statement signatureInfoStatement(const SignatureKey& key)
{
    return {std::string("SELECT s.sig_id, s.sig_name, c.sig_class_name, s.sig_priority, s.sig_rev FROM signature s"
                        " LEFT JOIN sig_class c ON c.sig_class_id = s.sig_class_id WHERE ") +
                signatureRows(key) + kLatestRevisionFirst,
            signatureParams(key)};
}

Statement signatureReferencesStatement(const SignatureKey& key)
{
    return {std::string("SELECT rs.ref_system_name, r.ref_tag, to_jsonb(rs) ->> 'ref_system_url'"
                        " FROM sig_reference sr"
                        " JOIN reference r ON r.ref_id = sr.ref_id"
                        " LEFT JOIN reference_system rs ON rs.ref_system_id = r.ref_system_id"
                        " WHERE sr.sig_id = (SELECT s.sig_id FROM signature s WHERE ") +
                signatureRows(key) + kLatestRevisionFirst + " LIMIT 1) ORDER BY sr.ref_seq, r.ref_id",
            signatureParams(key)};
}

SignatureSummary signatureSummary(const SignatureKey& key, const std::vector<std::vector<const char*>>& rows)
{
    if (rows.empty()) {
        if (key.HasRule())
            return {"unknown rule " + std::to_string(*key.gid) + ":" + std::to_string(*key.sid),
                    "Not in the signature table."};
        return {"unknown signature " + std::to_string(key.id), "Not in the signature table."};
    }
    const std::vector<const char*>& latest = rows.front();
    auto text = [](const std::vector<const char*>& row, size_t i, const char* null) {
        return i < row.size() && row[i] != nullptr ? std::string(row[i]) : std::string(null);
    };
    std::string revisions;
    for (const std::vector<const char*>& row : rows) {
        const std::string rev = text(row, 4, "");
        if (rev.empty() || (", " + revisions + ", ").find(", " + rev + ", ") != std::string::npos)
            continue;
        revisions += (revisions.empty() ? "" : ", ") + rev;
    }
    return {text(latest, 1, ""), "Class: " + text(latest, 2, "unclassified") + "   Priority: " + text(latest, 3, "-") +
                                     "   Revisions: " + (revisions.empty() ? "none recorded" : revisions)};
}

std::string groupedCount(const std::string& digits)
{
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string totalsText(const char* count, const char* first, const char* last)
{
    const std::string n = count != nullptr ? count : "";
    if (n.empty() || n == "0")
        return "No alerts.";
    const std::string from = first != nullptr ? first : "", to = last != nullptr ? last : "";
    if (n == "1")
        return "1 alert at " + from;
    return groupedCount(n) + " alerts from " + from + " to " + to;
}

} // namespace alerts
