// The search for the optimum of one objective. It does not run the solver:
// the optimization engines check, and tell the search what happened (a
// model, a refuted bound, unsatisfiability); the search answers with bounds,
// the literals that ask for a better value, and the terms and texts that
// report it. The value domain comes from the subclasses (linear arithmetic,
// bit-vectors, floating point).
//
// Ownership: a search owns its objective and holds its model by reference
// count. The search itself is shared by reference count: its creator holds
// the first reference, the search stack one per assertion; `release` deletes
// it at zero. Errors are solver exceptions.
#ifndef SMTSOLVER_OPT_OPTSEARCH_H
#define SMTSOLVER_OPT_OPTSEARCH_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "smtsolver/opt/Objective.h"
#include "smtsolver/opt/OptSearchStats.h"

namespace brox {

class Configuration;
class Logger;
class ModelStore;
class SmtLibTermPrinter;
class TermManager;
class OptModelFoundHook;

namespace opt {

class OptEnvironment;

// Which value of a search an operation means.
enum api_code : int32_t { optimum = 0, lower = 1, upper = 2, width = 3 };
enum search_step : int32_t { linear_step = 0, binary_step = 1 };
enum search_state : int32_t {
  unknown = 0,
  sat_partial = 1,
  sat_approx = 2,
  sat_optimal = 3,
  unsat = 4
};

// A literal as 2 × variable + 1 when negated; no_lit when there is none.
inline constexpr int32_t no_lit = -2;

class OptSearch {
 public:
  // `env` is not owned and must outlive the search; `env` may be null only
  // for a search that is merely handed to a theory solver.
  OptSearch(OptEnvironment* env, std::unique_ptr<Objective> objective);
  OptSearch(const OptSearch&) = delete;
  OptSearch& operator=(const OptSearch&) = delete;
  // Searches that are shared go through `release`.
  virtual ~OptSearch();

  void retain() { ++refcount; }
  // Drops one reference; deletes the search when none is left.
  void release();
  int64_t get_refcount() const { return refcount; }

  virtual void reset();
  virtual bool search_should_start() const { return !started && state == unknown; }
  virtual bool search_had_some_progress() const { return state != unknown; }
  virtual bool search_was_sat() const { return state >= sat_partial && state <= sat_optimal; }
  virtual bool search_should_continue();
  virtual void search_impose_limit_on_sat_steps(uint64_t count);
  virtual bool theory_solver_enabled() const = 0;
  virtual void search_start();
  virtual search_step search_propose_next_step();
  virtual void search_step_start(search_step kind);
  virtual void search_step_unsat_pivot() = 0;
  virtual void search_step_unsat() = 0;
  virtual bool search_step_sat(bool full) = 0;
  virtual const Term_* search_get_linear_step_term(bool previous);
  virtual int32_t search_get_linear_step_lit(bool previous);
  virtual const Term_* search_get_binary_step_term(bool integer_pivot);
  virtual int32_t search_get_binary_step_lit(bool integer_pivot);
  virtual bool is_bounded() const = 0;
  virtual bool is_lower_bounded() const = 0;
  virtual bool is_upper_bounded() const = 0;
  virtual void candidate_optimum_store(const Term_* value) = 0;
  virtual void candidate_optimum_store() { candidate_valid = true; }
  virtual bool candidate_optimum_valid() const { return candidate_valid; }
  virtual void candidate_optimum_discard() { candidate_valid = false; }
  virtual bool value_is_unbounded(api_code c) const = 0;
  virtual bool value_is_minus_inf(api_code c) const = 0;
  virtual bool value_is_plus_inf(api_code c) const = 0;
  virtual bool value_is_strict(api_code c) const = 0;
  virtual int value_get_epsilon(api_code c) const = 0;
  // Either term may be null.
  virtual const Term_* value_to_term(api_code c, const Term_* infinity, const Term_* epsilon) = 0;
  virtual std::string value_to_str(api_code c) const = 0;
  virtual const Term_* make_equal(const Term_* t) = 0;
  virtual const Term_* make_worse_than(const Term_* t) = 0;
  virtual const Term_* make_not_worse_than(const Term_* t) = 0;
  virtual const Term_* make_better_than(const Term_* t) = 0;
  virtual const Term_* make_not_better_than(const Term_* t) = 0;
  // One model advances every search of the range that it improves.
  virtual void distribute_modelstore_values(OptSearch* const* first, OptSearch* const* last,
                                            bool full, bool skip_self);

