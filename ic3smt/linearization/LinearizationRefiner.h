// The refinement engine of incremental linearization. An abstract
// counterexample of IC3 over the linearized model is unrolled into one path
// formula and checked in an SMT environment of its own; while it stays
// satisfiable, the multiplication and the transcendental refiners add
// linear lemmas that the spurious model violates. Either the path formula becomes unsatisfiable,
// and the lemmas it needed become initial and transition lemmas of the
// linearized model, or a model along the true multiplication is found, and
// the counterexample is concrete. A check that cannot go on (neither
// satisfiable nor unsatisfiable, or satisfiable with nothing left to add,
// or a model with transcendental functions that no lemma excludes) ends with
// "Linearization refinement failure: " (code -1): the loop never repeats a
// check unchanged and never calls a spurious trace concrete.
#ifndef IC3SMT_LINEARIZATION_LINEARIZATIONREFINER_H
#define IC3SMT_LINEARIZATION_LINEARIZATIONREFINER_H

#include <memory>

#include "ic3smt/core/Common.h"
#include "ic3smt/linearization/NraRefiner.h"
#include "ic3smt/linearization/NtaRefiner.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/na/RationalApproximator.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class LinearizationAbstractor;
class ModelManager;
class OptionsManager;
class Unroller;

class LinearizationRefiner {
 public:
  // All borrowed; `model` is the linearized model IC3 runs on.
  LinearizationRefiner(Logger* logger, LinearizationAbstractor* abstractor, ModelManager* model,
                       OptionsManager* options);
  ~LinearizationRefiner();
  LinearizationRefiner(const LinearizationRefiner&) = delete;
  LinearizationRefiner& operator=(const LinearizationRefiner&) = delete;

  // Forgets everything of the previous problem.
  void init();
  // True: the trace (cubes over the linearized model, the last one bad) is
  // spurious and `get_init_lemmas`/`get_trans_lemmas` exclude it. False: it
  // is real (or the model is linear). Errors as Prover::error.
  bool refine(const CubeList& trace);
  bool refine_initial(const Term_* bad);
  // -2 without a concrete counterexample, else -1 and the trace.
  int get_counterexample_trace(CubeList& out);
  const TermList& get_init_lemmas() const { return init_lemmas; }
  const TermList& get_trans_lemmas() const { return trans_lemmas; }

  // The services of the sub-refiners.
  void add_lemma(const TermList& lemmas, uint64_t k);
  const Term_* get_model_value(const Term_* t, bool main);
  QNumber get_model_num(const Term_* t, bool main);
  bool is_cur(const Term_* t);
  bool has_input(const Term_* t);
  const Term_* lin_init_relation() const;
  const Term_* lin_trans_relation() const;
  const Term_* lin_prop() const { return refinement_prop; }
  const Term_* create_assumption_label(uint64_t i);
  const Term_* cube2term(const Cube& cube, int step);
  const Term_* get_prop(const Cube& cube);
  TermList get_atoms(const Term_* f);
  void print_stats();

 private:
  friend class NraRefiner;
  friend class NtaRefiner;

  bool concrete_is_nonlinear() const;
  bool do_refine(uint64_t k);
  bool check_unsat(uint64_t k);
  void add_starting_lemma(uint64_t k);
  void extract_init_trans_lemmas(uint64_t k);
  void update_lin_model();
  void collect_bool_assignment();
  void collect_simp_bounds();
  void build_cex_trace(uint64_t k, bool main, bool with_functions);
  void add_to_cex(const TermList& terms, Cube& step, uint64_t i, bool main);
  const Term_* eval_in_model(const Term_* t, uint64_t i, bool main);
  [[noreturn]] void failure(const std::string& why = "");

  Logger* logger;
  LinearizationAbstractor* abstractor;
  ModelManager* model_manager;
  OptionsManager* options;
  TermManager* term_manager;
  std::unique_ptr<NraRefiner> nra_refiner;
  std::unique_ptr<NtaRefiner> nta_refiner;
  hsh::HashMap<const Term_*, bool> cur_cache;
  hsh::HashMap<const Term_*, bool> input_cache;
  Configuration solver_config;
  std::unique_ptr<brox::Environment> refine_env;
  std::unique_ptr<brox::Environment> sat_env;
  std::unique_ptr<Unroller> unroller;
  const Term_* refinement_prop = nullptr;
  CubeList cex_trace;
  const Term_* path_formula = nullptr;
  TermList bool_assignment;
  TermList reduced_assignment;
  hsh::HashMap<const Term_*, hsh::HashSet<const Term_*>> simple_bounds;
  hsh::HashSet<const Term_*> learnt_init_axioms;
  hsh::HashSet<const Term_*> learnt_trans_axioms;
  hsh::HashSet<const Term_*> lemma_store;
  TermList labels;
  TermList lemmas;
  TermList init_lemmas;
  TermList trans_lemmas;
  na::RationalApproximator rational_approximator;
};

}  // namespace brox::ic3

#endif
