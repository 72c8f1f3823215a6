// Reading the fields of the Find window: what each accepts, and the status
// line that names a field it cannot read.
#include "FindCriteria.h"

#include <gtest/gtest.h>

#include <string>

using namespace alerts;

namespace {

// The value a reading holds, or its error text, as one printable string.
template <typename T, typename Show> std::string outcome(const Reading<T>& r, Show show)
{
    // The order matters: only a reading that is neither an error nor empty has a value to
    // dereference. The "error: " prefix keeps a failed reading apart from a value with the same
    // text.
    if (!r.ok())
        return "error: " + r.error().text;
    if (r.empty())
        return "empty";
    return show(*r.value());
}

// Writes the address with its highest byte first, so 0x0A010200 gives 10.1.2.0. It is written out
// here so that the expected texts do not depend on the program's own address formatting.
std::string quad(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
           "." + std::to_string(a & 255);
}

// Both ends belong to the network, so a single address shows the same quad twice.
std::string network(const Network& n) { return quad(n.first) + "-" + quad(n.last); }

} // namespace

TEST(FindCriteria, ReadsAddressesAndNetworks)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"10.1.2.3", "10.1.2.3-10.1.2.3"},
        {"  192.168.1.1\t", "192.168.1.1-192.168.1.1"},
        {"0.0.0.0", "0.0.0.0-0.0.0.0"},
        {"255.255.255.255", "255.255.255.255-255.255.255.255"},
        {"10.1.2.0/24", "10.1.2.0-10.1.2.255"},
        {"10.1.2.77/24", "10.1.2.0-10.1.2.255"}, // host bits are ignored
        {"200.213.0.0/16", "200.213.0.0-200.213.255.255"},
        {"8.8.8.8/0", "0.0.0.0-255.255.255.255"},
        {"10.1.2.3/32", "10.1.2.3-10.1.2.3"},
        {"128.0.0.0/1", "128.0.0.0-255.255.255.255"},
        {"300.1.1.1", "error: Source: 300.1.1.1 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"256.0.0.0", "error: Source: 256.0.0.0 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1.2.3", "error: Source: 1.2.3 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1.2.3.4.5", "error: Source: 1.2.3.4.5 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1..3.4", "error: Source: 1..3.4 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"+1.2.3.4", "error: Source: +1.2.3.4 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1.+2.3.4", "error: Source: 1.+2.3.4 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"010.1.1.1", "error: Source: 010.1.1.1 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1.2.3.4 ", "1.2.3.4-1.2.3.4"},
        {"1.2.3.4 x", "error: Source: 1.2.3.4 x is not an address (A.B.C.D or A.B.C.D/n)"},
        {"1.2.3.0004", "error: Source: 1.2.3.0004 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"localhost", "error: Source: localhost is not an address (A.B.C.D or A.B.C.D/n)"},
        {"::1", "error: Source: ::1 is not an address (A.B.C.D or A.B.C.D/n)"},
        {"10.0.0.0/33", "error: Source: 10.0.0.0/33 is not a network (A.B.C.D/n, n from 0 to 32)"},
        {"10.0.0.0/", "error: Source: 10.0.0.0/ is not a network (A.B.C.D/n, n from 0 to 32)"},
        {"10.0.0.0/-1", "error: Source: 10.0.0.0/-1 is not a network (A.B.C.D/n, n from 0 to 32)"},
        {"10.0.0.0/08", "error: Source: 10.0.0.0/08 is not a network (A.B.C.D/n, n from 0 to 32)"},
        {"10.0.0.0/8/8", "error: Source: 10.0.0.0/8/8 is not a network (A.B.C.D/n, n from 0 to 32)"},
        {"999.0.0.0/8", "error: Source: 999.0.0.0/8 is not an address (A.B.C.D or A.B.C.D/n)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(readAddress(FindField::Source, c.input), network), c.expected) << c.input;

    // The field named is the one read.
    EXPECT_EQ(readAddress(FindField::Destination, "1.2.3").error(),
              (FindError{FindField::Destination, "Destination: 1.2.3 is not an address (A.B.C.D or A.B.C.D/n)"}));
}

TEST(FindCriteria, ReadsPortsSensorsAndLimits)
{
    // Ports and limits both show as plain decimal numbers, so they share this function.
    auto num = [](int32_t v) { return std::to_string(v); };
    struct Case {
        const char* input;
        const char* expected;
    } ports[] = {
        {"", "empty"},
        {"0", "0"},
        {"80", "80"},
        {" 3306 ", "3306"},
        {"65535", "65535"},
        {"65536", "error: Port: 65536 is not a port (0 to 65535)"},
        {"70000", "error: Port: 70000 is not a port (0 to 65535)"},
        {"-1", "error: Port: -1 is not a port (0 to 65535)"},
        {"+80", "error: Port: +80 is not a port (0 to 65535)"},
        {"http", "error: Port: http is not a port (0 to 65535)"},
        {"80 443", "error: Port: 80 443 is not a port (0 to 65535)"},
        {"99999999999999999999999", "error: Port: 99999999999999999999999 is not a port (0 to 65535)"},
    };
    // 65536 is one past the top and must not wrap to 0. The 23-digit number fits no built-in
    // integer type and must still end in the ordinary message. Signs are refused even where the
    // number would be in range, as in +80.
    for (const Case& c : ports)
        EXPECT_EQ(outcome(readPort(c.input), num), c.expected) << c.input;

    // An empty limit is not an empty reading as in the other fields: it gives the value 1000, so a
    // search is bounded even when the user types nothing. Both ends of the range, 1 and 100000,
    // are accepted.
    Case limits[] = {
        {"", "1000"}, // the default
        {"1", "1"},
        {"100000", "100000"},
        {"0", "error: Limit: 0 is not a limit (1 to 100000)"},
        {"100001", "error: Limit: 100001 is not a limit (1 to 100000)"},
        {"ten", "error: Limit: ten is not a limit (1 to 100000)"},
        {"-5", "error: Limit: -5 is not a limit (1 to 100000)"},
    };
    for (const Case& c : limits)
        EXPECT_EQ(outcome(readLimit(c.input), num), c.expected) << c.input;

    // Appends the sensor number only when the reading has one, so "2 #2" means that the text 2 was
    // taken both as a host name and as a number.
    auto sensor = [](const SensorCriterion& s) { return s.hostname + (s.sid ? " #" + std::to_string(*s.sid) : ""); };
    Case sensors[] = {
        {"", "empty"},
        {"dmz-1", "dmz-1"},
        {"  dmz-1 ", "dmz-1"},
        {"DMZ-1", "DMZ-1"},           // exact: the case is kept
        {"2", "2 #2"},                // a number is also a sensor's number
        {"2147483648", "2147483648"}, // too big for a sensor number: a host name only
    };
    // 2147483648 is 2^31, one more than a signed 32-bit number can hold. That is no error here,
    // because any text can still be a host name; the number is just left out.
    for (const Case& c : sensors)
        EXPECT_EQ(outcome(readSensor(c.input), sensor), c.expected) << c.input;
}

TEST(FindCriteria, ReadsSignaturePartsAndRuleNumbers)
{
    // A criterion asks either for a rule number or for a name pattern, and ruleSid decides which
    // one is shown. A rule without a generator number shows "*:" in its place, so sid:2003 and
    // sid:1:2003 give different results.
    auto show = [](const SignatureCriterion& s) {
        if (s.ruleSid)
            return (s.ruleGid ? std::to_string(*s.ruleGid) + ":" : std::string("*:")) + std::to_string(*s.ruleSid);
        return "ILIKE " + s.namePattern;
    };
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"cmd.exe", "ILIKE %cmd.exe%"},
        {"  WEB-IIS cmd ", "ILIKE %WEB-IIS cmd%"},
        {"100%", "ILIKE %100\\%%"}, // the user's wildcards match themselves
        {"a_b", "ILIKE %a\\_b%"},
        {"C:\\temp", "ILIKE %C:\\\\temp%"},
        {"O'Reilly \"x\"; DROP TABLE event", "ILIKE %O'Reilly \"x\"; DROP TABLE event%"},
        {"sid:2003", "*:2003"},
        {"SID: 2003", "error: Signature: SID: 2003 is not a rule number (sid:N or sid:G:N)"},
        {"Sid:1:2003", "1:2003"},
        {"sid:0", "*:0"},
        {"sid:", "error: Signature: sid: is not a rule number (sid:N or sid:G:N)"},
        {"sid:abc", "error: Signature: sid:abc is not a rule number (sid:N or sid:G:N)"},
        {"sid:1:", "error: Signature: sid:1: is not a rule number (sid:N or sid:G:N)"},
        {"sid::2003", "error: Signature: sid::2003 is not a rule number (sid:N or sid:G:N)"},
        {"sid:1:2:3", "error: Signature: sid:1:2:3 is not a rule number (sid:N or sid:G:N)"},
        {"sid:-4", "error: Signature: sid:-4 is not a rule number (sid:N or sid:G:N)"},
        {"sid:99999999999999999999",
         "error: Signature: sid:99999999999999999999 is not a rule number (sid:N or sid:G:N)"},
        {"ssid:4", "ILIKE %ssid:4%"}, // only a leading "sid:" asks for a rule
    };
    // In these C++ literals each pair of backslashes is one character: 100% becomes the pattern
    // %100\%%, where \% matches a real percent sign and the outer two are wildcards. A typed
    // backslash is doubled because it is the escape character itself. Quotes and semicolons have
    // no meaning in a pattern and pass unchanged. Text that starts with "sid:" in any case is
    // never searched as a name, so a mistake after it is an error.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(readSignature(c.input), show), c.expected) << c.input;
}

