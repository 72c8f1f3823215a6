// The console's model: time stamp order, what a Refresh must do after which change, and steps that
// merge new rows into the alert list, the counts of the sources and the hours.
#include "ConsoleModel.h"

#include <gtest/gtest.h>

#include <climits>

using namespace alerts;

namespace {

using Texts = std::vector<std::vector<std::optional<std::string>>>;

// An alert row of the list: sensor, event, type, time stamp (the other fields do not matter here).
std::vector<std::optional<std::string>> alert(int sid, int cid, const char* type, const char* time)
{
    // Nine texts, as many as Rows::fromTexts(9, ...) is told below, with the time stamp last. Only
    // the key and the time stamp decide where a row stands in the list.
    return {std::to_string(sid), std::to_string(cid), "sig", type, "1", "2", "3", "4", time};
}

// Gives each sensor the same number in its first two marks and 0 in the other three, and each
// table its own file name and no updates or deletes. The tests change single entries by index, so
// the order of the table names matters: 0 is event, 2 iphdr, 4 signature.sig_id and 6 udphdr.
DatabaseMarks marks(std::vector<std::pair<int32_t, int64_t>> sensors, int64_t inserted = 10)
{
    DatabaseMarks m;
    for (auto [sid, highest] : sensors)
        m.sensors.push_back({sid, {highest, highest, 0, 0, 0}});
    for (const char* t : {"event", "icmphdr", "iphdr", "signature", "signature.sig_id", "tcphdr", "udphdr"})
        m.tables.push_back({t, std::string("file-") + t, inserted, 0, 0});
    return m;
}

// The listed rows as sensor and event pairs in list order, so that one comparison checks both
// content and order.
std::vector<std::pair<int32_t, int64_t>> keys(const ConsoleModel& model)
{
    std::vector<std::pair<int32_t, int64_t>> out;
    for (const auto& r : model.list())
        out.emplace_back(r.sensor, r.event);
    return out;
}

const ProtocolSet kTcpUdp{.tcp = true, .udp = true};

} // namespace

