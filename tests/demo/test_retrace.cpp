// The retrace wait's pacing: a steady 70 Hz, and no burst after a stall.
#include "support.h"

#include "retrace.h"

#include <chrono>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

double seconds_since(clock_type::time_point t0)
{
   return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// 35 waits take half a second (the first may re-anchor and return at once).
TEST(retrace, paces_at_70_hz)
{
   wait_retrace();
   auto t0 = clock_type::now();
   for (int i = 0; i < 35; i++)
      wait_retrace();
   double s = seconds_since(t0);
   EXPECT_GT(s, 0.49);
   EXPECT_LT(s, 0.75);
}

// After a stall of several periods the next waits are paced again, not a
// burst of catch-up retraces.
TEST(retrace, no_burst_after_a_stall)
{
   wait_retrace();
   std::this_thread::sleep_for(100ms);   // seven periods
   auto t0 = clock_type::now();
   for (int i = 0; i < 5; i++)
      wait_retrace();
   EXPECT_GT(seconds_since(t0), 4 * 0.0142);
}

}   // namespace
