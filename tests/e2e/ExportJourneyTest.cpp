// Results leaving the program under a real X server, by keyboard: three alerts selected with
// Home and Shift+Down, Ctrl+C read by another X client from the clipboard and from the primary
// selection and pasted by a middle click into Find's Signature field, Ctrl+S to a CSV file read
// back by Python's csv module, and Ctrl+Shift+S to a capture file read back by tcpdump. The
// fixture's texts hold a comma, double quotes and non-ASCII letters, so that the quoting and the
// UTF-8 are what a spreadsheet and another program read.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

using namespace e2e;
namespace L = e2e::layout;

namespace {

// Four alerts a minute or less apart, newest first: TCP with a payload, UDP, a TCP "XMAS" scan and
// an older TCP alert that stays unselected. Two sensors, so that the packets' keys differ in both
// parts.
const char* const kFixture = R"sql(
INSERT INTO sensor (sid, hostname, interface, encoding, last_cid) VALUES
  (1, 'ids-1', 'eth0', 0, 0), (2, 'ids-2', 'eth1', 0, 0);
INSERT INTO signature (sig_id, sig_name, sig_class_id) VALUES
  (1, 'WEB-ATTACKS "id" command, attempt', 1), (2, 'POLICY Zürich café probe', 2), (3, 'SCAN nmap XMAS', NULL);
INSERT INTO event (sid, cid, signature, timestamp) VALUES
  (1, 7, 1, '2026-12-01 20:59:00+00'), (2, 8, 2, '2026-12-01 20:58:30.250000+00'),
  (1, 9, 3, '2026-12-01 20:58:00+00'), (2, 10, 1, '2026-12-01 20:57:00+00');
INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_ttl, ip_id, ip_proto) VALUES
  (1, 7, 3232235786, 167772161, 4, 5, 64, 1, 6), (2, 8, 3232235796, 167772162, 4, 5, 64, 2, 17),
  (1, 9, 3232235806, 167772163, 4, 5, 64, 3, 6), (2, 10, 3232235786, 167772161, 4, 5, 64, 4, 6);
INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_flags, tcp_win) VALUES
  (1, 7, 40001, 8080, 1000, 2, 512), (1, 9, 40003, 8443, 0, 41, 1024), (2, 10, 40004, 8080, 0, 2, 0);
INSERT INTO udphdr (sid, cid, udp_sport, udp_dport) VALUES (2, 8, 5000, 6000);
INSERT INTO data (sid, cid, data_payload) VALUES (1, 7, '474554202F');
)sql";

// The three newest alerts as the alert list shows them, in its columns and order.
const std::vector<std::vector<std::string>> kSelected = {
    {"1", "WEB-ATTACKS \"id\" command, attempt", "TCP", "192.168.1.10", "40001", "10.0.0.1", "8080",
     "2026-12-01 20:59:00+00"},
    {"2", "POLICY Zürich café probe", "UDP", "192.168.1.20", "5000", "10.0.0.2", "6000", "2026-12-01 20:58:30.25+00"},
    {"1", "SCAN nmap XMAS", "TCP", "192.168.1.30", "40003", "10.0.0.3", "8443", "2026-12-01 20:58:00+00"},
};

// Rows as tab-separated lines, a field with a quote quoted and its quotes doubled.
std::string TabSeparated(const std::vector<std::vector<std::string>>& rows, const std::string& lineBreak)
{
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty())
            text += lineBreak;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string field = row[i];
            if (field.find('"') != std::string::npos) {
                std::string quoted = "\"";
                for (char c : field)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                field = quoted + "\"";
            }
            text += (i ? "\t" : "") + field;
        }
    }
    return text;
}

// The default name a save panel offers at `when`: stem-YYYY-MM-DD-HHMM.extension in local time.
std::string StampedName(const std::string& stem, std::time_t when, const std::string& extension)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
    return stem + "-" + stamp + extension;
}

class ExportJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
        ASSERT_FALSE(home.Path().empty());
        ASSERT_TRUE(db.Exec(kFixture));
    }

    // Waits until the selection holds `expected` (its owner has taken it and answers); its text.
    std::string WaitForSelection(const std::string& selection, const std::string& expected)
    {
        std::string text;
        WaitUntil(
            [&] {
                text = x.Selection(selection);
                return text == expected;
            },
            20s, 100ms);
        return text;
    }

    XServer x;
    PrivateServer db;
    ScratchDir home{"export-journey"};
};

TEST_F(ExportJourney, CopyPasteSaveRowsAndSavePacketsOfThreeAlertsSelectedByKeyboard)
{
    Env env = db.Environment();
    env["PGCONNECT_TIMEOUT"] = "10";
    env["HOME"] = home.Path(); // the save panels open there
    env["XDG_CONFIG_HOME"] = home.Path() + "/.config";
    Brisvane app(x, env);
    ASSERT_TRUE(app.Ok());
    Process& p = app.Proc();
    app.Click(L::kConnect.first, L::kConnect.second);
    ASSERT_TRUE(p.WaitFor(Process::Out, "Connected ok \n", 20s)) << p.Text(Process::Err);
    app.Click(L::kUDP.first, L::kUDP.second); // TCP is checked from the start
    const Image empty = x.Settled(app.Area({0, 0, 786, 607}), 10s);
    const size_t out = p.Mark(Process::Out);
    x.Key("F5");
    ASSERT_TRUE(p.WaitFor(Process::Out, "Finished updating status ok\n", 30s, out)) << p.Text(Process::Err);
    ASSERT_TRUE(x.WaitForChange(empty, app.Area(L::kAlertList), 10s, 200));
    const Image full = x.Settled(app.Area({0, 0, 786, 607}), 10s);

    // The list takes the keyboard with a click on its third row; Home goes to the newest alert and
    // Shift+Down twice takes the two after it.
    app.Click(300, 160);
    ASSERT_TRUE(x.WaitForChange(full, app.Area(L::kAlertList), 10s, 200)) << "the click selected no row";
    x.Key("Home shift+Down shift+Down ctrl+c");
    const std::string copied = TabSeparated(kSelected, "\n");
    EXPECT_EQ(WaitForSelection("clipboard", copied), copied);
    EXPECT_EQ(WaitForSelection("primary", copied), copied);
    x.SavePng(ArtifactDir() + "/export-1-selected.png");

    // A middle click pastes the primary selection into Find's Signature field, between two typed
    // marks (a line field takes line breaks as spaces); the field's text copied back shows it.
    x.Key("ctrl+f");
    auto find = x.FindWindow("^Find Alerts$", 10s);
    ASSERT_TRUE(find) << "Ctrl+F opened no Find window";
    ASSERT_TRUE(x.WaitForFocus(*find, 10s)) << "the Find window did not take the keyboard";
    auto findOrigin = x.WindowOrigin(*find);
    ASSERT_TRUE(findOrigin);
    x.Type("<"); // the Signature field has the focus
    x.Click(findOrigin->first + 500, findOrigin->second + 20, 2);
    x.Type(">");
    x.Key("ctrl+a ctrl+c");
    const std::string pasted = "<" + TabSeparated(kSelected, " ") + ">";
    EXPECT_EQ(WaitForSelection("clipboard", pasted), pasted);
    x.SavePng(ArtifactDir() + "/export-2-pasted.png");
    x.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return x.Windows("^Find Alerts$").empty(); }, 10s)) << "Escape did not close Find";
    // Without a window manager nobody gives the keyboard back to the main window when another
    // window goes: the test does it, and the list there still has the focus.
    auto backToMain = [&] { x.Xdo({"windowfocus", "--sync", app.WindowId()}); };
    backToMain();

    // Ctrl+S: the panel offers alerts-YYYY-MM-DD-HHMM.csv (the name field's text, copied); another
    // name typed over it and Enter save the three rows as CSV in the home folder.
    const std::time_t before = std::time(nullptr);
    x.Key("ctrl+s");
    auto rowsPanel = x.FindWindow("^Save$", 10s);
    ASSERT_TRUE(rowsPanel) << "Ctrl+S opened no save panel";
    ASSERT_TRUE(x.WaitForFocus(*rowsPanel, 10s)) << "the save panel did not take the keyboard";
    x.Key("ctrl+a ctrl+c");
    std::string offered;
    EXPECT_TRUE(WaitUntil(
        [&] {
            offered = x.Selection("clipboard");
            return offered == StampedName("alerts", before, ".csv") ||
                   offered == StampedName("alerts", std::time(nullptr), ".csv");
        },
        20s, 100ms))
        << "the name offered: " << offered;
    x.Type("selected alerts.csv");
    x.Key("Return");
    ASSERT_EQ(WaitForFileName(home.Path(), "selected alerts\\.csv", 20s), "selected alerts.csv");
    // Python's csv module reads it back: each field on a line of its own, each row ended by a line
    // with a single "-".
    const std::string csvPath = home.Path() + "/selected alerts.csv";
    const CommandResult csv = e2e::Run({"python3", "-c",
                                        "import csv, sys\n"
                                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                        "    for row in csv.reader(f, strict=True):\n"
                                        "        print('\\n'.join(row)); print('-')\n",
                                        csvPath});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string fields = "SID\nDescription\nType\nSource\nPort\nDestination\nPort\nDate/Time\n-\n";
    for (const auto& row : kSelected) {
        for (const auto& field : row)
            fields += field + "\n";
        fields += "-\n";
    }
    EXPECT_EQ(csv.out, fields) << ReadFile(csvPath);
    // The file itself: RFC 4180 lines, the quoted field with its quotes doubled, UTF-8 as stored.
    const std::string raw = ReadFile(csvPath);
    EXPECT_NE(raw.find(",\"WEB-ATTACKS \"\"id\"\" command, attempt\",TCP,"), std::string::npos) << raw;
    EXPECT_NE(raw.find(",POLICY Z\xC3\xBCrich caf\xC3\xA9 probe,UDP,"), std::string::npos) << raw;

    // Ctrl+Shift+S: the same three alerts as packets, under the offered name (Enter at once).
    ASSERT_TRUE(WaitUntil([&] { return x.Windows("^Save$").empty(); }, 10s)) << "the save panel stayed";
    backToMain();
    const std::time_t packetsAsked = std::time(nullptr);
    x.Key("ctrl+shift+s");
    auto packetsPanel = x.FindWindow("^Save$", 10s);
    ASSERT_TRUE(packetsPanel) << "Ctrl+Shift+S opened no save panel";
    ASSERT_TRUE(x.WaitForFocus(*packetsPanel, 10s)) << "the save panel did not take the keyboard";
    x.Key("Return");
    const std::string pcap = WaitForFileName(home.Path(), "alerts-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{4}\\.pcap", 20s);
    ASSERT_FALSE(pcap.empty()) << "no capture file in " << home.Path();
    EXPECT_TRUE(pcap == StampedName("alerts", packetsAsked, ".pcap") ||
                pcap == StampedName("alerts", std::time(nullptr), ".pcap"))
        << pcap;
    const CommandResult read = e2e::Run({"tcpdump", "-r", home.Path() + "/" + pcap, "-nn", "-tt"});
    ASSERT_EQ(read.status, 0) << read.err;
    // One packet per alert with its time, its addresses and ports, its flags and its payload.
    EXPECT_EQ(read.out, "1796158740.000000 IP 192.168.1.10.40001 > 10.0.0.1.8080: Flags [S], seq 1000:1005, win "
                        "512, length 5: HTTP: GET / [|http]\n"
                        "1796158710.250000 IP 192.168.1.20.5000 > 10.0.0.2.6000: UDP, length 0\n"
                        "1796158680.000000 IP 192.168.1.30.40003 > 10.0.0.3.8443: Flags [FPU], seq 0, win 1024, "
                        "urg 0, length 0\n");
    x.SavePng(ArtifactDir() + "/export-3-saved.png");

    backToMain();
    x.Key("ctrl+q");
    EXPECT_EQ(p.Wait(20s), std::optional<int>(0));
}

} // namespace