TEST(ConsoleModel, TimestampOrderReadsTheIsoStyleOnly)
{
    const int64_t base = timestampOrder("2026-01-02 10:00:00+00").value();
    // 2026-01-02 is day 20455 after 1970-01-01, and 10:00 is 36000 seconds into it; the result is
    // in microseconds UTC.
    EXPECT_EQ(base, (int64_t(20455) * 86400 + 36000) * 1000000);
    struct Case {
        const char* text;
        std::optional<int64_t> offset; // from base, microseconds
    } cases[] = {
        {"2026-01-02 10:00:00.25+00", 250000},
        {"2026-01-02 10:00:00.000001+00", 1},
        {"2026-01-02 11:00:00+01", 0},
        {"2026-01-02 05:30:00-04:30", 0},
        {"2026-01-02 10:00:30+00:00:30", 0},
        {"2026-01-02 09:59:59.999999+00", -1},
        {"2026-01-02 10:00:00", std::nullopt},
        {"2026-01-02T10:00:00+00", std::nullopt},
        {"Fri Jan 02 10:00:00 2026 UTC", std::nullopt},
        {"2026-01-02 10:00:00.1234567+00", std::nullopt},
        {"2026-01-02 10:00:00.+00", std::nullopt},
        {"0044-03-15 10:00:00+00 BC", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = timestampOrder(c.text);
        if (c.offset)
            EXPECT_EQ(got, base + *c.offset) << c.text;
        else
            EXPECT_EQ(got, std::nullopt) << c.text;
    }
    // The infinities take the two ends of the range and so sort beyond all finite times.
    // dateOrder, below, has no value for them.
    EXPECT_EQ(timestampOrder("infinity"), INT64_MAX);
    EXPECT_EQ(timestampOrder("-infinity"), INT64_MIN);
    EXPECT_EQ(dateOrder("1970-01-01"), 0);
    // 10957 days to 2000-01-01, then 31 and 29: the year 2000 has a leap day.
    EXPECT_EQ(dateOrder("2000-03-01"), 11017);
    EXPECT_EQ(dateOrder("2000-13-01"), std::nullopt);
    EXPECT_EQ(dateOrder("infinity"), std::nullopt);
}

TEST(ConsoleModel, DecidesFullUnchangedOrStep)
{
    ConsoleModel model;
    const auto base = marks({{1, 100}, {2, 50}});
    EXPECT_EQ(model.decide(base, kTcpUdp, 10), ConsoleModel::Decision::Full) << "nothing loaded";
    // An empty console loads as well. The marks, the boxes and the limit given here are what
    // decide() compares with from now on.
    ASSERT_TRUE(
        model.load({}, Rows::fromTexts(2, {}), Rows::fromTexts(3, {}), Rows::fromTexts(3, {}), base, kTcpUdp, 10));

    struct Case {
        const char* what;
        std::function<void(DatabaseMarks&)> change;
        ConsoleModel::Decision want;
    } cases[] = {
        {"nothing", [](DatabaseMarks&) {}, ConsoleModel::Decision::Unchanged},
        {"new events", [](DatabaseMarks& m) { m.sensors[0].highest[0] = 120; }, ConsoleModel::Decision::Step},
        {"a header row", [](DatabaseMarks& m) { m.sensors[1].highest[2] = 50; }, ConsoleModel::Decision::Step},
        {"rows inserted", [](DatabaseMarks& m) { m.tables[2].inserted = 11; }, ConsoleModel::Decision::Step},
        {"a new sensor",
         [](DatabaseMarks& m) {
             m.sensors.push_back({3, {1, 0, 0, 0, 0}});
         },
         ConsoleModel::Decision::Step},
        {"a sensor gone", [](DatabaseMarks& m) { m.sensors.erase(m.sensors.begin()); }, ConsoleModel::Decision::Full},
        {"numbers back", [](DatabaseMarks& m) { m.sensors[0].highest[0] = 99; }, ConsoleModel::Decision::Full},
        {"a header gone", [](DatabaseMarks& m) { m.sensors[0].highest[1] = 98; }, ConsoleModel::Decision::Full},
        {"rows deleted", [](DatabaseMarks& m) { m.tables[0].deleted = 1; }, ConsoleModel::Decision::Full},
        {"rows updated", [](DatabaseMarks& m) { m.tables[6].updated = 1; }, ConsoleModel::Decision::Full},
        {"truncated", [](DatabaseMarks& m) { m.tables[2].file = "new"; }, ConsoleModel::Decision::Full},
        {"counts reset", [](DatabaseMarks& m) { m.tables[0].inserted = 0; }, ConsoleModel::Decision::Full},
        {"a signature", [](DatabaseMarks& m) { m.tables[4].file = "2"; }, ConsoleModel::Decision::Full},
        {"a table less", [](DatabaseMarks& m) { m.tables.pop_back(); }, ConsoleModel::Decision::Full},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy of the marks, and decide() has to leave the model as
        // loaded, or a case would depend on those before it.
        DatabaseMarks now = base;
        c.change(now);
        EXPECT_EQ(model.decide(now, kTcpUdp, 10), c.want) << c.what;
    }
    // The marks are unchanged here, so only the limit, and in the next line the protocol boxes,
    // can force the full load.
    EXPECT_EQ(model.decide(base, kTcpUdp, 11), ConsoleModel::Decision::Full) << "another Last";
    EXPECT_EQ(model.decide(base, {.tcp = true}, 10), ConsoleModel::Decision::Full) << "other boxes";

    // A step reads every sensor from its margin on, a new one from its first event.
    DatabaseMarks now = base;
    now.sensors.push_back({3, {7, 0, 0, 0, 0}});
    auto ranges = model.ranges(now);
    ASSERT_EQ(ranges.size(), 3u);
    // Sensor 1 has no new events, yet its range still starts kMargin before the highest number, so
    // that a row which came late for a known event is read. The new sensor has no lower end at
    // all.
    EXPECT_EQ(ranges[0].after, 100 - ConsoleModel::kMargin);
    EXPECT_EQ(ranges[0].upTo, 100);
    EXPECT_EQ(ranges[2].after, std::nullopt);
    EXPECT_EQ(ranges[2].upTo, 7);
}

TEST(ConsoleModel, StepKeepsTheNewestRowsOnce)
{
    ConsoleModel model;
    const Rows rows = Rows::fromTexts(
        9, {alert(1, 5, "TCP", "2026-01-02 10:05:00+00"), alert(2, 9, "UDP", "2026-01-02 10:04:00+00"),
            alert(1, 4, "TCP", "2026-01-02 10:04:00+00"), alert(1, 3, "TCP", "2026-01-02 10:03:00+00")});
    std::vector<ConsoleModel::ListRow> list;
    for (int r = 0; r < rows.count(); ++r) {
        const char* values[kAlertRowFields];
        rows.texts(r, values);
        // listRow() gives an optional that is dereferenced unchecked, so the fixture's time stamps
        // have to be readable ones.
        list.push_back(*ConsoleModel::listRow(values));
    }
    // Rows out of order do not load.
    std::vector<ConsoleModel::ListRow> swapped = list;
    // The two swapped rows share 10:04:00, so only the tie rule is broken: sensor 2 belongs before
    // sensor 1. The refused load does not hinder the correct one after it.
    std::swap(swapped[1], swapped[2]);
    EXPECT_FALSE(model.load(swapped, Rows::fromTexts(2, {}), Rows::fromTexts(3, {}), Rows::fromTexts(3, {}),
                            marks({{1, 5}, {2, 9}}), kTcpUdp, 4));
    ASSERT_TRUE(model.load(list, Rows::fromTexts(2, {}), Rows::fromTexts(3, {}), Rows::fromTexts(3, {}),
                           marks({{1, 5}, {2, 9}}), kTcpUdp, 4));

    // New rows above, between and below; one already listed (from the margin); one of the same
    // event under another type label.
    const Rows stepped = Rows::fromTexts(
        9, {alert(1, 7, "TCP", "2026-01-02 10:07:00+00"), alert(1, 5, "TCP", "2026-01-02 10:05:00+00"),
            alert(2, 10, "UDP", "2026-01-02 10:04:00+00"), alert(1, 6, "TCP", "2026-01-02 10:00:00+00")});
    auto change = model.step(stepped, Rows::fromTexts(3, {}), Rows::fromTexts(4, {}), marks({{1, 7}, {2, 10}}));
    ASSERT_TRUE(change);
    // Equal time stamps: the higher sensor, then the higher event, first.
    EXPECT_EQ(keys(model), (std::vector<std::pair<int32_t, int64_t>>{{1, 7}, {1, 5}, {2, 10}, {2, 9}}));
    // Each pair holds the first and the last index of a run of new rows, both included and counted
    // in the new list: the rows at 0 and at 2.
    EXPECT_EQ(change->added, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2, 2}}));
    EXPECT_EQ(change->dropped, 2);

    // A row older than all is not listed; nothing changes.
    change = model.step(Rows::fromTexts(9, {alert(1, 8, "TCP", "2026-01-01 00:00:00+00")}), Rows::fromTexts(3, {}),
                        Rows::fromTexts(4, {}), marks({{1, 8}, {2, 10}}));
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->added.empty());
    EXPECT_EQ(change->dropped, 0);

    // A time stamp of another style ends the model: the next Refresh is a full one.
    EXPECT_FALSE(model.step(Rows::fromTexts(9, {alert(1, 9, "TCP", "Fri Jan 02 10:00:00 2026")}),
                            Rows::fromTexts(3, {}), Rows::fromTexts(4, {}), marks({{1, 9}, {2, 10}})));
    EXPECT_FALSE(model.loaded());
}

