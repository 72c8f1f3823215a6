// What the window benchmarks share: a clock, medians, the process's memory
// figures and the rows of the result table.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when missing.
inline long long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(prefix))
            return std::stoll(line.substr(prefix.size())) * 1024; // the kernel writes kB
    return 0;
}

inline long long ResidentBytes() { return StatusBytes("VmRSS"); }
inline long long PeakResidentBytes() { return StatusBytes("VmHWM"); }

// Starts a new peak: the kernel sets the high-water mark back to the current
// resident size.
inline bool ResetPeak()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return bool(refs);
}

// One row of the table: a figure, its value and baseline in the same unit,
// and the goal the ratio value / baseline must not exceed (0: none). A figure
// without a baseline (baseline 0) is held to its goal by its value.
struct Figure {
    std::string name;
    double value;
    double baseline;
    std::string unit;
    double goal;
};

// Rows are written as CSV (figure,value,baseline,unit,ratio,goal,met) to the
// file named by the caller, appended, and shown on standard error as they come.
class Table {
public:
    explicit Table(std::string path) : fPath(std::move(path)) {}

    void Add(const Figure& f)
    {
        bool ratioFigure = f.baseline > 0;
        double measure = ratioFigure ? f.value / f.baseline : f.value;
        const char* met = f.goal <= 0 ? "" : (measure <= f.goal ? "yes" : "no");
        std::fprintf(stderr, "%-58s %12.3f %12.3f %-5s %7.3f %6g %s\n", f.name.c_str(), f.value, f.baseline,
                     f.unit.c_str(), ratioFigure ? measure : 0.0, f.goal, met);
        if (fPath.empty())
            return;
        std::ofstream out(fPath, std::ios::app);
        char line[512];
        std::snprintf(line, sizeof line, "\"%s\",%.3f,%s,%s,%s,%s,%s\n", f.name.c_str(), f.value,
                      ratioFigure ? Fixed(f.baseline).c_str() : "", f.unit.c_str(),
                      ratioFigure ? Fixed(measure).c_str() : "", f.goal > 0 ? Short(f.goal).c_str() : "", met);
        out << line;
    }

private:
    static std::string Fixed(double v)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%.3f", v);
        return b;
    }
    static std::string Short(double v)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }

private:
    std::string fPath;
};

} // namespace bench
