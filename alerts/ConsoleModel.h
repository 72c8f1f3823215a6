// ConsoleModel: what the main window has shown of the database, kept so that a later Refresh reads
// only what is new. It holds the alert list's rows (their keys and order, not their texts), every
// source address's alert count, the newest hours' counts, each sensor's highest event numbers and
// the read tables' identities and change counts. Pure: it reads rows handed to it and never the
// database; the main window runs the statements and owns the model.
//
// A step reads, for every sensor, the events above its highest event number seen less a margin
// (kMargin event numbers) up to its highest number now: the margin catches events committed after
// higher-numbered ones, and header rows committed after their event. Events of the margin that were
// counted already are recognised by their key and not counted twice. Anything a step cannot follow
// (deleted or updated rows, a truncated or rewritten table, a signature added, a sensor's numbers
// going back) makes decide() answer Full.
#pragma once

#include "AlertRow.h"
#include "QueryText.h"
#include "Rows.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace alerts {

// A time stamp text as the server writes a timestamp with time zone in the ISO style
// ("2026-01-02 10:00:00.25+01", offsets of hours, minutes or seconds; "infinity", "-infinity")
// as microseconds since 1970 UTC; nothing for any other text.
std::optional<int64_t> timestampOrder(std::string_view text);
// A date text in the ISO style ("2026-01-02") as days since 1970-01-01; nothing for any other.
std::optional<int64_t> dateOrder(std::string_view text);

// One sensor's highest event numbers in event, iphdr, tcphdr, udphdr and icmphdr (0: none).
struct SensorMark {
    int32_t sensor = 0;
    int64_t highest[5] = {};
    bool operator==(const SensorMark&) const = default;
};

// One table's file number and the server's counts of rows inserted, updated and deleted in it.
struct TableMark {
    std::string table;
    std::string file;
    int64_t inserted = 0, updated = 0, deleted = 0;
    bool operator==(const TableMark&) const = default;
};

struct DatabaseMarks {
    std::vector<SensorMark> sensors; // by sensor number
    std::vector<TableMark> tables;   // by table name
    bool operator==(const DatabaseMarks&) const = default;
};

// The marks from the rows of sensorMarksQuery and tableMarksQuery; nothing when they do not read
// as such (then nothing can be followed).
std::optional<DatabaseMarks> readMarks(const Rows& sensors, const Rows& tables);

class ConsoleModel {
public:
    static constexpr int64_t kMargin = 1000;

    // What the next Refresh must do.
    enum class Decision {
        Full,      // load everything again
        Step,      // read the events of ranges()
        Unchanged, // nothing has changed since the last load or step
    };

    // The type labels of the alert list, in the order of their texts.
    enum class RowType : uint8_t { ICMP, RAW, TCP, UDP };
    static const char* typeText(RowType t);

    // One row of the alert list: its key, type label and time stamp order (24 bytes: the list
    // may hold millions).
    struct ListRow {
        int32_t sensor = 0;
        RowType type = RowType::TCP;
        int64_t event = 0;
        int64_t time = 0;
    };
    // One row of the top-detections list: the source address as stored (empty text for a null)
    // and its count.
    struct TopRow {
        std::string source;
        int64_t count = 0;
    };
    // One hour group: the hour and date texts as the server writes them, and its count.
    struct HourRow {
        std::string hour, date;
        int64_t count = 0;
    };

    // Forgets everything: the next decision is Full.
    void reset();
    bool loaded() const { return fLoaded; }

    Decision decide(const DatabaseMarks& now, const ProtocolSet& protocols, int32_t limit) const;
    // The events a step reads, for the marks now (after decide answered Step or Unchanged).
    std::vector<EventRange> ranges(const DatabaseMarks& now) const;
    // The events of the margin below the marks, whose keys a full load reads (recentEventsQuery).
    static std::vector<EventRange> marginRanges(const DatabaseMarks& now);

    // The list row of an alert row's values; nothing when its key or time stamp does not read.
    static std::optional<ListRow> listRow(const char* const (&values)[kAlertRowFields]);

    // A full load, all read in one snapshot with `marks`: the alert list's rows as listed,
    // every source's count (topDetectionsQuery without limit), the hour rows (hourlyQuery) and the
    // margin's events (recentEventsQuery). Answers false when a row does not read (a time stamp of
    // another style): the model then stays unloaded and every Refresh is a full one.
    bool load(std::vector<ListRow> list, const Rows& top, const Rows& hours, const Rows& recent,
              const DatabaseMarks& marks, const ProtocolSet& protocols, int32_t limit);

    // What a step changed in the alert list: the rows it added, each with its index in the new
    // list (ascending), and the number of rows that left the list at its end.
    struct ListChange {
        std::vector<std::pair<int32_t, int32_t>> added; // (index in the new list, row of the step's list rows)
        int32_t dropped = 0;
    };
    // A step: the alert list's rows of the ranges' events (alertListQuery with the ranges), their
    // top-detections rows and hourly rows (the step queries), read in one snapshot with `marks`.
    // Answers nothing when a row does not read; the model is then reset.
    std::optional<ListChange> step(const Rows& list, const Rows& top, const Rows& hours, const DatabaseMarks& marks);

    const std::vector<ListRow>& list() const { return fList; }
    // The top-detections list: the `limit` largest counts, equal counts by address (the null one last).
    std::vector<TopRow> top() const;
    // The hour rows, newest first, at most the limit and at most five.
    const std::vector<HourRow>& hours() const { return fHours; }
    const DatabaseMarks& marks() const { return fMarks; }

    // The order of the list: newest first, then sensor and event number descending, then type label.
    static bool before(const ListRow& a, const ListRow& b);

private:
    // Whether the list holds this row (a row of the margin read again).
    bool listed(const ListRow& row) const;
    bool addHour(const std::string& hour, const std::string& date, int64_t count);
    void forgetBelowMargin();

    bool fLoaded = false;
    ProtocolSet fProtocols;
    int32_t fLimit = 0;
    DatabaseMarks fMarks;
    std::vector<ListRow> fList;
    // Counts by source address; the null address as nothing.
    std::map<std::optional<int64_t>, int64_t> fCounts;
    std::vector<HourRow> fHours;
    // The margin's events that were counted: by sensor, event number -> whether its IP header was.
    std::map<int32_t, std::map<int64_t, bool>> fRecent;
};

} // namespace alerts