TEST(ConsoleModel, CountsEachEventAndHeaderOnceAcrossTheMargin)
{
    ConsoleModel model;
    // Sources 10 (3 alerts), 20 (3), the null address (3), 30 (1); event 2 of sensor 1 had no IP
    // header yet when the window loaded.
    const Rows top = Rows::fromTexts(2, {{"10", "3"}, {"20", "3"}, {std::nullopt, "3"}, {"30", "1"}});
    const Rows hours = Rows::fromTexts(3, {{"10", "4", "2026-01-02"}, {"9", "6", "2026-01-02"}});
    // Sensor, event and whether the event had its IP header. The flag lets a step count the source
    // of event 2 later without counting its hour again.
    const Rows recent = Rows::fromTexts(3, {{"1", "1", "t"}, {"1", "2", "f"}, {"1", "3", "t"}});
    ASSERT_TRUE(model.load({}, top, hours, recent, marks({{1, 3}}), kTcpUdp, 3));
    auto shown = model.top();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].source, "10");
    EXPECT_EQ(shown[1].source, "20");
    EXPECT_EQ(shown[2].source, "") << "the null address after the others of its count";

    // The step reads the margin again: events 1 to 3 are known; event 2's header came; event 4 is
    // new, in a new hour; event 5 is new in hour 9.
    const Rows stepTop = Rows::fromTexts(
        3, {{"1", "1", "10"}, {"1", "2", "30"}, {"1", "3", "20"}, {"1", "4", "30"}, {"1", "5", "30"}});
    // Event 2 was already counted in its hour, so hour 10 stays at 4. Event 4 opens hour 11 with
    // 1, and event 5 takes hour 9 from 6 to 7.
    const Rows stepHours = Rows::fromTexts(4, {{"1", "1", "10", "2026-01-02"},
                                               {"1", "2", "10", "2026-01-02"},
                                               {"1", "3", "9", "2026-01-02"},
                                               {"1", "4", "11", "2026-01-02"},
                                               {"1", "5", "9", "2026-01-02"}});
    ASSERT_TRUE(model.step(Rows::fromTexts(9, {}), stepTop, stepHours, marks({{1, 5}})));
    shown = model.top();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].source, "30");
    EXPECT_EQ(shown[0].count, 4);
    EXPECT_EQ(shown[1].source, "10");
    EXPECT_EQ(shown[1].count, 3);
    ASSERT_EQ(model.hours().size(), 3u);
    // Hours of a day are ordered as numbers: compared as texts, "9" would come before "11" and
    // "10".
    EXPECT_EQ(model.hours()[0].hour, "11");
    EXPECT_EQ(model.hours()[0].count, 1);
    EXPECT_EQ(model.hours()[1].count, 4);
    EXPECT_EQ(model.hours()[2].count, 7);

    // The same step again changes nothing.
    ASSERT_TRUE(model.step(Rows::fromTexts(9, {}), stepTop, stepHours, marks({{1, 5}})));
    EXPECT_EQ(model.top()[0].count, 4);
    EXPECT_EQ(model.hours()[2].count, 7);
}

