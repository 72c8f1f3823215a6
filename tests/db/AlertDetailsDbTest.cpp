// The alert details' and a source's history's queries on the real server, with their
// parameters, and the texts made of what they return.
#include <AlertDetails.h>
#include <AlertRow.h>
#include <History.h>
#include <SnortDb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace alerts;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Null stands both for a NULL field and for one past the row's end. The pointer is into the row,
// so the row has to outlive it.
const char* Text(const FieldRow& row, size_t i) { return i < row.size() && row[i] ? row[i]->c_str() : nullptr; }

// A row of an alert statement as the list shows it, and its key.
void Listed(const FieldRow& row, AlertRowTexts* out)
{
    // readAlertRow() gets a full array whatever the row's length: NULL and absent fields go in as
    // empty strings.
    const char* values[kAlertRowFields];
    for (size_t i = 0; i < kAlertRowFields; ++i)
        values[i] = Text(row, i) != nullptr ? Text(row, i) : "";
    readAlertRow(values, out);
}

std::vector<std::string> ListTexts(const FieldRow& row)
{
    AlertRowTexts listed;
    Listed(row, &listed);
    // Copies the texts into strings, so the result doesn't depend on the row or on the local
    // `listed`.
    return {std::begin(listed.texts), std::end(listed.texts)};
}

AlertKey KeyOf(const FieldRow& row)
{
    AlertRowTexts listed;
    Listed(row, &listed);
    return listed.key;
}

// A source's latest alerts and its tallies (the texts do not depend on the address).
const Subject kSource{Subject::Kind::SourceAddress, {}};
// Globals of one file are initialised in the order they are written, so kSource has to stay above
// the statements built from it. Keeping the SQL in a string also keeps c_str() valid for the calls
// to Run().
const std::string kLatestSql = latestAlertsStatement(kSource).sql;
// The counts statement is built from this list and its rows are decoded with it, so both have to
// use the same tallies in the same order.
const std::vector<Tally> kSourceTallies = addressTallies(Role::Source);
const std::string kCountsSql = countsStatement(kSource, kSourceTallies).sql;

// The fields of one tally's rows among a counts statement's rows.
std::vector<std::vector<const char*>> TallyFields(const FieldRows& rows, Tally tally)
{
    // Parts are numbered from 1 in the order of kSourceTallies: the first tally's rows have part
    // 1, the second's part 2.
    const int part = int(std::find(kSourceTallies.begin(), kSourceTallies.end(), tally) - kSourceTallies.begin()) + 1;
    std::vector<std::vector<const char*>> out;
    for (const FieldRow& row : rows) {
        std::vector<const char*> fields;
        for (size_t i = 0; i < row.size(); ++i)
            fields.push_back(Text(row, i));
        // One statement returns the rows of all tallies together; countsRow() tells which part a
        // row belongs to and which fields are its own. The fields are pointers into `rows`, so the
        // caller has to keep those alive.
        CountsRow counted = countsRow(kSourceTallies, fields);
        if (counted.part == part)
            out.push_back(std::move(counted.fields));
    }
    return out;
}

// The same rows as TallyFields(), but made into the strings a reader sees, where TallyFields()
// leaves the values as the server sent them.
std::vector<std::vector<std::string>> TallyTexts(const FieldRows& rows, Tally tally)
{
    std::vector<std::vector<std::string>> out;
    for (const std::vector<const char*>& fields : TallyFields(rows, tally))
        out.push_back(tallyTexts(tally, fields));
    return out;
}

// Lets a unique_ptr free the result on each way out of Run(), the early return included.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

