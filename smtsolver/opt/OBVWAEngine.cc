/*
 * Runs a single check with the DPLL solver's optimization mode switched on, under temporarily
 * changed settings. The outer method saves three configuration values, overrides them and opens a
 * backtrack point; the inner one does the search between the solver's set and unset calls.
 */
#include "smtsolver/opt/OBVWAEngine.h"

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"

namespace brox::opt {

bool OBVWAEngine::should_handle(OptSearch* const* position) {
  return env->get_configuration().optimization.opt_bv_engine == 1 &&
         termsimpl::is_bv_sort(manager, (*position)->get_objective().term->get_type());
}

int OBVWAEngine::check(OptSearch* const* first, OptSearch* const*) {
  const size_t depth = env->num_backtrack_points();
  Configuration& c = env->get_configuration();
  // The configuration is held by reference, so the old values are copied before they are
  // overwritten.
  const int strategy = c.dpll.opt_strategy;
  const bool branching = c.optimization.opt_bv_branching;
  const bool polarity = c.optimization.opt_bv_polarity;
  const auto restore = [&] {
    c.dpll.opt_strategy = strategy;
    c.optimization.opt_bv_branching = branching;
    c.optimization.opt_bv_polarity = polarity;
  };
  return unwinding(
      depth,
      [&] {
        env->push_backtrack_point();
        c.dpll.opt_strategy = 0;
        c.optimization.opt_bv_polarity = true;
        c.optimization.opt_bv_branching = true;
        const int r = do_obvwa_search(first);
        restore();
        env->pop_backtrack_point();
        // The settings are put back on the normal path here, and the last callback does the same;
        // repeating it is harmless because it writes the same saved values.
        return r;
      },
      [&](bool) { restore(); });
}

int OBVWAEngine::do_obvwa_search(OptSearch* const* position) {
  OptSearch* s = *position;
  env->clear_preferred_for_branching();
  env->get_dpll()->optimization_set();
  env->push_backtrack_point();
  s->search_impose_limit_on_sat_steps(1);
  const int r = env->plain_check();
  // The one-step limit covers just the check and is lifted before the search is asked whether to
  // continue.
  s->search_impose_limit_on_sat_steps(0);
  if (s->search_should_continue()) s->search_step_unsat();
  env->pop_backtrack_point();
  env->get_dpll()->optimization_unset();
  return r;
}

}  // namespace brox::opt
