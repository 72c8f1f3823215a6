// The children of the start-up benchmark: each shows its window on the headless
// display and, once the window's first frame has been handed over, writes its times
// (bench::Times) to the descriptor named by BRISVANE_BENCH_FD and ends at once.
#pragma once

#include "StartTimes.h"

#include <HeadlessDisplay.h>
#include <Window.h>

#include <cstdlib>
#include <unistd.h>

namespace bench {

// Waits for the window's first frame, reports the times and ends the process without
// tearing anything down (ending is not part of starting).
[[noreturn]] inline void ReportFirstFrame(BWindow* window, Times times)
{
    times.built = Now();
    bool drawn = kit::headless::WaitIdle(window) && kit::headless::FrameCount(window) > 0;
    times.frame = Now();
    const char* fd = std::getenv("BRISVANE_BENCH_FD");
    if (drawn && fd != nullptr)
        (void)!write(std::atoi(fd), &times, sizeof times);
    _exit(drawn ? 0 : 1);
}

} // namespace bench