// Each test gets a fresh fixture. Run() sends one statement, and Details() goes the whole way from
// the three queries to the finished text.
class AlertDetailsDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests share a database server, so each starts by clearing what the one before left.
        // A failed ASSERT in SetUp() keeps the test's body from running on half a set of rows.
        db.Reset();
        ASSERT_TRUE(db.AddSensor(1, "gw-dmz", "eth1"));
        ASSERT_TRUE(db.AddSignature(1, "WEB-IIS .asp chunked Transfer-Encoding", 1));
        // This signature has no class on purpose: the test of missing parts expects it to be shown
        // as unclassified.
        ASSERT_TRUE(db.AddSignature(2, "(portscan) TCP Portscan", std::nullopt));
    }

    // Runs one of the texts with its parameters as the window's side will.
    FieldRows Run(const char* sql, const std::vector<std::string>& params, bool* ok = nullptr)
    {
        // The array borrows the strings' memory, so `params` must not change before the call below
        // is done.
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(p.c_str());
        // No parameter types are given, so the server derives them from the statement. The null
        // lengths and formats mean that parameters go as text, and the final 0 asks for text
        // results.
        std::unique_ptr<PGresult, ResultDeleter> r(PQexecParams(db.Connection(), sql, static_cast<int>(values.size()),
                                                                nullptr, values.data(), nullptr, nullptr, 0));
        // Only a result with rows, even zero of them, counts as good. A caller that passes `ok`
        // expects a possible failure and judges it itself; without it a failure is a failed test
        // that shows the server's message.
        const bool good = r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
        if (ok != nullptr)
            *ok = good;
        else
            EXPECT_TRUE(good) << PQerrorMessage(db.Connection());
        FieldRows rows;
        if (!good)
            return rows;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            FieldRow row;
            for (int f = 0; f < PQnfields(r.get()); ++f) {
                // NULL becomes an empty optional, which stays distinct from an empty string.
                // Without this check PQgetvalue() would give an empty string for both.
                if (PQgetisnull(r.get(), i, f))
                    row.emplace_back();
                else
                    row.emplace_back(std::string(PQgetvalue(r.get(), i, f), PQgetlength(r.get(), i, f)));
            }
            // Pushed once all fields are in, NULL ones too, so a field's index in the row is its
            // column's number in the statement.
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Runs the three statements with the same two parameters and formats what they return. For an
    // alert that isn't there, record.alert stays empty, which is how the formatter learns of it.
    AlertDetails Details(int sid, std::int64_t cid)
    {
        const std::vector<std::string> params = {std::to_string(sid), std::to_string(cid)};
        AlertRecord record;
        FieldRows alert = Run(kAlertSql, params);
        EXPECT_LE(alert.size(), 1u);
        if (!alert.empty()) {
            // Ties the statement to the constant: a column added to one and not to the other fails
            // here and not later as a shifted text.
            EXPECT_EQ(alert[0].size(), static_cast<std::size_t>(kAlertColumns));
            record.alert = alert[0];
        }
        record.options = Run(kOptionsSql, params);
        record.references = Run(kReferencesSql, params);
        return formatAlertDetails(params[0], params[1], record);
    }

    void AddPayload(int sid, std::int64_t cid, const std::string& payload)
    {
        // The payload is put into the statement as it is, so it must not contain a single quote. A
        // failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(db.Exec("INSERT INTO data (sid, cid, data_payload) VALUES (" + std::to_string(sid) + ", " +
                            std::to_string(cid) + ", '" + payload + "')"));
    }

    testdb::SnortDb db;
};

