// Refresh after the first reads only what changed and merges it: every list, bar and label must be
// what a full Refresh shows at that moment. One window refreshes as the user would; a second one
// forgets what it showed before each Refresh, so it loads everything; both show the same database.
// Randomized runs interleave inserts (out of order, headers committed after their event, new
// sensors), deletes, truncations, other limits and boxes.
#include "Form1Fixture.h"

#include "TMenuItem.h"

#include <algorithm>
#include <random>

using namespace form1test;

namespace {

// Everything the window shows that Refresh fills.
struct Shown {
    Rows alerts, top;
    std::vector<std::string> bars;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    auto rows = [&](const char* name, const Rows& r) {
        out << name << ":\n";
        for (const auto& row : r) {
            for (const auto& c : row)
                out << c << " | ";
            out << "\n";
        }
    };
    rows("alerts", s.alerts);
    rows("top", s.top);
    for (const auto& b : s.bars)
        out << b << "\n";
    return out;
}

class IncrementalRefresh : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        ASSERT_TRUE(db->Exec("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (5, 'recon')"));
        ASSERT_TRUE(db->Exec("INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES"
                             " (1, 'classified', 5), (2, 'unclassified', NULL)"));
        full = new TForm1();
        full->Show();
        ASSERT_TRUE(kit::headless::WaitIdle(full));
    }
    void TearDown() override
    {
        if (full != nullptr && kit::headless::IsAlive(full)) {
            full->PostMessage(B_QUIT_REQUESTED);
            kit::headless::WaitGone(full);
        }
        Form1Db::TearDown();
    }

    Shown ShownBy(TForm1* window)
    {
        return kit::headless::RunLocked(window, [&] {
            Shown s{ListRows(window->clvAlerts, 8), ListRows(window->clvTop, 2), {}};
            s.bars.push_back(window->boxAlert->Label());
            for (BStatusBar* bar : {window->sb1, window->sb2, window->sb3, window->sb4, window->sb5})
                s.bars.push_back(std::string(bar->Text()) + " | " + bar->TrailingText() + " | " +
                                 std::to_string(bar->CurrentValue()) + "/" + std::to_string(bar->MaxValue()));
            return s;
        });
    }
    // The same Last and boxes in both windows.
    void Settings(const std::string& last, bool tcp, bool udp, bool icmp, bool raw)
    {
        for (TForm1* w : {form, full})
            kit::headless::RunLocked(w, [&] {
                w->tcRows->SetText(last.c_str());
                w->cboxTCP->SetValue(tcp);
                w->cboxUDP->SetValue(udp);
                w->cboxICMP->SetValue(icmp);
                w->cboxPortScans->SetValue(raw);
            });
    }
    // Refreshes the window under test, then the one that loads everything; both must agree.
    void Compare(const std::string& when, std::vector<std::string>* sent = nullptr)
    {
        OutputCapture quiet(OutputCapture::Merged);
        Refresh();
        // What this window's Refresh sent (the other window shares the connection).
        if (sent != nullptr) {
            *sent = Sent();
            logStart = ServerLogSize();
        }
        kit::headless::RunLocked(full, [&] {
            full->forgetShown();
            full->cbRefreshInvoked();
        });
        quiet.Stop();
        const Shown got = ShownBy(form), want = ShownBy(full);
        ASSERT_EQ(got, want) << when;
        ASSERT_EQ(Status(), Run([&] { return std::string(full->tvStatus->Text()); })) << when;
    }

    void AddEvent(int sid, int64_t cid, int sig, const std::string& ts)
    {
        ASSERT_TRUE(db->Exec("INSERT INTO event (sid, cid, signature, timestamp) VALUES (" + std::to_string(sid) +
                             ", " + std::to_string(cid) + ", " + std::to_string(sig) + ", '" + ts + "')"));
    }
    // The IP header and the header of the protocol (0 TCP, 1 UDP, 2 ICMP, 3 none).
    void AddHeaders(int sid, int64_t cid, int proto, int64_t source)
    {
        const std::string key = std::to_string(sid) + ", " + std::to_string(cid);
        if (proto == 3)
            return;
        ASSERT_TRUE(db->Exec("INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto) VALUES (" + key + ", " +
                             std::to_string(source) + ", 167772162, 6)"));
        const char* insert[] = {
            "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags) VALUES (",
            "INSERT INTO udphdr (sid, cid, udp_sport, udp_dport) VALUES (",
            "INSERT INTO icmphdr (sid, cid, icmp_type, icmp_code) VALUES (",
        };
        ASSERT_TRUE(db->Exec(insert[proto] + key +
                             (proto == 2 ? ", 8, 0)" : ", 1025, 80" + std::string(proto == 0 ? ", 2)" : ")"))));
    }
    // Deletes rows as another client would, and has the server count it at once (a client's
    // counts otherwise reach the server's statistics within about ten seconds).
    void Delete(const std::string& statements)
    {
        ASSERT_TRUE(db->Exec(statements + "; SELECT pg_stat_force_next_flush()"));
    }

    TForm1* full = nullptr;
};

