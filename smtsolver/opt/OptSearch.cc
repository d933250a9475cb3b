/*
 * Keeps the progress of one objective's search while its callers run the solver. A search leaves
 * unknown with its first model and ends as sat_optimal, sat_approx or unsat; the state, the step
 * kind and the statistics decide whether to go on and with which step. Subclass hooks supply the
 * comparison terms, which become DPLL literals cached until their step or model changes.
 * search_start must come first, since search_should_continue answers false before it.
 */
#include "smtsolver/opt/OptSearch.h"

#include <sstream>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptModelFoundHook.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

OptSearch::OptSearch(OptEnvironment* env, std::unique_ptr<Objective> objective)
    : env(env), objective(std::move(objective)) {
  init();
}

OptSearch::~OptSearch() {
  reset_model();
}

void OptSearch::release() {
  if (--refcount == 0) delete this;
}

// Runs from the constructor and from reset, so it clears progress, limits, cached literals and the
// model but leaves the objective, the reference count and the model handler alone. Without an
// environment the solver pointers stay null.
void OptSearch::init() {
  if (env != nullptr) {
    config = &env->get_configuration();
    dpll = env->get_dpll();
    manager = env->get_term_manager();
    logger = &env->get_logger();
    printer = std::make_unique<SmtLibTermPrinter>(false, manager, &config->printer, "", "");
    strategy = config->dpll.opt_strategy;
    verbose = config->dpll.opt_verbose;
  }
  state = unknown;
  step_kind = linear_step;
  unsat_pivots = 0;
  started = false;
  stats.reset(dpll);
  sat_step_limit = 0;
  sat_steps_at_limit = 0;
  last_conflicts = 0;
  lit_cache = {};
  candidate_valid = false;
  reset_model();
}

void OptSearch::reset() {
  init();
}

void OptSearch::reset(OptSearch* const* first, OptSearch* const* last) {
  for (; first != last; ++first) (*first)->reset();
}

void OptSearch::set_partial_model_handler(const OptModelFoundHook* handler, OptSearch* const* first,
                                          OptSearch* const* last) {
  for (; first != last; ++first) (*first)->set_partial_model_handler(handler);
}

// The store may have other holders, so it is deleted only at zero; the null pointer makes a
// repeated call harmless.
void OptSearch::reset_model() {
  if (model != nullptr && --model->refcount == 0) delete model;
  model = nullptr;
}

void OptSearch::store_model(bool full) {
  reset_model();
  model = env->build_model_store(full);
  if (model != nullptr && model_handler != nullptr) model_handler->model_found(this);
}

// After a first model the search goes on until the imposed number of further models is used up; a
// limit of 0 means none. With limit 3 imposed at 5 sat steps, it continues at 7 (2 < 3) and stops
// at 8.
bool OptSearch::search_should_continue() {
  if (!started) return false;
  if (state == unknown) return true;
  if (state != sat_partial) return false;
  return sat_step_limit == 0 || stats.get_sat_search_steps() - sat_steps_at_limit < sat_step_limit;
}

void OptSearch::search_impose_limit_on_sat_steps(uint64_t count) {
  sat_step_limit = count;
  sat_steps_at_limit = stats.get_sat_search_steps();
}

void OptSearch::search_start() {
  do_search_start();
  // Leaves out conflicts spent before the search: with 120 here and 150 at the first
  // take_conflicts, that call returns 30.
  last_conflicts = dpll->get_conflicts();
  log_search_start();
}

void OptSearch::search_step_start(search_step kind) {
  do_search_step_start(kind);
  log_search_step_start();
  // Needs the step_kind set by do_search_step_start, since for any other kind the pivot term is
  // just true.
  if (kind == binary_step) log_search_step_learn_pivot(search_get_binary_step_term(false));
}

search_step OptSearch::search_propose_next_step() {
  if (strategy_requires_linear_step()) return linear_step;
  return compute_pivot() ? binary_step : linear_step;
}

int64_t OptSearch::take_conflicts() {
  const int64_t c = dpll->get_conflicts();
  const int64_t spent = c - last_conflicts;
  last_conflicts = c;
  return spent;
}

void OptSearch::do_search_start() {
  stats.search_start();
  started = true;
}

