// Conflict analysis and learning, and clause-database reduction.
#include <algorithm>

#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/Sort.h"

namespace brox {

using dpll::lit_neg;
using dpll::lit_Placeholder;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::outlits;

void DpllSolver::bump_var(int32_t v) {
  activity[v] += var_inc;
  if (activity[v] > 1e100) {
    for (double& a : activity) a *= 1e-100;
    var_inc *= 1e-100;
  }
  if (order_heap.in_heap(v)) order_heap.decrease(v);
}

void DpllSolver::bump_clause(Clause* c) {
  if (!c->is_learnt()) return;
  add_learnt_activity(c);
}

void DpllSolver::add_learnt_activity(Clause* c) {
  c->activity() += static_cast<float>(cla_inc);
  if (c->activity() > 1e20f) {
    for (Clause* l : learnts_) l->activity() *= 1e-20f;
    cla_inc *= 1e-20;
  }
}

void DpllSolver::decay_activities() {
  var_inc *= config->var_activity_factor;
  cla_inc *= config->clause_activity_factor;
}

uint64_t DpllSolver::count_levels(const Lit* lits, size_t n, int32_t lvl) {
  ++level_stamp;
  distinct_levels = 0;
  auto count = [&](int32_t l) {
    if (l >= static_cast<int32_t>(level_stamps.size())) {
      level_stamps.resize(std::max<size_t>(level_stamps.size() * 2, static_cast<size_t>(l) + 1), 0);
    }
    if (level_stamps[l] != level_stamp) {
      level_stamps[l] = level_stamp;
      ++distinct_levels;
    }
  };
  size_t start = 0;
  if (lvl >= 0) {
    count(lvl);
    start = 1;
  }
  for (size_t i = start; i < n; ++i) count(level[lit_var(lits[i])]);
  return distinct_levels;
}

uint64_t DpllSolver::get_clause_levels(Clause* c, int32_t lvl) {
  return count_levels(c->begin(), c->size(), lvl);
}

bool DpllSolver::backjump_and_learn(Clause* conflict) {
  int32_t m = level[lit_var((*conflict)[0])];
  if (conflict->size() >= 2) m = std::max(m, level[lit_var((*conflict)[1])]);
  if (m < decision_level()) {
    cancel_until(m);
    sort_theory_clause(conflict->begin(), conflict->size());
  }
  ++stats.conflicts;
  ++call_conflicts;
  if (decision_level() == 0) {
    build_toplevel_conflict_proof(conflict);
    conflict->release();
    unsat_level = 0;
    return false;
  }
  if (conflict->size() == 1) {
    log(3) << "unit conflict, backtracking to level zero" << endlog;
    cancel_until(0);
    // A unit theory conflict already sits among the unit proof clauses.
    if (proof_logging && (unit_proof_clauses.empty() || unit_proof_clauses.back() != conflict)) {
      keep_unit_proof_clause(conflict);
    }
    enqueue((*conflict)[0], proof_logging ? conflict : nullptr);
    conflict->release();
    return true;
  }
  int32_t btlevel = 0;
  analyze(conflict, learnt_clause, btlevel);
  const uint64_t d = count_levels(learnt_clause.data(), learnt_clause.size(), -1);
  if (config->glucose_var_activity) {
    for (int32_t v : rebump_candidates) {
      Clause* r = reason[v];
      if (r != nullptr && r != lazy_reason && r->get_lbd() < d) bump_var(v);
    }
    rebump_candidates.clear();
  }
  cancel_until(btlevel);
  log(3) << "backtracking to level " << btlevel << endlog;
  log(3) << "learnt clause: " << outlits(learnt_clause) << endlog;
  if (restart_strategy == 3) {
    if (queue_length == queue_capacity) {
      queue_sum -= lbd_queue[queue_head];
      queue_head = (queue_head + 1) % queue_capacity;
    } else {
      ++queue_length;
    }
    queue_sum += d;
    lbd_queue[queue_tail] = d;
    queue_tail = (queue_tail + 1) % queue_capacity;
    restart_budget += d;
  }
  if (proof_logging) {
    Clause* c = make_clause(learnt_clause.data(), learnt_clause.size(), true, false);
    c->set_lbd(d);
    if (learnt_clause.size() == 1) {
      unit_proof_clauses.push_back(c);
    } else {
      learnts_.push_back(c);
      attach_clause(c);
      bump_clause(c);
    }
    // A chain that resolved nothing derives its first clause again.
    proof::Proof* p = last_chain;
    if (last_chain->steps.empty()) {
      p = proof::ref(last_chain->first);
      proof::unref(last_chain);
    }
    last_chain = nullptr;
    store_proof(c, p);
    enqueue(learnt_clause[0], c);
  } else if (learnt_clause.size() == 1) {
    enqueue(learnt_clause[0], nullptr);
  } else {
    Clause* c = make_clause(learnt_clause.data(), learnt_clause.size(), true, false);
    c->set_lbd(d);
    learnts_.push_back(c);
    attach_clause(c);
    bump_clause(c);
    enqueue(learnt_clause[0], c);
  }
  decay_activities();
  conflict->release();
  return true;
}

void DpllSolver::analyze(Clause* conflict, LitVec& out, int32_t& btlevel) {
  out.clear();
  out.push_back(lit_Placeholder);
  btlevel = 0;
  const bool keep_level0 = proof_logging || config->store_tlemmas;
  if (proof_logging) {
    proof::unref(last_chain);
    last_chain = new dpll::proof::BooleanResolutionChain(proof::ref(get_proof_of(conflict)));
  }
  Clause* c = conflict;
  Lit p = lit_Undef;
  int path = 0;
  int64_t index = static_cast<int64_t>(trail.size()) - 1;
  bool first = true;
  for (;;) {
    if (!first && c->size() == 2 && lit_var((*c)[0]) != lit_var(p)) {
      std::swap((*c)[0], (*c)[1]);
    }
    bump_clause(c);
    for (uint32_t k = first ? 0 : 1; k < c->size(); ++k) {
      const Lit q = (*c)[k];
      const int32_t v = lit_var(q);
      if (seen[v] != 0 || (level[v] == 0 && !keep_level0)) continue;
      bump_var(v);
      seen[v] = 1;
      if (level[v] < decision_level()) {
        out.push_back(q);
        btlevel = std::max(btlevel, level[v]);
      } else {
        ++path;
        if (config->glucose_var_activity && reason[v] != nullptr && reason[v] != lazy_reason &&
            reason[v]->is_learnt()) {
          rebump_candidates.push_back(v);
        }
      }
    }
    first = false;
    while (seen[lit_var(trail[index])] == 0) --index;
    p = trail[index];
    --index;
    c = reason[lit_var(p)];
    if (path > 1 && c == lazy_reason) {
      c = get_theory_reason(p, true);
      reason[lit_var(p)] = c;
    }
    seen[lit_var(p)] = 0;
    if (path == 1) break;
    --path;
    if (proof_logging && c != nullptr) last_chain->add_to_chain(p, proof::ref(get_proof_of(c)));
  }
  out[0] = lit_neg(p);

  // Minimisation: the first literal always stays. With proof logging the
  // clear list collects the literals resolved away instead.
  if (proof_logging) {
    analyze_toclear.clear();
  } else {
    analyze_toclear = out;
  }
  const size_t before = out.size();
  size_t j = 1;
  if (config->deep_learnt_minimization) {
    uint32_t abstract_levels = 0;
    bool has_level0 = false;
    for (size_t i = 1; i < out.size(); ++i) {
      abstract_levels |= 1u << (level[lit_var(out[i])] & 31);
      if (level[lit_var(out[i])] == 0) has_level0 = true;
    }
    bool allow_level0 = true;
    if (has_level0 && config->store_tlemmas) {
      for (Lit t : trail) {
        if (level[lit_var(t)] != 0) break;
        if (reason[lit_var(t)] == lazy_reason) {
          allow_level0 = false;
          break;
        }
      }
    }
    analyze_failed.clear();
    for (size_t i = 1; i < out.size(); ++i) {
      if (!lit_redundant(out[i], abstract_levels, allow_level0)) {
        out[j++] = out[i];
      } else if (proof_logging) {
        analyze_toclear.push_back(out[i]);
      }
    }
    for (int32_t v : analyze_failed) seen[v] = 0;
  } else {
    for (size_t i = 1; i < out.size(); ++i) {
      const int32_t x = lit_var(out[i]);
      Clause* r = reason[x];
      if (r == nullptr || r == lazy_reason) {
        out[j++] = out[i];
        continue;
      }
      if (r->size() == 2 && lit_var((*r)[0]) != x) std::swap((*r)[0], (*r)[1]);
      bool redundant = true;
      for (uint32_t k = 1; k < r->size() && redundant; ++k) {
        const int32_t y = lit_var((*r)[k]);
        redundant = seen[y] != 0 || (level[y] == 0 && !keep_level0);
      }
      if (!redundant) {
        out[j++] = out[i];
      } else if (proof_logging) {
        analyze_toclear.push_back(out[i]);
      }
    }
  }
  out.resize(j);
  if (proof_logging) {
    resolve_removed_literals();
    analyze_toclear.insert(analyze_toclear.end(), out.begin(), out.end());
  }
  learnt_literals_before += before;
  learnt_literals_after += out.size();

  if (config->glucose_learnt_minimization && !proof_logging && out.size() <= 30) {
    const uint64_t n = count_levels(out.data(), out.size(), -1);
    if (n <= 6) {
      for (size_t i = 1; i < out.size(); ++i) {
        seen[lit_var(out[i])] = 3;
        analyze_toclear.push_back(out[i]);
      }
      for (const Watch& w : watches[lit_neg(out[0])]) {
        if (w.binary() && value(w.blocker) == l_True && seen[lit_var(w.blocker)] == 3) {
          seen[lit_var(w.blocker)] = 4;
        }
      }
      size_t last = out.size() - 1;
      for (size_t i = 1; i <= last;) {
        if (seen[lit_var(out[i])] == 4) {
          out[i] = out[last];
          --last;
        } else {
          ++i;
        }
      }
      out.resize(last + 1);
    }
  }

  if (out.size() == 1) {
    btlevel = 0;
  } else {
    size_t max_i = 1;
    for (size_t i = 2; i < out.size(); ++i) {
      if (level[lit_var(out[i])] > level[lit_var(out[max_i])]) max_i = i;
    }
    std::swap(out[1], out[max_i]);
    btlevel = level[lit_var(out[1])];
  }
  for (Lit l : analyze_toclear) seen[lit_var(l)] = 0;
}

void DpllSolver::resolve_removed_literals() {
  // Later literals first: a reason only holds literals assigned before the
  // one it implies.
  std::sort(analyze_toclear.begin(), analyze_toclear.end(),
            [&](Lit a, Lit b) { return trail_pos[lit_var(a)] > trail_pos[lit_var(b)]; });
  for (Lit l : analyze_toclear) {
    last_chain->add_to_chain(lit_neg(l), proof::ref(get_proof_of(reason[lit_var(l)])));
  }
}

bool DpllSolver::lit_redundant(Lit p, uint32_t abstract_levels, bool allow_level0) {
  // A depth-first walk of the reason graph from p, through raw arrays (each
  // container call is an out-of-line call in the sanitizer tree). A literal
  // met on the way marked 1 is in the clause or shown redundant before; a
  // literal marked 2 reaches, from an earlier walk of this conflict, one
  // that cannot be resolved away. The walks that fail mark every literal on
  // the path to the failure with 2, so the later ones stop there instead of
  // walking the same graph again: on bit-blasted arithmetic that graph is
  // large and most walks fail. The answer is the same: the literals marked
  // 1 only grow, and none can lie on a path to a failure.
  const int32_t pv = lit_var(p);
  Clause* const* const reasons = reason.data();
  const int32_t* const levels = level.data();
  uint8_t* const marks = seen.data();
  Clause* const lazy = lazy_reason;
  if (reasons[pv] == nullptr || reasons[pv] == lazy) return false;
  if (levels[pv] == 0 && !allow_level0) return false;
  // A literal enters the path only once it is marked, and every marked
  // variable is entered once: one slot a variable, plus p's, is enough for
  // the path and for the list of the literals marked here.
  const size_t room = seen.size() + 1;
  if (analyze_stack.size() < 2 * room) analyze_stack.resize(2 * room);
  if (analyze_next.size() < room) analyze_next.resize(room);
  Lit* const path = analyze_stack.data();
  Lit* const marked = path + room;
  uint32_t* const next = analyze_next.data();
  const bool skip_level0 = !proof_logging;
  size_t depth = 0;
  size_t count = 0;
  {
    Lit* const lits = reasons[pv]->begin();
    if (reasons[pv]->size() == 2 && lit_var(lits[0]) != pv) std::swap(lits[0], lits[1]);
  }
  path[depth] = p;
  next[depth++] = 1;
  while (depth != 0) {
    const Lit q = path[depth - 1];
    Clause* c = reasons[lit_var(q)];
    const uint32_t k = next[depth - 1];
    if (k >= c->size()) {
      --depth;
      continue;
    }
    next[depth - 1] = k + 1;
    const Lit x = (*c)[k];
    const int32_t v = lit_var(x);
    const uint8_t mark = marks[v];
    if (mark == 1) continue;
    if (skip_level0 && levels[v] == 0) continue;
    if (mark == 2 || reasons[v] == nullptr || reasons[v] == lazy ||
        ((1u << (levels[v] & 31)) & abstract_levels) == 0) {
      for (size_t i = 0; i < count; ++i) marks[lit_var(marked[i])] = 0;
      for (size_t i = 1; i < depth; ++i) {
        marks[lit_var(path[i])] = 2;
        analyze_failed.push_back(lit_var(path[i]));
      }
      return false;
    }
    marks[v] = 1;
    marked[count++] = x;
    Lit* const lits = reasons[v]->begin();
    if (reasons[v]->size() == 2 && lit_var(lits[0]) != v) std::swap(lits[0], lits[1]);
    path[depth] = x;
    next[depth++] = 1;
  }
  analyze_toclear.insert(analyze_toclear.end(), marked, marked + count);
  return true;
}

bool DpllSolver::is_locked(Clause* c) const {
  const int32_t v0 = lit_var((*c)[0]);
  if (reason[v0] == c && (proof_logging || value((*c)[0]) == l_True)) return true;
  if (c->size() == 2) {
    const int32_t v1 = lit_var((*c)[1]);
    if (reason[v1] == c && (proof_logging || value((*c)[1]) == l_True)) return true;
  }
  return false;
}

uint64_t DpllSolver::reduce_db() {
  const size_t n = learnts_.size();
  const double extra = n == 0 ? 0 : cla_inc / static_cast<double>(n);
  sortimpl::sort(learnts_.data(), n,
                 ReduceDbClauseLess{static_cast<float>(config->tlemma_activity_factor)});
  const size_t half = static_cast<size_t>(static_cast<double>(n) * reduce_fraction);
  std::vector<Clause*> gone;
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    Clause* c = learnts_[i];
    const bool glue = c->get_lbd() == 1 || c->get_lbd() == 2;
    const bool candidate = i < half || c->activity() < extra;
    if (!glue && !is_locked(c) && candidate) {
      gone.push_back(c);
    } else {
      learnts_[j++] = c;
    }
  }
  learnts_.resize(j);
  remove_learnts(gone);
  const uint64_t removed = gone.size();
  log(2) << "reduced clause db (removed " << removed << " / " << n << " learnt clauses)" << endlog;
  logger->show_interactive_progress();
  return removed;
}

