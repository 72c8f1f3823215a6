// The main window against its baselines, on the private alert database named by
// PGHOST/PGPORT/PGUSER (tools/bench.sh fills it with a million alerts):
//
//   refresh      Refresh with the window's first settings (TCP, Last 100), the whole
//                handler until the window has drawn, vs the three queries run by psql
//                with \timing on the same server (sum of their times)
//   big          Refresh with all four boxes and Last 1000000, vs a bare loop that runs
//                the same three queries with PQexec and copies every cell, and each one's
//                own share (less the server's time for the same texts, run as COPY with the
//                bytes discarded); then the
//                memory: resident bytes per list row beyond its texts after the Refresh,
//                and the peak during it vs the bare loop's peak (each measured in a
//                process of its own)
//   frame        a full redraw of the main window holding 25 alert rows, 5 bars and
//                25 top rows, vs cairo+pango alone drawing the same texts with layouts
//                made once
//   jit          the alert list of all four protocols at Last 1000000, with the
//                server's JIT on and with PGOPTIONS='-c jit=off'
//   live         Refresh after the first with 2,000 new alerts, all four boxes, Last 100 and
//                1000000, vs the bare loop running a full load's three statements; the
//                server's time of a Live check that finds nothing; a commit to its alerts on
//                screen with Live on (adds alerts: runs last; --alerts N names the size)
//   scale        (only with --only) one column of the scale table: the server's time for
//                each of the three statements and the whole Refresh, at TCP Last 100, all
//                four boxes Last 100 and all four Last 1000000, as CSV rows to --scale-csv
//
// Usage: bench_window [--csv FILE] [--repeat N] [--only refresh|first|big|frame|jit|live] [--snapshot DIR]
//        bench_window --only scale --scale-csv FILE --alerts N [--repeat N]
//        bench_window --bare-peak      (the bare loop's memory, in a process of its own)
// The program's own trace lines are thrown away; the figures go to standard error and,
// as CSV rows, to FILE. --snapshot writes the measured frame and the baseline's as PNG files.
#include "BenchCommon.h"

#include "AddressText.h"
#include "Connection.h"
#include "Form1.h"
#include "QueryText.h"

#include <Box.h>
#include <CLVColumn.h>
#include <CLVEasyItem.h>
#include <CLVHeaderView.h>
#include <ColumnListView.h>
#include <Control.h>
#include <HeadlessDisplay.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <StatusBar.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "TCheckBox.h"
#include "TTextControl.h"

#include <cairo.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace kit::headless;
using bench::Figure;
using bench::Median;
using bench::NowMs;

namespace {

constexpr const char* kBigLimit = "1000000";

alerts::ProtocolSet AllProtocols() { return {true, true, true, true}; }

// The three statements of a Refresh, in the order the handler sends them.
std::vector<std::string> RefreshQueries(const alerts::ProtocolSet& protocols, int32_t limit)
{
    return {alerts::topDetectionsQuery(limit), alerts::hourlyQuery(limit), *alerts::alertListQuery(protocols, limit)};
}

// --- psql -------------------------------------------------------------------------------

// Runs the statements through psql with \timing and gives the sum of the times it
// reports (each the round trip of one statement as psql sees it); < 0 on failure.
double PsqlTime(const std::vector<std::string>& queries)
{
    char path[] = "/tmp/brisvane-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    std::string script = "\\timing on\n\\o /dev/null\n";
    for (const std::string& q : queries)
        script += q + ";\n";
    if (write(fd, script.data(), script.size()) != ssize_t(script.size())) {
        close(fd);
        unlink(path);
        return -1;
    }
    close(fd);
    std::string command = std::string("psql -X -q -v ON_ERROR_STOP=1 -d snort -f ") + path + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    double total = 0;
    int timings = 0;
    if (p != nullptr) {
        static const std::regex time(R"(^Time: ([0-9.]+) ms)");
        char line[4096];
        while (std::fgets(line, sizeof line, p) != nullptr) {
            std::cmatch m;
            if (std::regex_search(line, m, time)) {
                total += std::stod(m[1]);
                timings++;
            }
        }
        if (pclose(p) != 0)
            timings = -1;
    }
    unlink(path);
    return timings == int(queries.size()) ? total : -1;
}

// --- the bare loop ------------------------------------------------------------------------

// What the bare loop read, kept so that the reading is not optimised away.
volatile size_t gBareRead = 0;

// Every cell of every result, copied into one arena (the addresses of the alert list
// and of the top list written as dotted quads), as a plain client would keep them.
struct Copies {
    std::vector<char> arena;
    std::vector<size_t> cells;
};

// Runs the statements with PQexec and reads every cell (copies it when `copies` is
// given); the results are cleared as soon as they are read. False if a statement fails.
bool BareLoop(PGconn* c, const std::vector<std::string>& queries, Copies* copies)
{
    if (copies != nullptr)
        copies->cells.clear();
    size_t read = 0;
    for (const std::string& q : queries) {
        PGresult* r = PQexec(c, q.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "bench_window: %s", PQerrorMessage(c));
            PQclear(r);
            return false;
        }
        int rows = PQntuples(r), fields = PQnfields(r);
        if (copies != nullptr) {
            // Which fields are addresses: 4 and 6 of the alert list, 0 of the top list.
            const bool alertList = fields >= 9, topList = fields == 2;
            copies->cells.reserve(copies->cells.size() + size_t(rows) * size_t(fields));
            for (int row = 0; row < rows; ++row)
                for (int f = 0; f < fields; ++f) {
                    copies->cells.push_back(copies->arena.size());
                    const char* value = PQgetvalue(r, row, f);
                    if ((alertList && (f == 4 || f == 6)) || (topList && f == 0)) {
                        char quad[alerts::kDottedQuadSize];
                        alerts::formatDottedQuad(value, quad);
                        copies->arena.insert(copies->arena.end(), quad, quad + std::strlen(quad) + 1);
                    } else {
                        copies->arena.insert(copies->arena.end(), value, value + PQgetlength(r, row, f) + 1);
                    }
                }
        } else {
            for (int row = 0; row < rows; ++row)
                for (int f = 0; f < fields; ++f)
                    read += size_t(PQgetlength(r, row, f)) + size_t(uint8_t(*PQgetvalue(r, row, f)));
        }
        PQclear(r);
    }
    gBareRead = read;
    return true;
}

