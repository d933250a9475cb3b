/*
 * Keeps a lower and an upper bound around the optimum of a linear objective and narrows them step
 * by step. A model's value arrives as the candidate; search_step_sat turns it into opt_value,
 * records it in the history and moves the bound on the goal's side once the model is good enough
 * for it. The next step is either linear, asking for better than the last history entry, or
 * binary, asking for better than a pivot between the bounds. Values may carry an infinitesimal
 * part or be infinite, so the term builders and the final conversion translate them into ordinary
 * numbers.
 */
#include "smtsolver/opt/LaOptSearch.h"

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

using la::DNumber;

namespace {

// A zero or negative exponent gives 1, since the loop does not run.
QNumber power_of_ten(int32_t e) {
  QNumber r(1);
  for (int32_t i = 0; i < e; ++i) r *= QNumber(10);
  return r;
}

DNumber finite(const QNumber& q) {
  return DNumber(q, 0);
}

}  // namespace

LaOptSearch::LaOptSearch(OptEnvironment* env, std::unique_ptr<LaObjective> objective)
    : BoundedOptSearch(env, std::move(objective)),
      la_objective(static_cast<const LaObjective*>(&OptSearch::get_objective())) {
  init_values();
}

void LaOptSearch::init_values() {
  linear_gain = binary_gain = unsat_gain = DNumber();
  // Conflict counts start at 1 because the adaptive heuristic divides by them.
  binary_conflicts = linear_conflicts = 1;
  lower_bound = DNumber::minus_inf;
  upper_bound = DNumber::plus_inf;
  opt_value = pivot = candidate = external_optimum = worst();
  history.clear();
  update_error();
  // A search that is only handed to a theory solver has no configuration.
  if (config == nullptr) return;
  split_factor = config->dpll.opt_bin_split;
  // The configured factor measures the distance from the goal's end of the interval. With factor
  // 1/4 and bounds 0 and 100, minimizing splits at 25 and maximizing, with the factor flipped to
  // 3/4, at 75.
  if (maximizing()) split_factor = QNumber(1) - split_factor;
  abs_threshold = finite(config->dpll.opt_abs_interval);
  threshold_enabled = config->dpll.opt_abs_interval.sign() > 0;
  infinity_bound = power_of_ten(config->theory.la.la_opt_inf_exponent);
  model_epsilon = QNumber(1) / power_of_ten(config->theory.la.la_opt_eps_exponent);
}

const DNumber& LaOptSearch::worst() const {
  return maximizing() ? DNumber::minus_inf : DNumber::plus_inf;
}

bool LaOptSearch::is_int() const {
  return la_objective->term->get_type() == manager->int_type;
}

void LaOptSearch::update_error() {
  // Equality is tested first so that two equal infinite bounds give width 0 and are never
  // subtracted.
  if (lower_bound == upper_bound) {
    interval_width = DNumber();
  } else if (lower_bound.is_inf() || upper_bound.is_inf()) {
    interval_width = DNumber::plus_inf;
  } else {
    interval_width = upper_bound - lower_bound;
  }
}

QNumber LaOptSearch::numeral_value(const Term_* t) const {
  if (t == nullptr) return QNumber(0);
  auto it = manager->number_values.find(t->get_symbol());
  return it == manager->number_values.end() ? QNumber(0) : it->second;
}

// Below a distance of 1 the epsilon shrinks with the interval, so that it does not step over the
// other end: with a model epsilon of 1/1000, the bounds 2 and 5/2 give 1/2000.
QNumber LaOptSearch::get_scaled_model_eps(const DNumber& a, const DNumber& b) const {
  if (a.is_inf() || b.is_inf()) return model_epsilon;
  const DNumber d = b - a;
  if (d < finite(QNumber(1))) return model_epsilon * d.value();
  return model_epsilon;
}

bool LaOptSearch::theory_solver_enabled() const {
  return config->theory.la.enabled && config->theory.la.laz_enabled && config->theory.na.enabled;
}

int LaOptSearch::value_get_epsilon(api_code c) const {
  const DNumber& d = value(c);
  return d.is_inf() ? 0 : d.delta().sign();
}

// Only the sign of the infinitesimal part is printed: 5 minus any multiple of epsilon becomes (+ 5
// (- epsilon)).
std::string LaOptSearch::number_to_str(const DNumber& d) const {
  if (d.is_plus_inf()) return "oo";
  if (d.is_minus_inf()) return "(- oo)";
  const std::string n = print(manager->make_number(d.value()));
  if (d.delta().is_zero()) return n;
  return "(+ " + n + " " + (d.delta().sign() > 0 ? "epsilon" : "(- epsilon)") + ")";
}

// ---- term builders ------------------------------------------------------