TEST_F(AlertDetailsDbTest, ShowsEveryHeaderKind)
{
    ASSERT_TRUE(db.AddAlert({.cid = 1, .proto = testdb::Proto::TCP, .ipSrc = 3232235777, .sport = 1025, .dport = 80}));
    ASSERT_TRUE(db.AddAlert({.cid = 2, .proto = testdb::Proto::UDP, .sport = 5353, .dport = 53}));
    ASSERT_TRUE(db.AddAlert({.cid = 3, .proto = testdb::Proto::ICMP}));
    // The numbers are chosen for their texts: 24 is 0x18, ACK (16) plus PSH (8), shown as
    // ***AP***, and 43981 is 0xabcd. The first option row has protocol 6 and shows up as a TCP
    // option, the second has 0 and shows up as an IP option without data.
    ASSERT_TRUE(db.Exec("UPDATE tcphdr SET tcp_flags = 24, tcp_seq = 1000, tcp_ack = 2000 WHERE cid = 1;"
                        "UPDATE icmphdr SET icmp_type = 3, icmp_code = 3 WHERE cid = 3;"
                        "UPDATE iphdr SET ip_flags = 2, ip_csum = 43981 WHERE cid = 1;"
                        "INSERT INTO opt VALUES (1, 1, 0, 6, 2, 4, '05B4'), (1, 1, 1, 0, 1, 0, NULL);"));

    const AlertDetails tcp = Details(1, 1);
    EXPECT_EQ(tcp.title, "Alert 1:1");
    // Each part is looked for on its own, so the order of the sections isn't tested, but the
    // padding between label and value is.
    for (const char* part :
         {"Signature         WEB-IIS .asp chunked Transfer-Encoding\n", "Class             class-1\n",
          "Priority          2\n", "gid:sid:rev       1:1:1\n", "Time              2026-01-01 12:00:00+00\n",
          "Sensor            1: gw-dmz, interface eth1\n", "Source            192.168.1.1\n",
          "Destination       10.0.0.2\n", "Flags             DF (2)\n", "Protocol          TCP (6)\n",
          "Checksum          0xabcd\n",
          "TCP header\nSource port       1025\nDestination port  80\n"
          "Sequence          1000\nAcknowledgement   2000\n",
          "Flags             ***AP*** (0x18)\n", "TCP option MSS (2), length 4: 05 b4\n",
          "IP option NOP (1), length 0\n"})
        EXPECT_THAT(tcp.text, HasSubstr(part));
    // A section for another protocol must be missing altogether, not just empty.
    EXPECT_THAT(tcp.text, Not(HasSubstr("UDP header")));

    // The length of 40 isn't set in this test; it comes from AddAlert().
    const AlertDetails udp = Details(1, 2);
    EXPECT_THAT(udp.text,
                HasSubstr("UDP header\nSource port       5353\nDestination port  53\nLength            40\n"));
    EXPECT_THAT(udp.text, HasSubstr("Protocol          UDP (17)\n"));
    EXPECT_THAT(udp.text, HasSubstr("Options\nNo IP or TCP options.\n"));
    EXPECT_THAT(udp.text, Not(HasSubstr("TCP header")));

    const AlertDetails icmp = Details(1, 3);
    // The type and code are both 3, yet have different names: the code's name depends on the type.
    EXPECT_THAT(icmp.text, HasSubstr("ICMP header\nType              3 (Destination Unreachable)\n"
                                     "Code              3 (Port Unreachable)\n"));
    EXPECT_THAT(icmp.text, HasSubstr("Protocol          ICMP (1)\n"));
}

TEST_F(AlertDetailsDbTest, SaysWhichPartsTheDatabaseDoesNotHold)
{
    // A port-scan pseudo alert: no IP header, no payload, a signature without class or references.
    ASSERT_TRUE(db.AddAlert(
        {.cid = 4, .sigId = 2, .proto = testdb::Proto::None, .ipSrc = std::nullopt, .ipDst = std::nullopt}));
    // An alert of a sensor that is not in the sensor table.
    ASSERT_TRUE(db.AddAlert({.sid = 5, .cid = 1, .proto = testdb::Proto::TCP}));
    const std::string text = Details(1, 4).text;
    EXPECT_THAT(text, HasSubstr("Class             unclassified\n"));
    // The expected text runs on to the next heading, so it also proves that nothing else stands in
    // the IP section.
    EXPECT_THAT(text, HasSubstr("IP header\nNo IP header in the database.\n\nPayload\n"));
    EXPECT_THAT(text, HasSubstr("Payload\nNo payload in the database.\n"));
    EXPECT_THAT(text, HasSubstr("References\nNo references in the database.\n"));
    // The alert must still be found when its sensor isn't: a join that needed the sensor's row
    // would lose the whole alert.
    EXPECT_THAT(Details(5, 1).text, HasSubstr("Sensor            5: not in the sensor table\n"));
}

