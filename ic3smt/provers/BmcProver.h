// Bounded model checking over the SMT solver, one depth at a time in one
// incremental solver: for an invariant, a path from an initial state to a
// violating state; for a liveness property, a lasso on which the property is
// false infinitely often, or (k-liveness mode) a raised bound on the number
// of violations. It never proves a property. The liveness engines also use
// it as their falsifier: they initialise it, call step up to a bound of
// their own and read the lasso from the trace.
#ifndef IC3SMT_PROVERS_BMCPROVER_H
#define IC3SMT_PROVERS_BMCPROVER_H

#include <initializer_list>
#include <memory>

#include "ic3smt/core/Prover.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::ic3 {

class IC3SatSolver;
class Unroller;

class BmcProver : public Prover {
 public:
  enum LiveMode { SAFETY = 0, LASSO = 1, KLIVE = 2 };

  // The three services are not owned. Errors of the model manager pass
  // through initialisation and prove unchanged.
  BmcProver(Logger* logger, ModelManager* model, OptionsManager* options);
  ~BmcProver() override;
  BmcProver(const BmcProver&) = delete;
  BmcProver& operator=(const BmcProver&) = delete;

  // l_False for a counterexample, l_Undef at the depth bound "bmc.max_k".
  lbool prove(int prop_idx) override;
  void get_counterexample_diverging_vars(TermList& out) override;
  // The loop-back step, -1 without a loop or before the first step, -2
  // without a model or when the lasso does not close.
  int get_counterexample_trace(CubeList& out) override;
  bool get_final_invariant(CubeList&) override { return false; }
  StatList get_stats() override;
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
  }

  void initialize(int prop_idx);
  void initialize(const Term_* prop, LiveMode mode, const ModelManager::KLiveData& data);
  // Checks the next depth: l_False when a counterexample ends there.
  lbool step();
  const Term_* extend_k_liveness();
  const Term_* make_equal(const Term_* a, const Term_* b);
  void clear();

  // The current depth, -1 before the first step.
  int k = -1;
  int live_k = -1;

 private:
  bool kzeno_on() const;
  bool kzeno_lasso() const;
  const TheoryLit* diverging_lit(const Term_* v) const;
  void assert_formula(const Term_* f);
  void assert_clause(std::initializer_list<TheoryLit> lits);
  const Term_* term_of(TheoryLit l) const;
  // Clauses making d equivalent to a or (i and p).
  void define_running_flag(TheoryLit d, TheoryLit a, TheoryLit i, TheoryLit p);
  void init_liveness();
  void step_liveness();

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  TermManager* tm;
  size_t num_statevars;
  std::unique_ptr<IC3SatSolver> solver;
  std::unique_ptr<Unroller> unroller;
  std::vector<TheoryLit> assumptions;
  const Term_* bad_prop = nullptr;
  const Term_* trans = nullptr;
  LiveMode live_mode = SAFETY;
  ModelManager::KLiveData klive;
  TermList tracked_vars;
  hsh::HashSet<const Term_*> untracked;
  std::vector<TheoryLit> loop_selectors;
  TheoryLit in_loop, fair, sample_seen, time_progress;
  // The time at the latest step beyond the time at the loop start.
  TheoryLit ends_later;
  const Term_* loop_start_time = nullptr;
  hsh::HashMap<const Term_*, TheoryLit> diverging;
  const SearchBoundCallback* search_bound_callback = nullptr;
  double solve_time = 0;
  double prove_time = 0;
  double run_start = 0;
};

}  // namespace brox::ic3

#endif
