// Start-up: from starting a process to the first frame of its window on the headless
// display, for the program's main window (bench_startup_app) against a program that
// only shows one plain window (bench_startup_plain), taking turns; medians.
//
// Usage: bench_startup [--csv FILE] [--repeat N]   (the children sit beside this program)
#include "../window/BenchCommon.h"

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

// Starts the program, waits for its byte on the pipe and for its end; the time from
// just before the process is made to the byte, in ms; < 0 on failure.
double TimeToFirstFrame(const std::string& program)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    std::string fdSetting = "BRISVANE_BENCH_FD=" + std::to_string(pipeFds[1]);
    std::vector<std::string> env {fdSetting, "BRISVANE_DISPLAY=headless"};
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
        return -1;
    }
    char byte;
    ssize_t n = read(pipeFds[0], &byte, 1);
    double t = bench::NowMs() - t0;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: %s did not draw its window\n", program.c_str());
        return -1;
    }
    return t;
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
    if (TimeToFirstFrame(app) < 0 || TimeToFirstFrame(plain) < 0)
        return 1;
    std::vector<double> appTimes, plainTimes;
    for (int i = 0; i < repeat; ++i) {
        double a = TimeToFirstFrame(app), p = TimeToFirstFrame(plain);
        if (a < 0 || p < 0)
            return 1;
        appTimes.push_back(a);
        plainTimes.push_back(p);
    }
    bench::Table table(csv);
    table.Add({"6 start-up to the main window's first frame (vs one plain window)", bench::Median(appTimes),
               bench::Median(plainTimes), "ms", 2});
    return 0;
}