// The server's time for one statement: the statement run as COPY (...) TO STDOUT, its
// bytes drained and thrown away. The server plans, executes and writes every row out as
// text as it does for the query itself, while this client neither parses rows nor reads
// cells (PQexec would build a PGresult of every cell, which is client work); < 0 on failure.
double ServerTime(PGconn* c, const std::string& query)
{
    std::string copy = "COPY (" + query + ") TO STDOUT";
    double t0 = NowMs();
    PGresult* r = PQexec(c, copy.c_str());
    bool ok = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    if (ok) {
        char* buffer = nullptr;
        int n;
        while ((n = PQgetCopyData(c, &buffer, 0)) > 0)
            PQfreemem(buffer);
        ok = n == -1;
    }
    while ((r = PQgetResult(c)) != nullptr) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    double t = NowMs() - t0;
    if (!ok) {
        std::fprintf(stderr, "bench_window: %s", PQerrorMessage(c));
        return -1;
    }
    return t;
}

// The server's time for all the statements (the sum); < 0 on failure.
double ServerTime(PGconn* c, const std::vector<std::string>& queries)
{
    double total = 0;
    for (const std::string& q : queries) {
        double t = ServerTime(c, q);
        if (t < 0)
            return -1;
        total += t;
    }
    return total;
}

PGconn* ConnectBare(const char* options = nullptr)
{
    const char* keys[] = {"dbname", "options", nullptr};
    const char* values[] = {"snort", options, nullptr};
    if (options == nullptr)
        keys[1] = nullptr;
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_window: cannot connect: %s", PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

// The child process of --bare-peak: the peak of a plain libpq client (PQexec, every
// cell read, nothing copied) above the resident size it started from, in bytes, on
// standard output.
int BarePeakMain()
{
    PGconn* c = ConnectBare();
    if (c == nullptr)
        return 1;
    auto queries = RefreshQueries(AllProtocols(), 1000000);
    long long before = bench::ResidentBytes();
    bench::ResetPeak();
    if (!BareLoop(c, queries, nullptr))
        return 1;
    long long peak = bench::PeakResidentBytes();
    std::printf("%lld 0\n", peak - before);
    PQfinish(c);
    return 0;
}

// The child process of --psql-peak: psql's peak resident size running the same
// three queries (its output thrown away), in bytes, on standard output.
int PsqlPeakMain()
{
    std::string script;
    for (const std::string& q : RefreshQueries(AllProtocols(), 1000000))
        script += q + ";\n";
    FILE* p = popen("psql -X -q -v ON_ERROR_STOP=1 -d snort -o /dev/null", "w");
    if (p == nullptr)
        return 1;
    bool written = std::fwrite(script.data(), 1, script.size(), p) == script.size();
    if (pclose(p) != 0 || !written)
        return 1;
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%lld 0\n", (long long)usage.ru_maxrss * 1024);
    return 0;
}

// Runs this program with `mode` (--bare-peak, --psql-peak) and reads its answer;
// < 0 on failure.
double BarePeak(const char* self, const char* mode = "--bare-peak")
{
    std::string command = std::string(self) + " " + mode;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    long long peak = -1;
    size_t cells = 0;
    if (std::fscanf(p, "%lld %zu", &peak, &cells) != 2)
        peak = -1;
    return pclose(p) == 0 ? double(peak) : -1;
}

// Bytes the heap has handed out and not taken back.
long long HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
}

