/*
 * Connects clause production to the DPLL solver: take_clause fills the scratch vector that
 * add_clause forwards, and is_false reads a proxy's assignment through value.
 */
#include "smtsolver/bv/eager/EagerClauseSink.h"

#include "smtsolver/dpll/DpllSolver.h"

namespace brox::bv::eager {

BvLit EagerClauseSink::new_atom() {
  return BvLit::of_var(dpll->new_var());
}

bool EagerClauseSink::get_proxy(const Term_* t, BvLit* out) {
  if (!proxies) return false;
  int32_t var = 0;
  dpll->make_proxy(t, var);
  *out = BvLit::of_var(var);
  return true;
}

void EagerClauseSink::add_clause() {
  if (!take_clause(lits)) return;
  dpll->add_definition_clause(lits);
}

int EagerClauseSink::value(int32_t var, bool from_model) const {
  if (from_model) return dpll->get_model_value(var);
  // An index at or past next_var has no assignment to look up, so it reads as unassigned.
  if (var >= dpll->next_var()) return 2;
  return dpll->value_var(var);
}

bool EagerClauseSink::is_false(TheoryLit l) const {
  const int32_t var = dpll->proxy_var(l.atom());
  if (var < 0) return false;
  // A negated literal is false when its variable is true, hence code 0 for it and 1 otherwise.
  return value(var, false) == (l.negative() ? 0 : 1);
}

}  // namespace brox::bv::eager
