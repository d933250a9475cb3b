#include "ic3smt/provers/WitnessChecker.h"

#include <unordered_set>

#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionOverride.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* WitnessChecker::init() const {
  return as_loaded ? model->loaded_init() : model->init();
}
const Term_* WitnessChecker::trans() const {
  return as_loaded ? model->loaded_trans() : model->trans();
}
const Term_* WitnessChecker::property(size_t i) const {
  return as_loaded ? model->loaded_property(i) : model->properties()[i].formula;
}
const TermList& WitnessChecker::statevars() const {
  return as_loaded ? model->loaded_statevars() : model->statevars();
}

// The declared transcendental functions go in as the solver's own
// operators: read as uninterpreted functions they would let a spurious
// trace pass and fail a sound invariant.
void WitnessChecker::assert_formula(brox::Environment& env, const Term_* f) const {
  env.assert_formula(model->with_solver_functions(f));
}

bool WitnessChecker::check(size_t prop_idx, const TermList& diverging, int32_t depth,
                           const Term_* live_bound) {
  const Property& p = model->properties()[prop_idx];
  static const CubeList none;
  const CubeList& w = p.witness ? *p.witness : none;
  if (p.property_kind == Property::LIVENESS) {
    if (p.property_status != Property::HOLDS) {
      return check_lasso(prop_idx, w, p.loopback, diverging);
    }
    if (live_bound == nullptr) return true;
    // The encoding lives in the model's current form only.
    const OptionOverride<bool> current(as_loaded, false);
    return check_safe_for(live_bound, w, depth);
  }
  return p.property_status == Property::HOLDS ? check_safe(prop_idx, w, depth)
                                              : check_unsafe(prop_idx, w);
}

bool WitnessChecker::check_safe(size_t prop_idx, const CubeList& clauses, int32_t depth) {
  return check_safe_for(property(prop_idx), clauses, depth);
}

bool WitnessChecker::check_safe_for(const Term_* prop, const CubeList& clauses, int32_t depth) {
  TermManager* tm = model->get_term_manager();
  const Term_* inv = tm->true_term;
  for (const Clause& c : clauses) {
    const Term_* d = tm->false_term;
    for (TheoryLit l : c) d = tm->make_or(d, lit_term(tm, l));
    inv = tm->make_and(inv, d);
  }
  const int n = depth > 1 ? depth : 1;
  Configuration config;
  brox::Environment env(config, tm, true);
  Unroller u(model);
  // Base: every run of fewer than n steps stays inside.
  env.push_backtrack_point();
  assert_formula(env, u.at_time(init(), 0));
  const Term_* leaves = tm->false_term;
  for (int j = 0; j < n; ++j) {
    if (j > 0) assert_formula(env, u.at_time(trans(), j - 1));
    leaves = tm->make_or(leaves, tm->make_not(u.at_time(inv, j)));
  }
  assert_formula(env, leaves);
  if (env.check() != 0) return false;
  env.pop_backtrack_point();
  // Step: n distinct states inside have no successor outside.
  env.push_backtrack_point();
  for (int j = 0; j < n; ++j) {
    assert_formula(env, u.at_time(inv, j));
    assert_formula(env, u.at_time(trans(), j));
  }
  assert_formula(env, tm->make_not(u.at_time(inv, n)));
  for (int i = 0; n > 1 && i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) assert_formula(env, states_differ(u, i, j));
  }
  if (env.check() != 0) return false;
  env.pop_backtrack_point();
  assert_formula(env, u.at_time(inv, 0));
  assert_formula(env, tm->make_not(u.at_time(prop, 0)));
  return env.check() == 0;
}

