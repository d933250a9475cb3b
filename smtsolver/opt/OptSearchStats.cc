/*
 * Splits one search's CPU time into phases, called in the order reset, search_start, search_is_sat
 * per model, search_end.
 */
#include "smtsolver/opt/OptSearchStats.h"

#include "smtsolver/foundation/System.h"

namespace brox::opt {

void OptSearchStats::reset(const DpllSolver* s) {
  *this = OptSearchStats();
  // Stored after the assignment, which nulls it.
  solver = s;
}

void OptSearchStats::search_start() {
  start = sample();
  start_time = get_cpu_time_sec();
}

void OptSearchStats::search_is_sat(bool first) {
  const double elapsed = get_cpu_time_sec() - start_time;
  if (first) {
    time_sat = elapsed;
  } else {
    // Overwritten by each later model: with models at 2, 5 and 9 seconds it becomes 3, then 7.
    time_optimization = elapsed - time_sat;
  }
  latest = sample();
}

void OptSearchStats::search_end() {
  time_certification = get_cpu_time_sec() - start_time - time_optimization - time_sat;
  memory = get_mem_used_bytes();
  latest = sample();
}

double OptSearchStats::get_time_since_start() const {
  return get_cpu_time_sec() - start_time;
}

}  // namespace brox::opt
