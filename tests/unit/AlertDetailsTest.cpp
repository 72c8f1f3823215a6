#include "AlertDetails.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

// A TCP alert's row of kAlertSql.
FieldRow TcpRow()
{
    FieldRow row(kAlertColumns);
    auto set = [&](std::size_t c, const char* v) { row[c] = std::string(v); };
    set(kAlertSid, "1");
    set(kAlertCid, "7");
    set(kAlertTimestamp, "2026-03-01 10:15:00+00");
    set(kSigName, "WEB-IIS .asp chunked Transfer-Encoding");
    set(kSigClass, "web-application-attack");
    set(kSigPriority, "1");
    set(kSigGid, "1");
    set(kSigSid, "1618");
    set(kSigRev, "4");
    set(kSensorHost, "gw-dmz");
    set(kSensorInterface, "eth1");
    set(kSensorEncoding, "0");
    set(kIpPresent, "t");
    set(kIpSrc, "3232235777");
    set(kIpDst, "167772161");
    set(kIpVer, "4");
    set(kIpHlen, "5");
    set(kIpTos, "16");
    set(kIpLen, "60");
    set(kIpId, "4321");
    set(kIpFlags, "2");
    set(kIpOff, "0");
    set(kIpTtl, "64");
    set(kIpProto, "6");
    set(kIpCsum, "43981");
    set(kTcpPresent, "t");
    set(kTcpSport, "1025");
    set(kTcpDport, "80");
    set(kTcpSeq, "123456");
    set(kTcpAck, "654321");
    set(kTcpOff, "8");
    set(kTcpRes, "0");
    set(kTcpFlags, "24");
    set(kTcpWin, "65535");
    set(kTcpCsum, "4660");
    set(kTcpUrp, "0");
    set(kUdpPresent, "f");
    set(kIcmpPresent, "f");
    set(kPayload, "474554202F");
    return row;
}

} // namespace

TEST(AlertDetails, WritesEveryPartOfATcpAlert)
{
    AlertRecord record{TcpRow(),
                       {{"6", "2", "4", "05B4"}, {"6", "1", std::nullopt, std::nullopt}},
                       {{"cve", "2003-0109", std::nullopt}, {"arachnids", "242", std::nullopt}}};
    const AlertDetails d = formatAlertDetails("1", "7", record);
    EXPECT_EQ(d.title, "Alert 1:7");
    EXPECT_EQ(d.text, "Signature         WEB-IIS .asp chunked Transfer-Encoding\n"
                      "Class             web-application-attack\n"
                      "Priority          1\n"
                      "gid:sid:rev       1:1618:4\n"
                      "Time              2026-03-01 10:15:00+00\n"
                      "Sensor            1: gw-dmz, interface eth1\n"
                      "\n"
                      "IP header\n"
                      "Source            192.168.1.1\n"
                      "Destination       10.0.0.1\n"
                      "Version           4\n"
                      "Header length     5 words (20 bytes)\n"
                      "TOS               0x10\n"
                      "Length            60\n"
                      "ID                4321\n"
                      "Flags             DF (2)\n"
                      "Fragment offset   0\n"
                      "TTL               64\n"
                      "Protocol          TCP (6)\n"
                      "Checksum          0xabcd\n"
                      "\n"
                      "TCP header\n"
                      "Source port       1025\n"
                      "Destination port  80\n"
                      "Sequence          123456\n"
                      "Acknowledgement   654321\n"
                      "Data offset       8 words (32 bytes)\n"
                      "Reserved          0\n"
                      "Flags             ***AP*** (0x18)\n"
                      "Window            65535\n"
                      "Checksum          0x1234\n"
                      "Urgent pointer    0\n"
                      "\n"
                      "Options\n"
                      "TCP option MSS (2), length 4: 05 b4\n"
                      "TCP option NOP (1)\n"
                      "\n"
                      "Payload\n"
                      "5 bytes, stored as hex:\n"
                      "0000  47 45 54 20 2f                                    GET /\n"
                      "\n"
                      "References\n"
                      "cve 2003-0109  https://www.cve.org/CVERecord?id=CVE-2003-0109\n"
                      "arachnids 242\n");
    EXPECT_EQ(d.text.substr(d.payloadBegin, d.payloadEnd - d.payloadBegin),
              "5 bytes, stored as hex:\n0000  47 45 54 20 2f                                    GET /\n");
    ASSERT_EQ(d.references.size(), 2u);
    EXPECT_EQ(d.references[1].url, "");
}

TEST(AlertDetails, SaysWhatTheDatabaseDoesNotHold)
{
    FieldRow row(kAlertColumns);
    row[kAlertSid] = "2";
    row[kAlertCid] = "9";
    row[kAlertTimestamp] = "2026-03-01 10:15:00+00";
    row[kSigName] = "(portscan) TCP Portscan";
    row[kIpPresent] = "f";
    row[kTcpPresent] = row[kUdpPresent] = row[kIcmpPresent] = "f";
    const std::string text = formatAlertDetails("2", "9", AlertRecord{row, {}, {}}).text;
    EXPECT_NE(text.find("Class             unclassified\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gid:sid:rev       ?:?:?\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sensor            2: not in the sensor table\n"), std::string::npos) << text;
    EXPECT_NE(text.find("IP header\nNo IP header in the database.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Options"), std::string::npos) << text;
    EXPECT_NE(text.find("Payload\nNo payload in the database.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("References\nNo references in the database.\n"), std::string::npos) << text;

    const AlertDetails gone = formatAlertDetails("2", "10", AlertRecord{});
    EXPECT_EQ(gone.title, "Alert 2:10");
    EXPECT_EQ(gone.text, "This alert is no longer in the database.\n");
    EXPECT_TRUE(gone.references.empty());
}
