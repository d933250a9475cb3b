// The process's CPU clock read straight from the kernel, for checking the
// figures of the system's own timers against it. Nothing here sleeps or
// depends on the machine's speed: work is measured in CPU time used.
#ifndef TESTS_UNIT_CPU_CLOCK_H
#define TESTS_UNIT_CPU_CLOCK_H

#include <sys/resource.h>

#include <cstdint>

namespace cpuclock {

inline int64_t micros(const timeval& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
}

// User time of the process, in microseconds.
inline int64_t user_us() {
  rusage self;
  getrusage(RUSAGE_SELF, &self);
  return micros(self.ru_utime);
}

// User plus system time of the process, in microseconds.
inline int64_t total_us() {
  rusage self;
  getrusage(RUSAGE_SELF, &self);
  return micros(self.ru_utime) + micros(self.ru_stime);
}

// Spins until the process has used at least `us` more microseconds of user
// time. The loop ends on the CPU clock, so it is as long on a fast machine
// as on a slow one.
inline void burn_user_us(int64_t us) {
  const int64_t until = user_us() + us;
  volatile uint64_t sink = 0;
  while (user_us() < until) {
    for (int i = 0; i < 10000; ++i) sink = sink * 6364136223846793005ULL + 1;
  }
}

}  // namespace cpuclock

#endif
