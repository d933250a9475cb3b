#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/preprocessing/PolarityChecker.h"

namespace brox {

void DpllClauseSink::begin_clause(bool) {
  lits.clear();
  ++clauses_begun;
}

int32_t DpllClauseSink::variable_of(const Term_* t) {
  int32_t var = -1;
  if (solver->make_proxy(t, var)) {
    ++vars_created;
    if (polarity_checker != nullptr && solver->branching_initial_phase() == 2) {
      // Branch first on the value that satisfies the atom's occurrences:
      // false for an atom seen only negatively, true otherwise.
      solver->polarity_of(var) = (*polarity_checker)(t) == POL_NEGATIVE ? 1 : 0;
    }
  } else {
    solver->adopt_atom(var);
  }
  solver->set_problem_var(var, true);
  return var;
}

void DpllClauseSink::add_literal(const Term_* t, bool negated) {
  while (t->get_symbol() == mgr->not_symbol) {
    t = t->get_child(0);
    negated = !negated;
  }
  const int32_t var = variable_of(t);
  ++literals_added;
  lits.push_back(dpll::mk_lit(var, negated));
}

int32_t DpllClauseSink::create_label(const Term_* t) {
  return variable_of(t);
}

dpll::Clause* DpllClauseSink::end_clause() {
  const bool detach = keep && recording_core;
  std::vector<dpll::Lit> given;
  if (detach) given = lits;
  dpll::Clause* c = solver->add_clause_inplace(lits, false, true);
  // The clause preprocessor strengthens the solver's clauses in place, by
  // units of other formulas: the core must see the clause as its formula
  // gave it, or it leaves those formulas out.
  last_detached = !given.empty() && (c == nullptr || solver->get_preprocessor() != nullptr);
  if (last_detached) c = dpll::Clause_new(false, 0, given.data(), given.size(), false, false);
  return c;
}

}  // namespace brox