TEST_F(AlertDetailsDbTest, DecodesThePayloadInItsSensorsEncoding)
{
    // The same five bytes from a sensor of each encoding, and two that cannot be read.
    ASSERT_TRUE(db.AddSensor(2, "core", "eth0"));
    ASSERT_TRUE(db.AddSensor(3, "branch", "bond0"));
    // Gives sensors 1, 2 and 3 the encodings 0, 1 and 2, which the texts below name hex, base64
    // and ascii.
    ASSERT_TRUE(db.Exec("UPDATE sensor SET encoding = sid - 1"));
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 1}));
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 1}));
    ASSERT_TRUE(db.AddAlert({.sid = 3, .cid = 1}));
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 2}));
    ASSERT_TRUE(db.AddAlert({.sid = 2, .cid = 2}));
    ASSERT_TRUE(db.AddAlert({.sid = 1, .cid = 3}));
    // The bytes 47 45 54 20 2F are "GET /". The next two calls store the same five bytes as base64
    // and as plain text.
    AddPayload(1, 1, "474554202F");
    AddPayload(2, 1, "R0VUIC8=");
    AddPayload(3, 1, "GET /");
    // Five hex digits leave half a byte over, so this can't be decoded.
    AddPayload(1, 2, "47455");
    // The asterisk isn't in the base64 alphabet.
    AddPayload(2, 2, "R0VU*C8=");
    AddPayload(1, 3, "");
    // One dump serves all three encodings, since it shows the decoded bytes and not the stored
    // text.
    const std::string dump = "0000  47 45 54 20 2f                                    GET /\n";
    EXPECT_THAT(Details(1, 1).text, HasSubstr("Payload\n5 bytes, stored as hex:\n" + dump));
    EXPECT_THAT(Details(2, 1).text, HasSubstr("Payload\n5 bytes, stored as base64:\n" + dump));
    EXPECT_THAT(Details(3, 1).text, HasSubstr("Payload\n5 bytes, stored as ascii:\n" + dump));
    EXPECT_THAT(Details(1, 2).text, HasSubstr("Payload\nThe payload is not valid hex; shown as stored:\n47455\n"));
    EXPECT_THAT(Details(2, 2).text,
                HasSubstr("Payload\nThe payload is not valid base64; shown as stored:\nR0VU*C8=\n"));
    EXPECT_THAT(Details(1, 3).text, HasSubstr("Payload\nThe payload is empty.\n"));

    const AlertDetails d = Details(1, 1);
    // The range starts after the "Payload" heading and takes in the dump's last line break. Any
    // text put in front of the payload has to move both ends with it.
    EXPECT_EQ(d.text.substr(d.payloadBegin, d.payloadEnd - d.payloadBegin), "5 bytes, stored as hex:\n" + dump);
}

TEST_F(AlertDetailsDbTest, ADeletedAlertHasNoRow)
{
    ASSERT_TRUE(db.AddAlert({.cid = 1}));
    // Deleting the event's row is enough: the text must not be pieced together from what other
    // tables may still hold.
    ASSERT_TRUE(db.Exec("DELETE FROM event WHERE cid = 1"));
    const AlertDetails d = Details(1, 1);
    // The title is made from the two parameters and not from the record, so it is there even
    // without a row.
    EXPECT_EQ(d.title, "Alert 1:1");
    EXPECT_EQ(d.text, "This alert is no longer in the database.\n");
}

TEST_F(AlertDetailsDbTest, ParametersAreValuesNeverSql)
{
    ASSERT_TRUE(db.AddAlert({.cid = 1}));
    bool ok = true;
    // Bound as a parameter, the whole string is one value. It isn't a number, so the server
    // refuses it and the statement fails, which is why `ok` is passed.
    Run(kAlertSql, {"1; DELETE FROM event", "1"}, &ok);
    EXPECT_FALSE(ok);
    // Tries to close a bracket and add a condition that is true for all rows. As a value it is
    // refused too.
    Run(kLatestSql.c_str(), {"0) OR (1=1"}, &ok);
    EXPECT_FALSE(ok);
    // The one event is still there, so the DELETE in the first string was not run.
    EXPECT_EQ(db.Value("SELECT count(*) FROM event"), "1");
}