std::string Stamp(int minute, int second = 0)
{
    const int total = 6 * 60 + minute;
    char text[64];
    std::snprintf(text, sizeof text, "2026-01-%02d %02d:%02d:%02d+00", 2 + total / (24 * 60), total / 60 % 24,
                  total % 60, second);
    return text;
}

} // namespace

TEST_F(IncrementalRefresh, StepsShowWhatAFullRefreshShows)
{
    Connect();
    Settings("4", true, true, true, true);
    for (int cid = 1; cid <= 6; ++cid) {
        AddEvent(1, cid, cid % 3 == 0 ? 2 : 1, Stamp(cid * 10));
        AddHeaders(1, cid, cid % 4, 100 + cid % 2);
    }
    std::vector<std::string> sent;
    Compare("the first load", &sent);

    // New alerts: newer, older than the list and of equal time stamps, on a new sensor too.
    AddEvent(1, 7, 1, Stamp(100));
    AddHeaders(1, 7, 0, 102);
    AddEvent(2, 1, 1, Stamp(100));
    AddHeaders(2, 1, 1, 102);
    AddEvent(1, 8, 2, Stamp(1));
    AddHeaders(1, 8, 3, 0);
    logStart = ServerLogSize();
    Compare("new alerts", &sent);
    // The step read only each sensor's events from its margin on; nothing read the whole table.
    ASSERT_EQ(sent.size(), 7u);
    for (const std::string& s : sent)
        EXPECT_TRUE(s.find("event.sid = 1 AND event.cid > -") != std::string::npos ||
                    s.starts_with("WITH RECURSIVE s") || s.starts_with("SELECT c.relname") || s.starts_with("BEGIN") ||
                    s == "COMMIT")
            << s;

    // An event whose header rows come in a later transaction shows with them.
    AddEvent(2, 2, 1, Stamp(200));
    Compare("an event without its headers yet");
    AddHeaders(2, 2, 0, 105);
    Compare("its headers came");
    // Committed after a higher number of the same sensor.
    AddEvent(2, 4, 1, Stamp(210));
    AddHeaders(2, 4, 1, 105);
    Compare("event 4");
    AddEvent(2, 3, 1, Stamp(220));
    AddHeaders(2, 3, 0, 105);
    Compare("event 3 after event 4");

    // Deleted, truncated, reloaded.
    Delete("DELETE FROM tcphdr WHERE sid = 2 AND cid = 3");
    Compare("a header deleted");
    Delete("DELETE FROM event WHERE sid = 1 AND cid = 7");
    Compare("an event deleted");
    ASSERT_TRUE(db->Exec("TRUNCATE event, iphdr, tcphdr, udphdr, icmphdr"));
    Compare("truncated");
    AddEvent(1, 1, 1, Stamp(5));
    AddHeaders(1, 1, 0, 100);
    Compare("reloaded");
}

