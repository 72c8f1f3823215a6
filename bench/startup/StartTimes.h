// The times a child of the start-up benchmark reports to it.
#pragma once

#include <chrono>

namespace bench {

// When the child reached main, had built its window, and saw the first frame; steady
// clock, which parent and child share.
struct Times {
    double main = 0, built = 0, frame = 0;
};

inline double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace bench
