/*
 * Checks how a stored payload text becomes bytes and then readable text. decodePayload either
 * yields the bytes or refuses the text, hexDump lays bytes out in lines, and payloadText joins the
 * two, falling back to the stored text when decoding fails. The expected strings are compared
 * whole, so a change of one blank in the layout shows up here.
 */
#include "Payload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace alerts;

TEST(Payload, DecodesEachEncoding)
{
    // An empty optional means the text is refused, which differs from an empty string, the valid
    // result of an empty payload. Expected bytes that contain a zero are built with an explicit
    // length, since a plain literal would end at the zero.
    struct Case {
        const char* stored;
        int encoding;
        std::optional<std::string> bytes;
    } cases[] = {
        {"474554202F", kEncodingHex, "GET /"},
        {"00ff7fFe", kEncodingHex, std::string("\x00\xff\x7f\xfe", 4)},
        {"", kEncodingHex, ""},
        {"474", kEncodingHex, std::nullopt},   // odd length
        {"47 45", kEncodingHex, std::nullopt}, // a blank is not hex
        {"4G", kEncodingHex, std::nullopt},
        {"R0VUIC8=", kEncodingBase64, "GET /"},
        {"R0VUIC8", kEncodingBase64, "GET /"}, // padding left off
        {"QUJD", kEncodingBase64, "ABC"},
        {"QQ==", kEncodingBase64, "A"},
        {"QUJD\r\nREVG", kEncodingBase64, "ABCDEF"}, // line breaks between groups
        {"AP8=", kEncodingBase64, std::string("\x00\xff", 2)},
        {"", kEncodingBase64, ""},
        {"QUJD!", kEncodingBase64, std::nullopt},    // not in the alphabet
        {"Q", kEncodingBase64, std::nullopt},        // six bits are not a byte
        {"QQ=", kEncodingBase64, std::nullopt},      // half the padding
        {"QQ==QUJD", kEncodingBase64, std::nullopt}, // padding inside
        {"=QUJ", kEncodingBase64, std::nullopt},
        {"Q===", kEncodingBase64, std::nullopt},
        {"GET / HTTP/1.0..", kEncodingAscii, "GET / HTTP/1.0.."},
        {"", kEncodingAscii, ""},
        {"4745", 3, std::nullopt}, // no such encoding
        {"4745", -1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodePayload(c.stored, c.encoding), c.bytes) << c.stored << " as " << c.encoding;
}

TEST(Payload, DumpsSixteenBytesALine)
{
    EXPECT_EQ(hexDump(""), "");
    // A short line keeps its ASCII under the full lines' ASCII.
    EXPECT_EQ(hexDump("GET /"), "0000  47 45 54 20 2f                                    GET /\n");
    // A full line has 4 offset digits and 2 blanks, 8 bytes of 3 columns, a blank, 8 more bytes
    // and a blank: 6 + 24 + 1 + 24 + 1 = 56 columns before the ASCII.
    EXPECT_EQ(hexDump("0123456789abcdef"),
              "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef\n");
    // The first 16 bytes end with the line feed, leaving 6 for offset 0010. Only 0x20 to 0x7e
    // print as themselves, so 7f, 80 and ff become dots while the blank and the tilde stay.
    EXPECT_EQ(hexDump(std::string("GET / HTTP/1.1\r\n\x00\x7f\x80\xff ~", 22)),
              "0000  47 45 54 20 2f 20 48 54  54 50 2f 31 2e 31 0d 0a  GET / HTTP/1.1..\n"
              "0010  00 7f 80 ff 20 7e                                 .... ~\n");
    // Every line is as long as the first up to its ASCII.
    const std::string dump = hexDump(std::string(40, 'x'));
    // 56 columns, 16 characters and the line end make 73 bytes a line, so the third line starts at
    // 146.
    EXPECT_EQ(dump.find("0020  78 78 78 78 78 78 78 78  "), 2u * 73u);
}

TEST(Payload, WidensTheOffsetForLongPayloads)
{
    // 0x10010 bytes put the last line at offset 0x10000, which needs five digits; the first line
    // must then have five as well, or the columns would not align.
    const std::string dump = hexDump(std::string(0x10010, 'A'));
    EXPECT_EQ(dump.substr(0, 7), "00000  ");
    EXPECT_NE(dump.find("\n10000  41 41"), std::string::npos);
}

TEST(Payload, SaysWhatItCouldNotShow)
{
    // Both values are optional because either column can be null. A null or empty payload is
    // reported as such before any decoding.
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> encoding;
        std::string text;
    } cases[] = {
        {std::nullopt, "0", "No payload in the database.\n"},
        {"", "0", "The payload is empty.\n"},
        {"4745", "0", "2 bytes, stored as hex:\n0000  47 45" + std::string(45, ' ') + "GE\n"},
        {"R0U=", "1", "2 bytes, stored as base64:\n0000  47 45" + std::string(45, ' ') + "GE\n"},
        {"G", "2", "1 byte, stored as ascii:\n0000  47" + std::string(48, ' ') + "G\n"},
        {"474", "0", "The payload is not valid hex; shown as stored:\n474\n"},
        {"R0U!", "1", "The payload is not valid base64; shown as stored:\nR0U!\n"},
        {"4745", "7", "The payload's encoding 7 is unknown; shown as stored:\n4745\n"},
        {"4745", std::nullopt, "The sensor names no encoding for the payload; shown as stored:\n4745\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(payloadText(c.stored, c.encoding), c.text) << c.stored.value_or("(null)");
}

// A stored text shown as stored has its controls marked and is bounded like the dump.
TEST(Payload, ShowsAStoredTextBoundedAndMarked)
{
    // A control shows as the character at U+2400 plus its code: 0x0d gives U+240D and 0x1b gives
    // U+241B. The line feed remains a real line end.
    EXPECT_EQ(payloadText(std::string("GET\r\n\x1b"), "0"),
              "The payload is not valid hex; shown as stored:\nGET\xE2\x90\x8D\n\xE2\x90\x9B\n");
    EXPECT_EQ(payloadText(std::string(40, 'z'), "9", 16), "The payload's encoding 9 is unknown; shown as stored:\n" +
                                                              std::string(16, 'z') +
                                                              "\n\xE2\x80\xA6 24 more bytes are not shown.\n");
    // The heading still counts all 40 bytes although the limit of 16 cuts the dump.
    EXPECT_EQ(payloadText(std::string(40, 'a'), "2", 16),
              "40 bytes, stored as ascii:\n0000  " + std::string("61 61 61 61 61 61 61 61  61 61 61 61 61 61 61 61  ") +
                  std::string(16, 'a') +
                  "\n\xE2\x80\xA6 the dump ends after the first 16 bytes; 24 more bytes are not shown.\n");
}
