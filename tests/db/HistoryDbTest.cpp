// The histories' statements on the real server against one hand-counted fixture: an address in
// both roles and both storage forms, a rule with two revisions, a signature row without rule
// numbers, alerts whose signature row is missing or that have no IP header, and two sensors whose
// events share their numbers. Each window's totals, tallies and latest alerts are what was counted
// by hand, and the address statements can be served by the address indexes.
#include <AddressText.h>
#include <AlertRow.h>
#include <History.h>
#include <Rows.h>
#include <Session.h>
#include <SnortDb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

using namespace alerts;

namespace {

using Texts = std::vector<std::vector<std::string>>;

// 192.168.1.1 and 192.168.1.2 in Snort's unsigned form and the signed form of older writers.
constexpr int64_t kA = 3232235777, kASigned = kA - 4294967296LL;
constexpr int64_t kB = 167772162; // 10.0.0.2
constexpr int64_t kC = 3232235778, kCSigned = kC - 4294967296LL;

class HistoryDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("PGTZ", "UTC", 1); }

    void SetUp() override
    {
        db.Reset();
        ASSERT_TRUE(db.AddSensor(1, "gw-dmz", "eth1"));
        ASSERT_TRUE(db.AddSensor(2, "core", "eth0"));
        // Rule 1:1000 in two revisions (rows 1 and 2), a local signature without rule numbers (3);
        // signature 99 has no row. Each revision has its own references.
        ASSERT_TRUE(db.Exec(
            "INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (1, 'attempted-recon');"
            "INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority, sig_rev, sig_sid, sig_gid) VALUES"
            " (1, 'SCAN nmap XMAS', NULL, 3, 1, 1000, 1), (2, 'SCAN nmap XMAS v2', 1, 2, 2, 1000, 1),"
            " (3, 'TFTP local rule', NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO reference_system (ref_system_id, ref_system_name) VALUES (1, 'cve'), (2, 'bugtraq');"
            "INSERT INTO reference (ref_id, ref_system_id, ref_tag) VALUES (1, 1, '2003-0109'), (2, 2, '5033');"
            "INSERT INTO sig_reference (sig_id, ref_seq, ref_id) VALUES (2, 1, 1), (1, 1, 2);"));
        using testdb::Proto;
        // One alert a line, to count by hand: sensor, event, signature, protocol, source and port,
        // destination and port, time; the last one has no IP header at all.
        // clang-format off
        const testdb::Alert alerts[] = {
            {1, 1, 1,  Proto::TCP,  kA,       1024, kB,       80,  "2026-03-01 10:00:00+00"},
            {2, 1, 2,  Proto::TCP,  kASigned, 1025, kB,       80,  "2026-03-01 11:00:00+00"},
            {1, 2, 2,  Proto::UDP,  kA,       5353, kCSigned, 53,  "2026-03-01 12:00:00+00"},
            {2, 2, 99, Proto::ICMP, kASigned, 0,    kC,       0,   "2026-03-02 09:30:00+00"},
            {1, 3, 3,  Proto::TCP,  kB,       1024, kA,       443, "2026-03-01 08:00:00+00"},
            {2, 3, 1,  Proto::UDP,  kC,       53,   kASigned, 53,  "2026-03-03 00:00:00+00"},
            {1, 4, 1,  Proto::TCP,  kB,       2000, kC,       80,  "2026-02-28 23:59:00+00"},
            {2, 4, 99, Proto::None, {},       0,    {},       0,   "2026-03-01 09:00:00+00"},
        };
        // clang-format on
        for (const testdb::Alert& alert : alerts)
            ASSERT_TRUE(db.AddAlert(alert));
        ASSERT_FALSE(session.open(nullptr, "snort"));
    }

    Rows Run(const Statement& statement)
    {
        std::variant<Rows, QueryFailure> outcome = session.runStatement(statement);
        if (auto* failure = std::get_if<QueryFailure>(&outcome)) {
            ADD_FAILURE() << failure->message << "\n" << statement.sql;
            return Rows::fromTexts(1, {});
        }
        return std::get<Rows>(std::move(outcome));
    }

    static std::vector<const char*> Fields(const Rows& rows, int row)
    {
        std::vector<const char*> fields;
        for (int field = 0; field < rows.fields(); ++field)
            fields.push_back(rows.text(row, field));
        return fields;
    }

    // The tallies of the subject's window.
    static std::vector<Tally> TalliesOf(const Subject& subject)
    {
        switch (subject.kind) {
        case Subject::Kind::SourceAddress:
        case Subject::Kind::StoredSource: return addressTallies(Role::Source);
        case Subject::Kind::DestinationAddress:
        case Subject::Kind::StoredDestination: return addressTallies(Role::Destination);
        case Subject::Kind::Rule:
        case Subject::Kind::SignatureRow: break;
        }
        return signatureTallies();
    }

    // The window's counts statement, its rows by part (0 the totals, i + 1 the tally i) as their
    // texts: the totals' fields, a tally's as its list shows them. Every row is of one part, the
    // totals' first and alone, and each part's rows together.
    std::vector<Texts> Counted(const Subject& subject)
    {
        const std::vector<Tally> tallies = TalliesOf(subject);
        const Rows rows = Run(countsStatement(subject, tallies));
        std::vector<Texts> parts(tallies.size() + 1);
        int last = 0;
        for (int row = 0; row < rows.count(); ++row) {
            std::vector<const char*> fields = Fields(rows, row);
            for (int field = 0; field < rows.fields(); ++field)
                if (rows.isNull(row, field))
                    fields[size_t(field)] = nullptr;
            const CountsRow counted = countsRow(tallies, fields);
            EXPECT_GE(counted.part, row == 0 ? 0 : 1) << "row " << row;
            EXPECT_GE(counted.part, last) << "row " << row;
            if (counted.part < 0)
                continue;
            last = counted.part;
            std::vector<std::string> texts;
            if (counted.part == 0) {
                for (const char* value : counted.fields)
                    texts.push_back(value != nullptr ? value : "<null>");
            } else {
                texts = tallyTexts(tallies[size_t(counted.part - 1)], counted.fields);
            }
            parts[size_t(counted.part)].push_back(std::move(texts));
        }
        EXPECT_EQ(parts[0].size(), 1u) << "one totals row";
        return parts;
    }

    // A tally of the subject's window as its list shows it.
    Texts Tallied(const Subject& subject, Tally tally)
    {
        const std::vector<Tally> tallies = TalliesOf(subject);
        const auto at = std::find(tallies.begin(), tallies.end(), tally);
        if (at == tallies.end()) {
            ADD_FAILURE() << "not a tally of the subject's window";
            return {};
        }
        return Counted(subject)[size_t(at - tallies.begin()) + 1];
    }

    std::string Totals(const Subject& subject)
    {
        const std::vector<Texts> parts = Counted(subject);
        if (parts[0].size() != 1)
            return "<no row>";
        const std::vector<std::string>& row = parts[0][0];
        auto value = [&](size_t i) { return row[i] != "<null>" ? row[i].c_str() : nullptr; };
        return totalsText(value(0), value(1), value(2));
    }

    // The latest alerts' keys, newest first, as "sensor:event".
    std::vector<std::string> Latest(const Subject& subject)
    {
        const Rows rows = Run(latestAlertsStatement(subject));
        std::vector<std::string> keys;
        for (int row = 0; row < rows.count(); ++row) {
            const char* values[kAlertRowFields];
            rows.texts(row, values);
            AlertRowTexts listed;
            readAlertRow(values, &listed);
            keys.push_back(std::to_string(listed.key.sensor) + ":" + std::to_string(listed.key.event));
        }
        return keys;
    }

    testdb::SnortDb db;
    Session session;
};

