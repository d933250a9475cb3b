// Which floating-point variables the told atoms define by an equation in
// terms of others, and from that the order in which the decision heuristic
// considers variables: inputs first, then defined variables, each group with
// a variable ahead of those whose asserted definitions mention it. Lives
// across checks of the solver that owns it.
#ifndef SMTSOLVER_FP_ACDCL_FPDECDEPMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPDECDEPMANAGER_H

#include <cstddef>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class Term_;
class TermManager;

namespace fp {

// A leaf of the interval reasoning: an uninterpreted constant, an
// if-then-else, an array read, a conversion from a bit-vector or an
// uninterpreted function application. Its arguments are never looked at.
bool is_variable_like(TermManager* tm, const Term_* t);

class FpDecDepManager {
 public:
  using TermSet = hsh::HashSet<const Term_*>;

  explicit FpDecDepManager(TermManager* tm) : tm(tm) {}

  void tell_atom(const Term_* atom);
  // Whether an asserted definition of p mentions q (direct dependencies only).
  bool depends_on(const Term_* p, const Term_* q) const;
  void get_dependencies(const Term_* p, TermSet& out) const;
  // Recomputes order and split from vars, defs and active_lits.
  void compute_order();

  const std::vector<const Term_*>& order() const { return order_; }
  size_t split() const { return split_; }

  TermManager* tm;
  // For a defined variable and its defining equation (positive literal), the
  // floating-point leaves of the other side.
  hsh::HashMap<const Term_*, hsh::HashMap<TheoryLit, TermSet>> defs;
  // The literals asserted in the current check, refilled by the owner.
  hsh::HashSet<TheoryLit> active_lits;
  TermSet vars;

 private:
  void collect_leaves(const Term_* t, TermSet& out) const;
  void order_part(size_t begin, size_t end);

  std::vector<const Term_*> order_;
  size_t split_ = 0;
};

}  // namespace fp
}  // namespace brox

#endif
