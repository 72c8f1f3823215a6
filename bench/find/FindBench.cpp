// The table of searches on the bench's alerts (whatever the database holds: tools/bench.sh
// runs it on the million, and on ten million with --scale 10m). For each search: the
// server's time for its first rows as the Find window gets them (the plan's statements:
// the look-up in the small tables, the count, the alert statement; the sum of their
// EXPLAIN (ANALYZE, BUFFERS) execution times, best of three; goal 100 ms, 10 ms for a
// search that matches no signature, 500 ms for the one that proves no ICMP alert has
// the signatures), the plain statement's time beside it without a goal, and the
// program's own way (the plan run from the fields, rows turned into list texts) against
// a bare libpq client that runs the same statements and only reads the values (best of
// --repeat each, goal 1.25 times).
//
// Usage: bench_find [--csv FILE] [--repeat N] [--plans FILE] [--database NAME]
// Connection from libpq's environment, database "snort" unless --database names another. Exits 1 when a search fails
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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ends the whole run: the helpers and the search loop throw it, and main prints its text and exits
// with 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns one PGresult and clears it when leaving scope, also when a Failure is thrown. Copying is
// disabled because two owners would clear the same result twice.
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

// The pointer array borrows from params, which only has to live through this call. Parameter types
// are left to the server and values come back as text. The caller owns the result and wraps it in
// a Result.
PGresult* run(PGconn* conn, const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    return PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                        0);
}

// Accepts only a status that carries rows; a query that finds zero rows passes, so callers that
// need one must check for it.
void check(PGconn* conn, const Result& r, const std::string& what)
{
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw Failure(what + ": " +
                      alerts::findFailureLine(PQresStatus(PQresultStatus(r.get())), PQresultErrorMessage(r.get())));
    (void)conn;
}

// Returns the first column of the first row. The text is copied into the string before r clears
// the result it points into.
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
    // Applies to the server time only; the comparison with the bare client has the same 1.25 goal
    // for each search.
    double goalMs = 100;
};

const char* wayName(alerts::FindPlan::Way way)
{
    switch (way) {
    case alerts::FindPlan::Way::Deciding: return "undecided";
    case alerts::FindPlan::Way::Nothing: return "nothing can match";
    case alerts::FindPlan::Way::Walk: return "time-stamp walk";
    case alerts::FindPlan::Way::ByIds: return "by the ids' index";
    case alerts::FindPlan::Way::ByPort: return "by the port indexes";
    case alerts::FindPlan::Way::Recent: return "the newest alerts first";
    case alerts::FindPlan::Way::ByHeaders: return "counted since, then the headers joined";
    case alerts::FindPlan::Way::ByIcmpKeys: return "by the ICMP headers' keys";
    }
    return "";
}

// Runs the plan as the main window does: the look-up and the count, then the alert statement,
// whose result goes to `alerts` (none when nothing can match). Answers the statements run.
std::vector<alerts::FindStatement> runPlan(PGconn* conn, alerts::FindPlan& plan, const std::string& name,
                                           std::unique_ptr<Result>* alerts)
{
    std::vector<alerts::FindStatement> ran;
    while (std::optional<alerts::FindStatement> st = plan.next()) {
        const bool last = plan.way() != alerts::FindPlan::Way::Deciding;
        auto r = std::make_unique<Result>(run(conn, st->sql, st->params));
        check(conn, *r, name);
        ran.push_back(std::move(*st));
        if (last) {
            if (alerts != nullptr)
                *alerts = std::move(r);
            break;
        }
        std::vector<std::optional<std::string>> row;
        for (int f = 0; PQntuples(r->get()) > 0 && f < PQnfields(r->get()); ++f)
            row.push_back(PQgetisnull(r->get(), 0, f) ? std::nullopt
                                                      : std::optional<std::string>(PQgetvalue(r->get(), 0, f)));
        plan.take(row);
    }
    return ran;
}

