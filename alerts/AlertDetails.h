// What the alert details window shows of one alert: the three queries that read it
// (parameters $1 the sensor `sid`, $2 the event number `cid`, both as decimal texts)
// and the text made of their rows. Only reads; nothing here talks to the server,
// so the window's side runs the queries (PQexecParams on the one connection) and
// hands the rows in.
#pragma once

#include "References.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace alerts {

// One value as the server gives it: nullopt for a null.
using Field = std::optional<std::string>;
using FieldRow = std::vector<Field>;
using FieldRows = std::vector<FieldRow>;

// The event with its signature, class, sensor, IP and protocol headers and payload:
// one row, or none when the alert is not (or no longer) in the database. Every part
// but the event is joined from outside, so a missing part reads as nulls.
extern const char* const kAlertSql;
// Its columns, by position.
enum AlertColumn : std::size_t {
    kAlertSid,
    kAlertCid,
    kAlertTimestamp,
    kSigName,
    kSigClass,
    kSigPriority,
    kSigGid,
    kSigSid,
    kSigRev,
    kSensorHost,
    kSensorInterface,
    kSensorEncoding,
    kIpPresent,
    kIpSrc,
    kIpDst,
    kIpVer,
    kIpHlen,
    kIpTos,
    kIpLen,
    kIpId,
    kIpFlags,
    kIpOff,
    kIpTtl,
    kIpProto,
    kIpCsum,
    kTcpPresent,
    kTcpSport,
    kTcpDport,
    kTcpSeq,
    kTcpAck,
    kTcpOff,
    kTcpRes,
    kTcpFlags,
    kTcpWin,
    kTcpCsum,
    kTcpUrp,
    kUdpPresent,
    kUdpSport,
    kUdpDport,
    kUdpLen,
    kUdpCsum,
    kIcmpPresent,
    kIcmpType,
    kIcmpCode,
    kIcmpCsum,
    kIcmpId,
    kIcmpSeq,
    kPayload,
    kSensorPresent, // whether the sensor table holds the alert's sensor
    kAlertColumns
};

// kAlertSql's select list ("SELECT e.sid, ..., n.sid IS NOT NULL") and its joins to the event
// table `e` (" LEFT JOIN signature s ..."), for statements that read alerts in the same columns.
extern const char* const kAlertSelect;
extern const char* const kAlertJoins;

// The packet's IP and TCP options, in order: opt_proto, opt_code, opt_len, opt_data.
extern const char* const kOptionsSql;
// The signature's references, in order: ref_system_name, ref_tag and the system's
// ref_system_url where the database has such a column (null otherwise: Snort's own
// schema has none).
extern const char* const kReferencesSql;

// The rows of the three queries for one alert.
struct AlertRecord {
    std::optional<FieldRow> alert; // nullopt: no such alert
    FieldRows options;
    FieldRows references;
};

struct AlertDetails {
    std::string title;            // "Alert 1:1"
    std::string text;             // the whole text, lines ending in '\n'
    std::size_t payloadBegin = 0; // the payload part of text (its hex dump wants the fixed font)
    std::size_t payloadEnd = 0;
    std::vector<Reference> references; // in the order the text lists them
};

// The window's title for an alert: "Alert <sid>:<cid>".
std::string alertTitle(const std::string& sid, const std::string& cid);

// The details of the alert (sid, cid) from its rows. An alert that is not in the
// database gives the one line "This alert is no longer in the database."; parts the
// database does not hold (IP header, payload, references) say so in one line each.
// Every value from the database is shown as one visible line of a bounded length
// (shownValue), so no value can add a line to the text; the payload is dumped up to
// its first kShownPayloadBytes. The text's size is bounded whatever the rows hold.
AlertDetails formatAlertDetails(const std::string& sid, const std::string& cid, const AlertRecord& record);

// The details text with `note` beside the address of the IP header's line `label` ("Source" or
// "Destination"): "Source            192.0.2.1  (host.example)". The text unchanged when it has
// no such line for that address.
std::string withAddressNote(const std::string& text, const std::string& label, const std::string& dotted,
                            const std::string& note);

} // namespace alerts
