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
        {"-1062731519", "192.168.1.1"}, // signed 32-bit storage
        {"", "0.0.0.0"},                // null
        {"0", "0.0.0.0"},
        {"4294967295", "255.255.255.255"},
        {"4294967296", "0.0.0.0"}, // only the low 32 bits count
        {"4294967297", "0.0.0.1"},
        {"-1", "255.255.255.255"},
        {"  167772161", "10.0.0.1"}, // leading blanks
        {"+167772161", "10.0.0.1"},
        {"167772161.9", "10.0.0.1"}, // truncated toward zero
        {"-0.9", "0.0.0.0"},
        {"1.6777216e7", "1.0.0.0"}, // exponent
        {"0x10", "0.0.0.16"},       // strtod reads hexadecimal too
        {"12abc", "0.0.0.12"},      // leading number only
        {"abc", "0.0.0.0"},
        {"9223372036854775807", "0.0.0.0"},  // rounds to 2^63: out of range
        {"-9223372036854775808", "0.0.0.0"}, // -2^63 fits; its low 32 bits are 0
        {"1e300", "0.0.0.0"},
        {"-1e300", "0.0.0.0"},
        {"inf", "0.0.0.0"},
        {"-infinity", "0.0.0.0"},
        {"nan", "0.0.0.0"},
        // Plain integers (read without strtod) and the texts around them, which strtod
        // still reads: both must give what strtod gives.
        {"-0", "0.0.0.0"},
        {"-", "0.0.0.0"},
        {"+", "0.0.0.0"},
        {"--1", "0.0.0.0"},
        {"+-1", "0.0.0.0"},
        {"-+1", "0.0.0.0"},
        {"2147483648", "128.0.0.0"},
        {"-2147483648", "128.0.0.0"}, // signed 32-bit form of 128.0.0.0
        {"-2147483649", "127.255.255.255"},
        {"-4294967296", "0.0.0.0"},
        {"0010", "0.0.0.10"}, // leading zeros
        {"000000000000000000000167772161", "10.0.0.1"},
        {"-000000000000000000001", "255.255.255.255"},
        {"123456789012345", "134.13.223.121"}, // 15 digits: exact
        {"-123456789012345", "121.242.32.135"},
        {"999999999999999", "164.198.127.255"},
        {"9999999999999999", "111.193.0.0"}, // 16 digits: strtod rounds to 10^16
        {"9007199254740993", "0.0.0.0"},     // 2^53 + 1 rounds to 2^53
        {"167772161.", "10.0.0.1"},
        {"167772161.0", "10.0.0.1"},
        {".5", "0.0.0.0"},
        {"-167772161.9", "245.255.255.255"}, // -167772161 after truncation
        {"1e3", "0.0.3.232"},
        {"1E3", "0.0.3.232"},
        {"1e", "0.0.0.1"}, // no exponent digits: strtod stops at 'e'
        {"1e-1", "0.0.0.0"},
        {"4.294967296e9", "0.0.0.0"}, // 2^32 written with an exponent
        {"167772161 ", "10.0.0.1"},   // trailing blank
        {" ", "0.0.0.0"},
        {"\t\n167772161", "10.0.0.1"},
        {"1 2", "0.0.0.1"},
        {"0x", "0.0.0.0"},
        {"1,5", "0.0.0.1"}, // a comma never reads as a decimal point
    };
    for (const Case& c : cases)
        EXPECT_EQ(dottedQuad(c.stored), c.shown) << '"' << c.stored << '"';
    EXPECT_EQ(dottedQuad(nullptr), "0.0.0.0");
}
