/*
 * Turns the rows of the summary statement into entries and per-interval cells, then answers from
 * memory. Reading makes two passes over the same rows: totals become entries, then interval rows
 * become cells that point at an entry by its index. Narrowing to a span adds up the cells inside
 * it, and distinct counts, which cannot be added up across intervals, are merged in later by key.
 * The timeline counts the signatures' cells, or rows of its own, into one slot per interval and
 * priority band. The free functions at the end format times and counts for display.
 */
#include "SummaryTable.h"

#include "AddressText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

namespace alerts {

namespace {

// Reads a leading integer and answers 0 for null, empty, non-numeric or overflowing text, since
// from_chars leaves the value untouched when it fails. A null aggregate therefore counts as 0.
int64_t number(const char* text)
{
    int64_t value = 0;
    if (text != nullptr)
        std::from_chars(text, text + std::strlen(text), value);
    return value;
}

bool isAddressGroup(SummaryGroup g) { return g == SummaryGroup::Sources || g == SummaryGroup::Destinations; }

// Largest count first; equal counts keep the order they came in.
void sortByCount(std::vector<SummaryEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SummaryEntry& a, const SummaryEntry& b) { return a.alerts > b.alerts; });
}

} // namespace

std::string SummaryTable::keyOf(const Rows& rows, int row) const
{
    std::string key = rows.text(row, kSumKey1);
    if (summaryGroupShape(fGroup).keys > 1) {
        // The separator keeps pairs apart that would otherwise join to the same text: keys 1 and
        // 23 against 12 and 3.
        key += '\x1f';
        key += rows.text(row, kSumKey2);
    }
    return key;
}

std::vector<SummaryEntry> SummaryTable::readTotals(SummaryGroup group, const Rows& rows)
{
    const SummaryGroupShape& shape = summaryGroupShape(group);
    std::vector<SummaryEntry> entries;
    // A result with too few columns cannot be indexed by SummaryColumn, so it yields no entries.
    if (rows.fields() < kSummaryColumns)
        return entries;
    // keyOf is a member that reads fGroup, so this static method borrows an otherwise empty table
    // to build its keys.
    SummaryTable keyer;
    keyer.fGroup = group;
    // For Sources, group number 1, totals have kind 2 * 1 + 1 = 3 and interval rows kind 2. Rows
    // of other groupings are skipped below. Entries keep the order of the rows, as nothing here
    // sorts them.
    const int64_t kind = summaryKind(group, true);
    for (int row = 0; row < rows.count(); ++row) {
        if (number(rows.text(row, kSumKind)) != kind)
            continue;
        SummaryEntry& e = entries.emplace_back();
        e.key = keyer.keyOf(rows, row);
        if (shape.labels > 0) {
            for (int l = 0; l < shape.labels; ++l)
                e.names.emplace_back(rows.text(row, kSumLabel1 + l));
        } else {
            // Without labels the keys name the group, and address keys are shown as dotted quads.
            // The key itself keeps the raw text, so matching does not depend on the formatting.
            for (int k = 0; k < shape.keys; ++k) {
                const char* text = rows.text(row, kSumKey1 + k);
                if (isAddressGroup(group)) {
                    char quad[kDottedQuadSize];
                    formatDottedQuad(text, quad);
                    e.names.emplace_back(quad);
                } else {
                    e.names.emplace_back(text);
                }
            }
        }
        e.alerts = number(rows.text(row, kSumAlerts));
        e.first = number(rows.text(row, kSumFirst));
        e.last = number(rows.text(row, kSumLast));
        for (int d = 0; d < shape.distincts; ++d)
            e.distincts.push_back(number(rows.text(row, kSumDistinct1 + d)));
    }
    return entries;
}

