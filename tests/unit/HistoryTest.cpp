// The histories' pure half: reading an address, titles, the texts and pivots of tally rows, the
// totals line and the signature's summary. The statements themselves are tested on the server
// (tests/db/HistoryDbTest.cpp).
#include "History.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace alerts;

namespace {

using Texts = std::vector<std::string>;

TEST(History, TakesTheAddressAsItsUnsignedValue)
{
    // The first octet weighs most: 192 * 16777216 + 168 * 65536 + 1 * 256 + 1 = 3232235777.
    EXPECT_EQ(addressParam("192.168.1.1"), "3232235777");
    EXPECT_EQ(addressParam("10.0.0.1"), "167772161");
    EXPECT_EQ(addressParam("0.0.0.0"), "0");
    EXPECT_EQ(addressParam("255.255.255.255"), "4294967295");
    // Four parts of 0 to 255 are required, with nothing before or after them; even a trailing
    // space or a four-digit part such as 0001 is refused. The same texts must yield no subject, so
    // no statement can be built from them.
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "0001.2.3.4", "-1.2.3.4"}) {
        EXPECT_EQ(addressParam(bad), std::nullopt) << bad;
        EXPECT_FALSE(addressSubject(Role::Destination, bad)) << bad;
    }
    const std::optional<Subject> subject = addressSubject(Role::Destination, "192.168.1.1");
    // ASSERT rather than EXPECT: the lines below dereference the optional, which is undefined when
    // it is empty.
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->kind, Subject::Kind::DestinationAddress);
    EXPECT_EQ(subject->params, Texts{"3232235777"});

    // A stored number that is no address, as the lists show it, is matched as stored.
    const struct {
        // The brackets must hold one whole decimal number that fits a signed 64-bit integer.
        // 4311744516 is above 4294967295, so it has no dotted form and passes through digit for
        // digit; the smallest 64-bit value is still accepted, while the twenty nines are out of
        // range.
        const char* text;
        std::optional<std::string> stored;
    } stored[] = {{"[4311744516]", "4311744516"}, {"[-9223372036854775808]", "-9223372036854775808"},
                  {"[]", std::nullopt},           {"[12x]", std::nullopt},
                  {"[1e9]", std::nullopt},        {"[99999999999999999999]", std::nullopt},
                  {"[1..]", std::nullopt}};
    for (const auto& c : stored) {
        const std::optional<Subject> s = addressSubject(Role::Source, c.text);
        // Once both sides agree on having a value, c.stored can be dereferenced wherever s is set.
        ASSERT_EQ(s.has_value(), c.stored.has_value()) << c.text;
        if (s) {
            // A stored number has a kind of its own, apart from that of a dotted address, yet
            // still counts as an address.
            EXPECT_EQ(s->kind, Subject::Kind::StoredSource) << c.text;
            EXPECT_EQ(s->params, Texts{*c.stored}) << c.text;
            EXPECT_TRUE(s->IsAddress());
        }
    }
}

TEST(History, TitlesNameTheRoleAndTheRule)
{
    EXPECT_EQ(addressTitle(Role::Source, "192.168.1.1"), "Source 192.168.1.1");
    EXPECT_EQ(addressTitle(Role::Destination, "10.0.0.2"), "Destination 10.0.0.2");
    EXPECT_EQ(signatureTitle({.gid = 1, .sid = 1000, .id = 7}), "Signature 1:1000");
    EXPECT_EQ(signatureTitle({.id = 7}), "Signature 7");
    EXPECT_EQ(signatureTitle({.gid = 1, .id = 7}), "Signature 7") << "a rule needs both numbers";
    // The parameters follow the same choice as the title: generator and rule number when both are
    // known, otherwise the signature's id alone.
    EXPECT_EQ(signatureSubject({.gid = 1, .sid = 1000, .id = 7}).params, (Texts{"1", "1000"}));
    EXPECT_EQ(signatureSubject({.id = 7}).params, Texts{"7"});
}

TEST(History, EveryStatementTakesItsValuesAsParameters)
{
    const Subject subject = *addressSubject(Role::Source, "10.0.0.1");
    const std::vector<Statement> statements = {countsStatement(subject, addressTallies(Role::Source)),
                                               latestAlertsStatement(subject)};
    // The value has to arrive through params and must not appear in the SQL text.
    for (const Statement& s : statements) {
        EXPECT_EQ(s.params, Texts{"167772161"});
        EXPECT_EQ(s.sql.find("167772161"), std::string::npos) << s.sql;
        EXPECT_NE(s.sql.find("ip.ip_src IN ($1::int8, $1::int8 - 4294967296)"), std::string::npos) << s.sql;
    }
    const SignatureKey rule{.gid = 1, .sid = 1000, .id = 7};
    // With both rule numbers present the id 7 is not passed, so these statements cover the rule
    // and not one row of it.
    for (const Statement& s : {signatureInfoStatement(rule), signatureReferencesStatement(rule)})
        EXPECT_EQ(s.params, (Texts{"1", "1000"}));
}

