/*
 * Holds the SQL that reads one alert with its options and references, and turns the resulting rows
 * into the text of the details window. formatAlertDetails wraps the alert row in a Row, which
 * reads columns by their AlertColumn position, and appends the sections in a fixed order to one
 * string. The header helpers share the line function, which sets the label column, and show the
 * stored text where a number was expected but not found. withAddressNote works on the finished
 * text and finds an address line by building the same line again.
 */
#include "AlertDetails.h"

#include "AddressText.h"
#include "HeaderText.h"
#include "Payload.h"
#include "ShownText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace alerts {

// The select list and the joins of one alert, shared by the details and the packets (AlertPacket.h).
#define ALERT_SELECT                                                                                                  \
    "SELECT e.sid, e.cid, e.timestamp,"                                                                               \
    " s.sig_name, c.sig_class_name, s.sig_priority, s.sig_gid, s.sig_sid, s.sig_rev,"                                 \
    " n.hostname, n.interface, n.encoding,"                                                                           \
    " i.cid IS NOT NULL, i.ip_src, i.ip_dst, i.ip_ver, i.ip_hlen, i.ip_tos, i.ip_len, i.ip_id, i.ip_flags, i.ip_off," \
    " i.ip_ttl, i.ip_proto, i.ip_csum,"                                                                               \
    " t.cid IS NOT NULL, t.tcp_sport, t.tcp_dport, t.tcp_seq, t.tcp_ack, t.tcp_off, t.tcp_res, t.tcp_flags,"          \
    " t.tcp_win, t.tcp_csum, t.tcp_urp,"                                                                              \
    " u.cid IS NOT NULL, u.udp_sport, u.udp_dport, u.udp_len, u.udp_csum,"                                            \
    " m.cid IS NOT NULL, m.icmp_type, m.icmp_code, m.icmp_csum, m.icmp_id, m.icmp_seq,"                               \
    " d.data_payload, n.sid IS NOT NULL"
// The joins need the event table under the alias e, and signature has to come before sig_class,
// whose condition uses s. The leading space lets the text follow a FROM clause directly.
#define ALERT_JOINS                                             \
    " LEFT JOIN signature s ON s.sig_id = e.signature"          \
    " LEFT JOIN sig_class c ON c.sig_class_id = s.sig_class_id" \
    " LEFT JOIN sensor n ON n.sid = e.sid"                      \
    " LEFT JOIN iphdr i ON i.sid = e.sid AND i.cid = e.cid"     \
    " LEFT JOIN tcphdr t ON t.sid = e.sid AND t.cid = e.cid"    \
    " LEFT JOIN udphdr u ON u.sid = e.sid AND u.cid = e.cid"    \
    " LEFT JOIN icmphdr m ON m.sid = e.sid AND m.cid = e.cid"   \
    " LEFT JOIN data d ON d.sid = e.sid AND d.cid = e.cid"

// The order of the select list has to match AlertColumn, since rows are read by position alone. A
// column added in one place must be added at the same place in the other.
const char* const kAlertSelect = ALERT_SELECT;
const char* const kAlertJoins = ALERT_JOINS;
// The two parts are macros because only adjacent literals can be joined into one constant at
// compile time.
const char* const kAlertSql = ALERT_SELECT " FROM event e" ALERT_JOINS " WHERE e.sid = $1::int4 AND e.cid = $2::int8";

// The options function reads these four columns as positions 0 to 3, so their order matters there
// too.
const char* const kOptionsSql = "SELECT opt_proto, opt_code, opt_len, opt_data FROM opt"
                                " WHERE sid = $1::int4 AND cid = $2::int8 ORDER BY optid";

// to_jsonb of the whole row reads ref_system_url where a console added that column and
// gives null where it did not, so one text serves both layouts.
const char* const kReferencesSql = "SELECT rs.ref_system_name, r.ref_tag, to_jsonb(rs) ->> 'ref_system_url'"
                                   " FROM event e"
                                   " JOIN sig_reference sr ON sr.sig_id = e.signature"
                                   " JOIN reference r ON r.ref_id = sr.ref_id"
                                   " LEFT JOIN reference_system rs ON rs.ref_system_id = r.ref_system_id"
                                   " WHERE e.sid = $1::int4 AND e.cid = $2::int8"
                                   " ORDER BY sr.ref_seq, r.ref_id";

