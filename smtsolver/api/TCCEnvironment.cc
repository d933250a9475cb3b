#include "smtsolver/api/TCCEnvironment.h"

#include <algorithm>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {
const Configuration& tcc_config(const Configuration& given, Configuration& c) {
  given.copy_to(c);
  c.preprocessor.toplevel_propagation = false;
  c.proof_generation = false;
  c.interpolation = false;
  c.unsat_core_generation = 0;
  return c;
}
}  // namespace

TCCEnvironment::TCCEnvironment(Environment* env)
    : inner(tcc_config(env->get_configuration(), config), env->get_term_manager(), false) {}

const Term_* TCCEnvironment::atom_of(const Term_* t, bool& polarity) const {
  const TermManager* m = inner.get_term_manager();
  while (t->get_symbol() == m->not_symbol) {
    t = t->get_child(0);
    polarity = !polarity;
  }
  return t;
}

void TCCEnvironment::enable_dpll_branching(bool on) {
  DpllSolver* d = inner.get_dpll();
  for (int32_t v = 0; v < d->next_var(); ++v) d->set_decision_var(v, on);
}

void TCCEnvironment::add_constraint(const Term_* t) {
  bool pol = true;
  const Term_* a = atom_of(t, pol);
  constraints[a] = t;
  int32_t v = -1;
  inner.get_dpll()->make_proxy(a, v);
  enable_dpll_branching(false);
}

// A formula that simplifies to FALSE (an integer equality without
// solution, say) never reaches the search as a clause: its unsatisfiability
// is kept here, or the checks below, which ask the search directly, would
// find the background consistent.
void TCCEnvironment::assert_formula(const Term_* f) {
  formulas.push_back(f);
  inner.assert_formula(f);
  enable_dpll_branching(false);
  if (inner.check() == 0) formulas_unsatisfiable = true;
}

void TCCEnvironment::assume(const Term_* t, bool polarity) {
  const Term_* a = atom_of(t, polarity);
  const int32_t v = inner.get_dpll()->proxy_var(a);
  // Choice: an atom never registered is an error, so that the trail never
  // holds a literal without a variable.
  if (v < 0) throw Exception("TCC: atom has no variable; add it as a constraint first");
  if (!constraints.contains(a)) constraints[a] = t;
  trail.push_back(2 * v + (polarity ? 0 : 1));
}

void TCCEnvironment::undo(const Term_* t) {
  bool pol = true;
  const int32_t v = inner.get_dpll()->proxy_var(atom_of(t, pol));
  while (!trail.empty()) {
    const dpll::Lit l = trail.back();
    trail.pop_back();
    if (dpll::lit_var(l) == v) break;
  }
  if (consistent > trail.size()) consistent = trail.size();
}

void TCCEnvironment::undo_all() {
  trail.clear();
  consistent = 0;
}

const Term_* TCCEnvironment::culprit_of(dpll::Lit l) const {
  const Term_* a = inner.get_dpll()->proxy_term(dpll::lit_var(l));
  if (a == nullptr) return nullptr;
  auto it = constraints.find(a);
  return it == constraints.end() ? nullptr : it->second;
}

// The term manager folds a ground atom (2·n = 1 over the integers, say)
// to TRUE or FALSE, and the proxy of a constant carries no clause of its
// own: an assumption that contradicts its constant is found here, or the
// search would take it as consistent.
bool TCCEnvironment::contradicts_constant(dpll::Lit l) const {
  const TermManager* m = inner.get_term_manager();
  return inner.get_dpll()->proxy_term(dpll::lit_var(l)) ==
         (dpll::lit_sign(l) ? m->true_term : m->false_term);
}

int TCCEnvironment::check(const Term_*& culprit) {
  if (formulas_unsatisfiable) {
    culprit = nullptr;
    return 0;
  }
  const bool constant_conflict = std::any_of(trail.begin() + consistent, trail.end(),
                                             [&](dpll::Lit l) { return contradicts_constant(l); });
  if (!constant_conflict && inner.get_dpll()->solve(trail)) {
    consistent = trail.size();
    return 1;
  }
  culprit = consistent < trail.size() ? culprit_of(trail[consistent]) : nullptr;
  return 0;
}

int TCCEnvironment::solve(const Term_*& culprit) {
  if (formulas_unsatisfiable) {
    culprit = nullptr;
    return 0;
  }
  for (size_t i = trail.size(); i-- > 0;) {
    if (!contradicts_constant(trail[i])) continue;
    culprit = culprit_of(trail[i]);
    return 0;
  }
  enable_dpll_branching(true);
  bool r;
  try {
    r = inner.get_dpll()->solve(trail);
  } catch (...) {
    enable_dpll_branching(false);
    throw;
  }
  enable_dpll_branching(false);
  if (r) {
    consistent = trail.size();
    return 1;
  }
  culprit = nullptr;
  const auto& conflict = inner.get_dpll()->get_final_conflict();
  for (size_t i = trail.size(); i-- > 0;) {
    const dpll::Lit neg = trail[i] ^ 1;
    for (dpll::Lit c : conflict) {
      if (c == neg) {
        culprit = culprit_of(trail[i]);
        return 0;
      }
    }
  }
  return 0;
}

int TCCEnvironment::get_value(const Term_* t) const {
  bool pol = true;
  const Term_* a = atom_of(t, pol);
  const int32_t v = inner.get_dpll()->proxy_var(a);
  if (v < 0) return -1;
  const lbool value = inner.get_dpll()->value_var(v);
  if (value == l_Undef) return -1;
  return (value == l_True) == pol ? 1 : 0;
}

}  // namespace brox
