/*
 * Decides whether an abstract counterexample is real and, if not, learns predicates from
 * interpolants. do_refine first tries the plain solver; failing that, it fills a fresh itp_env,
 * where itp_groups[k] holds step k and a further group holds the last state. A path that is not
 * refuted goes to build_cex_trace, which reads from whatever solver itp_env then holds; a refuted
 * one goes through extraction, minimisation and the base class's store, in that order. Formulas
 * are timed by the inherited unroller and untimed again before atoms are collected.
 */
#include "ic3smt/abstraction/SmtItpAbsRefiner.h"

#include <algorithm>
#include <iostream>

#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Models are switched on whatever the options say, because counterexample traces are read from
// solvers configured here.
void copy_config(OptionsManager* options, OptionsManager::QuendleMode mode, Configuration& out) {
  options->quendleopts(mode).config.copy_to(out);
  out.model_generation = true;
}

}  // namespace

// Plain constants have arity 0 and are not applications here.
bool SmtItpAbsRefiner::is_application(const Term_* t) const {
  return t->get_arity() > 0 && tm->is_uninterpreted_function(t->get_symbol());
}

SmtItpAbsRefiner::SmtItpAbsRefiner(SmtAbstractor* abstractor, OptionsManager* options)
    : SmtAbsRefiner(abstractor, options),
      minimizer(abstractor->get_model(), options, abstractor, unroller.get()) {
  copy_config(options, OptionsManager::ITP, itp_config);
}

SmtItpAbsRefiner::~SmtItpAbsRefiner() = default;

bool SmtItpAbsRefiner::refine(const CubeList& trace) {
  try {
    return do_refine(trace);
  } catch (const Prover::error&) {
    throw;
  } catch (const Exception& e) {
    throw Prover::error(std::string("refinement failure: ") + e.what(), -5);
  }
}

// The group is set before each assertion, so callers need not know which group was current.
void SmtItpAbsRefiner::assert_in(int group, const Term_* f) {
  itp_env->set_interpolation_group(group);
  itp_env->assert_formula(f);
}

// The callers read 1 as satisfiable, 0 as unsatisfiable and everything else as undecided.
int SmtItpAbsRefiner::check() {
  return itp_env->check();
}

// The conjunction of the cube's literals at time k, or untimed when k is negative. A cube {p, not
// q} with k = 2 becomes p@2 and not q@2; an empty cube becomes true.
const Term_* SmtItpAbsRefiner::cube2term(const Cube& cube, int k) {
  const Term_* r = tm->true_term;
  for (TheoryLit l : cube) {
    const Term_* a = k >= 0 ? unroller->at_time(l.atom(), k) : l.atom();
    r = tm->make_and(r, l.negative() ? tm->make_not(a) : a);
  }
  return r;
}

// The last state is asserted in every configuration, the earlier ones just when
// refine_consider_trace is set. The last needs the separate group because itp_groups has n - 1
// entries and no index n - 1.
void SmtItpAbsRefiner::add_trace_elem(const CubeList& trace, int k, int last_group) {
  const int n = static_cast<int>(trace.size());
  if (k == n - 1) {
    assert_in(last_group, cube2term(trace[k], k));
  } else if (options->ic3abs.refine_consider_trace) {
    assert_in(itp_groups[k], cube2term(trace[k], k));
  }
}

// The initial formula shares group 0 with the first transition, so it lies on the A side of every
// cut.
void SmtItpAbsRefiner::add_concrete_step(int k) {
  if (k == 0) assert_in(itp_groups[0], unroller->at_time(init, 0));
  assert_in(itp_groups[k], unroller->at_time(trans, k));
}

void SmtItpAbsRefiner::create_concrete_bmc_path(int m) {
  for (int k = 0; k < m; ++k) add_concrete_step(k);
}

