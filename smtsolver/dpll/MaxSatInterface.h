// A MaxSAT solver supplied by the embedding application. Literals are
// DIMACS numbers: the DPLL solver's variable v is v + 1, a negated literal
// its negative; every clause ends with a 0 (which is part of the vector).
// The solver is not owned by this system; it must outlive the environment
// it is given to. Errors are its own exceptions, which pass through.
#ifndef SMTSOLVER_DPLL_MAXSATINTERFACE_H
#define SMTSOLVER_DPLL_MAXSATINTERFACE_H

#include <cstdint>
#include <vector>

namespace brox::dpll {

class MaxSatInterface {
 public:
  virtual ~MaxSatInterface() = default;
  virtual void add_soft_clause(const std::vector<int>& clause, int64_t weight) = 0;
  // A clause given with `permanent` false is a learnt one, which may come
  // again.
  virtual void add_clause(const std::vector<int>& clause, bool permanent) = 0;
  // The least total weight of violated soft clauses, negative when the hard
  // clauses are unsatisfiable.
  virtual int64_t solve() = 0;
  // The variable's value in the last solution: above 0 for true.
  virtual int model_value(int variable) = 0;
};

}  // namespace brox::dpll

#endif
