// The statements of a search and the rows they answer. Pure functions: the
// statements are run by whoever holds the connection (PQexecParams with the
// parameters as texts); no value of the criteria or of the database is ever part
// of the SQL text, which only varies with which criteria are present (and, for
// findRecentPortStatement, with how many sensors the newest alerts have, at most
// kFindWindowSensors).
#pragma once

#include "AlertRow.h"
#include "FindCriteria.h"
#include "Statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace alerts {

using FindStatement = Statement;

// The newest alerts that meet every criterion, newest first, at most
// limit + 1 rows (one more than shown tells that there are more). One walk
// along the time-stamp index with the signature, headers and sensor joined by
// key; the planner takes an address or port index instead where that is
// cheaper. An address matches both storage forms (Snort's unsigned value and
// the signed 32-bit value of older writers). Every alert can be found, also
// one whose signature row is missing.
//
// Columns: the alert row's (AlertRow.h), then the sensor's host name.
FindStatement findStatement(const FindCriteria& criteria);

inline constexpr int kFindResultColumns = kAlertRowFields + 1;
inline constexpr int kFindHostColumn = kAlertRowFields;

// The ids that the small tables give for a search's signature and sensor
// criteria: an alert meets the signature criterion exactly when its
// event.signature is one of `signatures`, the sensor criterion exactly when
// its event.sid is one of `sensors`. nullopt where the search has no such
// criterion.
struct FindIds {
    std::optional<std::vector<int64_t>> signatures{};
    std::optional<std::vector<int64_t>> sensors{};

    bool operator==(const FindIds&) const = default;
};

// The same rows as findStatement, in the same order, with the signature and
// sensor criteria read as those ids (int4[] parameters, "{3,17}"): the
// planner then knows from the server's statistics how many alerts they have
// and walks the time stamps for frequent ones.
FindStatement findStatement(const FindCriteria& criteria, const FindIds& ids);
// The same rows again, found from the alerts of the ids (through
// event.signature's index or the sensor's part of the event key), sorted,
// rather than by walking the time stamps: for ids that have few alerts.
FindStatement findFewStatement(const FindCriteria& criteria, const FindIds& ids);
// The same rows again, found from the keys of the TCP and UDP headers with the
// criteria's port (through the four port indexes), each alert read by its key,
// sorted: for a port that few alerts have.
FindStatement findPortStatement(const FindCriteria& criteria, const FindIds& ids);

// The newest alerts: their oldest time stamp (text) and per sensor the least event number among
// them. Every alert newer than that time stamp is among them.
struct FindWindow {
    std::string oldest;
    std::vector<int64_t> sensors{};
    std::vector<int64_t> least{}; // one per sensor

    bool operator==(const FindWindow&) const = default;
};
// One row: the newest `window` alerts' oldest time stamp (null for no alert), their sensors and
// the least event number of each ("{1,2}", "{4876867,4877135}").
FindStatement findWindowStatement(int64_t window);
// The same rows again for a port that too many alerts have for findPortStatement but too few for
// the walk to meet its rows soon: the port's headers in the window's ranges of keys (the port
// indexes and the key's), each alert read by its key, those newer than the window's oldest time
// stamp sorted; where they are fewer than the limit's rows, the walk along the time stamps from
// that time stamp on adds the older ones.
FindStatement findRecentPortStatement(const FindCriteria& criteria, const FindIds& ids, const FindWindow& window);

// The header table whose rows are exactly the alerts the protocol boxes select, where they
// select one of TCP, UDP and ICMP alone; nullopt otherwise.
std::optional<std::string> findHeaderTable(const ProtocolBoxes& boxes);
// One row: the time stamp `share` of the time stamps' span back from the newest (text; null for
// no alert), and two nulls.
FindStatement findSinceStatement(double share);
// One row: how many of the search's rows (findStatement's, up to the limit's) are at or after
// `since` (text), and two nulls.
FindStatement findProbeStatement(const FindCriteria& criteria, const FindIds& ids, const std::string& since);
// The same rows again for signature ids with one protocol (findHeaderTable): every alert of the
// ids with a header of the protocol, the two joined by a hash, sorted.
FindStatement findHeadersStatement(const FindCriteria& criteria, const FindIds& ids);

// The same rows again for a port with the ICMP box alone (no TCP or UDP box): the ICMP headers'
// keys joined with those of the TCP and UDP headers with the port, each alert read by its key,
// sorted.
FindStatement findIcmpPortStatement(const FindCriteria& criteria, const FindIds& ids);

// "{3,17}", and back; nullopt for a text that is no such list.
std::string idArrayText(const std::vector<int64_t>& ids);
std::optional<std::vector<int64_t>> readIdArray(const char* text);

