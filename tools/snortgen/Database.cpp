/*
 * Fills a Snort alert database through libpq: parameterised queries find or add the rows that
 * alerts refer to, then COPY loads the alerts in bulk. PrepareSensors and PrepareSignatures supply
 * the sids, encodings and sig_ids that an AlertLoader must be given when it is built. The loader
 * holds seven Streams, each with its own connection, open transaction and text buffer, and Add
 * turns one alert into rows for the streams it concerns. No alert row is visible to other sessions
 * until Finish has ended the copies and commits. Failures reported by libpq surface as DbError.
 */
#include "Database.h"

#include "Time.h"

#include <libpq-fe.h>

#include <charconv>
#include <map>

namespace snortgen {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string Message(PGconn* conn)
{
    std::string m = PQerrorMessage(conn);
    while (!m.empty() && m.back() == '\n')
        m.pop_back();
    return m;
}

} // namespace

Connection::Connection(const std::string& conninfo) : fConn(PQconnectdb(conninfo.c_str()))
{
    // PQconnectdb returns null when memory runs out; any other failure still yields a connection
    // object that holds the reason. The text is copied before PQfinish frees it, and PQfinish has
    // to run here because a constructor that throws gets no destructor call.
    if (fConn == nullptr || PQstatus(fConn) != CONNECTION_OK) {
        std::string m = fConn ? Message(fConn) : "out of memory";
        PQfinish(fConn);
        fConn = nullptr;
        throw DbError("cannot connect (" + conninfo + "): " + m);
    }
    // Without a processor of its own, libpq prints server notices to stderr; this one drops them.
    PQsetNoticeProcessor(
        fConn, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() { PQfinish(fConn); }

void Connection::Exec(const std::string& sql)
{
    Result r(PQexec(fConn, sql.c_str()));
    // libpq may return no result at all, for instance when out of memory, so null counts as a
    // failure too.
    ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw DbError(Message(fConn));
}

// No parameter types are passed, so the server infers them and the SQL casts where that matters,
// as in $1::int4. A parameter cannot be NULL here: an empty string arrives as an empty string.
// Statements that return nothing give an empty vector.
std::vector<std::vector<std::string>> Connection::Query(const std::string& sql, const std::vector<std::string>& params)
{
    // These pointers borrow the strings in params, which outlive the call below.
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    Result r(
        PQexecParams(fConn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw DbError(Message(fConn));
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        rows.emplace_back();
        // PQgetvalue gives an empty string for a NULL field, so a caller that parses numbers must
        // rule NULL out in its SQL.
        for (int f = 0; f < PQnfields(r.get()); ++f)
            rows.back().emplace_back(PQgetvalue(r.get(), i, f));
    }
    return rows;
}

// Host and interface both follow from k, so a second run finds the sensors the first one added.
// For k = 4 that is sensor-4 on eth1 with encoding (4 - 1) % 3 = 0; a sensor that already exists
// keeps the encoding it has.
std::vector<Sensor> PrepareSensors(Connection& db, int count)
{
    std::vector<Sensor> sensors;
    for (int k = 1; k <= count; ++k) {
        const std::string host = "sensor-" + std::to_string(k);
        const std::string interface = k % 2 == 1 ? "eth0" : "eth1";
        auto rows = db.Query("SELECT sid, coalesce(encoding, 0) FROM sensor WHERE hostname = $1 AND interface = $2"
                             " ORDER BY sid LIMIT 1",
                             {host, interface});
        if (rows.empty()) {
            rows = db.Query("INSERT INTO sensor (hostname, interface, filter, detail, encoding, last_cid)"
                            " VALUES ($1, $2, NULL, 1, $3::int2, 0) RETURNING sid, encoding",
                            {host, interface, std::to_string((k - 1) % 3)});
        }
        const std::string sid = rows[0][0];
        // Taking the larger of the two keeps new cids clear of both the stored events and the
        // sensor's own counter: with a highest cid of 120 and last_cid 150, the next is 151. A new
        // sensor starts at 1.
        auto next = db.Query("SELECT greatest((SELECT coalesce(max(cid), 0) FROM event WHERE sid = $1::int4),"
                             " (SELECT last_cid FROM sensor WHERE sid = $1::int4)) + 1",
                             {sid});
        sensors.push_back({std::stoi(sid), std::stoll(next[0][0]), std::stoi(rows[0][1])});
    }
    return sensors;
}

// Each pass of the main loop pushes exactly one id, so ids[i] belongs to catalog.signatures[i];
// AlertLoader::Add indexes by that position.
std::vector<int> PrepareSignatures(Connection& db, const Catalog& catalog)
{
    std::map<std::string, std::string> classIds;
    for (auto& row : db.Query("SELECT sig_class_name, sig_class_id FROM sig_class"))
        classIds.emplace(row[0], row[1]);
    // Several rows may share a name; the smallest sig_id makes the choice the same on each run.
    std::map<std::string, int> sigIds;
    for (auto& row : db.Query("SELECT sig_name, min(sig_id) FROM signature GROUP BY sig_name"))
        sigIds.emplace(row[0], std::stoi(row[1]));
    auto systemId = [&](const char* name) {
        auto rows = db.Query("SELECT ref_system_id FROM reference_system WHERE ref_system_name = $1 LIMIT 1", {name});
        if (rows.empty())
            rows = db.Query("INSERT INTO reference_system (ref_system_name) VALUES ($1) RETURNING ref_system_id",
                            {name});
        return rows[0][0];
    };
    const std::string urlSystem = systemId("url"), cveSystem = systemId("cve"), bugtraqSystem = systemId("bugtraq"),
                      nessusSystem = systemId("nessus");

    std::vector<int> ids;
    for (const Signature& s : catalog.signatures) {
        // The name alone decides. A signature already stored keeps its class, priority, revision
        // and references as they are.
        auto known = sigIds.find(s.name);
        if (known != sigIds.end()) {
            ids.push_back(known->second);
            continue;
        }
        std::string cls;
        if (s.classIndex >= 0) {
            const std::string& name = catalog.classes[static_cast<std::size_t>(s.classIndex)].name;
            auto it = classIds.find(name);
            if (it == classIds.end()) {
                auto row = db.Query("INSERT INTO sig_class (sig_class_name) VALUES ($1) RETURNING sig_class_id",
                                    {name});
                // Remembering the new class lets later signatures reuse it instead of inserting it
                // again.
                it = classIds.emplace(name, row[0][0]).first;
            }
            cls = it->second;
        }
        // A signature without a class passes an empty string, which NULLIF turns into NULL before
        // the cast to int8 would reject it.
        auto row = db.Query(
            "INSERT INTO signature (sig_name, sig_class_id, sig_priority, sig_rev, sig_sid, sig_gid)"
            " VALUES ($1, NULLIF($2, '')::int8, $3::int8, $4::int8, $5::int8, $6::int8) RETURNING sig_id",
            {s.name, cls, std::to_string(s.priority), std::to_string(s.rev), std::to_string(s.sid),
             std::to_string(s.gid)});
        const int id = std::stoi(row[0][0]);
        ids.push_back(id);
        if (s.gid == 1) {
            // Every rule has its documentation page; most also an advisory or two, numbered
            // from the rule's sid so that a catalog always gets the same ones.
            std::vector<std::pair<std::string, std::string>> refs = {
                {urlSystem, "www.snort.org/rule-docs/1-" + std::to_string(s.sid)}};
            // The unsigned product wraps at 32 bits, and different bits of it decide each
            // reference. For sid 1, h is 2654435761: h % 10 is 1, which gives the cve tag
            // 2000-989, while (h >> 4) % 10 is 5 and (h >> 6) % 10 is 8, so there is neither a
            // bugtraq nor a nessus entry.
            const unsigned h = static_cast<unsigned>(s.sid) * 2654435761u;
            if (h % 10 < 6)
                refs.push_back(
                    {cveSystem, std::to_string(1999 + h % 24) + "-" + std::to_string(100 + (h >> 8) % 9000)});
            if ((h >> 4) % 10 < 4)
                refs.push_back({bugtraqSystem, std::to_string(1000 + (h >> 12) % 30000)});
            if ((h >> 6) % 10 < 3)
                refs.push_back({nessusSystem, std::to_string(10000 + (h >> 16) % 90000)});
            int seq = 1;
            for (const auto& [system, tag] : refs) {
                auto ref = db.Query(
                    "INSERT INTO reference (ref_system_id, ref_tag) VALUES ($1::int4, $2) RETURNING ref_id",
                    {system, tag});
                db.Query("INSERT INTO sig_reference (sig_id, ref_seq, ref_id) VALUES ($1::int4, $2::int4, $3::int4)",
                         {std::to_string(id), std::to_string(seq++), ref[0][0]});
            }
        }
    }
    return ids;
}

// One statement empties the tables together or not at all. TRUNCATE needs an exclusive lock, and
// an AlertLoader's open COPY transactions hold locks on the same tables, so run this before one is
// constructed or it waits for them.
void TruncateAlerts(Connection& db) { db.Exec("TRUNCATE event, iphdr, tcphdr, udphdr, icmphdr, opt, data"); }

// One COPY ... FROM STDIN on a connection of its own, in a transaction that Finish commits.
class AlertLoader::Stream {
public:
    // Leaves the connection in copy mode, where it takes row data and no other SQL until EndCopy.
    // If the COPY is refused, the throw destroys fDb, and closing the connection rolls the
    // transaction back.
    Stream(const std::string& conninfo, const char* copySql) : fDb(conninfo)
    {
        fDb.Exec("BEGIN");
        Result r(PQexec(fDb.Raw(), copySql));
        if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN)
            throw DbError(std::string(copySql) + ": " + Message(fDb.Raw()));
        // EndRow checks the size after a row is complete, so the buffer runs a little past the
        // limit; the extra room usually spares a reallocation.
        fBuffer.reserve(kFlushAt + 512);
    }

    // Appends one field; the last field of a row ends it.
    void Int(std::int64_t v)
    {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run
        // out of room.
        char tmp[24];
        auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v);
        (void)ec;
        fBuffer.append(tmp, end);
        fBuffer.push_back('\t');
    }
    void Text(const char* s, std::size_t n)
    {
        fBuffer.append(s, n); // callers give only texts without tabs, newlines or backslashes
        fBuffer.push_back('\t');
    }
    // A printable text that may hold backslashes (COPY's escape character).
    void EscapedText(const std::string& s)
    {
        for (char c : s) {
            if (c == '\\')
                fBuffer.push_back('\\');
            fBuffer.push_back(c);
        }
        fBuffer.push_back('\t');
    }
    // The backslash must reach the server unescaped: EscapedText would double it and store the two
    // characters as text.
    void Null() { fBuffer += "\\N\t"; }
    // Needs at least one field before it, since it overwrites the tab that the last field left
    // behind.
    void EndRow()
    {
        fBuffer.back() = '\n';
        if (fBuffer.size() >= kFlushAt)
            Flush();
    }

    void EndCopy()
    {
        Flush();
        if (PQputCopyEnd(fDb.Raw(), nullptr) != 1)
            throw DbError(Message(fDb.Raw()));
        // Rows are sent without waiting for a verdict, so one that the server rejects typically
        // shows up here, far from the Add that wrote it.
        Result r(PQgetResult(fDb.Raw()));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw DbError(Message(fDb.Raw()));
        // libpq accepts the next command, here COMMIT, after PQgetResult has returned null.
        while (PGresult* rest = PQgetResult(fDb.Raw()))
            PQclear(rest);
    }
    void Commit() { fDb.Exec("COMMIT"); }

private:
    static constexpr std::size_t kFlushAt = 1 << 18;
    void Flush()
    {
        if (!fBuffer.empty() && PQputCopyData(fDb.Raw(), fBuffer.data(), static_cast<int>(fBuffer.size())) != 1)
            throw DbError(Message(fDb.Raw()));
        fBuffer.clear();
    }

    Connection fDb;
    std::string fBuffer;
};

// The column order in each COPY must match the order of the calls in Add. sigIds is kept by
// reference and has to outlive the loader.
AlertLoader::AlertLoader(const std::string& conninfo, const std::vector<int>& sigIds,
                         const std::vector<Sensor>& sensors)
    : fEvent(std::make_unique<Stream>(conninfo, "COPY event (sid, cid, signature, timestamp) FROM STDIN")),
      fIp(std::make_unique<Stream>(conninfo, "COPY iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_tos, ip_len,"
                                             " ip_id, ip_flags, ip_off, ip_ttl, ip_proto, ip_csum) FROM STDIN")),
      fTcp(std::make_unique<Stream>(conninfo, "COPY tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_ack, tcp_off,"
                                              " tcp_res, tcp_flags, tcp_win, tcp_csum, tcp_urp) FROM STDIN")),
      fUdp(std::make_unique<Stream>(conninfo,
                                    "COPY udphdr (sid, cid, udp_sport, udp_dport, udp_len, udp_csum) FROM STDIN")),
      fIcmp(std::make_unique<Stream>(
          conninfo, "COPY icmphdr (sid, cid, icmp_type, icmp_code, icmp_csum, icmp_id, icmp_seq) FROM STDIN")),
      fOpt(std::make_unique<Stream>(conninfo,
                                    "COPY opt (sid, cid, optid, opt_proto, opt_code, opt_len, opt_data) FROM STDIN")),
      fData(std::make_unique<Stream>(conninfo, "COPY data (sid, cid, data_payload) FROM STDIN")),
      fSigIds(sigIds),
      fDetails(TheCatalog())
{
    // The table is indexed by sid, with gaps left at 0: sids 3 and 7 give eight entries.
    for (const Sensor& s : sensors) {
        if (s.sid >= static_cast<int>(fEncoding.size()))
            fEncoding.resize(static_cast<std::size_t>(s.sid) + 1, 0);
        fEncoding[static_cast<std::size_t>(s.sid)] = s.encoding;
    }
}

// Defined here because Stream is incomplete in the header. Destroying a loader without Finish
// closes its connections, and the server discards the rows.
AlertLoader::~AlertLoader() = default;

void AlertLoader::Add(const Alert& a)
{
    char stamp[32];
    char* end = FormatTimestamp(a.time, stamp);
    fEvent->Int(a.sid);
    fEvent->Int(a.cid);
    fEvent->Int(fSigIds[static_cast<std::size_t>(a.signature)]);
    fEvent->Text(stamp, static_cast<std::size_t>(end - stamp));
    fEvent->EndRow();

    const int encoding = a.sid >= 0 && static_cast<std::size_t>(a.sid) < fEncoding.size()
                             ? fEncoding[static_cast<std::size_t>(a.sid)]
                             : kHex;
    Details& d = fDetail;
    fDetails.Make(a, encoding, &d);
    // A plausible 16-bit filler made from the alert's fields, not a real checksum over the packet;
    // the protocol rows vary it with a constant.
    const std::uint32_t checksum = (a.src ^ a.dst ^ static_cast<std::uint32_t>(a.ipId)) & 0xffff;
    fIp->Int(a.sid);
    fIp->Int(a.cid);
    fIp->Int(a.src);
    fIp->Int(a.dst);
    fIp->Int(4);
    fIp->Int(d.ipHlen);
    fIp->Int(d.ipTos);
    fIp->Int(d.ipLen);
    fIp->Int(a.ipId);
    fIp->Int(d.ipFlags);
    fIp->Int(0);
    fIp->Int(a.ttl);
    fIp->Int(a.ipProto);
    fIp->Int(checksum);
    fIp->EndRow();

    switch (a.proto) {
    case Proto::TCP:
        fTcp->Int(a.sid);
        fTcp->Int(a.cid);
        fTcp->Int(a.sport);
        fTcp->Int(a.dport);
        fTcp->Int(a.tcpSeq);
        // The flags come from the details, not the alert, because Make may have replaced them;
        // without ACK the number is 0.
        fTcp->Int((d.tcpFlags & 0x10) ? (a.tcpSeq ^ 0x5a5a5a5aU) : 0);
        fTcp->Int(d.tcpOff);
        fTcp->Int(0);
        fTcp->Int(d.tcpFlags);
        fTcp->Int(a.tcpWin);
        fTcp->Int(checksum ^ 0x1111);
        fTcp->Int(d.tcpUrp);
        fTcp->EndRow();
        break;
    case Proto::UDP:
        fUdp->Int(a.sid);
        fUdp->Int(a.cid);
        fUdp->Int(a.sport);
        fUdp->Int(a.dport);
        fUdp->Int(d.udpLen);
        fUdp->Int(checksum ^ 0x2222);
        fUdp->EndRow();
        break;
    case Proto::ICMP:
        fIcmp->Int(a.sid);
        fIcmp->Int(a.cid);
        fIcmp->Int(a.icmpType);
        fIcmp->Int(a.icmpCode);
        fIcmp->Int(checksum ^ 0x3333);
        fIcmp->Int(a.ipId);
        // The sequence field has 16 bits, so cid 65537 is written as 1.
        fIcmp->Int(a.cid & 0xffff);
        fIcmp->EndRow();
        break;
    case Proto::Raw: break;
    }

    // Numbers the options from 0 within the alert, with any IP option ahead of the TCP ones, as
    // Make adds them.
    int optid = 0;
    for (const Option& o : d.options) {
        fOpt->Int(a.sid);
        fOpt->Int(a.cid);
        fOpt->Int(optid++);
        fOpt->Int(o.proto);
        fOpt->Int(o.code);
        fOpt->Int(o.length);
        if (o.data.empty())
            fOpt->Null();
        else
            fOpt->Text(o.data.data(), o.data.size());
        fOpt->EndRow();
    }
    // The payload may live in fDetail itself, so it has to be written before the next Make
    // overwrites it. An alert without one gets no data row.
    if (d.payload != nullptr) {
        fData->Int(a.sid);
        fData->Int(a.cid);
        fData->EscapedText(*d.payload);
        fData->EndRow();
    }
}

void AlertLoader::Finish()
{
    Stream* all[] = {fEvent.get(), fIp.get(), fTcp.get(), fUdp.get(), fIcmp.get(), fOpt.get(), fData.get()};
    // Every COPY must succeed before anything is committed, so a failure leaves no half load.
    for (Stream* s : all)
        s->EndCopy();
    for (Stream* s : all)
        s->Commit();
}

} // namespace snortgen
