// The effort of one optimization search: its steps, the CPU time of its three
// phases (until the first model, improving, proving the last value optimal)
// and two snapshots of the DPLL solver's counters, so that the search's share
// of them is reported as differences.
#ifndef SMTSOLVER_OPT_OPTSEARCHSTATS_H
#define SMTSOLVER_OPT_OPTSEARCHSTATS_H

#include <cstdint>

#include "smtsolver/dpll/DpllSolver.h"

namespace brox::opt {

// Getters without "delta" return the solver's counters as they stood at the latest sample, earlier
// searches included; the delta getters subtract the sample taken by search_start. The step
// counters are kept here and owe nothing to the solver.
class OptSearchStats {
 public:
  OptSearchStats() = default;
  virtual ~OptSearchStats() = default;

  // The solver is not owned; it is sampled at the start, at each model and
  // at the end.
  void reset(const DpllSolver* solver);
  // Sets the base of both the times and the deltas, so it comes after reset, which clears them.
  void search_start();
  // Pass true for the first model only: the later phases are computed by subtracting the time
  // stored then.
  void search_is_sat(bool first);
  // Call it after the last model. The third phase is what the other two leave: ending at 10
  // seconds with phases of 2 and 7 gives 1.
  void search_end();

  // Counts the step in its own kind and in the total, so search_steps stays the sum of both kinds.
  void linear_step() { ++linear_steps, ++search_steps; }
  void binary_step() { ++binary_steps, ++search_steps; }
  // Counted on top of linear_step, not instead of it; the total of steps is left alone.
  void linear_step_sat() { ++sat_linear_steps; }
  void binary_step_sat() { ++sat_binary_steps; }
  bool has_sat_linear_step() const { return sat_linear_steps != 0; }
  bool has_sat_binary_step() const { return sat_binary_steps != 0; }

  uint64_t get_search_steps() const { return search_steps; }
  uint64_t get_bin_search_steps() const { return binary_steps; }
  uint64_t get_lin_search_steps() const { return linear_steps; }
  uint64_t get_sat_search_steps() const { return sat_linear_steps + sat_binary_steps; }
  uint64_t get_sat_bin_search_steps() const { return sat_binary_steps; }
  uint64_t get_sat_lin_search_steps() const { return sat_linear_steps; }

  uint64_t get_restarts() const { return latest.search_runs; }
  uint64_t get_decisions() const { return latest.decisions; }
  uint64_t get_random_decisions() const { return latest.random_decisions; }
  uint64_t get_propagations() const { return latest.propagations; }
  uint64_t get_theory_propagations() const { return latest.theory_propagations; }
  uint64_t get_watch_visits() const { return latest.watched_clauses_visited; }
  uint64_t get_binary_watch_visits() const { return latest.binary_watched_clauses_visited; }
  uint64_t get_conflicts() const { return latest.conflicts; }
  uint64_t get_theory_conflicts() const { return latest.theory_conflicts; }

  // The subtraction is unsigned, so ask once search_is_sat or search_end has filled `latest`: 40
  // at the start and 100 then give 60.
  uint64_t get_delta_restarts() const { return latest.search_runs - start.search_runs; }
  uint64_t get_delta_decisions() const { return latest.decisions - start.decisions; }
  uint64_t get_delta_random_decisions() const {
    return latest.random_decisions - start.random_decisions;
  }
  uint64_t get_delta_propagations() const { return latest.propagations - start.propagations; }
  uint64_t get_delta_theory_propagations() const {
    return latest.theory_propagations - start.theory_propagations;
  }
  uint64_t get_delta_watch_visits() const {
    return latest.watched_clauses_visited - start.watched_clauses_visited;
  }
  uint64_t get_delta_binary_watch_visits() const {
    return latest.binary_watched_clauses_visited - start.binary_watched_clauses_visited;
  }
  uint64_t get_delta_conflicts() const { return latest.conflicts - start.conflicts; }
  uint64_t get_delta_theory_conflicts() const {
    return latest.theory_conflicts - start.theory_conflicts;
  }

  // Reads the clock at each call, while get_time_global adds the stored phases and stands still
  // between updates.
  double get_time_since_start() const;
  double get_time_global() const { return time_sat + time_optimization + time_certification; }
  double get_time_sat() const { return time_sat; }
  double get_time_optimization() const { return time_optimization; }
  double get_time_certification() const { return time_certification; }
  // The cast comes before the division and keeps the fraction: 1572864 bytes give 1.5.
  double get_mb_memory() const { return static_cast<double>(memory) / (1 << 20); }

 private:
  // Without a solver the sample is a default DpllStats, so the object works before any reset.
  DpllStats sample() const { return solver != nullptr ? solver->get_stats() : DpllStats(); }

  DpllStats start;
  DpllStats latest;
  double start_time = 0;
  double time_sat = 0;
  double time_optimization = 0;
  double time_certification = 0;
  uint64_t search_steps = 0;
  uint64_t binary_steps = 0;
  uint64_t linear_steps = 0;
  uint64_t sat_binary_steps = 0;
  uint64_t sat_linear_steps = 0;
  // Bytes, read once in search_end; 0 until then.
  uint64_t memory = 0;
  const DpllSolver* solver = nullptr;
};

}  // namespace brox::opt

#endif