// --- the window ---------------------------------------------------------------------------

class Bench {
public:
    Bench(const std::string& csv, int repeat, const char* self, std::string snapshots)
        : fTable(csv), fRepeat(repeat), fSelf(self), fSnapshots(std::move(snapshots))
    {}

    bool Start()
    {
        fForm = new TForm1();
        fForm->Show();
        if (!WaitIdle(fForm)) {
            std::fprintf(stderr, "bench_window: the main window did not come up\n");
            return false;
        }
        const char* host = std::getenv("PGHOST");
        RunLocked(fForm, [&] {
            fForm->tcServerName->SetText(host != nullptr ? host : "127.0.0.1");
            fForm->cbConnectInvoked();
        });
        if (RunLocked(fForm, [] { return conn == nullptr || PQstatus(conn.handle()) != CONNECTION_OK; })) {
            std::fprintf(stderr, "bench_window: Connect failed\n");
            return false;
        }
        fBare = ConnectBare();
        return fBare != nullptr;
    }

    void Stop()
    {
        RunLocked(fForm, [] { closeConnection(); });
        fForm->PostMessage(B_QUIT_REQUESTED);
        WaitGone(fForm);
        PQfinish(fBare);
    }

    void Settings(bool tcp, bool udp, bool icmp, bool raw, const char* rows)
    {
        RunLocked(fForm, [&] {
            fForm->cboxTCP->SetValue(tcp);
            fForm->cboxUDP->SetValue(udp);
            fForm->cboxICMP->SetValue(icmp);
            fForm->cboxPortScans->SetValue(raw);
            fForm->tcRows->SetText(rows);
        });
        WaitIdle(fForm);
    }

    // The whole Refresh as the user sees it: the handler, then the window drawn. A full one unless
    // asked otherwise: the window forgets what it showed, so the Refresh loads everything.
    double Refresh(bool full = true)
    {
        if (full)
            RunLocked(fForm, [&] { fForm->forgetShown(); });
        double t0 = NowMs();
        RunLocked(fForm, [&] { fForm->cbRefreshInvoked(); });
        WaitIdle(fForm);
        return NowMs() - t0;
    }

    int32 AlertRows()
    {
        return RunLocked(fForm, [&] { return fForm->clvAlerts->CountItems(); });
    }

    // The bytes of the texts the rows of a list hold (each text with its NUL).
    size_t TextBytes(ColumnListView* list, int columns)
    {
        return RunLocked(fForm, [&] {
            size_t bytes = 0;
            for (int32 i = 0; i < list->CountItems(); ++i)
                if (auto* item = dynamic_cast<CLVEasyItem*>(list->ItemAt(i)))
                    for (int c = 0; c < columns; ++c)
                        bytes += std::strlen(item->GetColumnContentText(c)) + 1;
            return bytes;
        });
    }

    bool DefaultRefresh()
    {
        Settings(true, false, false, false, "100");
        auto queries = RefreshQueries({true, false, false, false}, 100);
        PsqlTime(queries); // warm both up
        Refresh();
        std::vector<double> psql, window;
        // The server's time for the same queries varies by tens of milliseconds from one run to
        // the next, more than Brisvane's share: more pairs steady the medians.
        for (int i = 0; i < std::max(fRepeat, 5) * 3; ++i) {
            double p = PsqlTime(queries);
            if (p < 0) {
                std::fprintf(stderr, "bench_window: psql failed\n");
                return false;
            }
            psql.push_back(p);
            window.push_back(Refresh());
        }
        fTable.Add({"1 Refresh, TCP, Last 100 (vs psql \\timing)", Median(window), Median(psql), "ms", 1.05});
        return true;
    }

