// Adds the CPU time of a scope to a counter on every way out, exceptions
// included.
#ifndef SMTSOLVER_NA_CPUTIMER_H
#define SMTSOLVER_NA_CPUTIMER_H

#include "smtsolver/foundation/System.h"

namespace brox::na {

class CpuTimer {
 public:
  explicit CpuTimer(double& total) : total(total), start(get_cpu_time_sec()) {}
  ~CpuTimer() { total += get_cpu_time_sec() - start; }
  CpuTimer(const CpuTimer&) = delete;
  CpuTimer& operator=(const CpuTimer&) = delete;

 private:
  double& total;
  double start;
};

}  // namespace brox::na

#endif
