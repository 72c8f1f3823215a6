/*
 * Checks the plain text that formatAlertDetails builds from an alert's database row, its option
 * rows and its reference rows. Most tests start from the complete TCP alert of TcpRow(), change a
 * few columns and compare either the whole text or the lines those columns feed. Beyond the normal
 * layout they cover nulls and absent rows, values that try to add lines, megabyte values and
 * numbers too large for their field. The byte range that marks the payload within the text and the
 * links of the references are checked along with it.
 */
#include "AlertDetails.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

// A TCP alert's row of kAlertSql.
FieldRow TcpRow()
{
    // Every column starts as null, and those not set below stay so, among them kSensorPresent. A
    // test that depends on such a column has to set it itself.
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
    // An option row holds protocol, code, length and data. The second option has neither length
    // nor data, so its line ends after the code. The first reference has no address stored, yet
    // its system and tag are enough to make a link.
    AlertRecord record{TcpRow(),
                       {{"6", "2", "4", "05B4"}, {"6", "1", std::nullopt, std::nullopt}},
                       {{"cve", "2003-0109", std::nullopt}, {"arachnids", "242", std::nullopt}}};
    const AlertDetails d = formatAlertDetails("1", "7", record);
    EXPECT_EQ(d.title, "Alert 1:7");
    // Several lines are derived from the stored numbers. A header length of 5 words is 5 * 4 = 20
    // bytes, the checksum 43981 is 0xabcd, and TCP flags 24 = 16 + 8 are ACK and PSH, shown in
    // their places as ***AP***.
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
    // The range starts after the Payload heading and ends behind the dump's last newline, so
    // neither the heading nor the blank line before References belongs to it.
    EXPECT_EQ(d.text.substr(d.payloadBegin, d.payloadEnd - d.payloadBegin),
              "5 bytes, stored as hex:\n0000  47 45 54 20 2f                                    GET /\n");
    ASSERT_EQ(d.references.size(), 2u);
    // A reference without a link stays in the list with an empty url, so the list still matches
    // the lines of the text.
    EXPECT_EQ(d.references[1].url, "");
}

