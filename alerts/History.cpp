#include "History.h"

#include "AddressText.h"
#include "AlertRow.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

// A tally's parts in the counts statement: what it groups by (columns of the event `e`, its IP
// header `ip` and its port headers `t` and `u`, so that the server's statistics of them estimate the
// groups), the names those take in the counted rows (`x`), which joins it reads, and what makes a
// group one of its rows where a key can be null (an alert without an IP header has no address, one
// with neither port header no port).
struct TallySpec {
    const char* keys[2]; // the second may be null
    const char* names[2];
    bool readsIp;
    bool readsPorts;
    const char* present; // or null: every group is a row
};

const TallySpec& specOf(Tally tally)
{
    static const TallySpec specs[] = {
        {{"ip.ip_src & 4294967295", nullptr}, {"src", nullptr}, true, false, "(ip.ip_src & 4294967295) IS NOT NULL"},
        {{"ip.ip_dst & 4294967295", nullptr}, {"dst", nullptr}, true, false, "(ip.ip_dst & 4294967295) IS NOT NULL"},
        // tcp_dport and udp_dport are never null in a row of their own.
        {{"t.tcp_dport", "u.udp_dport"},
         {"tport", "uport"},
         false,
         true,
         "t.tcp_dport IS NOT NULL OR u.udp_dport IS NOT NULL"},
        {{"e.signature", nullptr}, {"sig", nullptr}, false, false, nullptr},
        {{"e.sid", nullptr}, {"sensor", nullptr}, false, false, nullptr},
    };
    return specs[int(tally)];
}

// The fields of a counts row, in the order of countsStatement's outer select list (its ORDER BY
// names them by their positions).
enum CountsField {
    kPart,
    kCount,
    kFirst,
    kLast,
    kAddress,
    kPort,
    kProtocol,
    kSigId,
    kGid,
    kSid,
    kSigName,
    kSensor,
    kHost,
    kInterface,
};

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

