// The Summary window under a real X server: Ctrl+U opens it over the last 24 hours, the first row
// of Signatures is the one counted by hand, a drag across the timeline narrows it, and Ctrl+C
// copies the rows (read back from the X clipboard).
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace L = e2e::layout;

namespace {

// Two sensors sharing event numbers; 192.168.1.1 in both storage forms. Twenty hours ago: three
// WEB-IIS alerts. Two hours ago: three more WEB-IIS and four ICMP PING. Over 24 hours WEB-IIS leads
// (6 alerts, 2 sources, 1 destination, 2 sensors); over the last few hours ICMP PING does (4, 1, 1, 1).
const char* const kFixture =
    "INSERT INTO sensor (sid, hostname, interface, last_cid) VALUES (1, 'ids-1', 'eth0', 0), (2, 'ids-2', 'eth1', 0);\n"
    "INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (1, 'web-application-attack');\n"
    "INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority) VALUES"
    " (1, 'WEB-IIS cmd.exe access', 1, 1), (2, 'ICMP PING', NULL, 3);\n"
    "INSERT INTO event (sid, cid, signature, timestamp) VALUES"
    " (1, 1, 1, now() - interval '20 hours'), (2, 1, 1, now() - interval '20 hours 1 minute'),"
    " (1, 2, 1, now() - interval '20 hours 2 minutes'),"
    " (2, 2, 1, now() - interval '2 hours'), (1, 3, 1, now() - interval '2 hours 1 minute'),"
    " (2, 3, 1, now() - interval '2 hours 2 minutes'),"
    " (1, 4, 2, now() - interval '2 hours'), (1, 5, 2, now() - interval '2 hours 3 minutes'),"
    " (1, 6, 2, now() - interval '2 hours 4 minutes'), (1, 7, 2, now() - interval '2 hours 5 minutes');\n"
    "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto) VALUES"
    " (1, 1, 3232235777, 167772161, 6), (2, 1, 3232235777 - 4294967296, 167772161, 6),"
    " (1, 2, 3232235777, 167772161, 6), (2, 2, 3232235777 - 4294967296, 167772161, 6),"
    " (1, 3, 3232235777, 167772161, 6), (2, 3, 167772165, 167772161, 6),"
    " (1, 4, 3232235785, 167772161, 1), (1, 5, 3232235785, 167772161, 1),"
    " (1, 6, 3232235785, 167772161, 1), (1, 7, 3232235785, 167772161, 1);\n"
    "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags) SELECT sid, cid, 40000, 80, 2 FROM event"
    " WHERE signature = 1;\n"
    "INSERT INTO icmphdr (sid, cid, icmp_type, icmp_code) SELECT sid, cid, 8, 0 FROM event WHERE signature = 2;\n";

// The Summary window's timeline plot, in the window's coordinates (the layout's numbers).
constexpr int kPlotLeft = 56, kPlotRight = 881, kPlotMiddle = 115;
// The middle of the Signatures list's first row.
constexpr int kFirstRowX = 120, kFirstRowY = 256;

TEST(Summary, CtrlUFirstRowDragAndCopy)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    PrivateServer db;
    ASSERT_TRUE(db.Exec(kFixture));
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    const size_t out = p.Mark(Process::Out);

    app.Click(400, 540); // the alert list: the main window has the keyboard
    x.Key("ctrl+u");
    auto summary = x.FindWindow("^Summary$", 10s);
    ASSERT_TRUE(summary) << "Ctrl+U opened no Summary window";
    auto origin = x.WindowOrigin(*summary);
    ASSERT_TRUE(origin);
    auto at = [&](int wx, int wy) { return std::pair{origin->first + wx, origin->second + wy}; };

    auto clipboard = [&] { return x.Selection("clipboard"); };
    // Clicks the first row and copies it until the copy starts with `expected` and has every count.
    auto copyFirstRow = [&](const std::string& expected) {
        std::string copied;
        WaitUntil(
            [&] {
                auto [cx, cy] = at(kFirstRowX, kFirstRowY);
                x.Click(cx, cy);
                x.Key("ctrl+c");
                copied = clipboard();
                return copied.rfind(expected, 0) == 0 && copied.find("\u2026") == std::string::npos;
            },
            20s, 200ms);
        return copied;
    };

    const std::string whole = copyFirstRow("WEB-IIS");
    x.SavePng(ArtifactDir() + "/summary-1-open.png");
    EXPECT_EQ(whole.rfind("WEB-IIS cmd.exe access\tweb-application-attack\t1\t6\t2\t1\t2\t", 0), 0u) << whole;
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\t'), 8) << whole;

    // A drag across the last fifth of the timeline: the last 4.8 hours.
    auto [fromX, y] = at(kPlotLeft + (kPlotRight - kPlotLeft) * 8 / 10, kPlotMiddle);
    auto [toX, y2] = at(kPlotRight - 2, kPlotMiddle);
    x.Xdo({"mousemove", std::to_string(fromX), std::to_string(y)});
    x.Xdo({"mousedown", "1"});
    x.Xdo({"mousemove", std::to_string((fromX + toX) / 2), std::to_string(y)});
    x.Xdo({"mousemove", std::to_string(toX), std::to_string(y2)});
    x.Xdo({"mouseup", "1"});
    const std::string narrowed = copyFirstRow("ICMP PING");
    x.SavePng(ArtifactDir() + "/summary-2-span.png");
    EXPECT_EQ(narrowed.rfind("ICMP PING\t\t3\t4\t1\t1\t1\t", 0), 0u) << narrowed;

    // Escape widens back.
    x.Key("Escape");
    EXPECT_EQ(copyFirstRow("WEB-IIS").rfind("WEB-IIS cmd.exe access\tweb-application-attack\t1\t6\t", 0), 0u);

    // Nothing of it is printed.
    EXPECT_EQ(p.Text(Process::Out).substr(out), "");
}

} // namespace
