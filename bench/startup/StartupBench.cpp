// Start-up: from starting a process to the first frame of its window on the headless
// display, for the program's main window (bench_startup_app) against a program that
// only shows one plain window (bench_startup_plain), taking turns; medians.
//
// Usage: bench_startup [--csv FILE] [--repeat N]   (the children sit beside this program)
#include "../window/BenchCommon.h"
#include "StartTimes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One start: from just before the process is made to main, to the window built, to its
// first frame, in ms; total < 0 on failure.
struct Start {
    double total = -1, loading = 0, building = 0, drawing = 0;
};

// Starts the program, waits for its times on the pipe and for its end.
Start TimeToFirstFrame(const std::string& program)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    std::string fdSetting = "BRISVANE_BENCH_FD=" + std::to_string(pipeFds[1]);
    std::vector<std::string> env{fdSetting, "BRISVANE_DISPLAY=headless"};
    for (char** e = environ; *e != nullptr; ++e) {
        std::string s = *e;
        if (!s.starts_with("BRISVANE_BENCH_FD=") && !s.starts_with("BRISVANE_DISPLAY="))
            env.push_back(s);
    }
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    double t0 = bench::NowMs();
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "bench_startup: cannot start %s\n", program.c_str());
        return {};
    }
    bench::Times times;
    ssize_t n = read(pipeFds[0], &times, sizeof times);
    double t = bench::NowMs() - t0;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != ssize_t(sizeof times) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: %s did not draw its window\n", program.c_str());
        return {};
    }
    return {t, times.main - t0, times.built - times.main, times.frame - times.built};
}

} // namespace

int main(int argc, char** argv)
{
    std::string csv;
    int repeat = 15;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_startup [--csv FILE] [--repeat N]\n");
            return 2;
        }
    }
    std::string self = argv[0];
    std::string dir = self.find('/') == std::string::npos ? "." : self.substr(0, self.rfind('/'));
    std::string app = dir + "/bench_startup_app", plain = dir + "/bench_startup_plain";

    // One of each first, so that both start from a warm file cache.
    if (TimeToFirstFrame(app).total < 0 || TimeToFirstFrame(plain).total < 0)
        return 1;
    std::vector<Start> apps, plains;
    for (int i = 0; i < repeat; ++i) {
        Start a = TimeToFirstFrame(app), p = TimeToFirstFrame(plain);
        if (a.total < 0 || p.total < 0)
            return 1;
        apps.push_back(a);
        plains.push_back(p);
    }
    auto median = [](const std::vector<Start>& starts, double Start::*part) {
        std::vector<double> v;
        for (const Start& s : starts)
            v.push_back(s.*part);
        return bench::Median(v);
    };
    bench::Table table(csv);
    table.Add({"6 start-up to the main window's first frame (vs one plain window)", median(apps, &Start::total),
               median(plains, &Start::total), "ms", 2});
    // Where the time goes, without goals.
    table.Add({"6   of it: process start to main (loading the libraries)", median(apps, &Start::loading),
               median(plains, &Start::loading), "ms", 0});
    table.Add({"6   of it: building and showing the window", median(apps, &Start::building),
               median(plains, &Start::building), "ms", 0});
    table.Add({"6   of it: the first frame", median(apps, &Start::drawing), median(plains, &Start::drawing), "ms", 0});
    return 0;
}
