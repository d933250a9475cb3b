/*
 * Enumerates Pareto-optimal points one check at a time, carrying state between checks in
 * `restarting` and `pareto_cut`. A check pushes a backtrack point, runs a first or a later step,
 * pops, and puts the saved model back; cuts asserted in a step vanish with the pop, so the
 * accumulated cut is kept as a term and asserted again by the next step. Each point found adds the
 * demand that later models beat it in some objective. Guided improvement climbs through dominating
 * models, while the lexicographic engine takes a lexicographic optimum as the point and optimizes
 * again when an objective is unbounded.
 */
#include "smtsolver/opt/ParetoEngine.h"

#include <algorithm>

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptModelFoundHook.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

// The generator is seeded from the configuration, so equal seeds give the same sequence of
// shuffles.
ParetoEngine::ParetoEngine(OptEnvironment* env)
    : Engine(env),
      pareto_cut(manager->true_term),
      random(static_cast<uint32_t>(env->get_configuration().random_seed)) {}

// Leaves `pareto_cut` as it is: the guided engine sets it back to true in its first step, and the
// lexicographic engine does so in its own override.
void ParetoEngine::restart() {
  restarting = true;
  reset_model();
}

void ParetoEngine::notify_check() {
  // With priority 2 an enumeration survives from one check to the next; under any other value the
  // notification makes the check start from the first point again.
  if (env->get_configuration().optimization.priority != 2) restart();
}

int ParetoEngine::check(OptSearch* const* first, OptSearch* const* last) {
  if (!env->get_configuration().solver_enabled) return -1;
  switch (env->get_configuration().optimization.opt_pareto_mode) {
    case 0:
      return do_check_incremental(first, last);
    case 1:
      return do_check_callback(first, last);
    default:
      return -1;
  }
}

int ParetoEngine::do_check_callback(OptSearch* const* first, OptSearch* const* last) {
  if (handler == nullptr) throw Environment::error("pareto optimizer: pareto handler was not set.");
  int r = do_check_incremental(first, last);
  // Without a first point the handler is not called, and 0 or -1 goes straight to the caller.
  if (r != 1) return r;
  do {
    // A handler that declines ends the loop with the searches as the last point left them. With
    // three points and a handler that keeps accepting, it is called three times, the fourth
    // incremental check answers 0, and the result is 1.
    if (!handler->pareto_model(env->model_begin(), env->model_end())) return 1;
    r = do_check_incremental(first, last);
  } while (r == 1);
  if (r == -1) return -1;
  OptSearch::reset(first, last);
  return 1;
}

void ParetoEngine::shuffle(std::vector<OptSearch*>& list) {
  std::shuffle(list.begin(), list.end(), random);
}

const Term_* ParetoEngine::current_value(OptSearch* s) {
  return model_value(s->get_objective().search_variable);
}

void ParetoEngine::reset_limited(std::vector<OptSearch*>& list) {
  OptSearch::reset(list.data(), list.data() + list.size());
  // One satisfied step is enough per optimization, since the improvement loop asks again under
  // stronger cuts.
  for (OptSearch* s : list) s->search_impose_limit_on_sat_steps(1);
}

// ---- guided improvement ------------------------------------------------

int ParetoGiaEngine::do_check_incremental(OptSearch* const* first, OptSearch* const* last) {
  const size_t depth = env->num_backtrack_points();
  std::vector<OptSearch*> list(first, last);
  // The list is a copy, so the caller's order of objectives stays as it was, while the
  // lexicographic priority may change with each check.
  shuffle(list);
  return unwinding(
      depth,
      [&] {
        env->push_backtrack_point();
        const int b = restarting ? do_first_pareto_search_step(list) : do_pareto_search_step(list);
        env->pop_backtrack_point();
        if (b == 1) {
          restarting = false;
          restore_model();
        } else {
          // This also covers 0: once the points are exhausted, the next check enumerates from the
          // beginning.
          restart();
          env->reset_model();
        }
        // Must follow the restoring of the model, because the values stored in the searches are
        // read from the environment's current model.
        restore_objectives(first, last, b);
        return b;
      },
      [&](bool) { restart(); });
}

