// One journey through the program as a user makes it, under a real X server:
// Refresh before Connect, Connect, Refresh with the bars and lists filling,
// other protocols, no protocol, a smaller row limit, About, Preferences and
// Quit from the menu. Checked through standard output and standard error and
// through pixel probes of screenshots. The same journey runs at display scale 2,
// on a screen large enough for the doubled window.
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace L = e2e::layout;

namespace {

constexpr Image::Pixel kRed{255, 0, 0};
constexpr Image::Pixel kOrange{255, 150, 0};
constexpr Image::Pixel kYellow{255, 255, 0};
constexpr Image::Pixel kLightBlue{119, 150, 255};

// The longest run of colour c on any row of the bar: its filled width.
int FilledWidth(const Image& img, Rect bar, Image::Pixel c)
{
    int best = 0;
    for (int y = bar.top; y <= bar.bottom; ++y)
        best = std::max(best, RunLength(img, y, bar.left, bar.right, c));
    return best;
}

class Journey : public ::testing::Test {
protected:
    explicit Journey(int scale = 1) : scale(scale), x(1280 * scale, 1024 * scale) {}
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
        // Newest hour first: 50, 30, 12, 5 and 3 alerts (total 100), then an older hour.
        ASSERT_TRUE(db.Exec(AlertFixture({50, 30, 12, 5, 3, 9})));
    }
    void UserSession();

    int scale;
    XServer x;
    PrivateServer db;
};

class JourneyAtScale2 : public Journey {
protected:
    JourneyAtScale2() : Journey(2) {}
};

TEST_F(Journey, AUserSession) { UserSession(); }

TEST_F(JourneyAtScale2, AUserSession) { UserSession(); }