// The whole unrolling in the main configuration, without groups. The
// interpolating solver decides words lazily, one refuted assignment at a
// time, and a real counterexample over nested choices of words took it
// minutes; the main solver bit-blasts and answers at once. A satisfiable
// answer leaves this solver in place for the trace to be read from.
// The check only finds real paths sooner: when the main solver cannot
// answer, by an error of its own or by giving up, the interpolating
// refinement decides the path as it would without it. An interruption
// still ends the refinement.
bool SmtItpAbsRefiner::confirm_real_path(const CubeList& trace) {
  const int n = static_cast<int>(trace.size());
  std::unique_ptr<brox::Environment> env;
  try {
    Configuration main_config;
    copy_config(options, OptionsManager::SOLVER, main_config);
    env = std::make_unique<brox::Environment>(main_config, tm, false);
    for (int k = 0; k < n; ++k) {
      if (k == n - 1 || options->ic3abs.refine_consider_trace)
        env->assert_formula(cube2term(trace[k], k));
    }
    env->assert_formula(unroller->at_time(init, 0));
    for (int k = 0; k < n - 1; ++k) env->assert_formula(unroller->at_time(trans, k));
    // Unsatisfiable and undecided are treated alike here: the caller goes on to the interpolating
    // solver, which needs its own proof anyway.
    if (env->check() != 1) return false;
  } catch (const TerminationTest::terminated&) {
    throw;
  } catch (const Exception&) {
    return false;
  }
  // build_cex_trace reads values through itp_env, so the solver with the model moves there. It has
  // no groups, and the old group numbers would mean nothing in it.
  itp_env = std::move(env);
  itp_groups.clear();
  return true;
}

bool SmtItpAbsRefiner::do_refine(const CubeList& trace) {
  const int n = static_cast<int>(trace.size());
  if (confirm_real_path(trace)) {
    build_cex_trace(n, true);
    return false;
  }
  itp_env = std::make_unique<brox::Environment>(itp_config, tm, false);
  itp_groups.clear();
  int g = itp_env->new_interpolation_group();
  // One group per transition and one for the last state: with n = 3, itp_groups receives two
  // groups and the third becomes last.
  for (int i = 1; i < n; ++i) {
    itp_groups.push_back(g);
    g = itp_env->new_interpolation_group();
  }
  const int last = g;
  // The incremental modes may refute the path before it is fully asserted; checked then suppresses
  // the remaining assertions and the final check.
  int answer = -1;
  bool checked = false;
  // A single state has no transition and thus no cut to interpolate at, so its cube and the
  // initial formula share one group.
  if (n == 1) {
    add_trace_elem(trace, 0, last);
    assert_in(last, unroller->at_time(init, 0));
  } else {
    switch (options->ic3abs.refinement_mode) {
      // Forward. For n = 4: transition 0 and state 0, state 1, check, transition 1, state 2,
      // check, transition 2, state 3, then the final check below. A prefix that is already
      // unsatisfiable refutes the whole path, and the groups of the later steps stay empty.
      case 1:
        add_concrete_step(0);
        add_trace_elem(trace, 0, last);
        for (int k = 1; k <= n - 2 && !checked; ++k) {
          add_trace_elem(trace, k, last);
          if (check() == 0) {
            answer = 0;
            checked = true;
          } else {
            add_concrete_step(k);
          }
        }
        if (!checked) add_trace_elem(trace, n - 1, last);
        break;
      // Backward. For n = 4: state 3 and transition 2, state 2, check, transition 1, state 1,
      // check, transition 0 with the initial formula, state 0, then the final check. An early
      // refutation therefore does not depend on the initial states.
      case 2:
        add_trace_elem(trace, n - 1, last);
        add_concrete_step(n - 2);
        for (int k = n - 3; k >= 0 && !checked; --k) {
          add_trace_elem(trace, k + 1, last);
          if (check() == 0) {
            answer = 0;
            checked = true;
          } else {
            add_concrete_step(k);
          }
        }
        if (!checked) add_trace_elem(trace, 0, last);
        break;
      // Everything at once, decided by the single check below.
      default:
        for (int k = 0; k < n; ++k) add_trace_elem(trace, k, last);
        create_concrete_bmc_path(n - 1);
        break;
    }
  }
  if (!checked) answer = check();
  // An undecided answer comes this way too, but is passed on as not satisfiable, so that no model
  // is read from it.
  if (answer != 0) {
    build_cex_trace(n, answer == 1);
    return false;
  }
  // The store is extended last: the minimizer has to see predicate_eqs without the new predicates,
  // and a failure before this point leaves the recorded predicates as they were.
  extract_new_predicates(n - 1);
  minimize_new_predicates(trace);
  add_new_predicates();
  return true;
}

