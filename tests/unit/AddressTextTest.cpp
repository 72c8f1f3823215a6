#include "AddressText.h"

#include <gtest/gtest.h>

#include <string>

using alerts::dottedQuad;

TEST(AddressText, ConvertsStoredIntegersToDottedQuads)
{
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"3232235777", "192.168.1.1"},
        {"167772161", "10.0.0.1"},
        {"-1062731519", "192.168.1.1"},     // signed 32-bit storage
        {"", "0.0.0.0"},                    // null
        {"0", "0.0.0.0"},
        {"4294967295", "255.255.255.255"},
        {"4294967296", "0.0.0.0"},          // only the low 32 bits count
        {"4294967297", "0.0.0.1"},
        {"-1", "255.255.255.255"},
        {"  167772161", "10.0.0.1"},        // leading blanks
        {"+167772161", "10.0.0.1"},
        {"167772161.9", "10.0.0.1"},        // truncated toward zero
        {"-0.9", "0.0.0.0"},
        {"1.6777216e7", "1.0.0.0"},         // exponent
        {"0x10", "0.0.0.16"},               // strtod reads hexadecimal too
        {"12abc", "0.0.0.12"},              // leading number only
        {"abc", "0.0.0.0"},
        {"9223372036854775807", "0.0.0.0"}, // rounds to 2^63: out of range
        {"-9223372036854775808", "0.0.0.0"},// -2^63 fits; its low 32 bits are 0
        {"1e300", "0.0.0.0"},
        {"-1e300", "0.0.0.0"},
        {"inf", "0.0.0.0"},
        {"-infinity", "0.0.0.0"},
        {"nan", "0.0.0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dottedQuad(c.stored), c.shown) << '"' << c.stored << '"';
    EXPECT_EQ(dottedQuad(nullptr), "0.0.0.0");
}
