// Packets rebuilt from an alert's rows: every header field from its stored number in its
// width, checksums as stored, lengths as written, options and payload decoded from the
// sensor's encoding; no packet without an IP header.
#include "AlertPacket.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

using Bytes = std::string;

// An alert's row of the packet statement with only the IP header: 192.168.1.1 to 10.0.0.1.
FieldRow IpRow(const char* proto = "6")
{
    // The place column has the highest index used here, so a row of that size plus one holds each
    // column. A cell that set() does not touch stays null, which is how the payload and the
    // transport fields start out.
    FieldRow row(kPacketPlaceColumn + 1);
    auto set = [&](std::size_t c, const char* v) { row[c] = std::string(v); };
    set(kAlertSid, "1");
    set(kAlertCid, "7");
    set(kSensorEncoding, "0");
    set(kIpPresent, "t");
    set(kIpSrc, "3232235777");
    set(kIpDst, "167772161");
    set(kIpVer, "4");
    set(kIpHlen, "5");
    set(kIpTos, "16");
    set(kIpLen, "40");
    set(kIpId, "4321");
    set(kIpFlags, "2");
    set(kIpOff, "0");
    set(kIpTtl, "64");
    set(kIpProto, proto);
    set(kIpCsum, "-1");
    set(kTcpPresent, "f");
    set(kUdpPresent, "f");
    set(kIcmpPresent, "f");
    set(kPacketTimeColumn, "1767225600250000"); // 2026-01-01 00:00:00.25 UTC
    set(kPacketPlaceColumn, "1");
    return row;
}

// IpRow("6") with the TCP flag switched to "t". The numbers show a wrong byte order or width at
// once: 16909060 is 0x01020304, 4660 is 0x1234, 24 is 0x18, and the sequence number fills all 32
// bits. The stored data offset of 5 leaves no room for options, so a test that adds options also
// checks that the offset is worked out again.
FieldRow TcpRow()
{
    FieldRow row = IpRow("6");
    auto set = [&](std::size_t c, const char* v) { row[c] = std::string(v); };
    set(kTcpPresent, "t");
    set(kTcpSport, "1025");
    set(kTcpDport, "80");
    set(kTcpSeq, "4294967295");
    set(kTcpAck, "16909060");
    set(kTcpOff, "5");
    set(kTcpRes, "0");
    set(kTcpFlags, "24");
    set(kTcpWin, "65535");
    set(kTcpCsum, "4660");
    set(kTcpUrp, "0");
    return row;
}

// One option row without the leading place column that the batch test adds. The protocol says
// which header the option belongs to, "0" for IP and "6" for TCP. The data stays optional because
// a null and an empty string are both used below.
FieldRow Option(const char* proto, const char* code, const char* len, std::optional<std::string> data)
{
    return {std::string(proto), std::string(code), std::string(len), std::move(data)};
}

// The cast keeps bytes from 0x80 up positive where char is signed, so 0xc0 reads as 192. at()
// throws on an index past the end, so a packet that is too short fails the test instead of reading
// foreign memory.
unsigned At(const Bytes& b, std::size_t i) { return static_cast<unsigned char>(b.at(i)); }
// Network byte order, high byte first: the bytes 0x10 0xe1 give 4321.
unsigned Word(const Bytes& b, std::size_t i) { return At(b, i) << 8 | At(b, i + 1); }