    bool BigRefresh()
    {
        Settings(true, true, true, true, kBigLimit);
        auto queries = RefreshQueries(AllProtocols(), 1000000);

        // Memory first, from a window holding a few rows only.
        RunLocked(fForm, [] { malloc_trim(0); });
        long long before = bench::ResidentBytes();
        long long heapBefore = HeapInUse();
        bench::ResetPeak();
        double first = Refresh();
        long long peak = bench::PeakResidentBytes() - before;
        long long after = bench::ResidentBytes() - before;
        long long heap = HeapInUse() - heapBefore;
        int32 rows = AlertRows();
        size_t texts = TextBytes(fForm->clvAlerts, 8) + TextBytes(fForm->clvTop, 2);
        RunLocked(fForm, [&] { rows += fForm->clvTop->CountItems(); });
        double barePeak = BarePeak(fSelf);
        double psqlPeak = BarePeak(fSelf, "--psql-peak");

        // Figure 2 leaves out the first Refresh (it fills an empty list; users refresh again and
        // again); memory is taken again after the fifth.
        std::vector<double> window, bare, server, windowOwn, bareOwn;
        Copies copies;
        long long afterFifth = 0;
        int32 rowsFifth = 0;
        size_t textsFifth = 0;
        const int turns = std::max(fRepeat, 4);
        for (int i = 0; i < turns; ++i) {
            double t0 = NowMs();
            if (!BareLoop(fBare, queries, &copies))
                return false;
            bare.push_back(NowMs() - t0); // like Refresh, the next turn releases these copies first
            copies = {};
            double s = ServerTime(fBare, queries);
            if (s < 0)
                return false;
            server.push_back(s);
            window.push_back(Refresh());
            windowOwn.push_back(window.back() - s);
            bareOwn.push_back(bare.back() - s);
            if (i == 3) { // the fifth Refresh
                RunLocked(fForm, [] { malloc_trim(0); });
                afterFifth = bench::ResidentBytes() - before;
                rowsFifth = AlertRows();
                textsFifth = TextBytes(fForm->clvAlerts, 8) + TextBytes(fForm->clvTop, 2);
                RunLocked(fForm, [&] { rowsFifth += fForm->clvTop->CountItems(); });
            }
        }
        if (!SortClicks())
            return false;
        fTable.Add({"2 Refresh, all four boxes, Last 1000000 (vs PQexec loop into one arena; first Refresh left out)",
                    Median(window), Median(bare), "ms", 1.25});
        fTable.Add({"2 first Refresh into empty lists (no goal)", first, 0, "ms", 0});
        // The program's own share: each turn's Refresh less the server's time for the same three
        // texts in that turn, against the bare client's total less the same server time.
        fTable.Add(
            {"2 the server's time for those three texts (COPY, bytes discarded; no goal)", Median(server), 0, "ms", 0});
        fTable.Add({"2 the program's own share of a million-row Refresh (total minus the server's; vs the bare "
                    "client's own share)",
                    Median(windowOwn), Median(bareOwn), "ms", 1.25});
        if (rows > 0)
            fTable.Add({"3 resident bytes a row beyond its texts, first Refresh (" + std::to_string(rows) + " rows)",
                        (double(after) - double(texts)) / rows, 0, "B", 120});
        if (rowsFifth > 0)
            fTable.Add({"3 resident bytes a row beyond its texts, fifth Refresh",
                        (double(afterFifth) - double(textsFifth)) / rowsFifth, 0, "B", 120});
        if (rows > 0)
            fTable.Add({"3 heap bytes a row beyond its texts (no goal: what the rows hold)",
                        (double(heap) - double(texts)) / rows, 0, "B", 0});
        if (barePeak > 0)
            fTable.Add({"3 peak resident during the first Refresh (vs plain libpq client)", double(peak) / 1048576,
                        barePeak / 1048576, "MiB", 0});
        else
            std::fprintf(stderr, "bench_window: the bare client's peak was not measured\n");
        if (psqlPeak > 0)
            fTable.Add({"3 peak resident during the first Refresh (vs psql)", double(peak) / 1048576,
                        psqlPeak / 1048576, "MiB", 1.0});
        else
            std::fprintf(stderr, "bench_window: psql's peak was not measured\n");
        return rows > 0 && rowsFifth > 0 && barePeak > 0 && psqlPeak > 0;
    }

    // The first screen a user waits for: all four boxes at Last 100, against a bare
    // libpq client running the same three texts.
    bool FirstScreen()
    {
        Settings(true, true, true, true, "100");
        auto queries = RefreshQueries(AllProtocols(), 100);
        Copies copies;
        if (!BareLoop(fBare, queries, &copies))
            return false;
        Refresh();
        std::vector<double> window, bare;
        for (int i = 0; i < std::max(fRepeat, 5) * 3; ++i) {
            double t0 = NowMs();
            if (!BareLoop(fBare, queries, &copies))
                return false;
            bare.push_back(NowMs() - t0);
            window.push_back(Refresh());
        }
        fTable.Add({"6 first screen: Refresh, all four boxes, Last 100 (vs bare libpq)", Median(window), Median(bare),
                    "ms", 1.25});
        return true;
    }