void DpllSolver::raise_learnt_limit_to_floor() {
  const uint64_t n = clauses_.size();
  const uint64_t floor = n < 3000 ? 50000 : 50 * (n / 3);
  if (learnt_limit < floor) learnt_limit = floor;
}

void DpllSolver::reduce_test() {
  const uint64_t c = call_conflicts;
  const uint64_t len = learnts_.size();
  const bool over_limit = learnt_limit != 0 && len > learnt_limit;
  if (c < reduce_period * reduce_interval) {
    if (over_limit) {
      reduce_db();
      learnt_limit = static_cast<uint64_t>(static_cast<double>(learnt_limit) * learnt_limit_growth);
    }
    return;
  }
  if (over_limit) {
    learnt_limit = static_cast<uint64_t>(static_cast<double>(learnt_limit) * learnt_limit_growth);
  } else {
    reduce_period = c / reduce_interval + 1;
    reduce_interval += reduce_increment;
  }
  reduce_db();
}

void DpllSolver::remove_satisfied(std::vector<Clause*>& list, int32_t btvar) {
  const int64_t a = btvar >= 0 ? trail_pos[btvar] : -1;
  size_t j = 0;
  for (Clause* c : list) {
    bool stays = is_locked(c);
    if (!stays) {
      bool satisfied = false;
      for (uint32_t k = 0; k < c->size() && !satisfied; ++k) {
        const Lit l = (*c)[k];
        satisfied = value(l) == l_True && (a < 0 || trail_pos[lit_var(l)] <= a);
      }
      stays = !satisfied;
      if (!stays && btvar >= 0) {
        bool all_older = true;
        for (uint32_t k = 0; k < c->size() && all_older; ++k) all_older = lit_var((*c)[k]) < btvar;
        stays = all_older;
      }
      if (!stays) stays = !remove_clause(c, false);
    }
    if (stays) list[j++] = c;
  }
  list.resize(j);
}

