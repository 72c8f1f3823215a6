#pragma once
// What snortgen does to the database: looks up or adds sensors, classes and signatures, and
// streams alert rows through COPY, one connection per table so the server loads them in
// parallel.

#include "Catalog.h"
#include "Details.h"
#include "Generator.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;

namespace snortgen {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An open libpq connection; throws DbError when it cannot be made.
class Connection {
public:
    explicit Connection(const std::string& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL that returns no rows; throws on failure.
    void Exec(const std::string& sql);
    // Runs a query with text parameters and returns its rows as texts; throws on failure.
    std::vector<std::vector<std::string>> Query(const std::string& sql, const std::vector<std::string>& params = {});
    pg_conn* Raw() const { return fConn; }

private:
    pg_conn* fConn = nullptr;
};

// A sensor that alerts are added for: its sid, the next free event number and how it stores
// payloads (sensor.encoding: 0 hex, 1 base64, 2 ascii).
struct Sensor {
    int sid;
    std::int64_t nextCid;
    int encoding = 0;
};

// Sensors "sensor-1" ... "sensor-<count>" (added where missing, encoding hex, base64, ascii in
// turn), each with its next cid.
std::vector<Sensor> PrepareSensors(Connection& db, int count);

// The sig_id of every catalog signature (index by index), adding classes, signatures and
// their references (url, cve, bugtraq, nessus) where missing.
std::vector<int> PrepareSignatures(Connection& db, const Catalog& catalog);

// Empties the alert tables (events, headers, payloads); sensors and signatures stay.
void TruncateAlerts(Connection& db);

// Streams alerts into event, iphdr, the protocol header tables, opt and data through COPY.
class AlertLoader {
public:
    AlertLoader(const std::string& conninfo, const std::vector<int>& sigIds, const std::vector<Sensor>& sensors);
    ~AlertLoader();
    void Add(const Alert& alert);
    // Ends every COPY and commits; throws when the server rejected any of the rows.
    void Finish();

private:
    class Stream;
    std::unique_ptr<Stream> fEvent, fIp, fTcp, fUdp, fIcmp, fOpt, fData;
    const std::vector<int>& fSigIds;
    std::vector<int> fEncoding; // by sid
    DetailMaker fDetails;
    Details fDetail;
};

} // namespace snortgen