    // One column of the scale table, for the database as it is (`count` alerts): for each of
    // three settings, the server's time for each of the three statements and the whole Refresh
    // (medians), appended to `out` as CSV rows (alerts,settings,step,ms).
    bool Scale(const std::string& out, const std::string& count)
    {
        struct Setting {
            const char* name;
            alerts::ProtocolSet protocols;
            const char* rows;
        };
        const Setting settings[] = {{"TCP, Last 100", {true, false, false, false}, "100"},
                                    {"all four boxes, Last 100", AllProtocols(), "100"},
                                    {"all four boxes, Last 1000000", AllProtocols(), kBigLimit}};
        const char* steps[] = {"top detections query", "hourly query", "alert list query", "whole Refresh"};
        std::ofstream csv(out, std::ios::app);
        for (const Setting& setting : settings) {
            Settings(setting.protocols.tcp, setting.protocols.udp, setting.protocols.icmp, setting.protocols.raw,
                     setting.rows);
            auto queries = RefreshQueries(setting.protocols, std::atoi(setting.rows));
            Refresh(); // warm both up
            if (ServerTime(fBare, queries) < 0)
                return false;
            std::vector<double> times[4];
            for (int i = 0; i < fRepeat; ++i) {
                for (size_t q = 0; q < queries.size(); ++q) {
                    double t = ServerTime(fBare, queries[q]);
                    if (t < 0)
                        return false;
                    times[q].push_back(t);
                }
                times[3].push_back(Refresh());
            }
            for (int k = 0; k < 4; ++k) {
                std::fprintf(stderr, "scale %s alerts, %s, %s: %.3f ms\n", count.c_str(), setting.name, steps[k],
                             Median(times[k]));
                csv << count << ",\"" << setting.name << "\"," << steps[k] << "," << Median(times[k]) << "\n";
            }
        }
        csv.flush();
        if (!csv) {
            std::fprintf(stderr, "bench_window: cannot write %s\n", out.c_str());
            return false;
        }
        return true;
    }

    // Adds `count` TCP alerts of sensor 1 after its highest event number, stamped now, as one
    // transaction of another client.
    bool AddAlerts(int count)
    {
        PGresult* r = PQexec(fBare, "SELECT coalesce(max(cid), 0) FROM event WHERE sid = 1");
        const std::string from = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        if (from.empty())
            return false;
        const std::string range = "generate_series(" + from + " + 1, " + from + " + " + std::to_string(count) + ") g";
        const std::string sql =
            "BEGIN;"
            "INSERT INTO event (sid, cid, signature, timestamp) SELECT 1, g, (SELECT min(sig_id) FROM signature), "
            "now() FROM " +
            range +
            ";"
            "INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_proto) SELECT 1, g, 3232235777 + g % 50, 167772161, 6 "
            "FROM " +
            range +
            ";"
            "INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_flags) SELECT 1, g, 1024 + g % 60000, 80, 2 "
            "FROM " +
            range + "; COMMIT";
        r = PQexec(fBare, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "bench_window: %s", PQerrorMessage(fBare));
        PQclear(r);
        return ok;
    }

