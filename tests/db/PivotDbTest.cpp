// From one window to the next by the rows, as an analyst triages, against the real server: Top
// Detections to a source, one of its destinations to that destination's window, a signature row
// to the signature's window, its alerts to their details, its sources back to a source; a port or
// sensor row to a Find window already searched. By mouse (double click) and by keyboard (Enter on
// the selected row). Nothing of it is printed.
#include "Form1Fixture.h"
#include "HistoryWindow.h"
#include "MainItems.h"
#include "OutputCapture.h"
#include "PivotLink.h"
#include "wAddress.h"
#include "wAlertDetails.h"
#include "wFind.h"
#include "wSignature.h"

#include <HeadlessDisplay.h>
#include <StringView.h>

#include <gtest/gtest.h>

using namespace kit::headless;
using namespace form1test;

namespace {

class PivotDb : public Form1Db {
protected:
    static void SetUpTestSuite()
    {
        Form1Db::SetUpTestSuite();
        setenv("PGTZ", "UTC", 1);
    }

    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->AddSensor(1, "gw-dmz", "eth1"));
        ASSERT_TRUE(db->AddSensor(2, "core", "eth0"));
        ASSERT_TRUE(db->AddSignature(1, "SCAN nmap", std::nullopt));
        ASSERT_TRUE(db->AddSignature(2, "WEB-MISC probe", 1));
        ASSERT_TRUE(db->Exec("INSERT INTO reference_system VALUES (1, 'cve');"
                             "INSERT INTO reference VALUES (1, 1, '2003-0109');"
                             "INSERT INTO sig_reference VALUES (2, 1, 1)"));
        // 10.0.0.1 sends most; 10.0.0.3 is its busiest destination (one alert in the signed form),
        // and hears also from 10.0.0.7, by signature 2 on sensor 2.
        ASSERT_TRUE(db->AddAlert({.cid = 1, .sigId = 1, .timestamp = "2026-03-01 10:00:00+00"}));
        ASSERT_TRUE(db->AddAlert({.cid = 2, .sigId = 2, .ipDst = 167772163, .timestamp = "2026-03-01 11:00:00+00"}));
        ASSERT_TRUE(db->AddAlert(
            {.cid = 3, .sigId = 2, .ipDst = 167772163 - 4294967296LL, .timestamp = "2026-03-01 12:00:00+00"}));
        ASSERT_TRUE(db->AddAlert({.sid = 2,
                                  .cid = 3,
                                  .sigId = 2,
                                  .ipSrc = 167772167,
                                  .ipDst = 167772163,
                                  .dport = 8080,
                                  .timestamp = "2026-03-02 09:15:00+00"}));
        Connect();
        Refresh();
    }

    template <class W> W* Loaded(const std::string& title) { return LoadedWindow<W>(form, title); }

    // Opens a row by keyboard: a click selects it, Enter invokes it.
    void Enter(BWindow* window, ColumnListView* list, int32 index)
    {
        Click(window, RowMiddle(window, list, index));
        Key(window, B_ENTER);
    }

    // The Find window a port or sensor row opened, once it has searched.
    TwFind* Searched()
    {
        TwFind* find = nullptr;
        for (int i = 0; i < 1000 && find == nullptr; ++i) {
            WaitIdle(form);
            find = dynamic_cast<TwFind*>(FindWindow("Find Alerts"));
        }
        for (int i = 0; find != nullptr && i < 1000 && RunLocked(find, [&] { return !find->Loaded(); }); ++i) {
            WaitIdle(form);
            WaitIdle(find);
        }
        return find;
    }

    // Tab until the view has the focus; false when it never does.
    static bool TabTo(BWindow* window, BView* view)
    {
        for (int i = 0; i < 30; ++i) {
            if (RunLocked(window, [&] { return view->IsFocus(); }))
                return true;
            Key(window, B_TAB);
            if (!WaitIdle(window))
                return false;
        }
        return false;
    }
    // By keyboard alone: Tab to the list, Down to its first row, Enter.
    static bool OpenFirstRow(BWindow* window, ColumnListView* list)
    {
        if (!TabTo(window, list))
            return false;
        Key(window, B_DOWN_ARROW);
        Key(window, B_ENTER);
        return WaitIdle(window);
    }

    static Rows Listed(BWindow* window, ColumnListView* list, int columns)
    {
        return RunLocked(window, [&] { return ListRows(list, columns); });
    }
    static std::string StatusOf(TAnalystWindow* window)
    {
        return RunLocked(window, [&] { return window->StatusText(); });
    }
};