// The server's time for the statements, one after the other (the sum of their EXPLAIN ANALYZE
// execution times), best of three; `plans` gets the best run's plans.
double serverTime(PGconn* conn, const std::vector<alerts::FindStatement>& statements, const std::string& name,
                  std::string* plans)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        std::string text;
        for (const alerts::FindStatement& st : statements) {
            Result r(run(conn, "EXPLAIN (ANALYZE, BUFFERS) " + st.sql, st.params));
            check(conn, r, name);
            double ms = -1;
            for (int row = 0; row < PQntuples(r.get()); ++row) {
                const char* line = PQgetvalue(r.get(), row, 0);
                text += line;
                text += '\n';
                if (std::strncmp(line, "Execution Time: ", 16) == 0)
                    ms = std::atof(line + 16);
            }
            if (ms < 0)
                throw Failure(name + ": no execution time in the plan");
            sum += ms;
        }
        if (sum < best) {
            best = sum;
            *plans = text;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    std::string csv, plansPath, database = "snort";
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--plans" && i + 1 < argc)
            plansPath = argv[++i];
        else if (a == "--database" && i + 1 < argc)
            database = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_find [--csv FILE] [--repeat N] [--plans FILE] [--database NAME]\n");
            return 2;
        }
    }
    // The name as a keyword's value, not as a connection string.
    const char* keywords[] = {"dbname", nullptr};
    const char* values[] = {database.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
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

        // The rarest signature whose name as a part finds only itself, and the rule number of the
        // most frequent one.
        const std::string counts = "(SELECT signature, count(*) AS n FROM event GROUP BY 1) c JOIN signature s"
                                   " ON s.sig_id = c.signature";
        const std::string rarest = " WHERE (SELECT count(*) FROM signature o"
                                   " WHERE strpos(lower(o.sig_name), lower(s.sig_name)) > 0) = 1"
                                   " ORDER BY c.n, s.sig_id LIMIT 1";
        std::string rareSignature = value(conn, "SELECT s.sig_name FROM " + counts + rarest);
        std::string rareAlerts = value(conn, "SELECT c.n FROM " + counts + rarest);
        std::string frequentRule = value(conn, "SELECT s.sig_sid FROM " + counts +
                                                   " WHERE s.sig_sid IS NOT NULL ORDER BY c.n DESC, s.sig_id LIMIT 1");

        // The rarest destination port of the TCP headers.
        std::string rarePort = value(conn, "SELECT tcp_dport FROM tcphdr GROUP BY 1 ORDER BY count(*), 1 LIMIT 1");
        std::string rarePortAlerts = value(conn, "SELECT (SELECT count(*) FROM tcphdr WHERE tcp_sport = " + rarePort +
                                                     " OR tcp_dport = " + rarePort +
                                                     ") + (SELECT count(*) FROM udphdr WHERE udp_sport = " + rarePort +
                                                     " OR udp_dport = " + rarePort + ")");

        std::vector<Search> searches;
        auto add = [&searches](std::string name, std::function<void(alerts::FindFields&)> set, double goal = 100) {
            Search s{std::move(name), {}, goal};
            set(s.fields);
            searches.push_back(std::move(s));
        };
        add("signature part 'exploit' (about 2 %)", [](auto& f) { f.signature = "exploit"; });
        add("signature part 'attempt' (about 30 %)", [](auto& f) { f.signature = "attempt"; });
        add(
            "signature part that matches none", [](auto& f) { f.signature = "no such signature"; }, 10);
        add("rare signature (" + rareAlerts + " alerts)", [&](auto& f) { f.signature = rareSignature; });
        add("rule number sid:" + frequentRule + " (the most frequent signature)",
            [&](auto& f) { f.signature = "sid:" + frequentRule; });
        add("frequent source " + frequent, [&](auto& f) { f.source = frequent; });
        add("rare source " + rare, [&](auto& f) { f.source = rare; });
        add("source network " + net16, [&](auto& f) { f.source = net16; });
        add("port 80", [](auto& f) { f.port = "80"; });
        add("port 3306", [](auto& f) { f.port = "3306"; });
        add("rare port " + rarePort + " (" + rarePortAlerts + " alerts)", [&](auto& f) { f.port = rarePort; });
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
        add("ICMP only + 'icmp' (both frequent, found together)", [](auto& f) {
            f.signature = "icmp";
            f.protocols = {.tcp = false, .udp = false, .icmp = true, .other = false};
        });
        add("ICMP only + port 80 (finds nothing)", [](auto& f) {
            f.port = "80";
            f.protocols = {.tcp = false, .udp = false, .icmp = true, .other = false};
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

            // The plan's statements, as the main window runs them for the Find window.
            alerts::FindPlan decided(criteria);
            std::vector<alerts::FindStatement> statements = runPlan(conn, decided, s.name, nullptr);

            // Server time: best of three EXPLAIN ANALYZE runs of all the plan's statements, and of
            // the plain statement alone.
            std::string plan;
            double best = serverTime(conn, statements, s.name, &plan);
            std::string plainPlan;
            double plain = serverTime(conn, {alerts::findStatement(criteria)}, s.name, &plainPlan);

            // The program's way and the bare client's, taking turns.
            std::vector<double> program, bare;
            int64_t rows = 0;
            for (int i = 0; i < repeat; ++i) {
                double t0 = bench::NowMs();
                auto again = alerts::readFindFields(s.fields);
                alerts::FindPlan fresh(std::get<alerts::FindCriteria>(again));
                std::unique_ptr<Result> r;
                runPlan(conn, fresh, s.name, &r);
                rows = r ? PQntuples(r->get()) : 0;
                int64_t n = alerts::findShownRows(rows, criteria.limit);
                std::unique_ptr<alerts::AlertRowTexts[]> shown(new alerts::AlertRowTexts[size_t(n)]);
                for (int row = 0; row < n; ++row) {
                    const char* v[alerts::kAlertRowFields];
                    for (int f = 0; f < int(alerts::kAlertRowFields); ++f)
                        v[f] = PQgetvalue(r->get(), row, f);
                    alerts::readAlertRow(v, &shown[size_t(row)]);
                }
                std::string line = alerts::findResultLine(rows, criteria.limit, bench::NowMs() - t0);
                program.push_back(bench::NowMs() - t0);

                t0 = bench::NowMs();
                size_t bytes = 0;
                for (const alerts::FindStatement& st : statements) {
                    Result b(run(conn, st.sql, st.params));
                    check(conn, b, s.name);
                    for (int row = 0; row < PQntuples(b.get()); ++row)
                        for (int f = 0; f < PQnfields(b.get()); ++f)
                            bytes += std::strlen(PQgetvalue(b.get(), row, f));
                }
                bare.push_back(bench::NowMs() - t0);
                if (bytes == 0 && rows > 0)
                    throw Failure(s.name + ": empty rows");
            }
            double programBest = *std::min_element(program.begin(), program.end());
            double bareBest = *std::min_element(bare.begin(), bare.end());
            const std::string way = wayName(decided.way());
            table.Add({"6 find: " + s.name + ", server (" + way + ", " + std::to_string(rows) + " rows)", best, 0, "ms",
                       s.goalMs});
            table.Add({"6 find: " + s.name + ", server, the plain statement", plain, 0, "ms", 0});
            table.Add({"6 find: " + s.name + ", program vs bare libpq", programBest, bareBest, "ms", 1.25});
            if (plans.is_open()) {
                plans << "== " << s.name << " (" << way << ", " << best << " ms)\n" << plan << "\n";
                plans << "== " << s.name << ", the plain statement (" << plain << " ms)\n" << plainPlan << "\n";
            }
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "bench_find: %s\n", f.what());
        PQfinish(conn);
        return 1;
    }
    PQfinish(conn);
    return 0;
}
