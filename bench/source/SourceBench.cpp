// The Source window's data for the most frequent source on the bench's alerts: its three
// statements run as the main window runs them for the window (AnalystRequest::Run on the
// session); the window takes the rows as they came.
// The goal: within half a second.
//
// Usage: bench_source [--csv FILE] [--repeat N]   (the server from libpq's environment)
#include "AnalystRequest.h"
#include "BenchCommon.h"
#include "History.h"
#include "Session.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv)
{
    std::string csv;
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_source [--csv FILE] [--repeat N]\n");
            return 2;
        }
    }
    alerts::Session session;
    if (auto failure = session.open(nullptr, "snort")) {
        std::fprintf(stderr, "bench_source: %s", failure->error.c_str());
        return 1;
    }
    alerts::QueryOutcome top = session.run(
        std::string("SELECT ip_src & 4294967295, count(*) FROM iphdr GROUP BY 1 ORDER BY 2 DESC LIMIT 1"));
    auto* rows = std::get_if<alerts::Rows>(&top);
    if (rows == nullptr || rows->count() != 1) {
        std::fprintf(stderr, "bench_source: no source found\n");
        return 1;
    }
    const std::string param = rows->text(0, 0);
    const std::string count = rows->text(0, 1);

    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const alerts::Subject subject{alerts::Subject::Kind::SourceAddress, {param}};
        AnalystRequest request(alerts::historyStatements(subject, alerts::addressTallies(alerts::Role::Source)),
                               BMessenger());
        const double start = bench::NowMs();
        request.Run(session);
        AnalystAnswer answer = request.TakeAnswer();
        times.push_back(bench::NowMs() - start);
        if (answer.failure) {
            std::fprintf(stderr, "bench_source: %s\n", answer.failure->message.c_str());
            return 1;
        }
    }
    bench::Table table(csv);
    table.Add({"Source window data, most frequent source (" + count + " alerts), median", bench::Median(times), 0, "ms",
               500});
    return 0;
}