const Term_* LaOptSearch::make_not_better_than(const Term_* t) {
  const Term_* v = la_objective->search_variable;
  return maximizing() ? manager->make_leq(v, t) : manager->make_leq(t, v);
}

// The strict comparison is the negation of a non-strict one: when maximizing, not (v <= t) means v
// > t.
const Term_* LaOptSearch::make_better_than(const Term_* t) {
  return manager->make_not(make_not_better_than(t));
}

const Term_* LaOptSearch::make_not_worse_than(const Term_* t) {
  const Term_* v = la_objective->search_variable;
  return maximizing() ? manager->make_leq(t, v) : manager->make_leq(v, t);
}

const Term_* LaOptSearch::make_worse_than(const Term_* t) {
  return manager->make_not(make_not_worse_than(t));
}

const Term_* LaOptSearch::make_better_than(const DNumber& d) {
  // Nothing beats the goal's own infinity; everything beats the other one.
  if (d.is_inf())
    return (d.is_plus_inf() == maximizing()) ? manager->false_term : manager->true_term;
  const Term_* n = manager->make_number(d.value());
  const Term_* v = la_objective->search_variable;
  // An infinitesimal on the near side turns the strict bound into a non-strict one. When
  // maximizing, a real value above 5 - epsilon is at least 5, so the term is 5 <= v; beating 5
  // itself needs v > 5.
  const int k = d.delta().sign();
  if (maximizing()) return k < 0 ? manager->make_leq(n, v) : make_better_than(n);
  return k > 0 ? manager->make_leq(v, n) : make_better_than(n);
}

// ---- candidates ---------------------------------------------------------

void LaOptSearch::candidate_optimum_store(const Term_* t) {
  candidate_optimum_store(finite(numeral_value(t)), from_model);
}

void LaOptSearch::candidate_optimum_store(const DNumber& d) {
  candidate_optimum_store(d, from_model);
}

void LaOptSearch::candidate_optimum_store(const Term_* t, value_source source) {
  candidate_optimum_store(finite(numeral_value(t)), source);
}

// The source decides what happens to external_optimum, from which nira_requires_binary_step takes
// its pivot. A model value resets it to the worst value, which turns that step off; a theory value
// sets it; a plain value leaves it as it was.
void LaOptSearch::candidate_optimum_store(const DNumber& d, value_source source) {
  OptSearch::candidate_optimum_store();
  switch (source) {
    case from_model:
      candidate = d;
      external_optimum = worst();
      break;
    case from_theory:
      candidate = d;
      external_optimum = candidate;
      break;
    case from_abstract:
      if (!candidate.is_inf()) {
        candidate = d;
        external_optimum = candidate;
      }
      break;
    case plain:
      candidate = d;
      break;
  }
}

// external_optimum is kept, so it can still steer the next step after search_step_sat has dropped
// the candidate.
void LaOptSearch::candidate_optimum_discard() {
  OptSearch::candidate_optimum_discard();
  candidate = worst();
}

// ---- steps --------------------------------------------------------------

search_step LaOptSearch::search_propose_next_step() {
  const bool linear = strategy_requires_linear_step();
  // This call also sets the pivot when it answers true, and it takes precedence over the
  // strategy's wish for a linear step.
  if (nira_requires_binary_step()) return binary_step;
  if (linear) return linear_step;
  return compute_pivot() ? binary_step : linear_step;
}

// Two satisfiable linear steps and one satisfiable binary step are needed before the rates mean
// anything. After that the better gain per conflict wins, and a tie goes to linear. On integers
// half of the unsat gain counts too: binary gain 6 and unsat gain 8 over 4 conflicts give 1.5 + 1
// = 2.5, which beats a linear rate of 2.
bool LaOptSearch::adaptive_heuristic_requires_linear_step() {
  if (stats.get_sat_lin_search_steps() < 2) return true;
  if (!stats.has_sat_binary_step()) return false;
  const QNumber linear_rate = linear_gain.value() / QNumber(linear_conflicts);
  QNumber binary_rate = binary_gain.value() / QNumber(binary_conflicts);
  if (is_int()) binary_rate += QNumber(1, 2) * (unsat_gain.value() / QNumber(binary_conflicts));
  return !(linear_rate < binary_rate);
}