const Term_* SmtItpAbsRefiner::get_interpolant(const std::vector<int>& a_groups) {
  try {
    return itp_env->get_interpolant(a_groups);
  } catch (const Exception& e) {
    throw Prover::error(std::string("refinement failure: ") + e.what(), -5);
  }
}

const Term_* SmtItpAbsRefiner::get_model_value(const Term_* t) {
  try {
    return itp_env->get_model_value(t);
  } catch (const Exception& e) {
    throw Prover::error(std::string("refinement failure: ") + e.what(), -5);
  }
}

// An interpolant of the path cut after step k speaks of the state at k
// alone. One that names an input, or a state at another time (the solver
// has returned such terms over a linearised product's input), is no
// interpolant: untimed, it relates the next state to the current step's
// input and prunes real paths.
void SmtItpAbsRefiner::check_interpolant_vars(const Term_* itp, int k) {
  hsh::HashSet<const Term_*> allowed, seen;
  for (const Term_* v : model->statevars()) allowed.insert(unroller->at_time(v, k));
  // An explicit stack with a seen set: deep terms cost no recursion, and shared subterms are
  // expanded once.
  TermList stack{itp};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    // Just symbols without arguments are compared. An application of a function is not rejected
    // itself, but its arguments are walked and tested.
    if (t->get_arity() == 0 && tm->is_constant(t->get_symbol()) && !allowed.contains(t)) {
      throw Prover::error("refinement failure: interpolant over " + t->to_shallow_str(), -5);
    }
    for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
}

// For each of the m cuts, the A side is the groups of steps 0 to i, so a_groups grows by one per
// round. With m = 2 the first interpolant, from group 0, speaks of state 1 and the second, from
// groups 0 and 1, of state 2.
void SmtItpAbsRefiner::extract_new_predicates(int m) {
  candidates.clear();
  std::vector<int> a_groups;
  for (int i = 0; i < m; ++i) {
    a_groups.push_back(itp_groups[i]);
    const Term_* raw = get_interpolant(a_groups);
    // Has to run on the timed term: untiming removes the step number that the check compares.
    check_interpolant_vars(raw, i + 1);
    const Term_* itp = unroller->untime(raw);
    get_predicates(tm, itp, candidates, abstract_bool_vars);
  }
  // take_new_candidates appends, so leftovers of an earlier refinement must go first.
  new_predicates.clear();
  take_new_candidates();
}

void SmtItpAbsRefiner::minimize_new_predicates(const CubeList& trace) {
  if (options->ic3abs.refine_minimize_preds &&
      !minimizer(trace, trans, predicate_eqs, new_predicates)) {
    throw Prover::error("refinement failure (predicates do not block the cex)", -5);
  }
  // Without this, a refuted path would be reported as refined while the abstraction stayed the
  // same, and the same counterexample could come back.
  if (new_predicates.empty())
    throw Prover::error("refinement failure (no new predicate found)", -5);
}

