/*
 * Accumulates CPU time over start/stop intervals, with the start field doubling as the running
 * flag. Starting records the clock and counts a lap; stopping adds the elapsed interval to the
 * total and marks the timer stopped. Queries add the open interval on the fly, so they leave the
 * timer undisturbed.
 */
#include "korvu/core/utils/TimerBench.h"

#include "korvu/core/utils/util.h"

struct TimerBench_TAG {
  int64_t start;  // -1 while stopped
  int64_t total;  // milliseconds
  int64_t laps;
  char* name;
};

static int64_t timer_bench_now() {
  return static_cast<int64_t>(util_cpu_time());
}

TimerBench_ptr TimerBench_create(const char* name) {
  TimerBench_ptr self = ALLOC(TimerBench_TAG, 1);
  self->start = -1;
  self->total = 0;
  self->laps = 0;
  self->name = util_strsav(name);
  return self;
}

void TimerBench_destroy(TimerBench_ptr self) {
  MMfree(self->name);
  MMfree(self);
}

// Laps are counted here and not at stop, so an unfinished interval is already included.
int64_t TimerBench_start(TimerBench_ptr self) {
  self->start = timer_bench_now();
  self->laps += 1;
  return self->start;
}

int64_t TimerBench_stop(TimerBench_ptr self) {
  const int64_t interval = timer_bench_now() - self->start;
  self->total += interval;
  self->start = -1;
  return interval;
}

// Laps become 0 even when the timer keeps running; the continuing interval is not counted as a
// lap.
int64_t TimerBench_reset(TimerBench_ptr self) {
  const int64_t now = timer_bench_now();
  self->total = 0;
  self->laps = 0;
  if (TimerBench_is_running(self)) self->start = now;
  return now;
}

bool TimerBench_is_running(const TimerBench_ptr self) {
  return self->start != -1;
}

// With total 30, start 100 and the clock at 120, the result is 50.
int64_t TimerBench_get_time(const TimerBench_ptr self) {
  if (!TimerBench_is_running(self)) return self->total;
  return self->total + (timer_bench_now() - self->start);
}

int64_t TimerBench_get_laps(const TimerBench_ptr self) {
  return self->laps;
}

void TimerBench_print(const TimerBench_ptr self, FILE* file, const char* message) {
  const long time = static_cast<long>(TimerBench_get_time(self));
  if (message != nullptr)
    fprintf(file, "TIMER %s # %s # %ld # ", self->name, message, time);
  else
    fprintf(file, "TIMER %s # # %ld # ", self->name, time);
  fprintf(file, "%ld laps # ", static_cast<long>(self->laps));
  fprintf(file, TimerBench_is_running(self) ? "Running\n" : "Stopped\n");
}