void OptSearch::do_search_step_start(search_step kind) {
  step_kind = kind;
  if (kind == binary_step) {
    stats.binary_step();
  } else {
    stats.linear_step();
  }
  // A new step can bring a new pivot, so the binary literals are rebuilt on demand; the linear
  // ones last until the next model.
  lit_cache[binary_slot].valid = false;
  lit_cache[binary_integer_slot].valid = false;
}

void OptSearch::do_search_step_sat() {
  if (state == unknown) {
    stats.search_is_sat(true);
    state = sat_partial;
  } else {
    stats.search_is_sat(false);
  }
  if (step_kind == binary_step) {
    stats.binary_step_sat();
  } else {
    stats.linear_step_sat();
  }
  unsat_pivots = 0;
  shift_linear_step_lit();
}

// Strategy 0 never uses pivots; 1 uses them once a linear step has found a model; 2 leaves the
// choice to the subclass heuristic. With opt_max_unsat_pivots at 2, two refuted pivots without a
// model between them force linear steps under 1 and 2 until a model clears the count.
bool OptSearch::strategy_requires_linear_step() {
  const bool pivots_exhausted =
      unsat_pivots >= static_cast<uint64_t>(config->dpll.opt_max_unsat_pivots);
  switch (strategy) {
    case 0:
      return true;
    case 1:
      return pivots_exhausted || !stats.has_sat_linear_step();
    case 2:
      return pivots_exhausted || adaptive_heuristic_requires_linear_step();
    default:
      return false;
  }
}

// If the current literal was never asked for, the previous slot becomes invalid too and is built
// from its term when needed.
void OptSearch::shift_linear_step_lit() {
  lit_cache[linear_previous_slot] = lit_cache[linear_slot];
  lit_cache[linear_slot].valid = false;
}

void OptSearch::do_check_termination() {
  if (state != sat_partial || !has_reached_goal()) return;
  stats.search_end();
  state = abs_threshold_condition() ? sat_approx : sat_optimal;
  log_search_terminated();
}

// Nothing better exists, so the last model found is optimal; without one the objective has no
// solution. Call it only in unknown or sat_partial, as any other state would turn into unsat.
void OptSearch::do_search_step_unsat() {
  stats.search_end();
  state = state == sat_partial ? sat_optimal : unsat;
  log_search_terminated();
}

// Before the first model (the second, for the previous value) there is nothing to improve on, so
// the bound is true. At the goal it is false.
const Term_* OptSearch::search_get_linear_step_term(bool previous) {
  if (stats.get_sat_search_steps() < (previous ? 2u : 1u)) return manager->true_term;
  if (has_reached_goal()) return manager->false_term;
  return make_better_than_optvalue(previous);
}

const Term_* OptSearch::search_get_binary_step_term(bool integer_pivot) {
  if (step_kind != binary_step) return manager->true_term;
  return make_better_than_pivot(integer_pivot);
}

// The member pointer still dispatches virtually, so subclass overrides supply the term. A no_lit
// result is cached like any other.
int32_t OptSearch::cached_lit(cache_slot slot, const Term_* (OptSearch::*term)(bool), bool arg) {
  CachedLit& entry = lit_cache[slot];
  if (!entry.valid) {
    entry.lit = term_to_lit((this->*term)(arg));
    entry.valid = true;
  }
  return entry.lit;
}

int32_t OptSearch::search_get_linear_step_lit(bool previous) {
  return cached_lit(previous ? linear_previous_slot : linear_slot,
                    &OptSearch::search_get_linear_step_term, previous);
}

int32_t OptSearch::search_get_binary_step_lit(bool integer_pivot) {
  return cached_lit(integer_pivot ? binary_integer_slot : binary_slot,
                    &OptSearch::search_get_binary_step_term, integer_pivot);
}

// True, false and null all give no_lit, so the result cannot tell them apart. A negated term whose
// proxy is variable 7 gives 2 * 7 + 1 = 15.
int32_t OptSearch::term_to_lit(const Term_* t) {
  if (t == nullptr || t == manager->true_term || t == manager->false_term) return no_lit;
  int32_t sign = 0;
  if (t->get_symbol() == manager->not_symbol) {
    sign = 1;
    t = t->get_child(0);
  }
  int32_t var = 0;
  dpll->make_proxy(t, var);
  return 2 * var + sign;
}

