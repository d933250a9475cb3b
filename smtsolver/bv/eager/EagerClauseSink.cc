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
  dpll->add_clause_inplace(lits, false, true);
}

int EagerClauseSink::value(int32_t var, bool from_model) const {
  if (from_model) return dpll->get_model_value(var);
  if (var >= dpll->next_var()) return 2;
  return dpll->value_var(var);
}

}  // namespace brox::bv::eager
