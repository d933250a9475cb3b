#include "smtsolver/opt/UniLexEngine.h"

#include <optional>
#include <string>
#include <vector>

#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/LinearOptimum.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

int UniLexEngine::do_check(OptSearch* const* first, OptSearch* const* last) {
  return guarded_check([&] { return do_lex_search(first, last); }, true);
}

int UniLexEngine::do_lex_search(OptSearch* const* first, OptSearch* const* last) {
  const size_t n = static_cast<size_t>(last - first);
  if (!needs_exact_steps(first, last)) return grow(first, last);
  // The exact optimum of each objective in turn, fixed at its model's value
  // for the next.
  for (size_t i = 0; i < n; ++i) {
    auto* s = dynamic_cast<LaOptSearch*>(first[i]);
    const Objective& o = first[i]->get_objective();
    std::optional<LinearOptimum> exact;
    if (s != nullptr) exact.emplace(env, o.search_variable, o.goal == maximize);
    if (!exact || !exact->exact()) return grow(first + i, last);
    const int r = exact->optimize(s);
    if (r != 1) return r;
    save_search_model(s);
    if (s->value_is_unbounded(optimum)) return 1;
    const Term_* v = saved_model->get_value(o.search_variable);
    env->assert_formula(manager->make_and(s->make_not_worse_than(v), s->make_not_better_than(v)));
  }
  return 1;
}

bool UniLexEngine::needs_exact_steps(OptSearch* const* first, OptSearch* const* last) {
  bool needed = false;
  env->push_quietly();
  try {
    for (OptSearch* const* it = first; it != last && !needed; ++it) {
      auto* s = dynamic_cast<LaOptSearch*>(*it);
      if (s == nullptr) break;
      const Objective& o = s->get_objective();
      LinearOptimum exact(env, o.search_variable, o.goal == maximize);
      if (!exact.exact()) break;
      needed = exact.over_reals() || exact.bounded() == LinearOptimum::unbounded;
      // Over the integers a bounded optimum is attained; fixed there, the
      // next objective is judged among the optima.
      QNumber value;
      if (needed || exact.supremum(value) != LinearOptimum::attained) break;
      env->assert_quietly(manager->make_equal(o.search_variable, manager->make_number(value)));
    }
    env->pop_quietly();
  } catch (...) {
    env->pop_quietly();
    throw;
  }
  return needed;
}

int UniLexEngine::grow(OptSearch* const* first, OptSearch* const* last) {
  const size_t n = static_cast<size_t>(last - first);
  // Each model's demands hang on guards of its own: guards shared by all
  // models would keep an earlier model's demand on a later objective after
  // a new model improves an earlier one, and refute lexicographically
  // better models.
  std::vector<const Term_*> guards;
  const auto fresh_guards = [&] {
    guards.clear();
    for (size_t i = 0; i < n; ++i) {
      guards.push_back(manager->make_constant(
          manager->make_unique_symbol(".unilex_" + std::to_string(i), manager->bool_type)));
    }
    guards.push_back(manager->false_term);
    env->assert_formula(guards[0]);
  };
  fresh_guards();
  int result = 0;
  bool found = false;
  // Model by model, an unbounded objective grows without end and a Real
  // one may creep towards a supremum no model reaches: past the infinity
  // bound, or past a number of models (fewer with a Real objective), the
  // answer is unknown instead of no answer at all.
  const Configuration& c = env->get_configuration();
  QNumber infinity(1);
  for (int32_t i = 0; i < c.theory.la.la_opt_inf_exponent; ++i) infinity *= QNumber(10);
  bool arith = false, real = false;
  for (OptSearch* const* it = first; it != last; ++it) {
    arith = arith || dynamic_cast<LaOptSearch*>(*it) != nullptr;
    real = real || (*it)->get_objective().search_variable->get_type() == manager->rat_type;
  }
  uint32_t rounds = 0;
  // The plain check: the optimizing environment's own would optimize.
  while ((result = env->plain_check()) == 1) {
    found = true;
    save_current_model();
    if (arith && ++rounds > (real ? 1000u : 10000u)) return -1;
    if (rounds == 64 && dynamic_cast<LaOptSearch*>(first[0]) != nullptr) {
      // Many small steps: one check whether the leading objective reaches
      // the infinity bound at all.
      const Term_* beyond = first[0]->make_not_worse_than(manager->make_number(
          first[0]->get_objective().goal == maximize ? infinity : infinity.neg()));
      env->push_quietly();
      int r = -1;
      try {
        env->assert_quietly(beyond);
        r = env->plain_check();
        env->pop_quietly();
      } catch (...) {
        env->pop_quietly();
        throw;
      }
      if (r != 0) return -1;
    }
    for (size_t i = 0; i < n; ++i) {
      OptSearch* s = first[i];
      const Term_* v = saved_model->get_value(s->get_objective().search_variable);
      auto q = manager->number_values.find(v->get_symbol());
      if (dynamic_cast<LaOptSearch*>(s) != nullptr && q != manager->number_values.end() &&
          infinity < abs(q->second)) {
        return -1;
      }
      const Term_* improve = manager->make_and(
          s->make_not_worse_than(v), manager->make_or(s->make_better_than(v), guards[i + 1]));
      env->assert_formula(manager->make_or(manager->make_not(guards[i]), improve));
    }
    fresh_guards();
  }
  if (!found) return result;
  restore_model();
  for (OptSearch* const* it = first; it != last; ++it) {
    OptSearch* s = *it;
    s->search_start();
    s->candidate_optimum_store(saved_model->get_value(s->get_objective().search_variable));
    s->search_step_sat(false);
    if (s->search_should_continue()) s->search_step_unsat();
  }
  return 1;
}

}  // namespace brox::opt
