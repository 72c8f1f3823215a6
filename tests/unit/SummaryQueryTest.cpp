// The Summary window's pure half: the range fields read as Find reads them, the interval widths,
// the bounds row, the statements' parameters, and the texts of times and counts.
#include "SummaryQuery.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

using namespace alerts;

TEST(SummaryRange, FromAndToAreReadAsFindReadsThem)
{
    // Blank fields, whether empty or only spaces, leave the chosen preset in force.
    auto preset = readSummaryRange(SummaryRange::Last7Days, "  ", "");
    ASSERT_TRUE(std::holds_alternative<SummaryRangeSpec>(preset));
    EXPECT_EQ(std::get<SummaryRangeSpec>(preset), SummaryRangeSpec{SummaryRange::Last7Days});

    // One filled field is enough to replace the preset: the range becomes Typed, and the field
    // left empty stays open.
    auto typed = readSummaryRange(SummaryRange::Last24Hours, "2026-01-01", "");
    ASSERT_TRUE(std::holds_alternative<SummaryRangeSpec>(typed));
    const auto& spec = std::get<SummaryRangeSpec>(typed);
    EXPECT_EQ(spec.range, SummaryRange::Typed);
    // A date alone means its midnight. The flag is false because the text carries a date; it is
    // true for a bare time of day, which the statement adds to the current date.
    EXPECT_EQ(spec.from, (TimeBound{"2026-01-01 00:00:00", false}));
    EXPECT_FALSE(spec.to);

    // The first two errors are taken from readTime itself, so the range must report a bad field in
    // the very words Find uses. The third can only arise once both fields have been read, as it
    // compares them.
    struct Case {
        const char* from;
        const char* to;
        FindError error;
    } errors[] = {
        {"2026-02-30", "", readTime(FindField::From, "2026-02-30").error()},
        {"", "25:00", readTime(FindField::To, "25:00").error()},
        {"2026-01-02", "2026-01-01", {FindField::From, "From: 2026-01-02 is not before To (2026-01-01)"}},
    };
    for (const Case& c : errors) {
        auto read = readSummaryRange(SummaryRange::All, c.from, c.to);
        // Must hold before the std::get below, which throws when the variant holds the other type.
        ASSERT_TRUE(std::holds_alternative<FindError>(read)) << c.from << " " << c.to;
        EXPECT_EQ(std::get<FindError>(read), c.error);
    }
}

TEST(SummaryRange, IntervalWidths)
{
    // Spans and widths are in seconds. A width holds up to and including its longest span: 7200
    // seconds still give 120 intervals of a minute, and one second more moves to quarter hours. A
    // day is the widest interval, so 5000 days make 5000 of them.
    struct {
        int64_t span, width;
    } cases[] = {{1, 60},
                 {3601, 60},
                 {7200, 60},
                 {7201, 900},
                 {86401, 900},
                 {2 * 86400, 900},
                 {7 * 86400 + 1, 3600},
                 {14 * 86400, 3600},
                 {30 * 86400 + 1, 86400},
                 {5000 * 86400, 86400}};
    for (const auto& c : cases)
        EXPECT_EQ(summaryIntervalWidth(c.span), c.width) << c.span;
}

TEST(SummaryRange, BoundsRow)
{
    // Both pairs span 3601 seconds, which gives the width of 60. The intervals are numbered from
    // the third and fourth values, not the first two: 4600 / 60 is 76 and 8201 / 60 is 136,
    // rounded down.
    auto b = readSummaryBounds("1000", "4601", "4600", "8201");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 60);
    EXPECT_EQ(b->firstInterval(), 76);
    EXPECT_EQ(b->lastInterval(), 136);
    // Nulls (no alert), no number, an empty or reversed range: no range.
    EXPECT_FALSE(readSummaryBounds("", "", "", ""));
    // A single unreadable value discards the whole row.
    EXPECT_FALSE(readSummaryBounds("1000", "x", "1000", "2000"));
    // The end must lie after the start; equal times are no range either.
    EXPECT_FALSE(readSummaryBounds("1000", "1000", "1000", "1000"));
    EXPECT_FALSE(readSummaryBounds("2000", "1000", "2000", "1000"));
    // Before 1970 the intervals still start on their boundaries.
    auto early = readSummaryBounds("-90", "-30", "-90", "-30");
    ASSERT_TRUE(early);
    // Division has to round down, not towards zero: -90 / 60 is -1.5 and belongs to interval -2.
    // Truncation would give -1 here and 0 for the last interval, making the interval around 1970
    // twice as wide.
    EXPECT_EQ(early->firstInterval(), -2);
    EXPECT_EQ(early->lastInterval(), -1);
}

