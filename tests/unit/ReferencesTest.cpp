/*
 * Checks how a reference's system name and tag become a label and, where possible, a web link.
 * makeReference takes the prefix from the database if it gives one and otherwise from the built-in
 * systems, appends the encoded tag, and leaves the url empty when the result may not be a link.
 * referencesFromRows does the same for query rows, and isLinkable judges a finished address. An
 * empty url is thus the one sign of plain text throughout.
 */
#include "References.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using alerts::makeReference;

TEST(References, LinksEachKnownSystem)
{
    struct Case {
        const char* system;
        const char* tag;
        std::optional<std::string> systemUrl;
        const char* url; // empty: plain text
    } cases[] = {
        {"cve", "2003-0109", std::nullopt, "https://www.cve.org/CVERecord?id=CVE-2003-0109"},
        {"CVE", "CAN-2002-0392", std::nullopt, "https://www.cve.org/CVERecord?id=CVE-CAN-2002-0392"},
        {"cve", "CVE-2021-44228", std::nullopt, "https://www.cve.org/CVERecord?id=CVE-2021-44228"},
        {"bugtraq", "5033", std::nullopt, "https://www.securityfocus.com/bid/5033"},
        {"nessus", "10188", std::nullopt, "https://www.tenable.com/plugins/nessus/10188"},
        {"url", "www.microsoft.com/technet/security/bulletin/MS01-033.mspx", std::nullopt,
         "http://www.microsoft.com/technet/security/bulletin/MS01-033.mspx"},
        {"url", "https://example.com/a?b=c#d", std::nullopt, "https://example.com/a?b=c#d"},
        {"url", "HTTP://example.com/", std::nullopt, "HTTP://example.com/"},
        {"url", "example.com:8080/path", std::nullopt, "http://example.com:8080/path"},
        {"url", "example.com/a b\"<x>", std::nullopt, "http://example.com/a%20b%22%3Cx%3E"},
        {"arachnids", "242", "http://www.whitehats.com/info/IDS", "http://www.whitehats.com/info/IDS242"},
        {"mcafee", "98574", "https://www.mcafee.com/vil/?id=", "https://www.mcafee.com/vil/?id=98574"},
        // A tag appended to an address cannot change which address it is.
        {"bugtraq", "1/../../x?y#z", std::nullopt, "https://www.securityfocus.com/bid/1%2F..%2F..%2Fx%3Fy%23z"},
        {"arachnids", "242", std::nullopt, ""}, // no system url: plain text
        {"arachnids", "242", "", ""},
        {"local", "note", "file:///etc/", ""}, // only web addresses become links
        {"url", "javascript:alert(1)", std::nullopt, ""},
        {"url", "file:///etc/passwd", std::nullopt, ""},
        {"url", "ftp://ftp.example.com/x", std::nullopt, ""},
        {"cve", "", std::nullopt, ""}, // nothing to link to
    };
    for (const auto& c : cases) {
        const alerts::Reference ref = makeReference(c.system, c.tag, c.systemUrl);
        EXPECT_EQ(ref.url, c.url) << c.system << " " << c.tag;
        // The label keeps the system and the tag exactly as stored, even where the link changes
        // them.
        EXPECT_EQ(ref.Label(), std::string(c.system) + " " + c.tag);
    }
}

TEST(References, ReadsTheQueryRows)
{
    // Each row holds the system, the tag and the system's address, in that order.
    const auto refs = alerts::referencesFromRows({
        {"cve", "2003-0109", std::nullopt},
        {std::nullopt, "x", std::nullopt},
        {"arachnids", "7", "http://ids.example/"},
    });
    // Stops the test here on a wrong count, since the lines below index the rows.
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].url, "https://www.cve.org/CVERecord?id=CVE-2003-0109");
    // A null system reads as empty text and the row is kept, so the label starts with the
    // separating blank.
    EXPECT_EQ(refs[1].Label(), " x");
    EXPECT_EQ(refs[1].url, "");
    EXPECT_EQ(refs[2].url, "http://ids.example/7");
}

// Where the database names a system's address (ref_system_url), its prefix and the tag are the
// link, for the systems of the built-in table too; where it names none, the table stays.
TEST(References, TheDatabasesSystemAddressComesFirst)
{
    EXPECT_EQ(makeReference("cve", "2003-0109", "https://cve.example/?id=").url, "https://cve.example/?id=2003-0109");
    // Only the tag's slash is encoded; those of the prefix stay, as they are part of the address.
    EXPECT_EQ(makeReference("bugtraq", "1/2", "http://bid.example/").url, "http://bid.example/1%2F2");
    EXPECT_EQ(makeReference("cve", "2003-0109", std::nullopt).url, "https://www.cve.org/CVERecord?id=CVE-2003-0109");
    // An empty address counts as none, so the built-in one applies.
    EXPECT_EQ(makeReference("cve", "2003-0109", "").url, "https://www.cve.org/CVERecord?id=CVE-2003-0109");
    // A refused address does not fall back to the built-in one, even for a known system.
    EXPECT_EQ(makeReference("cve", "2003-0109", "javascript:alert(1)//").url, "") << "still only web addresses";
    EXPECT_EQ(makeReference("nessus", "1", "http://n.example/a b?").url, "http://n.example/a%20b?1") << "still encoded";
}

// Addresses a browser would not take, or that read as one host and open another, stay text.
TEST(References, OnlyPlainWebAddressesBecomeLinks)
{
    struct Case {
        const char* system;
        std::string tag;
        std::optional<std::string> systemUrl;
        bool link;
    } cases[] = {
        {"url", "https://www.cve.org@evil.example/x", std::nullopt, false},
        {"url", "https://user:pw@example.com/", std::nullopt, false},
        {"url", "www.cve.org@evil.example", std::nullopt, false},
        {"url", "https://example.com/a@b", std::nullopt, true}, // an @ in the path is no user
        {"url", "https://example.com?q=a@b", std::nullopt, true},
        {"local", "x", "https://www.cve.org@evil.example/", false},
        {"url", "https://example.com/" + std::string(1980, 'a'), std::nullopt, true},
        {"url", "https://example.com/" + std::string(1981, 'a'), std::nullopt, false}, // 2001 bytes
        {"url", "https://example.com/" + std::string(200000, 'a'), std::nullopt, false},
        {"cve", std::string(1500, '%'), std::nullopt, false}, // encoded beyond 2000 bytes
        {"local", "x", "https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases) {
        const alerts::Reference ref = makeReference(c.system, c.tag, c.systemUrl);
        // The tag is cut in the message because one of them has 200000 characters.
        EXPECT_EQ(!ref.url.empty(), c.link) << c.tag.substr(0, 60);
        EXPECT_LE(ref.url.size(), alerts::kMaxLinkBytes);
    }
    EXPECT_TRUE(alerts::isLinkable("https://www.cve.org/CVERecord?id=CVE-2003-0109"));
    EXPECT_FALSE(alerts::isLinkable("https://www.cve.org@evil.example/x"));
    EXPECT_FALSE(alerts::isLinkable("https://exa mple.com/"));
    // A scheme without a host is not enough.
    EXPECT_FALSE(alerts::isLinkable("https://"));
    EXPECT_FALSE(alerts::isLinkable("mailto:a@b"));
}
