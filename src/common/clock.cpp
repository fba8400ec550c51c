/*
 * Reports wall-clock and monotonic time from the system unless a fixed value has been set; the two
 * clocks are fixed separately, through state shared by the whole process.
 */
#include "common/clock.h"

namespace vdl {
namespace {
GDateTime* g_fixed = nullptr;
// A negative value means not fixed, so 0 is a usable fixed time.
int64_t g_fixed_monotonic = -1;
bool g_local_unavailable = false;
}  // namespace

GDateTime* clock_now_local() {
  // Tested first, so it wins even over a fixed time.
  if (g_local_unavailable) return nullptr;
  if (g_fixed) return g_date_time_to_local(g_fixed);
  return g_date_time_new_now_local();
}

int64_t clock_real_time_us() {
  if (g_fixed) return g_date_time_to_unix(g_fixed) * G_USEC_PER_SEC + g_date_time_get_microsecond(g_fixed);
  return g_get_real_time();
}

void clock_set_fixed(GDateTime* when) {
  if (g_fixed) g_date_time_unref(g_fixed);
  g_fixed = when ? g_date_time_ref(when) : nullptr;
}

void clock_set_local_unavailable(bool unavailable) { g_local_unavailable = unavailable; }

int64_t clock_monotonic_us() { return g_fixed_monotonic >= 0 ? g_fixed_monotonic : g_get_monotonic_time(); }

void clock_set_monotonic_us(int64_t us) { g_fixed_monotonic = us < 0 ? -1 : us; }

void clock_step_monotonic_us(int64_t delta_us) {
  if (g_fixed_monotonic >= 0) g_fixed_monotonic += delta_us;
}

}  // namespace vdl
