// topDetections / AddCLVItems: source addresses with the most alerts.
#include "DemoItem.h"
#include "Form1Fixture.h"

using namespace form1test;

namespace {

// Fills the database with alerts from chosen sources and checks the rows that topDetections puts
// into the list, along with the status text and the printed output. A test adds its alerts, calls
// Connect, sets the row limit if it matters, and then calls Load, which returns the list as text.
class TopDetections : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
        ASSERT_TRUE(db->AddSensor(2));
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name) VALUES (1, 'sig')"));
    }

    // Alerts from one source: sensor 1, event numbers from `first` on.
    void AddFrom(int64_t source, int count, int64_t first, int sid = 1)
    {
        // Event numbers must not overlap within a sensor, as (sid, cid) is the primary key: 7
        // alerts from 100 on take 100 to 106.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(db->AddAlert({.sid = sid, .cid = first + i, .ipSrc = source}));
    }

    Rows Load(OutputCapture& capture)
    {
        // The list is emptied first so that a second Load in one test does not see the rows of the
        // first.
        Run([&] {
            EmptyList(form->clvTop);
            form->topDetections();
        });
        capture.Stop();
        return Top();
    }
    Rows Load()
    {
        OutputCapture capture;
        return Load(capture);
    }
};

} // namespace

TEST_F(TopDetections, LargestCountFirstWithinTheLimit)
{
    AddFrom(3232235777, 12, 1); // 192.168.1.1
    AddFrom(167772161, 7, 100); // 10.0.0.1
    AddFrom(167772162, 7, 200); // 10.0.0.2
    Connect();
    SetRows("2");
    OutputCapture capture;
    Rows rows = Load(capture);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"192.168.1.1", "12"}));
    EXPECT_EQ(rows[1][1], "7");
    // Two sources tie at 7 and the limit leaves room for one, so either may appear.
    EXPECT_TRUE(rows[1][0] == "10.0.0.1" || rows[1][0] == "10.0.0.2") << rows[1][0];
    EXPECT_EQ(capture.Out(), "") << "nothing is printed on success";
    EXPECT_EQ(capture.Err(), "");
    EXPECT_EQ(Status(), "Compiling SQL for Top Detections");
    auto* item = Run([&] { return dynamic_cast<DemoItem*>(form->clvTop->ItemAt(0)); });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Run([&] { return item->MinHeight(); }), 20.0f);

    SetRows("100");
    EXPECT_EQ(Load().size(), 3u);
}

TEST_F(TopDetections, TwoSensorsSharingEventNumbersCountEachAlertOnce)
{
    // Both sensors recorded events 1 to 5, from different sources.
    AddFrom(3232235777, 5, 1, 1);
    // Joining on the event number alone would pair alerts across sensors and give 11 and 10
    // instead of 6 and 5.
    AddFrom(167772161, 5, 1, 2);
    AddFrom(167772161, 1, 6, 2);
    Connect();
    EXPECT_EQ(Load(), (Rows{{"10.0.0.1", "6"}, {"192.168.1.1", "5"}}));
}

TEST_F(TopDetections, NullSourceGroupsAsZeroAddress)
{
    ASSERT_TRUE(db->Exec("ALTER TABLE iphdr ALTER COLUMN ip_src DROP NOT NULL"));
    AddFrom(167772161, 1, 1);
    for (int cid = 10; cid < 13; ++cid) {
        ASSERT_TRUE(db->AddAlert({.cid = cid}));
        ASSERT_TRUE(db->Exec("UPDATE iphdr SET ip_src = NULL WHERE cid = " + std::to_string(cid)));
    }
    Connect();
    // GROUP BY puts the three NULLs into one group.
    EXPECT_EQ(Load(), (Rows{{"0.0.0.0", "3"}, {"10.0.0.1", "1"}}));
}

TEST_F(TopDetections, EmptyTableAndRefusedLimit)
{
    Connect();
    OutputCapture empty;
    EXPECT_EQ(Load(empty), Rows{});
    EXPECT_EQ(empty.Err(), "");
    EXPECT_EQ(empty.Out(), "");

    AddFrom(167772161, 1, 1);
    // "1 2" is not a valid limit, so the server refuses the query. The alert added before shows
    // that the list is empty for that reason, not for lack of data.
    SetRows("1 2");
    OutputCapture refused;
    EXPECT_EQ(Load(refused), Rows{});
    EXPECT_EQ(refused.Err(), "SELECT command failed\n");
    EXPECT_EQ(refused.Out(), "The message was PGRES_FATAL_ERROR ok\n");
    EXPECT_EQ(Status(), "PGRES_FATAL_ERROR");
}
