// The loaders' row-by-row reading on the real server: a load that fails part-way
// or runs out of memory is a failed load that leaves the list as it was, and the
// status line naming a query is on screen while that query waits.
#include "Form1Fixture.h"

#include "DemoItem.h"
#include "LoaderQuery.h"

#include <Window.h>

#include <chrono>
#include <thread>

using namespace form1test;

namespace {

class LoadRows : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1));
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name) VALUES (1, 'probe')"));
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(db->AddAlert(
                {.cid = i, .ipSrc = 167772160 + i, .timestamp = "2026-01-02 1" + std::to_string(i) + ":00:00+00"}));
    }
    void TearDown() override
    {
        Run([] { gLoaderRowBudget = SIZE_MAX; });
        Form1Db::TearDown();
    }

    // Runs `sql` through loadRows into the top list, each row its first field and "x".
    bool Load(const std::string& sql)
    {
        return Run([&] {
            return loadRows(conn, sql, form->tvStatus, form->clvTop, [](const alerts::Rows& result) {
                return new DemoItem(0, false, false, result.text(0, 0), "x");
            });
        });
    }
};

} // namespace

TEST_F(LoadRows, FailurePartWayLeavesTheListAsItWas)
{
    Connect();
    ASSERT_TRUE(Load("SELECT 'kept'"));
    ASSERT_EQ(Top(), (Rows{{"kept", "x"}}));

    // Two rows arrive before the server gives up on the third.
    OutputCapture merged(OutputCapture::Merged);
    EXPECT_FALSE(Load("SELECT (1 / (3 - g))::text FROM generate_series(1, 5) g"));
    merged.Stop();
    EXPECT_EQ(merged.All(), "SELECT command failed\nThe message was PGRES_FATAL_ERROR ok\n");
    EXPECT_EQ(Status(), "PGRES_FATAL_ERROR");
    EXPECT_EQ(Top(), (Rows{{"kept", "x"}}));

    // The connection is ready for the next query.
    EXPECT_TRUE(Load("SELECT 'next'"));
    EXPECT_EQ(Top(), (Rows{{"kept", "x"}, {"next", "x"}}));
}

TEST_F(LoadRows, RunningOutOfMemoryIsAFailedLoad)
{
    Connect();
    SetBoxes(true, true, true, true);
    SetRows("100");
    // Memory runs out after every budget from none to all but the last row: the
    // list ends empty, the window reports the failure and goes on.
    for (size_t budget : {size_t(0), size_t(1), size_t(4)}) {
        SCOPED_TRACE(budget);
        Run([&] { gLoaderRowBudget = budget; });
        OutputCapture merged(OutputCapture::Merged);
        Run([&] { form->AddBigCLVItems(form->clvAlerts); });
        merged.Stop();
        // The query's trace line, then the report.
        const std::string out = merged.All();
        EXPECT_TRUE(out.starts_with("The SQL was ((SELECT")) << out;
        EXPECT_TRUE(out.ends_with(" LIMIT 100 ok\nSELECT command failed\nThe message was PGRES_FATAL_ERROR ok\n"))
            << out;
        EXPECT_EQ(Status(), "PGRES_FATAL_ERROR");
        EXPECT_TRUE(Alerts().empty());
        EXPECT_TRUE(kit::headless::WaitIdle(form));
    }
    // Enough memory again: the same session loads every row.
    Run([] { gLoaderRowBudget = SIZE_MAX; });
    Refresh();
    EXPECT_EQ(Alerts().size(), 10u); // each alert as TCP and, its signature without a class, as RAW
    EXPECT_EQ(Top().size(), 5u);
    EXPECT_EQ(Status(), "Ready.");
}

TEST_F(LoadRows, StatusLineIsOnScreenWhileItsQueryWaits)
{
    Connect();
    ASSERT_TRUE(kit::headless::WaitIdle(form));
    const BRect area = Run([&] { return form->tvStatus->ConvertToWindow(form->tvStatus->Bounds()); });

    // Another session holds the event table, so the first query of a Refresh waits.
    ASSERT_TRUE(db->Exec("BEGIN"));
    ASSERT_TRUE(db->Exec("LOCK TABLE event IN ACCESS EXCLUSIVE MODE"));
    const int64 framesBefore = kit::headless::FrameCount(form);
    std::thread refresh([&] { Refresh(); });
    // Wait for the window's backend to wait on the lock.
    bool waiting = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !waiting && std::chrono::steady_clock::now() < end;) {
        waiting = db->Value("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'event'::regclass") == "1";
        if (!waiting)
            std::this_thread::yield();
    }
    std::vector<rgb_color> seen;
    for (int32 y = int32(area.top); y <= int32(area.bottom); ++y)
        for (int32 x = int32(area.left); x <= int32(area.right); ++x)
            seen.push_back(kit::headless::Pixel(form, x, y));
    const int64 framesWhileWaiting = kit::headless::FrameCount(form);
    ASSERT_TRUE(db->Exec("COMMIT"));
    refresh.join();
    ASSERT_TRUE(waiting) << "the Refresh never waited on the lock";
    EXPECT_GT(framesWhileWaiting, framesBefore);

    // The same area showing the status text on its own.
    Run([&] { form->tvStatus->SetText("Compiling SQL for Top Detections"); });
    ASSERT_TRUE(kit::headless::WaitIdle(form));
    size_t differing = 0, index = 0;
    for (int32 y = int32(area.top); y <= int32(area.bottom); ++y)
        for (int32 x = int32(area.left); x <= int32(area.right); ++x) {
            const rgb_color expected = kit::headless::Pixel(form, x, y);
            const rgb_color& got = seen[index++];
            differing += got.red != expected.red || got.green != expected.green || got.blue != expected.blue;
        }
    EXPECT_EQ(differing, 0u) << "the frame handed over while the query waited did not show its status line";
}
