// The table of searches on the bench's million alerts. For each search: the server's
// time for its first rows (EXPLAIN (ANALYZE, BUFFERS) execution time, best of three,
// goal 100 ms, 500 ms for the one search that proves nothing matches), and the
// program's own way (statement built from the fields, rows turned into list texts)
// against a bare libpq client that runs the same statement and only reads the values
// (best of --repeat each, goal 1.25 times).
//
// Usage: bench_find [--csv FILE] [--repeat N] [--plans FILE]
// Connection from libpq's environment, database "snort". Exits 1 when a search fails
// or the data lacks what a search needs; a missed goal is reported, not a failure.
#include "AddressText.h"
#include "BenchCommon.h"
#include "FindCriteria.h"
#include "FindQuery.h"
#include "FindStatus.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Result {
public:
    explicit Result(PGresult* r) : fResult(r) {}
    ~Result() { PQclear(fResult); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return fResult; }

private:
    PGresult* fResult;
};

PGresult* run(PGconn* conn, const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    return PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                        0);
}

void check(PGconn* conn, const Result& r, const std::string& what)
{
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw Failure(what + ": " +
                      alerts::findFailureLine(PQresStatus(PQresultStatus(r.get())), PQresultErrorMessage(r.get())));
    (void)conn;
}

std::string value(PGconn* conn, const std::string& sql)
{
    Result r(PQexec(conn, sql.c_str()));
    check(conn, r, sql);
    if (PQntuples(r.get()) == 0)
        throw Failure("no row: " + sql);
    return PQgetvalue(r.get(), 0, 0);
}

struct Search {
    std::string name;
    alerts::FindFields fields;
    double goalMs = 100;
};

} // namespace

