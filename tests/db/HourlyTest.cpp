// calculateHourly: the five hourly bars and the box label, from the real server.
#include "Form1Fixture.h"

using namespace form1test;

namespace {

// Copy of what one bar shows, taken under the window's lock so that a test can compare it
// afterwards. `value` is the alert count of the hour and `max` the total of all five bars, so the
// filled part is the hour's share.
struct Bar {
    std::string text;
    std::string trailing;
    rgb_color colour;
    float value;
    float max;
};

// The colours follow the share of the total: light blue below 10%, yellow from 10%, orange from
// 30%, red from 50%. BandEdges checks both sides of each border.
constexpr rgb_color kRed{255, 0, 0, 0};
constexpr rgb_color kOrange{255, 150, 0, 0};
constexpr rgb_color kYellow{255, 255, 0, 0};
constexpr rgb_color kLightBlue{119, 150, 255, 0};

class Hourly : public Form1Db {
protected:
    void SetUp() override
    {
        // The base has to run first: it creates and resets `db` and opens the window. The sensor
        // then added is the sid 1 that AddHour writes.
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
    }

    // `count` alerts within the hour that starts at `hour` ("2026-01-02 13:00").
    void AddHour(const std::string& hour, int count)
    {
        // generate_series(0, count - 1) yields `count` rows, and g is added to both the cid and
        // the time. At one millisecond apart, 3000 alerts span under three seconds and stay inside
        // their hour.
        ASSERT_TRUE(db->Exec("INSERT INTO event (sid, cid, signature, timestamp) SELECT 1, " +
                             std::to_string(fNextCid) + " + g, 1, '" + hour +
                             "'::timestamptz + g * interval '1 millisecond' FROM generate_series(0, " +
                             std::to_string(count - 1) + ") g"));
        // Moves past the cids just used, so that further calls in the same test do not repeat a
        // (sid, cid) pair.
        fNextCid += count;
    }

    // Seven hours, newest first: 13h (1 alert), 12h (2), 11h (3), 9h (4), 0h (5), and 23h (6),
    // 22h (7) of the day before.
    void AddSevenHours()
    {
        // Inserted oldest first, the reverse of the display order, with a different count for each
        // hour so that a bar in the wrong place shows. The hours skip 10h and cross midnight, so
        // "last 5 hours" means the five newest hours that have alerts, not five consecutive ones.
        AddHour("2026-01-01 22:00", 7);
        AddHour("2026-01-01 23:00", 6);
        AddHour("2026-01-02 00:00", 5);
        AddHour("2026-01-02 09:00", 4);
        AddHour("2026-01-02 11:00", 3);
        AddHour("2026-01-02 12:00", 2);
        AddHour("2026-01-02 13:00", 1);
    }

    std::string Load(OutputCapture& capture)
    {
        // The capture has to exist before this call, since calculateHourly writes its trace to
        // standard output as it runs. Callers that also check standard error pass their own
        // capture in.
        Run([&] { form->calculateHourly(); });
        capture.Stop();
        return capture.Out();
    }
    std::string Load()
    {
        OutputCapture capture;
        return Load(capture);
    }

    std::vector<Bar> Bars()
    {
        // All five bars are read in one locked call, so they belong to the same state. Index 0 is
        // sb1, the newest hour.
        return Run([&] {
            std::vector<Bar> bars;
            for (BStatusBar* b : {form->sb1, form->sb2, form->sb3, form->sb4, form->sb5})
                bars.push_back({b->Text(), b->TrailingText(), b->BarColor(), b->CurrentValue(), b->MaxValue()});
            return bars;
        });
    }
    std::string BoxLabel()
    {
        return Run([&] { return std::string(form->boxAlert->Label()); });
    }

    int64_t fNextCid = 1;
};

} // namespace

