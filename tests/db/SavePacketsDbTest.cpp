// "Save Packets…" against the real database: the alerts of each kind (TCP with IP and TCP
// options, UDP from a base64 sensor, ICMP, IP alone, no IP header, gone) are asked for in one
// pair of statements, rebuilt and written as a capture file that tcpdump reads back with the
// fields, lengths, times and checksum verdicts of what was stored.
#include "Form1Fixture.h"
#include "MainItems.h"
#include "wAlertDetails.h"
#include "wFind.h"

#include <HeadlessDisplay.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace kit::headless;
using namespace form1test;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr uint32 kCtrlShift = B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY;

using Bytes = std::string;

Bytes Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    Bytes out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

Bytes Base64(const Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = unsigned((unsigned char)bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? unsigned((unsigned char)bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? unsigned((unsigned char)bytes[i + 2]) : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// The Internet checksum of 16-bit words, as a header's checksum field holds it.
unsigned Checksum(const Bytes& bytes)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2)
        sum += unsigned((unsigned char)bytes[i]) << 8 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] : 0);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return unsigned(~sum & 0xffff);
}

Bytes Be(unsigned long v, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(char(v >> (8 * i)));
    return out;
}

// An IPv4 header's bytes with a zero checksum.
Bytes IpHeader(int words, unsigned total, unsigned id, unsigned flagsOffset, unsigned proto, unsigned long src,
               unsigned long dst, const Bytes& options)
{
    return Be(0x40u | unsigned(words), 1) + Be(0, 1) + Be(total, 2) + Be(id, 2) + Be(flagsOffset, 2) + Be(64, 1) +
           Be(proto, 1) + Be(0, 2) + Be(src, 4) + Be(dst, 4) + options;
}

// The checksum of a TCP or UDP segment with its pseudo header.
unsigned SegmentChecksum(unsigned long src, unsigned long dst, unsigned proto, const Bytes& segment)
{
    return Checksum(Be(src, 4) + Be(dst, 4) + Be(0, 1) + Be(proto, 1) + Be(segment.size(), 2) + segment);
}

constexpr unsigned long kClient = 3232235786; // 192.168.1.10
constexpr unsigned long kServer = 167772165;  // 10.0.0.5

