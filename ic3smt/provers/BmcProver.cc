#include "ic3smt/provers/BmcProver.h"

#include <algorithm>
#include <iomanip>

#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/TraceValues.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

// Where two operands of a call would make new terms, they are made in
// statements of their own, the last operand first: the solver numbers terms
// in the order they are made and its search follows the numbers, so that
// order is written here rather than left to the compiler's order of
// evaluating arguments.

namespace brox::ic3 {

BmcProver::BmcProver(Logger* logger, ModelManager* model, OptionsManager* options)
    : logger(logger),
      model(model),
      options(options),
      tm(model->get_term_manager()),
      num_statevars(model->statevars().size()) {}

BmcProver::~BmcProver() {
  clear();
}

void BmcProver::clear() {
  solver.reset();
  unroller.reset();
  live_mode = SAFETY;
  trans = nullptr;
  bad_prop = nullptr;
  k = -1;
  live_k = -1;
  assumptions.clear();
  untracked.clear();
  loop_selectors.clear();
  diverging.clear();
  tracked_vars.clear();
  solve_time = 0;
  prove_time = 0;
  run_start = get_cpu_time_sec();
}

bool BmcProver::kzeno_on() const {
  return model->get_kzeno_time_var() != nullptr && options->live.kzeno_enabled;
}

// A record without a sampling variable (a refiner's empty record): the plain
// lasso is searched, without the time conditions.
bool BmcProver::kzeno_lasso() const {
  return kzeno_on() && klive.sample_var != nullptr;
}

const TheoryLit* BmcProver::diverging_lit(const Term_* v) const {
  auto it = diverging.find(v);
  return it != diverging.end() ? &it->second : nullptr;
}

const Term_* BmcProver::make_equal(const Term_* a, const Term_* b) {
  return make_value_equal(tm, a, b);
}

void BmcProver::assert_formula(const Term_* f) {
  solver->add_formula(f, TheoryLit());
}

const Term_* BmcProver::term_of(TheoryLit l) const {
  return lit_term(tm, l);
}

// Clauses go in as formulas: the solver's preprocessing rewrites asserted
// formulas, and a clause over raw atoms would miss what it substituted.
void BmcProver::assert_clause(std::initializer_list<TheoryLit> lits) {
  const Term_* f = tm->false_term;
  for (TheoryLit l : lits) f = tm->make_or(f, term_of(l));
  assert_formula(f);
}

void BmcProver::define_running_flag(TheoryLit d, TheoryLit a, TheoryLit i, TheoryLit p) {
  assert_clause({~d, a, i});
  assert_clause({~d, a, p});
  assert_clause({~a, d});
  assert_clause({d, ~i, ~p});
}

void BmcProver::initialize(int prop_idx) {
  clear();
  const Property& p = model->properties().at(prop_idx);
  ModelManager::KLiveData data;
  LiveMode mode = SAFETY;
  if (p.property_kind == Property::LIVENESS) {
    mode = options->bmc.use_kliveness ? KLIVE : LASSO;
    data = model->get_klive_data(prop_idx);
    if (mode == KLIVE || (kzeno_on() && !data.initialized)) {
      model->setup_klive(prop_idx, mode == KLIVE ? kzeno_on() : true, true);
      data = model->get_klive_data(prop_idx);
    }
  }
  initialize(p.formula, mode, data);
}

// The unrolling reaches the solver with the declared transcendental
// functions in the solver's own operators, so that a trace is one of the
// model as the model manager reads it.
void BmcProver::initialize(const Term_* prop, LiveMode mode, const ModelManager::KLiveData& data) {
  clear();
  bad_prop = model->with_solver_functions(prop);
  live_mode = mode;
  klive = data;
  live_k = mode == KLIVE ? 0 : -1;
  solver.reset(IC3SolverFactory::get(options)->new_satsolver(model, options, false, true));
  unroller = std::make_unique<Unroller>(model);
  const Term_* init = model->with_solver_functions(model->init());
  trans = model->with_solver_functions(model->trans());
  if (kzeno_on()) {
    loop_start_time = model->new_state_var(
        tm->rat_type, ".{kz-bmc-loop-time-start}" + std::to_string(prop->get_id()));
    init = tm->make_and(init, tm->make_equal(loop_start_time, tm->make_number(0)));
  }
  assert_formula(unroller->at_time(init, 0));
  k = -1;
  if (mode == LASSO) init_liveness();
}

// A plain (untimed) state variable never occurs in the unrolled model: it
// serves as the register holding the state at the loop start.
void BmcProver::init_liveness() {
  const Term_* time = model->get_kzeno_time_var();
  if (time != nullptr) {
    untracked.insert(time);
    if (options->live.kzeno_enabled) untracked.insert(loop_start_time);
  }
  for (size_t i = 0; i < model->properties().size(); ++i) {
    if (model->properties()[i].property_kind != Property::LIVENESS) continue;
    const ModelManager::KLiveData d = model->get_klive_data(i);
    for (const Term_* t : {d.counter, d.time_copy, d.bound_var, d.kzeno_bound}) {
      if (t != nullptr) untracked.insert(t);
    }
  }
  const TermList& vars = model->statevars();
  for (size_t i = 0; i < num_statevars; ++i) {
    if (!untracked.contains(vars[i])) tracked_vars.push_back(vars[i]);
  }
  const TheoryLit l0 = solver->new_var();
  loop_selectors.push_back(l0);
  for (const auto& [v, preds] : model->diverging_var_predicates()) {
    if (v == time) {
      for (const Term_* e : preds) {
        const Term_* e0 = unroller->at_time(model->with_solver_functions(e), 0);
        assert_formula(tm->make_or(term_of(~l0), e0));
      }
      continue;
    }
    const TheoryLit dv = solver->new_var();
    diverging[v] = dv;
    for (const Term_* e : preds) {
      const Term_* e0 = unroller->at_time(model->with_solver_functions(e), 0);
      const Term_* looping = tm->make_or(term_of(~l0), e0);
      assert_formula(tm->make_or(term_of(~dv), looping));
    }
  }
  const TheoryLit z = solver->new_var();
  assert_clause({~z});
  in_loop = fair = z;
  if (kzeno_on()) sample_seen = time_progress = ends_later = z;
  for (const Term_* v : tracked_vars) {
    const Term_* same = make_equal(v, unroller->at_time(v, 0));
    const Term_* f = tm->make_or(term_of(~l0), same);
    const TheoryLit* dv = diverging_lit(v);
    assert_formula(dv != nullptr ? tm->make_or(f, term_of(*dv)) : f);
  }
}

const Term_* BmcProver::extend_k_liveness() {
  ++live_k;
  return tm->make_leq(klive.counter, tm->make_number(live_k));
}

lbool BmcProver::step() {
  ++k;
  assumptions.clear();
  TheoryLit b;
  if (live_mode == LASSO) {
    assumptions.push_back(loop_selectors.back());
    assumptions.push_back(fair);
    if (kzeno_lasso()) {
      assumptions.push_back(sample_seen);
      assumptions.push_back(time_progress);
    }
  } else {
    b = solver->new_var();
    const Term_* good = tm->make_not(unroller->at_time(bad_prop, k));
    assert_formula(tm->make_iff(term_of(b), good));
    assumptions.push_back(b);
  }
  bool sat;
  {
    TimeAccumulator timer(solve_time);
    sat = solver->solve(assumptions);
    // A loop along which the time rose but came back no later than it
    // started is taken again at the same times or earlier: no run on which
    // time diverges, and conditions such as t >= c that held on the first
    // pass may fail on later ones. Only a loop that ends later than it
    // starts repeats later each time. Asked for only when the lasso found
    // misses it: where the time never falls a rise is a later end, and the
    // search stays as it was.
    if (sat && kzeno_lasso() && solver->get_model_value(ends_later) != l_True) {
      assumptions.push_back(ends_later);
      sat = solver->solve(assumptions);
    }
  }
  if (sat) {
    if (live_mode != KLIVE) return l_False;
    bad_prop = extend_k_liveness();
  }
  (*logger)("IC3") << loglevel(3) << k << ": " << std::fixed << std::setprecision(3)
                   << get_cpu_time_sec() - run_start << endlog;
  if (live_mode == SAFETY) assert_clause({~b});
  assert_formula(unroller->at_time(trans, k));
  if (live_mode == LASSO) step_liveness();
  return l_Undef;
}

void BmcProver::step_liveness() {
  const int n = k + 1;
  const TheoryLit lk = loop_selectors.back();
  const TheoryLit ik = in_loop, fk = fair, tk = sample_seen, uk = time_progress;
  const TheoryLit p = literal_of(tm, tm->make_not(unroller->at_time(bad_prop, n)));
  const TheoryLit ln = solver->new_var(), in = solver->new_var(), fn = solver->new_var();
  for (const Term_* v : tracked_vars) {
    const Term_* same = make_equal(v, unroller->at_time(v, n));
    const Term_* f = tm->make_or(term_of(~ln), same);
    const TheoryLit* dv = diverging_lit(v);
    assert_formula(dv != nullptr ? tm->make_or(f, term_of(*dv)) : f);
  }
  const Term_* time = model->get_kzeno_time_var();
  const Term_* not_in = term_of(~in);
  const Term_* outside = tm->make_and(term_of(~ln), not_in);
  for (const auto& [v, preds] : model->diverging_var_predicates()) {
    const TheoryLit* dv = v == time ? nullptr : diverging_lit(v);
    for (const Term_* e : preds) {
      const Term_* e_n = unroller->at_time(model->with_solver_functions(e), n);
      const Term_* f = tm->make_or(outside, e_n);
      assert_formula(dv != nullptr ? tm->make_or(term_of(~*dv), f) : f);
    }
  }
  assert_clause({~ik, in});
  assert_clause({~lk, in});
  assert_clause({~in, ik, lk});
  define_running_flag(fn, fk, ik, p);
  if (kzeno_lasso()) {
    const TheoryLit tn = solver->new_var(), un = solver->new_var(), w = solver->new_var();
    const Term_* sampled = unroller->at_time(klive.sample_var, n);
    assert_formula(tm->make_iff(term_of(w), sampled));
    define_running_flag(tn, tk, ik, w);
    const Term_* start_k = unroller->at_time(loop_start_time, k);
    const Term_* starts = tm->make_equal(unroller->at_time(time, k), start_k);
    assert_formula(tm->make_or(term_of(~lk), starts));
    const Term_* start_kept = tm->make_equal(unroller->at_time(loop_start_time, n), start_k);
    assert_formula(tm->make_or(term_of(~in), start_kept));
    const Term_* start_n = unroller->at_time(loop_start_time, n);
    const Term_* minus_start = tm->make_times(tm->make_number(-1), start_n);
    const Term_* diff = tm->make_plus(unroller->at_time(time, n), minus_start);
    const TheoryLit q = literal_of(tm, tm->make_not(tm->make_leq(diff, tm->make_number(0))));
    define_running_flag(un, uk, ik, q);
    sample_seen = tn;
    time_progress = un;
    ends_later = q;
  }
  loop_selectors.push_back(ln);
  in_loop = in;
  fair = fn;
}

lbool BmcProver::prove(int prop_idx) {
  // Started before the initialisation, which zeroes the figure.
  TimeAccumulator timer(prove_time);
  initialize(prop_idx);
  for (int n = 0;; ++n) {
    const lbool r = step();
    if (r != l_Undef) return r;
    if (search_bound_callback != nullptr) (*search_bound_callback)(n);
    if (options->bmc.max_k > 0 && n >= options->bmc.max_k) return l_Undef;
  }
}

int BmcProver::get_counterexample_trace(CubeList& out) {
  if (solver == nullptr || !solver->build_smt_model()) return -2;
  TraceValues values(model, solver.get(), unroller.get());
  if (k < 0) return -1;
  const TermList& vars = model->statevars();
  int loop = -1;
  for (int i = 0; i <= k; ++i) {
    Cube& cube = out.emplace_back();
    if (live_mode == LASSO && loop < 0 && solver->get_model_value(loop_selectors[i]) == l_True) {
      loop = i;
    }
    for (size_t j = 0; j < num_statevars; ++j) {
      const Term_* v = vars[j];
      const Term_* val = solver->get_smt_model_value(unroller->at_time(v, i));
      if (val == nullptr) continue;
      cube.push_back(literal_of(tm, make_equal(v, val)));
      if (i == k && loop >= 0 && !untracked.contains(v)) {
        const TheoryLit* dv = diverging_lit(v);
        if (dv != nullptr && solver->get_model_value(*dv) == l_True) continue;
        if (solver->get_smt_model_value(unroller->at_time(v, loop)) != val) return -2;
      }
    }
    if (i < k) values.add(model->inputs(), cube, i);
    values.add_applications(cube, i);
  }
  return loop;
}

void BmcProver::get_counterexample_diverging_vars(TermList& out) {
  const TermList& vars = model->statevars();
  for (size_t j = 0; j < num_statevars; ++j) {
    const TheoryLit* dv = diverging_lit(vars[j]);
    if (dv != nullptr && solver->get_model_value(*dv) == l_True) out.push_back(vars[j]);
  }
}

StatList BmcProver::get_stats() {
  StatList s;
  s.emplace_back("reached_k", std::to_string(k));
  add_stat(s, "solve_time", solve_time);
  add_stat(s, "prove_time", prove_time);
  if (live_k >= 0) s.emplace_back("live_reached_k", std::to_string(live_k));
  return s;
}

}  // namespace brox::ic3
