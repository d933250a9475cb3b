// Refinement of the implicit predicate abstraction by interpolation. An
// abstract counterexample s_0 ... s_(n-1) is checked by unrolling the
// concrete model along it, one interpolation group per step (monolithic,
// incremental forward or backward, "ic3abs.refinement_mode"), after one
// check of the whole unrolling in the main solver, which finds a real path
// sooner and whose failures leave the decision to the groups. A satisfiable
// unrolling is a real counterexample, read from the model; an unsatisfiable
// one gives interpolants whose atoms, untimed, are the new predicates
// (optionally minimised). Every failure is a Prover::error with code -5
// and a message beginning "refinement failure".
#ifndef IC3SMT_ABSTRACTION_SMTITPABSREFINER_H
#define IC3SMT_ABSTRACTION_SMTITPABSREFINER_H

#include <memory>
#include <string>
#include <vector>

#include "ic3smt/abstraction/PredRefMinimizer.h"
#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox::ic3 {

class SmtItpAbsRefiner : public SmtAbsRefiner {
 public:
  // Both borrowed.
  SmtItpAbsRefiner(SmtAbstractor* abstractor, OptionsManager* options);
  ~SmtItpAbsRefiner() override;

  bool refine(const CubeList& trace) override;

  // Diagnostics no step of the engine calls. The first tells whether the
  // trace is a path of the abstract model from the initial states, in a
  // solver of its own (the labels of the predicates an unsatisfiable check
  // needed go to standard output); the others record the refinement
  // queries, as SMT-LIB 2 solver calls, into the named file.
  bool debug_check_abstraction(const CubeList& trace);
  void debug_dump_interpolants(const CubeList& trace, const TermList& interpolants,
                               const std::string& filename);
  void debug_dump_interpolation(const CubeList& trace, const std::string& filename);

 private:
  bool do_refine(const CubeList& trace);
  bool confirm_real_path(const CubeList& trace);
  void add_trace_elem(const CubeList& trace, int k, int last_group);
  void add_concrete_step(int k);
  void create_concrete_bmc_path(int m);
  void check_interpolant_vars(const Term_* itp, int k);
  void extract_new_predicates(int m);
  void minimize_new_predicates(const CubeList& trace);
  void build_cex_trace(int n, bool satisfiable);
  void add_to_cex(const TermList& terms, Cube& step, int k);
  const Term_* eval_in_model(const Term_* t, int k);
  bool is_application(const Term_* t) const;
  const Term_* step_formula(const CubeList& trace, size_t k);
  const Term_* cube2term(const Cube& cube, int k);
  const Term_* get_interpolant(const std::vector<int>& a_groups);
  const Term_* get_model_value(const Term_* t);
  void assert_in(int group, const Term_* f);
  int check();

  Configuration itp_config;
  std::unique_ptr<brox::Environment> itp_env;
  PredRefMinimizer minimizer;
  std::vector<int> itp_groups;
};

}  // namespace brox::ic3

#endif
