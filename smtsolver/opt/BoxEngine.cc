/*
 * Optimizes several objectives over one set of constraints and answers 1 when a model was found, 0
 * when there is none and -1 when that is unknown. The objectives are taken in turn: a specialized
 * engine or an exact linear optimum may settle one alone, and those left over share one joint
 * search at the end. Optima are not returned but recorded in the search objects, by a start
 * followed by sat and unsat steps. Temporary assertions live under backtrack points, which are
 * popped on exceptions too, so the environment keeps its depth.
 */
#include "smtsolver/opt/BoxEngine.h"

#include <algorithm>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/OptimizationHook.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/LinearOptimum.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

namespace {

bool has_fp_objective(const TermManager* m, const OptSearch* s) {
  return termsimpl::is_fp_sort(m, s->get_objective().term->get_type());
}

}  // namespace

// The seed is cut to 32 bits and fixes the generator, so equal seeds give equal shuffles.
BoxEngine::BoxEngine(OptEnvironment* env)
    : Engine(env), random(static_cast<uint32_t>(env->get_configuration().random_seed)) {}

int BoxEngine::check(OptSearch* const* first, OptSearch* const* last) {
  if (!env->get_configuration().solver_enabled) return -1;
  reset_model();
  const int r = do_box_search(first, last);
  // Only the first objective's model is loaded, whichever objectives were solved; the range test
  // keeps an empty range from being dereferenced.
  if (first != last && (*first)->search_was_sat()) env->load_objective_model(*first, false);
  reset_model();
  return r;
}

// Throws for a floating-point objective whose engine cannot run in the configured mode, and
// returns for every other objective. Mode 1 passes with all three engines and mode 2 with none;
// mode 0 is refused by engine 1, and by engines 0 and 2 only while bit-vector combination is
// enabled.
void BoxEngine::check_config_is_supported(OptSearch* const* position) {
  if (!has_fp_objective(manager, *position)) return;
  const Configuration& c = env->get_configuration();
  const int mode = c.theory.fp.mode;
  const bool lazy_with_bv = mode == 0 && c.theory.fp.bv_combination_enabled;
  switch (c.optimization.opt_fp_engine) {
    case 2:
      if (mode == 2) throw Exception("OFPBLS is not supported with the ACDCL FP T-Solver.");
      if (lazy_with_bv) {
        throw Exception(
            "OFPBLS with lazy FP engine is supported only when bv combination disabled "
            "(-theory.fp.bv_combination_enabled=False)");
      }
      break;
    case 1:
      if (mode != 1) throw Exception("OFPBS requires eager FP engine (-theory.fp.mode=1)");
      break;
    case 0:
      if (mode == 2) {
        throw Exception("OMT-based optimization is not supported with the ACDCL FP T-Solver.");
      }
      if (lazy_with_bv) {
        throw Exception(
            "OMT-based optimization with lazy FP engine is supported only when bv combination "
            "disabled (-theory.fp.bv_combination_enabled=False)");
      }
      break;
    default:
      break;
  }
}