bool LaOptSearch::compute_pivot() {
  // An optimum with an infinitesimal part is not bisected further; the caller falls back to a
  // linear step.
  if (!opt_value.is_inf() && !opt_value.delta().is_zero()) {
    pivot = worst();
    return false;
  }
  QNumber p;
  if (!lower_bound.is_inf() && !upper_bound.is_inf()) {
    p = split_factor * upper_bound.value() + (QNumber(1) - split_factor) * lower_bound.value();
    // Rounding keeps the same integers: maximizing, v > 6.75 and v > 6 both start at 7;
    // minimizing, v < 2.25 and v < 3 both end at 2.
    if (is_int() && !p.is_integer()) p = maximizing() ? p.floor() : p.floor() + QNumber(1);
  } else if (lower_bound < DNumber() && upper_bound > DNumber()) {
    p = QNumber(0);
  } else if (!lower_bound.is_inf()) {
    // With one side open the pivot grows tenfold away from the known bound. A bound of 0 would
    // stay at 0, so it starts at 1, or at -1 in the branch below.
    p = QNumber(10) * lower_bound.value();
    if (p.is_zero()) p = QNumber(1);
  } else {
    p = QNumber(10) * upper_bound.value();
    if (p.is_zero()) p = QNumber(-1);
  }
  const DNumber candidate_pivot = finite(p);
  // The pivot must lie strictly between the bounds. Maximizing an integer between 4 and 5 with
  // split factor 3/4 gives 4.75, rounded to 4, which is no progress, so a linear step follows.
  if (candidate_pivot <= lower_bound || candidate_pivot >= upper_bound) {
    pivot = worst();
    return false;
  }
  pivot = candidate_pivot;
  return true;
}

bool LaOptSearch::nira_requires_binary_step() {
  const DNumber& x = external_optimum;
  if (x.is_inf() || x == opt_value) return false;
  const QNumber eps = get_scaled_model_eps(lower_bound, upper_bound);
  if (maximizing()) {
    if (!upper_bound.is_inf() && !(x < upper_bound)) return false;
    // An external optimum of 5 - epsilon under the upper bound 5 would make the pivot term demand
    // v >= 5. Stepping back by the scaled epsilon, to 4.999 for 1/1000, asks for a value just
    // below the bound instead.
    const bool at_bound =
        x.delta().sign() < 0 && !upper_bound.is_inf() && upper_bound.value() == x.value();
    pivot = at_bound ? upper_bound - finite(eps) : x;
  } else {
    if (!lower_bound.is_inf() && !(lower_bound < x)) return false;
    const bool at_bound =
        x.delta().sign() > 0 && !lower_bound.is_inf() && lower_bound.value() == x.value();
    pivot = at_bound ? lower_bound + finite(eps) : x;
  }
  return true;
}

bool LaOptSearch::check_model_is_good_for(const DNumber& d) {
  const bool own_infinity = maximizing() ? d.is_plus_inf() : d.is_minus_inf();
  const bool inward = !d.is_inf() && (maximizing() ? d.delta().sign() < 0 : d.delta().sign() > 0);
  if (!own_infinity && !inward) return true;
  const QNumber m =
      model != nullptr ? numeral_value(model->get_value(la_objective->term)) : QNumber(0);
  if (maximizing()) {
    if (own_infinity) return !(m < infinity_bound);
    return !(m < d.value() - get_scaled_model_eps(lower_bound, d));
  }
  if (own_infinity) return !(infinity_bound.neg() < m);
  return !(d.value() + get_scaled_model_eps(d, upper_bound) < m);
}

bool LaOptSearch::search_should_continue() {
  if (!started) return false;
  if (state == unknown) return true;
  if (state != sat_partial) return false;
  // A limit of 0 means no limit. Once the limit is used up, the search goes on only until the
  // model is good for the optimum.
  if (sat_step_limit == 0 || stats.get_sat_search_steps() - sat_steps_at_limit < sat_step_limit) {
    return true;
  }
  return !check_model_is_good_for(opt_value);
}

void LaOptSearch::move_goal_bound() {
  if (maximizing()) {
    lower_bound = opt_value;
    log_update_lower_bound();
  } else {
    upper_bound = opt_value;
    log_update_upper_bound();
  }
}

bool LaOptSearch::search_step_sat(bool full) {
  // The last entry was not yet good and the candidate does not improve on it. The new model is
  // stored before the test because check_model_is_good_for reads it.
  if (search_was_sat() && !history.back().second &&
      !(maximizing() ? opt_value < candidate : candidate < opt_value)) {
    // The same value again: only the model may have become good for it.
    candidate_optimum_discard();
    store_model(full);
    if (check_model_is_good_for(opt_value)) {
      history.emplace_back(opt_value, true);
      move_goal_bound();
      update_error();
      do_check_termination();
      shift_linear_step_lit();
    }
    return full;
  }
  // A candidate equal to the bound on the goal's side brings no progress and is rejected, while
  // one that reaches the opposite bound is accepted.
  const bool rejected = maximizing() ? (candidate > upper_bound || candidate <= lower_bound)
                                     : (candidate >= upper_bound || candidate < lower_bound);
  if (rejected) {
    candidate_optimum_discard();
    return false;
  }
  // The gain is 1 when no finite difference exists. It is taken before the bound moves: lower
  // bound 3 and candidate 7 give 4.
  DNumber gain = finite(QNumber(1));
  if (maximizing() && !candidate.is_inf() && !lower_bound.is_inf()) {
    gain = candidate - lower_bound;
  } else if (!maximizing() && !candidate.is_inf() && !upper_bound.is_inf()) {
    gain = upper_bound - candidate;
  }
  count_sat_step(gain);
  store_model(full);
  opt_value = candidate;
  const bool good = check_model_is_good_for(opt_value);
  history.emplace_back(opt_value, good);
  candidate_optimum_discard();
  log_search_step_sat();
  // If the model is not good enough the bound stays, and the false flag in the history makes the
  // next linear step ask for a closer model of the same optimum.
  if (good) {
    move_goal_bound();
    update_error();
    do_check_termination();
  }
  return full;
}

