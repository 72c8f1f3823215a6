/*
 * Checks the functions that turn raw packet-header numbers into readable text: flag letters, names
 * for protocols, options and ICMP messages, and hex for a field of a given width. The larger sets
 * sit in tables whose loop streams the input into the failure message, so a failing row can be
 * found. Numbers without a name, or too large for their field, still have an expected text.
 */
#include "HeaderText.h"

#include <gtest/gtest.h>

using namespace alerts;

TEST(HeaderText, WritesTcpFlagsInSnortsEightLetters)
{
    // Letters run from the highest bit to the lowest: 0x12 is 0x10 + 0x02, so A stands fourth and
    // S seventh.
    struct Case {
        int flags;
        const char* text;
    } cases[] = {
        {0x00, "********"}, {0x02, "******S*"}, {0x12, "***A**S*"},  {0x18, "***AP***"},
        {0x11, "***A***F"}, {0x14, "***A*R**"}, {0x29, "**U*P**F"},  {0x80, "C*******"},
        {0x40, "*E******"}, {0xff, "CEUAPRSF"}, {0x102, "******S*"}, // only eight bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(tcpFlagsText(c.flags), c.text) << c.flags;
}

TEST(HeaderText, NamesIpFlags)
{
    EXPECT_EQ(ipFlagsText(0), "none");
    EXPECT_EQ(ipFlagsText(2), "DF");
    EXPECT_EQ(ipFlagsText(1), "MF");
    // Names are listed from the highest bit down: 7 is 4 + 2 + 1, hence RB, DF, MF.
    EXPECT_EQ(ipFlagsText(7), "RB DF MF");
}

TEST(HeaderText, NamesIcmpTypesAndCodes)
{
    // Code 0 of a type without codes gives an empty name, as does an unknown type; 8/5 is a known
    // type with an unknown code.
    struct Case {
        int type, code;
        const char* typeName;
        const char* codeName;
    } cases[] = {
        {8, 0, "Echo Request", ""},
        {0, 0, "Echo Reply", ""},
        {3, 3, "Destination Unreachable", "Port Unreachable"},
        {3, 13, "Destination Unreachable", "Communication Administratively Prohibited"},
        {3, 99, "Destination Unreachable", "unknown code"},
        {5, 1, "Redirect", "Redirect for Host"},
        {11, 0, "Time Exceeded", "TTL Exceeded in Transit"},
        {12, 2, "Parameter Problem", "Bad Length"},
        {13, 0, "Timestamp Request", ""},
        {8, 5, "Echo Request", "unknown code"},
        {42, 0, "unknown type", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icmpTypeName(c.type), c.typeName) << c.type;
        EXPECT_EQ(icmpCodeName(c.type, c.code), c.codeName) << c.type << "/" << c.code;
    }
}

TEST(HeaderText, NamesProtocolsAndOptions)
{
    EXPECT_EQ(protocolName(6), "TCP");
    EXPECT_EQ(protocolName(17), "UDP");
    EXPECT_EQ(protocolName(1), "ICMP");
    EXPECT_EQ(protocolName(47), "GRE");
    EXPECT_EQ(protocolName(255), "Reserved");
    EXPECT_EQ(protocolName(200), "unknown");
    // The first argument picks the option table, so 2 is MSS under protocol 6 but unknown under
    // 17.
    EXPECT_EQ(optionName(6, 2), "MSS");
    EXPECT_EQ(optionName(6, 8), "TS");
    EXPECT_EQ(optionName(0, 1), "NOP");
    EXPECT_EQ(optionName(0, 7), "RR");
    EXPECT_EQ(optionName(17, 2), "unknown");
}

// A header field is shown in its own width: a sensor that stored it signed gives its two's
// complement there, never 64 bits of hex; a number beyond the field is shown as stored, marked.
TEST(HeaderText, WritesAFieldInItsWidth)
{
    // Sixteen bits take -32768 to 65535; -21555 + 65536 is 43981, hence 0xabcd.
    struct Case {
        long long stored;
        int bits;
        const char* shown;
    } cases[] = {
        {43981, 16, "0xabcd"},
        {0, 16, "0x0000"},
        {65535, 16, "0xffff"},
        {-1, 16, "0xffff"},
        {-21555, 16, "0xabcd"},
        {-32768, 16, "0x8000"},
        {-32769, 16, "-32769 (does not fit 16 bits)"},
        {65536, 16, "65536 (does not fit 16 bits)"},
        {-9223372036854775807LL - 1, 16, "-9223372036854775808 (does not fit 16 bits)"},
        {24, 8, "0x18"},
        {-1, 8, "0xff"},
        {-128, 8, "0x80"},
        {-129, 8, "-129 (does not fit 8 bits)"},
        {256, 8, "256 (does not fit 8 bits)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alerts::fieldHex(c.stored, c.bits), c.shown) << c.stored << " in " << c.bits << " bits";
}