void Journey::UserSession()
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    if (scale != 1)
        env["BRISVANE_SCALE"] = std::to_string(scale);
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    EXPECT_EQ(app.Title(), "Brisvane 0.05");
    // The window's frame in device pixels: 788 by 609 at scale 1.
    auto size = x.WindowSize(app.WindowId());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 788 * scale);
    EXPECT_EQ(size->second, 609 * scale);
    const std::string shots = ArtifactDir() + (scale == 1 ? "/journey-" : "/journey-x" + std::to_string(scale) + "-");
    const Image start = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "0-start.png");

    // Refresh before Connect: "Not connected." in the status line, nothing printed.
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(x.WaitForChange(start, app.Area(L::kStatusLine), 10s, 20)) << "status line did not change";
    Image notConnected = x.Settled(app.Area(L::kStatusLine), 5s);
    EXPECT_EQ(p.Text(Process::Out), "");
    EXPECT_EQ(CountDifferent(start, notConnected, app.Area(L::kAlertList)), 0);

    // Connect to the default server (the loopback host name, port from PGPORT).
    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    EXPECT_TRUE(WaitUntil([&] { return app.Title().rfind("Brisvane 0.05 - ", 0) == 0; }, 5s));
    EXPECT_TRUE(x.WaitForChange(notConnected, app.Area(L::kStatusLine), 5s, 20));

    // Refresh: the three views fill.
    size_t out = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was", 30s, out)) << p.Text(Process::Err);
    ASSERT_TRUE(x.WaitForChange(start, app.Area(L::kAlertList), 10s, 200));
    Image full = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "1-refresh.png");
    std::string text = p.Text(Process::Out).substr(out);
    EXPECT_NE(text.find("Total Alerts is 100 ok\n"), std::string::npos) << text;
    EXPECT_NE(text.find("the hour is 20 ok\nalert text is 8 PM ok\n"), std::string::npos);
    EXPECT_NE(text.find("We've reached 5 ok\n"), std::string::npos);
    EXPECT_EQ(p.Count(Process::Err, "SELECT command failed"), 0u) << p.Text(Process::Err);

    // Bars: 50 % red, 30 % orange, 12 % yellow, 5 % and 3 % light blue, filled in proportion.
    const Image::Pixel colours[5] = {kRed, kOrange, kYellow, kLightBlue, kLightBlue};
    int widths[5];
    for (int i = 0; i < 5; ++i) {
        widths[i] = FilledWidth(full, app.Area(L::Bar(i)), colours[i]);
        EXPECT_GT(widths[i], 0) << "bar " << i + 1 << " shows no fill of its band colour";
    }
    int barWidth = app.Area(L::Bar(0)).right - app.Area(L::Bar(0)).left;
    EXPECT_NEAR(widths[0], barWidth * 0.5, barWidth * 0.08);
    EXPECT_NEAR(widths[1] * 50.0 / 30.0, widths[0], barWidth * 0.08);
    EXPECT_NEAR(widths[2] * 50.0 / 12.0, widths[0], barWidth * 0.15);
    EXPECT_LT(widths[4], widths[3]);
    EXPECT_EQ(CountColour(full, app.Area(L::Bar(0)), kOrange), 0);

    // The box label now names the total ("100 Alerts (last 5 hours)"): it is longer than
    // the label at start, so it has more text pixels.
    EXPECT_GT(CountDark(full, app.Area(L::kBoxAlertLabel)), CountDark(start, app.Area(L::kBoxAlertLabel)));

    // Lists: rows drawn in both (the list shows more rows than fit: every visible row).
    int startLines = CountTextLines(start, app.Area(L::kAlertList));
    int alertLines = CountTextLines(full, app.Area(L::kAlertList)) - startLines;
    EXPECT_GE(alertLines, 15) << "rows drawn in the alert list";
    int topLines = CountTextLines(full, app.Area(L::kTopList)) - CountTextLines(start, app.Area(L::kTopList));
    EXPECT_GE(topLines, 7) << "the seven sources in Top Detections";

    // UDP and Portscans too: the query joins three branches.
    app.Click(L::kUDP.first, L::kUDP.second);
    app.Click(L::kPortScans.first, L::kPortScans.second);
    out = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was", 30s, out));
    text = p.Text(Process::Out).substr(out);
    EXPECT_NE(text.find("UNION"), std::string::npos) << text;
    EXPECT_NE(text.find("'UDP'"), std::string::npos) << text;
    EXPECT_NE(text.find("'RAW'"), std::string::npos) << text;
    EXPECT_EQ(p.Count(Process::Err, "SELECT command failed"), 0u);

    // Uncheck all: the alert list stays empty and the failure report is printed.
    app.Click(L::kTCP.first, L::kTCP.second);
    app.Click(L::kUDP.first, L::kUDP.second);
    app.Click(L::kPortScans.first, L::kPortScans.second);
    out = p.Mark(Process::Out);
    size_t err = p.Mark(Process::Err);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The message was PGRES_FATAL_ERROR ok\n", 30s, out)) << p.Text(Process::Out);
    EXPECT_TRUE(p.WaitFor(Process::Err, "SELECT command failed\n", 5s, err));
    text = p.Text(Process::Out).substr(out);
    EXPECT_NE(text.find("The SQL was None ok\n"), std::string::npos) << text;
    EXPECT_LT(text.find("The SQL was None ok\n"), text.find("The message was PGRES_FATAL_ERROR ok\n"));
    Image none = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "2-none.png");
    EXPECT_EQ(CountTextLines(none, app.Area(L::kAlertList)), startLines) << "alert list not empty";
    EXPECT_GE(CountTextLines(none, app.Area(L::kTopList)) - CountTextLines(start, app.Area(L::kTopList)), 7);

    // "3" in the Last field: three sources, three hourly rows, the last two bars empty.
    app.Click(L::kRowsField.first, L::kRowsField.second);
    x.Key("End");
    x.Key("BackSpace BackSpace BackSpace BackSpace");
    x.Type("3");
    out = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Finished updating status ok\n", 30s, out)) << p.Text(Process::Out);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The message was PGRES_FATAL_ERROR ok\n", 30s, out));
    text = p.Text(Process::Out).substr(out);
    EXPECT_NE(text.find("Total Alerts is 92 ok\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("We've reached 5"), std::string::npos);
    Image three = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    x.SavePng(shots + "3-limit3.png");
    EXPECT_EQ(CountTextLines(three, app.Area(L::kTopList)) - CountTextLines(start, app.Area(L::kTopList)), 3);
    EXPECT_GT(FilledWidth(three, app.Area(L::Bar(0)), kRed), 0); // 50 of 92
    EXPECT_EQ(FilledWidth(three, app.Area(L::Bar(3)), kLightBlue), FilledWidth(start, app.Area(L::Bar(3)), kLightBlue));
    EXPECT_EQ(FilledWidth(three, app.Area(L::Bar(4)), kLightBlue), FilledWidth(start, app.Area(L::Bar(4)), kLightBlue));

    // About: a second window; OK closes it.
    app.Click(15, 10);
    ASSERT_TRUE(x.WaitForChange(three, app.Area({0, 20, 200, 80}), 5s, 20)) << "the File menu did not open";
    x.SavePng(shots + "4-menu.png");
    app.Click(30, 32);
    auto about = x.FindWindow("^About Brisvane$", 10s);
    ASSERT_TRUE(about) << "no About window";
    EXPECT_EQ(x.Windows("Brisvane").size(), 2u);
    x.SavePng(shots + "5-about.png");
    auto aboutOrigin = x.WindowOrigin(*about);
    ASSERT_TRUE(aboutOrigin);
    x.Click(aboutOrigin->first + 338 * scale, aboutOrigin->second + 205 * scale);
    EXPECT_TRUE(WaitUntil([&] { return x.Windows("^About Brisvane$").empty(); }, 10s)) << "OK did not close About";

    // Preferences: Save keeps it open, Cancel closes it.
    Image noMenu = x.Settled(app.Area({0, 0, 786, 607}), 5s);
    app.Click(45, 10);
    ASSERT_TRUE(x.WaitForChange(noMenu, app.Area({30, 20, 250, 80}), 5s, 20)) << "the Edit menu did not open";
    app.Click(70, 32);
    auto prefs = x.FindWindow("^Preferences$", 10s);
    ASSERT_TRUE(prefs) << "no Preferences window";
    auto prefsOrigin = x.WindowOrigin(*prefs);
    ASSERT_TRUE(prefsOrigin);
    x.Click(prefsOrigin->first + 270 * scale, prefsOrigin->second + 92 * scale); // Save
    x.SavePng(shots + "6-prefs.png");
    EXPECT_FALSE(x.Windows("^Preferences$").empty()) << "Save closed the window";
    x.Click(prefsOrigin->first + 45 * scale, prefsOrigin->second + 92 * scale); // Cancel
    EXPECT_TRUE(WaitUntil([&] { return x.Windows("^Preferences$").empty(); }, 10s)) << "Cancel did not close it";
    EXPECT_TRUE(p.Running());

    // TCP again, so that the alert list holds rows to open.
    Image beforeTcp = x.Settled(app.Area({0, 0, 786, 607}), 5s);
    app.Click(L::kTCP.first, L::kTCP.second);
    out = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was (SELECT", 30s, out)) << p.Text(Process::Out);
    ASSERT_TRUE(x.WaitForChange(beforeTcp, app.Area(L::kAlertList), 10s, 200));

    // An alert's details: a double click on the first row. Its text copies whole with Ctrl-A, Ctrl-C.
    app.DoubleClick(300, 120);
    auto details = x.FindWindow("^Alert [0-9]+:[0-9]+$", 10s);
    ASSERT_TRUE(details) << "no alert details window";
    auto detailsOrigin = x.WindowOrigin(*details);
    ASSERT_TRUE(detailsOrigin);
    std::string copied;
    EXPECT_TRUE(WaitUntil(
        [&] {
            x.Click(detailsOrigin->first + 100, detailsOrigin->second + 40);
            x.Key("ctrl+a ctrl+c");
            copied = x.Selection("clipboard");
            return copied.find("IP header") != std::string::npos;
        },
        20s))
        << "copied: " << copied;
    EXPECT_NE(copied.find("Signature"), std::string::npos) << copied;
    x.SavePng(ArtifactDir() + "/journey-7-details.png");

    // A source's window from Top Detections, beside the details window.
    app.DoubleClick(40, 129);
    auto source = x.FindWindow("^Source [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$", 10s);
    ASSERT_TRUE(source) << "no source window";
    EXPECT_FALSE(x.Windows("^Alert [0-9]+:[0-9]+$").empty()) << "the details window stays open";
    x.SavePng(ArtifactDir() + "/journey-8-source.png");

    // Quit from the File menu (with both windows open): the program ends with status 0.
    noMenu = x.Settled(app.Area({0, 0, 786, 607}), 5s);
    app.Click(15, 10);
    ASSERT_TRUE(x.WaitForChange(noMenu, app.Area({0, 20, 200, 80}), 5s, 20)) << "the File menu did not open";
    // Quit is the fourth item, after About, Save Rows… and Save Packets….
    app.Click(30, 90);
    auto status = p.Wait(20s);
    ASSERT_TRUE(status) << "the program did not quit";
    EXPECT_EQ(*status, 0);
}

// Enter on a row the user clicked opens it, as a double click does: an alert's details from the
// alert list, a source's window from Top Detections. Each click comes after another window had
// the keyboard (About, since closed; then the details window).
TEST_F(Journey, EnterOpensTheClickedRow)
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    const Image empty = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    const size_t out = p.Mark(Process::Out);
    app.Click(L::kRefresh.first, L::kRefresh.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "The SQL was", 30s, out)) << p.Text(Process::Err);
    ASSERT_TRUE(x.WaitForChange(empty, app.Area(L::kAlertList), 10s, 200));

    // About, closed again: the keyboard went to its window and left with it.
    Image full = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    app.Click(15, 10);
    ASSERT_TRUE(x.WaitForChange(full, app.Area({0, 20, 200, 80}), 5s, 20)) << "the File menu did not open";
    app.Click(30, 32);
    auto about = x.FindWindow("^About Brisvane$", 10s);
    ASSERT_TRUE(about) << "no About window";
    auto aboutOrigin = x.WindowOrigin(*about);
    ASSERT_TRUE(aboutOrigin);
    x.Click(aboutOrigin->first + 338, aboutOrigin->second + 205);
    ASSERT_TRUE(WaitUntil([&] { return x.Windows("^About Brisvane$").empty(); }, 10s)) << "OK did not close About";
    full = x.Settled(app.Area({0, 0, 786, 607}), 10s);

    // One click selects the first alert (its highlight is drawn), then Return.
    app.Click(300, 120);
    ASSERT_TRUE(x.WaitForChange(full, app.Area(L::kAlertList), 10s, 200)) << "the click selected no row";
    x.Key("Return");
    EXPECT_TRUE(x.FindWindow("^Alert [0-9]+:[0-9]+$", 10s)) << "Return on the selected alert opened no window";
    x.SavePng(ArtifactDir() + "/journey-enter-details.png");

    // The main window has the keyboard again once clicked; a source row, then Return.
    const Image before = x.Settled(app.Area(L::kTopList), 10s);
    app.Click(40, 129);
    ASSERT_TRUE(x.WaitForChange(before, app.Area(L::kTopList), 10s, 50)) << "the click selected no source";
    x.Key("Return");
    EXPECT_TRUE(x.FindWindow("^Source [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$", 10s))
        << "Return on the selected source opened no window";
    x.SavePng(ArtifactDir() + "/journey-enter-source.png");
}

