// The history windows' data on the bench's alerts: the statements of the Source window for the
// busiest source, of the Destination window for the busiest destination and of the Signature
// window for the busiest signature, run as the main window runs them for the window
// (AnalystRequest::Run on the session, the first screen's request and then the counts'; the window
// takes the rows as they came), against a bare libpq client that runs the same statements with the
// same parameters and reads every value. The goals: the first screen and the whole window within
// half a second each, and about the bare client's time.
//
// Usage: bench_source [--csv FILE] [--repeat N] [--db NAME] [--scale-csv FILE [--alerts N]]
// (the server from libpq's environment, database "snort" unless --db names another). --scale-csv
// appends each window's first screen and whole window (medians) to the scale table's CSV
// (alerts,settings,step,ms), under N alerts (default: the count in the database).
#include "AnalystRequest.h"
#include "BenchCommon.h"
#include "History.h"
#include "Session.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// A window's two requests, as it asks them: its first screen (its own part and the latest alerts),
// then the totals and counts.
struct Window {
    std::string kind; // "source"
    std::string name; // "source (24494 alerts)"
    std::vector<alerts::Statement> first;
    std::vector<alerts::Statement> counts;
};

// The first row of a query, or nothing.
std::optional<std::vector<std::string>> FirstRow(const alerts::Session& session, const std::string& sql)
{
    alerts::QueryOutcome outcome = session.run(sql);
    auto* rows = std::get_if<alerts::Rows>(&outcome);
    if (rows == nullptr || rows->count() < 1)
        return std::nullopt;
    std::vector<std::string> row;
    for (int field = 0; field < rows->fields(); ++field)
        row.push_back(rows->text(0, field));
    return row;
}

// What the bare client read, so that reading it is not left out.
volatile size_t gRead = 0;