TEST(ConsoleModel, KeepsAtMostLastAndFiveHours)
{
    // The limit can be below, at or above the five hours shown at most, and 0 shows none.
    for (int32_t limit : {0, 2, 5, 100}) {
        ConsoleModel model;
        ASSERT_TRUE(model.load({}, Rows::fromTexts(2, {}), Rows::fromTexts(3, {}), Rows::fromTexts(3, {}), marks({}),
                               kTcpUdp, limit));
        // Eight events in eight hours, the odd hours on January 2 and the even ones on January 1.
        // The date has to count before the hour, so hour 1 of the second day comes before hour 6
        // of the first.
        Texts hours;
        for (int h = 0; h < 8; ++h)
            hours.push_back({"1", std::to_string(h + 1), std::to_string(h), "2026-01-0" + std::to_string(1 + h % 2)});
        ASSERT_TRUE(
            model.step(Rows::fromTexts(9, {}), Rows::fromTexts(3, {}), Rows::fromTexts(4, hours), marks({{1, 8}})));
        const size_t want = size_t(std::min(limit, 5));
        ASSERT_EQ(model.hours().size(), want) << limit;
        // Newest first: the second day's hours 7, 5, 3, 1, then the first day's 6.
        const char* order[] = {"7", "5", "3", "1", "6"};
        for (size_t i = 0; i < want; ++i)
            EXPECT_EQ(model.hours()[i].hour, order[i]) << limit << " " << i;
    }
}
