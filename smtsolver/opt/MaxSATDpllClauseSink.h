// The environment's clause sink while an external MaxSAT solver is set:
// every clause also goes to that solver as a permanent hard clause, so its
// problem is the propositional skeleton of the DPLL solver's.
#ifndef SMTSOLVER_OPT_MAXSATDPLLCLAUSESINK_H
#define SMTSOLVER_OPT_MAXSATDPLLCLAUSESINK_H

#include <cstddef>
#include <vector>

#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/MaxSatInterface.h"

namespace brox {

class Environment;

namespace dpll {
// A DPLL literal as a DIMACS number.
inline int dimacs(Lit l) {
  return lit_sign(l) ? -(lit_var(l) + 1) : lit_var(l) + 1;
}
// The literals as a 0-terminated DIMACS clause.
std::vector<int> dimacs_clause(const Lit* begin, const Lit* end);
}  // namespace dpll

// What an external MaxSAT solver has been given. Its clauses cannot be
// taken back, and the DPLL solver numbers the variables of a popped
// backtrack point anew, so clauses given inside a point that was popped
// since would constrain other atoms: `deepest` is the largest number of open
// backtrack points at which a clause was given.
struct MaxSatFeed {
  dpll::MaxSatInterface* solver = nullptr;  // not owned
  bool fed = false;
  size_t deepest = 0;

  void give(const std::vector<int>& clause, size_t depth);
};

class MaxSATDpllClauseSink : public DpllClauseSink {
 public:
  // Nothing is owned; `keep` as for the base sink; `env` tells the depth.
  MaxSATDpllClauseSink(TermManager* mgr, DpllSolver* solver, PolarityChecker* pc, bool keep,
                       const Environment* env, MaxSatFeed* feed)
      : DpllClauseSink(mgr, solver, pc, keep), env(env), feed(feed) {}

  // The clause goes to the MaxSAT solver as collected (the DPLL solver may
  // shorten or absorb its own copy); an empty clause reaches it as one too.
  dpll::Clause* end_clause() override;

 private:
  const Environment* env;
  MaxSatFeed* feed;
};

}  // namespace brox

#endif