SummaryTable SummaryTable::read(SummaryGroup group, const Rows& rows)
{
    SummaryTable t;
    t.fGroup = group;
    t.fEntries = readTotals(group, rows);
    // For a duplicate key emplace keeps the first entry's index, so later cells are added to that
    // one.
    for (size_t i = 0; i < t.fEntries.size(); ++i)
        t.fIndex.emplace(t.fEntries[i].key, int32_t(i));
    if (rows.fields() < kSummaryColumns)
        return t;
    const int64_t kind = summaryKind(group, false);
    // An entry without a total still gets as many names as the others, so that texts() puts its
    // counts under the right columns.
    const size_t names = size_t(std::max(summaryGroupShape(group).labels, summaryGroupShape(group).keys));
    for (int row = 0; row < rows.count(); ++row) {
        if (number(rows.text(row, kSumKind)) != kind)
            continue;
        std::string key = t.keyOf(rows, row);
        // The size is taken before the entry is appended, so it is the new entry's index. Cells
        // hold indexes because fEntries may reallocate while it grows.
        auto [it, added] = t.fIndex.emplace(key, int32_t(t.fEntries.size()));
        if (added) {
            SummaryEntry& e = t.fEntries.emplace_back();
            e.key = key;
            e.names.assign(names, std::string());
            e.names[0] = rows.text(row, kSumKey1);
        }
        t.fCells.push_back({it->second, number(rows.text(row, kSumInterval)), number(rows.text(row, kSumAlerts)),
                            number(rows.text(row, kSumFirst)), number(rows.text(row, kSumLast))});
    }
    // The statement orders by interval; kept so whatever the rows' order.
    std::stable_sort(t.fCells.begin(), t.fCells.end(),
                     [](const Cell& a, const Cell& b) { return a.interval < b.interval; });
    return t;
}

std::vector<SummaryEntry> SummaryTable::narrowed(SummarySpan span) const
{
    struct Sum {
        int64_t alerts = 0, first = 0, last = 0;
    };
    std::vector<Sum> sums(fEntries.size());
    // The binary search relies on fCells being sorted by interval, as read() leaves it. For span 6
    // to 7 it skips interval 5 and the loop stops at 8. A span whose last is below its first adds
    // nothing.
    auto begin = std::lower_bound(fCells.begin(), fCells.end(), span.first,
                                  [](const Cell& c, int64_t interval) { return c.interval < interval; });
    for (auto cell = begin; cell != fCells.end() && cell->interval <= span.last; ++cell) {
        Sum& s = sums[size_t(cell->entry)];
        // An alert sum of 0 marks an entry with no cell so far; its first cell sets both times,
        // because a minimum against the initial 0 would stay at 0.
        s.first = s.alerts == 0 ? cell->first : std::min(s.first, cell->first);
        s.last = s.alerts == 0 ? cell->last : std::max(s.last, cell->last);
        s.alerts += cell->alerts;
    }
    // Distinct counts are left empty here, which texts() shows as an ellipsis until mergeDistincts
    // fills them.
    std::vector<SummaryEntry> shown;
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (sums[i].alerts == 0)
            continue;
        SummaryEntry& e = shown.emplace_back();
        e.key = fEntries[i].key;
        e.names = fEntries[i].names;
        e.alerts = sums[i].alerts;
        e.first = sums[i].first;
        e.last = sums[i].last;
    }
    sortByCount(shown);
    return shown;
}

// Matches by key, so the order of shown is kept. An entry with no total in spanTotals keeps the
// distinct counts it had.
void SummaryTable::mergeDistincts(std::vector<SummaryEntry>& shown, const Rows& spanTotals) const
{
    std::unordered_map<std::string, std::vector<int64_t>> byKey;
    for (SummaryEntry& e : readTotals(fGroup, spanTotals))
        byKey.emplace(std::move(e.key), std::move(e.distincts));
    for (SummaryEntry& e : shown) {
        auto it = byKey.find(e.key);
        if (it != byKey.end())
            e.distincts = it->second;
    }
}

std::vector<std::string> SummaryTable::texts(const SummaryEntry& e) const
{
    const SummaryGroupShape& shape = summaryGroupShape(fGroup);
    std::vector<std::string> out = e.names;
    out.push_back(std::to_string(e.alerts));
    // A count not known yet still takes its place, otherwise the times after it would move one
    // column to the left.
    for (int d = 0; d < shape.distincts; ++d)
        out.push_back(size_t(d) < e.distincts.size() ? std::to_string(e.distincts[size_t(d)]) : "\u2026");
    if (shape.first)
        out.push_back(summaryTimeText(e.first));
    if (shape.last)
        out.push_back(summaryTimeText(e.last));
    return out;
}

