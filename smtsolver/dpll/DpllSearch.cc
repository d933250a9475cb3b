// Decisions, backtracking, restarts, the search loop and the solve driver.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"

namespace brox {

using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::mk_lit;
using dpll::outlit;

namespace {

// The Luby sequence 1, 1, 2, 1, 1, 2, 4, ... for i from 1.
uint64_t luby(uint64_t i) {
  // An index of the form 2^k - 1 ends a block and yields 2^(k-1); another index is mapped back
  // into the copy of the shorter sequence. For i = 6, k is 3, i becomes 6 - 4 + 1 = 3, and 3
  // yields 2. The index must be at least 1, since 0 maps to itself and the loop would not end.
  for (;;) {
    uint64_t k = 1;
    while (((uint64_t(1) << k) - 1) < i) ++k;
    if (i == (uint64_t(1) << k) - 1) return uint64_t(1) << (k - 1);
    i = i - (uint64_t(1) << (k - 1)) + 1;
  }
}

const char* const kRule =
    "=============================================================================";

}  // namespace

uint32_t DpllSolver::random_draw() {
  // A linear congruential step modulo 2^48. The low bits of such a state repeat after short
  // periods, so the result is taken from the upper 32 bits.
  random_state = (random_state * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
  return static_cast<uint32_t>(random_state >> 16);
}

double DpllSolver::random_real() {
  // The remainder is at most 2147483646, so the result lies in [0, 1): a random frequency of 0
  // selects no random decision and a frequency of 1 tries one on every pick.
  return (random_draw() % 2147483647u) / 2147483647.0;
}

// Opens the theory level together with the boolean one, so both can be undone to the same number.
// trail_lim[k] is the trail index where level k + 1 starts: with five literals at level 0, the
// first decision lands at index 5 and trail_lim[0] is 5.
void DpllSolver::new_decision_level() {
  open_theory_level();
  trail_lim.push_back(static_cast<int64_t>(trail.size()));
}

// Undoes the levels above target and keeps target itself. The theories are told, and deferred
// variables return to the order, even when no boolean level is popped.
void DpllSolver::cancel_until(int32_t target) {
  cancel_theory_until(target);
  if (target < decision_level()) {
    const int64_t stop = trail_lim[target];
    const int64_t last_level_start = trail_lim.back();
    const uint8_t initial = config->branching_initial_phase == 1 ? 0 : 1;
    for (int64_t c = static_cast<int64_t>(trail.size()) - 1; c >= stop; --c) {
      const Lit l = trail[c];
      const int32_t v = lit_var(l);
      const int mode = config->branching_cache_phase;
      // Mode 2 saves the phase of each undone variable, mode 1 just those after the first literal
      // of the newest level. The value 4 marks an invalidated phase, which goes back to the
      // initial one instead of taking the current value.
      if (mode == 2 || (mode == 1 && c > last_level_start)) {
        polarity[v] = polarity[v] == 4 ? initial : static_cast<uint8_t>(assigns[v]);
      }
      assigns[v] = l_Undef;
      trail_pos[v] = -1;
      reason[v] = nullptr;
      // pick_branch_lit removed the variables it looked at from the heap, so an unassigned
      // decision variable must be put back here or it would not be chosen again.
      if (decision[v] != 0 && !order_heap.in_heap(v)) order_heap.insert(v);
    }
    qhead = static_cast<size_t>(stop);
    trail.resize(static_cast<size_t>(stop));
    trail_lim.resize(static_cast<size_t>(target));
  }
  restore_deferred_heap_vars();
}

// Brings back the variables that pick_branch_lit passed over as ghosts. Both backtracking and a
// new clause can end that state, so they are queued again and tested afresh when they next come
// up.
void DpllSolver::restore_deferred_heap_vars() {
  for (int32_t v : deferred_heap_vars) {
    if (decision[v] != 0 && !order_heap.in_heap(v)) order_heap.insert(v);
  }
  deferred_heap_vars.clear();
}

void DpllSolver::tell_ghost_filter(Clause* c) {
  ghost_filter->tell_clause(c);
  restore_deferred_heap_vars();
}

DpllSolver::Lit DpllSolver::pick_branch_lit() {
  // Values 1, 2 and 3 give the negative literal, 0 and 4 the positive one. Bit 2 therefore forces
  // the negative phase whatever the lowest bit says.
  auto phase_lit = [&](int32_t v) {
    const uint8_t p = polarity[v];
    return mk_lit(v, p == 1 || (p & 2) != 0);
  };
  // Preferred variables come first, in list order and without regard to activity. The heap is left
  // untouched; an assigned variable still in it is discarded when it reaches the top.
  for (int32_t v : preferred) {
    if (value_var(v) != l_Undef) continue;
    if (preferred_phase[v] != l_Undef) return mk_lit(v, preferred_phase[v] == l_False);
    return phase_lit(v);
  }
  int32_t next = -1;
  bool random_phase = false;
  if (random_real() < config->branching_random_frequency && !order_heap.empty()) {
    // The drawn variable stays in the heap, since removing from the middle is not needed. If it is
    // assigned or not a decision variable, the draw is wasted and the activity order decides
    // below.
    const int32_t v = order_heap[static_cast<int32_t>(random_draw() % order_heap.size())];
    if (value_var(v) == l_Undef && decision[v] != 0) {
      next = v;
      ++stats.random_decisions;
      random_phase = config->branching_random_ignore_polarity;
      if (config->branching_random_invalidate_phase_cache) polarity[v] = 4;
    }
  }
  const bool skip_ghosts = config->ghost_filtering && ghost_filter != nullptr;
  while (next < 0) {
    // An empty heap means that no variable is left to decide. The search takes lit_Undef as the
    // signal to run the complete theory check.
    if (order_heap.empty()) return lit_Undef;
    const int32_t v = order_heap.remove_min_total();
    if (value_var(v) != l_Undef || decision[v] == 0) continue;
    // A variable whose clauses all hold already need not be decided; it
    // comes back to the order when the search backtracks.
    if (skip_ghosts && ghost_filter->is_ghost(v)) {
      deferred_heap_vars.push_back(v);
      continue;
    }
    next = v;
  }
  Lit l;
  // A preferred phase outranks both the random phase and the saved one, also for a variable that
  // was drawn at random.
  if (preferred_phase[next] != l_Undef) {
    l = mk_lit(next, preferred_phase[next] == l_False);
  } else if (random_phase) {
    l = mk_lit(next, (random_draw() & 1) != 0);
  } else {
    l = phase_lit(next);
  }
  if (logger->logs(log_section.c_str(), 3)) log(3) << "branching on: " << outlit(l) << endlog;
  return l;
}

void DpllSolver::set_decision_var(int32_t v, bool yes) {
  // Clears bits 2 and 4, the marks for assumed-only and scope-bound variables. unname_scoped_vars
  // reads the missing bit 4 as a sign that the variable is to stay a decision variable.
  if (yes) clause_marks[v] &= 1;
  // An eliminated variable has no clause left in the problem: its value is
  // the model extension's to give, and a decided one would only mislead it.
  // Restoring the variable makes it a decision variable again.
  if (yes && preprocessor != nullptr && preprocessor->has_been_eliminated(v)) return;
  decision[v] = yes ? 1 : 0;
  // Switching a variable off leaves it in the heap; pick_branch_lit drops it when it comes up.
  if (yes && !order_heap.in_heap(v)) order_heap.insert(v);
  if (decision_deps.empty()) return;
  auto it = decision_deps.find(v);
  if (it == decision_deps.end()) return;
  // The change runs on through dependants of dependants. Nothing records the visited variables, so
  // the dependencies must not form a cycle.
  for (int32_t w : *it->second) set_decision_var(w, yes);
}

// Makes v take over w's decision state now and follow its later changes. Just a newly added pair
// is logged, so a repeated call leaves one log entry. The set belongs to decision_deps and is
// deleted by the destructor.
void DpllSolver::set_decision_var_dep(int32_t v, int32_t w) {
  set_decision_var(v, decision[w] != 0);
  auto*& deps = decision_deps[w];
  if (deps == nullptr) deps = new hsh::HashSet<int32_t>();
  if (deps->insert(v).second) decision_dep_log.emplace_back(w, v);
}

void DpllSolver::reset_var_order() {
  // The heap is emptied before the activities change, because its order depends on them. Assigned
  // and non-decision variables are inserted too; pick_branch_lit filters them out.
  order_heap.clear();
  for (int32_t v = 0; v < next_var(); ++v) {
    activity[v] = 0;
    order_heap.insert(v);
  }
}

// Prepares the first run of a check. Strategy 0 grows its budget geometrically, 1 and 2 follow the
// Luby sequence, and the rest start with an empty window of 100 entries.
void DpllSolver::restart_setup() {
  // Choice: a first budget below 1 could never let a run make progress, so
  // it counts as 1.
  const uint64_t initial = static_cast<uint64_t>(std::max(config->restart_initial, 1));
  switch (restart_strategy) {
    case 0:
      restart_budget_geometric = static_cast<double>(initial);
      restart_budget = initial;
      break;
    case 1:
    case 2:
      luby_index = 1;
      luby_unit = initial;
      restart_budget = initial;
      break;
    default:
      restart_budget = 0;
      queue_capacity = 100;
      lbd_queue.assign(queue_capacity, 0);
      queue_length = queue_head = queue_tail = queue_sum = 0;
      break;
  }
}

void DpllSolver::restart_update() {
  const uint64_t initial = static_cast<uint64_t>(std::max(config->restart_initial, 1));
  switch (restart_strategy) {
    case 0:
      // The budget grows as a double and is cut to an integer copy. Starting from 1 with a factor
      // of 1.5 it goes 1.5, 2.25, 3.375, so the budgets are 1, 2, 3; multiplying the cut value
      // would stay at 1.
      restart_budget_geometric *= config->restart_geometric_factor;
      restart_budget = static_cast<uint64_t>(restart_budget_geometric);
      break;
    case 2:
      // High agility doubles the unit and so lengthens the coming runs; low agility halves it, but
      // not below the initial budget. The Luby step follows in either case.
      if (agility >= config->agility_raise_threshold) {
        luby_unit *= 2;
      } else if (agility <= config->agility_lower_threshold) {
        luby_unit = std::max(initial, luby_unit / 2);
      }
      [[fallthrough]];
    case 1:
      // The index moves first, as the first run used index 1 through restart_setup. With a unit of
      // 100 the budgets are 100, 100, 200, 100.
      ++luby_index;
      restart_budget = luby_unit * luby(luby_index);
      break;
    default:
      queue_length = queue_head = queue_tail = queue_sum = 0;
      std::fill(lbd_queue.begin(), lbd_queue.end(), 0);
      break;
  }
}

bool DpllSolver::budget_reached() const {
  if (!budgets_active) return false;
  // A limit of zero means unlimited. The counters are reset by do_solve and run on across
  // restarts, so the limits cover the whole check and not a single run.
  return (conflict_budget != 0 && call_conflicts >= conflict_budget) ||
         (decision_budget != 0 && call_decisions >= decision_budget) ||
         (propagation_budget != 0 && call_propagations >= propagation_budget);
}

bool DpllSolver::restart_test(uint64_t run_conflicts) const {
  if (restart_strategy != 3) return run_conflicts >= restart_budget;
  // Waits for a full window, which also keeps the divisor from being zero. With a window sum of
  // 1000 over 100 entries the left side is 7; a restart_budget of 3000 over 500 conflicts gives 6,
  // so the search restarts.
  if (queue_length < queue_capacity || call_conflicts == 0) return false;
  const double avg = static_cast<double>(queue_sum / queue_length) * 0.7;
  return avg > static_cast<double>(restart_budget) / static_cast<double>(call_conflicts);
}

// Runs until an answer or a restart. A round propagates, checks the theories on the partial
// assignment, adds lemmas and then decides; whatever changes the trail or the clauses starts the
// round again. l_Undef stands for a restart or a spent budget, and l_True leaves the trail in
// place for build_model.
lbool DpllSolver::search() {
  ++stats.search_runs;
  uint64_t run_conflicts = 0;
  // Handles a conflict clause; false means the problem is unsatisfiable.
  auto learn = [&](Clause* confl, bool counted) {
    if (counted) ++run_conflicts;
    return backjump_and_learn(confl);
  };
  for (;;) {
    // The test's result is not used, so it can stop the search just by throwing.
    if (termination_test != nullptr && run_conflicts % 100 == 0) (*termination_test)();
    if (budget_reached() || restart_test(run_conflicts)) {
      cancel_until(num_backtrack_points());
      return l_Undef;
    }
    if (!pending_units.empty() && !add_pending_units()) return l_False;
    if (Clause* confl = propagate()) {
      log_clause(3, "boolean conflict: ", confl);
      if (!learn(confl, true)) return l_False;
      continue;
    }
    const int bt = search_btpoints();
    if (bt == 0) continue;
    if (bt == 1) return l_False;
    check_theory(true);
    if (Clause* confl = theory_conflict_clause()) {
      log_clause(3, "theory conflict: ", confl);
      if (!learn(confl, true)) return l_False;
      continue;
    }
    const int lemmas = add_theory_lemmas();
    if (lemmas == 1) return l_False;
    if (enqueue_theory_implications() || lemmas == 0) continue;
    if (decision_level() <= num_backtrack_points() && !simplify()) return l_False;
    reduce_test();

    Lit next = lit_Undef;
    bool assumption_decision = false;
    // Assumption number i gets the level i + 1 above the backtrack points. One that is already
    // true still opens a level, empty as it is, so that the level difference keeps naming the next
    // assumption. With assumptions a, b and a true, the empty level makes b the next candidate.
    while (decision_level() - num_backtrack_points() <
           static_cast<int32_t>(user_assumptions.size())) {
      const Lit a = user_assumptions[decision_level() - num_backtrack_points()];
      if (a == lit_Undef) break;
      const lbool v = value(a);
      if (v == l_True) {
        new_decision_level();
      } else if (v == l_False) {
        // The assumption is false, so its negation is on the trail and can be traced back to the
        // assumptions behind it. The same literal as a unit clause is the conflict for the proof.
        analyze_final(lit_neg(a), final_conflict);
        build_toplevel_conflict_proof(a);
        return l_False;
      } else {
        next = a;
        assumption_decision = true;
        break;
      }
    }
    if (!assumption_decision) {
      ++stats.decisions;
      ++call_decisions;
      if (stats.decisions % 100 == 0) logger->show_interactive_progress();
      next = pick_branch_lit();
      if (next == lit_Undef) {
        // With nothing left to decide the theories get the complete check. Conflicts found here
        // are learnt from but do not count towards the restart budget.
        check_theory(false);
        if (Clause* confl = theory_conflict_clause()) {
          log_clause(3, "theory complete conflict: ", confl);
          if (!learn(confl, false)) return l_False;
          continue;
        }
        const int r = add_theory_lemmas();
        if (r == 0) continue;
        if (r == 1) return l_False;
        if (enqueue_theory_implications()) continue;
        const int32_t back = theory_model_backtrack_level();
        if (back >= 0) {
          cancel_until(back);
          continue;
        }
        // The complete check may have left something to decide, so the pick is repeated. A model
        // is accepted after this second pick comes back empty and the theories have been checked
        // once more.
        next = pick_branch_lit();
        if (next == lit_Undef) {
          if (!pending_units.empty()) continue;
          check_theory(false);
          if (Clause* confl = theory_conflict_clause()) {
            log_clause(3, "theory complete conflict: ", confl);
            if (!learn(confl, false)) return l_False;
            continue;
          }
          const int r2 = add_theory_lemmas();
          if (!pending_units.empty() || r2 == 0) continue;
          if (r2 == 1) return l_False;
          if (enqueue_theory_implications()) continue;
          if (opt_hook != nullptr) {
            build_model();
            if (config->config->model_generation) build_theory_model();
            // An improvement request leaves a clause in opt_clause and goes round the loop again.
            // Without one the current assignment goes on to the all-SAT or the normal model path.
            opt_clause.clear();
            if (opt_hook->improve(opt_clause)) {
              opt_clause_pending = true;
              continue;
            }
          }
          if (allsat_mode) {
            if (allsat_backjump_and_learn()) continue;
            return l_False;
          }
          dump_bool_model();
          if (config->config->model_generation) build_theory_model();
          return l_True;
        }
      }
    }
    // The level is opened first so that the decision is recorded on it. The null reason marks it
    // as a decision for conflict analysis.
    new_decision_level();
    unchecked_enqueue(next, nullptr);
  }
}

lbool DpllSolver::do_solve(const LitVec& assumptions, bool keep) {
  if (unsat_level >= 0) {
    // Unsatisfiable whatever is assumed: no assumption takes part, and the
    // final conflict of an earlier check must not stand for this one.
    final_conflict.clear();
    return l_False;
  }
  ++stats.solve_calls;
  solved = true;
  model.clear();
  model_ghosts.clear();
  final_conflict.clear();
  release_refutation();
  user_assumptions = assumptions;
  preprocessed_this_check = false;
  // Assumed variables take part in the search as they are: none may stay
  // eliminated, and none is eliminated during this check.
  std::vector<std::pair<int32_t, bool>> frozen_before;
  if (preprocessor != nullptr && !assumptions.empty()) {
    std::vector<int32_t> vars;
    for (Lit a : assumptions) {
      if (a != lit_Undef) vars.push_back(lit_var(a));
    }
    if (!thaw_for_search(vars, &frozen_before)) {
      make_unsat_after_preprocessing();
      return l_False;
    }
  }
  struct Refreeze {
    DpllSolver* s;
    std::vector<std::pair<int32_t, bool>>& saved;
    ~Refreeze() {
      // Runs on every way out of the check, exceptions included. Going backwards lets the oldest
      // record win: for an unfrozen variable assumed twice the list holds false, then true, and
      // the last write is false. Variables that no longer exist are skipped.
      for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->first < s->next_var()) s->set_frozen(it->first, it->second);
      }
    }
  } refreeze{this, frozen_before};
  log(2) << kRule << endlog;
  logger->show_interactive_progress();
  call_conflicts = call_decisions = call_propagations = 0;
  log(2) << "searching (vars: " << next_var() << ", clauses: " << clauses_.size() << ")" << endlog;
  const uint64_t n = clauses_.size();
  // Both values scale with the problem above a floor: 20000 clauses give an interval of 20000 and
  // an increment of 2000, while 1000 clauses give 3000 and 500.
  reduce_interval = n >= 3000 ? n : 3000;
  raise_learnt_limit_to_floor();
  reduce_increment = n / 10 >= 500 ? n / 10 : 500;
  restart_setup();
  lbool answer = l_Undef;
  do {
    {
      Logger& l = log(2) << "restarting (after " << call_conflicts << " conflicts";
      if (restart_strategy == 2) {
        // Formatted apart: the log stream is shared and keeps its own form.
        std::ostringstream digits;
        digits << std::setprecision(3) << agility;
        l << ", with agility " << digits.str() << " and luby unit " << luby_unit;
      }
      l << ")" << endlog;
    }
    logger->show_interactive_progress();
    answer = search();
    restart_update();
    if (budget_reached()) break;
  } while (answer == l_Undef);
  log(1) << "" << flushlog;
  log(2) << kRule << endlog;
  // With keep the trail stays as the search left it, and neither the model is built nor the levels
  // undone here.
  if (keep) return answer;
  if (answer == l_True) {
    // The model is copied from assigns and minimized by level, both of which the backtracking
    // below invalidates.
    build_model();
    if (config->minimize_model) minimize_model();
  }
  cancel_until(num_backtrack_points());
  return answer;
}