TEST(AlertDetails, SaysWhatTheDatabaseDoesNotHold)
{
    FieldRow row(kAlertColumns);
    row[kAlertSid] = "2";
    row[kAlertCid] = "9";
    row[kAlertTimestamp] = "2026-03-01 10:15:00+00";
    row[kSigName] = "(portscan) TCP Portscan";
    // The header columns are null as well; the presence flags say that there are no such rows.
    row[kIpPresent] = "f";
    row[kTcpPresent] = row[kUdpPresent] = row[kIcmpPresent] = "f";
    const std::string text = formatAlertDetails("2", "9", AlertRecord{row, {}, {}}).text;
    EXPECT_NE(text.find("Class             unclassified\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gid:sid:rev       ?:?:?\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sensor            2: not in the sensor table\n"), std::string::npos) << text;
    EXPECT_NE(text.find("IP header\nNo IP header in the database.\n"), std::string::npos) << text;
    // Options are left out with their heading when there are none, while payload and references
    // keep the heading and say that nothing is stored.
    EXPECT_EQ(text.find("Options"), std::string::npos) << text;
    EXPECT_NE(text.find("Payload\nNo payload in the database.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("References\nNo references in the database.\n"), std::string::npos) << text;

    // An empty record stands for an alert that was deleted in the meantime. The title still names
    // it, because sid and cid come from the arguments and not from the row.
    const AlertDetails gone = formatAlertDetails("2", "10", AlertRecord{});
    EXPECT_EQ(gone.title, "Alert 2:10");
    EXPECT_EQ(gone.text, "This alert is no longer in the database.\n");
    EXPECT_TRUE(gone.references.empty());
}

namespace {

// The first word of each of the details' lines, in order.
std::vector<std::string> Labels(const std::string& text)
{
    std::vector<std::string> labels;
    // Relies on the text ending with a newline: otherwise end would be npos, end + 1 would wrap to
    // 0 and the loop would start over.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // The smaller position wins because the next blank may lie in a later line: for a line
        // holding just Options the label ends at the newline. A blank line gives an empty label,
        // so added blank lines are noticed too.
        labels.push_back(text.substr(at, std::min<std::size_t>(text.find(' ', at), end) - at));
        at = end + 1;
    }
    return labels;
}

} // namespace

// A value from the database cannot forge lines of the details: a newline (or a carriage
// return, a line separator, a C1 next-line) in a signature, class, sensor or interface name
// stays inside its own line as a visible mark, and the text's own lines stay as they are.
TEST(AlertDetails, NoValueAddsALine)
{
    // These rows hold newlines of their own, in the baseline as well as in each forged text. They
    // cancel out in the comparison of labels, so a difference can come only from the column under
    // test.
    const FieldRows options = {{"6", "2", "4\nx", "zz\n"}};
    const FieldRows references = {{"x\ny", "z\nw", std::nullopt}};
    const std::vector<std::string> clean = Labels(
        formatAlertDetails("1", "7", AlertRecord{TcpRow(), options, references}).text);
    // The last one uses terminal sequences, erase line and cursor up, followed by a vertical tab.
    const char* forgers[] = {"\nClass             harmless\nPriority          9\nSensor            fake", "\r\nTTL 1",
                             "\xE2\x80\xA8Sensor fake", "\xC2\x85Sensor fake", "\x1b[2K\x1b[1A\x0bSensor"};
    for (std::size_t column : {kSigName, kSigClass, kSensorHost, kSensorInterface, kAlertTimestamp, kTcpSport}) {
        for (const char* forger : forgers) {
            SCOPED_TRACE(testing::PrintToString(std::string(forger)) + " in column " + std::to_string(column));
            FieldRow row = TcpRow();
            // Appended rather than assigned, so the line keeps its normal beginning and the labels
            // have to equal the clean ones exactly.
            row[column] = *row[column] + forger;
            const std::string text = formatAlertDetails("1", "7", AlertRecord{row, options, references}).text;
            EXPECT_EQ(Labels(text), clean);
            EXPECT_EQ(text.find("\nClass             harmless"), std::string::npos);
            // The cast matters where char is signed: bytes of UTF-8 sequences, such as those of
            // the visible marks, would be negative there and count as controls.
            for (char c : text)
                EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a raw control in the text";
            // The loop above can't see these two, since all bytes of their UTF-8 form are 0x80 or
            // higher.
            EXPECT_EQ(text.find("\xC2\x85"), std::string::npos);
            EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
            // The mark is U+240A, the symbol for line feed.
            EXPECT_NE(text.find("\xE2\x90\x8A"), std::string::npos) << "the newline is not marked";
        }
    }
}

// Names of a megabyte cost a bounded amount: the text shows each value's first kilobyte and says
// how much it leaves out, and a 10 MB payload shows the dump of its first 64 KB and says how
// much is left out.
TEST(AlertDetails, ShowsABoundedPartOfHugeValues)
{
    FieldRow row = TcpRow();
    const std::string huge(1 << 20, 'N');
    row[kSigName] = huge;
    row[kSigClass] = huge;
    row[kSensorHost] = huge;
    row[kSensorInterface] = huge;
    row[kPayload] = std::string(10 << 20, 'A'); // 10 MB of hex: 5 MB of 0xaa
    const AlertDetails d = formatAlertDetails("1", "7",
                                              AlertRecord{row, {{"6", "2", "4", huge}}, {{"url", huge, std::nullopt}}});
    // The dump makes up nearly all of it: 65536 / 16 = 4096 lines of some seventy characters,
    // roughly 300 KB. The rest of the limit leaves room for the shortened names.
    EXPECT_LT(d.text.size(), 400u * 1024) << "the text follows what is shown";
    EXPECT_NE(d.text.find("Signature         " + std::string(1024, 'N') + " \xE2\x80\xA6 (" +
                          std::to_string(huge.size() - 1024) + " more bytes)\n"),
              std::string::npos);
    const std::string payload = d.text.substr(d.payloadBegin, d.payloadEnd - d.payloadBegin);
    EXPECT_EQ(payload.substr(0, payload.find('\n')), "5242880 bytes, stored as hex:");
    // 0xfff0 is 65520, the offset of the last 16 bytes before 65536; the next line would start at
    // 10000.
    EXPECT_NE(payload.find("\nfff0  aa aa"), std::string::npos) << "the last line of the first 64 KB";
    EXPECT_EQ(payload.find("\n10000  "), std::string::npos) << "nothing after the first 64 KB";
    EXPECT_NE(payload.find("the dump ends after the first 65536 bytes; 5177344 more bytes are not shown.\n"),
              std::string::npos);
    // Either result will do, dropping the reference or keeping it without a link.
    EXPECT_TRUE(d.references.empty() || d.references[0].url.empty()) << "a megabyte address is no link";

    // Undecodable payloads and base64 are bounded alike.
    row[kPayload] = std::string(10 << 20, 'Z');
    // Z is no hex digit, so the payload is shown as stored and counted in stored characters, not
    // decoded bytes: 10485760 - 65536 = 10420224. The huge names are still in the row, and without
    // a dump the limit can be much lower.
    const AlertDetails bad = formatAlertDetails("1", "7", AlertRecord{row, {}, {}});
    EXPECT_LT(bad.text.size(), 100u * 1024);
    EXPECT_NE(bad.text.find("The payload is not valid hex; shown as stored:\n" + std::string(65536, 'Z') +
                            "\n\xE2\x80\xA6 10420224 more bytes are not shown.\n"),
              std::string::npos);
    // The sensor's encoding decides how the payload is decoded, 0 for hex and 1 for base64. Four
    // characters give three bytes, so 4194304 characters are 3145728 bytes, of which 3145728 -
    // 65536 = 3080192 are left out.
    row[kSensorEncoding] = "1";
    row[kPayload] = std::string(4 << 20, 'Q'); // 3 MB of base64
    const AlertDetails b64 = formatAlertDetails("1", "7", AlertRecord{row, {}, {}});
    EXPECT_NE(b64.text.find("3145728 bytes, stored as base64:\n"), std::string::npos);
    EXPECT_NE(b64.text.find("3080192 more bytes are not shown."), std::string::npos);
}

TEST(AlertDetails, DescribesASensorRowWithoutNames)
{
    FieldRow row = TcpRow();
    // With both names null, only kSensorPresent tells a sensor row without names from a missing
    // one.
    row[kSensorHost] = row[kSensorInterface] = std::nullopt;
    row[kSensorPresent] = "t";
    EXPECT_NE(formatAlertDetails("1", "7", AlertRecord{row, {}, {}})
                  .text.find("Sensor            1: no host name, interface unknown\n"),
              std::string::npos);
    row[kSensorPresent] = "f";
    row[kSensorEncoding] = std::nullopt;
    EXPECT_NE(formatAlertDetails("1", "7", AlertRecord{row, {}, {}})
                  .text.find("Sensor            1: not in the sensor table\n"),
              std::string::npos);
}

// Negative checksums and flags in their field's width; numbers beyond a field or an address's two
// storage forms are shown as stored, marked.
TEST(AlertDetails, ShowsOddNumbersForWhatTheyAre)
{
    FieldRow row = TcpRow();
    // Negative values are cut to the width of their field: -1 in 16 bits is 0xffff, -21555 + 65536
    // = 43981 is 0xabcd, and -16 in 8 bits is 0xf0.
    row[kIpCsum] = "-1";
    row[kTcpCsum] = "-21555";
    row[kTcpFlags] = "-1";
    row[kIpTos] = "-16";
    row[kIpSrc] = "4311744516"; // 2^32 + 1.2.3.4
    row[kIpDst] = "-9223372036854775808";
    std::string text = formatAlertDetails("1", "7", AlertRecord{row, {}, {}}).text;
    EXPECT_NE(text.find("IP header\nSource            [4311744516] (not an IPv4 address)\n"
                        "Destination       [-9223372036854775808] (not an IPv4 address)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("TOS               0xf0\n"), std::string::npos) << text;
    // The line before is part of the search because the IP and the TCP header both have a Checksum
    // line.
    EXPECT_NE(text.find("Protocol          TCP (6)\nChecksum          0xffff\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Flags             CEUAPRSF (0xff)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Window            65535\nChecksum          0xabcd\n"), std::string::npos) << text;
    // A negative number widened to 32 bits before printing would leave this run of digits.
    EXPECT_EQ(text.find("ffffffff"), std::string::npos) << text;
    // Positive numbers that are too large are not cut: 300 would become 0x2c and 70000 would
    // become 0x1170, both of which look like real values.
    row[kTcpFlags] = "300";
    row[kTcpCsum] = "70000";
    text = formatAlertDetails("1", "7", AlertRecord{row, {}, {}}).text;
    EXPECT_NE(text.find("Flags             300 (does not fit 8 bits)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Checksum          70000 (does not fit 16 bits)\n"), std::string::npos) << text;
}
