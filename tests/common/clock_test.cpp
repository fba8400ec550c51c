#include "common/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, MonotonicTimeCanBeFixedAndStepped) {
  vdl::clock_set_monotonic_us(1000000);
  EXPECT_EQ(vdl::clock_monotonic_us(), 1000000);
  vdl::clock_step_monotonic_us(699999);
  EXPECT_EQ(vdl::clock_monotonic_us(), 1699999);
  vdl::clock_set_monotonic_us(-1);
  // Back on the real clock: it moves, and stepping does not touch it.
  int64_t a = vdl::clock_monotonic_us();
  vdl::clock_step_monotonic_us(-a);
  g_usleep(2000);
  int64_t b = vdl::clock_monotonic_us();
  EXPECT_GT(a, 0);
  EXPECT_GE(b - a, 2000);
}

}  // namespace