void DpllSolver::build_model() {
  model.assign(assigns.begin(), assigns.end());
  // A ghost stays a ghost up to the end of the search: the literals that
  // satisfy its clauses came before it on the trail.
  model_ghosts.clear();
  if (config->ghost_filtering && ghost_filter != nullptr) {
    model_ghosts.assign(assigns.size(), 0);
    for (int32_t v = 0; v < next_var(); ++v) {
      if (assigns[v] == l_Undef || level[v] == 0) continue;
      model_ghosts[v] = ghost_filter->is_ghost(mk_lit(v, assigns[v] == l_False), true) ? 1 : 0;
    }
  }
  // The extension comes last because it works on the values copied into the model above.
  if (preprocessor != nullptr) preprocessor->extend_model();
}

// Tries the model without v and puts the value back if a clause containing v's true literal has no
// other true literal outside the ghosts. With (a or b) and both true, a can go; b must then stay,
// since a no longer holds the clause.
bool DpllSolver::drop_from_model(int32_t v) {
  const Lit t = mk_lit(v, model[v] == l_False);
  const lbool saved = model[v];
  model[v] = l_Undef;
  const std::vector<Clause*>* cs = ghost_filter->get_clauses_of(t);
  if (cs == nullptr) return true;
  for (const Clause* c : *cs) {
    // A ghost holds no clause: the theories never saw its value and may give
    // its atom the other one, and a ghost's own clauses rest on the earlier
    // literals that this would let go.
    bool held = false;
    for (uint32_t i = 0; i < c->size() && !held; ++i) {
      const Lit y = (*c)[i];
      held = model_value(y) == l_True && !is_model_ghost(lit_var(y));
    }
    if (!held) {
      model[v] = saved;
      return false;
    }
  }
  return true;
}

