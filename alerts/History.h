// The history of one thing the alerts name: an address in its role (the alerts it sent, or those
// sent to it) or a signature (one rule in every revision, or one signature row). A history window
// shows the subject's totals, its latest alerts and its tallies: counts of one part of the alerts
// (their sources, destinations, destination ports, signatures or sensors) among the alerts that
// match the subject, the largest first. Every statement is made here from plain parts, one builder
// for each kind of statement, with the subject's values as parameters only.
//
// An address matches both forms in which writers store it: Snort's unsigned value and the signed
// 32-bit value of older writers (every stored value whose low 32 bits are the address is one of
// these two), as two equalities that ip_src_idx or ip_dst_idx serve. A signature is matched by
// event.signature, which signature_idx serves.
#pragma once

#include "AlertRow.h"
#include "Statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace alerts {

enum class Role { Source, Destination };

// A signature as its window names it: by its rule's generator and number when its row has both
// (every revision of the rule is one signature), else by the signature row's id (event.signature),
// which also names the signature of an alert whose signature row is missing.
struct SignatureKey {
    std::optional<int64_t> gid{}, sid{}; // both or neither
    int64_t id = 0;

    bool HasRule() const { return gid && sid; }
    bool operator==(const SignatureKey&) const = default;
};

// The alerts a history is about.
struct Subject {
    // A stored source or destination: a number in the address column that is no address (neither
    // of the two storage forms), matched exactly, as Top Detections counted it.
    enum class Kind { SourceAddress, DestinationAddress, Rule, SignatureRow, StoredSource, StoredDestination };
    Kind kind;
    std::vector<std::string> params; // $1, $2 of its condition

    bool IsAddress() const { return kind != Kind::Rule && kind != Kind::SignatureRow; }
};

// An address in its role, from the text a list shows for it: a dotted quad, or a stored number that
// is no address in brackets ("[4311744516]", as the address conversion writes it), matched as
// stored; nullopt for any other text.
std::optional<Subject> addressSubject(Role role, const std::string& dottedQuad);
Subject signatureSubject(const SignatureKey& key);

// The parameter for a dotted quad: the decimal text of its unsigned 32-bit value ("192.168.1.1" →
// "3232235777"); nullopt for a text that is not four numbers 0 to 255 joined by dots.
std::optional<std::string> addressParam(const std::string& dottedQuad);

// Window titles: "Source 10.0.0.1", "Destination 10.0.0.1", "Signature 1:1000", "Signature 17".
std::string addressTitle(Role role, const std::string& dottedQuad);
std::string signatureTitle(const SignatureKey& key);

// The latest kLatestAlerts alerts, newest first: the alert row (AlertRow.h).
inline constexpr int kLatestAlerts = 100;
Statement latestAlertsStatement(const Subject& subject);

// What a tally counts, and the fields of its rows:
// - Sources, Destinations: the address as its unsigned value, the count (both storage forms of an
//   address count together; an alert without an IP header has none);
// - DestinationPorts: the port, "TCP" or "UDP", the count (alerts with neither header have no port);
// - Signatures: event.signature, sig_gid, sig_sid, the name ("unknown signature N" without a row),
//   the count;
// - Sensors: the sensor's sid, its host name, its interface, the count.
// Rows come largest count first, then by their key.
enum class Tally { Sources, Destinations, DestinationPorts, Signatures, Sensors };

// The tallies of an address's window: its counterparts (a source's destinations, a destination's
// sources), signatures, destination ports, sensors; and of a signature's: its sources,
// destinations, destination ports, sensors.
std::vector<Tally> addressTallies(Role role);
std::vector<Tally> signatureTallies();

// A history's counts, asked after its latest alerts, in one statement: the totals and every tally
// counted in one pass over the subject's alerts joined with their headers (GROUPING SETS), the
// indexes of the subject's condition (an address's, event.signature's) reading them. Its rows, read
// by countsRow: the totals' one row first (also for a subject without alerts), then each tally's
// rows in the order of `tallies`, each tally's in its own order. Every count is of the alerts the
// totals count: an IP header whose event row has gone counts nowhere. Each tally is named once.
Statement countsStatement(const Subject& subject, const std::vector<Tally>& tallies);
// One row of countsStatement's answer (its fields, a null as nullptr or missing): `part` 0 for the
// totals, whose fields are the count and the first and last alert time at minutes in the session's
// time zone ("2026-12-29 14:02"; nulls when there is no alert); i + 1 for tallies[i], whose fields
// are the tally's as above; -1 for a row of neither.
struct CountsRow {
    int part = -1;
    std::vector<const char*> fields{};
};
CountsRow countsRow(const std::vector<Tally>& tallies, const std::vector<const char*>& fields);

// The list's columns of a tally and the texts of one of its rows (fields as the statement answers
// them; a null or missing field as an empty text): "10.0.0.2" and the count; the port, protocol and
// count; the name, the rule ("1:1000", empty without rule numbers) and the count; the sensor, its
// host and interface ("gw-dmz eth1") and the count.
std::vector<ColumnSpec> tallyColumns(Tally tally);
std::vector<std::string> tallyTexts(Tally tally, const std::vector<const char*>& fields);

// What a row of a tally opens: the address in its role, the signature, or a search for the port
// or the sensor.
struct Pivot {
    enum class Kind { None, Address, Signature, Port, Sensor };
    Kind kind = Kind::None;
    Role role = Role::Source;
    std::string address{}; // dotted quad
    SignatureKey signature{};
    std::string port{}, protocol{}; // "80", "TCP"
    std::string sensor{};           // the sensor's sid

    bool operator==(const Pivot&) const = default;
};
Pivot tallyPivot(Tally tally, const std::vector<const char*>& fields);
// The title of the window a pivot opens ("Source 10.0.0.1", "Signature 1:1000"; "Find port 80/TCP",
// "Find sensor 2" for a search); empty for none.
std::string pivotTitle(const Pivot& pivot);

// What one alert leads to (parameters $1 the sensor, $2 the event number): one row of
// event.signature, sig_gid, sig_sid, ip_src and ip_dst (nulls where the alert has no such row);
// no row for an alert no longer in the database.
extern const char* const kAlertPivotsSql;
// Its source, destination (none without an IP header) and signature, from that row's fields (a
// null as nullptr).
std::vector<Pivot> alertPivots(const std::vector<const char*>& fields);

// The signature's own rows (one per revision, the latest first): sig_id, sig_name, the class name,
// sig_priority, sig_rev. None for a signature without a row.
Statement signatureInfoStatement(const SignatureKey& key);
// The references of its latest revision, as kReferencesSql answers them (AlertDetails.h).
Statement signatureReferencesStatement(const SignatureKey& key);

// What the signature window says of the signature from its own rows (the fields of
// signatureInfoStatement, a null as nullptr): its name (the latest revision's; "unknown signature
// N" without a row) and one line of its class ("unclassified" for none), priority and the revisions
// seen, latest first: "Class: attempted-recon   Priority: 2   Revisions: 3, 2".
struct SignatureSummary {
    std::string name;
    std::string line;
};
SignatureSummary signatureSummary(const SignatureKey& key, const std::vector<std::vector<const char*>>& rows);

// "24,494": a count's digits grouped by thousands (a text that is not all digits is kept as it is).
std::string groupedCount(const std::string& digits);
// The status line of a history from the totals row's fields (count, first, last):
// "24,494 alerts from 2026-12-29 14:02 to 2027-01-02 15:22", "1 alert at 2026-12-29 14:02",
// "No alerts.".
std::string totalsText(const char* count, const char* first, const char* last);

} // namespace alerts
