/*
 * Optimizes objectives in priority order, each within the space the earlier ones leave. A plain
 * check comes first, then the box engine takes one search at a time, and its optimum is asserted
 * before the next search begins.
 */
#include "smtsolver/opt/IteLexEngine.h"

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

int IteLexEngine::do_check(OptSearch* const* first, OptSearch* const* last, bool pareto) {
  return guarded_check([&] { return do_lex_search(first, last, pareto); }, true);
}

int IteLexEngine::do_lex_search(OptSearch* const* first, OptSearch* const* last, bool pareto) {
  int r = env->plain_check();
  for (OptSearch* const* it = first; it != last; ++it) {
    OptSearch* s = *it;
    if (r == 0) {
      // Once there is no solution, the remaining searches are still started and closed as unsat.
      s->search_start();
      s->search_step_unsat();
      continue;
    }
    r = env->do_box_optimize(it, it + 1);
    if (r == 0) continue;
    if (r == -1) return -1;
    save_search_model(s);
    restore_model();
    if (!pareto && s->value_is_unbounded(optimum)) break;
    const Term_* v = model_value(s->get_objective().search_variable);
    env->assert_formula(manager->make_and(s->make_not_worse_than(v), s->make_not_better_than(v)));
    // The bound is the next objective's own value in the current model, so that model still
    // satisfies it and the next search starts from there.
    if (it + 1 != last) {
      OptSearch* t = it[1];
      env->assert_formula(t->make_not_worse_than(model_value(t->get_objective().search_variable)));
    }
  }
  return r;
}

const Term_* IteLexEngine::get_search_cut(OptSearch* s, bool pareto) {
  const Term_* v = model_value(s->get_objective().search_variable);
  if (pareto) return s->make_not_worse_than(v);
  return manager->make_and(s->make_not_worse_than(v), s->make_not_better_than(v));
}

}  // namespace brox::opt
