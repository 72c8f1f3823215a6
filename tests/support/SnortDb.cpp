/*
 * Gives database tests a libpq connection to a "snort" database on a private PostgreSQL server,
 * ways to bring that database back to a clean state, and helpers that fill it with alerts. One
 * connection is held from construction on and is replaced when the database has to be dropped and
 * built again. Failures to connect or rebuild throw Error, while SQL rejected in a test's own
 * calls is recorded as a gtest failure and reported by false or an empty result. Fixture helpers
 * all go through ExecParams; a sensor belongs before its alerts, because AddAlert only updates the
 * sensor's last_cid.
 */
#include "SnortDb.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace testdb {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A connection that failed to open still has to be finished, so Open can throw at any point and
// leave the cleanup to this deleter.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// The tables that hold alerts and what describes them; the other three (schema, encoding,
// detail) hold the fixed rows that the schema itself inserts.
constexpr const char* kTruncate =
    "TRUNCATE event, signature, sig_reference, reference, reference_system, sig_class, sensor,"
    " iphdr, tcphdr, udphdr, icmphdr, opt, data RESTART IDENTITY";

// What a clean database looks like: its encoding, every column and index of the public
// schema, and the fixed rows. Reset compares it with the template's to see whether a test
// changed more than rows.
constexpr const char* kFingerprint =
    "SELECT md5(pg_encoding_to_char(d.encoding)"
    " || (SELECT string_agg(c.relname || ':' || c.relkind::text || ':' || coalesce(a.attname, '') || ':'"
    "       || coalesce(format_type(a.atttypid, a.atttypmod), '') || ':' || coalesce(a.attnotnull::text, ''),"
    "       ',' ORDER BY c.relname, a.attnum)"
    "     FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    "     LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
    "     WHERE n.nspname = 'public')"
    " || (SELECT coalesce(string_agg(encoding_type || encoding_text, ',' ORDER BY 1), '') FROM encoding)"
    " || (SELECT coalesce(string_agg(detail_type || detail_text, ',' ORDER BY 1), '') FROM detail)"
    " || (SELECT coalesce(string_agg(vseq::text, ',' ORDER BY 1), '') FROM schema))"
    " FROM pg_database d WHERE d.datname = current_database()";

// Names only the database; libpq takes host, port and user from the PG* environment variables.
// With PGCONNECT_TIMEOUT unset, "snort" gives "dbname=snort connect_timeout=10"; a timeout set by
// the caller wins.
std::string ConnInfo(const char* dbname)
{
    std::string info = std::string("dbname=") + dbname;
    // An unreachable server must fail the test quickly, not at the test's timeout.
    if (std::getenv("PGCONNECT_TIMEOUT") == nullptr)
        info += " connect_timeout=10";
    return info;
}

// Returns an owned, working connection or throws, so callers need no status check. The environment
// is tested before any connection is made, which puts the guard in front of every statement sent
// from here.
Conn Open(const char* dbname)
{
    if (std::getenv("BRISVANE_PGDATA") == nullptr || std::getenv("PGHOST") == nullptr) {
        // Reset empties tables: never let it loose on a server that is not our private one.
        throw Error("no private test server (PGHOST/BRISVANE_PGDATA not set): run the tests through "
                    "tools/test.sh or tools/pg.sh run -- ctest ...");
    }
    Conn conn(PQconnectdb(ConnInfo(dbname).c_str()));
    // PQconnectdb gives null only when it is out of memory; any other failure gives an object that
    // carries the message, which must be copied before the connection is finished.
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        std::string message = conn ? PQerrorMessage(conn.get()) : "out of memory";
        // PGHOST is known to be set after the check at the top. PGPORT may be missing, and a null
        // pointer must not be appended to a std::string.
        throw Error("cannot reach the test database \"" + std::string(dbname) + "\" at " + std::getenv("PGHOST") + ":" +
                    (std::getenv("PGPORT") ? std::getenv("PGPORT") : "") + ": " + message);
    }
    // Notices (e.g. from DROP ... IF EXISTS) are noise in test output.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