int32_t DpllSolver::minimize_model() {
  // Without the filter's clause lists nothing tells which values matter.
  if (ghost_filter == nullptr) return 0;
  int32_t dropped = 0;
  const int32_t n = std::min(next_var(), static_cast<int32_t>(model.size()));
  const std::vector<uint8_t> assumed = assumed_vars();
  for (int32_t v = 0; v < n; ++v) {
    // Values fixed at or below the backtrack points and those of assumptions are part of what was
    // asked, so they stay. The pass is greedy in variable order and need not find the smallest
    // model.
    if (model[v] == l_Undef || level[v] <= num_backtrack_points() || assumed[v] != 0) continue;
    // Under theories a variable that stands for no term is a bit of an
    // eager encoding (or an auxiliary of one): the theory reads its word
    // from these bits, and the search checked congruence and the other
    // theory reasoning only for the values they had. Left undefined they
    // would make other words, which no clause rules out but a function's
    // congruence can (the model store then finds the model invalid).
    if (theory_manager != nullptr && proxy_term(v) == nullptr) continue;
    if (drop_from_model(v)) ++dropped;
  }
  return dropped;
}

std::vector<uint8_t> DpllSolver::assumed_vars() const {
  std::vector<uint8_t> marks(static_cast<size_t>(next_var()), 0);
  for (Lit a : user_assumptions) {
    if (a != lit_Undef && lit_var(a) < next_var()) marks[lit_var(a)] = 1;
  }
  return marks;
}

