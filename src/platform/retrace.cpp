// A steady 70 Hz "retrace" on the monotonic clock.  Deadlines are absolute
// and counted from an anchor (anchor + n periods, computed exactly in
// nanoseconds), so rounding never accumulates into drift.  A caller that
// comes back more than one period late is re-anchored to the present
// instead of being handed a burst of catch-up frames.
#include "retrace.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

const int64_t ns_per_s = 1000000000;
const int64_t rate_hz = 70;
const int64_t period_ns = ns_per_s / rate_hz;   // 14285714, for the lateness test only

bool anchored = false;
int64_t anchor_ns;   // time of retrace 0
int64_t retraces;    // retraces since the anchor

int64_t now_ns()
{
   timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return int64_t(ts.tv_sec) * ns_per_s + ts.tv_nsec;
}

int64_t retrace_time(int64_t n)
{
   // Whole seconds and the remainder apart, so the product stays small.
   return anchor_ns + n / rate_hz * ns_per_s + n % rate_hz * ns_per_s / rate_hz;
}

}   // namespace

void wait_retrace()
{
   int64_t now = now_ns();
   if (!anchored) {
      anchored = true;
      anchor_ns = now;
      retraces = 0;
   }
   int64_t deadline = retrace_time(retraces + 1);
   if (now - deadline > period_ns) {
      // A stall (a stopped process, a slow frame): this retrace is now.
      anchor_ns = now;
      retraces = 0;
      return;
   }
   retraces++;
   timespec ts;
   ts.tv_sec = time_t(deadline / ns_per_s);
   ts.tv_nsec = long(deadline % ns_per_s);
   while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
   }
}