SummaryTimeline::SummaryTimeline(const SummaryBounds& bounds, const SummaryTable& signatures)
    : fFirst(bounds.firstInterval()), fWidth(bounds.width)
{
    // Both ends are inclusive. Local seconds 120 to 300 at width 60 give intervals 2 to 4, since
    // the end is exclusive and 299 / 60 is 4, so count is 3. A negative count is raised to 0
    // before the cast to size_t.
    const int64_t count = bounds.lastInterval() - fFirst + 1;
    fCounts.assign(size_t(std::max<int64_t>(count, 0)), Counts{});
    // The priority of each signature: its third name ("" without a signature row: other).
    std::vector<int> band(signatures.fEntries.size(), kOther);
    for (size_t i = 0; i < signatures.fEntries.size(); ++i) {
        const auto& names = signatures.fEntries[i].names;
        if (names.size() >= 3 && (names[2] == "1" || names[2] == "2" || names[2] == "3"))
            band[i] = names[2][0] - '1';
    }
    for (const SummaryTable::Cell& cell : signatures.fCells) {
        const int64_t index = cell.interval - fFirst;
        // Cells outside the bounds are dropped rather than written past the array.
        if (index >= 0 && index < count)
            fCounts[size_t(index)][size_t(band[size_t(cell.entry)])] += cell.alerts;
    }
}

SummaryTimeline::SummaryTimeline(const SummaryBounds& bounds, const Rows& timeline)
    : fFirst(bounds.firstInterval()), fWidth(bounds.width)
{
    const int64_t count = bounds.lastInterval() - fFirst + 1;
    fCounts.assign(size_t(std::max<int64_t>(count, 0)), Counts{});
    if (timeline.fields() < 3)
        return;
    for (int row = 0; row < timeline.count(); ++row) {
        const int64_t index = number(timeline.text(row, 0)) - fFirst;
        const int64_t band = number(timeline.text(row, 1));
        // Null or unreadable bands read as 0 and fall into kOther, together with 4 and other
        // values.
        const size_t slot = band >= 1 && band <= 3 ? size_t(band - 1) : size_t(kOther);
        if (index >= 0 && index < count)
            fCounts[size_t(index)][slot] += number(timeline.text(row, 2));
    }
}

SummaryTimeline::SummaryTimeline(int64_t firstInterval, int64_t width, std::vector<Counts> counts)
    : fFirst(firstInterval), fWidth(width > 0 ? width : 60), fCounts(std::move(counts))
{}

int64_t SummaryTimeline::total(size_t index) const
{
    int64_t sum = 0;
    for (int64_t c : fCounts[index])
        sum += c;
    return sum;
}

int64_t SummaryTimeline::largest() const
{
    int64_t most = 0;
    for (size_t i = 0; i < fCounts.size(); ++i)
        most = std::max(most, total(i));
    return most;
}

namespace {

// The seconds already include the session's offset, so they are split as UTC. Using localtime here
// would shift them a second time.
std::tm wallClock(int64_t localSeconds)
{
    std::tm tm{};
    const std::time_t t = std::time_t(localSeconds);
    gmtime_r(&t, &tm);
    return tm;
}

} // namespace

std::string summaryTimeText(int64_t localSeconds)
{
    const std::tm tm = wallClock(localSeconds);
    char out[64];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
    return out;
}

std::string summaryAxisLabel(int64_t localSeconds, int64_t width)
{
    const std::tm tm = wallClock(localSeconds);
    char out[64];
    // Width 900 shows hour and minute, 3600 the date and hour, 86400 the whole date.
    std::strftime(out, sizeof out, width < 3600 ? "%H:%M" : width < 86400 ? "%m-%d %H:00" : "%Y-%m-%d", &tm);
    return out;
}

std::string summaryCount(int64_t count)
{
    std::string digits = std::to_string(count < 0 ? -count : count);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2
        // (six left) and before the 5 (three left). The sign is added afterwards so that it is not
        // counted as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return count < 0 ? "-" + out : out;
}

} // namespace alerts