void DpllSolver::make_unsat_after_preprocessing() {
  bool on_points = decision_level() > 0;
  for (Lit b : btpoint_lits) on_points = on_points || value(b) != l_Undef;
  int32_t lowest = on_points ? num_backtrack_points() : 0;
  // A point's literal made false by the levels below it (the propagation
  // that asserts the points again, say) refutes the problem up to that
  // point, as the search finds it.
  for (int32_t i = 0; i < lowest; ++i) {
    if (value(btpoint_lits[i]) == l_False) lowest = i + 1;
  }
  // Each point's literal has a level of its own, in order. A problem clause
  // whose literals are all false on the first k levels (a clause the
  // preprocessor brought back, say) refutes the problem under the first k
  // points alone; popping a later one must not forget it, since the search,
  // past those literals' propagation, would never look at it again.
  for (size_t i = 0; lowest > 0 && i < clauses_.size(); ++i) {
    Clause* c = clauses_[i];
    const bool active =
        !c->is_extended() || (c->state() & 0x3fffffff) == DpllPreprocessor::ACTIVE;
    if (c->size() == 0 || !active) continue;
    int32_t top = 0;
    bool all_false = true;
    for (uint32_t k = 0; k < c->size() && all_false; ++k) {
      const Lit l = (*c)[k];
      all_false = value(l) == l_False;
      top = std::max(top, level[lit_var(l)]);
    }
    if (all_false) lowest = std::min(lowest, top);
  }
  unsat_level = lowest;
}