// Tests the problem clauses and not the learnt ones. With undef_non_decision, an undefined
// non-decision variable is enough to let its clause pass.
bool DpllSolver::model_is_good(bool undef_non_decision) const {
  for (const Clause* c : clauses_) {
    bool held = false;
    for (uint32_t i = 0; i < c->size() && !held; ++i) {
      const Lit l = (*c)[i];
      const int32_t v = lit_var(l);
      const lbool m = get_model_value(v);
      held = (m != l_Undef && model_value(l) == l_True) ||
             (undef_non_decision && m == l_Undef && !is_decision_var(v));
    }
    if (!held) return false;
  }
  return true;
}

bool DpllSolver::thaw_for_search(const std::vector<int32_t>& vars,
                                 std::vector<std::pair<int32_t, bool>>* saved) {
  bool ok = true;
  for (int32_t v : vars) {
    // The old state is recorded before freezing. The loop goes on after a failed restore, so the
    // saved list and the frozen flags cover all of vars. Needs a preprocessor.
    if (saved != nullptr) saved->emplace_back(v, preprocessor->is_frozen(v));
    set_frozen(v, true);
    if (ok && preprocessor->has_been_eliminated(v)) {
      if (decision_level() > num_backtrack_points()) cancel_until(num_backtrack_points());
      ok = preprocessor->restore(v);
    }
  }
  return ok;
}

bool DpllSolver::solve(const LitVec& assumptions, bool keep) {
  // Limits from an earlier solve_limited call would otherwise still apply.
  budgets_active = false;
  conflict_budget = decision_budget = propagation_budget = 0;
  return do_solve(assumptions, keep) == l_True;
}

bool DpllSolver::solve(const LitVec& assumptions) {
  return solve(assumptions, false);
}
bool DpllSolver::solve(bool keep) {
  return solve(LitVec(), keep);
}
bool DpllSolver::solve() {
  return solve(LitVec(), false);
}

// Limits of zero are off, and with three zeros the check runs unbounded. The answer is l_Undef
// when a limit stops the search, which the bool overloads would report as false.
lbool DpllSolver::solve_limited(const LitVec& assumptions, uint64_t conflicts,
                                uint64_t propagations, uint64_t decisions, bool keep) {
  conflict_budget = conflicts;
  propagation_budget = propagations;
  decision_budget = decisions;
  budgets_active = conflicts != 0 || propagations != 0 || decisions != 0;
  return do_solve(assumptions, keep);
}

}  // namespace brox