void LaOptSearch::add_unsat_gain(const DNumber& bound, const DNumber& from, const DNumber& to) {
  if (!bound.is_inf()) unsat_gain += from - to;
}

// For an entry without a good model the term asks for what check_model_is_good_for accepts: 5 -
// epsilon lowered by 1/1000 becomes 4.999 <= v, and plus infinity becomes infinity_bound <= v.
// Asking for the previous entry needs at least two in the history.
const Term_* LaOptSearch::make_better_than_optvalue(bool previous) {
  const auto& [v, good] = history[history.size() - (previous ? 2 : 1)];
  if (good) return make_better_than(v);
  if (maximizing()) {
    if (v.is_plus_inf()) return make_better_than(DNumber(infinity_bound, -1));
    return make_better_than(v - finite(get_scaled_model_eps(lower_bound, v)));
  }
  if (v.is_minus_inf()) return make_better_than(DNumber(infinity_bound.neg(), 1));
  return make_better_than(v + finite(get_scaled_model_eps(v, upper_bound)));
}

const Term_* LaOptSearch::make_better_than_pivot(bool integer) {
  // compute_pivot already rounds for an Int objective, but a pivot from the external optimum can
  // be fractional.
  if (integer && !pivot.is_inf() && !pivot.value().is_integer()) {
    const QNumber f = pivot.value().floor();
    return make_better_than(finite(maximizing() ? f : f + QNumber(1)));
  }
  return make_better_than(pivot);
}

// ---- values as terms ----------------------------------------------------

const Term_* LaOptSearch::value_to_term(api_code c, const Term_* inf, const Term_* eps) {
  const DNumber& d = value(c);
  const auto is_numeral = [this](const Term_* t) {
    return manager->number_values.contains(t->get_symbol());
  };
  const auto minus = [this](const Term_* t) {
    return manager->make_times(t, manager->make_number(-1));
  };
  const int k = d.is_inf() ? 0 : d.delta().sign();
  const Term_* r = d.is_inf() ? nullptr : manager->make_number(d.value());
  // For the optimum with a model at hand, a numeral given for infinity or epsilon competes with
  // the model's value and the better one is returned. For plus infinity given as 100, a model
  // value of 250 returns 250 and one of 40 returns 100. For 5 - epsilon with epsilon 1/10, 4.5
  // returns 4.9 and 4.99 returns itself.
  if (model != nullptr && c == optimum) {
    const Term_* w = model->get_value(la_objective->search_variable);
    const QNumber m = numeral_value(w);
    if (d.is_inf()) {
      if (inf == nullptr) return w;
      if (!is_numeral(inf)) return d.is_minus_inf() ? minus(inf) : inf;
      const QNumber n = numeral_value(inf);
      if (n.sign() < 0) throw Exception("inf cannot be a negative value");
      if (d.is_minus_inf()) return n.neg() < m ? manager->make_number(n.neg()) : w;
      return m < n ? inf : w;
    }
    if (k != 0) {
      if (eps == nullptr) return w;
      if (!is_numeral(eps)) return manager->make_plus(r, k < 0 ? minus(eps) : eps);
      const QNumber n = numeral_value(eps);
      if (n.sign() < 0) throw Exception("eps cannot be a negative value");
      const QNumber t = k < 0 ? d.value() - n : d.value() + n;
      const bool nearer = k < 0 ? m < t : t < m;
      return nearer ? manager->make_number(t) : w;
    }
    return w;
  }
  // Without a model, or for another value than the optimum, missing terms are replaced by the
  // infinity bound and the scaled epsilon.
  if (d.is_inf()) {
    if (inf != nullptr) return d.is_minus_inf() ? minus(inf) : inf;
    return manager->make_number(d.is_minus_inf() ? infinity_bound.neg() : infinity_bound);
  }
  if (k != 0) {
    if (eps != nullptr) return manager->make_plus(r, k < 0 ? minus(eps) : eps);
    const QNumber e = get_scaled_model_eps(lower_bound, upper_bound);
    return manager->make_number(k < 0 ? d.value() - e : d.value() + e);
  }
  return r;
}

}  // namespace brox::opt