// How a search is run, decided from the small tables first:
// 1. the look-up: which signature and sensor rows the criteria name (the
//    signature and sensor tables only, and the server's estimate of the
//    number of alerts);
// 2. none named → nothing matches, and no statement reads the alerts;
// 3. the count: how many alerts those ids have, and how many headers the port,
//    counted up to a bound; none → nothing matches; fewer than the bound →
//    the alerts of the fewest, through their index (findFewStatement,
//    findPortStatement, whose headers count four times: each alert is then
//    read by its key); else the walk of the time stamps (findStatement with
//    the signature ids), or for a port whose alerts the walk would meet
//    only after more than kFindRecentWalk alerts, the newest alerts first
//    (findWindowStatement for 5/4 of the alerts the walk would read, then
//    findRecentPortStatement); for signature ids and one protocol, the walk
//    through the newest kFindHeadersWalk alerts' share of the time span,
//    counted (findSinceStatement, findProbeStatement): the walk where that
//    meets the limit's rows, else the two joined (findHeadersStatement); for
//    a port with the ICMP box alone, the ICMP headers' keys
//    (findIcmpPortStatement).
// A port without the TCP, UDP and ICMP boxes matches nothing: no statement.
// A search with none of these criteria is the walk at once (findStatement).
// Whoever holds the connection runs next() and hands the first row of its
// answer to take() until the alert statement is next (the search's rows) or
// the plan says Nothing. Pure: no connection here.
class FindPlan {
public:
    enum class Way {
        Deciding,   // a statement that decides is next: the look-up, the count, the window, the time stamp, the probe
        Nothing,    // no alert can match: there is no alert statement
        Walk,       // findStatement(criteria), or with the signature ids once they are known
        ByIds,      // findFewStatement(criteria, ids)
        ByPort,     // findPortStatement(criteria, ids)
        Recent,     // findRecentPortStatement(criteria, ids, recent())
        ByHeaders,  // findHeadersStatement(criteria, ids)
        ByIcmpKeys, // findIcmpPortStatement(criteria, ids)
    };

    // bound: the most alerts counted; 0 takes findCountBound's.
    explicit FindPlan(FindCriteria criteria, int64_t bound = 0);

    Way way() const { return fWay; }
    // The statement to run next: the look-up, the count or the alert statement; nullopt once
    // the way is Nothing.
    std::optional<FindStatement> next() const;
    // Takes the first row of the look-up's or the count's answer (texts; nullopt for a null,
    // an empty vector for no row). An answer it cannot read makes the way Walk.
    void take(const std::vector<std::optional<std::string>>& row);

    const FindCriteria& criteria() const { return fCriteria; }
    const FindIds& ids() const { return fIds; }
    // How many of the newest alerts the window step reads, and what it found.
    int64_t window() const { return fWindow; }
    const FindWindow& recent() const { return fRecent; }
    // The share of the time stamps' span the probe walks, and its time stamp.
    double share() const { return fShare; }
    const std::string& since() const { return fSince; }

private:
    enum class Step { Lookup, Count, Window, Since, Probe, Alerts };

    FindCriteria fCriteria;
    int64_t fBound;
    Step fStep = Step::Lookup;
    Way fWay = Way::Deciding;
    FindIds fIds;
    int64_t fAlerts = -1;
    int64_t fWindow = 0;
    FindWindow fRecent;
    double fShare = 0;
    std::string fSince;
};

// The look-up of a search with a signature, sensor or port criterion (nullopt
// for one without): one row of the signature ids (null without the criterion),
// the sensor ids (likewise), and the event table's estimated row count
// (pg_class.reltuples; -1 when the server has not counted it yet).
std::optional<FindStatement> findLookupStatement(const FindCriteria& criteria);
// The count: one row of the number of alerts of the signature ids, of the
// sensor ids and of the TCP and UDP headers with the port (null where the
// search has no such criterion), each counted up to `bound` (the headers up
// to a fourth of it), or at once where the server's statistics (pg_stats'
// most common values) say that there are at least that many: the bound, for
// the headers the number the statistics give.
FindStatement findCountStatement(const FindIds& ids, std::optional<int32_t> port, int64_t bound);
// Up to how many alerts of the ids are worth reading through their index
// rather than walking the time stamps: a walk reads about
// (limit + 1) * alerts / matching index entries before it has its rows, the
// ids' way reads the matching ones; the two cost alike where matching² is
// (limit + 1) * alerts. At least limit + 1, at most 100,000 (what the count
// reads at most).
int64_t findCountBound(int32_t limit, int64_t estimatedAlerts);
// The most alerts a walk may read to meet a port's rows before the plan reads the newest alerts
// first instead: past it, the walk's probes of each alert's headers cost more than reading the
// newest alerts' keys.
inline constexpr int64_t kFindRecentWalk = 20000;
// The most sensors among the newest alerts for the Recent way (each is a range of keys in its
// statement); more walk.
inline constexpr int kFindWindowSensors = 64;
// About how many of the newest alerts the ByHeaders way walks before it joins the signatures'
// alerts with the protocol's headers.
inline constexpr int64_t kFindHeadersWalk = 250000;

} // namespace alerts
