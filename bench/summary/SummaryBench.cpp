// The Summary window's load on the bench's alerts, for the day and the week before the newest
// alert and for All: the bounds, the timeline and the one statement of every grouping run on the
// program's connection (alerts::Session) and made into the window's timeline and tables, against a bare
// libpq client that runs the same statements and only reads the values (best of --repeat each;
// goal: the window complete in half a second, and at most 1.25 times the bare client). Then a span
// of a third of the range narrowed in memory for all seven lists (goal: 50 ms, a drag's frame).
//
// Usage: bench_summary [--csv FILE] [--repeat N] [--only day|week|all] [--plans FILE] [--db NAME]
//                      [--scale-csv FILE [--alerts N]]
// --plans writes each statement's plan (EXPLAIN ANALYZE) and server time to FILE; --scale-csv
// appends each range's timeline shown and window complete (medians) to the scale table's CSV
// (alerts,settings,step,ms), under N alerts (default: the count in the database).
// Connection from libpq's environment, database "snort" unless --db names another.
#include "BenchCommon.h"
#include "Session.h"
#include "SummaryQuery.h"
#include "SummaryTable.h"

#include <libpq-fe.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string value(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// Runs a statement on the bare connection and reads every value; false when it fails.
bool bare(PGconn* conn, const alerts::Statement& st, long long* cells)
{
    if (st.jitOff)
        PQclear(PQexec(conn, "SET jit = off"));
    std::vector<const char*> values;
    for (const auto& p : st.params)
        values.push_back(p.c_str());
    PGresult* r = PQexecParams(conn, st.sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok)
        for (int row = 0; row < PQntuples(r); ++row)
            for (int f = 0; f < PQnfields(r); ++f)
                *cells += PQgetlength(r, row, f) + (PQgetvalue(r, row, f)[0] != 0);
    else
        std::fprintf(stderr, "bench_summary: %s", PQresultErrorMessage(r));
    PQclear(r);
    if (st.jitOff)
        PQclear(PQexec(conn, "RESET jit"));
    return ok;
}

// The plan and execution time of a statement, appended to `out`.
void explain(PGconn* conn, const std::string& title, const alerts::Statement& st, FILE* out)
{
    std::vector<const char*> values;
    for (const auto& p : st.params)
        values.push_back(p.c_str());
    const std::string sql = "EXPLAIN (ANALYZE, BUFFERS) " + st.sql;
    PQclear(PQexec(conn, st.jitOff ? "SET jit = off" : "RESET jit"));
    PGresult* r = PQexecParams(conn, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    std::fprintf(out, "== %s\n%s\n", title.c_str(), st.sql.c_str());
    for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row)
        std::fprintf(out, "%s\n", PQgetvalue(r, row, 0));
    std::fprintf(out, "\n");
    PQclear(r);
    PQclear(PQexec(conn, "RESET jit"));
}

} // namespace