class SavePackets : public Form1Db {
protected:
    void SetUp() override
    {
        Form1Db::SetUp();
        home = fs::temp_directory_path() / ("brisvane-packets-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        setenv("HOME", home.c_str(), 1);
        Fixtures();
        Connect();
    }
    void TearDown() override
    {
        Form1Db::TearDown();
        setenv("HOME", oldHome.c_str(), 1);
        fs::remove_all(home);
    }

    // Sensor 1 stores hex, sensor 2 base64. Events 1 to 5 of sensor 1 and 6 of sensor 2.
    void Fixtures()
    {
        ASSERT_TRUE(db->Exec("INSERT INTO sensor (sid, hostname, interface, encoding, last_cid) VALUES"
                             " (1, 'gw', 'eth0', 0, 0), (2, 'dns', 'eth1', 1, 0);"
                             "INSERT INTO signature (sig_id, sig_name) VALUES (1, 'rule');"
                             "INSERT INTO event (sid, cid, signature, timestamp) VALUES"
                             " (1, 1, 1, '2026-03-01 10:15:00.123456+00'), (2, 6, 1, '2026-03-01 10:15:01+00'),"
                             " (1, 3, 1, '2026-03-01 10:15:02.5+00'), (1, 4, 1, '2026-03-01 10:15:03+00'),"
                             " (1, 5, 1, '2026-03-01 10:15:04+00')"));
        // 1:1, TCP: a router-alert IP option, NOP NOP time stamps in TCP, an HTTP request; both
        // checksums right.
        {
            const Bytes ipOptions = "\x94\x04\x00\x00"s;
            const Bytes tcpOptions = "\x01\x01\x08\x0a\x00\x00\x00\x01\x00\x00\x00\x02"s;
            const Bytes payload = "GET / HTTP/1.0\r\n\r\n";
            const Bytes tcp = Be(40000, 2) + Be(80, 2) + Be(1000, 4) + Be(2000, 4) + Be(0x80, 1) + Be(0x18, 1) +
                              Be(502, 2) + Be(0, 2) + Be(0, 2) + tcpOptions + payload;
            const unsigned total = 24 + unsigned(tcp.size());
            const unsigned ip = Checksum(IpHeader(6, total, 4321, 0x4000, 6, kClient, kServer, ipOptions));
            const unsigned seg = SegmentChecksum(kClient, kServer, 6, tcp);
            ASSERT_TRUE(db->Exec("INSERT INTO iphdr VALUES (1, 1, " + std::to_string(kClient) + ", " +
                                 std::to_string(kServer) + ", 4, 6, 0, " + std::to_string(total) +
                                 ", 4321, 2, 0, 64, 6, " + std::to_string(ip) +
                                 ");"
                                 "INSERT INTO tcphdr VALUES (1, 1, 40000, 80, 1000, 2000, 8, 0, 24, 502, " +
                                 std::to_string(seg) +
                                 ", 0);"
                                 "INSERT INTO opt VALUES (1, 1, 0, 0, 148, 2, '0000'), (1, 1, 1, 6, 1, 0, NULL),"
                                 " (1, 1, 2, 6, 1, 0, NULL), (1, 1, 3, 6, 8, 8, '0000000100000002');"
                                 "INSERT INTO data VALUES (1, 1, '" +
                                 Hex(payload) + "')"));
        }
        // 2:6, UDP from the base64 sensor: a DNS query whose stored UDP checksum is wrong.
        {
            const Bytes payload = "\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x07"
                                  "example\x03"
                                  "com\x00\x00\x01\x00\x01"s;
            const unsigned total = 20 + 8 + unsigned(payload.size());
            const unsigned ip = Checksum(IpHeader(5, total, 7, 0, 17, kClient, kServer, ""));
            ASSERT_TRUE(db->Exec("INSERT INTO iphdr VALUES (2, 6, " + std::to_string(kClient) + ", " +
                                 std::to_string(kServer) + ", 4, 5, 0, " + std::to_string(total) +
                                 ", 7, 0, 0, 64, 17, " + std::to_string(ip) +
                                 "); INSERT INTO udphdr VALUES (2, 6, 5353, 53, " + std::to_string(8 + payload.size()) +
                                 ", 4660); INSERT INTO data VALUES (2, 6, '" + Base64(payload) + "')"));
        }
        // 1:3, ICMP echo request: its ICMP checksum right, the IP header's stored as 1.
        {
            const Bytes icmp = Be(8, 1) + Be(0, 1) + Be(0, 2) + Be(42, 2) + Be(7, 2) + "abcdefgh";
            const unsigned sum = Checksum(icmp);
            ASSERT_TRUE(
                db->Exec("INSERT INTO iphdr VALUES (1, 3, " + std::to_string(kServer) + ", " + std::to_string(kClient) +
                         ", 4, 5, 0, 36, 99, 0, 0, 64, 1, 1);"
                         "INSERT INTO icmphdr VALUES (1, 3, 8, 0, " +
                         std::to_string(sum) + ", 42, 7); INSERT INTO data VALUES (1, 3, '" + Hex("abcdefgh") + "')"));
        }
        // 1:4, IP alone: a protocol without a header row.
        {
            const unsigned ip = Checksum(IpHeader(5, 24, 5, 0, 253, kClient, kServer, ""));
            ASSERT_TRUE(db->Exec("INSERT INTO iphdr VALUES (1, 4, " + std::to_string(kClient) + ", " +
                                 std::to_string(kServer) + ", 4, 5, 0, 24, 5, 0, 0, 64, 253, " + std::to_string(ip) +
                                 "); INSERT INTO data VALUES (1, 4, '01020304')"));
        }
        // 1:5 has no IP header; 1:9 is not in the database.
    }

    void List(const std::vector<std::pair<int, int>>& keys)
    {
        Run([&] {
            for (auto [sid, cid] : keys) {
                const std::string s = std::to_string(sid), c = std::to_string(cid);
                const char* values[alerts::kAlertRowFields] = {s.c_str(), c.c_str(), "rule", "TCP", "",
                                                               "0",       "",        "0",    "t"};
                form->clvAlerts->AddItem(new MainItems(values));
            }
        });
    }

    // Waits for the panel, takes its default name and waits for the status line to say it is done
    // (it is emptied first, so that what an earlier save said is not taken for this one's).
    template <class Text> fs::path SaveWithTheDefaultName(BWindow* window, Text* line)
    {
        const std::function<std::string()> status = [line] { return std::string(line->Text()); };
        RunLockedVoid(window, [&] { line->SetText(""); });
        BWindow* panel = nullptr;
        for (int i = 0; i < 2000 && panel == nullptr; ++i) {
            // Each window has a panel of its own; the one shown is this save's.
            for (BWindow* w : Windows())
                if (IsAlive(w) && RunLocked(w, [w] { return std::string(w->Title()) == "Save" && !w->IsHidden(); }))
                    panel = w;
            if (panel == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_NE(panel, nullptr) << "no save panel";
        if (panel == nullptr)
            return {};
        EXPECT_TRUE(WaitIdle(panel));
        Key(panel, B_ENTER);
        for (int i = 0; i < 2000; ++i) {
            WaitIdle(window);
            WaitIdle(form);
            const std::string said = RunLocked(window, status);
            if (said.rfind("Saved", 0) == 0 || said.rfind("The packets", 0) == 0 || said.rfind("No packets", 0) == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const auto& entry : fs::directory_iterator(home))
            if (entry.path().extension() == ".pcap")
                return entry.path();
        return {};
    }

    // tcpdump's reading of the file: one entry per packet, its continuation lines joined.
    static std::vector<std::string> Tcpdump(const fs::path& file, const char* verbose = "-v")
    {
        const std::string command = "tcpdump -r '" + file.string() + "' " + verbose + " -n -tt 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::vector<std::string> packets;
        if (pipe == nullptr)
            return packets;
        std::array<char, 4096> line{};
        while (fgets(line.data(), int(line.size()), pipe) != nullptr) {
            std::string text(line.data());
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            // A packet's further lines are indented (its payload's by a tab).
            if (!text.empty() && (text[0] == ' ' || text[0] == '\t') && !packets.empty())
                packets.back() += " " + text.substr(text.find_first_not_of(" \t") == std::string::npos
                                                        ? text.size()
                                                        : text.find_first_not_of(" \t"));
            else
                packets.push_back(text);
        }
        pclose(pipe);
        return packets;
    }

    fs::path home;
    std::string oldHome;
};

TEST_F(SavePackets, TheMainWindowSavesEachKindAndTcpdumpReadsTheStoredFields)
{
    List({{1, 1}, {2, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 9}});
    Run([&] { form->clvAlerts->MakeFocus(true); });
    Key(form, "S", kCtrlShift);
    const fs::path saved = SaveWithTheDefaultName(form, form->tvStatus);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(std::regex_match(saved.filename().string(), std::regex(R"(alerts-\d{4}-\d\d-\d\d-\d{4}\.pcap)")))
        << saved.filename();
    EXPECT_EQ(Status(), "Saved 4 packets to " + saved.string() +
                            "; left out 1 alert without an IP header and 1 alert no longer in the database.");
    for (const auto& entry : fs::directory_iterator(home))
        EXPECT_EQ(entry.path(), saved) << "no temporary file is left";

    const std::vector<std::string> p = Tcpdump(saved);
    ASSERT_EQ(p.size(), 4u) << ::testing::PrintToString(p);
    auto has = [](const std::string& packet, const std::string& part) {
        EXPECT_NE(packet.find(part), std::string::npos) << "'" << part << "' not in: " << packet;
    };
    // TCP: the time to the microsecond, the IP option, DF, lengths, flags, TCP options, checksums right.
    has(p[0], "1772360100.123456 IP (tos 0x0, ttl 64, id 4321, offset 0, flags [DF], proto TCP (6), length 74,"
              " options (RA))");
    has(p[0], "192.168.1.10.40000 > 10.0.0.5.80: Flags [P.], cksum 0x");
    has(p[0], "(correct), seq 1000:1018, ack 2000, win 502, options [nop,nop,TS val 1 ecr 2], length 18");
    EXPECT_EQ(p[0].find("bad cksum"), std::string::npos) << p[0];
    // UDP: the base64 payload decoded (tcpdump reads the DNS query), the stored UDP checksum reported bad.
    has(p[1], "1772360101.000000 IP (tos 0x0, ttl 64, id 7, offset 0, flags [none], proto UDP (17), length 57)");
    has(p[1], "192.168.1.10.5353 > 10.0.0.5.53: 4660+ A? example.com. (29)");
    // tcpdump checks UDP checksums from -vv on.
    const std::vector<std::string> vv = Tcpdump(saved, "-vv");
    ASSERT_EQ(vv.size(), 4u);
    has(vv[1], "192.168.1.10.5353 > 10.0.0.5.53: [bad udp cksum 0x1234 -> 0x");
    has(vv[0], "cksum 0x");
    EXPECT_EQ(vv[0].find("incorrect"), std::string::npos) << vv[0];
    // ICMP: the IP header's stored checksum reported bad, the ICMP one right.
    has(p[2], "1772360102.500000 IP (tos 0x0, ttl 64, id 99, offset 0, flags [none], proto ICMP (1), length 36, bad"
              " cksum 1 (->");
    has(p[2], "10.0.0.5 > 192.168.1.10: ICMP echo request, id 42, seq 7, length 16");
    EXPECT_EQ(p[2].find("wrong icmp cksum"), std::string::npos) << p[2];
    // IP alone: the protocol and its four bytes.
    has(p[3], "1772360103.000000 IP (tos 0x0, ttl 64, id 5, offset 0, flags [none], proto unknown (253), length 24)");
    has(p[3], "192.168.1.10 > 10.0.0.5:  ip-proto-253 4");
}

TEST_F(SavePackets, TheDetailsWindowSavesItsAlertAndAnAnalystListItsSelection)
{
    auto* details = new TwAlertDetails(BMessenger(form), {1, 3});
    details->Show();
    ASSERT_TRUE(WaitIdle(details));
    Key(details, "S", kCtrlShift);
    const fs::path one = SaveWithTheDefaultName(details, details->svStatus);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(RunLocked(details, [&] { return std::string(details->svStatus->Text()); }),
              "Saved 1 packet to " + one.string() + ".");
    const std::vector<std::string> p = Tcpdump(one);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].find("ICMP echo request, id 42, seq 7"), std::string::npos) << p[0];
    fs::remove(one);

    // A search's alerts, two of three selected: the focused alert list's selection.
    auto* source = new TwFind(BMessenger(form));
    source->Show();
    ASSERT_TRUE(WaitIdle(source));
    RunLockedVoid(source, [&] {
        AnalystAnswer answer;
        answer.rows.push_back(alerts::Rows::fromTexts(10, {{"1", "1", "rule", "TCP", "", "0", "", "0", "t", "s"},
                                                           {"1", "5", "rule", "RAW", "", "0", "", "0", "t", "s"},
                                                           {"1", "4", "rule", "RAW", "", "0", "", "0", "t", "s"}}));
        source->Answered(answer);
        source->clvFind->Select(0);
        source->clvFind->Select(2, true);
        source->clvFind->MakeFocus(true);
    });
    Key(source, "S", kCtrlShift);
    const fs::path two = SaveWithTheDefaultName(source, source->svFindStatus);
    ASSERT_FALSE(two.empty());
    const std::vector<std::string> q = Tcpdump(two);
    ASSERT_EQ(q.size(), 2u) << ::testing::PrintToString(q);
    EXPECT_NE(q[0].find("proto TCP (6)"), std::string::npos) << q[0];
    EXPECT_NE(q[1].find("ip-proto-253"), std::string::npos) << q[1];

    // Only what has no IP header: nothing is written, and the window says why.
    RunLockedVoid(source, [&] {
        source->clvFind->DeselectAll();
        source->clvFind->Select(1);
    });
    fs::remove(two);
    ASSERT_TRUE(db->Exec("DELETE FROM iphdr WHERE cid IN (1, 4)"));
    Key(source, "S", kCtrlShift);
    EXPECT_TRUE(SaveWithTheDefaultName(source, source->svFindStatus).empty());
    EXPECT_EQ(RunLocked(source, [&] { return source->StatusText(); }),
              "No packets were saved; left out 3 alerts without an IP header.");
    EXPECT_TRUE(fs::is_empty(home)) << "no temporary file is left";
}

} // namespace