TEST(FindCriteria, ReadsDatesAndTimes)
{
    // Marks a bound that was typed without a date; its text then holds only the time.
    auto show = [](const TimeBound& t) { return (t.today ? "today " : "") + t.text; };
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"2026-03-01", "2026-03-01 00:00:00"},
        {"2026-3-1", "2026-03-01 00:00:00"},
        {"2026-03-01 10:15", "2026-03-01 10:15:00"},
        {"2026-03-01  9:05:07", "2026-03-01 09:05:07"},
        {"2026-03-01T23:59:59", "2026-03-01 23:59:59"},
        {"2024-02-29", "2024-02-29 00:00:00"}, // leap day
        {"2000-02-29", "2000-02-29 00:00:00"}, // divisible by 400
        {"2026-12-31 23:59", "2026-12-31 23:59:00"},
        {"10:30", "today 10:30:00"},
        {"0:00", "today 00:00:00"},
        {"23:59:59", "today 23:59:59"},
        {"2026-02-30", "error: From: 2026-02-30 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2025-02-29", "error: From: 2025-02-29 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"1900-02-29", "error: From: 1900-02-29 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-04-31", "error: From: 2026-04-31 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-13-01", "error: From: 2026-13-01 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-00-10", "error: From: 2026-00-10 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-01-00", "error: From: 2026-01-00 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"0000-01-01", "error: From: 0000-01-01 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-01 24:00",
         "error: From: 2026-03-01 24:00 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-01 10:60",
         "error: From: 2026-03-01 10:60 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-01 10:15:60",
         "error: From: 2026-03-01 10:15:60 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-01 10",
         "error: From: 2026-03-01 10 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-01 10:15+02",
         "error: From: 2026-03-01 10:15+02 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"2026-03-0110:15",
         "error: From: 2026-03-0110:15 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"26-03-01", "error: From: 26-03-01 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"10:5", "error: From: 10:5 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"25:00", "error: From: 25:00 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"now", "error: From: now is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
        {"yesterday", "error: From: yesterday is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"},
    };
    // Accepted input is brought to one form: 2026-3-1 gets its zeros and missing seconds become
    // 00. The hour may have one digit but the minute needs two, so 9:05:07 is read and 10:5 is
    // not. Days are checked against the month and the leap year rule: 1900 is divisible by 100 but
    // not by 400, so it has no 29 February, while 2000 has one. Hour 24, second 60 and a time zone
    // are refused.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(readTime(FindField::From, c.input), show), c.expected) << c.input;
    // The error must carry the field that was passed in, not a fixed From.
    EXPECT_EQ(readTime(FindField::To, "2026-02-30").error().field, FindField::To);
}