bool DpllSolver::simplify() {
  if (unsat_level >= 0) return false;
  if (decision_level() == 0) {
    Clause* confl = propagate();
    if (confl != nullptr) {
      build_toplevel_conflict_proof(confl);
      confl->release();
      make_unsat();
      return false;
    }
  }
  // Mode 1 preprocesses once per check, mode 2 whenever the database is
  // simplified; either runs only standing exactly on the assumptions.
  const bool on_assumptions = decision_level() == num_backtrack_points();
  // A clause brought back an eliminated variable, which no decision would
  // ever assign: settle it before the search decides anything.
  if (preprocessor != nullptr && on_assumptions && preprocessor->reelimination_pending() &&
      !reeliminate_after_lemmas()) {
    return false;
  }
  // Clauses the preprocessor left waiting for the root (a unit is not even
  // watched) hold only once asserted; inprocessing's schedule alone could
  // put that off past the search.
  if (preprocessor != nullptr && on_assumptions && preprocessor->has_pending_clauses() &&
      !preprocessor->add_pending_shortend_clauses()) {
    make_unsat_after_preprocessing();
    return false;
  }
  if (preprocessor != nullptr && on_assumptions && config->preprocessor.mode == 1 &&
      !preprocessed_this_check) {
    preprocessed_this_check = true;
    if (!preprocessor->boolean_preprocessing()) {
      make_unsat_after_preprocessing();
      return false;
    }
  }
  if (static_cast<int64_t>(trail.size()) == simplify_mark || simplify_budget > 0) return true;
  if (preprocessor != nullptr && decision_level() == num_backtrack_points() &&
      config->preprocessor.mode == 2 && !preprocessor->boolean_preprocessing()) {
    make_unsat_after_preprocessing();
    return false;
  }
  if (clauses_.size() + learnts_.size() < static_cast<size_t>(order_heap.size())) return true;
  const int32_t btvar = decision_level() > 0 ? lit_var(btpoint_lits[decision_level() - 1]) : -1;
  const size_t orig_before = clauses_.size();
  const size_t learnt_before = learnts_.size();
  const int32_t heap_before = order_heap.size();
  remove_satisfied(learnts_, btvar);
  // With a preprocessor, satisfied problem clauses are its business.
  if (implicit_root_units && preprocessor == nullptr) remove_satisfied(clauses_, btvar);
  if (decision_level() == 0) order_heap.filter(VarFilter{this});
  simplify_mark = static_cast<int64_t>(trail.size());
  simplify_budget = static_cast<int64_t>(problem_literals + learnt_literals);
  log(2) << "simplified clause db (removed " << orig_before - clauses_.size() << " / "
         << orig_before << " orig clauses, " << learnt_before - learnts_.size() << " / "
         << learnt_before << " learnt, " << heap_before - order_heap.size() << " / " << heap_before
         << " vars)" << endlog;
  logger->show_interactive_progress();
  return true;
}

}  // namespace brox
