// The receiver of the models an all-SAT enumeration finds, and the source
// of clauses it may add to the search while the enumeration runs.
#ifndef SMTSOLVER_DPLL_ALLSATMODELFOUNDHOOK_H
#define SMTSOLVER_DPLL_ALLSATMODELFOUNDHOOK_H

#include <vector>

#include "smtsolver/dpll/TheoryLit.h"

namespace brox {

class AllSatModelFoundHook {
 public:
  AllSatModelFoundHook() = default;
  AllSatModelFoundHook(const AllSatModelFoundHook&) = delete;
  AllSatModelFoundHook& operator=(const AllSatModelFoundHook&) = delete;
  virtual ~AllSatModelFoundHook() = default;

  // One model, projected; false stops the enumeration.
  virtual bool operator()(const std::vector<TheoryLit>& model) const = 0;
  virtual bool has_new_clauses() const { return false; }
  // Appends one clause's literals; called only after has_new_clauses().
  virtual void get_new_clause(std::vector<TheoryLit>&) const {}
};

}  // namespace brox

#endif