TEST(SummaryStatements, ValuesTravelAsParameters)
{
    SummaryRangeSpec typed{SummaryRange::Typed, TimeBound{"2026-01-01 00:00:00", false}, TimeBound{"12:00:00", true}};
    Statement bounds = summaryBoundsStatement(typed);
    // The parameters follow the order of the placeholders, From as $1 and To as $2.
    EXPECT_EQ(bounds.params, (std::vector<std::string>{"2026-01-01 00:00:00", "12:00:00"}));
    EXPECT_EQ(bounds.sql.find("2026"), std::string::npos);
    EXPECT_NE(bounds.sql.find("current_date + $2::time"), std::string::npos);
    // A preset sends its length as an interval text, while the full range has nothing to send.
    EXPECT_EQ(summaryBoundsStatement({SummaryRange::LastHour}).params, (std::vector<std::string>{"1 hour"}));
    EXPECT_TRUE(summaryBoundsStatement({SummaryRange::All}).params.empty());

    SummaryBounds b{1000, 2000, 1000, 2000, 60};
    // The same three values are expected from all three statements. The span statement receives
    // only the two times, yet its third parameter equals the width of 60 set in the bounds.
    const std::vector<std::string> params{"1000", "2000", "60"};
    for (const Statement& st : {summaryStatement(b), summaryTimelineStatement(b), summarySpanStatement(1000, 2000)}) {
        EXPECT_EQ(st.params, params);
        EXPECT_EQ(st.sql.find("1000"), std::string::npos);
        // Read-only: one query, no statement that writes.
        EXPECT_TRUE(st.sql.rfind("SELECT", 0) == 0 || st.sql.rfind("WITH", 0) == 0) << st.sql;
        EXPECT_EQ(st.sql.find(';'), std::string::npos);
        for (const char* word : {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP"})
            EXPECT_EQ(st.sql.find(word), std::string::npos) << word;
    }
    // Every grouping's parts are in the one statement; a span's has the totals alone.
    for (SummaryGroup g : kAllSummaryGroups) {
        SCOPED_TRACE(summaryGroupShape(g).tab);
        for (bool totals : {false, true}) {
            // The comma after the number keeps one kind from matching another that begins with the
            // same digits, as 1 would match 12.
            const std::string part = "SELECT " + std::to_string(summaryKind(g, totals)) + ", ";
            EXPECT_NE(summaryStatement(b).sql.find(part), std::string::npos);
            // The part must be present exactly when it is the totals part.
            EXPECT_EQ(summarySpanStatement(1000, 2000).sql.find(part) != std::string::npos, totals);
        }
    }
}

TEST(SummaryTexts, TimesLabelsAndCounts)
{
    // 1767268800 is noon of that day in UTC, so the result must not depend on the machine's time
    // zone.
    EXPECT_EQ(summaryTimeText(1767268800), "2026-01-01 12:00:00");
    // The interval width picks the form of the label: the time alone below an hour, month and day
    // with the time for hours, and the full date for days.
    EXPECT_EQ(summaryAxisLabel(1767268800 + 15 * 60, 900), "12:15");
    EXPECT_EQ(summaryAxisLabel(1767268800, 60), "12:00");
    EXPECT_EQ(summaryAxisLabel(1767268800, 3600), "01-01 12:00");
    EXPECT_EQ(summaryAxisLabel(1767268800, 86400), "2026-01-01");
    struct {
        int64_t n;
        const char* text;
    } counts[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1000, "-1,000"}};
    for (const auto& c : counts)
        EXPECT_EQ(summaryCount(c.n), c.text);
}

TEST(SummaryTable, RowsFromTextsAndAMissingTotal)
{
    using T = std::optional<std::string>;
    const T null;
    // kind, key1, key2, label1..3, interval, alerts, first, last, distinct1..3.
    auto row = [&](int kind, const char* key, T interval, const char* alerts, const char* first, const char* last,
                   T d1 = {}, T d2 = {}) {
        // The cells must follow the column order above, 13 in all. The second key, the labels and
        // the third distinct count stay null, as this test does not use them.
        return std::vector<T>{
            std::to_string(kind), key, null, null, null, null, interval, alerts, first, last, d1, d2, null};
    };
    const int totals = summaryKind(SummaryGroup::Sources, true), intervals = summaryKind(SummaryGroup::Sources, false);
    Rows rows = Rows::fromTexts(
        kSummaryColumns,
        {row(intervals, "167772161", "1", "4", "250", "260"), // 10.0.0.1: no total
         row(intervals, "3232235777", "1", "2", "200", "300"), row(intervals, "3232235777", "2", "1", "100", "100"),
         row(totals, "3232235777", null, "3", "100", "300", "2", "1"),
         // Another grouping's rows are not this one's.
         row(summaryKind(SummaryGroup::Destinations, true), "1", null, "9", "1", "1", "1", "1")});
    // Without the library the rows come back empty, and the checks below would fail for a reason
    // that has nothing to do with the table.
    if (rows.count() == 0)
        GTEST_SKIP() << "libpq cannot be loaded";
    SummaryTable t = SummaryTable::read(SummaryGroup::Sources, rows);
    // Two addresses make two entries: the one without a totals row is kept, and the row of the
    // other grouping is ignored.
    ASSERT_EQ(t.entries().size(), 2u);
    // The key is the IPv4 address as a number: 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 1 = 3232235777.
    // It comes first although the address without a total has more alerts.
    EXPECT_EQ(t.entries()[0].names, (std::vector<std::string>{"192.168.1.1"}));
    EXPECT_EQ(t.entries()[0].distincts, (std::vector<int64_t>{2, 1}));
    // Both ends of the interval range are included, so {1, 1} is interval 1 alone. The result is
    // ordered by the alerts inside the range, not by the totals.
    auto one = t.narrowed({1, 1});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].key, "167772161"); // 4 alerts before 2
    EXPECT_EQ(one[1].alerts, 2);
    EXPECT_EQ(one[1].first, 200);
    // Alerts are summed over the intervals, 2 + 1 = 3, with the earliest first time, 100, and the
    // latest last time, 300. That agrees with the totals row.
    auto both = t.narrowed({1, 2});
    EXPECT_EQ(both[0].alerts, 4);
    EXPECT_EQ(both[1].alerts, 3);
    EXPECT_EQ(both[1].first, 100);
    EXPECT_EQ(both[1].last, 300);
    // Entries with no alerts in the range are left out rather than listed with zero.
    EXPECT_TRUE(t.narrowed({3, 9}).empty());
}