// The references of every system, in a database as Snort's own output creates it (no
// ref_system_url column: the built-in table only) and in one whose reference systems carry
// their address (the later layout, our schema's): there a system's address comes first.
TEST_F(AlertDetailsDbTest, LinksTheReferencesOfEverySystem)
{
    // Used by both halves of the test, so they differ in the schema alone. Tag 4 is an address
    // without a scheme and tag 5 one with it.
    const char* const kRows =
        "INSERT INTO reference_system (ref_system_id, ref_system_name) VALUES"
        " (1, 'cve'), (2, 'bugtraq'), (3, 'nessus'), (4, 'url'), (5, 'arachnids');"
        "INSERT INTO reference (ref_id, ref_system_id, ref_tag) VALUES"
        " (1, 1, '2003-0109'), (2, 2, '5033'), (3, 3, '10188'), (4, 4, 'www.example.com/advisory'),"
        " (5, 4, 'https://example.org/x'), (6, 5, '242');"
        "INSERT INTO sig_reference (sig_id, ref_seq, ref_id) VALUES (1, 1, 1), (1, 2, 2), (1, 3, 3), (1, 4, 4),"
        " (1, 5, 5), (1, 6, 6);";
    // Done before any query: a statement that names this column outright would fail here, and
    // Run() would report it.
    ASSERT_TRUE(db.Exec("ALTER TABLE reference_system DROP COLUMN ref_system_url"));
    ASSERT_TRUE(db.AddAlert({.cid = 1}));
    ASSERT_TRUE(db.Exec(kRows));
    AlertDetails d = Details(1, 1);
    EXPECT_THAT(d.text, HasSubstr("References\n"
                                  "cve 2003-0109  https://www.cve.org/CVERecord?id=CVE-2003-0109\n"
                                  "bugtraq 5033  https://www.securityfocus.com/bid/5033\n"
                                  "nessus 10188  https://www.tenable.com/plugins/nessus/10188\n"
                                  "url www.example.com/advisory  http://www.example.com/advisory\n"
                                  "url https://example.org/x  https://example.org/x\n"
                                  "arachnids 242\n"));
    ASSERT_EQ(d.references.size(), 6u);
    EXPECT_EQ(d.references[5].url, "");

    // The schema with the column: set for two systems, null for the others.
    db.Reset();
    // Makes sure that Reset() brought back the dropped column; otherwise the second half would
    // test the first layout again.
    ASSERT_EQ(db.Value("SELECT count(*) FROM information_schema.columns WHERE table_name = 'reference_system'"
                       " AND column_name = 'ref_system_url'"),
              "1");
    // Reset() also removed what SetUp() had added, so the sensor and the signature are put in once
    // more.
    ASSERT_TRUE(db.AddSensor(1, "gw-dmz", "eth1"));
    ASSERT_TRUE(db.AddSignature(1, "WEB-IIS .asp chunked Transfer-Encoding", 1));
    ASSERT_TRUE(db.AddAlert({.cid = 1}));
    ASSERT_TRUE(db.Exec(kRows));
    // The stored address is a beginning to which the tag is added: ".../info/IDS" and "242" give
    // ".../info/IDS242". The cve row points to another site than the built-in table, so the test
    // can tell which of the two was used.
    ASSERT_TRUE(db.Exec("UPDATE reference_system SET ref_system_url = 'http://www.whitehats.com/info/IDS'"
                        " WHERE ref_system_name = 'arachnids';"
                        "UPDATE reference_system SET ref_system_url = 'https://nvd.example/vuln/CVE-'"
                        " WHERE ref_system_name = 'cve'"));
    d = Details(1, 1);
    ASSERT_EQ(d.references.size(), 6u);
    EXPECT_EQ(d.references[5].url, "http://www.whitehats.com/info/IDS242");
    EXPECT_EQ(d.references[0].url, "https://nvd.example/vuln/CVE-2003-0109") << "the database's address first";
    // The column is null for bugtraq, so the address comes from the built-in table as in the first
    // half.
    EXPECT_EQ(d.references[1].url, "https://www.securityfocus.com/bid/5033") << "the table for the others";
    EXPECT_THAT(d.text, HasSubstr("arachnids 242  http://www.whitehats.com/info/IDS242\n"));
}