// Runs SQL on a connection that is not the SnortDb's own; throws when rejected.
void MustExec(PGconn* conn, const std::string& sql)
{
    Result r(PQexec(conn, sql.c_str()));
    // A null result means that libpq could not even build one, for example when out of memory; it
    // is treated like a fatal error.
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Error("\"" + sql + "\" failed: " + PQerrorMessage(conn));
}

// Returns an empty string when the query fails. It does so as well when the public schema has no
// relations: string_agg is then NULL, which makes the whole md5 NULL, and PQgetvalue shows NULL as
// "".
std::string Fingerprint(PGconn* conn)
{
    Result r(PQexec(conn, kFingerprint));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
        return {};
    return PQgetvalue(r.get(), 0, 0);
}

const std::string& TemplateFingerprint()
{
    // Computed once per process. If the initializer throws, the static stays uninitialized and the
    // next call tries again.
    static const std::string value = [] {
        // This connection ends with the lambda. It must not be kept, because PostgreSQL refuses to
        // copy a template database while another session is connected to it.
        Conn conn = Open("snort_template");
        std::string f = Fingerprint(conn.get());
        // An empty value must not be cached: it would equal the empty fingerprint of a broken test
        // database, and Reset would take that one for clean.
        if (f.empty())
            throw Error("cannot read the schema of \"snort_template\"");
        return f;
    }();
    return value;
}

std::string SchemaText()
{
    std::ifstream in(BRISVANE_SCHEMA_SQL);
    if (!in)
        throw Error("cannot read the schema file " BRISVANE_SCHEMA_SQL);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives the ip_proto value as text, ready to be a query parameter. Proto::None becomes 255, and
// AddAlert then adds no transport header to the IP header.
const char* ProtoNumber(Proto proto)
{
    switch (proto) {
    case Proto::TCP: return "6";
    case Proto::UDP: return "17";
    case Proto::ICMP: return "1";
    case Proto::None: break;
    }
    return "255";
}

} // namespace

SnortDb::SnortDb() { Connect(); }

SnortDb::~SnortDb() { Disconnect(); }

// Ownership moves from the smart pointer to the raw fConn, which only Disconnect finishes. An open
// connection has to be disconnected first, or its handle would be lost.
void SnortDb::Connect() { fConn = Open("snort").release(); }

void SnortDb::Disconnect()
{
    if (fConn != nullptr)
        PQfinish(fConn);
    // Clearing the pointer makes a second call harmless, as when RecreateFrom disconnects, then
    // throws, and the destructor runs later.
    fConn = nullptr;
}

// Takes the quick way, emptying the tables, only while the fingerprint still equals the
// template's. A changed column, a changed fixed row or a lost connection (empty fingerprint) leads
// to a rebuild, and so does a TRUNCATE that fails.
void SnortDb::Reset()
{
    if (Fingerprint(fConn) == TemplateFingerprint()) {
        Result r(PQexec(fConn, kTruncate));
        if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            return;
    }
    // The schema is not loaded here because the copy of snort_template already brings it along.
    RecreateFrom("CREATE DATABASE snort TEMPLATE snort_template", false);
}

// Builds the database with another encoding. PostgreSQL allows an encoding that differs from the
// template's only when copying template0, and the C locale goes with any encoding. template0 has
// no tables of ours, so the schema is loaded afterwards.
void SnortDb::Recreate(const char* encoding)
{
    Conn admin = Open("postgres");
    // CREATE DATABASE takes no query parameters, so the name is put into the SQL as a literal.
    // PQescapeLiteral adds the quotes itself; its buffer is copied into sql before PQfreemem
    // releases it.
    char* literal = PQescapeLiteral(admin.get(), encoding, std::char_traits<char>::length(encoding));
    if (literal == nullptr)
        throw Error(std::string("bad encoding name: ") + PQerrorMessage(admin.get()));
    std::string sql = std::string("CREATE DATABASE snort TEMPLATE template0 ENCODING ") + literal +
                      " LC_COLLATE 'C' LC_CTYPE 'C'";
    PQfreemem(literal);
    RecreateFrom(sql, true);
}