TEST_F(Hourly, SevenHoursShowTheFiveMostRecent)
{
    AddSevenHours();
    Connect();
    // The trace shows two passes: rows are read until the fifth, then the five counts are summed
    // as 1, 3, 6, 10, 15. The hours 23 and 22 of the day before never appear.
    EXPECT_EQ(Load(), "the hour is 13 ok\nalert text is 1 PM ok\ni is 0 j is 1 ok\n"
                      "the hour is 12 ok\nalert text is 12 PM ok\ni is 1 j is 1 ok\n"
                      "the hour is 11 ok\nalert text is 11 AM ok\ni is 2 j is 1 ok\n"
                      "the hour is 9 ok\nalert text is 9 AM ok\ni is 3 j is 1 ok\n"
                      "the hour is 0 ok\nalert text is 0 AM ok\ni is 4 j is 1 ok\n"
                      "We've reached 5 ok\n"
                      "We've exited out after 5 ok\n"
                      "item is 1 total is 1 ok\nitem is 2 total is 3 ok\nitem is 3 total is 6 ok\n"
                      "item is 4 total is 10 ok\nitem is 5 total is 15 ok\n"
                      "Total Alerts is 15 ok\n"
                      "Finished updating status ok\n");
    EXPECT_EQ(BoxLabel(), "15 Alerts (last 5 hours)");
    auto bars = Bars();
    // Shares are of the 15 alerts shown, not of all 28: 1/15 is 6.67%, 5/15 is 33.33%. The count
    // is padded to three places. Hour 13 reads "1 PM" and hour 0 reads "0 AM".
    struct Expect {
        const char* text;
        const char* trailing;
        rgb_color colour;
        float value;
    } expected[] = {
        {"1 PM", "(6.67%)   1", kLightBlue, 1}, {"12 PM", "(13.33%)   2", kYellow, 2},
        {"11 AM", "(20.00%)   3", kYellow, 3},  {"9 AM", "(26.67%)   4", kYellow, 4},
        {"0 AM", "(33.33%)   5", kOrange, 5},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("sb" + std::to_string(i + 1));
        EXPECT_EQ(bars[i].text, expected[i].text);
        EXPECT_EQ(bars[i].trailing, expected[i].trailing);
        EXPECT_EQ(bars[i].colour, expected[i].colour);
        EXPECT_EQ(bars[i].value, expected[i].value);
        EXPECT_EQ(bars[i].max, 15.0f);
    }
}

TEST_F(Hourly, FiveAndThreeRows)
{
    AddSevenHours();
    Connect();

    // The limit of the "Last" field applies to this query too.
    SetRows("5");
    std::string five = Load();
    EXPECT_NE(five.find("We've reached 5 ok\nWe've exited out after 5 ok\n"), std::string::npos) << five;
    // The first and last positions agree, so the line was printed exactly once.
    EXPECT_EQ(five.find("We've reached 5 ok"), five.rfind("We've reached 5 ok"));

    // Three rows: sb4 and sb5 get count 0 and keep the labels they had.
    SetRows("3");
    // Depends on the load before it, which left "9 AM" and "0 AM" on the last two bars. The total
    // is now 1 + 2 + 3 = 6, and the two missing hours add 0 to it.
    std::string three = Load();
    EXPECT_EQ(three.find("We've reached 5"), std::string::npos) << three;
    EXPECT_NE(three.find("i is 2 j is 1 ok\nWe've exited out after 5 ok\n"), std::string::npos) << three;
    EXPECT_NE(three.find("item is 0 total is 6 ok\nitem is 0 total is 6 ok\nTotal Alerts is 6 ok\n"), std::string::npos)
        << three;
    EXPECT_EQ(BoxLabel(), "6 Alerts (last 5 hours)");
    auto bars = Bars();
    for (int i : {3, 4}) {
        EXPECT_EQ(bars[i].value, 0.0f);
        EXPECT_EQ(bars[i].max, 6.0f);
        EXPECT_EQ(bars[i].colour, kLightBlue);
        EXPECT_EQ(bars[i].trailing, "(0.00%)   0");
    }
    EXPECT_EQ(bars[3].text, "9 AM");
    EXPECT_EQ(bars[4].text, "0 AM");
    EXPECT_EQ(bars[0].trailing, "(16.67%)   1");
}

TEST_F(Hourly, FirstLoadWithThreeRowsLeavesOtherLabelsEmpty)
{
    // The counts add up to 8, so the newest hour has 4/8 = 50.00%, the lowest share that is red.
    // No earlier load has labelled sb4 and sb5 in this window.
    AddHour("2026-01-02 10:00", 2);
    AddHour("2026-01-02 11:00", 2);
    AddHour("2026-01-02 12:00", 4);
    Connect();
    Load();
    auto bars = Bars();
    EXPECT_EQ(bars[0].text, "12 PM");
    EXPECT_EQ(bars[0].colour, kRed);
    EXPECT_EQ(bars[0].trailing, "(50.00%)   4");
    EXPECT_EQ(bars[3].text, "");
    EXPECT_EQ(bars[4].text, "");
    EXPECT_EQ(bars[4].trailing, "(0.00%)   0");
}

