#pragma once
// Test access to the "snort" database of the private server that tools/pg.sh starts.
//
// The connection comes from libpq's environment (PGHOST, PGPORT, PGUSER, ...), the database is
// always "snort". Every test that uses it starts with Reset() so that the database holds exactly
// the rows the test inserts. Database tests share one server, so they are registered with a
// common RESOURCE_LOCK and never run at the same time.
//
// Failures are test failures: an unreachable server throws testdb::Error out of the constructor
// (gtest reports it with libpq's message and ends the test); a statement that the server rejects
// is reported with ADD_FAILURE and the call returns false / no rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;

namespace testdb {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The protocol of an alert's packet: decides which header row AddAlert writes.
enum class Proto { TCP, UDP, ICMP, None };

// One alert as AddAlert writes it. Designated initializers keep fixtures short:
//   db.AddAlert({.sid = 1, .cid = 7, .sigId = 3, .proto = testdb::Proto::UDP,
//                .timestamp = "2026-03-01 10:15:00+00"});
struct Alert {
    int sid = 1;
    std::int64_t cid = 1;
    int sigId = 1;
    Proto proto = Proto::TCP;
    // An alert with both addresses empty has no IP header at all (no iphdr row and no
    // protocol header row), like a port-scan pseudo alert. One address without the other
    // cannot be stored (both columns are NOT NULL) and fails the test.
    std::optional<std::int64_t> ipSrc = 167772161; // 10.0.0.1
    int sport = 1024;
    std::optional<std::int64_t> ipDst = 167772162; // 10.0.0.2
    int dport = 80;
    std::string timestamp = "2026-01-01 12:00:00+00";
};

// Result rows as libpq gives them: every value as text, a null as an empty text.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

class SnortDb {
public:
    // Connects to "snort"; throws Error when the server cannot be reached.
    SnortDb();
    ~SnortDb();
    SnortDb(const SnortDb&) = delete;
    SnortDb& operator=(const SnortDb&) = delete;

    // A clean database: the full schema with its fixed rows (schema, encoding, detail) and
    // no other rows; sequences start again at 1. Recreates the database from
    // "snort_template" when a test changed its encoding or schema.
    void Reset();

    // Drops "snort" and creates it again, with the schema and the given server encoding
    // ("UTF8", "SQL_ASCII", "LATIN1", ...). The next Reset() returns to the usual UTF8 one.
    void Recreate(const char* encoding);

    // Runs one or more statements; false (and a test failure) when the server rejects them.
    bool Exec(const std::string& sql);
    // Runs a query and returns its rows; no rows (and a test failure) when it is rejected.
    Rows Query(const std::string& sql);
    // The first value of the first row, or an empty text when there is none.
    std::string Value(const std::string& sql);

    // Row helpers. Texts are sent as parameters, never spliced into SQL, so any bytes the
    // database's encoding accepts can be stored.
    bool AddSensor(int sid, const std::string& hostname = "sensor", const std::string& interface = "eth0");
    bool AddSignature(int sigId, const std::string& name, std::optional<int> classId);
    // Writes event, iphdr and the tcphdr/udphdr/icmphdr row that match the alert.
    bool AddAlert(const Alert& alert);

    // The hostile rows: one TCP alert (sensor sid, event 1, signature sigId) written as
    // anyone who can reach the database could write it. Its sensor row has neither host
    // name nor interface; its signature and class names forge lines ("\nClass harmless",
    // "\nPriority 9", "\nSensor fake"), hold an RLM before numbers, escape sequences and
    // C1 controls, and the signature's name is padded to 64 KB (its index takes no more
    // once compressed); its source address is 2^32 + 1.2.3.4 and its destination the int8
    // minimum; its IP and TCP checksums and TCP flags are negative; its payload is
    // payloadBytes bytes as hex (0xaa each); its references are a link with user
    // information, a 200,000-byte link and a system whose ref_system_url is a web page's.
    bool AddHostileAlert(int sid, int sigId, std::size_t payloadBytes = 5u << 20);

    // The libpq connection to "snort", for tests that need more than the helpers.
    pg_conn* Connection() const { return fConn; }

private:
    void Connect();
    void Disconnect();
    bool ExecParams(const char* sql, const std::vector<std::optional<std::string>>& params);
    void RecreateFrom(const std::string& createSql, bool loadSchema);

    pg_conn* fConn = nullptr;
};

} // namespace testdb
