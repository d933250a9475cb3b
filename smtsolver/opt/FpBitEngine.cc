/*
 * Runs the opening of a bit-level floating-point search: a first check, its model stored as a
 * satisfied step, then the exclusion of NaN. The derived engine's `search` runs under the guard of
 * the base class, and its model is released afterwards.
 */
#include "smtsolver/opt/FpBitEngine.h"

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

int FpBitEngine::check(OptSearch* const* first, OptSearch* const*) {
  return guarded_check([&] { return search(first); }, false);
}

bool FpBitEngine::takes(OptSearch* const* position, int engine) const {
  return env->get_configuration().optimization.opt_fp_engine == engine &&
         manager->get_fp_format((*position)->get_objective().term->get_type()) != nullptr;
}

void FpBitEngine::store_solution(OptSearch* s) {
  s->candidate_optimum_store(model_value(s->get_objective().search_variable));
  s->search_step_sat(false);
  save_search_model(s);
}

int FpBitEngine::exclude_nan(OptSearch* s, uint64_t e, uint64_t m) {
  const Term_* x = s->get_objective().search_variable;
  const bool was_nan = model_value(manager->make_fp_isnan(x)) == manager->true_term;
  // Equality of terms, since in floating-point comparison NaN does not equal itself.
  env->assert_formula(manager->make_not(manager->make_equal(x, manager->make_fp_nan(e, m))));
  // A model with another value already satisfies the new assertion.
  if (!was_nan) return 0;
  const int r = env->plain_check();
  if (r == -1) return -1;
  if (r == 0) {
    // No other value exists, so the step closes the search with the stored NaN as its solution.
    s->search_step_unsat();
    return 1;
  }
  store_solution(s);
  return s->search_should_continue() ? 0 : 1;
}

int FpBitEngine::first_model(OptSearch* s, uint64_t e, uint64_t m) {
  const int r = env->plain_check();
  if (r == -1) return -1;
  if (r == 0) {
    s->search_step_unsat();
    return 0;
  }
  store_solution(s);
  if (!s->search_should_continue()) return 1;
  const int done = exclude_nan(s, e, m);
  // Zero means "go on" there but "unsatisfiable" here, hence the 2.
  return done != 0 ? done : 2;
}

}  // namespace brox::opt
