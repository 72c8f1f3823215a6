// Which addresses are looked up elsewhere, and the look-up's address made from its template.
#include "AddressLookup.h"
#include "AlertDetails.h"

#include <gtest/gtest.h>

using namespace alerts;

namespace {

TEST(AddressLookup, PrivateAndReservedRangesAreNotPublicAndTheirEdgesAre)
{
    struct Case {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        {"8.8.8.8", true},         {"0.0.0.0", false},         {"0.255.255.255", false},  {"1.0.0.0", true},
        {"9.255.255.255", true},   {"10.0.0.1", false},        {"11.0.0.0", true},        {"100.63.255.255", true},
        {"100.64.0.0", false},     {"100.127.255.255", false}, {"100.128.0.0", true},     {"127.0.0.1", false},
        {"169.254.1.1", false},    {"169.255.0.0", true},      {"172.15.255.255", true},  {"172.16.0.0", false},
        {"172.31.255.255", false}, {"172.32.0.0", true},       {"192.0.0.8", false},      {"192.0.2.1", false},
        {"192.0.3.0", true},       {"192.167.255.255", true},  {"192.168.1.1", false},    {"192.169.0.0", true},
        {"198.17.255.255", true},  {"198.18.0.0", false},      {"198.19.255.255", false}, {"198.20.0.0", true},
        {"198.51.100.7", false},   {"203.0.113.9", false},     {"203.0.114.0", true},     {"223.255.255.255", true},
        {"224.0.0.1", false},      {"239.255.255.255", false}, {"240.0.0.1", false},      {"255.255.255.255", false},
    };
    for (const Case& c : cases) {
        const std::optional<uint32_t> address = parseDottedQuad(c.address);
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(isPublicAddress(*address), c.isPublic) << c.address;
    }
}

TEST(AddressLookup, OnlyDottedQuadsAreAddresses)
{
    // The first octet is the most significant: 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 10 =
    // 3232235786.
    EXPECT_EQ(parseDottedQuad("192.168.1.10"), 3232235786u);
    // Zero is a valid address, so failure has to show as an empty optional and not as the value 0.
    EXPECT_EQ(parseDottedQuad("0.0.0.0"), 0u);
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", " 1.2.3.4", "1..2.3", "0001.2.3.4",
                             "[4311744516]", "a.b.c.d", "1.2.3.-4"})
        EXPECT_FALSE(parseDottedQuad(text)) << text;
}

TEST(AddressLookup, TheTemplateTakesTheAddressWhereItSaysOrAtItsEnd)
{
    EXPECT_EQ(lookupAddress("", "192.0.2.1"), "https://rdap.org/ip/192.0.2.1");
    EXPECT_EQ(lookupAddress(kDefaultLookupTemplate, "8.8.8.8"), "https://rdap.org/ip/8.8.8.8");
    // Every placeholder is replaced, not just the first.
    EXPECT_EQ(lookupAddress("https://whois.example/?q={address}&again={address}", "8.8.8.8"),
              "https://whois.example/?q=8.8.8.8&again=8.8.8.8");
    // Without a placeholder the address is appended as it is, so the template has to bring its own
    // closing slash.
    EXPECT_EQ(lookupAddress("https://rdap.arin.net/registry/ip/", "8.8.8.8"),
              "https://rdap.arin.net/registry/ip/8.8.8.8");
}

TEST(AddressLookup, ANoteStandsBesideItsAddressLineOnly)
{
    const std::string text = "Signature         Source 8.8.8.8\n\nIP header\n"
                             "Source            8.8.8.8\nDestination       10.0.0.2\n\nTCP header\n"
                             "Source port       1024\n";
    EXPECT_EQ(withAddressNote(text, "Source", "8.8.8.8", "dns.google"),
              "Signature         Source 8.8.8.8\n\nIP header\n"
              "Source            8.8.8.8  (dns.google)\nDestination       10.0.0.2\n\nTCP header\n"
              "Source port       1024\n");
    EXPECT_EQ(withAddressNote(text, "Destination", "10.0.0.2", "n"),
              "Signature         Source 8.8.8.8\n\nIP header\n"
              "Source            8.8.8.8\nDestination       10.0.0.2  (n)\n\nTCP header\n"
              "Source port       1024\n");
    EXPECT_EQ(withAddressNote(text, "Source", "8.8.4.4", "other"), text) << "another address";
}

} // namespace