namespace {

// Values start at this column. A label of 18 characters or more would push its own value out of
// line.
constexpr std::size_t kLabelWidth = 18;

// A column's value; an empty text for a null or a column the row does not have.
// Text gives the value as a details line shows it (shownValue): every value read
// from the database is one visible line of a bounded length.
class Row {
public:
    explicit Row(const FieldRow& row) : fRow(row) {}
    const Field& operator[](std::size_t i) const
    {
        // Static, because the function returns a reference that has to stay valid after the call.
        static const Field kNull;
        return i < fRow.size() ? fRow[i] : kNull;
    }
    // The fallback stands in for a null only; an empty stored text still goes through shownValue.
    std::string Text(std::size_t i, const char* null = "-") const
    {
        const Field& f = (*this)[i];
        return f ? shownValue(*f) : null;
    }
    // The whole text has to be a decimal number: "12" gives 12, while "12a", an empty text and a
    // null give nullopt. Callers then show the column through Text, so an odd value stays visible
    // instead of turning into 0.
    std::optional<long long> Number(std::size_t i) const
    {
        const Field& f = (*this)[i];
        if (!f || f->empty())
            return std::nullopt;
        char* end = nullptr;
        const long long v = std::strtoll(f->c_str(), &end, 10);
        if (*end != '\0')
            return std::nullopt;
        return v;
    }
    // The server writes a true boolean as "t". A null or a missing column counts as false.
    bool Flag(std::size_t i) const { return (*this)[i] && *(*this)[i] == "t"; }

private:
    // Only a reference is kept, so the row must outlive this object.
    const FieldRow& fRow;
};

// Pads the label with spaces up to kLabelWidth, so "TOS" gets 15 of them. A label that is too long
// still gets one, which keeps it apart from its value.
void line(std::string& out, const std::string& label, const std::string& value)
{
    out += label;
    out.append(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    out += value;
    out.push_back('\n');
}

// A 16-bit checksum in its field's width.
std::string checksum(const Row& r, std::size_t i)
{
    const auto v = r.Number(i);
    return v ? fieldHex(*v, 16) : r.Text(i);
}

// Header lengths are stored in 32-bit words, so a stored 5 reads "5 words (20 bytes)".
std::string words(const Row& r, std::size_t i)
{
    const auto v = r.Number(i);
    return v ? std::to_string(*v) + " words (" + std::to_string(*v * 4) + " bytes)" : r.Text(i);
}

// An address column: its dotted quad, or the stored number that is not an address.
std::string addressLine(const Field& f)
{
    const std::string text = dottedQuad(f ? f->c_str() : "");
    return text.front() == '[' ? text + " (not an IPv4 address)" : text;
}

void ipHeader(std::string& out, const Row& r)
{
    out += "IP header\n";
    // The flag comes from the joined row's key, so it tells a missing header row from one whose
    // other columns are null.
    if (!r.Flag(kIpPresent)) {
        out += "No IP header in the database.\n";
        return;
    }
    line(out, "Source", addressLine(r[kIpSrc]));
    line(out, "Destination", addressLine(r[kIpDst]));
    line(out, "Version", r.Text(kIpVer));
    line(out, "Header length", words(r, kIpHlen));
    const auto tos = r.Number(kIpTos);
    line(out, "TOS", tos ? fieldHex(*tos, 8) : r.Text(kIpTos));
    line(out, "Length", r.Text(kIpLen));
    line(out, "ID", r.Text(kIpId));
    const auto flags = r.Number(kIpFlags);
    line(out, "Flags",
         flags ? ipFlagsText(static_cast<int>(*flags)) + " (" + std::to_string(*flags) + ")" : r.Text(kIpFlags));
    line(out, "Fragment offset", r.Text(kIpOff));
    line(out, "TTL", r.Text(kIpTtl));
    const auto proto = r.Number(kIpProto);
    line(out, "Protocol",
         proto ? protocolName(static_cast<int>(*proto)) + " (" + std::to_string(*proto) + ")" : r.Text(kIpProto));
    line(out, "Checksum", checksum(r, kIpCsum));
}

// The caller checks that the header exists. The heading starts with an empty line, as in the UDP
// and ICMP sections, so the sections stay apart whichever of them are shown.
void tcpHeader(std::string& out, const Row& r)
{
    out += "\nTCP header\n";
    line(out, "Source port", r.Text(kTcpSport));
    line(out, "Destination port", r.Text(kTcpDport));
    line(out, "Sequence", r.Text(kTcpSeq));
    line(out, "Acknowledgement", r.Text(kTcpAck));
    line(out, "Data offset", words(r, kTcpOff));
    line(out, "Reserved", r.Text(kTcpRes));
    const auto flags = r.Number(kTcpFlags);
    std::string flagsText = r.Text(kTcpFlags);
    // Flag names are given only when the number fits the 8-bit field. A wider number is shown
    // without names, and a text that is no number stays as stored.
    if (flags && fitsField(*flags, 8))
        flagsText = tcpFlagsText(static_cast<int>(*flags & 0xff)) + " (" + fieldHex(*flags, 8) + ")";
    else if (flags)
        flagsText = fieldHex(*flags, 8);
    line(out, "Flags", flagsText);
    line(out, "Window", r.Text(kTcpWin));
    line(out, "Checksum", checksum(r, kTcpCsum));
    line(out, "Urgent pointer", r.Text(kTcpUrp));
}

void udpHeader(std::string& out, const Row& r)
{
    out += "\nUDP header\n";
    line(out, "Source port", r.Text(kUdpSport));
    line(out, "Destination port", r.Text(kUdpDport));
    line(out, "Length", r.Text(kUdpLen));
    line(out, "Checksum", checksum(r, kUdpCsum));
}

void icmpHeader(std::string& out, const Row& r)
{
    out += "\nICMP header\n";
    const auto type = r.Number(kIcmpType), code = r.Number(kIcmpCode);
    line(out, "Type",
         type ? std::to_string(*type) + " (" + icmpTypeName(static_cast<int>(*type)) + ")" : r.Text(kIcmpType));
    std::string codeText = r.Text(kIcmpCode);
    // The meaning of a code depends on the type, so a name is looked up only when both are
    // numbers. A code without a name stays a bare number.
    if (type && code) {
        const std::string name = icmpCodeName(static_cast<int>(*type), static_cast<int>(*code));
        if (!name.empty())
            codeText += " (" + name + ")";
    }
    line(out, "Code", codeText);
    line(out, "Checksum", checksum(r, kIcmpCsum));
    line(out, "ID", r.Text(kIcmpId));
    line(out, "Sequence", r.Text(kIcmpSeq));
}

// An option's data: stored in the sensor's encoding like the payload (base64 for a
// base64 sensor, hex otherwise), shown as hex bytes; as stored when it does not decode.
std::string optionData(const Field& data, const Field& encoding)
{
    // Without data nothing is added, and the option's line ends after its code or length.
    if (!data || data->empty())
        return {};
    const auto bytes = decodeOptionData(data, encoding);
    if (!bytes)
        return ": " + shownValue(*data) + " (as stored)";
    static const char kHex[] = "0123456789abcdef";
    std::string out = ":";
    for (char ch : *bytes) {
        // The cast keeps bytes from 0x80 up positive; a negative char would index outside kHex.
        // The byte 0xb4 becomes " b4".
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(' ');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xf]);
    }
    return out;
}

