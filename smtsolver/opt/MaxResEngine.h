// The total weight of the violated soft formulas of one identifier,
// minimized (or maximized) by maximum resolution over unsatisfiable cores:
// all soft clauses are checked together; each core raises the cost by its
// least weight and is replaced by weaker relaxed clauses; the first
// satisfiable check proves the cost optimal. Weights are exact rationals.
#ifndef SMTSOLVER_OPT_MAXRESENGINE_H
#define SMTSOLVER_OPT_MAXRESENGINE_H

#include <map>
#include <utility>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/opt/Engine.h"
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

class MaxResEngine : public Engine {
 public:
  using Engine::check;
  using SoftClauses = std::map<const Term_*, QNumber>;
  using Core = std::vector<const Term_*>;

  using Engine::Engine;

  void reset() override;
  // Objectives over a tracked soft-formula identifier, with
  // `opt_maxsat_engine` 1.
  bool should_handle(OptSearch* const* position) override;
  // Optimizes the first search of the range; needs unsat cores.
  int check(OptSearch* const* first, OptSearch* const* last) override;
  int do_maxres_search(OptSearch* const* position);
  void do_init_maxres_search(OptSearch* s);
  // False when the core holds no soft clause.
  bool do_maxres_search_step(const Core& core);
  // The core's soft clauses with their weights; their least weight, 0 for
  // none.
  QNumber compute_unsat_core_progress(const Core& core,
                                      std::vector<std::pair<const Term_*, QNumber>>& out);
  void assert_hard_clauses();
  void assert_soft_clauses();
  // True when the clause was present.
  bool update_soft_clause(const Term_* clause, const QNumber& weight);
  void replace_soft_clause(const Term_* clause, const QNumber& weight);

  const SoftClauses& soft_clauses() const { return soft; }
  const std::vector<const Term_*>& hard_clauses() const { return hard; }
  const QNumber& get_lower_offset() const { return lower_offset; }

 private:
  SoftClauses soft;
  std::vector<const Term_*> hard;
  QNumber lower_offset;
  opt::goal goal = minimize;
};

}  // namespace brox::opt

#endif