// A search without a model accepts any value from the store. One that has a model advances only if
// its linear step literal holds in the DPLL model: for literal 15, variable 7 must be l_False, and
// an undefined value does not count. The reference added by build_model_store is dropped at the
// end.
void OptSearch::distribute_modelstore_values(OptSearch* const* first, OptSearch* const* last,
                                             bool full, bool skip_self) {
  ModelStore* store = env->build_model_store(full);
  for (; first != last; ++first) {
    OptSearch* s = *first;
    if ((skip_self && s == this) || !s->search_should_continue()) continue;
    if (s->search_was_sat()) {
      const int32_t lit = s->search_get_linear_step_lit(false);
      if (lit < 0) continue;
      const lbool value = dpll->get_model_value(lit / 2);
      if (value != ((lit & 1) != 0 ? l_False : l_True)) continue;
    }
    const Term_* value = store->get_value(s->objective->search_variable);
    if (value == nullptr) continue;
    s->candidate_optimum_store(value);
    s->search_step_sat(false);
  }
  if (--store->refcount == 0) delete store;
}

void OptSearch::check_code(api_code c) {
  if (c < optimum || c > width) throw Exception("Unrecognized code value.");
}

std::string OptSearch::print(const Term_* t) const {
  std::ostringstream out;
  printer->print_atom(out, t, false);
  return out.str();
}

std::string OptSearch::print(const QNumber& q) const {
  return printer->to_smtlib(q);
}

std::string OptSearch::label() const {
  return print(objective->search_variable);
}

std::string OptSearch::obj_fun() const {
  return print(objective->term);
}

std::string OptSearch::interval_to_str() const {
  return "[ " + value_to_str(lower) + ", " + value_to_str(upper) + " ]";
}

std::string OptSearch::to_str() const {
  std::string value;
  std::string note;
  bool range = true;
  switch (state) {
    case unknown:
      value = "unknown";
      break;
    case sat_partial:
      value = value_to_str(optimum);
      note = "partial search";
      break;
    case sat_approx:
      value = value_to_str(optimum);
      note = "interval threshold";
      break;
    case sat_optimal:
      value = value_to_str(optimum);
      range = false;
      break;
    case unsat:
      value = "unsat";
      range = false;
      break;
  }
  std::string out = " (" + obj_fun() + " " + value + ")";
  if (!note.empty()) out += ", " + note;
  if (range) out += ", range: " + interval_to_str();
  return out + "\n";
}

// The text passed in closes the parenthesis opened here, giving for example "# obj(x) - linear
// step: 1" when there is no additional info.
void OptSearch::log_line(const std::string& rest) {
  if (!verbose || logger == nullptr) return;
  (*logger)("") << flushlog;
  (*logger)("") << loglevel(0) << "# " << log_additional_info() << "obj(" << label() << rest
                << endlog;
}

void OptSearch::log_search_start() {
  log_line(") := " + obj_fun());
  log_line(") - search start: " + interval_to_str());
}

void OptSearch::log_search_step_start() {
  if (step_kind == binary_step) {
    log_line(") - binary step: " + std::to_string(stats.get_bin_search_steps()));
  } else {
    log_line(") - linear step: " + std::to_string(stats.get_lin_search_steps()));
  }
}

void OptSearch::log_search_step_learn_pivot(const Term_* t) {
  log_line(") - pivot: " + print(t));
}

// A refutation rules out better values, so it moves the upper bound when maximizing and the lower
// one when minimizing.
void OptSearch::log_search_step_unsat() {
  if (maximizing()) {
    log_update_upper_bound();
  } else {
    log_update_lower_bound();
  }
}

void OptSearch::log_search_step_sat() {
  log_line(") -  new: " + value_to_str(optimum));
}

void OptSearch::log_update_lower_bound() {
  log_line(") -  update lower: " + interval_to_str());
}

void OptSearch::log_update_upper_bound() {
  log_line(") -  update upper: " + interval_to_str());
}

void OptSearch::log_search_terminated() {
  // Indexed by state, so the order must match search_state.
  static const char* const names[] = {"unknown", "sat_partial", "sat_approx", "sat_optimal",
                                      "unsat"};
  log_line(") - search end: " + std::string(names[state]));
}

}  // namespace brox::opt