void options(std::string& out, const FieldRows& rows, const Field& encoding)
{
    out += "\nOptions\n";
    if (rows.empty()) {
        out += "No IP or TCP options.\n";
        return;
    }
    for (const FieldRow& fields : rows) {
        const Row o(fields);
        const auto proto = o.Number(0), code = o.Number(1);
        // Comparing an empty optional with a number is false, so a null protocol falls through to
        // "Protocol -".
        const std::string kind = proto == 0 ? "IP" : proto == 6 ? "TCP" : "Protocol " + o.Text(0);
        std::string text = kind + " option " +
                           (proto && code ? optionName(static_cast<int>(*proto), static_cast<int>(*code)) : "unknown") +
                           " (" + o.Text(1) + ")";
        // The stored length is shown as it is and not compared with the data. A TCP option with
        // code 2, length 4 and the bytes 05 b4 ends in "(2), length 4: 05 b4".
        if (o[2])
            text += ", length " + o.Text(2);
        out += text + optionData(o[3], encoding) + "\n";
    }
}

} // namespace

std::string withAddressNote(const std::string& text, const std::string& label, const std::string& dotted,
                            const std::string& note)
{
    // Building the line with the same function gives the exact padding of the text. A change to
    // the label width therefore needs no change here.
    std::string wanted;
    line(wanted, label, dotted);
    const size_t at = text.find("\n" + wanted);
    if (at == std::string::npos)
        return text;
    // The match starts at the newline before the line, so adding the line's size lands on its
    // closing newline, and the note goes in front of that. Everything behind it moves by the
    // note's size plus 4, so offsets taken earlier, such as payloadBegin, move as well.
    const size_t end = at + wanted.size(); // the line's own newline
    return text.substr(0, end) + "  (" + note + ")" + text.substr(end);
}

