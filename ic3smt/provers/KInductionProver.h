// k-induction over the SMT solver for invariant properties: for k = 0, 1,
// ... a base case (no path of length k from an initial state violates the
// property at step k) and an inductive step (no path of k + 1 states, the
// property holding on the first k, failing on the last, pairwise distinct
// states where the model makes them equal). One incremental solver serves
// both checks: the initial formula sits behind a label. With
// "kind.use_abstraction" on a model that is not purely Boolean, the
// transition relation is the implicit predicate abstraction, states are
// compared by their predicates, and a base-case model is first given to the
// abstraction refiner: a spurious one brings new predicates.
#ifndef IC3SMT_PROVERS_KINDUCTIONPROVER_H
#define IC3SMT_PROVERS_KINDUCTIONPROVER_H

#include <memory>
#include <vector>

#include "ic3smt/core/Prover.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

class IC3SatSolver;
class SmtAbsRefiner;
class SmtAbstractor;
class Unroller;

class KInductionProver : public Prover {
 public:
  // The three services are not owned.
  KInductionProver(Logger* logger, ModelManager* model, OptionsManager* options);
  ~KInductionProver() override;
  KInductionProver(const KInductionProver&) = delete;
  KInductionProver& operator=(const KInductionProver&) = delete;

  // l_True proved, l_False violated, l_Undef at the depth bound "kind.max_k".
  // A liveness property raises "K-induction engine supports only INVAR
  // properties".
  lbool prove(int prop_idx) override;
  // -1 for the base case's trace, -2 without a model; under abstraction the
  // refiner's concrete trace.
  int get_counterexample_trace(CubeList& out) override;
  // The property itself, one clause: it is inductive over the depth of the
  // proof (pairwise distinct states), not necessarily over one step.
  bool get_final_invariant(CubeList& out) override;
  int32_t get_invariant_depth() const override { return k > 1 ? k : 1; }
  // Under abstraction the states of a path are told apart by the
  // predicates only, so the depth holds over the abstraction, not the model.
  TermList get_invariant_predicates() const override {
    return abstraction ? predicates : TermList();
  }
  StatList get_stats() override;
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
  }

  void initialize(int prop_idx);
  lbool step();
  bool states_are_equal(int i, int j);
  void add_simple_path_constraint(int i, int j);
  void add_to_cex(const TermList& terms, Cube& cube, int step);
  void add_new_predicates(const TermList& preds);
  // False when the base-case model is a real counterexample (always
  // without abstraction).
  bool refine_abstraction();
  void clear();

  // Completed depths: -1 after construction, 0 after initialisation.
  int k = -1;

 private:
  const Term_* term_of(TheoryLit l) const;
  void new_epoch();
  const Term_* eval_in_model(const Term_* t, int step);
  void label_predicate(const Term_* p, int j);
  void set_assumptions(TheoryLit b);

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  TermManager* tm;
  std::unique_ptr<IC3SatSolver> solver;
  std::unique_ptr<Unroller> unroller;
  std::unique_ptr<SmtAbstractor> abstractor;
  std::unique_ptr<SmtAbsRefiner> refiner;
  bool abstraction = false;
  TermList predicates;
  // A predicate's copy at a step: the literal equivalent to it.
  hsh::HashMap<const Term_*, TheoryLit> pred_labels;
  const Term_* bad_prop = nullptr;
  int prop_index = -1;
  const Term_* trans = nullptr;
  TheoryLit init_label;
  std::vector<TheoryLit> epoch_labels;
  std::vector<TheoryLit> assumptions;
  uint64_t num_simple_path_constraints = 0;
  uint64_t num_refinements = 0;
  double refinement_time = 0;
  double solve_init_time = 0;
  double solve_step_time = 0;
  double prove_time = 0;
  double run_start = 0;
  const SearchBoundCallback* search_bound_callback = nullptr;
};

}  // namespace brox::ic3

#endif
