// Tells whether an assigned literal is a ghost: every clause it occurs in is
// already satisfied by a literal assigned before it, so the literal matters
// to no clause and need not reach the theory solvers nor be decided. The
// filter keeps, per literal, the clauses it was told about (one clause
// reference per entry) and forgets the clauses told under a backtrack point
// when that point is popped. Nothing passed in is owned.
#ifndef SMTSOLVER_DPLL_GHOSTFILTER_H
#define SMTSOLVER_DPLL_GHOSTFILTER_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class TheoryManager;

namespace dpll {

class GhostFilter {
 public:
  // One undo record: 1 marks a backtrack point, an odd value is a clause
  // registered under the open point (clauses are at least 2-aligned), an
  // even value is twice a variable marked never-ghost under it.
  using UndoInfo = uintptr_t;

  // With `filter_all` false only the literals of theory atoms are candidates.
  GhostFilter(DpllSolver* solver, bool filter_all);
  ~GhostFilter();
  GhostFilter(const GhostFilter&) = delete;
  GhostFilter& operator=(const GhostFilter&) = delete;

  void set_theory_manager(TheoryManager* tm) { theory_manager = tm; }
  void tell_clause(Clause* c);
  // Forgets a theory lemma removed for good.
  void retract_lemma(Clause* c);
  void push_backtrack_point();
  void pop_backtrack_point();
  void set_never_ghost(int32_t var);
  // The ghost test of an assigned literal.
  bool is_ghost(Lit x, bool check_never_ghost) const;
  // The don't-care test of a variable: every clause of both its literals is
  // satisfied by some literal.
  bool is_ghost(int32_t var) const { return check_ghost(var); }
  // The clauses told for the literal, or null when none was ever told.
  const std::vector<Clause*>* get_clauses_of(Lit l) const;

 private:
  bool is_candidate(int32_t var) const;
  bool check_ghost(int32_t var) const;
  bool is_never_ghost(int32_t var) const {
    return static_cast<size_t>(var) < never_ghost.size() && never_ghost[var] != 0;
  }

  DpllSolver* solver;
  TheoryManager* theory_manager = nullptr;
  bool filter_all;
  std::vector<std::vector<Clause*>> clause_lists;
  // Per variable, nonzero once marked never a ghost: every check under
  // assumptions marks each of them again, so the test must be cheap.
  std::vector<uint8_t> never_ghost;
  hsh::HashSet<Clause*> retracted;
  hsh::HashSet<Clause*> to_remove;
  std::vector<UndoInfo> undo_trail;
};

}  // namespace dpll
}  // namespace brox

#endif