TEST_F(PivotDb, FromASourceToADestinationToASignatureAndBack)
{
    OutputCapture capture;
    ASSERT_EQ(Top()[0][0], "10.0.0.1");
    DoubleClick(form, RowMiddle(form, form->clvTop, 0));
    auto* source = Loaded<TwAddress>("Source 10.0.0.1");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(StatusOf(source), "3 alerts from 2026-03-01 10:00 to 2026-03-01 12:00");
    ASSERT_EQ(Listed(source, source->Counterparts(), 2), (Rows{{"10.0.0.3", "2"}, {"10.0.0.2", "1"}}));

    // Its busiest destination, by a double click: the alerts sent to it from anyone.
    DoubleClick(source, RowMiddle(source, source->Counterparts(), 0));
    auto* destination = Loaded<TwAddress>("Destination 10.0.0.3");
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(StatusOf(destination), "3 alerts from 2026-03-01 11:00 to 2026-03-02 09:15");
    EXPECT_EQ(Listed(destination, destination->Counterparts(), 2), (Rows{{"10.0.0.1", "2"}, {"10.0.0.7", "1"}}));
    EXPECT_EQ(Listed(destination, destination->TallyList(alerts::Tally::DestinationPorts), 3),
              (Rows{{"80", "TCP", "2"}, {"8080", "TCP", "1"}}));
    EXPECT_EQ(Listed(destination, destination->TallyList(alerts::Tally::Sensors), 3),
              (Rows{{"1", "gw-dmz eth1", "2"}, {"2", "core eth0", "1"}}));
    ColumnListView* signatures = destination->TallyList(alerts::Tally::Signatures);
    ASSERT_EQ(Listed(destination, signatures, 3), (Rows{{"WEB-MISC probe", "1:2", "3"}}));

    // Its signature, by keyboard.
    Enter(destination, signatures, 0);
    auto* signature = Loaded<TwSignature>("Signature 1:2");
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(RunLocked(signature, [&] { return std::string(signature->svName->Text()); }), "WEB-MISC probe");
    EXPECT_EQ(RunLocked(signature, [&] { return std::string(signature->svInfo->Text()); }),
              "Class: class-1   Priority: 2   Revisions: 1");
    ASSERT_EQ(RunLocked(signature, [&] { return signature->references.size(); }), 1u);
    EXPECT_EQ(RunLocked(signature, [&] { return std::string(signature->references[0]->Text()); }),
              "cve 2003-0109  https://www.cve.org/CVERecord?id=CVE-2003-0109");
    EXPECT_EQ(StatusOf(signature), "3 alerts from 2026-03-01 11:00 to 2026-03-02 09:15");
    EXPECT_EQ(Listed(signature, signature->TallyList(alerts::Tally::Destinations), 2), (Rows{{"10.0.0.3", "3"}}));

    // One of its alerts: the newest, its details.
    EXPECT_EQ(RunLocked(signature, [&] { return static_cast<MainItems*>(signature->clvAlerts->ItemAt(0))->key; }),
              (alerts::AlertKey{2, 3}));
    DoubleClick(signature, RowMiddle(signature, signature->clvAlerts, 0));
    EXPECT_NE(Loaded<TwAlertDetails>("Alert 2:3"), nullptr);

    // Its second source, back to a source's window.
    ColumnListView* sources = signature->TallyList(alerts::Tally::Sources);
    ASSERT_EQ(Listed(signature, sources, 2), (Rows{{"10.0.0.1", "2"}, {"10.0.0.7", "1"}}));
    Enter(signature, sources, 1);
    auto* other = Loaded<TwAddress>("Source 10.0.0.7");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(StatusOf(other), "1 alert at 2026-03-02 09:15");
    capture.Stop();
    EXPECT_EQ(capture.Err(), "");
    EXPECT_EQ(capture.Out(), "") << "the specified trace lines are all there is";
}