// The hostile rows on the real server: no value forges a line, reorders, or costs more than what
// is shown; odd numbers are shown for what they are; addresses that are no plain web address stay
// text; a sensor row without names is described as one.
TEST_F(AlertDetailsDbTest, HostileRowsAreShownSafely)
{
    ASSERT_TRUE(db.AddHostileAlert(7, 9));
    const AlertDetails d = Details(7, 1);
    const std::string& text = d.text;
    // The payload alone is 5,242,880 bytes and would take over ten million characters in hex, so
    // the limit holds only if the dump is cut short.
    EXPECT_LT(text.size(), 400u * 1024) << "the text follows what is shown";
    // Each string starts with a line break, because the words themselves may appear inside a
    // value. What must not happen is that they begin a line of their own.
    for (const char* forged : {"\nClass             harmless", "\nPriority          9", "\nSensor            fake"})
        EXPECT_THAT(text, Not(HasSubstr(forged)));
    // The cast matters where char is signed: the UTF-8 bytes from 0x80 up would be negative there
    // and fail the comparison.
    for (char c : text)
        ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a raw control in the text";
    // Control characters appear as visible signs: U+241B for escape, U+240D for carriage return
    // and U+240A for line feed, while U+009B is written out by its number. The literal is split
    // because a \x escape takes in all hex digits that follow, here the "12" and the "C" of
    // "Class".
    EXPECT_THAT(text, HasSubstr("Signature         x\xE2\x80\x8F"
                                "12 34 56 \xE2\x90\x9B[2K<U+009B>31m\xE2\x90\x8D\xE2\x90\x8A"
                                "Class             harmless\xE2\x90\x8A"));
    // The overlong signature ends with a count of what was left out, and the real Class line
    // follows it on a line of its own.
    EXPECT_THAT(text, HasSubstr(" more bytes)\nClass             bad-class\xE2\x90\x8A"));
    EXPECT_THAT(text, HasSubstr("Sensor            7: no host name, interface unknown\n"));
    // 4311744516 is 2^32 + 16777220; cut to 32 bits it would pass for 1.0.0.4. The other is the
    // lowest 64-bit value, which has no positive counterpart. Both have to be shown as numbers.
    EXPECT_THAT(text, HasSubstr("Source            [4311744516] (not an IPv4 address)\n"
                                "Destination       [-9223372036854775808] (not an IPv4 address)\n"));
    EXPECT_THAT(text, HasSubstr("Protocol          TCP (6)\nChecksum          0xffff\n"));
    EXPECT_THAT(text, HasSubstr("Flags             CEUAPRSF (0xff)\n"));
    EXPECT_THAT(text, HasSubstr("Window            512\nChecksum          0xabcd\n"));
    EXPECT_THAT(text, HasSubstr("Payload\n5242880 bytes, stored as hex:\n0000  aa aa"));
    // 5242880 - 65536 = 5177344. The count before the dump is still that of the whole payload.
    EXPECT_THAT(text, HasSubstr("the dump ends after the first 65536 bytes; 5177344 more bytes are not shown.\n"));
    ASSERT_EQ(d.references.size(), 3u);
    EXPECT_EQ(d.references[0].url, "") << "user information: text";
    EXPECT_EQ(d.references[1].url, "") << "200,000 bytes: text";
    // The ordinary address beside the two refused ones still gets its link, so one bad reference
    // doesn't cost the others theirs.
    EXPECT_EQ(d.references[2].url, "https://advisories.example/id/A-7");
}