    // The server's planning and execution time of a statement, as EXPLAIN ANALYZE gives them.
    double ExplainedMs(const std::string& query)
    {
        PGresult* r = PQexec(fBare, ("EXPLAIN (ANALYZE, FORMAT JSON) " + query).c_str());
        double total = -1;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            const std::string plan = PQgetvalue(r, 0, 0);
            total = 0;
            for (const char* key : {"\"Planning Time\": ", "\"Execution Time\": "}) {
                size_t at = plan.find(key);
                if (at != std::string::npos)
                    total += std::atof(plan.c_str() + at + std::strlen(key));
            }
        }
        PQclear(r);
        return total;
    }

    // Refresh after the first, with 2,000 new alerts each time, at Last 100 and 1,000,000, against
    // the bare client running the three statements of a full load; a Live check with nothing new;
    // the time from a commit to its alerts in the list with Live on. Adds rows to the database: it
    // runs last.
    bool Live(const std::string& alerts)
    {
        const int turns = std::max(fRepeat, 3);
        const std::string at = alerts.empty() ? "" : " at " + alerts + " alerts";
        for (const char* limit : {"100", kBigLimit}) {
            Settings(true, true, true, true, limit);
            const auto queries = RefreshQueries(AllProtocols(), std::atoi(limit));
            Refresh(); // the first: a full load
            std::vector<double> step, bare;
            Copies copies;
            for (int i = 0; i < turns; ++i) {
                if (!AddAlerts(2000))
                    return false;
                step.push_back(Refresh(false));
                double t0 = NowMs();
                if (!BareLoop(fBare, queries, &copies))
                    return false;
                bare.push_back(NowMs() - t0);
                copies = {};
            }
            const std::string name = std::string("7 Refresh after the first") + at +
                                     ", 2,000 new alerts, all four boxes, Last " + limit;
            fTable.Add({name + " (vs the bare client's full three statements)", Median(step), Median(bare), "ms", 0});
            fTable.Add({name + ", goal 100 ms (no baseline)", Median(step), 0, "ms", 100});
        }
        // A check that finds nothing: its two statements on the server.
        std::vector<double> check;
        for (int i = 0; i < std::max(fRepeat, 5); ++i) {
            double a = ExplainedMs(alerts::sensorMarksQuery()), b = ExplainedMs(alerts::tableMarksQuery());
            if (a < 0 || b < 0)
                return false;
            check.push_back(a + b);
        }
        fTable.Add(
            {"7 a Live check with nothing new" + at + ": the server's time, planning and execution (no baseline)",
             Median(check), 0, "ms", 1});
        // With Live on: from the commit of new alerts to their first row in the list.
        Settings(true, true, true, true, "100");
        Refresh();
        RunLocked(fForm, [&] { fForm->mLiveInvoked(); });
        std::vector<double> shown;
        for (int i = 0; i < turns; ++i) {
            auto first = [&] {
                return RunLocked(fForm, [&] {
                    auto* item = dynamic_cast<CLVEasyItem*>(fForm->clvAlerts->ItemAt(0));
                    return item != nullptr ? std::string(item->GetColumnContentText(7)) : std::string();
                });
            };
            const std::string before = first();
            if (!AddAlerts(10))
                return false;
            const double t0 = NowMs();
            while (first() == before && NowMs() - t0 < 10000)
                usleep(2000);
            WaitIdle(fForm);
            shown.push_back(NowMs() - t0);
        }
        RunLocked(fForm, [&] { fForm->mLiveInvoked(); });
        fTable.Add({"7 Live" + at + ": a commit to its alerts in the list, goal 2.5 s (no baseline)", Median(shown), 0,
                    "ms", 2500});
        return true;
    }

    bool Jit()
    {
        auto query = *alerts::alertListQuery(AllProtocols(), 1000000);
        PGconn* off = ConnectBare("-c jit=off");
        if (off == nullptr)
            return false;
        std::vector<double> on, without;
        for (int i = 0; i < fRepeat; ++i)
            for (PGconn* c : {fBare, off}) {
                double t0 = NowMs();
                PGresult* r = PQexec(c, query.c_str());
                double t = NowMs() - t0;
                bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
                PQclear(r);
                if (!ok) {
                    std::fprintf(stderr, "bench_window: %s", PQerrorMessage(c));
                    PQfinish(off);
                    return false;
                }
                (c == off ? without : on).push_back(t);
            }
        PQfinish(off);
        fTable.Add({"jit=off: alert list, all four, Last 1000000 (vs jit on)", Median(without), Median(on), "ms", 0});
        return true;
    }

    bool Frame();

    // A click on a column's header of the alert list holding the rows of a real Refresh, until
    // the window has drawn, against ranking the column's distinct texts plainly (a hash map,
    // std::sort with the same comparison) and counting-sorting the rows, in the same run.
    bool SortClicks()
    {
        ColumnListView* list = fForm->clvAlerts;
        const char* names[] = {"Description", "Source", "Date/Time"};
        const int columns[] = {1, 3, 7};
        for (int k = 0; k < 3; ++k) {
            const int column = columns[k];
            std::vector<std::string> texts = RunLocked(fForm, [&] {
                std::vector<std::string> out;
                out.reserve(size_t(list->CountItems()));
                for (int32 i = 0; i < list->CountItems(); ++i)
                    out.emplace_back(static_cast<CLVEasyItem*>(list->ItemAt(i))->ColumnText(column));
                return out;
            });
            double t0 = NowMs();
            std::unordered_map<std::string_view, uint32_t> ids;
            std::vector<std::string_view> distinct;
            std::vector<uint32_t> id(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                auto [it, fresh] = ids.try_emplace(texts[i], uint32_t(distinct.size()));
                if (fresh)
                    distinct.push_back(texts[i]);
                id[i] = it->second;
            }
            std::vector<uint32_t> byText(distinct.size());
            for (size_t i = 0; i < byText.size(); ++i)
                byText[i] = uint32_t(i);
            std::sort(byText.begin(), byText.end(),
                      [&](uint32_t a, uint32_t b) { return CLVEasyItem::CompareTexts(distinct[a], distinct[b]) < 0; });
            std::vector<uint32_t> rank(distinct.size()), start(distinct.size() + 1, 0), sorted(texts.size());
            for (size_t i = 0; i < byText.size(); ++i)
                rank[byText[i]] = uint32_t(i);
            for (uint32_t d : id)
                ++start[rank[d] + 1];
            for (size_t i = 1; i < start.size(); ++i)
                start[i] += start[i - 1];
            for (size_t i = 0; i < id.size(); ++i)
                sorted[start[rank[id[i]]]++] = uint32_t(i);
            const double baseline = NowMs() - t0;

            // The click: on the header when the column is in sight, else as the header's click does.
            BPoint where = RunLocked(fForm, [&] {
                CLVHeaderView* header = list->HeaderView();
                BPoint p(list->ColumnLeft(column) + 6, 4);
                return header->Bounds().Contains(p) ? header->ConvertToWindow(p) : BPoint(-1, -1);
            });
            t0 = NowMs();
            if (where.x >= 0)
                Click(fForm, where);
            else
                RunLocked(fForm, [&] { list->ToggleSortKey(column); });
            WaitIdle(fForm);
            const double click = NowMs() - t0;
            const bool sortedBy = RunLocked(fForm, [&] { return list->SortKey() == column; });
            if (!sortedBy || sorted.size() != size_t(AlertRows())) {
                std::fprintf(stderr, "bench_window: the click did not sort by %s\n", names[k]);
                return false;
            }
            fTable.Add({std::string("5 header click on ") + std::to_string(sorted.size()) + " alert rows: " + names[k] +
                            " (vs ranking and counting plainly)",
                        click, baseline, "ms", 0});
            fTable.Add(
                {std::string("5 header click on ") + names[k] + ", goal 250 ms (no baseline)", click, 0, "ms", 250});
        }
        RunLocked(fForm, [&] { list->SetSortKey(-1); });
        return true;
    }

