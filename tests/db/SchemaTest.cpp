// The private server is reachable through libpq's environment and holds the Snort schema;
// the SnortDb helpers give each test exactly the rows it inserts.
#include <SnortDb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testdb::Proto;
using testdb::Rows;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks the database that the SnortDb helper hands to tests: where it runs, which tables, keys
// and indexes it has, what rows the Add helpers write, and how far Reset and Recreate go. SetUp
// calls Reset before each test, so a test may drop columns or change the encoding without putting
// anything back. Results are compared as text, which is why numbers stand in quotes and a NULL
// reads as an empty string.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override { db.Reset(); }
    testdb::SnortDb db;
};

TEST_F(SchemaTest, ReachedThroughTheEnvironment)
{
    // The address is NULL over a Unix-domain socket, so this also proves that the connection uses
    // TCP. The cast to text appends the mask length, hence /32.
    EXPECT_EQ(db.Value("SELECT inet_server_addr()::text"), "127.0.0.1/32");
    // PGPORT must be set for the test run: getenv returns null otherwise, and there is nothing to
    // compare with.
    EXPECT_EQ(db.Value("SELECT inet_server_port()::text"), std::getenv("PGPORT"));
    EXPECT_EQ(db.Value("SELECT current_database()"), "snort");
    EXPECT_EQ(db.Value("SELECT vseq::text FROM schema"), "107");
}

TEST_F(SchemaTest, TablesHaveSnortsColumnTypesAndKeys)
{
    struct Column {
        const char* table;
        const char* column;
        const char* type;
    };
    // The columns Brisvane reads, with the types that its queries and conversions rely on.
    const Column columns[] = {
        {"event", "sid", "integer"},          {"event", "cid", "bigint"},
        {"event", "signature", "integer"},    {"event", "timestamp", "timestamp with time zone"},
        {"iphdr", "ip_src", "bigint"},        {"iphdr", "ip_dst", "bigint"},
        {"tcphdr", "tcp_sport", "integer"},   {"tcphdr", "tcp_dport", "integer"},
        {"udphdr", "udp_sport", "integer"},   {"udphdr", "udp_dport", "integer"},
        {"icmphdr", "icmp_type", "smallint"}, {"signature", "sig_id", "integer"},
        {"signature", "sig_name", "text"},    {"signature", "sig_class_id", "bigint"},
    };
    for (const Column& c : columns) {
        // information_schema spells types the standard way, so the table above has to say integer
        // and timestamp with time zone, not int4 or timestamptz.
        EXPECT_EQ(db.Value(std::string("SELECT data_type FROM information_schema.columns WHERE table_name = '") +
                           c.table + "' AND column_name = '" + c.column + "'"),
                  c.type)
            << c.table << "." << c.column;
    }

    // Ordering by ordinal_position keeps the key's own column order, so a key on (cid, sid) would
    // fail here. The match is exact: one more table with a primary key also breaks it.
    Rows keys = db.Query("SELECT tc.table_name, string_agg(k.column_name, ',' ORDER BY k.ordinal_position)"
                         " FROM information_schema.table_constraints tc"
                         " JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name"
                         " WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = 'public'"
                         " GROUP BY tc.table_name ORDER BY tc.table_name");
    EXPECT_THAT(keys, ElementsAre(ElementsAre("data", "sid,cid"), ElementsAre("detail", "detail_type"),
                                  ElementsAre("encoding", "encoding_type"), ElementsAre("event", "sid,cid"),
                                  ElementsAre("icmphdr", "sid,cid"), ElementsAre("iphdr", "sid,cid"),
                                  ElementsAre("opt", "sid,cid,optid"), ElementsAre("reference", "ref_id"),
                                  ElementsAre("reference_system", "ref_system_id"), ElementsAre("schema", "vseq"),
                                  ElementsAre("sensor", "sid"), ElementsAre("sig_class", "sig_class_id"),
                                  ElementsAre("sig_reference", "sig_id,ref_seq"), ElementsAre("signature", "sig_id"),
                                  ElementsAre("tcphdr", "sid,cid"), ElementsAre("udphdr", "sid,cid")));

    // Primary keys bring indexes of their own, such as event_pkey; the NOT LIKE drops those and
    // leaves the others.
    EXPECT_EQ(db.Value("SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes"
                       " WHERE tablename IN ('event', 'iphdr') AND indexname NOT LIKE '%pkey'"),
              "ip_dst_idx,ip_src_idx,signature_idx,timestamp_idx");
}