TEST(AlertPacket, TcpWithOptionsHasItsFieldsInTheirWidthsAndLengthsAsWritten)
{
    FieldRow row = TcpRow();
    row[kPayload] = "474554202f"; // "GET /"
    row[kIpHlen] = "6";
    // The stored length counts the data alone, while the written one adds the type and length
    // bytes: record route with 2 data bytes becomes 07 04 04 00, and MSS becomes 02 04 05 b4. NOP
    // is a single byte without a length, but SACK permitted gets its length byte, 04 02.
    const FieldRows options = {
        Option("0", "7", "2", "0400"),             // IP: record route, 4 bytes
        Option("6", "2", "2", "05b4"),             // MSS 1460
        Option("6", "1", "0", std::nullopt),       // NOP
        Option("6", "3", "1", "07"),               // window scale
        Option("6", "4", "0", std::string()),      // SACK permitted
        Option("6", "8", "8", "009a4e2100000000"), // time stamps
    };
    const std::optional<AlertPacket> packet = buildAlertPacket(row, options);
    ASSERT_TRUE(packet);
    const Bytes& b = packet->bytes;
    EXPECT_EQ(packet->key, (AlertKey{1, 7}));
    EXPECT_EQ(packet->seconds, 1767225600);
    // The time is stored as microseconds since 1970, so 1767225600250000 splits into 1767225600
    // seconds and 250000 microseconds.
    EXPECT_EQ(packet->micros, 250000);
    EXPECT_FALSE(packet->incomplete);
    // IP: 6 words as stored (4 bytes of options), total length what follows.
    const std::size_t tcpOptions = 4 + 1 + 3 + 2 + 10; // 20: 5 words
    // 24 bytes of IP header, 20 of TCP header, 20 of TCP options and 5 of payload make 69. The
    // stored total length of 40 must not appear in the packet.
    ASSERT_EQ(b.size(), 24 + 20 + tcpOptions + 5);
    EXPECT_EQ(At(b, 0), 0x46u);
    EXPECT_EQ(At(b, 1), 16u);
    EXPECT_EQ(Word(b, 2), b.size());
    EXPECT_EQ(Word(b, 4), 4321u);
    // The stored flags value 2 goes above the 13 bits of the offset: 2 << 13 is 0x4000.
    EXPECT_EQ(Word(b, 6), 0x4000u) << "DF, offset 0";
    EXPECT_EQ(At(b, 8), 64u);
    EXPECT_EQ(At(b, 9), 6u);
    EXPECT_EQ(Word(b, 10), 0xffffu) << "the checksum as stored, its signed form";
    // The explicit length is needed because the literal holds zero bytes; built from the pointer
    // alone, the string would end at the first of them.
    EXPECT_EQ(b.substr(12, 8), Bytes("\xc0\xa8\x01\x01\x0a\x00\x00\x01", 8));
    EXPECT_EQ(b.substr(20, 4), Bytes("\x07\x04\x04\x00", 4));
    // TCP: 10 words for its options, the flags, the stored checksum.
    const Bytes tcp = b.substr(24);
    EXPECT_EQ(Word(tcp, 0), 1025u);
    EXPECT_EQ(Word(tcp, 2), 80u);
    EXPECT_EQ(tcp.substr(4, 8), Bytes("\xff\xff\xff\xff\x01\x02\x03\x04", 8));
    // The data offset sits in the upper four bits: 5 words of header and 5 of options are 10, or
    // 0xa. The stored offset was 5.
    EXPECT_EQ(At(tcp, 12), 0xa0u);
    EXPECT_EQ(At(tcp, 13), 0x18u);
    EXPECT_EQ(Word(tcp, 14), 65535u);
    EXPECT_EQ(Word(tcp, 16), 0x1234u);
    EXPECT_EQ(tcp.substr(20, tcpOptions),
              Bytes("\x02\x04\x05\xb4\x01\x03\x03\x07\x04\x02\x08\x0a\x00\x9a\x4e\x21\x00\x00\x00\x00", 20));
    EXPECT_EQ(tcp.substr(40), "GET /");
}