private:
    bench::Table fTable;
    int fRepeat;
    const char* fSelf;
    std::string fSnapshots;
    TForm1* fForm = nullptr;
    PGconn* fBare = nullptr;
};

// --- the frame ----------------------------------------------------------------------------

// A text and where the window draws it (its baseline's start, window coordinates).
struct PlacedText {
    std::string text;
    double x, y;
};

// The texts that the views of the window show, placed roughly where they appear:
// labels and texts of the controls, bars and boxes, the menu titles, the column titles
// and the cells of the rows in view.
void CollectTexts(BView* view, std::vector<PlacedText>* out)
{
    BRect f = view->ConvertToWindow(view->Bounds());
    auto add = [&](const char* text, double dx, double dy) {
        if (text != nullptr && *text != '\0')
            out->push_back({text, f.left + dx, f.top + dy});
    };
    if (auto* list = dynamic_cast<ColumnListView*>(view)) {
        float x = 0;
        std::vector<float> columnX;
        for (int32 c = 0; c < list->CountColumns(); ++c) {
            columnX.push_back(x);
            x += list->ColumnAt(c)->Width();
        }
        for (int32 c = 0; c < list->CountColumns(); ++c)
            out->push_back({list->ColumnAt(c)->GetLabel(), f.left + columnX[size_t(c)] + 4, f.top - 5});
        for (int32 i = 0; i < list->CountItems(); ++i) {
            double y = f.top + 14 + i * 20;
            if (y > f.bottom + 14)
                break;
            if (auto* item = dynamic_cast<CLVEasyItem*>(list->ItemAt(i)))
                for (int32 c = 0; c < list->CountColumns(); ++c)
                    add(item->GetColumnContentText(c), columnX[size_t(c)] + 4, 14 + i * 20);
        }
    } else if (auto* bar = dynamic_cast<BStatusBar*>(view)) {
        add(bar->Label(), 2, 12);
        add(bar->Text(), 40, 12);
        add(bar->TrailingText(), f.Width() - 40, 12);
        add(bar->TrailingLabel(), f.Width() - 20, 12);
    } else if (auto* box = dynamic_cast<BBox*>(view)) {
        add(box->Label(), 8, 10);
    } else if (auto* textControl = dynamic_cast<BTextControl*>(view)) {
        add(textControl->Label(), 2, 14); // its text is its text view's, a child
    } else if (auto* control = dynamic_cast<BControl*>(view)) {
        add(control->Label(), 20, 16);
    } else if (auto* text = dynamic_cast<BTextView*>(view)) {
        add(text->Text(), 4, 16);
    } else if (auto* menu = dynamic_cast<BMenuBar*>(view)) {
        for (int32 i = 0; i < menu->CountItems(); ++i)
            add(menu->ItemAt(i)->Label(), 8 + i * 50, 14);
    }
    for (int32 i = 0; i < view->CountChildren(); ++i)
        CollectTexts(view->ChildAt(i), out);
}

// One bare frame: the window's size, its grey, the texts from layouts made beforehand.
double BareFrame(cairo_surface_t* surface, const std::vector<PlacedText>& texts,
                 const std::vector<PangoLayout*>& layouts)
{
    double t0 = NowMs();
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        cairo_move_to(cr, texts[i].x, texts[i].y - pango_layout_get_baseline(layouts[i]) / PANGO_SCALE);
        pango_cairo_show_layout(cr, layouts[i]);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return NowMs() - t0;
}