TEST_F(AlertDetailsDbTest, FindsASourceInBothStorageForms)
{
    ASSERT_TRUE(db.AddSignature(3, "SCAN nmap XMAS", 2));
    // 192.168.1.1 as Snort stores it and as a signed 32-bit writer did; 10.0.0.9 elsewhere.
    ASSERT_TRUE(db.AddAlert(
        {.cid = 1, .sigId = 1, .ipSrc = 3232235777, .ipDst = 167772162, .timestamp = "2026-03-01 10:00:00+00"}));
    // -1062731519 is 3232235777 - 2^32: the same 32 bits read as a signed number.
    ASSERT_TRUE(db.AddAlert({.cid = 2,
                             .sigId = 3,
                             .proto = testdb::Proto::UDP,
                             .ipSrc = -1062731519,
                             .sport = 5353,
                             .ipDst = 167772162,
                             .dport = 53,
                             .timestamp = "2026-03-01 11:00:00+00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 3,
                             .sigId = 3,
                             .proto = testdb::Proto::ICMP,
                             .ipSrc = 3232235777,
                             .ipDst = 3232235778,
                             .timestamp = "2026-03-01 12:00:00+00"}));
    // The highest cid of this source but the earliest time, so a list sorted by cid would put it
    // in the wrong place.
    ASSERT_TRUE(db.AddAlert({.cid = 4,
                             .sigId = 3,
                             .proto = testdb::Proto::TCP,
                             .ipSrc = -1062731519,
                             .ipDst = -1062731518,
                             .timestamp = "2026-03-01 09:00:00+00"}));
    ASSERT_TRUE(db.AddAlert({.cid = 5, .sigId = 1, .ipSrc = 167772169, .ipDst = 167772162}));
    // One parameter has to find both stored forms; the caller doesn't ask twice.
    const std::string param = *addressParam("192.168.1.1");

    std::vector<std::vector<std::string>> alerts;
    for (const FieldRow& row : Run(kLatestSql.c_str(), {param}))
        alerts.push_back(ListTexts(row));
    EXPECT_THAT(alerts, ElementsAre(ElementsAre("1", "SCAN nmap XMAS", "ICMP", "192.168.1.1", "0", "192.168.1.2", "0",
                                                "2026-03-01 12:00:00+00"),
                                    ElementsAre("1", "SCAN nmap XMAS", "UDP", "192.168.1.1", "5353", "10.0.0.2", "53",
                                                "2026-03-01 11:00:00+00"),
                                    ElementsAre("1", "WEB-IIS .asp chunked Transfer-Encoding", "TCP", "192.168.1.1",
                                                "1024", "10.0.0.2", "80", "2026-03-01 10:00:00+00"),
                                    ElementsAre("1", "SCAN nmap XMAS", "TCP", "192.168.1.1", "1024", "192.168.1.2",
                                                "80", "2026-03-01 09:00:00+00")));
    // The key has to belong to the row it came with: the newest row is event 3.
    EXPECT_EQ(KeyOf(Run(kLatestSql.c_str(), {param})[0]).event, 3);

    // 192.168.1.2 was stored in both forms too: one destination with both alerts.
    const FieldRows counts = Run(kCountsSql.c_str(), {param});
    EXPECT_THAT(TallyTexts(counts, Tally::Destinations),
                ElementsAre(ElementsAre("10.0.0.2", "2"), ElementsAre("192.168.1.2", "2")));

    EXPECT_THAT(TallyTexts(counts, Tally::Signatures),
                ElementsAre(ElementsAre("SCAN nmap XMAS", "1:3", "3"),
                            ElementsAre("WEB-IIS .asp chunked Transfer-Encoding", "1:1", "1")));

    // A low address (below 2^31) has one stored form; the other source has its own alert.
    EXPECT_EQ(Run(kLatestSql.c_str(), {*addressParam("10.0.0.9")}).size(), 1u);
    // The neighbouring address has no alerts and gives an empty result, not an error.
    EXPECT_TRUE(Run(kLatestSql.c_str(), {*addressParam("10.0.0.8")}).empty());
}

TEST_F(AlertDetailsDbTest, ShowsASourcesLatestHundred)
{
    // 150 alerts a minute apart, the even ones stored in the unsigned form and the odd ones in the
    // signed one. Each form has just 75, so a full hundred needs both.
    ASSERT_TRUE(
        db.Exec("INSERT INTO event SELECT 1, n, 1, '2026-03-01 00:00:00+00'::timestamptz + n * interval '1 minute'"
                " FROM generate_series(1, 150) n;"
                "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto)"
                " SELECT 1, n, CASE WHEN n % 2 = 0 THEN 3232235777 ELSE -1062731519 END, 167772162, 255"
                " FROM generate_series(1, 150) n;"));
    const FieldRows rows = Run(kLatestSql.c_str(), {*addressParam("192.168.1.1")});
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLatestAlerts));
    EXPECT_EQ(KeyOf(rows.front()).event, 150);
    // The newest hundred of 150 run from 150 down to 51. Taking the hundred per form, or before
    // sorting, would end elsewhere.
    EXPECT_EQ(KeyOf(rows.back()).event, 51);
    // Index 2 is the protocol's text; 255 is the ip_proto given to these rows above.
    EXPECT_EQ(ListTexts(rows.front())[2], "RAW");
    // Kept in a variable because `destinations` holds pointers into these rows.
    const FieldRows counts = Run(kCountsSql.c_str(), {*addressParam("192.168.1.1")});
    const std::vector<std::vector<const char*>> destinations = TallyFields(counts, Tally::Destinations);
    ASSERT_EQ(destinations.size(), 1u);
    // The tally counts all 150 alerts, not just the hundred listed. The address is still the
    // stored number, as tallyTexts() hasn't been applied, and StrEq compares the characters where
    // a plain value would compare pointers.
    EXPECT_THAT(destinations[0], ElementsAre(::testing::StrEq("167772162"), ::testing::StrEq("150")));
}

} // namespace
