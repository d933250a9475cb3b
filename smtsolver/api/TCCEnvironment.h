// A light incremental consistency checker for conjunctions of theory
// literals: a second environment over the term manager of an existing one,
// in which atoms are registered, literals assumed and undone one at a time,
// and consistency asked after each change, with branching normally off so
// that a check only propagates and runs the theory checks.
#ifndef SMTSOLVER_API_TCCENVIRONMENT_H
#define SMTSOLVER_API_TCCENVIRONMENT_H

#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class TCCEnvironment {
 public:
  // `env` must outlive this object; its terms are shared.
  explicit TCCEnvironment(Environment* env);
  TCCEnvironment(const TCCEnvironment&) = delete;
  TCCEnvironment& operator=(const TCCEnvironment&) = delete;

  void add_constraint(const Term_* t);
  void assert_formula(const Term_* f);
  void assume(const Term_* t, bool polarity);
  void undo(const Term_* t);
  void undo_all();
  // 1 consistent, 0 not; on 0 `culprit` is the term of the assumption
  // blamed, or null.
  int check(const Term_*& culprit);
  int solve(const Term_*& culprit);
  // 1 true, 0 false, -1 no value.
  int get_value(const Term_* t) const;
  void enable_dpll_branching(bool on);
  size_t trail_size() const { return trail.size(); }

 private:
  // Strips negations, flipping `polarity` once for each.
  const Term_* atom_of(const Term_* t, bool& polarity) const;
  const Term_* culprit_of(dpll::Lit l) const;
  // Whether l assumes TRUE false or FALSE true.
  bool contradicts_constant(dpll::Lit l) const;

  Configuration config;
  Environment inner;
  std::vector<dpll::Lit> trail;
  hsh::HashMap<const Term_*, const Term_*> constraints;
  size_t consistent = 0;
  std::vector<const Term_*> formulas;
  // Whether the asserted formulas alone have no model.
  bool formulas_unsatisfiable = false;
};

}  // namespace brox

#endif