// A counts row's part picks its fields: the totals', or those of the tally it names, in that
// tally's order; a part that names nothing is no row of either.
TEST(History, ACountsRowIsTheTotalsOrOneTallysRow)
{
    const std::vector<Tally> tallies = signatureTallies(); // Sources, Destinations, ports, sensors
    // part, count, first, last, address, port, protocol, signature, gid, sid, name, sensor, host, interface
    auto row = [](const char* part) {
        // Every column is filled, whatever the part, so a wrong pick shows up as a wrong value.
        // The pointers lead to string literals and stay valid after the temporary row is gone.
        return std::vector<const char*>{part, "7", "a", "b",    "3232235777", "80", "TCP",
                                        "12", "1", "9", "NAME", "2",          "gw", "eth0"};
    };
    using Fields = std::vector<std::string>;
    // Part 0 is the totals and part n the nth tally of the given list, so the same number can mean
    // different columns: part 2 is an address row for signatureTallies() but a signature row for
    // addressTallies(Role::Source). A tally's count comes last: part 3 gives 80, TCP, 7. Parts
    // past the list, negative or not wholly numeric give -1 and no fields.
    struct Case {
        const char* part;
        std::vector<Tally> tallies;
        int expected;
        Fields fields;
    };
    const Case cases[] = {
        {"0", tallies, 0, {"7", "a", "b"}},
        {"1", tallies, 1, {"3232235777", "7"}},
        {"2", tallies, 2, {"3232235777", "7"}},
        {"3", tallies, 3, {"80", "TCP", "7"}},
        {"4", tallies, 4, {"2", "gw", "eth0", "7"}},
        {"2", addressTallies(Role::Source), 2, {"12", "1", "9", "NAME", "7"}},
        {"5", tallies, -1, {}},
        {"-1", tallies, -1, {}},
        {"1x", tallies, -1, {}},
        {"", tallies, -1, {}},
    };
    for (const Case& c : cases) {
        const CountsRow counted = countsRow(c.tallies, row(c.part));
        EXPECT_EQ(counted.part, c.expected) << c.part;
        Fields fields;
        // A std::string must not be built from a null pointer, so a null becomes a visible marker
        // that fails the comparison.
        for (const char* value : counted.fields)
            fields.push_back(value != nullptr ? value : "<null>");
        EXPECT_EQ(fields, c.fields) << c.part;
    }
    EXPECT_EQ(countsRow(tallies, {}).part, -1) << "no fields";
    // A row cut short after its part still gives the three totals fields, so callers can index
    // them but must expect nulls.
    EXPECT_EQ(countsRow(tallies, {"0"}).fields, (std::vector<const char*>{nullptr, nullptr, nullptr}))
        << "missing fields are null";
}

TEST(History, TallyRowsShowAndOpenWhatTheyName)
{
    // The fields are in the order countsRow gives them. From them come the cell texts and the
    // pivot, meaning what opening the row leads to; a default Pivot leads nowhere.
    struct Case {
        Tally tally;
        std::vector<const char*> fields;
        Texts texts;
        Pivot pivot;
    };
    // Signature fields are id, gid, sid, name and count, but the row shows the name first and
    // joins the numbers: 7, 1, 1000 becomes 1:1000 while the id goes only into the pivot. Host and
    // interface likewise share one cell. Null and empty rule numbers are treated alike.
    const Case cases[] = {
        {Tally::Destinations,
         {"3232235777", "12"},
         {"192.168.1.1", "12"},
         {.kind = Pivot::Kind::Address, .role = Role::Destination, .address = "192.168.1.1"}},
        {Tally::Sources,
         {"167772161", "3"},
         {"10.0.0.1", "3"},
         {.kind = Pivot::Kind::Address, .role = Role::Source, .address = "10.0.0.1"}},
        {Tally::DestinationPorts,
         {"53", "UDP", "4"},
         {"53", "UDP", "4"},
         {.kind = Pivot::Kind::Port, .port = "53", .protocol = "UDP"}},
        {Tally::Signatures,
         {"7", "1", "1000", "SCAN nmap", "5"},
         {"SCAN nmap", "1:1000", "5"},
         {.kind = Pivot::Kind::Signature, .signature = {.gid = 1, .sid = 1000, .id = 7}}},
        // A signature without rule numbers, and an alert whose signature row is missing.
        {Tally::Signatures,
         {"8", "", "", "local rule", "2"},
         {"local rule", "", "2"},
         {.kind = Pivot::Kind::Signature, .signature = {.id = 8}}},
        {Tally::Signatures,
         {"9", nullptr, nullptr, "unknown signature 9", "1"},
         {"unknown signature 9", "", "1"},
         {.kind = Pivot::Kind::Signature, .signature = {.id = 9}}},
        {Tally::Sensors,
         {"2", "gw-dmz", "eth1", "6"},
         {"2", "gw-dmz eth1", "6"},
         {.kind = Pivot::Kind::Sensor, .sensor = "2"}},
        {Tally::Sensors, {"3", nullptr, nullptr, "1"}, {"3", "", "1"}, {.kind = Pivot::Kind::Sensor, .sensor = "3"}},
        // Fields a statement could not give: shown empty, opening nothing.
        {Tally::Destinations, {}, {"", ""}, {}},
        {Tally::Signatures, {"x"}, {"", "", ""}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tallyTexts(c.tally, c.fields), c.texts) << int(c.tally);
        EXPECT_EQ(tallyPivot(c.tally, c.fields), c.pivot) << int(c.tally);
        // The number of texts must match the tally's columns even when fields are missing, or
        // cells would no longer line up with their headings.
        EXPECT_EQ(tallyColumns(c.tally).size(), c.texts.size());
    }
}

