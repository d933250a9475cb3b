// Named CPU-time stopwatches: a total in milliseconds over any number of
// start/stop intervals, and the number of starts.
#ifndef KORVU_CORE_UTILS_TIMER_BENCH_H
#define KORVU_CORE_UTILS_TIMER_BENCH_H

#include <cstdint>
#include <cstdio>

typedef struct TimerBench_TAG* TimerBench_ptr;

#define TIMER_BENCH(x) (reinterpret_cast<TimerBench_ptr>(x))

TimerBench_ptr TimerBench_create(const char* name);
void TimerBench_destroy(TimerBench_ptr self);

// A running timer restarts its interval: the time since its last start is
// not counted. Returns the start time.
int64_t TimerBench_start(TimerBench_ptr self);
// The timer must be running; returns the interval just added.
int64_t TimerBench_stop(TimerBench_ptr self);
// Total and laps to 0; a running timer starts a new interval now.
int64_t TimerBench_reset(TimerBench_ptr self);
bool TimerBench_is_running(const TimerBench_ptr self);
int64_t TimerBench_get_time(const TimerBench_ptr self);
int64_t TimerBench_get_laps(const TimerBench_ptr self);
void TimerBench_print(const TimerBench_ptr self, FILE* file, const char* message);

#endif