int BoxEngine::do_box_search(OptSearch* const* first, OptSearch* const* last) {
  if (first == last) return -1;
  bool stopped = false, generic = false, sat = false, unsat = false, unknown = false;
  int last_result = -1;
  // The flags accumulate over all objectives, while last_result keeps just the latest answer. Any
  // code other than 1 or 0 counts as unknown.
  const auto record = [&](int r) {
    if (r == 1) {
      sat = true;
    } else if (r == 0) {
      unsat = true;
    } else {
      unknown = true;
    }
    last_result = r;
  };
  for (OptSearch* const* it = first; it != last; ++it) {
    OptSearch* s = *it;
    // The constraints were found to have no model, so each remaining objective is closed as unsat
    // without a check. The start comes first because the step needs a started search.
    if (stopped) {
      s->search_start();
      s->search_step_unsat();
      continue;
    }
    if (!s->search_should_start()) continue;
    int exact = -1;
    if (!s->theory_solver_enabled()) {
      // Here no specialized engine is asked. The exact method goes first, and the in-search one
      // runs only if it declined; both leave exact alone when they decline.
      if (optimize_exactly(it, exact) || optimize_in_search(it, exact)) record(exact);
      if (unsat) stopped = true;
      continue;
    }
    check_config_is_supported(it);
    Engine* taker = nullptr;
    // The first engine that claims the objective gets it, so the order of the environment's list
    // decides between two that would.
    for (Engine* e : env->specialized_engines()) {
      if (e->should_handle(it)) {
        taker = e;
        break;
      }
    }
    if (taker != nullptr) {
      record(taker->check(it));
    } else if (optimize_exactly(it, exact)) {
      record(exact);
    } else {
      // Nothing is solved yet: the objective waits for the joint search after the loop.
      generic = true;
    }
    if (unsat && !has_fp_objective(manager, s)) stopped = true;
  }
  if (!stopped && generic) {
    // A copy, so that shuffling the list leaves the caller's order intact; the loops over first
    // and last still see the original one.
    std::vector<OptSearch*> list(first, last);
    const Configuration::Optimization& o = env->get_configuration().optimization;
    // An engine number outside 0 to 2 runs no search and records the last answer again, or -1 if
    // there was none.
    int r = last_result;
    switch (o.opt_box_engine) {
      case 0:
        r = do_box_dpll_search(list, o.opt_box_shuffle);
        break;
      case 1:
        r = do_incr_dpll_search(list, 0, o.opt_box_shuffle);
        break;
      case 2:
        r = do_incr_dpll_search(list, 1, o.opt_box_shuffle);
        break;
      default:
        break;
    }
    record(r);
  }
  // One model outweighs everything else: answers 1 and -1 give 1, answers 0 and -1 give -1. Zero
  // is returned only if unsat was recorded and nothing else was.
  if (sat) return 1;
  if (unknown || !unsat) return -1;
  // Objectives that were never started are closed too, so that each search reflects the unsat
  // answer.
  for (OptSearch* const* it = first; it != last; ++it) {
    if (!(*it)->search_should_start()) continue;
    (*it)->search_start();
    (*it)->search_step_unsat();
  }
  return 0;
}

// Returns whether the objective was handled; result is written only then. It declines
// non-linear-arithmetic searches, objectives a specialized engine claims, and problems for which
// LinearOptimum does not report itself exact.
bool BoxEngine::optimize_exactly(OptSearch* const* position, int& result) {
  auto* la = dynamic_cast<LaOptSearch*>(*position);
  if (la == nullptr) return false;
  for (Engine* e : env->specialized_engines()) {
    if (e->should_handle(position)) return false;
  }
  const Objective& o = la->get_objective();
  LinearOptimum exact(env, o.search_variable, o.goal == maximize);
  if (!exact.exact()) return false;
  result = exact.optimize(la);
  return true;
}

