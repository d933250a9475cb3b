/*
 * Keeps a list of clauses per literal and judges literals by the solver's current values and trail
 * positions. Telling a clause fills the lists, retracting or popping a point empties them, and the
 * ghost tests only read them. Each list entry and each member of the retracted set holds one
 * clause reference, which keeps a record alive while the undo trail still names it.
 */
#include "smtsolver/dpll/GhostFilter.h"

#include <algorithm>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryManager.h"

namespace brox::dpll {

GhostFilter::GhostFilter(DpllSolver* s, bool all) : solver(s), filter_all(all) {}

GhostFilter::~GhostFilter() {
  for (Clause* c : retracted) c->release();
  for (auto& list : clause_lists) {
    for (Clause* c : list) c->release();
  }
}

bool GhostFilter::is_candidate(int32_t var) const {
  if (filter_all) return true;
  // Without a theory manager there are no candidates unless all variables are filtered.
  if (theory_manager == nullptr) return false;
  const std::vector<uint8_t>& pure = theory_manager->pure_boolean_flags();
  return static_cast<size_t>(var) < pure.size() && !pure[var];
}

void GhostFilter::tell_clause(Clause* c) {
  bool registered = false;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    if (!is_candidate(lit_var(l))) continue;
    if (static_cast<size_t>(l) >= clause_lists.size()) clause_lists.resize(l + 1);
    c->retain();
    clause_lists[l].push_back(c);
    registered = true;
  }
  // One record per clause, however many lists took it. Outside any point nothing is logged, since
  // no pop will undo it.
  if (registered && !undo_trail.empty()) {
    undo_trail.push_back(reinterpret_cast<UndoInfo>(c) | 1);
  }
}

void GhostFilter::retract_lemma(Clause* c) {
  // The undo trail may still hold this address, so a reference is kept until the pop meets it.
  if (!undo_trail.empty()) {
    c->retain();
    retracted.insert(c);
  }
  bool found = false;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    if (static_cast<size_t>(l) >= clause_lists.size()) continue;
    std::vector<Clause*>& list = clause_lists[l];
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k] != c) continue;
      list[k] = list.back();
      list.pop_back();
      c->release();
      found = true;
      break;
    }
  }
  if (found || undo_trail.empty()) return;
  retracted.erase(c);
  c->release();
}

void GhostFilter::push_backtrack_point() {
  undo_trail.push_back(1);
}

void GhostFilter::pop_backtrack_point() {
  while (!undo_trail.empty()) {
    const UndoInfo u = undo_trail.back();
    undo_trail.pop_back();
    if (u == 1) break;
    if ((u & 1) == 0) {
      never_ghost[u / 2] = 0;
      continue;
    }
    Clause* c = reinterpret_cast<Clause*>(u & ~UndoInfo(1));
    // A retracted clause has already left the lists; only the set's reference remains.
    if (retracted.erase(c)) {
      c->release();
    } else {
      to_remove.insert(c);
    }
  }
  if (to_remove.empty()) return;
  for (auto& list : clause_lists) {
    size_t j = 0;
    for (Clause* c : list) {
      if (to_remove.contains(c)) {
        c->release();
      } else {
        list[j++] = c;
      }
    }
    list.resize(j);
  }
  to_remove.clear();
}

void GhostFilter::set_never_ghost(int32_t var) {
  // A repeated mark is not logged, so popping an inner point cannot clear a mark set under an
  // outer one.
  if (is_never_ghost(var)) return;
  if (static_cast<size_t>(var) >= never_ghost.size()) {
    never_ghost.resize(std::max(never_ghost.size() * 2, static_cast<size_t>(var) + 1), 0);
  }
  never_ghost[var] = 1;
  if (!undo_trail.empty()) undo_trail.push_back(static_cast<UndoInfo>(var) * 2);
}

bool GhostFilter::is_ghost(Lit x, bool check_never_ghost) const {
  const int32_t v = lit_var(x);
  if (!is_candidate(v)) return false;
  if (check_never_ghost && is_never_ghost(v)) return false;
  if (static_cast<size_t>(x) >= clause_lists.size()) return true;
  const int64_t p = solver->trail_pos_of(v);
  // With x at position 7, a clause is no obstacle if another literal became true at 4, but is if
  // that happened at 9.
  for (const Clause* c : clause_lists[x]) {
    bool satisfied_before = false;
    for (uint32_t i = 0; i < c->size() && !satisfied_before; ++i) {
      const Lit y = (*c)[i];
      satisfied_before =
          y != x && solver->value(y) == l_True && solver->trail_pos_of(lit_var(y)) < p;
    }
    if (!satisfied_before) return false;
  }
  return true;
}

bool GhostFilter::check_ghost(int32_t var) const {
  if (!is_candidate(var) || is_never_ghost(var)) return false;
  for (const Lit l : {mk_lit(var), mk_lit(var, true)}) {
    if (static_cast<size_t>(l) >= clause_lists.size()) continue;
    // Trail order plays no part here, and the variable's own literal may be the satisfying one.
    for (const Clause* c : clause_lists[l]) {
      bool satisfied = false;
      for (uint32_t i = 0; i < c->size() && !satisfied; ++i) {
        satisfied = solver->value((*c)[i]) == l_True;
      }
      if (!satisfied) return false;
    }
  }
  return true;
}

// The pointer may dangle once tell_clause enlarges the table.
const std::vector<Clause*>* GhostFilter::get_clauses_of(Lit l) const {
  return static_cast<size_t>(l) < clause_lists.size() ? &clause_lists[l] : nullptr;
}

}  // namespace brox::dpll