TEST(History, AnAlertLeadsToItsAddressesAndItsSignature)
{
    // The fields are signature id, gid, sid, source and destination. The destination is in signed
    // form: -1062731519 + 4294967296 = 3232235777, which is 192.168.1.1.
    const std::vector<Pivot> all = alertPivots({"7", "1", "1000", "167772161", "-1062731519"});
    // The size is asserted first because the next lines index the vector, whose order is source,
    // destination, signature.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(pivotTitle(all[0]), "Source 10.0.0.1");
    EXPECT_EQ(pivotTitle(all[1]), "Destination 192.168.1.1") << "the signed form read as the address";
    EXPECT_EQ(pivotTitle(all[2]), "Signature 1:1000");
    // No IP header, no signature row: the signature by its number alone.
    const std::vector<Pivot> bare = alertPivots({"99", nullptr, nullptr, nullptr, nullptr});
    // Null addresses give no pivot at all, rather than an empty one.
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(pivotTitle(bare[0]), "Signature 99");
    EXPECT_TRUE(alertPivots({}).empty());
    EXPECT_EQ(pivotTitle({.kind = Pivot::Kind::Port, .port = "53", .protocol = "UDP"}), "Find port 53/UDP");
    EXPECT_EQ(pivotTitle({.kind = Pivot::Kind::Sensor, .sensor = "2"}), "Find sensor 2");
    EXPECT_EQ(pivotTitle({}), "");
}

TEST(History, TotalsSayHowManyAndWhen)
{
    EXPECT_EQ(groupedCount("24494"), "24,494");
    EXPECT_EQ(groupedCount("1234567"), "1,234,567");
    EXPECT_EQ(groupedCount("999"), "999");
    // Groups are counted from the right, and a length divisible by three gets no leading comma.
    // Text that is not all digits comes back unchanged, as 12a does below.
    EXPECT_EQ(groupedCount("100000"), "100,000");
    EXPECT_EQ(groupedCount("12a"), "12a");
    EXPECT_EQ(totalsText("24494", "2026-12-29 14:02", "2027-01-02 15:22"),
              "24,494 alerts from 2026-12-29 14:02 to 2027-01-02 15:22");
    // One alert takes the singular, and equal first and last times are written once.
    EXPECT_EQ(totalsText("1", "2026-12-29 14:02", "2026-12-29 14:02"), "1 alert at 2026-12-29 14:02");
    EXPECT_EQ(totalsText("0", "", ""), "No alerts.");
    // A null count reads as zero, so a totals row with missing fields still gives a sentence.
    EXPECT_EQ(totalsText(nullptr, nullptr, nullptr), "No alerts.");
}

TEST(History, TheSignatureIsNamedByItsLatestRevision)
{
    // The order of rows matters, since the first one supplies the name. Revisions 3, 2, 2 are
    // listed as 3, 2: a repeated one appears once.
    const SignatureKey rule{.gid = 1, .sid = 1000, .id = 7};
    // Rows as signatureInfoStatement gives them: sig_id, name, class, priority, rev; latest first.
    EXPECT_EQ(signatureSummary(rule, {{"9", "SCAN nmap v3", "attempted-recon", "2", "3"},
                                      {"7", "SCAN nmap", "attempted-recon", "2", "2"},
                                      {"8", "SCAN nmap", nullptr, nullptr, "2"}})
                  .line,
              "Class: attempted-recon   Priority: 2   Revisions: 3, 2");
    EXPECT_EQ(signatureSummary(rule, {{"9", "SCAN nmap v3", nullptr, nullptr, nullptr}}).name, "SCAN nmap v3");
    // Each null column has its own placeholder, so the line keeps its three parts.
    EXPECT_EQ(signatureSummary(rule, {{"9", "SCAN nmap v3", nullptr, nullptr, nullptr}}).line,
              "Class: unclassified   Priority: -   Revisions: none recorded");
    // Without rows the name is made from the key: the rule numbers when both are set, otherwise
    // the id.
    EXPECT_EQ(signatureSummary({.id = 12}, {}).name, "unknown signature 12");
    EXPECT_EQ(signatureSummary(rule, {}).name, "unknown rule 1:1000");
    EXPECT_EQ(signatureSummary(rule, {}).line, "Not in the signature table.");
}

} // namespace