TEST_F(SchemaTest, AddAlertWritesTheHeadersOfItsProtocol)
{
    db.AddSensor(1);
    db.AddSignature(1, "SCAN nmap XMAS", 3);
    db.AddSignature(2, "(portscan) TCP Portscan", std::nullopt);
    db.AddAlert({.sid = 1,
                 .cid = 1,
                 .sigId = 1,
                 .proto = Proto::TCP,
                 .ipSrc = 3232235777,
                 .sport = 4000,
                 .ipDst = 167772161,
                 .dport = 22,
                 .timestamp = "2026-01-02 03:04:05+00"});
    db.AddAlert({.sid = 1, .cid = 2, .sigId = 1, .proto = Proto::UDP, .sport = 53, .dport = 5353});
    db.AddAlert({.sid = 1, .cid = 3, .sigId = 1, .proto = Proto::ICMP});
    db.AddAlert({.sid = 1, .cid = 4, .sigId = 2, .proto = Proto::None, .ipSrc = std::nullopt, .ipDst = std::nullopt});

    EXPECT_THAT(db.Query("SELECT e.cid, i.ip_src, t.tcp_sport, i.ip_dst, t.tcp_dport, e.timestamp"
                         " FROM event e JOIN iphdr i USING (sid, cid) JOIN tcphdr t USING (sid, cid)"),
                ElementsAre(ElementsAre("1", "3232235777", "4000", "167772161", "22", "2026-01-02 03:04:05+00")));
    EXPECT_THAT(db.Query("SELECT cid, udp_sport, udp_dport FROM udphdr"), ElementsAre(ElementsAre("2", "53", "5353")));
    // 6, 17 and 1 are the IP protocol numbers of TCP, UDP and ICMP. Event 4 is absent because its
    // alert, with Proto::None, got no IP header.
    EXPECT_THAT(db.Query("SELECT cid, ip_proto FROM iphdr ORDER BY cid"),
                ElementsAre(ElementsAre("1", "6"), ElementsAre("2", "17"), ElementsAre("3", "1")));
    EXPECT_THAT(db.Query("SELECT cid FROM icmphdr"), ElementsAre(ElementsAre("3")));
    // The raw alert has an event and nothing else; its signature has no class.
    EXPECT_THAT(db.Query("SELECT e.cid, s.sig_class_id FROM event e JOIN signature s ON s.sig_id = e.signature"
                         " WHERE s.sig_class_id IS NULL"),
                ElementsAre(ElementsAre("4", "")));
    // The test never updates the sensor itself: adding events 1 to 4 must have moved last_cid
    // along.
    EXPECT_EQ(db.Value("SELECT last_cid::text FROM sensor WHERE sid = 1"), "4");
}

TEST_F(SchemaTest, ResetLeavesOnlyTheFixedRows)
{
    db.AddSensor(2);
    db.AddSignature(9, "x", 1);
    db.AddAlert({.sid = 2, .cid = 10, .sigId = 9});
    // Leaving out sig_id draws a number from the sequence. Without this insert, the check for id 1
    // below would pass even if Reset left the sequences alone.
    db.Exec("INSERT INTO signature (sig_name) VALUES ('from the sequence')");
    db.Reset();
    // Counts cannot be negative, so a sum of 0 means that each of these tables is empty.
    EXPECT_THAT(db.Query("SELECT (SELECT count(*) FROM event) + (SELECT count(*) FROM iphdr)"
                         " + (SELECT count(*) FROM tcphdr) + (SELECT count(*) FROM signature)"
                         " + (SELECT count(*) FROM sig_class) + (SELECT count(*) FROM sensor)"),
                ElementsAre(ElementsAre("0")));
    EXPECT_EQ(db.Value("SELECT count(*) FROM encoding"), "3");
    EXPECT_EQ(db.Value("SELECT count(*) FROM detail"), "2");
    // Sequences start again, so ids that tests do not choose are predictable.
    db.Exec("INSERT INTO signature (sig_name) VALUES ('first')");
    EXPECT_EQ(db.Value("SELECT sig_id::text FROM signature"), "1");
}

TEST_F(SchemaTest, ResetUndoesChangesToTheSchema)
{
    // Emptying the tables would repair none of this: Reset has to bring back the index, the column
    // and the fixed encoding rows.
    db.Exec("DROP INDEX timestamp_idx; ALTER TABLE event DROP COLUMN signature; DELETE FROM encoding");
    db.Reset();
    EXPECT_EQ(db.Value("SELECT count(*) FROM pg_indexes WHERE indexname = 'timestamp_idx'"), "1");
    EXPECT_EQ(db.Value("SELECT count(*) FROM information_schema.columns"
                       " WHERE table_name = 'event' AND column_name = 'signature'"),
              "1");
    EXPECT_EQ(db.Value("SELECT count(*) FROM encoding"), "3");
}

TEST_F(SchemaTest, RecreateWithAnotherEncodingKeepsBytesThatAreNotUtf8)
{
    db.Recreate("SQL_ASCII");
    EXPECT_EQ(db.Value("SHOW server_encoding"), "SQL_ASCII");
    // 0xE9 before a space and 0xFF are both invalid in UTF-8, so a UTF8 database would reject this
    // name, while SQL_ASCII stores the bytes unchecked.
    const std::string latin1 = "caf\xe9 \xff";
    EXPECT_TRUE(db.AddSignature(1, latin1, std::nullopt));
    EXPECT_EQ(db.Value("SELECT sig_name FROM signature"), latin1);
    EXPECT_EQ(db.Value("SELECT count(*) FROM encoding"), "3");

    // Reset also goes back to UTF8, so a test that calls Recreate does not change the encoding for
    // the next one.
    db.Reset();
    EXPECT_EQ(db.Value("SHOW server_encoding"), "UTF8");
    EXPECT_THAT(db.Query("SELECT * FROM signature"), IsEmpty());
}

} // namespace