int main(int argc, char** argv)
{
    std::string csv, plansPath;
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--plans" && i + 1 < argc)
            plansPath = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_find [--csv FILE] [--repeat N] [--plans FILE]\n");
            return 2;
        }
    }
    PGconn* conn = PQconnectdb("dbname=snort");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_find: %s", PQerrorMessage(conn));
        return 1;
    }
    try {
        // Criteria taken from the data, so that each search finds what its name says.
        std::string frequent = alerts::dottedQuad(
            value(conn, "SELECT ip_src FROM iphdr GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1").c_str());
        std::string rare = alerts::dottedQuad(
            value(conn, "SELECT ip_src FROM iphdr GROUP BY 1 ORDER BY count(*), 1 LIMIT 1").c_str());
        std::string second = alerts::dottedQuad(
            value(conn, "SELECT ip_src FROM iphdr GROUP BY 1 ORDER BY count(*) DESC, 1 OFFSET 1 LIMIT 1").c_str());
        std::string net16 = second.substr(0, second.find('.', second.find('.') + 1)) + ".0.0/16";
        std::string sensor = value(conn, "SELECT hostname FROM sensor ORDER BY sid LIMIT 1");
        std::string hourFrom = value(
            conn,
            "SELECT to_char(date_trunc('hour', max(timestamp) - interval '7 days'), 'YYYY-MM-DD HH24:MI') FROM event");
        std::string hourTo = value(
            conn, "SELECT to_char(date_trunc('hour', max(timestamp) - interval '7 days') + interval '1 hour',"
                  " 'YYYY-MM-DD HH24:MI') FROM event");

        std::vector<Search> searches;
        auto add = [&searches](std::string name, std::function<void(alerts::FindFields&)> set, double goal = 100) {
            Search s{std::move(name), {}, goal};
            set(s.fields);
            searches.push_back(std::move(s));
        };
        add("signature part 'exploit' (about 2 %)", [](auto& f) { f.signature = "exploit"; });
        add("signature part 'attempt' (about 30 %)", [](auto& f) { f.signature = "attempt"; });
        add("signature part that matches none", [](auto& f) { f.signature = "no such signature"; });
        add("frequent source " + frequent, [&](auto& f) { f.source = frequent; });
        add("rare source " + rare, [&](auto& f) { f.source = rare; });
        add("source network " + net16, [&](auto& f) { f.source = net16; });
        add("port 80", [](auto& f) { f.port = "80"; });
        add("port 3306", [](auto& f) { f.port = "3306"; });
        add("sensor " + sensor, [&](auto& f) { f.sensor = sensor; });
        add("one hour a week back", [&](auto& f) {
            f.from = hourFrom;
            f.to = hourTo;
        });
        add("'attempt' + sensor + port 80", [&](auto& f) {
            f.signature = "attempt";
            f.sensor = sensor;
            f.port = "80";
        });
        add(
            "ICMP only + 'attempt' (finds nothing)",
            [](auto& f) {
                f.signature = "attempt";
                f.protocols = {.tcp = false, .udp = false, .icmp = true, .other = false};
            },
            500);

        bench::Table table(csv);
        std::ofstream plans;
        if (!plansPath.empty())
            plans.open(plansPath);
        for (const Search& s : searches) {
            auto read = alerts::readFindFields(s.fields);
            if (auto* e = std::get_if<alerts::FindError>(&read))
                throw Failure(s.name + ": " + e->text);
            const auto& criteria = std::get<alerts::FindCriteria>(read);
            alerts::FindStatement st = alerts::findStatement(criteria);

            // Server time: best of three EXPLAIN ANALYZE runs.
            double best = 1e300;
            std::string plan;
            for (int i = 0; i < 3; ++i) {
                Result r(run(conn, "EXPLAIN (ANALYZE, BUFFERS) " + st.sql, st.params));
                check(conn, r, s.name);
                std::string text;
                double ms = -1;
                for (int row = 0; row < PQntuples(r.get()); ++row) {
                    const char* line = PQgetvalue(r.get(), row, 0);
                    text += line;
                    text += '\n';
                    if (std::strncmp(line, "Execution Time: ", 16) == 0)
                        ms = std::atof(line + 16);
                }
                if (ms < 0)
                    throw Failure(s.name + ": no execution time in the plan");
                if (ms < best) {
                    best = ms;
                    plan = text;
                }
            }

            // The program's way and the bare client's, taking turns.
            std::vector<double> program, bare;
            int64_t rows = 0;
            for (int i = 0; i < repeat; ++i) {
                double t0 = bench::NowMs();
                auto again = alerts::readFindFields(s.fields);
                alerts::FindStatement built = alerts::findStatement(std::get<alerts::FindCriteria>(again));
                Result r(run(conn, built.sql, built.params));
                check(conn, r, s.name);
                rows = PQntuples(r.get());
                int64_t n = alerts::findShownRows(rows, criteria.limit);
                std::unique_ptr<alerts::AlertRowTexts[]> shown(new alerts::AlertRowTexts[size_t(n)]);
                for (int row = 0; row < n; ++row) {
                    const char* v[alerts::kAlertRowFields];
                    for (int f = 0; f < int(alerts::kAlertRowFields); ++f)
                        v[f] = PQgetvalue(r.get(), row, f);
                    alerts::readAlertRow(v, &shown[size_t(row)]);
                }
                std::string line = alerts::findResultLine(rows, criteria.limit, bench::NowMs() - t0);
                program.push_back(bench::NowMs() - t0);

                t0 = bench::NowMs();
                Result b(run(conn, st.sql, st.params));
                check(conn, b, s.name);
                size_t bytes = 0;
                for (int row = 0; row < PQntuples(b.get()); ++row)
                    for (int f = 0; f < PQnfields(b.get()); ++f)
                        bytes += std::strlen(PQgetvalue(b.get(), row, f));
                bare.push_back(bench::NowMs() - t0);
                if (bytes == 0 && rows > 0)
                    throw Failure(s.name + ": empty rows");
            }
            double programBest = *std::min_element(program.begin(), program.end());
            double bareBest = *std::min_element(bare.begin(), bare.end());
            char goal[32];
            std::snprintf(goal, sizeof goal, "%g", s.goalMs);
            table.Add({"6 find: " + s.name + ", server (" + std::to_string(rows) + " rows)", best, 0, "ms", s.goalMs});
            table.Add({"6 find: " + s.name + ", program vs bare libpq", programBest, bareBest, "ms", 1.25});
            if (plans.is_open())
                plans << "== " << s.name << " (" << best << " ms)\n" << plan << "\n";
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "bench_find: %s\n", f.what());
        PQfinish(conn);
        return 1;
    }
    PQfinish(conn);
    return 0;
}