// The Find Alerts window in the same session's setting: Ctrl+F, part of a signature, Enter,
// Ctrl+C on the first result (read back from the X clipboard) and Enter into its details.
TEST_F(Journey, FindAlerts)
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    const size_t out = p.Mark(Process::Out);

    app.Click(400, 540); // the alert list: the main window has the keyboard
    x.Key("ctrl+f");
    auto find = x.FindWindow("^Find Alerts$", 10s);
    ASSERT_TRUE(find) << "Ctrl+F opened no Find window";
    x.Type("zone transfer"); // the Signature field has the focus
    x.Key("Return");

    // The newest DNS zone transfer alert: event 5 of sensor 2 (the fixture's numbering).
    std::string copied;
    EXPECT_TRUE(WaitUntil(
        [&] {
            x.Key("ctrl+c"); // the list takes the focus when the rows arrive
            copied = x.Selection("clipboard");
            return !copied.empty();
        },
        20s, 200ms))
        << "nothing copied";
    x.SavePng(ArtifactDir() + "/journey-7-find.png");
    EXPECT_EQ(copied.rfind("2\tDNS zone transfer\tUDP\t192.168.1.5\t5353\t10.0.0.1\t53\t", 0), 0u) << copied;
    EXPECT_EQ(copied.size() - copied.rfind("\tids-2"), std::string("\tids-2").size()) << copied;
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), 8) << copied;

    x.Key("Return");
    auto details = x.FindWindow("^Alert 2:5$", 10s);
    EXPECT_TRUE(details) << "Enter on the result opened no details window";
    x.SavePng(ArtifactDir() + "/journey-8-find-details.png");

    // Nothing of the search is printed.
    EXPECT_EQ(p.Text(Process::Out).substr(out), "");

    // Quit from the File menu closes them all.
    const Image noMenu = x.Settled(app.Area({0, 0, 786, 607}), 5s);
    app.Click(15, 10);
    ASSERT_TRUE(x.WaitForChange(noMenu, app.Area({0, 20, 200, 80}), 5s, 20)) << "the File menu did not open";
    // Quit is the fourth item, after About, Save Rows… and Save Packets….
    app.Click(30, 90);
    auto status = p.Wait(20s);
    ASSERT_TRUE(status) << "the program did not quit";
    EXPECT_EQ(*status, 0);
}

} // namespace