int main(int argc, char** argv)
{
    std::string csv, only, plansPath, scaleOut, alertCount, dbName = "snort";
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--plans" && i + 1 < argc)
            plansPath = argv[++i];
        else if (a == "--db" && i + 1 < argc)
            dbName = argv[++i];
        else if (a == "--scale-csv" && i + 1 < argc)
            scaleOut = argv[++i];
        else if (a == "--alerts" && i + 1 < argc)
            alertCount = argv[++i];
        else {
            std::fprintf(
                stderr,
                "usage: bench_summary [--csv FILE] [--repeat N] [--only day|week|all] [--plans FILE] [--db NAME]"
                " [--scale-csv FILE [--alerts N]]\n");
            return 2;
        }
    }
    alerts::Session session;
    if (auto failure = session.open(nullptr, dbName.c_str())) {
        std::fprintf(stderr, "bench_summary: cannot connect\n");
        return 1;
    }
    PGconn* conn = PQconnectdb(("dbname=" + dbName).c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_summary: %s", PQerrorMessage(conn));
        return 1;
    }
    const std::string count = value(conn, "SELECT count(*) FROM event");
    // The ranges end at the newest alert, wherever the data's days lie.
    struct Range {
        const char* name;
        const char* back; // an interval before the newest alert, or null for All
    } ranges[] = {{"day", "24 hours"}, {"week", "7 days"}, {"all", nullptr}};
    bench::Table table(csv);
    for (const Range& range : ranges) {
        if (!only.empty() && only != range.name)
            continue;
        alerts::SummaryRangeSpec spec{alerts::SummaryRange::All};
        if (range.back != nullptr) {
            const std::string from = value(conn, (std::string("SELECT to_char(max(timestamp) - interval '") +
                                                  range.back + "', 'YYYY-MM-DD HH24:MI:SS') FROM event")
                                                     .c_str());
            auto read = alerts::readSummaryRange(alerts::SummaryRange::All, from, "");
            if (!std::holds_alternative<alerts::SummaryRangeSpec>(read)) {
                std::fprintf(stderr, "bench_summary: no alerts\n");
                return 1;
            }
            spec = std::get<alerts::SummaryRangeSpec>(read);
        }
        std::vector<double> program, plain, narrowing, timelineMs;
        size_t shown = 0;
        for (int i = 0; i < repeat; ++i) {
            // The program's way: the request's statements on the session, then the tables.
            double t0 = bench::NowMs();
            auto boundsRows = session.runStatement(alerts::summaryBoundsStatement(spec));
            auto* b = std::get_if<alerts::Rows>(&boundsRows);
            if (b == nullptr || b->count() != 1) {
                std::fprintf(stderr, "bench_summary: the bounds failed\n");
                return 1;
            }
            auto bounds = alerts::readSummaryBounds(b->text(0, 0), b->text(0, 1), b->text(0, 2), b->text(0, 3));
            if (!bounds) {
                std::fprintf(stderr, "bench_summary: no range\n");
                return 1;
            }
            auto timelineRows = session.runStatement(alerts::summaryTimelineStatement(*bounds));
            auto* rt = std::get_if<alerts::Rows>(&timelineRows);
            if (rt == nullptr) {
                std::fprintf(stderr, "bench_summary: the timeline failed\n");
                return 1;
            }
            alerts::SummaryTimeline timeline(*bounds, *rt);
            timelineMs.push_back(bench::NowMs() - t0);
            auto all = session.runStatement(alerts::summaryStatement(*bounds));
            auto* rows = std::get_if<alerts::Rows>(&all);
            if (rows == nullptr) {
                std::fprintf(stderr, "bench_summary: the groupings failed\n");
                return 1;
            }
            std::array<alerts::SummaryTable, alerts::kSummaryGroups> tables;
            for (alerts::SummaryGroup g : alerts::kAllSummaryGroups)
                tables[size_t(g)] = alerts::SummaryTable::read(g, *rows);
            program.push_back(bench::NowMs() - t0);

            // A third of the range, in its middle, for every list.
            const int64_t first = bounds->firstInterval(), last = bounds->lastInterval();
            const alerts::SummarySpan span{first + (last - first) / 3, first + 2 * (last - first) / 3};
            double t1 = bench::NowMs();
            shown = 0;
            for (const auto& t : tables)
                shown += t.narrowed(span).size();
            narrowing.push_back(bench::NowMs() - t1);

            // The bare client: the same statements, values read.
            double t2 = bench::NowMs();
            long long cells = 0;
            bool ok = bare(conn, alerts::summaryBoundsStatement(spec), &cells);
            ok = ok && bare(conn, alerts::summaryTimelineStatement(*bounds), &cells);
            ok = ok && bare(conn, alerts::summaryStatement(*bounds), &cells);
            if (!ok)
                return 1;
            plain.push_back(bench::NowMs() - t2);
            (void)timeline;
        }
        if (!plansPath.empty()) {
            FILE* out = std::fopen(plansPath.c_str(), "a");
            auto boundsRows = session.runStatement(alerts::summaryBoundsStatement(spec));
            auto* b = std::get_if<alerts::Rows>(&boundsRows);
            auto bounds = alerts::readSummaryBounds(b->text(0, 0), b->text(0, 1), b->text(0, 2), b->text(0, 3));
            if (out != nullptr && bounds) {
                explain(conn, std::string(range.name) + ": bounds", alerts::summaryBoundsStatement(spec), out);
                explain(conn, std::string(range.name) + ": timeline", alerts::summaryTimelineStatement(*bounds), out);
                explain(conn, std::string(range.name) + ": every grouping", alerts::summaryStatement(*bounds), out);
            }
            if (out != nullptr)
                std::fclose(out);
        }
        if (!scaleOut.empty()) {
            std::ofstream scale(scaleOut, std::ios::app);
            const std::string& n = alertCount.empty() ? count : alertCount;
            scale << n << ",Summary " << range.name << ",timeline shown," << bench::Median(timelineMs) << "\n"
                  << n << ",Summary " << range.name << ",window complete," << bench::Median(program) << "\n";
            if (!scale) {
                std::fprintf(stderr, "bench_summary: cannot write %s\n", scaleOut.c_str());
                return 1;
            }
        }
        const std::string at = " (" + count + " alerts)";
        table.Add({std::string("summary ") + range.name + ": timeline shown (no goal)" + at, bench::Median(timelineMs),
                   0, "ms", 0.0});
        table.Add({std::string("summary ") + range.name + ": window complete" + at, bench::Median(program), 0, "ms",
                   range.back != nullptr ? 500.0 : 0.0});
        table.Add({std::string("summary ") + range.name + ": vs bare libpq" + at, bench::Median(program),
                   bench::Median(plain), "ms", 1.25});
        table.Add({std::string("summary ") + range.name + ": a span narrowed, 7 lists (" + std::to_string(shown) +
                       " rows)" + at,
                   bench::Median(narrowing), 0, "ms", 50});
    }
    PQfinish(conn);
    return 0;
}