int ParetoGiaEngine::do_first_pareto_search_step(std::vector<OptSearch*>& list) {
  reset_limited(list);
  OptSearch* const* first = list.data();
  if (list.size() == 1) {
    const int r = env->do_box_optimize(first, first + 1);
    if (r == 1) save_search_model(list[0]);
    return r;
  }
  pareto_cut = manager->true_term;
  const int r = env->do_lex_optimize(first, first + list.size());
  if (r != 1) return r;
  return do_find_pareto_front_model(list) ? 1 : -1;
}

int ParetoGiaEngine::do_pareto_search_step(std::vector<OptSearch*>& list) {
  // A single objective has one optimal value, already reported by the first step, so no second
  // point can exist.
  if (list.size() == 1) return 0;
  reset_limited(list);
  // Excludes the points found so far and whatever they dominate; the earlier assertion went away
  // with the previous step's pop.
  env->assert_formula(pareto_cut);
  const int b = env->do_lex_optimize(list.data(), list.data() + list.size());
  if (b != 1) return b;
  return do_find_pareto_front_model(list) ? 1 : -1;
}

// Needs a current model on entry. Maximizing x and y from (3, 5), it asserts x >= 3 and y >= 5,
// and x > 3 or y > 5. If that gives (4, 5) and the next round is unsatisfiable, (4, 5) stays saved
// and `pareto_cut` gains x > 4 or y > 5, which still admits (6, 1).
bool ParetoGiaEngine::do_find_pareto_front_model(std::vector<OptSearch*>& list) {
  env->push_backtrack_point();
  int a = 1;
  const Term_* some_better = nullptr;
  while (a == 1) {
    // Saved before stronger cuts are tried, so the last model saved is the one nothing dominates
    // when the loop ends with 0.
    save_current_model();
    const Term_* none_worse = nullptr;
    // Cleared each round because get_search_cuts extends the cut it is given; afterwards it holds
    // the cut of the newest model alone.
    some_better = nullptr;
    get_search_cuts(list, none_worse, some_better);
    env->assert_formula(none_worse);
    env->assert_formula(some_better);
    reset_limited(list);
    a = env->do_lex_optimize(list.data(), list.data() + list.size());
    // Better points without end: an unbounded direction is not enumerated.
    for (OptSearch* s : list) {
      if (a == 1 && s->search_was_sat() && s->value_is_unbounded(optimum)) a = -1;
    }
  }
  env->pop_backtrack_point();
  // Built after the pop, so only the some-better part outlives the loop; the no-worse part would
  // confine later points to this one's region.
  pareto_cut = manager->make_and(pareto_cut, some_better);
  return a != -1;
}

void ParetoGiaEngine::get_search_cuts(const std::vector<OptSearch*>& list, const Term_*& none_worse,
                                      const Term_*& some_better) {
  if (none_worse == nullptr) none_worse = manager->true_term;
  if (some_better == nullptr) some_better = manager->false_term;
  for (OptSearch* s : list) {
    const Term_* v = current_value(s);
    none_worse = manager->make_and(none_worse, s->make_not_worse_than(v));
    some_better = manager->make_or(some_better, s->make_better_than(v));
  }
}

void ParetoGiaEngine::restore_objectives(OptSearch* const* first, OptSearch* const* last,
                                         int status) {
  // A single objective was optimized by its own search, whose state already describes the point,
  // so only the exhausted case needs work here.
  if (last - first == 1) {
    if (status == 0 && (*first)->search_should_start()) {
      (*first)->search_start();
      (*first)->search_step_unsat();
    }
    return;
  }
  OptSearch::reset(first, last);
  if (status == -1) return;
  for (OptSearch* const* it = first; it != last; ++it) {
    OptSearch* s = *it;
    s->search_start();
    if (status == 1) {
      // The search did not reach this value itself: the model's value is stored as its optimum,
      // and the unsatisfied step below closes the search.
      s->candidate_optimum_store(current_value(s));
      s->search_step_sat(false);
    }
    if (s->search_should_continue()) s->search_step_unsat();
  }
}