TEST_F(HistoryDbTest, ASourceCountsBothStorageFormsAndEverySensor)
{
    const Subject a = *addressSubject(Role::Source, "192.168.1.1");
    EXPECT_EQ(Totals(a), "4 alerts from 2026-03-01 10:00 to 2026-03-02 09:30");
    EXPECT_EQ(Latest(a), (std::vector<std::string>{"2:2", "1:2", "2:1", "1:1"}));
    EXPECT_EQ(Tallied(a, Tally::Destinations), (Texts{{"10.0.0.2", "2"}, {"192.168.1.2", "2"}}));
    EXPECT_EQ(Tallied(a, Tally::Signatures), (Texts{{"SCAN nmap XMAS v2", "1:1000", "2"},
                                                    {"SCAN nmap XMAS", "1:1000", "1"},
                                                    {"unknown signature 99", "", "1"}}));
    // The ICMP alert has no port.
    EXPECT_EQ(Tallied(a, Tally::DestinationPorts), (Texts{{"80", "TCP", "2"}, {"53", "UDP", "1"}}));
    EXPECT_EQ(Tallied(a, Tally::Sensors), (Texts{{"1", "gw-dmz eth1", "2"}, {"2", "core eth0", "2"}}));
}

TEST_F(HistoryDbTest, ADestinationCountsTheAlertsSentToIt)
{
    const Subject a = *addressSubject(Role::Destination, "192.168.1.1");
    EXPECT_EQ(Totals(a), "2 alerts from 2026-03-01 08:00 to 2026-03-03 00:00");
    EXPECT_EQ(Latest(a), (std::vector<std::string>{"2:3", "1:3"}));
    EXPECT_EQ(Tallied(a, Tally::Sources), (Texts{{"10.0.0.2", "1"}, {"192.168.1.2", "1"}}));
    EXPECT_EQ(Tallied(a, Tally::Signatures), (Texts{{"SCAN nmap XMAS", "1:1000", "1"}, {"TFTP local rule", "", "1"}}));
    EXPECT_EQ(Tallied(a, Tally::DestinationPorts), (Texts{{"53", "UDP", "1"}, {"443", "TCP", "1"}}));
    EXPECT_EQ(Tallied(a, Tally::Sensors), (Texts{{"1", "gw-dmz eth1", "1"}, {"2", "core eth0", "1"}}));

    const Subject c = *addressSubject(Role::Destination, "192.168.1.2");
    EXPECT_EQ(Totals(c), "3 alerts from 2026-02-28 23:59 to 2026-03-02 09:30");
    const Subject nobody = *addressSubject(Role::Destination, "10.9.9.9");
    EXPECT_EQ(Totals(nobody), "No alerts.");
    EXPECT_TRUE(Tallied(nobody, Tally::Sources).empty());
}