TEST_F(PivotDb, TheSameJourneyByKeyboardAlone)
{
    ASSERT_TRUE(OpenFirstRow(form, form->clvTop)) << "Tab never reached Top Detections";
    auto* source = Loaded<TwAddress>("Source 10.0.0.1");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(OpenFirstRow(source, source->Counterparts())) << "Tab never reached the destinations";
    auto* destination = Loaded<TwAddress>("Destination 10.0.0.3");
    ASSERT_NE(destination, nullptr);
    ASSERT_TRUE(OpenFirstRow(destination, destination->TallyList(alerts::Tally::Signatures)));
    auto* signature = Loaded<TwSignature>("Signature 1:2");
    ASSERT_NE(signature, nullptr);
    ASSERT_TRUE(OpenFirstRow(signature, signature->clvAlerts));
    auto* details = Loaded<TwAlertDetails>("Alert 2:3");
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(TabTo(details, RunLocked(details, [&] { return details->pivots.at(0); })));
    Key(details, B_ENTER);
    EXPECT_NE(Loaded<TwAddress>("Source 10.0.0.7"), nullptr);
}

// The details window's source, destination and signature lines lead on: by a click, and by Tab
// to a link and Enter.
TEST_F(PivotDb, TheDetailsLinkToTheAlertsSourceDestinationAndSignature)
{
    auto* details = new TwAlertDetails(form, {2, 3});
    details->Show();
    ASSERT_EQ(Loaded<TwAlertDetails>("Alert 2:3"), details);
    std::vector<std::string> titles;
    RunLockedVoid(details, [&] {
        for (PivotLink* link : details->pivots)
            titles.push_back(link->Text());
    });
    ASSERT_EQ(titles, (std::vector<std::string>{"Source 10.0.0.7", "Destination 10.0.0.3", "Signature 1:2"}));

    // In the window's coordinates (the links stand in its view, below its menu bar).
    const BPoint first = RunLocked(details, [&] {
        PivotLink* link = details->pivots[0];
        return link->ConvertToScreen(BPoint(4, link->Bounds().Height() / 2)) - details->Frame().LeftTop();
    });
    Click(details, first);
    auto* source = Loaded<TwAddress>("Source 10.0.0.7");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(StatusOf(source), "1 alert at 2026-03-02 09:15");

    // By keyboard: Tab from the text to the links, the second one, Enter.
    ASSERT_TRUE(TabTo(details, RunLocked(details, [&] { return details->pivots[1]; }))) << "Tab never reached the link";
    Key(details, B_ENTER);
    EXPECT_NE(Loaded<TwAddress>("Destination 10.0.0.3"), nullptr);
}

TEST_F(PivotDb, APortOrSensorRowSearchesForIt)
{
    auto* destination = new TwAddress(form, alerts::Role::Destination, "10.0.0.3");
    destination->Show();
    ASSERT_EQ(Loaded<TwAddress>("Destination 10.0.0.3"), destination);

    Enter(destination, destination->TallyList(alerts::Tally::DestinationPorts), 1);
    TwFind* find = Searched();
    ASSERT_NE(find, nullptr);
    const alerts::FindFields fields = RunLocked(find, [&] { return find->fields(); });
    EXPECT_EQ(fields.port, "8080");
    EXPECT_TRUE(fields.protocols.tcp);
    EXPECT_FALSE(fields.protocols.udp);
    EXPECT_FALSE(fields.protocols.icmp);
    EXPECT_FALSE(fields.protocols.other);
    EXPECT_EQ(RunLocked(find, [&] { return find->clvFind->CountItems(); }), 1);
    RunLockedVoid(find, [&] { find->PostMessage(B_QUIT_REQUESTED); });
    ASSERT_TRUE(WaitGone(find));

    Enter(destination, destination->TallyList(alerts::Tally::Sensors), 1);
    find = Searched();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(RunLocked(find, [&] { return find->fields().sensor; }), "2");
    EXPECT_EQ(RunLocked(find, [&] { return find->clvFind->CountItems(); }), 1);
}

TEST_F(PivotDb, AnAddressThatCannotBeReadSaysSo)
{
    auto* bad = new TwAddress(form, alerts::Role::Destination, "10.0.0.300");
    bad->Show();
    ASSERT_TRUE(WaitIdle(bad));
    EXPECT_EQ(StatusOf(bad), "Not an address: 10.0.0.300");
    EXPECT_FALSE(RunLocked(bad, [&] { return bad->Waiting(); }));
}

} // namespace
