// Live under a real X server: Ctrl+L turns it on (the status line says so); alerts that another
// client adds appear without a click; a selected row stays where it is on screen while new rows
// arrive above it; the line under the list counts them and clears when the list is back at its
// top; Ctrl+L turns Live off.
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace L = e2e::layout;

namespace {

// The line under the alert list, in window coordinates.
constexpr Rect kNewAlertsLine{185, 540, 500, 556};
// The alert list's rows without its scroll bar.
constexpr Rect kListRows{187, 110, 740, 505};

// Alerts of sensor 1 from event number `first` on, TCP, newer than the fixture's, one second apart.
std::string NewAlerts(int first, int count)
{
    const std::string range = "generate_series(" + std::to_string(first) + ", " + std::to_string(first + count - 1) +
                              ")";
    return "INSERT INTO event (sid, cid, signature, timestamp) SELECT 1, g, 1, timestamptz '2026-12-02 08:00:00+00' + "
           "g * interval '1 second' FROM " +
           range +
           " g;\n"
           "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto) SELECT 1, g, 3232235876, 167772161, 6 FROM " +
           range +
           " g;\n"
           "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags) SELECT 1, g, 4000, 443, 2 FROM " +
           range + " g;";
}

class Live : public ::testing::Test {
protected:
    Live() : x(1280, 1024) {}
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
        // 60 alerts over two hours: more TCP rows than the list shows at once.
        ASSERT_TRUE(db.Exec(AlertFixture({40, 30})));
    }
    XServer x;
    PrivateServer db;
};

} // namespace

TEST_F(Live, NewAlertsAppearWithoutAClickAndTheRowReadStaysPut)
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    const std::string shots = ArtifactDir() + "/live-";

    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok", 20s));
    size_t mark = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was", 20s, mark));
    const Image loaded = x.Settled(app.Area({0, 0, 786, 607}), 10s);

    // Ctrl+L: Live on, said in the status line.
    x.Key("ctrl+l");
    ASSERT_TRUE(x.WaitForChange(loaded, app.Area(L::kStatusLine), 10s, 20)) << "the status line did not change";
    const Image on = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "1-on.png");

    // Another client adds alerts: a step reads them (its statements name the event numbers read)
    // and the list shows them, with no click.
    mark = p.Mark(Process::Out);
    ASSERT_TRUE(db.Exec(NewAlerts(1000, 2)));
    ASSERT_TRUE(p.WaitFor(Process::Out, "AND event.cid <= 1001", 30s, mark)) << p.Text(Process::Out).substr(mark);
    ASSERT_TRUE(x.WaitForChange(on, app.Area(kListRows), 10s, 50)) << "the new rows did not show";
    const Image arrived = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "2-arrived.png");
    // At the top of the list the rows just come: no "new alerts" line.
    EXPECT_EQ(CountDifferent(on, arrived, app.Area(kNewAlertsLine)), 0);

    // Select the fifth row, then more alerts come above it: everything in view stays as it was.
    app.Click(400, kListRows.top + 4 * 20 + 10);
    const Image selected = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    ASSERT_GT(CountDifferent(arrived, selected, app.Area(kListRows)), 100) << "the click selected no row";
    mark = p.Mark(Process::Out);
    ASSERT_TRUE(db.Exec(NewAlerts(1002, 3)));
    ASSERT_TRUE(p.WaitFor(Process::Out, "AND event.cid <= 1004", 30s, mark));
    ASSERT_TRUE(x.WaitForChange(selected, app.Area(kNewAlertsLine), 10s, 20)) << "no new-alerts line";
    const Image kept = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "3-kept.png");
    EXPECT_EQ(CountDifferent(selected, kept, app.Area(kListRows)), 0) << "the rows in view moved";

    // Back at the top (Home moves the selection to the first row): the line clears.
    x.Key("Home");
    ASSERT_TRUE(x.WaitForChange(kept, app.Area(kListRows), 10s, 50));
    const Image top = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "4-top.png");
    EXPECT_EQ(CountDifferent(on, top, app.Area(kNewAlertsLine)), 0) << "the new-alerts line did not clear";

    // Ctrl+L again: Live off, said in the status line.
    x.Key("ctrl+l");
    ASSERT_TRUE(x.WaitForChange(top, app.Area(L::kStatusLine), 10s, 20));
    x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "5-off.png");
}
