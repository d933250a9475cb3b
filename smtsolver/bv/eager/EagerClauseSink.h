// The clause sink of the eager engine: fresh bits are new variables of the
// main DPLL solver and clauses go straight into it. With proxies on, an
// atom's bit is the DPLL variable that stands for the atom.
#ifndef SMTSOLVER_BV_EAGER_EAGERCLAUSESINK_H
#define SMTSOLVER_BV_EAGER_EAGERCLAUSESINK_H

#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/dpll/TheoryLit.h"

namespace brox {
class DpllSolver;
}

namespace brox::bv::eager {

class EagerClauseSink : public ClauseSink {
 public:
  // The solver is not owned.
  explicit EagerClauseSink(DpllSolver* dpll) : dpll(dpll) {}

  BvLit new_atom() override;
  bool get_proxy(const Term_* t, BvLit* out) override;
  void add_clause() override;

  // The three-valued code (0 true, 1 false, 2 unassigned) of var, from the
  // last model or from the current assignment.
  int value(int32_t var, bool from_model) const;
  // Whether the proxy literal l is false in the current assignment; a
  // proxy without a variable is not.
  bool is_false(TheoryLit l) const;
  void enable_proxy(bool yes) { proxies = yes; }
  DpllSolver* get_solver() const { return dpll; }

 private:
  DpllSolver* dpll;
  std::vector<int32_t> lits;
  bool proxies = true;
};

}  // namespace brox::bv::eager

#endif
