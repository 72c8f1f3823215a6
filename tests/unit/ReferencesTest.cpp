/*
 * Checks how a reference of a rule, a system name and a tag, becomes a label and possibly a web
 * link. The link comes from a known system, from the tag itself for the system "url", or from the
 * system's address in the database; an empty url means plain text.
 */
#include "References.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using alerts::makeReference;

TEST(References, LinksEachKnownSystem)
{
    // Tags that are appended to an address have "/", "?" and "#" escaped, while a "url" tag is an
    // address itself and keeps them. A "url" tag without a scheme gets one, and the colon before a
    // port number is not taken for a scheme.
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
        // The label shows system and tag as they were given, without the changes made for the
        // link.
        EXPECT_EQ(ref.Label(), std::string(c.system) + " " + c.tag);
    }
}

TEST(References, ReadsTheQueryRows)
{
    const auto refs = alerts::referencesFromRows({
        {"cve", "2003-0109", std::nullopt},
        {std::nullopt, "x", std::nullopt},
        {"arachnids", "7", "http://ids.example/"},
    });
    // ASSERT stops the test here, since the lines below would index past the end of a shorter
    // list.
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].url, "https://www.cve.org/CVERecord?id=CVE-2003-0109");
    // A null system name counts as empty: the row is kept, and its label starts with the
    // separating blank.
    EXPECT_EQ(refs[1].Label(), " x");
    EXPECT_EQ(refs[1].url, "");
    EXPECT_EQ(refs[2].url, "http://ids.example/7");
}
