// Triage from one window to the next under a real X server, by the rows alone: Top Detections to
// the busiest source (a double click), its destination (a double click), that destination's
// busiest signature (selected, then Return), the signature's newest alert (a double click) and
// back to one of the signature's sources (selected, then Return). Each window is found by its
// title; nothing of it is printed.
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

class PivotJourney : public journey::Journey {};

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
    x.Xdo({"windowraise", signature});
    ASSERT_TRUE(WaitForRow(signature, {kFirstTally.first, kFirstTally.second + kRowHeight}));
    ClickIn(signature, {kFirstTally.first, kFirstTally.second + kRowHeight});
    x.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return x.Windows("^Source 192\\.168\\.1\\.[0-6]$").size() == 2; }, 20s))
        << "the source row opened no second Source window";
    x.SavePng(ArtifactDir() + "/pivot-4-back.png");

    EXPECT_EQ(p.Text(Process::Out).substr(out), "") << "the specified trace lines are all there is";
    EXPECT_EQ(p.Text(Process::Err).substr(err), "");
}

} // namespace