// ---- lexicographic steps under Pareto cuts -----------------------------

void ParetoLexEngine::restart() {
  ParetoEngine::restart();
  pareto_cut = manager->true_term;
  bounded.clear();
  unbounded.clear();
}

int ParetoLexEngine::do_check_incremental(OptSearch* const* first, OptSearch* const* last) {
  const size_t depth = env->num_backtrack_points();
  // Unlike restart, this keeps the cut and the `restarting` flag. The groups must be emptied
  // because the first step appends to them, and leftovers would list an objective twice.
  const auto drop = [&] {
    bounded.clear();
    unbounded.clear();
    reset_model();
  };
  return unwinding(
      depth,
      [&] {
        env->push_backtrack_point();
        // Stays 0 for a single objective after its first point.
        int b = 0;
        if (restarting) {
          b = do_first_pareto_search_step(first, last);
        } else if (last - first == 1) {
          (*first)->reset();
          (*first)->search_start();
          (*first)->search_step_unsat();
        } else {
          b = do_find_pareto_front_model(first, last);
        }
        env->pop_backtrack_point();
        if (b == 1) {
          restarting = false;
          restore_model();
          return 1;
        }
        env->reset_model();
        drop();
        return b;
      },
      [&](bool) { drop(); });
}

int ParetoLexEngine::do_first_pareto_search_step(OptSearch* const* first, OptSearch* const* last) {
  if (last - first == 1) {
    (*first)->reset();
    const int r = env->do_box_optimize(first, last);
    if (r == 1) save_search_model(*first);
    return r;
  }
  std::vector<OptSearch*> arithmetic;
  for (OptSearch* const* it = first; it != last; ++it) {
    const DataType* sort = (*it)->get_objective().term->get_type();
    // Bit-vector and floating-point sorts have finitely many values, so these objectives are
    // bounded without a check.
    if (termsimpl::is_bv_sort(manager, sort) || termsimpl::is_fp_sort(manager, sort)) {
      bounded.push_back(*it);
    } else if (sort == manager->int_type || sort == manager->rat_type) {
      arithmetic.push_back(*it);
    } else {
      throw Exception("pareto engine: unsupported objective type.");
    }
  }
  if (arithmetic.empty()) return do_find_pareto_front_model(first, last);
  OptSearch* const* a = arithmetic.data();
  OptSearch::reset(a, a + arithmetic.size());
  // Optimizes the arithmetic objectives independently of each other, only to learn which are
  // unbounded; the point itself comes from the front search below.
  const int r = env->do_box_optimize(a, a + arithmetic.size());
  if (r == 0) return 0;
  if (r == -1) {
    restart();
    return -1;
  }
  for (OptSearch* s : arithmetic) {
    // A search that stopped early says nothing reliable about boundedness, so it may not be put in
    // either group.
    validate_box_optimize_result(s);
    (s->value_is_unbounded(optimum) ? unbounded : bounded).push_back(s);
  }
  return do_find_pareto_front_model(first, last);
}

void ParetoLexEngine::validate_box_optimize_result(OptSearch* s) {
  switch (s->get_state()) {
    case sat_optimal:
      return;
    case unknown:
      throw Exception("pareto optimization: failed to optimize objective.");
    case unsat:
      throw Exception("pareto optimization: unsat when sat was expected.");
    default:
      throw Exception("pareto optimization: partial/incomplete optimization unsupported.");
  }
}

const Term_* ParetoLexEngine::get_some_better_cut(OptSearch* const* first, OptSearch* const* last,
                                                  bool skip_unbounded) {
  // False is neutral for the disjunction. If all objectives are skipped it remains, and joined to
  // `pareto_cut` it admits no further point.
  const Term_* cut = manager->false_term;
  for (OptSearch* const* it = first; it != last; ++it) {
    if (skip_unbounded && (*it)->value_is_unbounded(optimum)) continue;
    cut = manager->make_or(cut, (*it)->make_better_than(current_value(*it)));
  }
  return cut;
}