bool Bench::Frame()
{
    Settings(true, false, false, false, "25");
    Refresh();
    struct Shown {
        int32 alerts, top;
        std::vector<PlacedText> texts;
        BRect bounds;
    };
    Shown shown = RunLocked(fForm, [&] {
        Shown s{fForm->clvAlerts->CountItems(), fForm->clvTop->CountItems(), {}, fForm->Bounds()};
        for (int32 i = 0; i < fForm->CountChildren(); ++i)
            CollectTexts(fForm->ChildAt(i), &s.texts);
        return s;
    });
    if (shown.alerts != 25 || shown.top != 25)
        std::fprintf(stderr, "bench_window: the frame shows %d alert rows and %d top rows, not 25 and 25\n",
                     shown.alerts, shown.top);

    // At the display's scale (BRISVANE_SCALE) the baseline draws the same at the same resolution.
    const double scale = DisplayScale();
    int width = int(shown.bounds.Width()) + 1, height = int(shown.bounds.Height()) + 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale + 0.5),
                                                          int(height * scale + 0.5));
    cairo_surface_set_device_scale(surface, scale, scale);
    std::vector<PangoLayout*> layouts;
    {
        cairo_t* cr = cairo_create(surface);
        PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans,DejaVu Sans");
        pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
        for (const PlacedText& t : shown.texts) {
            PangoLayout* l = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(l, desc);
            pango_layout_set_text(l, t.text.data(), int(t.text.size()));
            layouts.push_back(l);
        }
        pango_font_description_free(desc);
        cairo_destroy(cr);
    }

    // A full redraw: every view of the window invalidated, drawn and the frame handed over.
    auto redraw = [&] {
        double t0 = NowMs();
        RunLocked(fForm, [&] {
            for (int32 i = 0; i < fForm->CountChildren(); ++i)
                fForm->ChildAt(i)->Invalidate();
        });
        WaitIdle(fForm);
        return NowMs() - t0;
    };
    for (int i = 0; i < 10; ++i) {
        BareFrame(surface, shown.texts, layouts);
        redraw();
    }
    // Drawing alone: the same, drawn at once in the window's thread, without handing the frame over.
    auto draw = [&] {
        return RunLocked(fForm, [&] {
            double t0 = NowMs();
            for (int32 i = 0; i < fForm->CountChildren(); ++i)
                fForm->ChildAt(i)->Invalidate();
            fForm->UpdateIfNeeded();
            return NowMs() - t0;
        });
    };
    std::vector<double> bare, window, drawing;
    for (int i = 0; i < 200; ++i) {
        bare.push_back(BareFrame(surface, shown.texts, layouts));
        window.push_back(redraw());
        drawing.push_back(draw());
    }
    // --snapshot DIR: the window's frame and the baseline's, to look at.
    if (!fSnapshots.empty()) {
        Snapshot(fForm, (fSnapshots + "/frame-window.png").c_str());
        cairo_surface_write_to_png(surface, (fSnapshots + "/frame-baseline.png").c_str());
    }
    char at[32] = "";
    if (scale != 1)
        std::snprintf(at, sizeof at, ", scale %g", scale);
    fTable.Add({"4 frame, main window, 25 + 25 rows, 5 bars (" + std::to_string(shown.texts.size()) +
                    " texts; vs cairo+pango" + at + ")",
                Median(window), Median(bare), "ms", 1.5});
    fTable.Add({std::string("4 the same, drawing only (no goal: without handing the frame over") + at + ")",
                Median(drawing), Median(bare), "ms", 0});
    for (PangoLayout* l : layouts)
        g_object_unref(l);
    cairo_surface_destroy(surface);
    return shown.alerts > 0 && shown.top > 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string csv, only, snapshots, scaleOut, alertCount;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bare-peak")
            return BarePeakMain();
        if (a == "--psql-peak")
            return PsqlPeakMain();
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--snapshot" && i + 1 < argc)
            snapshots = argv[++i];
        else if (a == "--scale-csv" && i + 1 < argc)
            scaleOut = argv[++i];
        else if (a == "--alerts" && i + 1 < argc)
            alertCount = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: bench_window [--csv FILE] [--repeat N] [--only refresh|first|big|frame|jit|live] "
                         "[--snapshot DIR]\n"
                         "       bench_window --only scale --scale-csv FILE --alerts N [--repeat N]\n");
            return 2;
        }
    }
    if (only == "scale" && (scaleOut.empty() || alertCount.empty())) {
        std::fprintf(stderr, "bench_window: --only scale needs --scale-csv FILE and --alerts N\n");
        return 2;
    }
    // The window's trace lines go nowhere; the figures go to standard error.
    int null = open("/dev/null", O_WRONLY);
    std::fflush(stdout);
    dup2(null, 1);
    close(null);

    TestApp app("application/x-vnd.brisvane-bench-window");
    Bench b(csv, repeat, argv[0], snapshots);
    if (!b.Start())
        return 1;
    auto wanted = [&](const char* f) { return only.empty() || only == f; };
    bool ok = true;
    if (wanted("refresh"))
        ok = b.DefaultRefresh() && ok;
    if (wanted("first"))
        ok = b.FirstScreen() && ok;
    if (wanted("frame"))
        ok = b.Frame() && ok;
    if (wanted("big"))
        ok = b.BigRefresh() && ok;
    if (wanted("jit"))
        ok = b.Jit() && ok;
    if (wanted("live")) // last: it adds alerts
        ok = b.Live(alertCount) && ok;
    if (only == "scale") // only when asked: it measures the database as it is
        ok = b.Scale(scaleOut, alertCount) && ok;
    b.Stop();
    return ok ? 0 : 1;
}
