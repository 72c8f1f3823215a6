/*
 * Answers the time from system_time() or, in manual mode, from a counter that starts at the real
 * time and moves only through AdvanceClock.
 */
#include "Clock.h"

#include <atomic>

namespace kit {

namespace {
std::atomic<bool> gManual{false};
std::atomic<bigtime_t> gManualNow{0};
} // namespace

bigtime_t Now() { return gManual.load() ? gManualNow.load() : system_time(); }

bool ClockIsManual() { return gManual.load(); }

void SetManualClock(bool manual)
{
    if (manual)
        gManualNow.store(system_time());
    gManual.store(manual);
}

void AdvanceClock(bigtime_t microseconds) { gManualNow.fetch_add(microseconds); }

} // namespace kit
