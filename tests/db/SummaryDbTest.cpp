// The Summary window's statements on the real server: the bounds of each range, every grouping
// counted by hand over a fixture with both address storage forms, two sensors sharing event
// numbers, an alert without a signature row and one outside the range among the range's event
// numbers; a span narrowed in memory and its distinct counts from the server; the timeline by
// priority; the session's time zone; the statements run without JIT compilation, and the session's
// setting is back after them.
#include "Session.h"
#include "SnortDb.h"
#include "SummaryQuery.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

using namespace alerts;
using testdb::Proto;

namespace {

constexpr int64_t kSigned = int64_t(1) << 32; // an older writer's form is 2^32 less
constexpr int64_t k192_168_1_1 = 3232235777;
constexpr int64_t k10_0_0_1 = 167772161;

using Texts = std::vector<std::string>;

class SummaryDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Reset();
        ASSERT_TRUE(db.Exec("SET TIME ZONE 'UTC'"));
    }

    void AddFixture()
    {
        ASSERT_TRUE(db.AddSensor(1, "dmz-1", "eth0"));
        ASSERT_TRUE(db.AddSensor(2, "core-2", "eth1"));
        ASSERT_TRUE(db.Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (5, 'attempted-recon')"));
        ASSERT_TRUE(db.Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority) VALUES"
                            " (1, 'WEB-IIS cmd.exe access', 5, 2), (2, 'ICMP PING', NULL, 3), (3, 'SCAN nmap', 5, 1)"));
        struct {
            int sid, cid, sig;
            Proto proto;
            std::optional<int64_t> src, dst;
            int dport;
            const char* time;
        } alerts[] = {
            {1, 1, 1, Proto::TCP, k192_168_1_1, k10_0_0_1, 80, "2026-01-01 12:00:00+00"},
            // Sensor 2's event 1, the same source in the signed form.
            {2, 1, 1, Proto::TCP, k192_168_1_1 - kSigned, k10_0_0_1 + 1, 80, "2026-01-01 12:01:00+00"},
            {1, 2, 1, Proto::TCP, k192_168_1_1 + 1, k10_0_0_1, 443, "2026-01-01 12:20:00+00"},
            {2, 2, 2, Proto::ICMP, k192_168_1_1, k10_0_0_1, 0, "2026-01-01 13:05:00+00"},
            // Signature 99 has no row. Its event number is above sensor 1's event 4, which lies
            // outside the range: the headers are read over the range's event numbers, and 4's must
            // not count.
            {1, 5, 99, Proto::UDP, k10_0_0_1 + 8, k10_0_0_1, 53, "2026-01-01 13:10:00+00"},
            {2, 3, 3, Proto::None, std::nullopt, std::nullopt, 0, "2026-01-01 14:00:00+00"},
            // Outside the range.
            {1, 4, 1, Proto::TCP, k192_168_1_1, k10_0_0_1, 80, "2026-01-03 00:00:00+00"},
        };
        for (const auto& a : alerts)
            ASSERT_TRUE(db.AddAlert({.sid = a.sid,
                                     .cid = a.cid,
                                     .sigId = a.sig,
                                     .proto = a.proto,
                                     .ipSrc = a.src,
                                     .ipDst = a.dst,
                                     .dport = a.dport,
                                     .timestamp = a.time}));
    }

    Rows Run(const Statement& st)
    {
        std::vector<const char*> values;
        for (const std::string& p : st.params)
            values.push_back(p.c_str());
        PGresult* r = PQexecParams(db.Connection(), st.sql.c_str(), int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0);
        std::vector<std::vector<std::optional<std::string>>> rows;
        int fields = 0;
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << PQresultErrorMessage(r) << st.sql;
        } else {
            fields = PQnfields(r);
            for (int row = 0; row < PQntuples(r); ++row) {
                auto& out = rows.emplace_back();
                for (int f = 0; f < fields; ++f)
                    out.push_back(PQgetisnull(r, row, f) ? std::nullopt
                                                         : std::optional<std::string>(PQgetvalue(r, row, f)));
            }
        }
        PQclear(r);
        return Rows::fromTexts(fields, rows);
    }

    std::optional<SummaryBounds> Bounds(const SummaryRangeSpec& spec)
    {
        Rows rows = Run(summaryBoundsStatement(spec));
        if (rows.count() != 1 || rows.fields() != kBoundsFields) {
            ADD_FAILURE() << "no bounds row";
            return std::nullopt;
        }
        return readSummaryBounds(rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3));
    }

    SummaryBounds FixtureDay()
    {
        auto spec = std::get<SummaryRangeSpec>(readSummaryRange(SummaryRange::All, "2026-01-01", "2026-01-02"));
        auto bounds = Bounds(spec);
        EXPECT_TRUE(bounds);
        return bounds.value_or(SummaryBounds{});
    }

    SummaryTable Table(SummaryGroup group, const SummaryBounds& b)
    {
        return SummaryTable::read(group, Run(summaryStatement(b)));
    }

    std::vector<Texts> Shown(const SummaryTable& table, const std::vector<SummaryEntry>& entries)
    {
        std::vector<Texts> out;
        for (const SummaryEntry& e : entries)
            out.push_back(table.texts(e));
        return out;
    }

    testdb::SnortDb db;
};

} // namespace