// The same statements by hand: PQexecParams, every value read, each result cleared.
bool RunBare(PGconn* conn, const std::vector<alerts::Statement>& statements)
{
    for (const alerts::Statement& s : statements) {
        std::vector<const char*> values;
        for (const std::string& p : s.params)
            values.push_back(p.c_str());
        PGresult* r = PQexecParams(conn, s.sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr,
                                   0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int row = 0; ok && row < PQntuples(r); ++row)
            for (int field = 0; field < PQnfields(r); ++field)
                gRead = gRead + size_t(PQgetlength(r, row, field)) + size_t(PQgetvalue(r, row, field)[0]);
        PQclear(r);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string csv;
    int repeat = 5;
    std::string db = "snort", scaleOut, alertCount;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--db" && i + 1 < argc)
            db = argv[++i];
        else if (a == "--scale-csv" && i + 1 < argc)
            scaleOut = argv[++i];
        else if (a == "--alerts" && i + 1 < argc)
            alertCount = argv[++i];
        else {
            std::fprintf(a == "--help" || a == "-h" ? stdout : stderr,
                         "usage: bench_source [--csv FILE] [--repeat N] [--db NAME] [--scale-csv FILE [--alerts N]]\n"
                         "  the server from libpq's environment (PGHOST, PGPORT, PGUSER); database \"snort\"\n"
                         "  unless --db names another; --scale-csv appends the medians to the scale table's CSV\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    alerts::Session session;
    if (auto failure = session.open(nullptr, db.c_str())) {
        std::fprintf(stderr, "bench_source: %s", failure->error.c_str());
        return 1;
    }
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {db.c_str(), nullptr};
    PGconn* bare = PQconnectdbParams(keys, values, 0);
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_source: %s", PQerrorMessage(bare));
        PQfinish(bare);
        return 1;
    }

    if (!scaleOut.empty() && alertCount.empty()) {
        auto count = FirstRow(session, "SELECT count(*) FROM event");
        if (!count) {
            std::fprintf(stderr, "bench_source: the alerts could not be counted\n");
            return 1;
        }
        alertCount = (*count)[0];
    }

    std::vector<Window> windows;
    for (alerts::Role role : {alerts::Role::Source, alerts::Role::Destination}) {
        const char* column = role == alerts::Role::Source ? "ip_src" : "ip_dst";
        auto top = FirstRow(session, std::string("SELECT ") + column + " & 4294967295, count(*) FROM iphdr GROUP BY 1" +
                                         " ORDER BY 2 DESC LIMIT 1");
        if (!top) {
            std::fprintf(stderr, "bench_source: no address found\n");
            return 1;
        }
        const alerts::Subject subject{role == alerts::Role::Source ? alerts::Subject::Kind::SourceAddress
                                                                   : alerts::Subject::Kind::DestinationAddress,
                                      {(*top)[0]}};
        const std::string kind = role == alerts::Role::Source ? "source" : "destination";
        windows.push_back({kind,
                           kind + " (" + (*top)[1] + " alerts)",
                           {alerts::latestAlertsStatement(subject)},
                           {alerts::countsStatement(subject, alerts::addressTallies(role))}});
    }
    // The busiest signature row, named by its rule when it has rule numbers, as its rows open it.
    auto sig = FirstRow(session, "SELECT x.signature, s.sig_gid, s.sig_sid, x.n FROM (SELECT signature, count(*) AS n"
                                 " FROM event GROUP BY 1 ORDER BY 2 DESC LIMIT 1) x"
                                 " LEFT JOIN signature s ON s.sig_id = x.signature");
    if (!sig) {
        std::fprintf(stderr, "bench_source: no signature found\n");
        return 1;
    }
    alerts::SignatureKey key;
    key.id = std::stoll((*sig)[0]);
    if (!(*sig)[1].empty() && !(*sig)[2].empty()) {
        key.gid = std::stoll((*sig)[1]);
        key.sid = std::stoll((*sig)[2]);
    }
    const alerts::Subject subject = alerts::signatureSubject(key);
    windows.push_back({"signature",
                       "signature (" + (*sig)[3] + " alerts)",
                       {alerts::signatureInfoStatement(key), alerts::signatureReferencesStatement(key),
                        alerts::latestAlertsStatement(subject)},
                       {alerts::countsStatement(subject, alerts::signatureTallies())}});

    bench::Table table(csv);
    for (const Window& w : windows) {
        std::vector<double> first, program, plain;
        for (int i = 0; i < repeat; ++i) {
            // Taking turns, so that neither gets a warmer cache.
            double start = bench::NowMs();
            for (const std::vector<alerts::Statement>* part : {&w.first, &w.counts}) {
                AnalystRequest request(*part, BMessenger());
                request.Run(session);
                AnalystAnswer answer = request.TakeAnswer();
                if (answer.failure) {
                    std::fprintf(stderr, "bench_source: %s\n", answer.failure->message.c_str());
                    return 1;
                }
                if (part == &w.first)
                    first.push_back(bench::NowMs() - start);
            }
            program.push_back(bench::NowMs() - start);
            start = bench::NowMs();
            if (!RunBare(bare, w.first) || !RunBare(bare, w.counts)) {
                std::fprintf(stderr, "bench_source: %s", PQerrorMessage(bare));
                return 1;
            }
            plain.push_back(bench::NowMs() - start);
        }
        if (!scaleOut.empty()) {
            std::ofstream scale(scaleOut, std::ios::app);
            scale << alertCount << ",busiest " << w.kind << " window,first screen," << bench::Median(first) << "\n"
                  << alertCount << ",busiest " << w.kind << " window,with its counts," << bench::Median(program)
                  << "\n";
            if (!scale) {
                std::fprintf(stderr, "bench_source: cannot write %s\n", scaleOut.c_str());
                return 1;
            }
        }
        table.Add({"7 " + w.name + " window, first screen (latest alerts)", bench::Median(first), 0, "ms", 500});
        table.Add({"7 " + w.name + " window, with its counts", bench::Median(program), 0, "ms", 500});
        table.Add({"7 " + w.name + " window, program vs bare libpq", bench::Median(program), bench::Median(plain), "ms",
                   1.25});
    }
    PQfinish(bare);
    return 0;
}