bool WitnessChecker::check_abstract_induction(size_t prop_idx, int32_t depth,
                                              const TermList& preds) {
  TermManager* tm = model->get_term_manager();
  const int n = depth > 1 ? depth : 1;
  // The step: the successor of the real relation under fresh names, tied
  // to the next state by the predicates alone.
  SmtAbstractor abstractor(model, true);
  const Term_* step = abstractor.abstract(trans());
  for (const Term_* p : preds) step = tm->make_and(step, predicate_equivalence(&abstractor, p));
  const Term_* prop = property(prop_idx);
  Configuration config;
  brox::Environment env(config, tm, true);
  Unroller u(model);
  // Base: no run of up to n steps leaves the property. One of exactly n
  // steps is needed too: its first state may share its abstract state
  // with a later one, and unlike two equal states of the model such a pair
  // cannot be cut out of the run, so the step below does not cover it.
  env.push_backtrack_point();
  assert_formula(env, u.at_time(init(), 0));
  const Term_* leaves = tm->false_term;
  for (int j = 0; j <= n; ++j) {
    if (j > 0) assert_formula(env, u.at_time(step, j - 1));
    leaves = tm->make_or(leaves, tm->make_not(u.at_time(prop, j)));
  }
  assert_formula(env, leaves);
  if (env.check() != 0) return false;
  env.pop_backtrack_point();
  for (int j = 0; j < n; ++j) {
    assert_formula(env, u.at_time(prop, j));
    assert_formula(env, u.at_time(step, j));
  }
  assert_formula(env, tm->make_not(u.at_time(prop, n)));
  // Also at depth 1: the proof tells its two states apart when the
  // predicates give them one abstract state.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const Term_* d = tm->false_term;
      for (const Term_* p : preds) {
        // The later copy first, whatever the compiler's order of arguments.
        const Term_* p_j = u.at_time(p, j);
        d = tm->make_or(d, tm->make_not(make_value_equal(tm, u.at_time(p, i), p_j)));
      }
      assert_formula(env, d);
    }
  }
  return env.check() == 0;
}

const Term_* WitnessChecker::states_differ(Unroller& u, int i, int j) const {
  TermManager* tm = model->get_term_manager();
  const Term_* d = tm->false_term;
  for (const Term_* v : statevars()) {
    // The later copy first, whatever the compiler's order of arguments.
    const Term_* v_j = u.at_time(v, j);
    d = tm->make_or(d, tm->make_not(make_value_equal(tm, u.at_time(v, i), v_j)));
  }
  return d;
}

bool WitnessChecker::check_unsafe(size_t prop_idx, const CubeList& trace) {
  if (trace.empty()) return false;
  TermManager* tm = model->get_term_manager();
  Configuration config;
  brox::Environment env(config, tm, true);
  Unroller u(model);
  const int n = static_cast<int>(trace.size());
  assert_formula(env, u.at_time(init(), 0));
  for (int j = 1; j < n; ++j) assert_formula(env, u.at_time(trans(), j - 1));
  assert_formula(env, tm->make_not(u.at_time(property(prop_idx), n - 1)));
  for (int j = 0; j < n; ++j) {
    const Term_* c = tm->true_term;
    for (TheoryLit l : trace[j]) c = tm->make_and(c, lit_term(tm, l));
    assert_formula(env, u.at_time(c, j));
  }
  return env.check() == 1;
}

bool WitnessChecker::check_lasso(size_t prop_idx, const CubeList& trace, int32_t loop,
                                 const TermList& diverging) {
  const int n = static_cast<int>(trace.size());
  if (loop < 0 || loop + 1 >= n) return false;
  TermManager* tm = model->get_term_manager();
  Configuration config;
  brox::Environment env(config, tm, true);
  Unroller u(model);
  assert_formula(env, u.at_time(init(), 0));
  for (int j = 1; j < n; ++j) assert_formula(env, u.at_time(trans(), j - 1));
  const std::unordered_set<const Term_*> skip(diverging.begin(), diverging.end());
  for (const Term_* v : statevars()) {
    if (skip.count(v) != 0) continue;
    // The terms in one order whatever the compiler: the last operand first.
    const Term_* at_loop = u.at_time(v, loop);
    assert_formula(env, make_value_equal(tm, u.at_time(v, n - 1), at_loop));
  }
  const Term_* prop = property(prop_idx);
  const Term_* fails = tm->false_term;
  for (int j = loop; j + 1 < n; ++j) fails = tm->make_or(fails, tm->make_not(u.at_time(prop, j)));
  assert_formula(env, fails);
  for (int j = 0; j < n; ++j) {
    const Term_* c = tm->true_term;
    for (TheoryLit l : trace[j]) c = tm->make_and(c, lit_term(tm, l));
    assert_formula(env, u.at_time(c, j));
  }
  return env.check() == 1;
}

}  // namespace brox::ic3