// Fills cex_trace with n cubes of equations between terms and their model values, one cube per
// state of the path.
void SmtItpAbsRefiner::build_cex_trace(int n, bool satisfiable) {
  cex_trace.clear();
  // An undecided answer may leave a stale model behind: a trace is read
  // only from a satisfiable check.
  bool have_model = satisfiable;
  if (have_model) {
    try {
      // A probe: the value of true is of no interest, but asking for it shows whether the solver
      // has a model to give.
      itp_env->get_model_value(tm->true_term);
    } catch (const Exception&) {
      have_model = false;
    }
  }
  if (!have_model) {
    // The same assertions again, in the main configuration, which answers
    // with a model or not at all.
    std::vector<const Term_*> asserted;
    // The formulas are fetched before the assignment below destroys the solver that holds them.
    // The groups are dropped, as nothing is interpolated after this.
    itp_env->get_asserted_formulas(asserted);
    Configuration main_config;
    copy_config(options, OptionsManager::SOLVER, main_config);
    itp_env = std::make_unique<brox::Environment>(main_config, tm, false);
    itp_groups.clear();
    for (const Term_* f : asserted) itp_env->assert_formula(f);
    if (itp_env->check() != 1) throw Prover::error("refinement failure", -5);
  }
  TermList init_ufs, trans_ufs;
  model->get_init_uninterpreted_functions(init_ufs);
  model->get_trans_uninterpreted_functions(trans_ufs, true);
  // Applications that also occur in the initial formula are listed through init_ufs at step 0, and
  // removing them here avoids listing them twice there. The binary search requires init_ufs to be
  // sorted by term_lt.
  std::erase_if(trans_ufs, [&](const Term_* a) {
    return std::binary_search(init_ufs.begin(), init_ufs.end(), a, term_lt);
  });
  for (int k = 0; k < n; ++k) {
    Cube& step = cex_trace.emplace_back();
    add_to_cex(model->statevars(), step, k);
    add_to_cex(model->inputs(), step, k);
    if (k == 0) add_to_cex(init_ufs, step, k);
    add_to_cex(trans_ufs, step, k);
  }
}

void SmtItpAbsRefiner::add_to_cex(const TermList& terms, Cube& step, int k) {
  for (const Term_* v : terms) {
    const Term_* val = get_model_value(unroller->at_time(v, k));
    // An application is shown over argument values. If x is 3 at step k and f(x) has the value 5,
    // the literal is f(3) = 5, while x itself gives x = 3.
    const Term_* shown = is_application(v) ? eval_in_model(v, k) : v;
    step.push_back(literal_of(tm, make_value_equal(tm, shown, val)));
  }
}

// Nested applications keep their shape, so f(g(x)) with x = 3 becomes f(g(3)); an argument of
// another kind, such as x + 1, is replaced by its value as a whole.
const Term_* SmtItpAbsRefiner::eval_in_model(const Term_* v, int k) {
  if (!is_application(v)) {
    return get_model_value(unroller->at_time(v, k));
  }
  TermList args;
  for (uint64_t i = 0; i < v->get_arity(); ++i) args.push_back(eval_in_model(v->get_child(i), k));
  return tm->make_term(v->get_symbol(), args);
}

bool SmtItpAbsRefiner::debug_check_abstraction(const CubeList& trace) {
  Configuration config;
  options->quendleopts(OptionsManager::SOLVER).config.copy_to(config);
  // This environment has a term manager of its own, so every formula is copied into it before it
  // is asserted.
  brox::Environment env(config, false);
  TermManager* own = env.get_term_manager();
  auto copy = [&](const Term_* t) { return own->copy_term(tm, t); };
  const int n = static_cast<int>(trace.size());
  env.push_backtrack_point();
  env.assert_formula(copy(cube2term(trace[0], 0)));
  // The first cube lies within the initial states exactly when it is unsatisfiable together with
  // their negation. The backtrack point keeps this negation out of the path queries that follow.
  env.assert_formula(copy(tm->make_not(unroller->at_time(init, 0))));
  // An undecided check counts as outside.
  const bool outside = env.check() != 0;
  env.pop_backtrack_point();
  if (outside) return false;
  env.assert_formula(copy(cube2term(trace[n - 1], n - 1)));
  std::vector<TheoryLit> labels;
  bool sat = true;
  // Grows the path backward from the last state and stops at the first suffix that is
  // unsatisfiable. A trace of one state skips the loop and is accepted after the initial check.
  for (int k = n - 2; k >= 0 && sat; --k) {
    env.assert_formula(copy(unroller->at_time(abstract_trans, k)));
    env.assert_formula(copy(cube2term(trace[k], k)));
    for (size_t i = 0; i < all_predicates.size(); ++i) {
      // Predicate 3 at step 1 gets the label ".pred.3.1", so a printed name tells both the
      // predicate and the place where it was needed.
      const std::string name = ".pred." + std::to_string(i) + "." + std::to_string(k);
      const Term_* label = own->make_constant(env.declare_function(name, own->bool_type));
      const Term_* eq = unroller->at_time(predicate_equivalence(abstractor, all_predicates[i]), k);
      const Term_* own_eq = copy(eq);
      // The label implies the equivalence, which thus holds under the assumption of the label and
      // can be traced in the unsatisfiable assumptions.
      env.assert_formula(own->make_or(own->make_not(label), own_eq));
      labels.emplace_back(label);
    }
    sat = env.check_with_assumptions(labels) != 0;
    if (sat) continue;
    for (TheoryLit l : env.get_unsat_assumptions()) {
      const std::string name = l.atom()->get_symbol()->get_name();
      std::cout << (l.negative() ? "(not " + name + ")" : name) << "\n";
    }
  }
  return sat;
}

