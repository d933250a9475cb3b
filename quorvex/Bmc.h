// SAT-based bounded model checking: one incremental solver asks, depth by
// depth, for a path from the initial states to a bad state or, for liveness
// properties, for a lasso through an accepting step.
#ifndef QUORVEX_BMC_H
#define QUORVEX_BMC_H

#include <cstdint>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class BmcCnfSink;
class CnfConv;
class Model;
class ModelUnroll;
class SatSolver;
class SatSolverFactory;

// Builds the time frames of a model in a solver: incrementally from a CNF
// template of the transition relation instantiated per step, or by AIG
// unrolling clausified on demand.
class BmcCnfUnroll {
 public:
  BmcCnfUnroll(Model* model, SatSolver* solver, bool incremental, bool simple_cnf);
  ~BmcCnfUnroll();
  BmcCnfUnroll(const BmcCnfUnroll&) = delete;
  BmcCnfUnroll& operator=(const BmcCnfUnroll&) = delete;

  // Builds step 0; the returned variable implies the initial states.
  SatLit get_init();
  // Adds the transition from the current step to the next one.
  SatLit get_trans();
  void next();
  // The solver literal of a latch or input at a step (0 when not encoded);
  // a latch's literal may be negative or shared with another latch or step.
  SatLit lit(literal l, int step, bool create);
  SatLit get_target(literal a);
  SatLit get_prop(uint64_t prop_index);
  int get_step() const { return step; }

 private:
  CnfConv* new_step_conv();
  void label_step_var(CnfConv* c, literal var, int v);
  void add_constraint(SatLit guard);

  Model* model;
  SatSolver* solver;
  bool incremental;
  bool simple_cnf;
  CnfConv* conv;
  ModelUnroll* unroller;
  BmcCnfSink* trans_template;
  // The template literal of each latch's next-state function, and its
  // instance in the last step get_trans built (the next step's latch).
  std::vector<SatLit> next_template;
  std::vector<SatLit> next_lits;
  std::vector<std::vector<int>> var_map;
  int step;
  std::vector<SatLit> clause;
};

class BMC : public Prover {
 public:
  BMC(const Options& opts, Model* model, uint64_t prop_index);
  ~BMC() override;
  BMC(const BMC&) = delete;
  BMC& operator=(const BMC&) = delete;

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  // As above, then drops every literal over a variable of exclude
  // (positive literals; null drops nothing).
  int get_counterexample_trace(Rows* out, const std::vector<literal>* exclude);
  bool get_final_invariant(Rows*) override { return false; }
  bool gives_invariant() const override { return false; }

  int do_prove(literal target, bool liveness);
  int do_prove_step(literal target, int k, bool liveness);
  // One more depth of the property's search, counterexample included.
  int prove_step();
  bool check_reachable(const std::vector<literal>& lits);

  int bound;
  int max_depth;

 protected:
  void extract_cex(int k, bool liveness);
  void init_liveness();
  void step_liveness(literal target, int k);
  int new_frozen_var();
  void add(std::initializer_list<SatLit> lits);
  literal prop_target(bool& liveness) const;

  Options options;
  Model* model;
  uint64_t prop_index;
  SatSolverFactory* factory;
  SatSolver* solver;
  BmcCnfUnroll* unroll;
  int result;
  // Step 0 is built once: a depth searched again (by the parametric
  // engine) must not get fresh step-0 variables its blocking clauses miss.
  bool init_sent;
  std::vector<SatLit> clause;
  std::vector<SatLit> assumptions;
  const SearchBoundCallback* search_bound_callback;
  Rows trace;
  int loop_index;
  int verbosity;
  int min_depth;
  std::vector<SatLit> loop_state_vars;
  std::vector<SatLit> loop_start_vars;
  SatLit in_loop;
  SatLit accepted;
  double prove_time;
  double clausify_time;
  double preprocess_time;
};

}  // namespace quorvex

#endif
