/*
 * Parses the server's texts strictly into numbers and keeps the lists and counts up to date from
 * them. load() fills the state from full results; later decide() compares new marks with the held
 * ones, ranges() says which events to read, and step() merges those rows in. A step counts hours
 * before IP headers, because the header count relies on the event keys the hour pass records. A
 * row that does not read resets the model, so the next decision is Full.
 */
#include "ConsoleModel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>

namespace alerts {

namespace {

// Reads exactly `digits` decimal digits at `at`, moving past them.
bool readDigits(std::string_view text, size_t& at, size_t digits, int64_t* out)
{
    if (at + digits > text.size())
        return false;
    int64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // The position moves only after all the digits have been read, so a failed read leaves it and
    // the output as they were.
    at += digits;
    *out = value;
    return true;
}

bool readChar(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year. For 1970-01-01 the year is 1969, the era 4, the year of the era
    // 369 and the day of the year 306; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool readDate(std::string_view text, size_t& at, int64_t* days)
{
    int64_t y, m, d;
    if (!readDigits(text, at, 4, &y) || !readChar(text, at, '-') || !readDigits(text, at, 2, &m) ||
        !readChar(text, at, '-') || !readDigits(text, at, 2, &d))
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    *days = daysFromCivil(y, m, d);
    return true;
}

// The whole text must be the number: an empty text, 12x, a leading plus sign or a value beyond 64
// bits all give nothing. The text itself must not be null.
std::optional<int64_t> readInt(const char* text)
{
    std::string_view v(text);
    int64_t out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size() || v.empty())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<int64_t> dateOrder(std::string_view text)
{
    size_t at = 0;
    int64_t days = 0;
    // Anything after the day makes the text no date, so a full time stamp is refused here.
    if (!readDate(text, at, &days) || at != text.size())
        return std::nullopt;
    return days;
}

std::optional<int64_t> timestampOrder(std::string_view text)
{
    // The infinite times take the ends of the range, so in a newest-first list infinity comes
    // first and -infinity last.
    if (text == "infinity")
        return INT64_MAX;
    if (text == "-infinity")
        return INT64_MIN;
    size_t at = 0;
    int64_t days, h, mi, sec;
    if (!readDate(text, at, &days) || !readChar(text, at, ' ') || !readDigits(text, at, 2, &h) ||
        !readChar(text, at, ':') || !readDigits(text, at, 2, &mi) || !readChar(text, at, ':') ||
        !readDigits(text, at, 2, &sec))
        return std::nullopt;
    int64_t micros = 0;
    if (readChar(text, at, '.')) {
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // A seventh digit is refused rather than rounded, since the result counts whole
            // microseconds.
            if (digits == 6)
                return std::nullopt;
            micros = micros * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        // Pads the fraction to six digits: .25 reads as 25 with two digits and becomes 250000.
        for (; digits < 6; ++digits)
            micros *= 10;
    }
    // The offset: +HH, +HH:MM or +HH:MM:SS (or -).
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return std::nullopt;
    const int64_t sign = text[at++] == '-' ? -1 : 1;
    int64_t oh = 0, om = 0, os = 0;
    if (!readDigits(text, at, 2, &oh))
        return std::nullopt;
    // A missing colon ends the offset and leaves the minutes at 0, but a colon without two digits
    // after it is an error. The seconds below follow the same rule.
    if (readChar(text, at, ':') && !readDigits(text, at, 2, &om))
        return std::nullopt;
    if (readChar(text, at, ':') && !readDigits(text, at, 2, &os))
        return std::nullopt;
    // Text left over after the offset is refused here. Hour 24 and second 60 are accepted and
    // simply carry over into the next day or minute in the sum below.
    if (at != text.size() || h > 24 || mi > 59 || sec > 60)
        return std::nullopt;
    const int64_t local = ((days * 24 + h) * 60 + mi) * 60 + sec;
    // A zone ahead of UTC shows a later clock, so its offset is taken off: 2026-01-02
    // 10:00:00.25+01 is day 20455, 1767348000 local seconds, 1767344400 in UTC, and
    // 1767344400250000 as the result.
    const int64_t utc = local - sign * ((oh * 60 + om) * 60 + os);
    return utc * 1000000 + micros;
}

std::optional<DatabaseMarks> readMarks(const Rows& sensors, const Rows& tables)
{
    DatabaseMarks marks;
    if (sensors.fields() < 6 || tables.fields() < 5)
        return std::nullopt;
    for (int r = 0; r < sensors.count(); ++r) {
        SensorMark m;
        auto sid = readInt(sensors.text(r, 0));
        if (!sid || *sid < INT32_MIN || *sid > INT32_MAX)
            return std::nullopt;
        m.sensor = int32_t(*sid);
        for (int t = 0; t < 5; ++t) {
            // A null means the sensor has no row in that table, and its mark stays 0.
            if (sensors.isNull(r, t + 1))
                continue;
            auto v = readInt(sensors.text(r, t + 1));
            if (!v)
                return std::nullopt;
            m.highest[t] = *v;
        }
        marks.sensors.push_back(m);
    }
    // decide() walks the old and the new sensors side by side and compares tables by position, so
    // both lists must be sorted the same way whatever order the rows came in.
    std::sort(marks.sensors.begin(), marks.sensors.end(),
              [](const SensorMark& a, const SensorMark& b) { return a.sensor < b.sensor; });
    for (int r = 0; r < tables.count(); ++r) {
        TableMark t;
        t.table = tables.text(r, 0);
        t.file = tables.text(r, 1);
        auto ins = readInt(tables.text(r, 2)), upd = readInt(tables.text(r, 3)), del = readInt(tables.text(r, 4));
        if (!ins || !upd || !del)
            return std::nullopt;
        t.inserted = *ins;
        t.updated = *upd;
        t.deleted = *del;
        marks.tables.push_back(t);
    }
    std::sort(marks.tables.begin(), marks.tables.end(),
              [](const TableMark& a, const TableMark& b) { return a.table < b.table; });
    return marks;
}

// Assigning a fresh object clears all the state at once, including fLoaded, so a member added
// later is covered too.
void ConsoleModel::reset() { *this = ConsoleModel(); }

const char* ConsoleModel::typeText(RowType t)
{
    switch (t) {
    case RowType::ICMP: return "ICMP";
    case RowType::RAW: return "RAW";
    case RowType::TCP: return "TCP";
    case RowType::UDP: return "UDP";
    }
    return "";
}

bool ConsoleModel::before(const ListRow& a, const ListRow& b)
{
    // Compares all the fields of a row, so two rows are equivalent only when they are identical.
    // The binary search in listed() and the merge in step() both depend on this order.
    if (a.time != b.time)
        return a.time > b.time;
    if (a.sensor != b.sensor)
        return a.sensor > b.sensor;
    if (a.event != b.event)
        return a.event > b.event;
    return a.type < b.type;
}

bool ConsoleModel::listed(const ListRow& row) const
{
    // The list is in order and no two rows are equal: a row is there when it is where it would go.
    auto at = std::lower_bound(fList.begin(), fList.end(), row, before);
    return at != fList.end() && !before(row, *at);
}

ConsoleModel::Decision ConsoleModel::decide(const DatabaseMarks& now, const ProtocolSet& protocols, int32_t limit) const
{
    // The held rows and counts were read for one choice of protocols and one limit; with another
    // choice there is nothing to build on.
    if (!fLoaded || limit != fLimit || protocols.tcp != fProtocols.tcp || protocols.udp != fProtocols.udp ||
        protocols.icmp != fProtocols.icmp || protocols.raw != fProtocols.raw)
        return Decision::Full;
    // A table emptied, reloaded or rewritten has a new file; rows deleted or updated, or counts
    // that went back (the statistics were reset), cannot be followed. A signature added (the
    // highest signature number, in the place of a file) may bring alerts of any age into the lists.
    if (now.tables.size() != fMarks.tables.size())
        return Decision::Full;
    for (size_t i = 0; i < now.tables.size(); ++i) {
        const TableMark &a = fMarks.tables[i], &b = now.tables[i];
        if (a.table != b.table || a.file != b.file || a.updated != b.updated || a.deleted != b.deleted ||
            b.inserted < a.inserted)
            return Decision::Full;
    }
    // Every sensor seen must still be there with numbers no lower than before.
    auto n = now.sensors.begin();
    // Both lists ascend by sensor, so one pass is enough. Sensors new since the last marks are
    // skipped: with 1 and 3 held and 1, 2 and 3 now, 2 is passed over and 3 still matches. A held
    // sensor that is gone forces a full load.
    for (const SensorMark& old : fMarks.sensors) {
        while (n != now.sensors.end() && n->sensor < old.sensor)
            ++n;
        if (n == now.sensors.end() || n->sensor != old.sensor)
            return Decision::Full;
        for (int t = 0; t < 5; ++t)
            if (n->highest[t] < old.highest[t])
                return Decision::Full;
    }
    return now == fMarks ? Decision::Unchanged : Decision::Step;
}

std::vector<EventRange> ConsoleModel::ranges(const DatabaseMarks& now) const
{
    // Every sensor, also one whose numbers did not move: an event of its margin, or a header row
    // of one, may have been committed since.
    std::vector<EventRange> out;
    for (const SensorMark& m : now.sensors) {
        auto old = std::find_if(fMarks.sensors.begin(), fMarks.sensors.end(),
                                [&](const SensorMark& o) { return o.sensor == m.sensor; });
        // A sensor without an old mark keeps an empty lower bound, so all its events up to the
        // highest number are asked for. With an old mark of 5000 and a new one of 5200, the range
        // runs from above 4000 to 5200.
        EventRange r{.sensor = m.sensor, .after = std::nullopt, .upTo = m.highest[0]};
        if (old != fMarks.sensors.end())
            r.after = old->highest[0] - kMargin;
        out.push_back(r);
    }
    return out;
}

std::vector<EventRange> ConsoleModel::marginRanges(const DatabaseMarks& now)
{
    std::vector<EventRange> out;
    // The lower bound is taken from the same marks that load() stores, so the keys loaded reach as
    // far down as the next step's ranges do.
    for (const SensorMark& m : now.sensors)
        out.push_back({.sensor = m.sensor, .after = m.highest[0] - kMargin, .upTo = m.highest[0]});
    return out;
}

std::optional<ConsoleModel::ListRow> ConsoleModel::listRow(const char* const (&values)[kAlertRowFields])
{
    // One null among the nine values makes the row unreadable, even in a field that is not used
    // below.
    for (const char* v : values)
        if (v == nullptr)
            return std::nullopt;
    auto sid = readInt(values[kRowSensor]);
    auto cid = readInt(values[kRowEvent]);
    auto time = timestampOrder(values[kRowTime]);
    if (!sid || !cid || !time || *sid < INT32_MIN || *sid > INT32_MAX)
        return std::nullopt;
    const std::string_view type = values[kRowType];
    ListRow row{int32_t(*sid), RowType::TCP, *cid, *time};
    if (type == "ICMP")
        row.type = RowType::ICMP;
    else if (type == "RAW")
        row.type = RowType::RAW;
    else if (type == "UDP")
        row.type = RowType::UDP;
    else if (type != "TCP")
        return std::nullopt;
    return row;
}

// Adds to the group with the same hour and date texts, or inserts a new group so that the rows
// stay newest first, then cuts the list to the smaller of the limit and five. fLimit must
// therefore be set before the first call.
bool ConsoleModel::addHour(const std::string& hour, const std::string& date, int64_t count)
{
    auto day = dateOrder(date);
    auto h = readInt(hour.c_str());
    if (!day || !h)
        return false;
    // Dereferences the held rows' texts without a check: a row gets into fHours only after both
    // its texts were read above.
    auto newer = [](int64_t d1, int64_t h1, const HourRow& r) {
        int64_t d2 = *dateOrder(r.date), h2 = *readInt(r.hour.c_str());
        return d1 != d2 ? d1 > d2 : h1 > h2;
    };
    auto at = fHours.begin();
    // Stops at the same group or at the first row that is not newer than the new hour, which is
    // where a new group belongs. With hours 12 and 10 of one day held, hour 11 goes in between.
    while (at != fHours.end() && !(at->date == date && at->hour == hour) && !newer(*day, *h, *at))
        ++at;
    if (at != fHours.end() && at->date == date && at->hour == hour)
        at->count += count;
    else
        fHours.insert(at, HourRow{hour, date, count});
    if (fHours.size() > size_t(std::min<int32_t>(fLimit, 5)))
        fHours.resize(size_t(std::min<int32_t>(fLimit, 5)));
    return true;
}

void ConsoleModel::forgetBelowMargin()
{
    for (auto it = fRecent.begin(); it != fRecent.end();) {
        auto mark = std::find_if(fMarks.sensors.begin(), fMarks.sensors.end(),
                                 [&](const SensorMark& m) { return m.sensor == it->first; });
        if (mark == fMarks.sensors.end()) {
            it = fRecent.erase(it);
            continue;
        }
        // Drops keys up to and including the mark less the margin, in step with the lower bound of
        // ranges(). For a mark of 5200, keys up to 4200 go and 4201 stays, since the next step
        // reads from above 4200. Dropping more would let events be counted twice.
        it->second.erase(it->second.begin(), it->second.upper_bound(mark->highest[0] - kMargin));
        ++it;
    }
}

bool ConsoleModel::load(std::vector<ListRow> list, const Rows& top, const Rows& hours, const Rows& recent,
                        const DatabaseMarks& marks, const ProtocolSet& protocols, int32_t limit)
{
    reset();
    fProtocols = protocols;
    fLimit = limit;
    fMarks = marks;
    // Neighbours must be strictly in order; a duplicate fails too, because the search and the
    // merge need distinct rows.
    for (size_t i = 1; i < list.size(); ++i)
        if (!before(list[i - 1], list[i]))
            return reset(), false;
    fList = std::move(list);
    if (top.fields() < 2)
        return reset(), false;
    for (int r = 0; r < top.count(); ++r) {
        auto count = readInt(top.text(r, 1));
        // Stays empty for a null address, which is counted under a key of its own; a text that is
        // no number is an error instead.
        std::optional<int64_t> source;
        if (!top.isNull(r, 0))
            source = readInt(top.text(r, 0));
        if (!count || (!top.isNull(r, 0) && !source))
            return reset(), false;
        fCounts[source] += *count;
    }
    if (hours.fields() < 3)
        return reset(), false;
    for (int r = 0; r < hours.count() && r < 5; ++r) {
        auto count = readInt(hours.text(r, 1));
        if (!count || !addHour(hours.text(r, 0), hours.text(r, 2), *count))
            return reset(), false;
    }
    if (recent.fields() < 3)
        return reset(), false;
    for (int r = 0; r < recent.count(); ++r) {
        auto sid = readInt(recent.text(r, 0)), cid = readInt(recent.text(r, 1));
        if (!sid || !cid)
            return reset(), false;
        // The server writes a true boolean as t: the event's IP header is already in the counts,
        // and a step must not add it again.
        fRecent[int32_t(*sid)][*cid] = std::string_view(recent.text(r, 2)) == "t";
    }
    // Set last, so a load that gave up part way never looks loaded.
    fLoaded = true;
    return true;
}

std::optional<ConsoleModel::ListChange> ConsoleModel::step(const Rows& list, const Rows& top, const Rows& hours,
                                                           const DatabaseMarks& marks)
{
    if (!fLoaded)
        return std::nullopt;
    // Hours first: an event not seen before is counted once, and its IP header once.
    if (hours.fields() < 4 || top.fields() < 3)
        return reset(), std::nullopt;
    for (int r = 0; r < hours.count(); ++r) {
        auto sid = readInt(hours.text(r, 0)), cid = readInt(hours.text(r, 1));
        if (!sid || !cid)
            return reset(), std::nullopt;
        auto& seen = fRecent[int32_t(*sid)];
        // A key already held is an event of the margin read again, and its hour has been counted.
        if (seen.count(*cid) != 0)
            continue;
        // Marks the event as seen with its IP header still to be counted; the loop below turns
        // this to true when the header is read, in this step or a later one.
        seen[*cid] = false;
        if (!addHour(hours.text(r, 2), hours.text(r, 3), 1))
            return reset(), std::nullopt;
    }
    for (int r = 0; r < top.count(); ++r) {
        auto sid = readInt(top.text(r, 0)), cid = readInt(top.text(r, 1));
        if (!sid || !cid)
            return reset(), std::nullopt;
        auto& seen = fRecent[int32_t(*sid)];
        auto it = seen.find(*cid);
        // An IP header whose event came after the hourly read of this step waits for the next.
        if (it == seen.end() || it->second)
            continue;
        it->second = true;
        std::optional<int64_t> source;
        if (!top.isNull(r, 2)) {
            source = readInt(top.text(r, 2));
            if (!source)
                return reset(), std::nullopt;
        }
        // The first header of a new source creates its entry at 0 before adding one.
        ++fCounts[source];
    }

    // The new rows, in list order, merged below and among the rows held.
    std::vector<std::pair<ListRow, int32_t>> fresh;
    for (int r = 0; r < list.count(); ++r) {
        const char* values[kAlertRowFields];
        list.texts(r, values);
        auto row = listRow(values);
        if (!row)
            return reset(), std::nullopt;
        if (listed(*row))
            continue;
        // The row's index in the answer goes along, because sorting loses it and the caller gets
        // it back in ListChange.
        fresh.emplace_back(std::move(*row), r);
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return before(a.first, b.first); });
    ListChange change;
    std::vector<ListRow> merged;
    merged.reserve(std::min<size_t>(size_t(fLimit), fList.size() + fresh.size()));
    size_t i = 0, j = 0;
    // A plain merge of two sorted lists that stops at the limit. With a limit of 3, rows A, B and
    // C held and a newer X, the result is X, A, B: X is added at index 0 and one row is dropped.
    // Fresh rows that sort below a full list are left out without being reported.
    while (merged.size() < size_t(fLimit) && (i < fList.size() || j < fresh.size())) {
        if (j < fresh.size() && (i == fList.size() || before(fresh[j].first, fList[i]))) {
            change.added.emplace_back(int32_t(merged.size()), fresh[j].second);
            merged.push_back(std::move(fresh[j++].first));
        } else {
            merged.push_back(std::move(fList[i++]));
        }
    }
    // Held rows are taken in order, so those from i onwards are exactly the ones that fell off the
    // end.
    change.dropped = int32_t(fList.size() - i);
    fList = std::move(merged);

    // The new marks must be in place before the old keys are forgotten, since the margin is
    // measured from them.
    fMarks = marks;
    forgetBelowMargin();
    return change;
}

std::vector<ConsoleModel::TopRow> ConsoleModel::top() const
{
    std::vector<std::pair<std::optional<int64_t>, int64_t>> all(fCounts.begin(), fCounts.end());
    auto order = [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        // Without this test an empty address would sort first, as an empty optional compares less
        // than any value.
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value(); // the null address last
        return a.first < b.first;
    };
    // A negative limit shows nothing. Only the rows shown are put in order, which saves sorting
    // all the sources.
    const size_t shown = std::min(all.size(), size_t(std::max<int32_t>(fLimit, 0)));
    std::partial_sort(all.begin(), all.begin() + ptrdiff_t(shown), all.end(), order);
    std::vector<TopRow> out;
    out.reserve(shown);
    for (size_t i = 0; i < shown; ++i)
        out.push_back({all[i].first ? std::to_string(*all[i].first) : std::string(), all[i].second});
    return out;
}

} // namespace alerts
