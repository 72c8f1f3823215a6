// Triage from one window to the next under a real X server, by the rows alone: Top Detections to
// the busiest source (a double click), its destination (a double click), that destination's
// busiest signature (selected, then Return), the signature's newest alert (a double click) and
// back to one of the signature's sources (selected, then Return). Then the same triage by keyboard
// alone, ending at the details' source link. Each window is found by its title; nothing of it is
// printed.
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace L = e2e::layout;

namespace {

// Where the history windows' rows are, in their own coordinates: the first row of the alert list
// of an address's window and of a signature's window (below its own part), and of the first and
// second count lists.
constexpr int kFirstRowY = 445;
constexpr std::pair<int, int> kFirstTally{40, kFirstRowY};
constexpr std::pair<int, int> kSecondTally{300, kFirstRowY};
constexpr std::pair<int, int> kSignatureAlert{100, 165};
constexpr int kRowHeight = 20;

class PivotJourney : public journey::Journey {
protected:
    // Sends keys once the window has the keyboard: the keyboard-only journey types into the
    // window a user would be looking at.
    void KeysTo(const std::string& window, const std::string& keys)
    {
        ASSERT_TRUE(x.WaitForFocus(window, 20s)) << "window " << window << " never had the keyboard";
        x.Key(keys);
    }
};

TEST_F(PivotJourney, FromTopDetectionsToASignatureAndBackByTheRows)
{
    const std::unique_ptr<Brisvane> started = StartConnected();
    ASSERT_TRUE(started);
    Brisvane& app = *started;
    Process& p = app.Proc();
    const size_t out = p.Mark(Process::Out);
    const size_t err = p.Mark(Process::Err);

    // The busiest source: a double click on Top Detections' first row.
    {
        auto origin = x.WindowOrigin(app.WindowId());
        ASSERT_TRUE(origin);
        x.Xdo({"mousemove", std::to_string(origin->first + L::kTopList.left + 30),
               std::to_string(origin->second + L::kTopList.top + 30), "click", "--repeat", "2", "--delay", "80", "1"});
    }
    const std::string source = Opened("^Source 192\\.168\\.1\\.[0-6]$", kFirstTally, "pivot-1-source.png");
    ASSERT_FALSE(source.empty());

    // Its one destination, by a double click.
    ClickIn(source, kFirstTally, 2);
    const std::string destination = Opened("^Destination 10\\.0\\.0\\.1$", kSecondTally, "pivot-2-destination.png");
    ASSERT_FALSE(destination.empty());

    // Its busiest signature, by keyboard: selected, then Return.
    ClickIn(destination, kSecondTally);
    x.Key("Return");
    const std::string signature = Opened("^Signature 1:1002$", kSignatureAlert, "pivot-3-signature.png");
    ASSERT_FALSE(signature.empty());

    // Its newest alert's details.
    ClickIn(signature, kSignatureAlert, 2);
    auto details = x.FindWindow("^Alert [12]:[0-9]+$", 20s);
    ASSERT_TRUE(details) << "the alert row opened no details window";

    // Back to a source: the signature's second source (its window raised above the details),
    // selected, then Return.
    ASSERT_TRUE(RaiseUntilOnTop(signature, {kFirstTally.first, kFirstTally.second + kRowHeight}));
    ASSERT_TRUE(WaitForRow(signature, {kFirstTally.first, kFirstTally.second + kRowHeight}));
    ClickIn(signature, {kFirstTally.first, kFirstTally.second + kRowHeight});
    x.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return x.Windows("^Source 192\\.168\\.1\\.[0-6]$").size() == 2; }, 20s))
        << "the source row opened no second Source window";
    x.SavePng(ArtifactDir() + "/pivot-4-back.png");

    EXPECT_EQ(p.Text(Process::Out).substr(out), "") << "the specified trace lines are all there is";
    EXPECT_EQ(p.Text(Process::Err).substr(err), "");
}

// The same triage by keyboard alone: Tab to Server and Return connects, F5 refreshes, and in every
// window Tab walks to a list, Home selects its first row and Return opens it; the details' source
// line is a link that Tab reaches and Return opens.
TEST_F(PivotJourney, TheSameTriageByKeyboardAlone)
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    const std::string main = app.WindowId();
    // Top Detections, the check boxes, Last, Refresh, Connect, the status line, then Server.
    KeysTo(main, "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return");
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    size_t out = p.Mark(Process::Out);
    KeysTo(main, "F5");
    ASSERT_TRUE(p.WaitFor(Process::Out, "Finished updating status ok\n", 30s, out)) << p.Text(Process::Err);

    // From Server: the alert list, then Top Detections; its first row is the busiest source.
    KeysTo(main, "Tab Tab Home Return");
    const std::string source = Opened("^Source 192\\.168\\.1\\.[0-6]$", kFirstTally, "keys-1-source.png");
    ASSERT_FALSE(source.empty());

    // The latest alerts, then the destinations.
    KeysTo(source, "Tab Tab Home Return");
    const std::string destination = Opened("^Destination 10\\.0\\.0\\.1$", kSecondTally, "keys-2-destination.png");
    ASSERT_FALSE(destination.empty());

    // The latest alerts, the sources, then the signatures.
    KeysTo(destination, "Tab Tab Tab Home Return");
    const std::string signature = Opened("^Signature 1:1002$", kSignatureAlert, "keys-3-signature.png");
    ASSERT_FALSE(signature.empty());

    // The signature's latest alerts come first.
    KeysTo(signature, "Tab Home Return");
    auto details = x.FindWindow("^Alert [12]:[0-9]+$", 20s);
    ASSERT_TRUE(details) << "the alert row opened no details window";

    // The details' first link is its source's.
    const size_t sources = x.Windows("^Source 192\\.168\\.1\\.[0-6]$").size();
    KeysTo(*details, "Tab Return");
    EXPECT_TRUE(WaitUntil([&] { return x.Windows("^Source 192\\.168\\.1\\.[0-6]$").size() == sources + 1; }, 20s))
        << "the details' source link opened no Source window";
    x.SavePng(ArtifactDir() + "/keys-4-source-again.png");
}

} // namespace