TEST(FindCriteria, ALongInputIsCutInTheStatusLine)
{
    std::string input = "1.2.3." + std::string(100, '9');
    std::string text = readAddress(FindField::Source, input).error().text;
    // The quoted input is cut after 40 bytes: the 6 of "1.2.3." and 34 nines. The three bytes that
    // follow are the ellipsis character in UTF-8.
    EXPECT_EQ(text, "Source: 1.2.3." + std::string(34, '9') + "\xE2\x80\xA6 is not an address (A.B.C.D or A.B.C.D/n)");
    // A cut never splits a UTF-8 character.
    std::string wide = "sid:" + std::string(35, 'x') + "\xC3\xA9\xC3\xA9";
    // "sid:" and 35 letters fill 39 bytes, and the next character takes bytes 40 and 41. A cut at
    // 40 would keep half of it, so the whole character is dropped and 39 bytes remain. This also
    // shows that the limit counts bytes, since 40 characters would have kept it.
    EXPECT_EQ(readSignature(wide).error().text,
              "Signature: sid:" + std::string(35, 'x') + "\xE2\x80\xA6 is not a rule number (sid:N or sid:G:N)");
}

TEST(FindCriteria, ReadsTheWholeFormInTabOrder)
{
    FindFields empty;
    // An untouched form must be searchable. It therefore has to start with at least one protocol
    // checked, because a form with none is an error.
    auto read = readFindFields(empty);
    ASSERT_TRUE(std::holds_alternative<FindCriteria>(read));
    EXPECT_EQ(std::get<FindCriteria>(read), FindCriteria{}); // nothing restricts, limit 1000

    FindFields f;
    f.signature = "attempt";
    f.source = "10.1.2.0/24";
    f.destination = "192.168.1.5";
    f.port = "80";
    f.sensor = "dmz-1";
    f.from = "2026-03-01";
    f.to = "2026-03-02 06:00";
    // TCP is the only protocol checked, so the case below that clears it leaves none.
    f.protocols = {.tcp = true, .udp = false, .icmp = false, .other = false};
    f.limit = "50";
    read = readFindFields(f);
    ASSERT_TRUE(std::holds_alternative<FindCriteria>(read));
    const FindCriteria& c = std::get<FindCriteria>(read);
    EXPECT_EQ(c.signature->namePattern, "%attempt%");
    // A /24 covers 256 addresses, with the last byte running from 00 to FF; the single address on
    // the next line has equal ends.
    EXPECT_EQ(c.source, (Network{0x0A010200, 0x0A0102FF}));
    EXPECT_EQ(c.destination, (Network{0xC0A80105, 0xC0A80105}));
    EXPECT_EQ(c.port, 80);
    EXPECT_EQ(c.sensor->hostname, "dmz-1");
    EXPECT_EQ(c.from, (TimeBound{"2026-03-01 00:00:00", false}));
    EXPECT_EQ(c.to, (TimeBound{"2026-03-02 06:00:00", false}));
    EXPECT_EQ(c.protocols, f.protocols);
    EXPECT_EQ(c.limit, 50);

    // The first field in Tab order that cannot be read is named.
    struct Case {
        // A lambda without captures converts to this plain function pointer. Each one changes the
        // valid form f in the few fields that its case is about.
        void (*spoil)(FindFields&);
        FindError error;
    } cases[] = {
        {[](FindFields& x) {
             // Both fields are unreadable, but only the source is reported because it comes before
             // the port.
             x.source = "300.1.1.1";
             x.port = "70000";
         },
         {FindField::Source, "Source: 300.1.1.1 is not an address (A.B.C.D or A.B.C.D/n)"}},
        {[](FindFields& x) {
             x.port = "70000";
             x.limit = "0";
         },
         {FindField::Port, "Port: 70000 is not a port (0 to 65535)"}},
        {[](FindFields& x) { x.signature = "sid:"; },
         {FindField::Signature, "Signature: sid: is not a rule number (sid:N or sid:G:N)"}},
        {[](FindFields& x) { x.destination = "1.2.3.4/33"; },
         {FindField::Destination, "Destination: 1.2.3.4/33 is not a network (A.B.C.D/n, n from 0 to 32)"}},
        {[](FindFields& x) { x.to = "2026-02-30"; },
         {FindField::To, "To: 2026-02-30 is not a time (YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS] or HH:MM for today)"}},
        {[](FindFields& x) { x.from = "2026-03-03"; },
         {FindField::From, "From: 2026-03-03 is not before To (2026-03-02 06:00)"}},
        {[](FindFields& x) { x.from = "2026-03-02 06:00:00"; },
         {FindField::From, "From: 2026-03-02 06:00:00 is not before To (2026-03-02 06:00)"}}, // equal is not before
        {[](FindFields& x) {
             // Two times without a date both mean today, so they can be compared here without
             // knowing the date.
             x.from = "12:00";
             x.to = "11:59";
         },
         {FindField::From, "From: 12:00 is not before To (11:59)"}},
        {[](FindFields& x) { x.protocols.tcp = false; },
         {FindField::Protocols, "Protocols: none is checked (TCP, UDP, ICMP or Other)"}},
        {[](FindFields& x) { x.limit = "100001"; }, {FindField::Limit, "Limit: 100001 is not a limit (1 to 100000)"}},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh copy of f, so a mistake made by one case does not leak
        // into the next.
        FindFields spoilt = f;
        k.spoil(spoilt);
        auto r = readFindFields(spoilt);
        // std::get would throw on a form that was read without error; the assertion ends the test
        // first and prints the message that was expected.
        ASSERT_TRUE(std::holds_alternative<FindError>(r)) << k.error.text;
        // Compares the field as well as the text. The From and To messages quote what the user
        // typed, "2026-03-02 06:00", although the bound itself is held with seconds.
        EXPECT_EQ(std::get<FindError>(r), k.error);
    }

    // A date against a time of today needs the server's date: left to the server.
    FindFields mixed = f;
    // The order of these two bounds depends on what day it is on the server, so the form is
    // accepted even though one of them might turn out to be the wrong way round.
    mixed.from = "2026-03-01";
    mixed.to = "08:00";
    EXPECT_TRUE(std::holds_alternative<FindCriteria>(readFindFields(mixed)));
}
