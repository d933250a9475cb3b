/*
 * Runs the interval search over a floating-point objective, with values held in the objective's
 * own format. NaN has two roles: it marks a bound, optimum or pivot that does not exist yet, and
 * it ranks as the worst value a model can give. Models enter as bit patterns, `candidate_gain`
 * judges them against the bounds, and `compute_pivot` splits the interval in rounded arithmetic.
 * Infinities are kept out of differences and averages, where they would spoil the result.
 */
#include "smtsolver/opt/FpOptSearch.h"

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

namespace {

bool is_minus_inf(const IEEEFloat& x) {
  return x.is_inf() && x.get_sign();
}

bool is_plus_inf(const IEEEFloat& x) {
  return x.is_inf() && !x.get_sign();
}

}  // namespace

FpOptSearch::FpOptSearch(OptEnvironment* env, std::unique_ptr<FpObjective> objective)
    : ExactOptSearch(env, std::move(objective)),
      fp_objective(static_cast<const FpObjective*>(&OptSearch::get_objective())),
      format(fp_objective->format) {
  init_values();
}

IEEEFloat FpOptSearch::number(const QNumber& q) const {
  return IEEEFloat::from_number(q, format, IEEEFloat::ROUND_NEAREST_EVEN);
}

void FpOptSearch::init_values() {
  zero = number(QNumber(0));
  one = number(QNumber(1));
  // Copying zero gives the NaN its format, so zero must be set first.
  nan = zero;
  nan.self_nan();
  // Without a configuration the split is one half and the threshold is off.
  const QNumber split = config != nullptr ? config->dpll.opt_bin_split : QNumber(1, 2);
  split_factor = number(maximizing() ? QNumber(1) - split : split);
  abs_threshold = number(config != nullptr ? config->dpll.opt_abs_interval : QNumber(0));
  threshold_enabled = zero < abs_threshold;
  linear_gain = binary_gain = unsat_gain = zero;
  binary_conflicts = linear_conflicts = 1;
  // The side that solutions improve starts as NaN and the other at its sentinel. An infinite
  // optimum thus stays distinct from no solution.
  if (maximizing()) {
    lower_bound = nan;
    upper_bound = fp_objective->upper_sentinel;
  } else {
    lower_bound = fp_objective->lower_sentinel;
    upper_bound = nan;
  }
  opt_value = pivot = candidate = nan;
  history.clear();
  update_error();
}

void FpOptSearch::update_error() {
  if (lower_bound.is_nan() || upper_bound.is_nan()) {
    interval_width = nan;
  } else if (lower_bound == upper_bound) {
    // Handled apart because two equal infinities would subtract to NaN.
    interval_width = zero;
  } else {
    interval_width = sub(upper_bound, lower_bound);
  }
}

bool FpOptSearch::theory_solver_enabled() const {
  return config->theory.fp.enabled;
}

bool FpOptSearch::is_lower_bounded() const {
  // When maximizing, the lower bound comes from a solution, so even minus infinity counts. When
  // minimizing, minus infinity excludes nothing.
  return !lower_bound.is_nan() && (maximizing() || !is_minus_inf(lower_bound));
}

bool FpOptSearch::is_upper_bounded() const {
  // The mirror case: plus infinity is a real bound when minimizing.
  return !upper_bound.is_nan() && (!maximizing() || !is_plus_inf(upper_bound));
}

bool FpOptSearch::value_is_minus_inf(api_code c) const {
  return is_minus_inf(value(c)) && c != width;
}

bool FpOptSearch::value_is_plus_inf(api_code c) const {
  return is_plus_inf(value(c));
}

const Term_* FpOptSearch::make_fp_number(const IEEEFloat& x) const {
  return manager->make_fp_bits_number(x.get_bits(), format.exp_width, format.mant_width);
}

const Term_* FpOptSearch::value_to_term(api_code c, const Term_*, const Term_*) {
  return make_fp_number(value(c));
}

std::string FpOptSearch::value_to_str(api_code c) const {
  return print(make_fp_number(value(c)));
}

// ---- term builders ------------------------------------------------------

const Term_* FpOptSearch::make_fp_lt(const Term_* a, const Term_* b) const {
  return manager->make_fp_lt(a, b);
}

const Term_* FpOptSearch::make_fp_le(const Term_* a, const Term_* b) const {
  return manager->make_fp_le(a, b);
}

// The type is checked because the numeral table also serves other sorts, whose values must not be
// read as floating-point bits.
bool FpOptSearch::is_nan_numeral(const Term_* t) const {
  auto it = manager->number_values.find(t->get_symbol());
  return it != manager->number_values.end() && manager->get_fp_format(t->get_type()) != nullptr &&
         IEEEFloat::from_bits(it->second, format).is_nan();
}

const Term_* FpOptSearch::make_better_than(const Term_* t) {
  const Term_* v = fp_objective->search_variable;
  // Any other value beats NaN. A floating-point comparison with NaN would be false for every
  // value, so term equality is used.
  if (is_nan_numeral(t)) return manager->make_not(manager->make_equal(t, v));
  return maximizing() ? make_fp_lt(t, v) : make_fp_lt(v, t);
}