TEST(AlertPacket, EachProtocolGetsItsHeaderAndTheSensorsEncodingIsDecoded)
{
    struct Case {
        const char* name;
        const char* proto;
        std::size_t present; // the header row the alert has
        const char* encoding;
        const char* payload;
        Bytes expectedTransport; // the bytes after the IP header, payload included
    };
    // The UDP bytes are port 53 (0x0035), port 1025 (0x0401), length 13 (8 of header and 5 of
    // "hello") and checksum 48879 (0xbeef). For ICMP they are type 8, code 0, checksum 43981
    // (0xabcd), id 42 and sequence 3. In the last case the protocol is TCP but only the UDP flag
    // is set, so neither header is written, and the packet still counts as complete.
    const Case cases[] = {
        {"UDP, base64", "17", kUdpPresent, "1", "aGVsbG8=", Bytes("\x00\x35\x04\x01\x00\x0d\xbe\xef", 8) + "hello"},
        {"ICMP, ascii", "1", kIcmpPresent, "2", "ping", Bytes("\x08\x00\xab\xcd\x00\x2a\x00\x03", 8) + "ping"},
        {"IP only: GRE has no header row", "47", kUdpPresent - 4, "0", "0001", Bytes("\x00\x01", 2)},
        {"IP only: the protocol's header row is missing", "6", kUdpPresent, "0", "", Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRow row = IpRow(c.proto);
        // IpRow left the three header flags at "f". The UDP and ICMP values below are filled in
        // for all cases, so only the protocol number and this flag can decide which header
        // appears.
        row[c.present] = "t";
        row[kSensorEncoding] = c.encoding;
        row[kPayload] = c.payload;
        row[kUdpSport] = "53";
        row[kUdpDport] = "1025";
        row[kUdpLen] = "999"; // as stored; the written length counts what follows
        row[kUdpCsum] = "48879";
        row[kIcmpType] = "8";
        row[kIcmpCode] = "0";
        row[kIcmpCsum] = "43981";
        row[kIcmpId] = "42";
        row[kIcmpSeq] = "3";
        const std::optional<AlertPacket> packet = buildAlertPacket(row, {});
        ASSERT_TRUE(packet);
        EXPECT_EQ(At(packet->bytes, 9), unsigned(std::stoi(c.proto)));
        EXPECT_EQ(Word(packet->bytes, 2), packet->bytes.size());
        // Without IP options the header is 20 bytes. For a packet of exactly 20 bytes, substr(20)
        // is still valid and gives the empty string.
        EXPECT_EQ(packet->bytes.substr(20), c.expectedTransport);
        EXPECT_FALSE(packet->incomplete);
    }
}

TEST(AlertPacket, HeaderLengthsCoverWhatIsWrittenAndWhatDoesNotDecodeIsLeftOut)
{
    struct Case {
        const char* name;
        const char* hlen;
        FieldRows options;
        const char* encoding;
        std::optional<std::string> payload;
        unsigned versionAndWords;
        std::size_t size;
        bool incomplete;
    };
    // The expected byte joins version 4 with the header's length in words, so 0x47 means 28 bytes.
    // In the case beyond 40 bytes, each option takes 2 + 30 = 32 bytes: the first fits, the second
    // would make 64 and is dropped, which leaves 20 + 32 = 52 bytes, 13 words, 0x4d.
    const Case cases[] = {
        {"a larger stored length is padded", "7", {}, "0", std::nullopt, 0x47, 28, false},
        {"a smaller stored length grows to the options",
         "5",
         {Option("0", "148", "2", "0000")},
         "0",
         std::nullopt,
         0x46,
         24,
         false},
        {"a length beyond the field is not taken", "99", {}, "0", std::nullopt, 0x45, 20, false},
        {"a null length", "", {}, "0", std::nullopt, 0x45, 20, false},
        {"an option that does not decode", "5", {Option("0", "7", "2", "zz")}, "0", std::nullopt, 0x45, 20, true},
        {"options beyond 40 bytes",
         "5",
         {Option("0", "7", "30", std::string(60, 'a')), Option("0", "7", "30", std::string(60, 'b'))},
         "0",
         std::nullopt,
         0x4d,
         52,
         true},
        {"a payload that does not decode", "5", {}, "0", "xyz", 0x45, 20, true},
        {"a payload of a sensor without an encoding", "5", {}, "", "00", 0x45, 20, true},
        {"an empty payload", "5", {}, "0", "", 0x45, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRow row = IpRow("50");
        // An empty text in the table stands for a null cell here and for the encoding. The payload
        // is an optional instead, because its null and its empty string are separate cases.
        row[kIpHlen] = *c.hlen ? std::optional<std::string>(c.hlen) : std::nullopt;
        row[kSensorEncoding] = *c.encoding ? std::optional<std::string>(c.encoding) : std::nullopt;
        row[kPayload] = c.payload;
        const std::optional<AlertPacket> packet = buildAlertPacket(row, c.options);
        ASSERT_TRUE(packet);
        EXPECT_EQ(At(packet->bytes, 0), c.versionAndWords);
        EXPECT_EQ(packet->bytes.size(), c.size);
        EXPECT_EQ(Word(packet->bytes, 2), c.size);
        EXPECT_EQ(packet->incomplete, c.incomplete);
    }
}

// A number that does not fit its field is cut to the field's low bits: -1062731519 + 2^32 is
// 3232235777, and -72 + 256 is 184, or 0xb8. A text that is no number gives 0 and does not cost
// the packet.
TEST(AlertPacket, FieldsTakeTheirLowBitsAndFlagsJoinTheFragmentOffset)
{
    FieldRow row = IpRow("50");
    row[kIpSrc] = "-1062731519"; // 192.168.1.1 stored as a signed 32-bit number
    row[kIpDst] = "4462739457";  // 2^32 + 10.0.0.1
    row[kIpFlags] = "1";         // more fragments
    row[kIpOff] = "185";         // 1480 bytes in
    row[kIpTos] = "-72";         // 0xb8 signed
    row[kIpTtl] = "not a number";
    const std::optional<AlertPacket> packet = buildAlertPacket(row, {});
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->bytes.substr(12, 8), Bytes("\xc0\xa8\x01\x01\x0a\x00\x00\x01", 8));
    EXPECT_EQ(Word(packet->bytes, 6), 0x2000u | 185u);
    EXPECT_EQ(At(packet->bytes, 1), 0xb8u);
    EXPECT_EQ(At(packet->bytes, 8), 0u);
}

// Seconds are held within an unsigned 32-bit range. A time before 1970 gives 0 for both parts, so
// no fraction is left over from -1.5 seconds, and a null time gives 0 too. 9000000000 seconds is
// above 4294967295 and stops there.
TEST(AlertPacket, TimesOutsideTheFilesRangeAndAHugePayload)
{
    FieldRow row = IpRow("50");
    row[kPacketTimeColumn] = "-1500000";
    EXPECT_EQ(buildAlertPacket(row, {})->seconds, 0);
    EXPECT_EQ(buildAlertPacket(row, {})->micros, 0);
    row[kPacketTimeColumn] = std::nullopt;
    EXPECT_EQ(buildAlertPacket(row, {})->seconds, 0);
    row[kPacketTimeColumn] = "9000000000000000";
    EXPECT_EQ(buildAlertPacket(row, {})->seconds, 0xffffffffLL);

    // 140000 hex digits decode to 70000 bytes. The IP total length has 16 bits, so the packet is
    // cut at 65535 bytes, 65515 of them payload, and marked incomplete.
    row[kPayload] = std::string(2 * 70000, 'a');
    const std::optional<AlertPacket> packet = buildAlertPacket(row, {});
    EXPECT_EQ(packet->bytes.size(), 65535u);
    EXPECT_EQ(Word(packet->bytes, 2), 65535u);
    EXPECT_TRUE(packet->incomplete);
}

TEST(AlertPacket, NoIpHeaderNoPacket)
{
    // The addresses and the TCP fields stay filled in, so the presence flag alone makes the
    // difference; a null flag counts as false.
    FieldRow row = TcpRow();
    row[kIpPresent] = "f";
    EXPECT_FALSE(buildAlertPacket(row, {}));
    row[kIpPresent] = std::nullopt;
    EXPECT_FALSE(buildAlertPacket(row, {}));
}

TEST(AlertPacket, ABatchMatchesOptionsByPlaceAndCountsWhatWasLeftOut)
{
    FieldRow first = TcpRow(), without = TcpRow(), third = TcpRow();
    first[kPacketPlaceColumn] = "1";
    without[kPacketPlaceColumn] = "2";
    without[kIpPresent] = "f";
    third[kPacketPlaceColumn] = "4"; // the third key's alert is gone
    third[kAlertCid] = "9";
    third[kPayload] = "zz";
    // These rows start with the place of their alert, then come the fields of Option(). Place 3
    // has no alert row, so its NOP must be skipped: given to the next alert, it would put 01 in
    // front of the MSS option at place 4.
    const FieldRows options = {
        {std::string("1"), std::string("6"), std::string("1"), std::string("0"), std::nullopt},
        {std::string("3"), std::string("6"), std::string("1"), std::string("0"), std::nullopt}, // the gone alert's
        {std::string("4"), std::string("6"), std::string("2"), std::string("2"), std::string("05b4")},
    };
    // The alert with the undecodable payload is still in the batch and is only counted as
    // incomplete; the one without an IP header is counted but yields no packet.
    const PacketBatch batch = buildAlertPackets({first, without, third}, options);
    ASSERT_EQ(batch.packets.size(), 2u);
    EXPECT_EQ(batch.withoutIp, 1u);
    EXPECT_EQ(batch.incomplete, 1u);
    EXPECT_EQ(batch.packets[0].bytes.substr(40, 4), Bytes("\x01\x00\x00\x00", 4)) << "a NOP, padded";
    EXPECT_EQ(batch.packets[1].key, (AlertKey{1, 9}));
    EXPECT_EQ(batch.packets[1].bytes.substr(40, 4), Bytes("\x02\x04\x05\xb4", 4));
}

TEST(AlertPacket, TheStatementsTakeTheKeysAsArrayParameters)
{
    // The event number 70000000001 needs more than 32 bits, hence int8 for events beside int4 for
    // sensors. The two arrays run in parallel, so their order must stay that of the keys.
    const std::vector<AlertKey> keys = {{1, 70000000001}, {2, 5}, {-3, 6}};
    const std::vector<Statement> statements = packetStatements(keys);
    ASSERT_EQ(statements.size(), 2u);
    for (const Statement& s : statements) {
        EXPECT_EQ(s.params, (std::vector<std::string>{"{1,2,-3}", "{70000000001,5,6}"}));
        EXPECT_NE(s.sql.find("unnest($1::int4[], $2::int8[]) WITH ORDINALITY"), std::string::npos) << s.sql;
        EXPECT_EQ(s.sql.find("70000000001"), std::string::npos);
    }
    // rfind with position 0 looks only at the start, so this checks that the text begins with
    // kAlertSelect.
    EXPECT_EQ(statements[0].sql.rfind(kAlertSelect, 0), 0u);
}

} // namespace
