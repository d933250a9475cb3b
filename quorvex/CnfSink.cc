/*
 * Hands out variable numbers equal to the growing size of template_to_solver and stores clauses as
 * given; opposite literals share one variable.
 */
#include "quorvex/CnfSink.h"

namespace quorvex {

int BmcCnfSink::new_var() {
  template_to_solver.push_back(0);
  return int(template_to_solver.size());
}

void BmcCnfSink::add_clause(const std::vector<SatLit>& clause) {
  clauses.push_back(clause);
}

int BmcCnfSink::get_var(literal l) {
  auto it = vars_.find(aig_plain(l));
  if (it != vars_.end()) return it->second;
  const int v = new_var();
  vars_.emplace(aig_plain(l), v);
  return v;
}

}  // namespace quorvex