// Finds an integer optimum by letting the solver improve its model within a check, then by
// separate checks at chosen targets. The search object is touched only by the last, confirming
// check, so on any other outcome it is still unstarted. False means the objective is not of this
// kind, and result is then unchanged.
bool BoxEngine::optimize_in_search(OptSearch* const* position, int& result) {
  auto* la = dynamic_cast<LaOptSearch*>(*position);
  if (la == nullptr) return false;
  const Objective& o = la->get_objective();
  const bool maximizing = o.goal == maximize;
  if ((!maximizing && o.goal != minimize) || o.search_variable->get_type() != manager->int_type) {
    return false;
  }
  const Configuration& c = env->get_configuration();
  if (!c.theory.la.enabled || !c.theory.la.laz_enabled) return false;
  for (Engine* e : env->specialized_engines()) {
    if (e->should_handle(position)) return false;
  }
  // Ten to the configured exponent: with exponent 2, a maximum of 100 or more, or a minimum of
  // -100 or less, counts as beyond.
  QNumber infinity(1);
  for (int32_t i = 0; i < c.theory.la.la_opt_inf_exponent; ++i) infinity *= QNumber(10);
  // The objective named by a constant: each demand is a bound on it.
  TermManager* m = manager;
  const Term_* z = m->make_constant(m->make_unique_symbol(".opt_value", m->int_type));
  struct Improve : OptimizationHook {
    OptEnvironment* env;
    TermManager* m;
    const Term_* z;
    bool maximizing;
    QNumber infinity;
    bool found = false, beyond = false;
    // Never reset between checks: once 64 demands have been made, every later improving check
    // stops at its first model.
    uint32_t steps = 0;
    QNumber best;
    bool improve(std::vector<TheoryLit>& clause) override {
      auto n = m->number_values.find(env->in_search_value(z)->get_symbol());
      if (n == m->number_values.end()) throw Exception("optimizer: model value is not a number");
      best = n->second;
      found = true;
      // Past the infinity bound the objective may be unbounded: stepping
      // would not end.
      beyond = maximizing ? !(best < infinity) : !(infinity.neg() < best);
      // Many small steps: larger ones by separate checks instead.
      if (beyond || ++steps > 64) return false;
      const Term_* b = m->make_number(best);
      // Not worse than the best: the negation of this atom (which the
      // term manager may have written as a negation itself).
      clause.push_back(literal(m, maximizing ? m->make_leq(z, b) : m->make_leq(b, z), true));
      return true;
    }
  } improve;
  improve.env = env;
  improve.m = m;
  improve.z = z;
  improve.maximizing = maximizing;
  improve.infinity = infinity;
  // Two bounds rather than an equality, which top-level propagation would
  // substitute away: the demands must stay bounds on z.
  const Term_* named =
      m->make_and(m->make_leq(z, o.search_variable), m->make_leq(o.search_variable, z));
  // Each check under a backtrack point of its own; the second takes a
  // model of the best value, which the search keeps.
  const auto checked = [&](const Term_* extra, bool improving) {
    // The backtrack point keeps the bounds on z and the extra demand out of the next check.
    env->push_quietly();
    try {
      env->assert_quietly(named);
      if (extra != nullptr) env->assert_quietly(extra);
      const int r = improving ? env->improving_check(&improve) : env->plain_check();
      if (r == 1 && !improving) {
        // The whole life of the search in one go: start, take the best value as candidate, accept
        // it, and close the interval, since no better value exists.
        la->search_start();
        la->candidate_optimum_store(la::DNumber(improve.best, 0), from_theory);
        la->search_step_sat(false);
        if (la->search_should_continue()) la->search_step_unsat();
      }
      env->pop_quietly();
      return r;
    } catch (...) {
      env->pop_quietly();
      throw;
    }
  };
  // With a model found, 0 means that the demands ran out and best is the optimum; 1 means that the
  // hook stopped early and larger steps are needed.
  int r = checked(nullptr, true);
  if (r == 1 && !improve.beyond) {
    // Doubling steps, then halving the gap to a value no model reaches.
    const QNumber d(maximizing ? 1 : -1);
    const auto reaches = [&](const QNumber& q) {
      const Term_* n = m->make_number(q);
      return checked(maximizing ? m->make_leq(n, z) : m->make_leq(z, n), true);
    };
    QNumber step(1), unreached;
    for (;;) {
      // Steps start from the latest best. Maximizing from 10, the targets are 11, then 13 and 17
      // if each check finds just its target; d turns the direction for a minimum.
      const QNumber target = improve.best + d * step;
      const int k = reaches(target);
      // Leaving here keeps r at 1, which ends as unknown below.
      if (k == -1 || improve.beyond) break;
      if (k == 0) {
        // A 0 may also follow models at or past the target; best has then moved there, the gap is
        // not positive, and the halving loop ends at once.
        unreached = target;
        r = 0;
        break;
      }
      step *= QNumber(2);
    }
    while (r == 0 && !improve.beyond) {
      QNumber gap = (unreached - improve.best) * d;
      // Integers leave nothing between best and unreached at a gap of 1. With best 13 and 17
      // unreached, the middle is 15; if that and then 14 fail, 13 is the optimum.
      if (!(QNumber(1) < gap)) break;
      const QNumber middle = improve.best + d * (gap / QNumber(2)).floor();
      const int k = reaches(middle);
      if (k == -1) r = -1;
      if (k == 0) unreached = middle;
    }
  }
  if (!improve.found || improve.beyond || r != 0) {
    // Unknown, or no model at all (r is 0 or -1).
    result = improve.found ? -1 : r;
    return true;
  }
  // The improving checks stored nothing in the search, so a plain check with z fixed to the
  // optimum supplies the model. If it fails to, the answer is unknown.
  result = checked(m->make_equal(z, m->make_number(improve.best)), false) == 1 ? 1 : -1;
  return true;
}

