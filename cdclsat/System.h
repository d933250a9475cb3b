// Process-level resource utilities of the SAT solver package.
#ifndef CDCLSAT_SYSTEM_H
#define CDCLSAT_SYSTEM_H

#include <cstdint>

namespace Cdcl {

double cpuTime();                               // user CPU time of the process, seconds
double memUsed();                               // current memory in MiB
double memUsedPeak(bool strictlyPeak = false);  // peak memory in MiB
void limitMemory(uint64_t maxMemMb);            // 0 means no limit
void limitTime(uint32_t maxCpuTime);            // 0 means no limit
void sigTerm(void handler(int));
void setX86FPUPrecision();

}  // namespace Cdcl

#endif
