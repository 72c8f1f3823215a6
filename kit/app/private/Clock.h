// Kit-internal: the clock of the kit's own delays (the tooltip's rest time). It is system_time() until a
// test makes it manual; from then on it stands still and moves only by AdvanceClock, so that a test
// drives the delays without waiting on real time.
#pragma once

#include <SupportDefs.h>

namespace kit {

bigtime_t Now();
bool ClockIsManual();
// Manual from now on, starting at the current time (false goes back to system_time()).
void SetManualClock(bool manual);
void AdvanceClock(bigtime_t microseconds);

} // namespace kit