TEST_F(Hourly, NoRows)
{
    Connect();
    // The "reached 5" line is absent without a fifth row, and a total of zero has to print as
    // 0.00% although there is nothing to divide by.
    EXPECT_EQ(Load(), "We've exited out after 5 ok\n"
                      "item is 0 total is 0 ok\nitem is 0 total is 0 ok\nitem is 0 total is 0 ok\n"
                      "item is 0 total is 0 ok\nitem is 0 total is 0 ok\n"
                      "Total Alerts is 0 ok\nFinished updating status ok\n");
    EXPECT_EQ(BoxLabel(), "0 Alerts (last 5 hours)");
    for (const Bar& b : Bars()) {
        EXPECT_EQ(b.value, 0.0f);
        EXPECT_EQ(b.max, 0.0f);
        EXPECT_EQ(b.colour, kLightBlue);
        EXPECT_EQ(b.trailing, "(0.00%)   0");
    }
}

TEST_F(Hourly, BandEdges)
{
    // The counts of the first two cases add up to 10000, so each alert is 0.01%: 999 gives 9.99%
    // and 1000 gives 10.00%. `newestFirst` needs five entries even when fewer hours are filled, as
    // the loop below reads all five.
    struct Case {
        std::vector<int> counts; // oldest hour first
        std::vector<std::pair<std::string, rgb_color>> newestFirst;
    } cases[] = {
        {{2002, 3000, 2999, 1000, 999},
         {{"(9.99%) 999", kLightBlue},
          {"(10.00%) 1000", kYellow},
          {"(29.99%) 2999", kYellow},
          {"(30.00%) 3000", kOrange},
          {"(20.02%) 2002", kYellow}}},
        {{1, 5000, 4999},
         {{"(49.99%) 4999", kOrange},
          {"(50.00%) 5000", kRed},
          {"(0.01%)   1", kLightBlue},
          {"(0.00%)   0", kLightBlue},
          {"(0.00%)   0", kLightBlue}}},
        {{250},
         {{"(100.00%) 250", kRed},
          {"(0.00%)   0", kLightBlue},
          {"(0.00%)   0", kLightBlue},
          {"(0.00%)   0", kLightBlue},
          {"(0.00%)   0", kLightBlue}}},
    };
    Connect();
    for (const Case& c : cases) {
        // All cases share one window, so only the alerts are cleared. Bars filled by one case have
        // to fall back to zero when the next has fewer hours.
        ASSERT_TRUE(db->Exec("TRUNCATE event"));
        for (size_t i = 0; i < c.counts.size(); ++i)
            AddHour("2026-01-02 0" + std::to_string(i) + ":00", c.counts[i]);
        Load();
        auto bars = Bars();
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(c.newestFirst[i].first);
            EXPECT_EQ(bars[i].trailing, c.newestFirst[i].first);
            EXPECT_EQ(bars[i].colour, c.newestFirst[i].second);
        }
    }
    // The single hour holding all alerts fills its bar.
    auto bars = Bars();
    // Relies on the {250} case being the last in the table.
    EXPECT_EQ(bars[0].value, 250.0f);
    EXPECT_EQ(bars[0].max, 250.0f);
}

TEST_F(Hourly, FailureLeavesBarsAndLabelAsTheyWere)
{
    AddSevenHours();
    Connect();
    Load();
    auto before = Bars();
    std::string label = BoxLabel();

    // Compares with the state saved after the good load; it is called after each failure, so the
    // second check also covers what the first failure left behind.
    auto same = [&] {
        auto after = Bars();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(after[i].text, before[i].text);
            EXPECT_EQ(after[i].trailing, before[i].trailing);
            EXPECT_EQ(after[i].value, before[i].value);
            EXPECT_EQ(after[i].max, before[i].max);
        }
        EXPECT_EQ(BoxLabel(), label);
    };

    // A row limit that is not valid: nothing is sent.
    SetRows("abc");
    OutputCapture refused;
    EXPECT_EQ(Load(refused), "The message was PGRES_FATAL_ERROR ok\n");
    EXPECT_EQ(refused.Err(), "SELECT command failed\n");
    EXPECT_EQ(Status(), "PGRES_FATAL_ERROR");
    same();

    // A query the server rejects.
    SetRows("100");
    // The row limit is valid again, so this failure comes from the server: the table that the
    // query names is gone. The trace and the error text are the same as for the refused limit.
    ASSERT_TRUE(db->Exec("ALTER TABLE event RENAME TO event_away"));
    OutputCapture rejected;
    EXPECT_EQ(Load(rejected), "The message was PGRES_FATAL_ERROR ok\n");
    EXPECT_EQ(rejected.Err(), "SELECT command failed\n");
    same();
}