Statement latestAlertsStatement(const Subject& subject)
{
    // The alert row's joins take the IP header from outside; the address condition makes it inner.
    return {std::string(kAlertRowSelect) + kAlertRowJoins + "\nWHERE " + specOf(subject.kind).condition +
                " ORDER BY e.timestamp DESC, e.sid DESC, e.cid DESC LIMIT " + std::to_string(kLatestAlerts),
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

Statement countsStatement(const Subject& subject, const std::vector<Tally>& tallies)
{
    // One pass over the subject's alerts joined with what the tallies read, counted in every
    // grouping at once: the empty grouping is the totals, each tally's keys one grouping more.
    // GROUPING() names the grouping of a row, since a key that no grouping of that row counts by is
    // null as well.
    const SubjectSpec& subjectSpec = specOf(subject.kind);
    bool readsIp = subjectSpec.readsIp, readsPorts = false;
    for (Tally tally : tallies) {
        readsIp = readsIp || specOf(tally).readsIp;
        readsPorts = readsPorts || specOf(tally).readsPorts;
    }
    std::string part = "CASE", keys, sets = "()", having;
    for (size_t i = 0; i < tallies.size(); ++i) {
        const TallySpec& spec = specOf(tallies[i]);
        part += std::string(" WHEN GROUPING(") + spec.keys[0] + ") = 0 THEN " + std::to_string(i + 1);
        sets += ", (";
        for (int k = 0; k < 2 && spec.keys[k] != nullptr; ++k) {
            keys += std::string(", ") + spec.keys[k] + " AS " + spec.names[k];
            sets += std::string(k > 0 ? ", " : "") + spec.keys[k];
        }
        sets += ")";
        if (spec.present != nullptr)
            having += std::string(having.empty() ? " HAVING " : " AND ") + "(GROUPING(" + spec.keys[0] + ") = 1 OR " +
                      spec.present + ")";
    }
    part += " ELSE 0 END";

    // An address needs its IP header; a signature's alerts without one still count in the totals,
    // the signatures and the sensors.
    std::string from = " FROM event e";
    if (readsIp)
        from += std::string(subjectSpec.readsIp ? " JOIN" : " LEFT JOIN") +
                " iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid";
    if (readsPorts)
        from += " LEFT JOIN tcphdr t ON t.sid = e.sid AND t.cid = e.cid"
                " LEFT JOIN udphdr u ON u.sid = e.sid AND u.cid = e.cid";
    const std::string counted = "SELECT " + part + " AS part, count(*) AS n, min(e.timestamp) AS first," +
                                " max(e.timestamp) AS last" + keys + from + " WHERE " + subjectSpec.condition +
                                " GROUP BY GROUPING SETS (" + sets + ")" + having;

    // The outer select names what was counted by key (a key no tally has stays null), the joins
    // that name it reading a few rows only.
    auto has = [&](Tally tally) { return std::find(tallies.begin(), tallies.end(), tally) != tallies.end(); };
    const bool sources = has(Tally::Sources), destinations = has(Tally::Destinations),
               ports = has(Tally::DestinationPorts), signatures = has(Tally::Signatures), sensors = has(Tally::Sensors);
    std::string address = sources && destinations ? "coalesce(x.src, x.dst)"
                          : sources               ? "x.src"
                          : destinations          ? "x.dst"
                                                  : "NULL::int8";
    std::string sql = "SELECT x.part, x.n,"
                      " CASE WHEN x.part = 0 THEN to_char(x.first, 'YYYY-MM-DD HH24:MI') END,"
                      " CASE WHEN x.part = 0 THEN to_char(x.last, 'YYYY-MM-DD HH24:MI') END, " +
                      address +
                      (ports ? ", coalesce(x.tport, x.uport),"
                               " CASE WHEN x.tport IS NOT NULL THEN 'TCP' WHEN x.uport IS NOT NULL THEN 'UDP' END"
                             : ", NULL::int4, NULL::text") +
                      (signatures
                           ? ", x.sig, s.sig_gid, s.sig_sid,"
                             " CASE WHEN x.sig IS NOT NULL THEN coalesce(s.sig_name, 'unknown signature ' || x.sig) END"
                           : ", NULL::int4, NULL::int8, NULL::int8, NULL::text") +
                      (sensors ? ", x.sensor, h.hostname, h.interface" : ", NULL::int4, NULL::text, NULL::text") +
                      " FROM (" + counted + ") x" + (signatures ? " LEFT JOIN signature s ON s.sig_id = x.sig" : "") +
                      (sensors ? " LEFT JOIN sensor h ON h.sid = x.sensor" : "") + " ORDER BY ";
    // By part, largest count first, then each part's own keys (the other parts' are null in it):
    // an address, a port and its protocol, a signature's name and id, a sensor.
    auto position = [](CountsField f) { return std::to_string(int(f) + 1); };
    sql += position(kPart) + ", " + position(kCount) + " DESC";
    for (CountsField f : {kAddress, kPort, kProtocol, kSigName, kSigId, kSensor})
        sql += ", " + position(f);
    return {std::move(sql), subject.params};
}

CountsRow countsRow(const std::vector<Tally>& tallies, const std::vector<const char*>& fields)
{
    CountsRow row;
    const char* part = field(fields, kPart);
    int which = -1;
    auto [end, error] = std::from_chars(part, part + std::strlen(part), which);
    if (error != std::errc() || *end != '\0' || which < 0 || size_t(which) > tallies.size())
        return row;
    auto at = [&](int i) { return i < int(fields.size()) ? fields[size_t(i)] : nullptr; };
    row.part = which;
    if (which == 0) {
        row.fields = {at(kCount), at(kFirst), at(kLast)};
        return row;
    }
    switch (tallies[size_t(which - 1)]) {
    case Tally::Sources:
    case Tally::Destinations: row.fields = {at(kAddress), at(kCount)}; break;
    case Tally::DestinationPorts: row.fields = {at(kPort), at(kProtocol), at(kCount)}; break;
    case Tally::Signatures: row.fields = {at(kSigId), at(kGid), at(kSid), at(kSigName), at(kCount)}; break;
    case Tally::Sensors: row.fields = {at(kSensor), at(kHost), at(kInterface), at(kCount)}; break;
    }
    return row;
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