// Replaces the database and reconnects. If a statement throws, fConn stays null until a later call
// connects again.
void SnortDb::RecreateFrom(const std::string& createSql, bool loadSchema)
{
    // Our own session is closed first, so that the drop ends no connection this object still
    // holds.
    Disconnect();
    {
        // A session cannot drop the database it is connected to, hence the detour through
        // "postgres".
        Conn admin = Open("postgres");
        // FORCE ends sessions that a test left open (a program under test, say).
        MustExec(admin.get(), "DROP DATABASE IF EXISTS snort WITH (FORCE)");
        // Sent apart from the DROP: several statements in one PQexec run as one transaction, and
        // neither DROP DATABASE nor CREATE DATABASE may run inside one.
        MustExec(admin.get(), createSql);
    }
    Connect();
    if (loadSchema)
        MustExec(fConn, SchemaText());
}

// Accepts statements with or without rows and discards the rows. The failure recorded is not
// fatal, so the test goes on unless it checks the return value. With several statements in one
// string, PQexec reports only the last result or the first error.
bool SnortDb::Exec(const std::string& sql)
{
    Result r(PQexec(fConn, sql.c_str()));
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    ADD_FAILURE() << "SQL failed: " << sql << "\n" << PQerrorMessage(fConn);
    return false;
}

