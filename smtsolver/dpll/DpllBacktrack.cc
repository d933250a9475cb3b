// Backtrack points, final conflicts under assumptions and clause removal for
// incremental use.
#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/foundation/Logger.h"

namespace brox {

using dpll::lit_neg;
using dpll::lit_var;
using dpll::mk_lit;

// Opens a fresh decision level before enqueuing, so the literal becomes that level's decision. The
// null reason is what analyze_final later reads as "assumed, not implied".
void DpllSolver::assign_at_new_level(Lit l) {
  new_decision_level();
  unchecked_enqueue(l, nullptr);
}

// The newest point is left out because its caller assigns it last. Point i belongs on level i + 1:
// standing on level 1 with three points, this places btpoint_lits[1] on level 2 and stops.
void DpllSolver::place_btpoint_literals() {
  for (int32_t i = decision_level(); i < num_backtrack_points() - 1; ++i) {
    assign_at_new_level(btpoint_lits[i]);
  }
}

int32_t DpllSolver::push_backtrack_point() {
  if (solved) {
    // Drops the search's decisions and the newest point's level as well; place_btpoint_literals
    // below puts that point back. With two points the solver returns to level 1, then gets point 1
    // on level 2 and the new one on level 3.
    cancel_until(num_backtrack_points() > 0 ? num_backtrack_points() - 1 : 0);
    solved = false;
  }
  const int32_t v = new_var();
  btpoint_lits.push_back(mk_lit(v));
  btpoint_vars.insert(v);
  if (preprocessor != nullptr) {
    set_frozen(v, true);
    preprocessor->push_backtrack_point();
  }
  // Clauses made from here on get ids at or above this mark, which lets remove_clauses_containing
  // pass over older ones without reading their literals.
  clause_id_marks.push_back(next_clause_id);
  scoped_name_log.emplace_back();
  // The (-1, -1) pair separates this point's log entries from the earlier ones; the undo loop in
  // pop_backtrack_point stops at it.
  decision_dep_log.emplace_back(-1, -1);
  if (unsat_level < 0) place_btpoint_literals();
  if (config->store_tlemmas) {
    stored_tlemma_marks.push_back(stored_tlemmas.size());
    stored_definition_marks.push_back(stored_definitions.size());
  }
  push_theory_point();
  if (ghost_filter != nullptr) ghost_filter->push_backtrack_point();
  // While the solver is unsatisfiable the point is recorded but not assigned. The pop that clears
  // unsat_level assigns the remaining points.
  if (unsat_level >= 0) return v;
  assign_at_new_level(mk_lit(v));
  return v;
}

int32_t DpllSolver::pop_backtrack_point() {
  const Lit c = btpoint_lits.back();
  const int32_t v = lit_var(c);
  cancel_until(num_backtrack_points() - 1);
  bool repair = false;
  // Still false with its own level gone, so lower levels refute the point. If that happened on
  // level 2, going back to level 1 frees it; on level 0 cancelling cannot, and the trail must be
  // unwound by hand and repaired later.
  if (value(c) == l_False) {
    if (level[v] == 0) {
      cancel_until(0);
      unassign_level0_down_to(v);
      repair = true;
    } else {
      cancel_until(level[v] - 1);
    }
  }
  size_t rescan_from = trail.size();
  if (preprocessor != nullptr) {
    preprocessor->clean_solver_database();
    preprocessor->pop_backtrack_point();
  }
  // Must run before the variables go, since detaching needs the watch lists that pop_var discards.
  remove_clauses_containing(v);
  // Variables are stacked, so everything created after the point goes too, newest first: with v =
  // 7 and ten variables, 9, 8 and 7 are popped.
  for (;;) {
    const int32_t last = next_var() - 1;
    const Term_* atom = proxy_term(last);
    if (last != v && atom != nullptr) {
      retract_theory_atom(atom, last);
      unproxy(last);
    }
    pop_var();
    if (last == v) break;
  }
  if (config->pop_btpoint_reset_var_order) {
    reset_var_order();
  } else {
    // Choice: the popped variables leave the decision order at once.
    order_heap.filter([&](int32_t x) { return x < next_var(); });
  }
  std::erase_if(preferred, [&](int32_t x) { return x >= next_var(); });
  if (preprocessor != nullptr) preprocessor->flush_model_reconstruction_stack();
  // Literals the preprocessor asserted for clauses that came back still
  // need their propagation.
  qhead = std::min(trail.size(), rescan_from);
  if (repair) reassert_level0();
  // The kept clauses guarded by the point go with it.
  auto drop_guarded = [&](std::vector<Clause*>& kept, std::vector<uint64_t>& marks) {
    if (marks.empty()) return;
    const uint64_t mark = marks.back();
    marks.pop_back();
    size_t j = mark;
    // Clauses below the mark predate the point and are not examined. Later ones without the
    // negated point literal stay and now count towards the enclosing point.
    for (size_t i = mark; i < kept.size(); ++i) {
      Clause* t = kept[i];
      bool has = false;
      for (uint32_t k = 0; k < t->size() && !has; ++k) has = (*t)[k] == lit_neg(c);
      if (has) {
        t->release();
      } else {
        kept[j++] = t;
      }
    }
    kept.resize(j);
  };
  if (config->store_tlemmas) {
    drop_guarded(stored_tlemmas, stored_tlemma_marks);
    drop_guarded(stored_definitions, stored_definition_marks);
  }
  unname_scoped_vars();
  btpoint_vars.erase(v);
  btpoint_lits.pop_back();
  clause_id_marks.pop_back();
  // An unsat_level of k means the first k points are already contradictory. Popping from two
  // points to one clears a level of 2 but keeps a level of 1 or 0.
  if (unsat_level > num_backtrack_points()) unsat_level = -1;
  // Removes the decision dependencies logged since the push, deleting a set once it is empty, up
  // to and including the separator.
  while (!decision_dep_log.empty()) {
    const auto [from, to] = decision_dep_log.back();
    decision_dep_log.pop_back();
    if (from < 0) break;
    auto it = decision_deps.find(from);
    if (it == decision_deps.end()) continue;
    it->second->erase(to);
    if (it->second->empty()) {
      delete it->second;
      decision_deps.erase(it);
    }
  }
  pop_theory_point();
  if (ghost_filter != nullptr) ghost_filter->pop_backtrack_point();
  if (unsat_level < 0) {
    for (int32_t i = decision_level(); i < num_backtrack_points(); ++i) {
      assign_at_new_level(btpoint_lits[i]);
    }
  }
  solved = false;
  return v;
}

// Takes the level-0 literals from the point's literal on off the trail,
// remembering which of them their reasons may force again. A reason that
// holds the point's variable leaves with the point and forces nothing.
void DpllSolver::unassign_level0_down_to(int32_t v) {
  level0_rebuild.clear();
  while (!trail.empty()) {
    const Lit l = trail.back();
    const int32_t x = lit_var(l);
    trail.pop_back();
    Clause* r = reason[x];
    assigns[x] = l_Undef;
    trail_pos[x] = -1;
    reason[x] = nullptr;
    if (x == v) break;
    if (x > v) continue;  // popped with the point
    // Here lazy_reason doubles as a "do not reassert" mark, covering both theory propagations and
    // clauses that contain the popped variable.
    if (r != nullptr && (r == lazy_reason || r->contains_var(v))) r = lazy_reason;
    level0_rebuild.emplace_back(l, r);
    if (decision[x] != 0 && !order_heap.in_heap(x)) order_heap.insert(x);
  }
  qhead = trail.size();
}

void DpllSolver::reassert_level0() {
  // The list was filled from the newest literal to the oldest, so walking it backwards restores
  // trail order and a reason's other literals are settled before it is tested.
  for (auto it = level0_rebuild.rbegin(); it != level0_rebuild.rend(); ++it) {
    const Lit l = it->first;
    Clause* r = it->second;
    if (r == lazy_reason) continue;
    if (r != nullptr && r->size() > 1) {
      if (r->size() == 2 && (*r)[0] != l) std::swap((*r)[0], (*r)[1]);
      // For a reason (l, a, b), l returns only if a and b are both false again. If a was not
      // reasserted, l is dropped, and so is whatever depended on it.
      bool forced = (*r)[0] == l;
      for (uint32_t k = 1; k < r->size() && forced; ++k) forced = value((*r)[k]) == l_False;
      if (!forced) continue;
    }
    unchecked_enqueue(l, r);
  }
  level0_rebuild.clear();
}

// Returns 0 after assigning one point, 1 if a point is contradicted, and 2 once all are in place.
int DpllSolver::search_btpoints() {
  while (decision_level() < num_backtrack_points()) {
    const Lit l = btpoint_lits[decision_level()];
    const lbool val = value(l);
    if (val == l_True) {
      // An already true point still gets an empty level, keeping point i tied to level i + 1.
      new_decision_level();
    } else if (val == l_False) {
      analyze_final(lit_neg(l), final_conflict);
      build_toplevel_conflict_proof(l);
      // The point being tried counts too: failing on level 2 means the first three points
      // conflict.
      unsat_level = decision_level() + 1;
      return 1;
    } else {
      assign_at_new_level(l);
      return 0;
    }
  }
  return 2;
}

// Walks the trail backwards from p, replacing implied literals by their reasons until assumptions
// are left. out receives p and the negated assumptions; backtrack-point variables are left out of
// it.
void DpllSolver::analyze_final(Lit p, LitVec& out) {
  out.clear();
  const int32_t pv = lit_var(p);
  if (!btpoint_vars.contains(pv)) out.push_back(p);
  seen[pv] = 1;
  if (decision_level() == 0) {
    seen[pv] = 0;
    return;
  }
  const int64_t stop = trail_lim[0];
  for (int64_t i = static_cast<int64_t>(trail.size()) - 1; i >= stop; --i) {
    const Lit x = trail[i];
    const int32_t xv = lit_var(x);
    if (seen[xv] == 0) continue;
    Clause* r = reason[xv];
    if (r == nullptr) {
      if (!btpoint_vars.contains(xv)) {
        out.push_back(lit_neg(x));
        if (proof_logging) create_assumption_proof(x);
      }
    } else {
      if (r == lazy_reason) {
        // Theory reasons are fetched from the end of the trail down to this literal, including
        // those of unmarked literals, and stored in place of the lazy marker.
        for (int64_t k = static_cast<int64_t>(trail.size()) - 1; k > i; --k) {
          const int32_t kv = lit_var(trail[k]);
          if (reason[kv] == lazy_reason) reason[kv] = get_theory_reason(trail[k], true);
        }
        r = reason[xv] = get_theory_reason(x, true);
      }
      // The loop below skips slot 0, so the implied literal must sit there; a binary clause may
      // hold it in slot 1.
      if (r->size() == 2 && lit_var((*r)[0]) != xv) std::swap((*r)[0], (*r)[1]);
      for (uint32_t k = 1; k < r->size(); ++k) {
        const int32_t y = lit_var((*r)[k]);
        // Level 0 literals need no assumption, and the walk stops before reaching them, so a mark
        // set there would never be cleared.
        if (level[y] > 0) seen[y] = 1;
      }
    }
    seen[xv] = 0;
  }
  // p itself may lie on level 0, outside the walk, so its mark is cleared separately.
  seen[pv] = 0;
}

void DpllSolver::remove_clauses_containing(int32_t var) {
  log(4) << "removing clauses containing: " << var << endlog;
  const bool newest = !btpoint_lits.empty() && lit_var(btpoint_lits.back()) == var;
  // The id shortcut holds for the newest point alone; for another variable the bound is 0 and the
  // literals decide.
  const uint32_t first_id = newest ? clause_id_marks.back() : 0;
  auto may_contain = [&](Clause* c) {
    return static_cast<uint32_t>(c->get_id()) >= first_id && c->contains_var(var);
  };
  std::erase_if(pending_units, may_contain);
  // The clauses leave their watch lists in one sweep: a point's clauses
  // and lemmas tend to share watched literals, and taking them out one at
  // a time rescanned and shifted those lists once per clause. The lists
  // keep their order, so the search is the same.
  std::vector<Clause*> gone;
  for (auto* list : {&clauses_, &learnts_, &unit_proof_clauses}) {
    size_t j = 0;
    for (Clause* c : *list) {
      if (!may_contain(c)) {
        (*list)[j++] = c;
        continue;
      }
      // Clears the reason before the clause is disposed of, so no variable is left pointing to it.
      if (reason[var] == c) reason[var] = nullptr;
      untell_preprocessor(c);
      gone.push_back(c);
    }
    list->resize(j);
  }
  detach_clauses(gone);
  for (Clause* c : gone) dispose_clause(c, true);
  const uint64_t removed = gone.size();
  log(4) << "removed " << removed << ", clauses; clauses_ = " << clauses_.size()
         << ", learnts_ = " << learnts_.size() << endlog;
}

uint64_t DpllSolver::remove_clauses(const hsh::HashSet<Clause*>& which) {
  uint64_t removed = 0;
  size_t j = 0;
  for (Clause* c : clauses_) {
    // A clause that is the reason for a current assignment stays even when requested, so the
    // returned count can be smaller than the set.
    if (which.contains(c) && !is_locked(c)) {
      remove_clause(c, true);
      ++removed;
    } else {
      clauses_[j++] = c;
    }
  }
  clauses_.resize(j);
  return removed;
}

uint64_t DpllSolver::remove_learnt_clauses() {
  remove_learnts(learnts_);
  const uint64_t n = learnts_.size();
  learnts_.clear();
  return n;
}

void DpllSolver::get_backtrack_points(std::vector<int32_t>& out) const {
  out.clear();
  for (Lit l : btpoint_lits) out.push_back(lit_var(l));
}

int32_t DpllSolver::pop_var() {
  if (preprocessor != nullptr) preprocessor->pop_var();
  const int32_t v = next_var() - 1;
  assigns.pop_back();
  level.pop_back();
  reason.pop_back();
  trail_pos.pop_back();
  activity.pop_back();
  polarity.pop_back();
  preferred_phase.pop_back();
  decision.pop_back();
  seen.pop_back();
  problem_vars.pop_back();
  clause_marks.pop_back();
  // Two lists go because watches are kept per literal, one for each sign of the variable.
  watches.pop_back();
  watches.pop_back();
  if (order_heap.in_heap(v)) order_heap.remove(v);
  order_heap.shrink_keys(v);
  return next_var();
}

}  // namespace brox
