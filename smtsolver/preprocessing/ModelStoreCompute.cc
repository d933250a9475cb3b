// The part of the model store that reads the search: the atoms the DPLL
// engine saw with their values, and the theory values of their terms.
#include <algorithm>
#include <iterator>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

void ModelStore::find_terminals() {
  formula_terminals.clear();
  if (theory != nullptr) {
    collect_terminals(formulas, false, false, formula_terminals);
  }
  const Symbol* skip[] = {manager->and_symbol, manager->or_symbol,   manager->not_symbol,
                          manager->iff_symbol, manager->true_symbol, manager->false_symbol};
  TermList atoms;
  for (int32_t i = 0; i < dpll->next_var(); ++i) {
    if (!dpll->is_problem_var(i)) continue;
    const Term_* a = dpll->proxy_term(i);
    if (a == nullptr || a->get_type() != manager->bool_type) continue;
    if (std::find(std::begin(skip), std::end(skip), a->get_symbol()) != std::end(skip)) continue;
    atom_vars.push_back(i);
    // A read takes its class's value from the theories: the read-over-write
    // lemmas that joined it to other terms are no atoms here, and
    // congruence over the atoms alone would give it a value of its own,
    // apart from the cell of its array's value.
    atoms.push_back(a);
  }
  if (theory != nullptr) collect_terminals(atoms, true, true, theory_terminals, true);
}

void ModelStore::compute() {
  state = 1;
  values.clear();
  model_data.clear();
  rewrite_records.clear();
  find_terminals();
  // A variable an active step removed takes its value from the step. The
  // search may still hold a variable for it from an earlier check (an
  // assumption there), whose value nothing in this check constrains.
  hsh::HashSet<const Term_*> removed;
  if (rewrites != nullptr) {
    for (auto it = rewrites->begin(); it != rewrites->end(); ++it) {
      const RewriteStep* step = *it;
      if (step->is_active()) {
        rewrite_records.push_back({step->src(), step->dst(), step->is_adhoc()});
        // An ad-hoc step's source is the proxy the search solved for.
        if (!step->is_adhoc()) removed.insert(step->src());
      }
    }
  }
  for (int32_t i : atom_vars) {
    const lbool b = dpll->get_model_value(i);
    if (b == l_Undef) continue;
    const Term_* a = dpll->proxy_term(i);
    if (theory != nullptr && removed.contains(a)) continue;
    const Term_* v = b == l_True ? manager->true_term : manager->false_term;
    const bool constant = manager->is_constant(a->get_symbol());
    if (theory == nullptr || constant) set_value(a, v);
    log(4) << "DPLL MODEL: " << a << " " << v << endlog;
    if (theory == nullptr) continue;
    // The theories never saw a ghost's value: theirs decides the atom.
    if (!constant && dpll->is_model_ghost(i)) continue;
    if (!constant && polarity != nullptr) {
      const Polarity pol = (*polarity)(a);
      if ((pol == POL_POSITIVE && b != l_True) || (pol == POL_NEGATIVE && b == l_True)) continue;
    }
    model_data.push_back({a, nullptr, b == l_True});
  }
  if (theory == nullptr) return;
  for (const Term_* x : theory_terminals) {
    const Term_* y = theory->get_model_value(x);
    model_data.push_back({x, y, true});
    if (manager->is_constant(x->get_symbol()) && is_good_model_value(y)) set_value(x, y);
  }
}

}  // namespace brox