std::string alertTitle(const std::string& sid, const std::string& cid) { return "Alert " + sid + ":" + cid; }

AlertDetails formatAlertDetails(const std::string& sid, const std::string& cid, const AlertRecord& record)
{
    AlertDetails d;
    d.title = alertTitle(sid, cid);
    if (!record.alert) {
        d.text = "This alert is no longer in the database.\n";
        // An empty range at the end of the text, so both offsets stay valid for a caller that cuts
        // out the payload.
        d.payloadBegin = d.payloadEnd = d.text.size();
        return d;
    }
    const Row r(*record.alert);
    std::string& out = d.text;
    line(out, "Signature", r.Text(kSigName, "(not in the signature table)"));
    line(out, "Class", r.Text(kSigClass, "unclassified"));
    line(out, "Priority", r.Text(kSigPriority));
    // Each part has its own fallback, so a null revision gives "1:2003:?" and the other two stay
    // readable.
    line(out, "gid:sid:rev", r.Text(kSigGid, "?") + ":" + r.Text(kSigSid, "?") + ":" + r.Text(kSigRev, "?"));
    line(out, "Time", r.Text(kAlertTimestamp));
    std::string sensor = r.Text(kAlertSid) + ": ";
    // Whether the sensor row exists; rows without that column tell it by a host or an interface.
    const bool sensorRow = r[kSensorPresent] ? r.Flag(kSensorPresent) : r[kSensorHost] || r[kSensorInterface];
    if (sensorRow)
        sensor += r.Text(kSensorHost, "no host name") + ", interface " + r.Text(kSensorInterface, "unknown");
    else
        sensor += "not in the sensor table";
    line(out, "Sensor", sensor);
    out += "\n";

    ipHeader(out, r);
    // Each header depends on its own joined row and not on the protocol number in the IP header,
    // so what the database holds is shown even where the two disagree.
    if (r.Flag(kTcpPresent))
        tcpHeader(out, r);
    if (r.Flag(kUdpPresent))
        udpHeader(out, r);
    if (r.Flag(kIcmpPresent))
        icmpHeader(out, r);
    // With an IP header the section appears even when empty and says so. Without one it appears
    // only if option rows exist.
    if (r.Flag(kIpPresent) || !record.options.empty())
        options(out, record.options, r[kSensorEncoding]);

    out += "\nPayload\n";
    // Taken after the heading, so the range covers only what payloadText returns. Text inserted
    // before this point later on would make both offsets wrong.
    d.payloadBegin = out.size();
    out += payloadText(r[kPayload], r[kSensorEncoding]);
    d.payloadEnd = out.size();

    out += "\nReferences\n";
    // The list is kept in the result and the loop below prints from it, so the window's references
    // and the printed lines share one order.
    d.references = referencesFromRows(record.references);
    if (d.references.empty())
        out += "No references in the database.\n";
    for (const Reference& ref : d.references) {
        out += shownValue(ref.system) + " " + shownValue(ref.tag);
        if (!ref.url.empty())
            out += "  " + ref.url; // a link: web characters only, at most kMaxLinkBytes
        out += "\n";
    }
    return d;
}

} // namespace alerts
