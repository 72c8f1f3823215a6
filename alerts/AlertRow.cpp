/*
 * Holds the SQL pieces that answer an alert row, the list's column titles and widths, and the
 * conversion of one answered row into list texts. The select list uses the table aliases that the
 * joins define, so a statement needs both. readAlertRow takes the values in the select's order,
 * reads the key as numbers and points the texts at those values, except the two addresses, which
 * it formats into the output's own buffers.
 */
#include "AlertRow.h"

#include <charconv>
#include <cstring>

namespace alerts {

const char* const kAlertRowSelect =
    "SELECT e.sid, e.cid, coalesce(sig.sig_name, 'unknown signature ' || e.signature),"
    " CASE WHEN t.cid IS NOT NULL THEN 'TCP' WHEN u.cid IS NOT NULL THEN 'UDP'"
    " WHEN ic.cid IS NOT NULL THEN 'ICMP' ELSE 'RAW' END,"
    " ip.ip_src, coalesce(t.tcp_sport, u.udp_sport, 0), ip.ip_dst, coalesce(t.tcp_dport, u.udp_dport, 0),"
    " e.timestamp";

const char* const kAlertRowJoins = "\nFROM event e"
                                   "\nLEFT JOIN signature sig ON sig.sig_id = e.signature"
                                   "\nLEFT JOIN iphdr ip ON ip.sid = e.sid AND ip.cid = e.cid"
                                   "\nLEFT JOIN tcphdr t ON t.sid = e.sid AND t.cid = e.cid"
                                   "\nLEFT JOIN udphdr u ON u.sid = e.sid AND u.cid = e.cid"
                                   "\nLEFT JOIN icmphdr ic ON ic.sid = e.sid AND ic.cid = e.cid";

const ColumnSpec kAlertListColumns[kAlertListColumnCount] = {
    {"SID", 25},  {"Description", 150}, {"Type", 40}, {"Source", 90},
    {"Port", 40}, {"Destination", 90},  {"Port", 40}, {"Date/Time", 120},
};

namespace {

template <class T> T number(const char* text)
{
    // from_chars leaves this 0 in place when it fails, so empty, non-numeric and overflowing texts
    // give 0 like a null; leading digits still count, so 12x reads as 12.
    T value = 0;
    if (text != nullptr)
        std::from_chars(text, text + std::strlen(text), value);
    return value;
}

} // namespace

void readAlertRow(const char* const (&v)[kAlertRowFields], AlertRowTexts* out)
{
    auto text = [&v](AlertRowField field) { return v[field] != nullptr ? v[field] : ""; };
    out->key = {number<int32_t>(v[kRowSensor]), number<int64_t>(v[kRowEvent])};
    formatDottedQuad(text(kRowSource), out->source);
    formatDottedQuad(text(kRowDestination), out->destination);
    // The event number is no column: the list shows the sensor first.
    const char* texts[kAlertListColumnCount] = {
        text(kRowSensor), text(kRowSignature),       text(kRowType), out->source, text(kRowSourcePort),
        out->destination, text(kRowDestinationPort), text(kRowTime)};
    std::memcpy(out->texts, texts, sizeof texts);
}

} // namespace alerts