TEST_F(HistoryDbTest, ARuleIsEveryRevisionOfIt)
{
    const SignatureKey rule{.gid = 1, .sid = 1000, .id = 2};
    const Subject s = signatureSubject(rule);
    EXPECT_EQ(Totals(s), "5 alerts from 2026-02-28 23:59 to 2026-03-03 00:00");
    EXPECT_EQ(Latest(s), (std::vector<std::string>{"2:3", "1:2", "2:1", "1:1", "1:4"}));
    EXPECT_EQ(Tallied(s, Tally::Sources), (Texts{{"192.168.1.1", "3"}, {"10.0.0.2", "1"}, {"192.168.1.2", "1"}}));
    EXPECT_EQ(Tallied(s, Tally::Destinations), (Texts{{"10.0.0.2", "2"}, {"192.168.1.2", "2"}, {"192.168.1.1", "1"}}));
    EXPECT_EQ(Tallied(s, Tally::DestinationPorts), (Texts{{"80", "TCP", "3"}, {"53", "UDP", "2"}}));
    EXPECT_EQ(Tallied(s, Tally::Sensors), (Texts{{"1", "gw-dmz eth1", "3"}, {"2", "core eth0", "2"}}));

    const Rows info = Run(signatureInfoStatement(rule));
    std::vector<std::vector<const char*>> rows;
    for (int row = 0; row < info.count(); ++row) {
        rows.push_back(Fields(info, row));
        for (int field = 0; field < info.fields(); ++field)
            if (info.isNull(row, field))
                rows.back()[size_t(field)] = nullptr;
    }
    const SignatureSummary summary = signatureSummary(rule, rows);
    EXPECT_EQ(summary.name, "SCAN nmap XMAS v2");
    EXPECT_EQ(summary.line, "Class: attempted-recon   Priority: 2   Revisions: 2, 1");
    // The latest revision's references only.
    const Rows references = Run(signatureReferencesStatement(rule));
    ASSERT_EQ(references.count(), 1);
    EXPECT_STREQ(references.text(0, 0), "cve");
    EXPECT_STREQ(references.text(0, 1), "2003-0109");
}

TEST_F(HistoryDbTest, ASignatureWithoutRuleNumbersOrWithoutARowIsItsId)
{
    const Subject local = signatureSubject({.id = 3});
    EXPECT_EQ(Totals(local), "1 alert at 2026-03-01 08:00");
    EXPECT_EQ(Tallied(local, Tally::Sources), (Texts{{"10.0.0.2", "1"}}));
    EXPECT_EQ(Run(signatureInfoStatement({.id = 3})).count(), 1);

    // Signature 99 has no row: its alerts are all there, the one without an IP header counted in
    // the totals and by its sensor, not among the addresses.
    const Subject missing = signatureSubject({.id = 99});
    EXPECT_EQ(Totals(missing), "2 alerts from 2026-03-01 09:00 to 2026-03-02 09:30");
    EXPECT_EQ(Latest(missing), (std::vector<std::string>{"2:2", "2:4"}));
    // Counted in one pass, the alert without an IP header makes no address or port row of its own
    // (its null address is no row beside the groupings' nulls).
    EXPECT_EQ(Tallied(missing, Tally::Sources), (Texts{{"192.168.1.1", "1"}}));
    EXPECT_EQ(Tallied(missing, Tally::Destinations), (Texts{{"192.168.1.2", "1"}}));
    EXPECT_TRUE(Tallied(missing, Tally::DestinationPorts).empty()) << "ICMP and no header: no port";
    EXPECT_EQ(Tallied(missing, Tally::Sensors), (Texts{{"2", "core eth0", "2"}}));
    EXPECT_EQ(Run(signatureInfoStatement({.id = 99})).count(), 0);
    EXPECT_EQ(Run(signatureReferencesStatement({.id = 99})).count(), 0);
}

