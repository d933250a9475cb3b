// The state a failed push found: a state of a frame with a successor in the
// pushed cube. Frames only shrink by new clauses, so while the state
// satisfies the clauses added since, and the solver's permanent constraints
// (the transition relation among them) are the same, the push fails again;
// the core checks that on the kept values instead of asking the solver.
#ifndef IC3SMT_CORE_PUSHWITNESS_H
#define IC3SMT_CORE_PUSHWITNESS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "ic3smt/core/Common.h"

namespace brox::ic3 {

class PushWitness {
 public:
  // The value of each variable: a numeral for an arithmetic one, true or
  // false for a Boolean one. Variables without a value are left out.
  void add_value(const Term_* var, const Term_* value);
  // Sorts the values; before any lookup.
  void finish();
  bool empty() const { return values.empty(); }
  // Whether the clause ~cube holds in the state: some literal of the cube
  // is false there. A literal the values cannot decide (a variable without
  // a value, an operator outside linear arithmetic) counts as true, so that
  // a clause is never wrongly found to hold.
  bool satisfies_clause_of(TermManager* tm, const Cube& cube) const;

  // The newest frame clause (by its sequence number) the state is known to
  // satisfy, and the solver's count of permanent formulas when it was found.
  uint64_t clause_seq = 0;
  uint64_t constraints = 0;

 private:
  struct Value;
  // A Boolean constant or an arithmetic numeral; false for anything else.
  static bool constant_value(TermManager* tm, const Term_* t, Value& out);
  const Term_* value_of(const Term_* var) const;
  // Evaluates t bottom-up; false when some part has no value here.
  bool evaluate(TermManager* tm, const Term_* t, Value& out) const;

  // Each value beside its variable's id: a propagation round checks every
  // kept state against the clauses added since, and a search keyed by ids
  // kept in line reads no term on its way.
  std::vector<std::pair<uint64_t, const Term_*>> values;
};

}  // namespace brox::ic3

#endif
