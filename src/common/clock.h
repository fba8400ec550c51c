// The program's one source of "now". Tests fix it; everything that needs the
// current date or time asks here.
#pragma once

#include <glib.h>

#include <cstdint>

namespace vdl {

// Current local time (new reference, caller unrefs).
GDateTime* clock_now_local();
// Microseconds since the epoch, real time.
int64_t clock_real_time_us();
// Fixes the clock at the given local time (a reference is taken); nullptr
// returns to the real clock.
void clock_set_fixed(GDateTime* when);
// While set, clock_now_local() returns nullptr, as when the local time cannot
// be obtained (tests of that failure).
void clock_set_local_unavailable(bool unavailable);

// Monotonic time in microseconds (g_get_monotonic_time), for measuring how
// long ago something happened.
int64_t clock_monotonic_us();
// Fixes the monotonic clock at `us` (tests); a negative value returns to the
// real clock.
void clock_set_monotonic_us(int64_t us);
// Moves a fixed monotonic clock on by `delta_us`; nothing on the real clock.
void clock_step_monotonic_us(int64_t delta_us);

}  // namespace vdl