const Term_* ParetoLexEngine::get_none_worse_cut(OptSearch* const* first, OptSearch* const* last,
                                                 bool skip_unbounded) {
  const Term_* cut = manager->true_term;
  bool covered = false;
  for (OptSearch* const* it = first; it != last; ++it) {
    if (skip_unbounded && (*it)->value_is_unbounded(optimum)) continue;
    cut = manager->make_and(cut, (*it)->make_not_worse_than(current_value(*it)));
    covered = true;
  }
  return covered ? cut : manager->false_term;
}

int ParetoLexEngine::optimize_under(const Term_* cut, OptSearch* const* first,
                                    OptSearch* const* last, std::vector<OptSearch*>& order) {
  env->push_backtrack_point();
  env->assert_formula(cut);
  OptSearch::reset(first, last);
  const int r = env->do_pareto_lex_optimize(order.data(), order.data() + order.size());
  // The model has to be saved before the pop, and the exception is thrown only after it, so the
  // backtrack points stay balanced.
  if (r == 1) save_current_model();
  env->pop_backtrack_point();
  // The cut comes from a model that satisfies it, so an unsatisfiable answer contradicts an
  // earlier one.
  if (r == 0) throw Exception("pareto engine: unsat when sat was expected.");
  if (r == -1) restart();
  return r;
}

int ParetoLexEngine::do_find_pareto_front_model(OptSearch* const* first, OptSearch* const* last) {
  std::vector<OptSearch*> order = bounded;
  shuffle(order);
  // The unbounded objectives go last, which gives the bounded ones priority; only the bounded ones
  // are shuffled.
  order.insert(order.end(), unbounded.begin(), unbounded.end());
  env->assert_formula(pareto_cut);
  OptSearch::reset(first, last);
  const int r = env->do_pareto_lex_optimize(order.data(), order.data() + order.size());
  if (r == -1) {
    restart();
    return -1;
  }
  if (r == 0) return 0;
  const bool some_unbounded =
      std::any_of(first, last, [](OptSearch* s) { return s->value_is_unbounded(optimum); });
  // With every optimum attained the lexicographic optimum is already undominated: a dominating
  // model would also meet the cuts and be lexicographically better.
  if (!some_unbounded) {
    save_current_model();
    pareto_cut = manager->make_and(pareto_cut, get_some_better_cut(first, last, false));
    return 1;
  }
  // Built from the current model before another optimization replaces it.
  const Term_* none_worse = get_none_worse_cut(first, last, false);
  int r2 = optimize_under(none_worse, first, last, order);
  if (r2 == -1) return -1;
  std::vector<OptSearch*> still;
  for (OptSearch* s : unbounded) {
    if (s->value_is_unbounded(optimum)) still.push_back(s);
  }
  // At most one objective can be left out of the cut as unbounded; with more the answer is unknown
  // and the enumeration starts over.
  if (still.size() > 1) {
    restart();
    return -1;
  }
  const bool skip = !still.empty();
  if (skip && still[0] != unbounded.back()) {
    // Moves the one objective still unbounded to the very end, behind the others of its group, and
    // optimizes again under the same cut.
    order.erase(std::find(order.begin(), order.end(), still[0]));
    order.push_back(still[0]);
    r2 = optimize_under(none_worse, first, last, order);
    if (r2 == -1) return -1;
  }
  restore_model();
  // The values come from the model just restored. An unbounded objective is skipped because it can
  // always improve: for x unbounded and the point (100, 5), x > 100 would admit y = 5 again and
  // again, whereas y > 5 alone forces progress.
  pareto_cut = manager->make_and(pareto_cut, get_some_better_cut(first, last, skip));
  return r2;
}

}  // namespace brox::opt
