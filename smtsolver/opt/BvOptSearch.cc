/*
 * Holds the bounds, candidate and pivot of a bit-vector objective as exact integers and turns them
 * into comparisons on the search variable. The interval starts at the two sentinels; a model's
 * numeral becomes the candidate, is measured against the bounds for its gain, and between steps
 * the bounds yield a pivot for a binary step. The value returned by `worst` doubles as "nothing
 * found" for optimum, pivot and candidate.
 */
#include "smtsolver/opt/BvOptSearch.h"

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

BvOptSearch::BvOptSearch(OptEnvironment* env, std::unique_ptr<BvObjective> objective)
    : ExactOptSearch(env, std::move(objective)),
      bv_objective(static_cast<const BvObjective*>(&OptSearch::get_objective())) {
  // Needs `bv_objective`, which the initializer list has just set.
  init_values();
}

void BvOptSearch::init_values() {
  lower_bound = bv_objective->lower_sentinel;
  upper_bound = bv_objective->upper_sentinel;
  opt_value = pivot = candidate = worst();
  history.clear();
  linear_gain = binary_gain = unsat_gain = QNumber(0);
  // Counts start at 1 because the step heuristic divides by them.
  binary_conflicts = linear_conflicts = 1;
  update_error();
  // A search that is only handed to a theory solver has no configuration.
  if (config == nullptr) return;
  split_factor = config->dpll.opt_bin_split;
  // The factor weighs the upper end in `compute_pivot`, so it is mirrored when maximizing: a split
  // of 1/4 puts the pivot a quarter of the way from the optimistic end in both directions.
  if (maximizing()) split_factor = QNumber(1) - split_factor;
  abs_threshold = config->dpll.opt_abs_interval;
  threshold_enabled = abs_threshold.sign() > 0;
}

const QNumber& BvOptSearch::worst() const {
  return maximizing() ? bv_objective->lower_sentinel : bv_objective->upper_sentinel;
}

bool BvOptSearch::theory_solver_enabled() const {
  // Unlike `init_values`, this needs a configuration.
  return config->theory.bv.enabled;
}

bool BvOptSearch::value_is_minus_inf(api_code c) const {
  // The interval width is a distance, so matching the sentinel would not make it minus infinity.
  return c != width && value(c) == bv_objective->lower_sentinel;
}

bool BvOptSearch::value_is_plus_inf(api_code c) const {
  return value(c) == bv_objective->upper_sentinel;
}

const Term_* BvOptSearch::make_bv_number(const QNumber& v, uint64_t w) const {
  // At width 4, -3 becomes 13.
  return manager->make_bv_number(v.sign() < 0 ? v + power_of_two(w) : v, w);
}

const Term_* BvOptSearch::make_bv_lt(const Term_* a, const Term_* b) const {
  return bv_objective->is_signed ? manager->make_bv_slt(a, b) : manager->make_bv_ult(a, b);
}

const Term_* BvOptSearch::make_bv_le(const Term_* a, const Term_* b) const {
  return bv_objective->is_signed ? manager->make_bv_sle(a, b) : manager->make_bv_ule(a, b);
}

const Term_* BvOptSearch::value_to_term(api_code c, const Term_*, const Term_*) {
  const QNumber& v = value(c);
  // A sentinel does not fit the objective's width, so it gets one more bit: unsigned at width 4,
  // the upper one is 16, or 10000 in five bits.
  if (value_is_unbounded(c)) return make_bv_number(v, bv_objective->width + 1);
  return make_bv_number(v, bv_objective->width);
}

std::string BvOptSearch::number_to_str(const QNumber& v) const {
  if (v == bv_objective->upper_sentinel) return "oo";
  if (v == bv_objective->lower_sentinel) return "(- oo)";
  return print(make_bv_number(v, bv_objective->width));
}

std::string BvOptSearch::value_to_str(api_code c) const {
  return number_to_str(value(c));
}

// ---- term builders ------------------------------------------------------

const Term_* BvOptSearch::make_better_than(const Term_* t) {
  const Term_* v = bv_objective->search_variable;
  return maximizing() ? make_bv_lt(t, v) : make_bv_lt(v, t);
}