// A stored number that is no address is its own row in Top Detections ("[4311876356]"), and the
// window that row opens counts exactly the alerts counted there, never those of the address that
// shares its low 32 bits.
TEST_F(HistoryDbTest, AStoredNumberThatIsNoAddressFindsTheAlertsCountedForIt)
{
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 50, .ipSrc = 4294967296LL + 16909060, .ipDst = 16909060}));
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 51, .ipSrc = 16909060, .ipDst = 16909060}));
    const Rows top = Run(
        {"SELECT ip_src, count(*) FROM iphdr WHERE ip_src IN ($1::int8, 16909060) GROUP BY 1 ORDER BY 1",
         {std::to_string(4294967296LL + 16909060)}});
    ASSERT_EQ(top.count(), 2);
    EXPECT_EQ(dottedQuad(top.text(0, 0)), "1.2.3.4");
    const std::string shown = dottedQuad(top.text(1, 0));
    EXPECT_EQ(shown, "[4311876356]");
    const std::optional<Subject> stored = addressSubject(Role::Source, shown);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Totals(*stored), "1 alert at 2026-01-01 12:00") << "the alert counted in its row";
    EXPECT_EQ(Latest(*stored), std::vector<std::string>{"1:50"});
    EXPECT_EQ(Latest(*addressSubject(Role::Source, "1.2.3.4")), std::vector<std::string>{"1:51"});
}

// The first and last time read in the session's time zone, as the Date/Time column shows them.
TEST_F(HistoryDbTest, TimesAreTheSessionsAsTheListShowsThem)
{
    ASSERT_EQ(Run({"SELECT set_config('TimeZone', 'Asia/Kolkata', false)", {}}).count(), 1);
    const Subject a = *addressSubject(Role::Source, "192.168.1.1");
    EXPECT_EQ(Totals(a), "4 alerts from 2026-03-01 15:30 to 2026-03-02 15:00");
    const Rows latest = Run(latestAlertsStatement(a));
    ASSERT_GT(latest.count(), 0);
    EXPECT_EQ(std::string(latest.text(0, kRowTime)).substr(0, 16), "2026-03-02 15:00");
}

// With sequential scans made costly, each address statement reads its address's index: the
// condition is one the index serves, for both storage forms.
TEST_F(HistoryDbTest, AddressStatementsCanUseTheAddressIndexes)
{
    struct Case {
        Role role;
        const char* index;
    };
    // Many alerts of other addresses, and the server's statistics of them taken now, so that the
    // plan is the one a real database gets whenever the server's own analysis comes.
    ASSERT_TRUE(db.Exec("INSERT INTO event (sid, cid, signature, timestamp)"
                        " SELECT 3, n, 1, '2026-01-01 00:00:00+00'::timestamptz + n * interval '1 second'"
                        " FROM generate_series(1, 20000) n;"
                        "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto)"
                        " SELECT 3, n, 167772160 + n, 167772160 + n % 500, 6 FROM generate_series(1, 20000) n;"
                        "ANALYZE"));
    for (const Case& c : {Case{Role::Source, "ip_src_idx"}, Case{Role::Destination, "ip_dst_idx"}}) {
        const Subject subject = *addressSubject(c.role, "192.168.1.1");
        const std::vector<Statement> statements = {countsStatement(subject, addressTallies(c.role)),
                                                   latestAlertsStatement(subject)};
        for (size_t i = 0; i < statements.size(); ++i) {
            const std::string name = "h" + std::to_string(int(c.role)) + "_" + std::to_string(i);
            ASSERT_TRUE(db.Exec("SET enable_seqscan = off; PREPARE " + name + " AS " + statements[i].sql));
            std::string plan;
            for (const testdb::Row& line : db.Query("EXPLAIN EXECUTE " + name + "('" + subject.params[0] + "')"))
                plan += line.at(0) + "\n";
            EXPECT_NE(plan.find(c.index), std::string::npos) << statements[i].sql << "\n" << plan;
        }
    }
}

TEST_F(HistoryDbTest, ValuesAreParametersNeverSql)
{
    Subject bad{Subject::Kind::SourceAddress, {"0) OR (1=1"}};
    std::variant<Rows, QueryFailure> outcome = session.runStatement(countsStatement(bad, addressTallies(Role::Source)));
    ASSERT_TRUE(std::holds_alternative<QueryFailure>(outcome));
    EXPECT_NE(std::get<QueryFailure>(outcome).message.find("invalid input syntax"), std::string::npos);
    EXPECT_EQ(db.Value("SELECT count(*) FROM event"), "8");
}

} // namespace
