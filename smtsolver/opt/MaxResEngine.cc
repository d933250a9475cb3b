/*
 * Repeats one check until it is satisfiable, turning each unsatisfiable core into cheaper work for
 * the next round. A round asserts the pending hard clauses for good, then the soft clauses inside
 * a backtrack point, and checks. A core moves its least weight into the running offset and
 * rewrites the soft and hard sets, which the next round asserts afresh. The offset of the first
 * satisfiable round is stored as the optimum.
 */
#include "smtsolver/opt/MaxResEngine.h"

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/PBManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

void MaxResEngine::reset() {
  reset_model();
  soft.clear();
  hard.clear();
  lower_offset = QNumber(0);
}

bool MaxResEngine::should_handle(OptSearch* const* position) {
  return env->get_configuration().optimization.opt_maxsat_engine == 1 &&
         env->get_pb_manager().is_tracked_pseudo_boolean((*position)->get_objective().term);
}

int MaxResEngine::check(OptSearch* const* first, OptSearch* const*) {
  const size_t depth = env->num_backtrack_points();
  if (!env->get_configuration().solver_enabled) return -1;
  if (env->get_configuration().unsat_core_generation == 0) {
    throw Exception("maximum resolution requires`unsat_core_generation' to be enabled");
  }
  return unwinding(
      depth,
      [&] {
        // Hard clauses asserted during the search stay on this level, so popping it takes them all
        // back.
        env->push_backtrack_point();
        const int r = do_maxres_search(first);
        env->pop_backtrack_point();
        return r;
      },
      [&](bool) { reset(); });
}

void MaxResEngine::do_init_maxres_search(OptSearch* s) {
  // The offset must be zero before it is handed over with the objective's term and goal below.
  reset();
  goal = s->get_objective().goal;
  for (const auto& [c, q] :
       env->get_pb_manager().minimized_soft_clauses(s->get_objective().term, goal, lower_offset)) {
    update_soft_clause(c, q);
  }
}

bool MaxResEngine::update_soft_clause(const Term_* clause, const QNumber& weight) {
  auto [it, inserted] = soft.emplace(clause, weight);
  // Equal clauses share one entry whose weights add up: weight 2 followed by weight 3 leaves 5.
  if (!inserted) it->second += weight;
  return !inserted;
}

void MaxResEngine::replace_soft_clause(const Term_* clause, const QNumber& weight) {
  soft[clause] = weight;
}

void MaxResEngine::assert_hard_clauses() {
  const Term_* all = manager->true_term;
  for (const Term_* h : hard) all = manager->make_and(all, h);
  env->assert_formula(all);
  // Clauses asserted here persist across rounds, so the list keeps just those still to be
  // asserted.
  hard.clear();
}

void MaxResEngine::assert_soft_clauses() {
  for (const auto& [clause, weight] : soft) env->assert_formula(clause);
}

QNumber MaxResEngine::compute_unsat_core_progress(
    const Core& core, std::vector<std::pair<const Term_*, QNumber>>& out) {
  out.clear();
  QNumber least(0);
  for (const Term_* t : core) {
    const auto it = soft.find(t);
    // A core may also name formulas that are not soft; they carry no weight and are skipped.
    if (it == soft.end()) continue;
    if (out.empty() || it->second < least) least = it->second;
    out.emplace_back(t, it->second);
  }
  return least;
}

// Take a core {a, b} with weights 3 and 5. The offset moves by 3, a disappears, b keeps 2, "not a
// or not b" becomes hard, and "b or a" becomes soft with weight 3. Violating one of the two then
// costs no more than the 3 already counted, while violating both costs another 3.
bool MaxResEngine::do_maxres_search_step(const Core& core) {
  std::vector<std::pair<const Term_*, QNumber>> found;
  const QNumber m = compute_unsat_core_progress(core, found);
  if (m.sign() == 0) return false;
  // The weights belong to a minimization, so for a maximized objective the same cost lowers the
  // offset: from 10 with m = 3 it goes to 7.
  lower_offset += goal == maximize ? QNumber(0) - m : m;
  const Term_* violated = manager->false_term;
  std::vector<const Term_*> lits;
  for (const auto& [c, w] : found) {
    if ((w - m).sign() > 0) {
      replace_soft_clause(c, w - m);
    } else {
      soft.erase(c);
    }
    violated = manager->make_or(violated, manager->make_not(c));
    lits.push_back(c);
  }
  hard.push_back(violated);
  if (lits.size() >= 2) {
    update_soft_clause(manager->make_or(lits[1], lits[0]), m);
    const Term_* conj = manager->make_and(lits[0], lits[1]);
    for (size_t i = 2; i < lits.size(); ++i) {
      const Term_* b =
          manager->make_constant(manager->make_unique_symbol(".maxres", manager->bool_type));
      // The fresh b can hold just when all earlier literals hold. With three literals, violating
      // one alone leaves both new soft clauses satisfiable; each further violation costs m again.
      hard.push_back(manager->make_or(manager->make_not(b), conj));
      conj = manager->make_and(conj, lits[i]);
      update_soft_clause(manager->make_or(lits[i], b), m);
    }
  }
  return true;
}

int MaxResEngine::do_maxres_search(OptSearch* const* position) {
  OptSearch* s = *position;
  do_init_maxres_search(s);
  s->search_start();
  for (;;) {
    // This must precede the push, or the pop at the end of the round would drop the hard clauses.
    assert_hard_clauses();
    env->push_backtrack_point();
    assert_soft_clauses();
    const int r = env->plain_check();
    if (r != 0) {
      // The search keeps the model, which the pop would drop.
      if (r == 1) {
        s->candidate_optimum_store(manager->make_number(lower_offset));
        s->search_step_sat(false);
        if (s->search_should_continue()) s->search_step_unsat();
      }
      env->pop_backtrack_point();
      return r;
    }
    env->reset_model();
    Core core;
    for (auto it = env->unsat_core_begin(); it != env->unsat_core_end(); ++it) core.push_back(*it);
    const bool progress = do_maxres_search_step(core);
    env->pop_backtrack_point();
    // Without a soft clause to relax, another round would meet the same conflict, so the search
    // ends as unsatisfiable.
    if (!progress) {
      s->search_step_unsat();
      return 0;
    }
  }
}

}  // namespace brox::opt
