#include "ic3smt/provers/WitnessChecker.h"

#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

bool WitnessChecker::check(size_t prop_idx) {
  const Property& p = model->properties()[prop_idx];
  static const CubeList none;
  const CubeList& w = p.witness ? *p.witness : none;
  return p.property_status == Property::HOLDS ? check_safe(prop_idx, w) : check_unsafe(prop_idx, w);
}

bool WitnessChecker::check_safe(size_t prop_idx, const CubeList& clauses) {
  TermManager* tm = model->get_term_manager();
  const Term_* inv = tm->true_term;
  for (const Clause& c : clauses) {
    const Term_* d = tm->false_term;
    for (TheoryLit l : c) d = tm->make_or(d, lit_term(tm, l));
    inv = tm->make_and(inv, d);
  }
  Configuration config;
  Environment env(config, tm, true);
  Unroller u(model);
  const Term_* prop = model->properties()[prop_idx].formula;
  env.push_backtrack_point();
  env.assert_formula(u.at_time(model->init(), 0));
  env.assert_formula(tm->make_not(u.at_time(inv, 0)));
  if (env.check() != 0) return false;
  env.pop_backtrack_point();
  env.push_backtrack_point();
  env.assert_formula(u.at_time(inv, 0));
  env.assert_formula(u.at_time(model->trans(), 0));
  env.assert_formula(tm->make_not(u.at_time(inv, 1)));
  if (env.check() != 0) return false;
  env.pop_backtrack_point();
  env.assert_formula(u.at_time(inv, 0));
  env.assert_formula(tm->make_not(u.at_time(prop, 0)));
  return env.check() == 0;
}

bool WitnessChecker::check_unsafe(size_t prop_idx, const CubeList& trace) {
  if (trace.empty()) return false;
  TermManager* tm = model->get_term_manager();
  Configuration config;
  Environment env(config, tm, true);
  Unroller u(model);
  const int n = static_cast<int>(trace.size());
  env.assert_formula(u.at_time(model->init(), 0));
  for (int j = 1; j < n; ++j) env.assert_formula(u.at_time(model->trans(), j - 1));
  env.assert_formula(tm->make_not(u.at_time(model->properties()[prop_idx].formula, n - 1)));
  for (int j = 0; j < n; ++j) {
    const Term_* c = tm->true_term;
    for (TheoryLit l : trace[j]) c = tm->make_and(c, lit_term(tm, l));
    env.assert_formula(u.at_time(c, j));
  }
  return env.check() == 1;
}

}  // namespace brox::ic3