namespace {

// A configuration that records every solver call into the file.
void recording(Configuration& config, const std::string& filename) {
  config.api_call_trace = 1;
  config.api_call_trace_filename = filename;
  config.api_call_trace_dump_config = false;
}

}  // namespace

// c_k[k] and T[k], with I[0] at the first step.
const Term_* SmtItpAbsRefiner::step_formula(const CubeList& trace, size_t k) {
  const int step = static_cast<int>(k);
  const Term_* f = cube2term(trace[k], step);
  if (k == 0) f = tm->make_and(f, unroller->at_time(init, 0));
  return tm->make_and(f, unroller->at_time(trans, step));
}

void SmtItpAbsRefiner::debug_dump_interpolants(const CubeList& trace, const TermList& interpolants,
                                               const std::string& filename) {
  Configuration config;
  recording(config, filename);
  brox::Environment env(config, tm, true);
  const int n = static_cast<int>(trace.size());
  TermList elems;
  // One formula per transition and then the last state, so a trace of n states goes with n - 1
  // interpolants.
  for (size_t i = 0; i < interpolants.size(); ++i) elems.push_back(step_formula(trace, i));
  elems.push_back(cube2term(trace[n - 1], n - 1));
  for (size_t j = 0; j < interpolants.size(); ++j) {
    const Term_* a = tm->true_term;
    const Term_* b = tm->true_term;
    for (size_t i = 0; i <= j; ++i) a = tm->make_and(a, elems[i]);
    for (size_t i = j + 1; i < elems.size(); ++i) b = tm->make_and(b, elems[i]);
    const Term_* itp = interpolants[j];
    env.push_backtrack_point();
    // The terms in one order whatever the compiler: the second disjunct first.
    const Term_* itp_and_b = tm->make_and(itp, b);
    // Unsatisfiable exactly when the term has the two logical properties of an interpolant: A
    // implies it, and it contradicts B. The answer is not read here; the query is made for the
    // recording.
    env.assert_formula(tm->make_or(tm->make_and(a, tm->make_not(itp)), itp_and_b));
    env.check();
    env.pop_backtrack_point();
  }
}

void SmtItpAbsRefiner::debug_dump_interpolation(const CubeList& trace,
                                                const std::string& filename) {
  Configuration config;
  recording(config, filename);
  config.interpolation = true;
  config.preprocessor.toplevel_propagation = false;
  brox::Environment env(config, tm, true);
  const int n = static_cast<int>(trace.size());
  // One new group per transition step, then one for the last state, which has no transition after
  // it.
  for (int k = 0; k < n - 1; ++k) {
    env.set_interpolation_group(env.new_interpolation_group());
    env.assert_formula(step_formula(trace, k));
  }
  env.set_interpolation_group(env.new_interpolation_group());
  env.assert_formula(cube2term(trace[n - 1], n - 1));
  env.check();
}

}  // namespace brox::ic3
