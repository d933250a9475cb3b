// The total weight of the violated soft formulas of one identifier,
// optimized with an external MaxSAT solver: the MaxSAT solver proposes the
// cheapest choice of satisfied soft formulas for the propositional skeleton
// it knows, the SMT search checks that choice; a refuted choice lifts the
// theory lemmas the DPLL solver derived into the MaxSAT problem, and the
// first choice the SMT search accepts is optimal. While a MaxSAT solver is
// set, every clause the environment encodes also goes to it.
#ifndef SMTSOLVER_OPT_LEMLIFTENGINE_H
#define SMTSOLVER_OPT_LEMLIFTENGINE_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/opt/Engine.h"
#include "smtsolver/opt/MaxSATDpllClauseSink.h"
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

class LemLiftEngine : public Engine {
 public:
  using Engine::check;
  using Engine::Engine;

  void reset() override { lifted = 0; }
  // Objectives over a tracked soft-formula identifier, with
  // `opt_maxsat_engine` 2.
  bool should_handle(OptSearch* const* position) override;
  // Optimizes the first search of the range: 1, 0 or -1. Without a MaxSAT
  // solver "external maxsat engine not set".
  int check(OptSearch* const* first, OptSearch* const* last) override;
  // Puts the clause sink that feeds the MaxSAT solver in place, when one is
  // set (after every initialisation of the environment).
  virtual void init();

  // Not owned; null for none. A new solver has been given nothing.
  void set_maxsat_interface(dpll::MaxSatInterface* maxsat);
  dpll::MaxSatInterface* get_maxsat_interface() const { return feed.solver; }

  int do_lemma_lifting_search(OptSearch* const* position);
  int do_check_with_external_maxsat_solver(const Term_* term, QNumber& cost);
  // The alternation over the labels of the soft formulas (their literals and
  // weights) under the check's own assumptions.
  bool do_check_with_external_maxsat_solver_search(const std::vector<dpll::Lit>& labels,
                                                   const std::vector<int64_t>& weights,
                                                   const std::vector<dpll::Lit>& others,
                                                   QNumber& cost);

 private:
  void lift_theory_lemmas();

  MaxSatFeed feed;
  uint64_t lifted = 0;
  QNumber lower_offset;
  opt::goal goal = minimize;
};

}  // namespace brox::opt

#endif