void BoxEngine::shuffle(std::vector<OptSearch*>& list) {
  std::shuffle(list.begin(), list.end(), random);
}

int BoxEngine::do_box_dpll_search(std::vector<OptSearch*>& list, bool shuffle_first) {
  if (shuffle_first) shuffle(list);
  // The depth before the push lets the handler drop whatever points are open when an exception
  // arrives.
  const size_t depth = env->num_backtrack_points();
  try {
    env->push_backtrack_point();
    env->get_dpll()->optimization_set();
    const int r = env->plain_check();
    env->get_dpll()->optimization_unset();
    env->pop_backtrack_point();
    return r;
  } catch (...) {
    pop_to(depth);
    throw;
  }
}

// Returns the first objective in list order that still has work, or null when all are finished.
// The loop runs on after a hit because the limit must reach every search.
OptSearch* BoxEngine::next_objective(std::vector<OptSearch*>& list, uint64_t limit,
                                     bool shuffle_first) {
  if (shuffle_first) shuffle(list);
  OptSearch* next = nullptr;
  for (OptSearch* s : list) {
    s->search_impose_limit_on_sat_steps(limit);
    if (next == nullptr && s->search_should_continue()) next = s;
  }
  return next;
}

int BoxEngine::do_incr_dpll_search(std::vector<OptSearch*>& list, uint64_t limit,
                                   bool shuffle_first) {
  for (OptSearch* s : list) {
    if (s->search_should_start() && s->theory_solver_enabled()) s->search_start();
  }
  if (list.empty()) return 1;
  OptSearch* q = next_objective(list, limit, shuffle_first);
  if (q == nullptr) return 1;
  const size_t depth = env->num_backtrack_points();
  const bool guards = env->get_configuration().optimization.opt_box_guards;
  try {
    for (;;) {
      env->get_dpll()->optimization_set();
      env->push_backtrack_point();
      // Each unfinished objective gets a fresh guard g and the clause "not g, or improve".
      // Branching prefers g true, so the solver tries to improve them all, yet may give up one by
      // setting its guard false.
      if (guards) {
        for (OptSearch* s : list) {
          if (!s->search_should_continue()) continue;
          const Term_* g = manager->make_constant(
              manager->make_unique_symbol(".incr_dpll_", manager->bool_type));
          env->assert_formula(
              manager->make_or(manager->make_not(g), s->search_get_linear_step_term(false)));
          env->add_preferred_for_branching(g, l_True);
        }
      }
      const int r = env->plain_check();
      env->pop_backtrack_point();
      env->get_dpll()->optimization_unset();
      if (r == -1) return -1;
      if (r == 1) {
        save_search_model(q);
        restore_model();
        // One model serves all: the other unfinished objectives take their own value from it as a
        // candidate, and their search step decides whether it is an improvement.
        for (OptSearch* s : list) {
          if (s == q || !s->search_should_continue()) continue;
          s->candidate_optimum_store(model_value(s->get_objective().search_variable));
          s->search_step_sat(false);
        }
        for (OptSearch* s : list) s->search_impose_limit_on_sat_steps(0);
      } else if (q->search_was_sat()) {
        // An earlier model of q exists, so the failure says only that q cannot get better; the
        // others stay open.
        if (q->search_should_continue()) q->search_step_unsat();
      } else {
        // Without any model for q, all unfinished objectives are closed.
        for (OptSearch* s : list) {
          if (s->search_should_continue()) s->search_step_unsat();
        }
      }
      q = next_objective(list, limit, shuffle_first);
      if (q == nullptr) return r;
    }
  } catch (...) {
    pop_to(depth);
    throw;
  }
}

}  // namespace brox::opt