// Reads all values as text. SQL NULL arrives as an empty string, so a query that must tell the two
// apart has to do it in SQL. A statement that returns no row set counts as a failure here.
Rows SnortDb::Query(const std::string& sql)
{
    Result r(PQexec(fConn, sql.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "query failed: " << sql << "\n" << PQerrorMessage(fConn);
        return {};
    }
    Rows rows;
    const int n = PQntuples(r.get());
    const int fields = PQnfields(r.get());
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        Row row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row.emplace_back(PQgetvalue(r.get(), i, f), PQgetlength(r.get(), i, f));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns the first column of the first row. An empty result can mean no rows, NULL, an empty
// value or a failed query; only the last also records a test failure.
std::string SnortDb::Value(const std::string& sql)
{
    Rows rows = Query(sql);
    if (rows.empty() || rows[0].empty())
        return {};
    return rows[0][0];
}

bool SnortDb::ExecParams(const char* sql, const std::vector<std::optional<std::string>>& params)
{
    // These pointers refer to the strings inside params, which outlive the call. A missing value
    // becomes a null pointer, which libpq sends as SQL NULL.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    Result r(PQexecParams(fConn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    // Only a statement without a row set passes, so an INSERT with RETURNING at its top level
    // would be reported as failed.
    if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK)
        return true;
    ADD_FAILURE() << "SQL failed: " << sql << "\n" << PQerrorMessage(fConn);
    return false;
}

bool SnortDb::AddSensor(int sid, const std::string& hostname, const std::string& interface)
{
    return ExecParams("INSERT INTO sensor (sid, hostname, interface, filter, detail, encoding, last_cid)"
                      " VALUES ($1, $2, $3, NULL, 1, 0, 0)",
                      {std::to_string(sid), hostname, interface});
}

// Adds one alert whose texts and numbers are awkward to display. Each statement commits by itself
// and the && chain stops at the first failure, so rows inserted before it remain.
bool SnortDb::AddHostileAlert(int sid, int sigId, std::size_t payloadBytes)
{
    const std::string s = std::to_string(sid), sig = std::to_string(sigId);
    // Line breaks followed by label-like text: printed raw, they would look like further fields of
    // the alert.
    const std::string forged = "\nClass             harmless\nPriority          9\nSensor            fake";
    // Mixes a right-to-left mark (U+200F), an ESC sequence that erases a line, the one-character
    // control introducer U+009B and a carriage return. The literal is split because a hex escape
    // swallows every hex digit after it: "\x8F" followed directly by "12" would be read as one
    // escape.
    const std::string name = "x\xE2\x80\x8F"
                             "12 34 56 \x1b[2K\xC2\x9B"
                             "31m\r" +
                             forged;
    const std::string cls = "bad-class" + forged +
                            "\xD8\x9C"
                            "78 90";
    // The name is padded to 65536 bytes. The source address 4311744516 is 2^32 + 16777220, too
    // large for 32 bits, and the destination is the lowest int8. Each payload byte takes two hex
    // digits, so payloadBytes 3 stores "AAAAAA". In the last statement new ids pass between the
    // parts through RETURNING, since parts of one statement do not see each other's inserted rows;
    // with a highest ref_id of 10, the references become 11, 12 and 13.
    return ExecParams("INSERT INTO sensor (sid, hostname, interface, filter, detail, encoding, last_cid)"
                      " VALUES ($1::int4, NULL, NULL, NULL, 1, 0, 0)",
                      {s}) &&
           // Explicit keys after the largest: fixtures of other tests set keys of their own.
           ExecParams("INSERT INTO sig_class (sig_class_id, sig_class_name)"
                      " SELECT coalesce(max(sig_class_id), 0) + 1, $1 FROM sig_class",
                      {cls}) &&
           ExecParams("INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority, sig_rev, sig_sid, sig_gid)"
                      " VALUES ($1::int4, $2 || repeat('N', 65536 - octet_length($2)),"
                      " (SELECT max(sig_class_id) FROM sig_class), 1, 1, 9, 1)",
                      {sig, name}) &&
           ExecParams("INSERT INTO event (sid, cid, signature, timestamp) VALUES ($1::int4, 1, $2::int4,"
                      " '2026-01-01 12:00:00+00')",
                      {s, sig}) &&
           ExecParams("INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_tos, ip_len, ip_id, ip_flags,"
                      " ip_off, ip_ttl, ip_proto, ip_csum) VALUES ($1::int4, 1, 4311744516, -9223372036854775808,"
                      " 4, 5, 0, 40, 1, 0, 0, 64, 6, -1)",
                      {s}) &&
           ExecParams("INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_ack, tcp_off, tcp_res,"
                      " tcp_flags, tcp_win, tcp_csum, tcp_urp) VALUES ($1::int4, 1, 1024, 80, 0, 0, 5, 0, -1, 512,"
                      " -21555, 0)",
                      {s}) &&
           ExecParams("INSERT INTO data (sid, cid, data_payload) VALUES ($1::int4, 1, repeat('AA', $2::int4))",
                      {s, std::to_string(payloadBytes)}) &&
           ExecParams("WITH base AS (SELECT coalesce(max(ref_system_id), 0) AS b FROM reference_system),"
                      " sys AS (INSERT INTO reference_system (ref_system_id, ref_system_name, ref_system_url)"
                      "   SELECT b + 1, 'url', NULL FROM base"
                      "   UNION ALL SELECT b + 2, 'advisories', 'https://advisories.example/id/' FROM base"
                      "   RETURNING ref_system_id, ref_system_name),"
                      " rb AS (SELECT coalesce(max(ref_id), 0) AS b FROM reference),"
                      " refs AS (INSERT INTO reference (ref_id, ref_system_id, ref_tag)"
                      "   SELECT rb.b + t.n, sys.ref_system_id, t.tag FROM rb,"
                      "   (VALUES ('url', 1, 'https://www.cve.org@evil.example/x'),"
                      "    ('url', 2, 'https://example.com/' || repeat('a', 200000)),"
                      "    ('advisories', 3, 'A-7')) t(sys, n, tag)"
                      "   JOIN sys ON sys.ref_system_name = t.sys RETURNING ref_id)"
                      " INSERT INTO sig_reference (sig_id, ref_seq, ref_id)"
                      " SELECT $1::int4, row_number() OVER (ORDER BY ref_id), ref_id FROM refs",
                      {sig});
}

// Creates the class when needed: classId 5 makes "class-5", and an existing class 5 keeps its
// name. Without a classId the signature's class is NULL. The signature id also serves as sig_sid.
bool SnortDb::AddSignature(int sigId, const std::string& name, std::optional<int> classId)
{
    std::optional<std::string> cls;
    if (classId) {
        cls = std::to_string(*classId);
        if (!ExecParams("INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES ($1::int4, 'class-' || $1::text)"
                        " ON CONFLICT (sig_class_id) DO NOTHING",
                        {cls}))
            return false;
    }
    return ExecParams("INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority, sig_rev, sig_sid, sig_gid)"
                      " VALUES ($1::int4, $2, $3, 2, 1, $1::int8, 1)",
                      {std::to_string(sigId), name, cls});
}

// Writes the event, then the headers its fields call for. The statements are not one transaction,
// so a failure part of the way leaves the earlier rows in place.
bool SnortDb::AddAlert(const Alert& a)
{
    if (a.ipSrc.has_value() != a.ipDst.has_value()) {
        ADD_FAILURE() << "AddAlert: ip_src and ip_dst are both NOT NULL; give both addresses or neither"
                      << " (sid " << a.sid << ", cid " << a.cid << ")";
        return false;
    }
    const std::string sid = std::to_string(a.sid);
    const std::string cid = std::to_string(a.cid);
    if (!ExecParams("INSERT INTO event (sid, cid, signature, timestamp) VALUES ($1, $2, $3, $4)",
                    {sid, cid, std::to_string(a.sigId), a.timestamp}))
        return false;
    // greatest keeps the highest cid when alerts arrive out of order: cid 5 and then cid 3 leaves
    // 5. For a sensor that does not exist this updates no row and still succeeds.
    if (!ExecParams("UPDATE sensor SET last_cid = greatest(last_cid, $2) WHERE sid = $1", {sid, cid}))
        return false;
    // An alert without addresses is an event alone; its protocol and ports are ignored.
    if (!a.ipSrc)
        return true;

    if (!ExecParams("INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_tos, ip_len, ip_id,"
                    " ip_flags, ip_off, ip_ttl, ip_proto, ip_csum)"
                    " VALUES ($1, $2, $3, $4, 4, 5, 0, 60, 4242, 0, 0, 64, $5, 0)",
                    {sid, cid, std::to_string(*a.ipSrc), std::to_string(*a.ipDst), ProtoNumber(a.proto)}))
        return false;
    const std::string sport = std::to_string(a.sport);
    const std::string dport = std::to_string(a.dport);
    switch (a.proto) {
    case Proto::TCP:
        return ExecParams("INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_ack, tcp_off,"
                          " tcp_res, tcp_flags, tcp_win, tcp_csum, tcp_urp)"
                          " VALUES ($1, $2, $3, $4, 1, 0, 5, 0, 2, 65535, 0, 0)",
                          {sid, cid, sport, dport});
    case Proto::UDP:
        return ExecParams("INSERT INTO udphdr (sid, cid, udp_sport, udp_dport, udp_len, udp_csum)"
                          " VALUES ($1, $2, $3, $4, 40, 0)",
                          {sid, cid, sport, dport});
    // ICMP has no ports, so sport and dport are not used; the row is an echo request, type 8 and
    // code 0.
    case Proto::ICMP:
        return ExecParams("INSERT INTO icmphdr (sid, cid, icmp_type, icmp_code, icmp_csum, icmp_id, icmp_seq)"
                          " VALUES ($1, $2, 8, 0, 0, 1, 1)",
                          {sid, cid});
    case Proto::None: break;
    }
    return true;
}

} // namespace testdb