  void init();
  void reset_model();
  const Objective& get_objective() const { return *objective; }
  // Not owned by the caller (no reference is added); null before a model.
  ModelStore* get_model() const { return model; }
  // Throws what the environment throws while building the store; the
  // search then holds no model.
  void store_model(bool full);
  void set_partial_model_handler(const OptModelFoundHook* handler) { model_handler = handler; }
  search_state get_state() const { return state; }
  const OptSearchStats& get_stats() const { return stats; }
  std::string to_str() const;
  std::string interval_to_str() const;
  std::string label() const;
  std::string obj_fun() const;

  static void reset(OptSearch* const* first, OptSearch* const* last);
  static void set_partial_model_handler(const OptModelFoundHook* handler, OptSearch* const* first,
                                        OptSearch* const* last);

 protected:
  virtual bool compute_pivot() = 0;
  virtual bool has_solution() const = 0;
  virtual bool has_reached_goal() const = 0;
  virtual bool abs_threshold_condition() const { return false; }
  virtual const Term_* make_better_than_optvalue(bool previous) = 0;
  virtual const Term_* make_better_than_pivot(bool integer) = 0;
  virtual bool adaptive_heuristic_requires_linear_step() { return true; }
  virtual void log_search_start();
  virtual void log_search_step_start();
  virtual void log_search_step_learn_pivot(const Term_* t);
  virtual void log_search_step_unsat();
  virtual void log_search_step_sat();
  virtual void log_search_terminated();
  virtual void log_update_lower_bound();
  virtual void log_update_upper_bound();
  virtual std::string log_additional_info() const { return {}; }
  virtual int32_t term_to_lit(const Term_* t);

  void do_search_start();
  void do_search_step_start(search_step kind);
  void do_search_step_unsat_pivot() { ++unsat_pivots; }
  void do_search_step_unsat();
  void do_search_step_sat();
  void do_check_termination();
  // Whether the step strategy asks for a linear step (an unknown strategy
  // never does).
  bool strategy_requires_linear_step();
  // The DPLL conflicts since the last call (or the search's start).
  int64_t take_conflicts();
  // The linear step literal becomes the one on the previous value.
  void shift_linear_step_lit();

  std::string print(const Term_* t) const;
  std::string print(const QNumber& q) const;
  // Writes one progress line when verbose.
  void log_line(const std::string& rest);
  // The goal's comparisons as the subclasses state them.
  bool maximizing() const { return objective->goal == maximize; }
  // Throws "Unrecognized code value." for a code outside 0 to 3.
  static void check_code(api_code c);

  OptEnvironment* env;
  const Configuration* config = nullptr;
  DpllSolver* dpll = nullptr;
  TermManager* manager = nullptr;
  Logger* logger = nullptr;
  std::unique_ptr<SmtLibTermPrinter> printer;
  search_state state = unknown;
  search_step step_kind = linear_step;
  int32_t strategy = 1;
  uint64_t unsat_pivots = 0;
  bool verbose = false;
  bool started = false;
  ModelStore* model = nullptr;
  std::unique_ptr<Objective> objective;
  OptSearchStats stats;
  uint64_t sat_step_limit = 0;
  uint64_t sat_steps_at_limit = 0;
  int64_t last_conflicts = 0;

 private:
  enum cache_slot { linear_slot, linear_previous_slot, binary_slot, binary_integer_slot };
  struct CachedLit {
    bool valid = false;
    int32_t lit = no_lit;
  };
  int32_t cached_lit(cache_slot slot, const Term_* (OptSearch::*term)(bool), bool arg);

  std::array<CachedLit, 4> lit_cache;
  bool candidate_valid = false;
  const OptModelFoundHook* model_handler = nullptr;
  int64_t refcount = 1;
};

}  // namespace opt
}  // namespace brox

#endif