const Term_* FpOptSearch::make_not_better_than(const Term_* t) {
  const Term_* v = fp_objective->search_variable;
  // Only NaN itself is no better than NaN.
  if (is_nan_numeral(t)) return manager->make_equal(t, v);
  return maximizing() ? make_fp_le(v, t) : make_fp_le(t, v);
}

const Term_* FpOptSearch::make_worse_than(const Term_* t) {
  const Term_* v = fp_objective->search_variable;
  // Nothing ranks below NaN, and so `make_not_worse_than` answers true for it.
  if (is_nan_numeral(t)) return manager->false_term;
  return maximizing() ? make_fp_lt(v, t) : make_fp_lt(t, v);
}

const Term_* FpOptSearch::make_not_worse_than(const Term_* t) {
  const Term_* v = fp_objective->search_variable;
  if (is_nan_numeral(t)) return manager->true_term;
  return maximizing() ? make_fp_le(t, v) : make_fp_le(v, t);
}

const Term_* FpOptSearch::make_better_than(const IEEEFloat& x) {
  return make_better_than(make_fp_number(x));
}

// ---- candidates ---------------------------------------------------------

void FpOptSearch::candidate_optimum_store(const Term_* t) {
  OptSearch::candidate_optimum_store();
  // A null term or one without a numeral leaves the bits at 0, which reads as positive zero.
  QNumber bits(0);
  if (t != nullptr) {
    auto it = manager->number_values.find(t->get_symbol());
    if (it != manager->number_values.end()) bits = it->second;
  }
  candidate = IEEEFloat::from_bits(bits, format);
}

void FpOptSearch::candidate_optimum_discard() {
  OptSearch::candidate_optimum_discard();
  candidate = nan;
}

// ---- steps --------------------------------------------------------------

bool FpOptSearch::adaptive_heuristic_requires_linear_step() {
  // Two satisfied linear steps, then binary steps until one succeeds, before rates are compared.
  if (stats.get_sat_lin_search_steps() < 2) return true;
  if (!stats.has_sat_binary_step()) return false;
  const IEEEFloat lin_conflicts = number(QNumber(linear_conflicts));
  const IEEEFloat bin_conflicts = number(QNumber(binary_conflicts));
  const IEEEFloat linear_rate = div(linear_gain, lin_conflicts);
  // Unsatisfiable steps count at half. With binary gain 8 and unsat gain 8 over 4 conflicts the
  // rate is 2 + 1 = 3; a linear rate of 3 or more keeps the search linear.
  const IEEEFloat binary_rate = add(div(binary_gain, bin_conflicts),
                                    mul(number(QNumber(1, 2)), div(unsat_gain, bin_conflicts)));
  return binary_rate <= linear_rate;
}

bool FpOptSearch::compute_pivot() {
  // Before a solution exists one bound is usually NaN, and then there is no interval to split.
  const bool bounded = !lower_bound.is_nan() && !upper_bound.is_nan() &&
                       !is_plus_inf(lower_bound) && !is_minus_inf(upper_bound);
  if (!has_solution() && !bounded) {
    pivot = nan;
    return false;
  }
  // A first solution may itself be NaN and leave its bound unset, so the sentinel stands in.
  IEEEFloat lo = lower_bound.is_nan() ? fp_objective->lower_sentinel : lower_bound;
  IEEEFloat hi = upper_bound.is_nan() ? fp_objective->upper_sentinel : upper_bound;
  // An infinite end would make the average infinite or NaN, so the nearest finite value replaces
  // it. With both ends infinite and a split of one half the pivot is 0.
  if (is_minus_inf(lo)) lo.next_representable(true);
  if (is_plus_inf(hi)) hi.next_representable(false);
  // Each end is scaled before adding; the difference hi - lo could overflow when both are near the
  // largest finite values.
  pivot = add(mul(split_factor, hi), mul(sub(one, split_factor), lo));
  // Rounding can land the pivot on a bound, as between two neighbouring numbers, and such a step
  // would not shrink the interval.
  if (pivot <= lower_bound || upper_bound <= pivot) {
    pivot = nan;
    return false;
  }
  return true;
}

std::optional<IEEEFloat> FpOptSearch::candidate_gain() const {
  // NaN is taken only while there is no solution yet, and gains the unit.
  if (candidate.is_nan()) {
    if (has_solution()) return std::nullopt;
    return one;
  }
  // Relies on comparisons with NaN being false, so a first candidate passes the unset bound.
  // Minimizing between 1 and 4, 4 is rejected and 1 gains 3.
  const bool rejected = maximizing() ? (upper_bound < candidate || candidate <= lower_bound)
                                     : (upper_bound <= candidate || candidate < lower_bound);
  if (rejected) return std::nullopt;
  const IEEEFloat& bound = maximizing() ? lower_bound : upper_bound;
  // No finite distance exists from an unset bound or to an infinity, so the gain is one unit.
  if (bound.is_inf() || bound.is_nan() || candidate.is_inf()) return one;
  return maximizing() ? sub(candidate, lower_bound) : sub(upper_bound, candidate);
}

void FpOptSearch::add_unsat_gain(const IEEEFloat& bound, const IEEEFloat& from,
                                 const IEEEFloat& to) {
  // An infinite or NaN difference would stay in the running sum for good and decide every later
  // comparison of rates, so such a step adds one unit.
  unsat_gain += bound.is_nan() || bound.is_inf() ? one : sub(from, to);
}

}  // namespace brox::opt