const Term_* BvOptSearch::make_not_better_than(const Term_* t) {
  const Term_* v = bv_objective->search_variable;
  return maximizing() ? make_bv_le(v, t) : make_bv_le(t, v);
}

const Term_* BvOptSearch::make_worse_than(const Term_* t) {
  const Term_* v = bv_objective->search_variable;
  return maximizing() ? make_bv_lt(v, t) : make_bv_lt(t, v);
}

const Term_* BvOptSearch::make_not_worse_than(const Term_* t) {
  const Term_* v = bv_objective->search_variable;
  return maximizing() ? make_bv_le(t, v) : make_bv_le(v, t);
}

const Term_* BvOptSearch::make_better_than(const QNumber& n) {
  return make_better_than(make_bv_number(n, bv_objective->width));
}

// ---- candidates ---------------------------------------------------------

void BvOptSearch::candidate_optimum_store(const Term_* t) {
  OptSearch::candidate_optimum_store();
  // Without a numeral the candidate keeps its previous value.
  if (t == nullptr) return;
  auto it = manager->number_values.find(t->get_symbol());
  if (it == manager->number_values.end()) return;
  QNumber v = it->second;
  const uint64_t w = bv_objective->width;
  // Numerals carry the unsigned pattern; at width 4 a signed 13 is not below 8 and becomes -3.
  if (bv_objective->is_signed && !(v < power_of_two(w - 1))) v -= power_of_two(w);
  candidate = v;
}

void BvOptSearch::candidate_optimum_discard() {
  OptSearch::candidate_optimum_discard();
  candidate = worst();
}

// ---- steps --------------------------------------------------------------

bool BvOptSearch::adaptive_heuristic_requires_linear_step() {
  // Two satisfied linear steps come first, then binary steps until one is satisfied, so that both
  // rates rest on real gains.
  if (stats.get_sat_lin_search_steps() < 2) return true;
  if (!stats.has_sat_binary_step()) return false;
  const QNumber linear_rate = linear_gain / QNumber(linear_conflicts);
  // Gain per conflict, with unsatisfiable steps counted at half. Linear 12/4 against binary 8/4 +
  // 1/2 * 8/4 is 3 to 3, and a tie goes to linear.
  const QNumber binary_rate = binary_gain / QNumber(binary_conflicts) +
                              QNumber(1, 2) * (unsat_gain / QNumber(binary_conflicts));
  return !(linear_rate < binary_rate);
}

bool BvOptSearch::compute_pivot() {
  QNumber lo = lower_bound;
  // A sentinel is moved to the nearest value of the domain before interpolating.
  if (!is_lower_bounded()) lo += QNumber(1);
  QNumber hi = upper_bound;
  if (!is_upper_bounded()) hi -= QNumber(1);
  QNumber p = split_factor * hi + (QNumber(1) - split_factor) * lo;
  // Rounds away from the optimistic bound, which would be no pivot. Minimizing between 3 and 5
  // with split 1/4 gives 3.5, rounded up to 4; rounding down would give 3 and fail the test below.
  if (!p.is_integer()) p = maximizing() ? p.floor() : p.floor() + QNumber(1);
  // The pivot must lie strictly inside; bounds 3 and 4 leave no integer between them.
  if (!(lower_bound < p) || !(p < upper_bound)) {
    pivot = worst();
    return false;
  }
  pivot = p;
  return true;
}

std::optional<QNumber> BvOptSearch::candidate_gain() const {
  // A candidate must strictly beat the bound on the solution side and may equal the other one.
  // Maximizing between 5 and 9, 5 is rejected and 9 gains 4.
  const bool rejected = maximizing() ? (!(lower_bound < candidate) || upper_bound < candidate)
                                     : (!(candidate < upper_bound) || candidate < lower_bound);
  if (rejected) return std::nullopt;
  if (maximizing() && is_lower_bounded()) return candidate - lower_bound;
  if (!maximizing() && is_upper_bounded()) return upper_bound - candidate;
  // A first solution has no earlier value to measure from and gains one unit.
  return QNumber(1);
}

void BvOptSearch::add_unsat_gain(const QNumber& /*bound*/, const QNumber& from, const QNumber& to) {
  unsat_gain += from - to;
}

}  // namespace brox::opt
