/*
 * Translates each finished clause to DIMACS form and passes it to the external solver along with
 * the current backtrack depth.
 */
#include "smtsolver/opt/MaxSATDpllClauseSink.h"

#include "smtsolver/opt/OptEnvironment.h"

namespace brox {

std::vector<int> dpll::dimacs_clause(const Lit* begin, const Lit* end) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(end - begin) + 1);
  for (const Lit* l = begin; l != end; ++l) out.push_back(dimacs(*l));
  out.push_back(0);
  return out;
}

void MaxSatFeed::give(const std::vector<int>& clause, size_t depth) {
  solver->add_clause(clause, true);
  // The first clause sets the depth whatever was there before; later ones can just raise it, so
  // depths 2, 1, 3 leave 3.
  if (!fed || depth > deepest) deepest = depth;
  fed = true;
}

dpll::Clause* MaxSATDpllClauseSink::end_clause() {
  const std::vector<dpll::Lit>& lits = clause_literals();
  const std::vector<int> clause = dpll::dimacs_clause(lits.data(), lits.data() + lits.size());
  dpll::Clause* c = DpllClauseSink::end_clause();
  feed->give(clause, env->num_backtrack_points());
  return c;
}

}  // namespace brox