TEST_F(SummaryDb, EachGroupingCountedByHand)
{
    AddFixture();
    const SummaryBounds b = FixtureDay();
    EXPECT_EQ(b.width, 15 * 60);
    struct Case {
        SummaryGroup group;
        std::vector<Texts> rows;
    } cases[] = {
        {SummaryGroup::Signatures,
         {{"WEB-IIS cmd.exe access", "attempted-recon", "2", "3", "2", "2", "2", "2026-01-01 12:00:00",
           "2026-01-01 12:20:00"},
          {"ICMP PING", "", "3", "1", "1", "1", "1", "2026-01-01 13:05:00", "2026-01-01 13:05:00"},
          {"SCAN nmap", "attempted-recon", "1", "1", "0", "0", "1", "2026-01-01 14:00:00", "2026-01-01 14:00:00"},
          {"unknown signature 99", "", "", "1", "1", "1", "1", "2026-01-01 13:10:00", "2026-01-01 13:10:00"}}},
        {SummaryGroup::Sources,
         {{"192.168.1.1", "3", "2", "2", "2026-01-01 12:00:00", "2026-01-01 13:05:00"},
          {"10.0.0.9", "1", "1", "1", "2026-01-01 13:10:00", "2026-01-01 13:10:00"},
          {"192.168.1.2", "1", "1", "1", "2026-01-01 12:20:00", "2026-01-01 12:20:00"}}},
        {SummaryGroup::Destinations,
         {{"10.0.0.1", "4", "3", "3", "2026-01-01 12:00:00", "2026-01-01 13:10:00"},
          {"10.0.0.2", "1", "1", "1", "2026-01-01 12:01:00", "2026-01-01 12:01:00"}}},
        {SummaryGroup::DestinationPorts,
         {{"80", "TCP", "2", "1", "2"}, {"53", "UDP", "1", "1", "1"}, {"443", "TCP", "1", "1", "1"}}},
        {SummaryGroup::Protocols,
         {{"TCP", "3", "2", "2", "2026-01-01 12:00:00", "2026-01-01 12:20:00"},
          {"RAW", "1", "0", "0", "2026-01-01 14:00:00", "2026-01-01 14:00:00"},
          {"UDP", "1", "1", "1", "2026-01-01 13:10:00", "2026-01-01 13:10:00"},
          {"ICMP", "1", "1", "1", "2026-01-01 13:05:00", "2026-01-01 13:05:00"}}},
        {SummaryGroup::Sensors,
         {{"dmz-1", "eth0", "3", "2026-01-01 13:10:00"}, {"core-2", "eth1", "3", "2026-01-01 14:00:00"}}},
        {SummaryGroup::Classes,
         {{"attempted-recon", "4", "2", "2", "2", "2026-01-01 12:00:00", "2026-01-01 14:00:00"},
          {"no class", "2", "2", "2", "1", "2026-01-01 13:05:00", "2026-01-01 13:10:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(summaryGroupShape(c.group).tab);
        SummaryTable table = Table(c.group, b);
        EXPECT_EQ(Shown(table, table.entries()), c.rows);
        // Every column has its text.
        size_t columns = 0;
        while (summaryGroupShape(c.group).columns[columns] != nullptr)
            ++columns;
        for (const SummaryEntry& e : table.entries())
            EXPECT_EQ(table.texts(e).size(), columns);
    }
}

TEST_F(SummaryDb, ASpanNarrowsInMemoryAndItsDistinctsComeFromTheServer)
{
    AddFixture();
    const SummaryBounds b = FixtureDay();
    // 12:15 to 13:14: intervals 49 to 52 of the day.
    const int64_t day = b.localFrom / b.width;
    const SummarySpan span{day + 49, day + 52};
    SummaryTable table = Table(SummaryGroup::Signatures, b);
    std::vector<SummaryEntry> shown = table.narrowed(span);
    EXPECT_EQ(Shown(table, shown),
              (std::vector<Texts>{{"WEB-IIS cmd.exe access", "attempted-recon", "2", "1", "\u2026", "\u2026", "\u2026",
                                   "2026-01-01 12:20:00", "2026-01-01 12:20:00"},
                                  {"ICMP PING", "", "3", "1", "\u2026", "\u2026", "\u2026", "2026-01-01 13:05:00",
                                   "2026-01-01 13:05:00"},
                                  {"unknown signature 99", "", "", "1", "\u2026", "\u2026", "\u2026",
                                   "2026-01-01 13:10:00", "2026-01-01 13:10:00"}}));
    const int64_t offset = b.from - b.localFrom;
    table.mergeDistincts(shown,
                         Run(summarySpanStatement(span.first * b.width + offset, (span.last + 1) * b.width + offset)));
    EXPECT_EQ(table.texts(shown[0]), (Texts{"WEB-IIS cmd.exe access", "attempted-recon", "2", "1", "1", "1", "1",
                                            "2026-01-01 12:20:00", "2026-01-01 12:20:00"}));

    // The sources over the same span: both forms of 192.168.1.1 are one.
    SummaryTable sources = Table(SummaryGroup::Sources, b);
    EXPECT_EQ(
        Shown(sources, sources.narrowed({day + 48, day + 48})),
        (std::vector<Texts>{{"192.168.1.1", "2", "\u2026", "\u2026", "2026-01-01 12:00:00", "2026-01-01 12:01:00"}}));
    // A span without alerts empties the list.
    EXPECT_TRUE(sources.narrowed({day + 80, day + 90}).empty());
}

TEST_F(SummaryDb, TimelineStacksByPriority)
{
    AddFixture();
    const SummaryBounds b = FixtureDay();
    // From its own statement, and the same from the signatures' table.
    SummaryTimeline timeline(b, Run(summaryTimelineStatement(b)));
    SummaryTimeline fromTable(b, Table(SummaryGroup::Signatures, b));
    ASSERT_EQ(timeline.intervals(), 96u);
    ASSERT_EQ(fromTable.intervals(), 96u);
    for (size_t i = 0; i < 96; ++i)
        EXPECT_EQ(timeline.at(i), fromTable.at(i)) << i;
    using C = SummaryTimeline::Counts;
    EXPECT_EQ(timeline.at(48), (C{0, 2, 0, 0}));
    EXPECT_EQ(timeline.at(49), (C{0, 1, 0, 0}));
    EXPECT_EQ(timeline.at(52), (C{0, 0, 1, 1})); // ICMP PING and the unknown signature
    EXPECT_EQ(timeline.at(56), (C{1, 0, 0, 0}));
    int64_t sum = 0;
    for (size_t i = 0; i < timeline.intervals(); ++i)
        sum += timeline.total(i);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(timeline.largest(), 2);
}

TEST_F(SummaryDb, BoundsOfEachRange)
{
    AddFixture();
    // Presets end now and reach back their length; All and open sides end at the alerts.
    struct Case {
        SummaryRange range;
        int64_t length;
        int64_t width;
    } presets[] = {{SummaryRange::LastHour, 3600, 60},
                   {SummaryRange::Last24Hours, 86400, 900},
                   {SummaryRange::Last7Days, 7 * 86400, 3600},
                   {SummaryRange::Last30Days, 30 * 86400, 86400}};
    const int64_t now = std::stoll(db.Value("SELECT floor(extract(epoch FROM now()))::int8"));
    for (const Case& c : presets) {
        auto bounds = Bounds({.range = c.range});
        ASSERT_TRUE(bounds) << summaryRangeName(c.range);
        EXPECT_NEAR(double(bounds->to - bounds->from), double(c.length + 1), 1.0);
        EXPECT_NEAR(double(bounds->to), double(now + 1), 5.0);
        EXPECT_EQ(bounds->width, c.width);
        EXPECT_EQ(bounds->to - bounds->from, bounds->localTo - bounds->localFrom); // UTC: the clocks agree
    }
    auto all = Bounds({.range = SummaryRange::All});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->from, 1767268800);   // 2026-01-01 12:00:00 UTC, the first alert
    EXPECT_EQ(all->to, 1767398400 + 1); // a second after the last, 2026-01-03 00:00:00
    EXPECT_EQ(all->width, 900);         // a day and a half: quarters of an hour
    auto from = Bounds(std::get<SummaryRangeSpec>(readSummaryRange(SummaryRange::All, "2026-01-01 14:00", "")));
    ASSERT_TRUE(from);
    EXPECT_EQ(from->from, 1767276000);
    EXPECT_EQ(from->to, all->to);

    // No alert: All has no range, and nothing fails.
    db.Reset();
    Rows rows = Run(summaryBoundsStatement({.range = SummaryRange::All}));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_FALSE(readSummaryBounds(rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3)));
}

TEST_F(SummaryDb, TimesAreTheSessionsWallClock)
{
    AddFixture();
    ASSERT_TRUE(db.Exec("SET TIME ZONE 'Etc/GMT-2'")); // two hours east of UTC
    auto spec = std::get<SummaryRangeSpec>(readSummaryRange(SummaryRange::All, "2026-01-01", "2026-01-02"));
    auto b = Bounds(spec);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->localFrom - b->from, 7200);
    // Midnight there is 22:00 UTC the day before: the last alert at 14:00 UTC is 16:00 there.
    SummaryTable sensors = Table(SummaryGroup::Sensors, *b);
    ASSERT_EQ(sensors.entries().size(), 2u);
    EXPECT_EQ(sensors.texts(sensors.entries()[1]).back(), "2026-01-01 16:00:00");
    // The first interval starts at local midnight.
    EXPECT_EQ(b->firstInterval() * b->width, b->localFrom);
}