TEST_F(IncrementalRefresh, RandomChangesBetweenRefreshes)
{
    Connect();
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    std::map<int, int64_t> next;                     // next event number by sensor
    std::vector<std::pair<int, int64_t>> events;     // events there now
    std::vector<std::tuple<int, int64_t, int>> late; // events whose headers are still to come
    int minute = 0;
    int steps = 0;
    Settings("5", true, false, false, true);
    for (int round = 0; round < 80; ++round) {
        const int what = below(20);
        std::string done;
        if (what < 11) {
            // A few alerts; now and then for a new sensor, out of time order, headers later.
            const int count = 1 + below(6);
            for (int i = 0; i < count; ++i) {
                const int sid = 1 + below(round < 10 ? 2 : 4);
                const int64_t cid = ++next[sid];
                minute += below(3) == 0 ? 0 : below(40);
                const int at = below(6) == 0 ? below(minute + 1) : minute;
                const int proto = below(4);
                AddEvent(sid, cid, 1 + below(2), Stamp(at, below(2) * 30));
                events.emplace_back(sid, cid);
                if (below(4) == 0)
                    late.emplace_back(sid, cid, proto);
                else
                    AddHeaders(sid, cid, proto, 100 + below(5));
            }
            done = "inserts";
        } else if (what < 14 && !late.empty()) {
            for (auto [sid, cid, proto] : late)
                AddHeaders(sid, cid, proto, 100 + below(5));
            late.clear();
            done = "late headers";
        } else if (what < 16 && !events.empty()) {
            auto [sid, cid] = events[size_t(below(int(events.size())))];
            const std::string key = "sid = " + std::to_string(sid) + " AND cid = " + std::to_string(cid);
            if (below(2) == 0)
                Delete("DELETE FROM event WHERE " + key);
            else
                Delete("DELETE FROM iphdr WHERE " + key + "; DELETE FROM tcphdr WHERE " + key);
            done = "delete";
        } else if (what == 16) {
            ASSERT_TRUE(db->Exec("TRUNCATE event, iphdr, tcphdr, udphdr, icmphdr"));
            events.clear();
            late.clear();
            done = "truncate";
        } else if (what == 17) {
            const char* lasts[] = {"0", "1", "3", "5", "100"};
            Settings(lasts[below(5)], below(2) == 0, below(2) == 0, below(2) == 0, true);
            done = "settings";
        } else {
            done = "nothing";
        }
        std::vector<std::string> sent;
        Compare("round " + std::to_string(round) + ": " + done, &sent);
        steps += std::any_of(sent.begin(), sent.end(),
                             [](const std::string& s) { return s.find("AND event.cid <= ") != std::string::npos; });
    }
    // Most rounds were steps (deletes, truncations and other settings make a full load).
    EXPECT_GT(steps, 30);
}

TEST_F(IncrementalRefresh, LiveCheckWithNothingNewReadsOnlyTheChecks)
{
    Connect();
    AddEvent(1, 1, 1, Stamp(1));
    AddHeaders(1, 1, 0, 100);
    Refresh();
    Run([&] { form->mLiveInvoked(); });
    EXPECT_TRUE(Run([&] { return form->IsLive() && form->mLive->IsMarked(); }));
    EXPECT_EQ(Status(), "Live is on.");
    Sent();
    logStart = ServerLogSize();
    OutputCapture capture(OutputCapture::Merged);
    Run([&] { form->liveCheck(); });
    capture.Stop();
    EXPECT_EQ(capture.All(), "") << "a check that finds nothing prints nothing";
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(sent[1].starts_with("WITH RECURSIVE s (sid)")) << sent[1];
    EXPECT_TRUE(sent[2].starts_with("SELECT c.relname")) << sent[2];
    Run([&] { form->mLiveInvoked(); });
    EXPECT_FALSE(Run([&] { return form->IsLive() || form->mLive->IsMarked(); }));
    EXPECT_EQ(Status(), "Live is off.");
}

TEST_F(IncrementalRefresh, LiveStopsAtAFailedCheckAndSaysSo)
{
    Connect();
    AddEvent(1, 1, 1, Stamp(1));
    AddHeaders(1, 1, 0, 100);
    Refresh();
    Run([&] { form->mLiveInvoked(); });
    // The server goes away; the next check fails and Live stops, saying why.
    db.reset();
    ASSERT_TRUE(Server("stop"));
    OutputCapture capture(OutputCapture::Merged);
    Run([&] { form->liveCheck(); });
    capture.Stop();
    const bool started = Server("start");
    db = std::make_unique<testdb::SnortDb>();
    ASSERT_TRUE(started);
    EXPECT_FALSE(Run([&] { return form->IsLive() || form->mLive->IsMarked(); }));
    EXPECT_TRUE(Status().starts_with("Live stopped: PGRES_FATAL_ERROR")) << Status();
    // The lists keep what they showed.
    EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(IncrementalRefresh, TimeStampsOfAnotherStyleMakeEveryRefreshAFullOne)
{
    // The session writes dates in the SQL style ("01/02/2026 06:01:00 UTC"): the model cannot
    // order them, so each Refresh loads everything, and Live says it cannot follow.
    setenv("PGDATESTYLE", "SQL, DMY", 1);
    Connect();
    unsetenv("PGDATESTYLE");
    AddEvent(1, 1, 1, Stamp(1));
    AddHeaders(1, 1, 0, 100);
    Refresh();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0][7].find("2026-"), std::string::npos) << Alerts()[0][7];
    AddEvent(1, 2, 1, Stamp(2));
    AddHeaders(1, 2, 0, 100);
    Refresh();
    EXPECT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Status(), "Ready.");
    Run([&] { form->mLiveInvoked(); });
    OutputCapture quiet(OutputCapture::Merged);
    Run([&] { form->liveCheck(); });
    quiet.Stop();
    EXPECT_FALSE(Run([&] { return form->IsLive(); }));
    EXPECT_TRUE(Status().starts_with("Live stopped: the alerts' time stamps")) << Status();
}
