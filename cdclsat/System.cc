/*
 * Measures the process's CPU time and memory, limits both on request and routes termination
 * signals to one handler. On Linux the memory figures are parsed from /proc, with 0 standing for a
 * figure that could not be read; on other platforms they are a constant 0. The two limit functions
 * change only the soft limit, so the hard limit stays as inherited.
 */
#include "cdclsat/System.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#if defined(__linux__) && defined(__i386__)
#include <fpu_control.h>
#endif

namespace Cdcl {

double cpuTime() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1000000;
}

#if defined(__linux__)

// Memory figures come from the kernel's own accounting in /proc, on 32-bit
// and 64-bit Linux alike.
static unsigned long long memReadStat(int field) {
  char name[256];
  snprintf(name, sizeof name, "/proc/%d/statm", int(getpid()));
  FILE* in = fopen(name, "rb");
  if (in == nullptr) return 0;
  unsigned long long value = 0;
  // Reads field + 1 numbers and keeps the last, so memReadStat(0) returns the first one, the total
  // program size in pages.
  for (; field >= 0; field--)
    if (fscanf(in, "%llu", &value) != 1) {
      // Unreadable figures read as none: a statistic is no reason to stop.
      value = 0;
      break;
    }
  fclose(in);
  return value;
}

static unsigned long long memReadPeak() {
  char name[256];
  snprintf(name, sizeof name, "/proc/%d/status", int(getpid()));
  FILE* in = fopen(name, "rb");
  if (in == nullptr) return 0;
  unsigned long long peakKb = 0;
  char line[256];
  while (fgets(line, sizeof line, in) != nullptr)
    if (sscanf(line, "VmPeak: %llu kB", &peakKb) == 1) break;
  fclose(in);
  return peakKb;
}

double memUsed() {
  return double(memReadStat(0)) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double memUsedPeak(bool strictlyPeak) {
  double peak = double(memReadPeak()) / 1024.0;
  // A peak of 0 means no VmPeak figure was found; unless the caller insists on a true peak, the
  // current size stands in for it.
  return peak == 0 && !strictlyPeak ? memUsed() : peak;
}

#else

double memUsed() {
  return 0;
}
double memUsedPeak(bool) {
  return 0;
}

#endif

void limitMemory(uint64_t maxMemMb) {
  if (maxMemMb == 0) return;
  rlimit rl;
  getrlimit(RLIMIT_AS, &rl);
  rlim_t newMem = rlim_t(maxMemMb) * 1024 * 1024;
  // A soft limit may not exceed the hard one, so a request at or above a finite hard limit changes
  // nothing.
  if (rl.rlim_max == RLIM_INFINITY || newMem < rl.rlim_max) {
    rl.rlim_cur = newMem;
    if (setrlimit(RLIMIT_AS, &rl) == -1)
      printf("WARNING! Could not set resource limit: Virtual memory.\n");
  }
}

void limitTime(uint32_t maxCpuTime) {
  if (maxCpuTime == 0) return;
  rlimit rl;
  getrlimit(RLIMIT_CPU, &rl);
  if (rl.rlim_max == RLIM_INFINITY || rlim_t(maxCpuTime) < rl.rlim_max) {
    rl.rlim_cur = maxCpuTime;
    if (setrlimit(RLIMIT_CPU, &rl) == -1)
      printf("WARNING! Could not set resource limit: CPU-time.\n");
  }
}

void sigTerm(void handler(int)) {
  signal(SIGINT, handler);
  signal(SIGTERM, handler);
#ifdef SIGXCPU
  // The kernel sends SIGXCPU when the soft CPU limit is reached, so running out of the time set by
  // limitTime ends up in the same handler.
  signal(SIGXCPU, handler);
#endif
}

void setX86FPUPrecision() {
#if defined(__linux__) && defined(__i386__)
  // The x87 unit computes in extended precision by default, which makes
  // activity arithmetic differ from 64-bit builds.
  fpu_control_t oldcw, newcw;
  _FPU_GETCW(oldcw);
  newcw = (oldcw & ~_FPU_EXTENDED) | _FPU_DOUBLE;
  _FPU_SETCW(newcw);
  printf("WARNING: for repeatability, setting FPU to use double precision\n");
#endif
}

}  // namespace Cdcl