// The Summary's statements ask for JIT compilation off; the session turns it off for that
// statement alone, whether it answers or fails, and the next statement has the connection's own.
TEST_F(SummaryDb, StatementsRunWithoutJitAndTheSessionKeepsItsOwn)
{
    AddFixture();
    const SummaryBounds b = FixtureDay();
    EXPECT_TRUE(summaryStatement(b).jitOff);
    EXPECT_TRUE(summarySpanStatement(b.from, b.to).jitOff);

    alerts::Session session;
    ASSERT_FALSE(session.open(nullptr, "snort").has_value());
    const Statement setting{"SELECT current_setting('jit')", {}};
    auto own = session.runStatement(setting);
    ASSERT_TRUE(std::holds_alternative<Rows>(own));
    const std::string ownValue = std::get<Rows>(own).text(0, 0);
    struct Case {
        const char* sql;
        bool answers;
    } cases[] = {{"SELECT current_setting('jit')", true}, {"SELECT 1 / (current_setting('jit') = 'on')::int", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto outcome = session.runStatement({c.sql, {}, true});
        ASSERT_EQ(std::holds_alternative<Rows>(outcome), c.answers);
        if (c.answers) {
            EXPECT_STREQ(std::get<Rows>(outcome).text(0, 0), "off");
        }
        auto after = session.runStatement(setting);
        ASSERT_TRUE(std::holds_alternative<Rows>(after));
        EXPECT_EQ(std::get<Rows>(after).text(0, 0), ownValue);
    }
    // The whole window's statement answers the same rows on this session as on a plain connection.
    auto rows = session.runStatement(summaryStatement(b));
    ASSERT_TRUE(std::holds_alternative<Rows>(rows));
    const SummaryTable viaSession = SummaryTable::read(SummaryGroup::Classes, std::get<Rows>(rows));
    const SummaryTable plain = Table(SummaryGroup::Classes, b);
    EXPECT_EQ(Shown(viaSession, viaSession.entries()), Shown(plain, plain.entries()));
}
