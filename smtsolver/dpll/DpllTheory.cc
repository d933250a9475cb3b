// The engine's meeting points with the theories: proxies of atoms, passing
// the assignment, and turning conflicts, explanations and lemmas of the
// theory manager into clauses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/Sort.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

using dpll::lit_neg;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::mk_lit;
using dpll::outlits;

bool DpllSolver::make_proxy(const Term_* atom, int32_t& var) {
  const int32_t known = proxy_var(atom);
  if (known >= 0) {
    var = known;
    return false;
  }
  var = new_var();
  if (proxy_terms.size() <= static_cast<size_t>(var)) {
    proxy_terms.resize(std::max(proxy_terms.size() * 2, static_cast<size_t>(var) + 1), nullptr);
  }
  proxy_terms[var] = atom;
  const uint64_t id = atom->get_id();
  if (proxy_vars.size() <= id) proxy_vars.resize(id + 1, -1);
  proxy_vars[id] = var;
  log(4) << "proxied term: " << atom << ", with var: " << var << endlog;
  if (theory_manager != nullptr) {
    // A refused atom keeps no proxy: found again, it is told (and refused)
    // again. Its variable stays, in no clause.
    try {
      theory_manager->tell_atom(atom, var);
    } catch (...) {
      unproxy(var);
      throw;
    }
  }
  if (preprocessor != nullptr && theory_manager != nullptr) {
    // A theory atom must keep its variable: the theories read its value.
    const std::vector<uint8_t>& pure = theory_manager->pure_boolean_flags();
    set_frozen(var, static_cast<size_t>(var) < pure.size() && !pure[var]);
  }
  return true;
}

void DpllSolver::unproxy(int32_t var) {
  if (var >= static_cast<int32_t>(proxy_terms.size()) || proxy_terms[var] == nullptr) return;
  proxy_vars[proxy_terms[var]->get_id()] = -1;
  proxy_terms[var] = nullptr;
}

void DpllSolver::adopt_atom(int32_t v) {
  if (theory_manager != nullptr && v < static_cast<int32_t>(proxy_terms.size()) &&
      proxy_terms[v] != nullptr) {
    theory_manager->adopt_atom(proxy_terms[v], v);
  }
}

void DpllSolver::retract_theory_atom(const Term_* atom, int32_t var) {
  if (theory_manager != nullptr) theory_manager->retract_atom(atom, var);
}

// The objective of an optimization reaches its solver apart from any atom.
bool DpllSolver::theory_idle() const {
  return !theory_manager->has_theory_atoms() && opt_hook == nullptr;
}

void DpllSolver::check_theory(bool approx) {
  if (theory_manager == nullptr) return;
  // Every literal on the trail is Boolean, none is the theories'. The
  // complete checks still run: some solvers poll the termination test there,
  // and they are few.
  if (approx && theory_idle()) {
    theory_head = trail.size();
    theory_manager->count_idle_check();
    return;
  }
  const std::vector<uint8_t>& pure = theory_manager->pure_boolean_flags();
  const size_t flags = pure.size();
  for (uint64_t i = theory_head; i < trail.size(); ++i) {
    const int32_t v = lit_var(trail[i]);
    if (static_cast<size_t>(v) < flags && pure[v] == 0) theory_manager->do_assume(trail[i], true);
  }
  theory_head = trail.size();
  if (approx) {
    theory_manager->check_approx();
  } else {
    theory_manager->check_complete();
  }
}

void DpllSolver::open_theory_level() {
  if (theory_manager == nullptr) return;
  theory_manager->new_decision_level();
  saved_theory_heads.push_back(theory_head);
}

void DpllSolver::cancel_theory_until(int32_t target) {
  if (theory_manager == nullptr) return;
  if (decision_level() > target) {
    theory_head = saved_theory_heads[target];
    saved_theory_heads.resize(target);
  }
  theory_manager->cancel_until(target);
}

int32_t DpllSolver::theory_model_backtrack_level() {
  return theory_manager == nullptr ? -1 : theory_manager->boolean_model_found();
}

void DpllSolver::build_theory_model() {
  if (theory_manager != nullptr) theory_manager->build_model();
}

void DpllSolver::push_theory_point() {
  if (theory_manager != nullptr) theory_manager->push_backtrack_point();
}

void DpllSolver::pop_theory_point() {
  if (theory_manager != nullptr) theory_manager->pop_backtrack_point();
}

void DpllSolver::retract_theory_lemma(uint32_t id) {
  if (theory_manager != nullptr) theory_manager->retract_lemma(id);
}

DpllSolver::Lit DpllSolver::btpoint_guard(const Lit* lits, size_t n) const {
  int32_t m = -1;
  for (size_t i = 0; i < n; ++i) m = std::max(m, lit_var(lits[i]));
  for (size_t k = btpoint_lits.size(); k-- > 0;) {
    if (lit_var(btpoint_lits[k]) < m) return btpoint_lits[k];
  }
  return lit_Undef;
}

DpllSolver::Lit DpllSolver::lemma_guard(const Lit* lits, size_t n, bool first) const {
  if (!first || ghost_filter == nullptr) return btpoint_guard(lits, n);
  return btpoint_lits.empty() ? lit_Undef : btpoint_lits.back();
}

void DpllSolver::drop_repeated_lits(LitVec& lits) {
  if (lits.size() < 2) return;
  LitVec& sorted = repeat_scratch;
  sorted.assign(lits.begin(), lits.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return;
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<uint8_t> kept(sorted.size(), 0);
  size_t j = 0;
  for (Lit l : lits) {
    const size_t k =
        static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), l) - sorted.begin());
    if (kept[k] != 0) continue;
    kept[k] = 1;
    lits[j++] = l;
  }
  lits.resize(j);
}

// Stores a conflict or explanation clause as a learnt theory clause.
void DpllSolver::store_theory_learnt(Clause* c) {
  c->retain();
  learnts_.push_back(c);
  attach_clause(c);
  add_learnt_activity(c);
  ++learnt_theory_clauses;
  if (config->store_tlemmas) {
    c->retain();
    stored_tlemmas.push_back(c);
  }
}

DpllSolver::Clause* DpllSolver::get_theory_conflict() {
  LitVec& lits = theory_buffer;
  lits.clear();
  theory_manager->get_conflict(lits);
  const Lit guard = btpoint_guard(lits.data(), lits.size());
  if (guard != lit_Undef) lits.push_back(guard);
  sort_theory_clause(lits.data(), lits.size());
  size_t j = 0;
  for (size_t i = 0; i < lits.size(); ++i) {
    const Lit l = lit_neg(lits[i]);
    if (j > 0 && lits[j - 1] == l) continue;
    lits[j++] = l;
  }
  lits.resize(j);
  Clause* c = make_clause(lits.data(), lits.size(), true, true);
  c->set_lbd(count_levels(lits.data(), lits.size(), -1));
  if (lits.size() >= 2) {
    store_theory_learnt(c);
  } else {
    if (proof_logging) keep_unit_proof_clause(c);
    if (config->store_tlemmas) {
      c->retain();
      stored_tlemmas.push_back(c);
    }
  }
  if (proof_logging) {
    store_proof(c, new dpll::proof::TheoryLemma(c, theory_manager->get_conflict_proof()));
  }
  ++stats.theory_conflicts;
  return c;
}

DpllSolver::Clause* DpllSolver::theory_conflict_clause() {
  if (theory_manager == nullptr || !theory_manager->conflict()) return nullptr;
  Clause* c = get_theory_conflict();
  // Conflict analysis walks the trail back to the literals of the current
  // level: one the search never assigned (a theory that kept a fact past the
  // backtrack that undid it) would send it past the trail's start, or learn a
  // clause that is not implied. Stop with a message instead.
  for (uint32_t k = 0; k < c->size(); ++k) {
    const Lit l = (*c)[k];
    if (value(l) != l_False) {
      std::fprintf(stderr,
                   "internal error: theory conflict with literal %d the search does not hold\n",
                   static_cast<int>(lit_neg(l)));
      std::abort();
    }
  }
  return c;
}

DpllSolver::Clause* DpllSolver::get_theory_reason(Lit l, bool must_explain) {
  LitVec& lits = theory_buffer;
  lits.clear();
  if (!theory_manager->get_explanation(l, must_explain, lits)) return nullptr;
  lits.push_back(l);
  const Lit guard = btpoint_guard(lits.data(), lits.size());
  if (guard != lit_Undef) lits.push_back(guard);
  sort_theory_clause(lits.data(), lits.size());
  size_t j = 1;
  for (size_t i = 1; i < lits.size(); ++i) {
    const Lit x = lit_neg(lits[i]);
    if (lits[j - 1] == x) continue;
    lits[j++] = x;
  }
  lits.resize(j);
  Clause* c = make_clause(lits.data(), lits.size(), true, true);
  const int32_t implied_level = value(l) == l_Undef ? decision_level() : level[lit_var(l)];
  c->set_lbd(count_levels(lits.data(), lits.size(), implied_level));
  store_theory_learnt(c);
  c->release();  // the list holds it now
  if (proof_logging) {
    store_proof(c, new dpll::proof::TheoryLemma(c, theory_manager->get_implied_proof(l)));
  }
  return c;
}

bool DpllSolver::enqueue_theory_implications() {
  if (theory_manager == nullptr || decision_level() < num_backtrack_points()) return false;
  if (theory_idle()) return false;
  bool any = false;
  for (Lit l = theory_manager->get_next_implied(); l != lit_Undef;
       l = theory_manager->get_next_implied()) {
    any = true;
    Clause* r = get_theory_reason(l, false);
    const bool lazy = r == nullptr;
    if (lazy) r = lazy_reason;
    if (value(l) == l_Undef) unchecked_enqueue(l, r);
    ++stats.theory_propagations;
    if (lazy) ++lazy_theory_propagations;
  }
  return any;
}

// A lemma brought back an eliminated variable: settle it on the assumption
// levels before the search goes on.
bool DpllSolver::reeliminate_after_lemmas() {
  if (!pending_units.empty() && !add_pending_units()) return false;
  if (decision_level() > num_backtrack_points()) cancel_until(num_backtrack_points());
  preprocessor->mark_satisfied_clauses_as_dropped();
  preprocessor->clean_all_occurrences();
  const bool ok = preprocessor->perform_reelimination();
  preprocessor->clean_solver_database();
  if (!ok) make_unsat_after_preprocessing();
  return ok;
}

bool DpllSolver::pending_theory_lemmas() {
  if (opt_clause_pending) return true;
  if (allsat_hook != nullptr && allsat_hook->has_new_clauses()) return true;
  return theory_manager != nullptr && !theory_idle() && theory_manager->has_lemmas();
}

// The caller's clauses name atoms, the search's literals variables.
void DpllSolver::append_proxy_lits(const std::vector<TheoryLit>& clause, LitVec& lits) {
  for (const TheoryLit& t : clause) {
    int32_t v = -1;
    make_proxy(t.atom(), v);
    lits.push_back(mk_lit(v, t.negative()));
  }
}

uint32_t DpllSolver::next_theory_lemma(LitVec& lits, bool& first, bool& second) {
  if (opt_clause_pending) {
    // The demand for a better model stays for the rest of the search: an
    // original clause, out of reach of clause-database reduction.
    opt_clause_pending = false;
    append_proxy_lits(opt_clause, lits);
    first = true;
    second = true;
    return 0;
  }
  if (allsat_hook != nullptr && allsat_hook->has_new_clauses()) {
    // A clause of the all-SAT caller enters as a learnt lemma.
    std::vector<TheoryLit> clause;
    allsat_hook->get_new_clause(clause);
    append_proxy_lits(clause, lits);
    first = true;
    second = false;
    return 0;
  }
  return theory_manager->get_lemma(lits, first, second);
}

// A lemma unit under the assignment implies its first literal at the level
// of its latest false literal, the second after sorting: the search goes
// back to the lowest such level among the batch and assigns the first
// literals there. Lemmas no longer unit at that level are watched as they
// are. Going back to level 0 instead would throw away the whole assignment
// for every lemma, and a transitivity lemma along a long path of
// equalities would then cost the search that path again each time.
void DpllSolver::propagate_unit_lemmas(const std::vector<Clause*>& lemmas) {
  if (lemmas.empty()) return;
  auto is_unit = [this](const Clause* c) {
    if (value((*c)[0]) != l_Undef) return false;
    for (uint32_t k = 1; k < c->size(); ++k) {
      if (value((*c)[k]) != l_False) return false;
    }
    return true;
  };
  int32_t target = -1;
  for (const Clause* c : lemmas) {
    if (!is_unit(c)) continue;
    const int32_t l = level[lit_var((*c)[1])];
    target = target < 0 ? l : std::min(target, l);
  }
  if (target < 0) return;
  // The levels of the backtrack points are not the search's to undo: a
  // lemma implied below them waits for the pending units.
  if (target < num_backtrack_points()) {
    for (Clause* c : lemmas) {
      if (!is_unit(c)) continue;
      log(3) << "unit lemma, adding to pending" << endlog;
      pending_units.push_back(c);
    }
    return;
  }
  if (target < decision_level()) cancel_until(target);
  for (Clause* c : lemmas) {
    if (is_unit(c)) enqueue((*c)[0], c);
  }
}

int DpllSolver::add_theory_lemmas() {
  // The all-SAT caller and the optimiser hand in clauses through this
  // channel too, with or without theories.
  const bool no_source = theory_manager == nullptr && allsat_hook == nullptr && !opt_clause_pending;
  if (no_source || decision_level() < num_backtrack_points()) return 2;
  if (!pending_theory_lemmas()) return finish_theory_lemmas(2);
  int32_t backjump = -1;
  std::vector<Clause*> conflicting;
  bool level0_conflict = false;
  Clause* last_conflicting = nullptr;
  LitVec lits;
  std::vector<Clause*> unit_lemmas;
  do {
    lits.clear();
    bool first = true;
    bool second = true;
    const uint32_t id = next_theory_lemma(lits, first, second);
    drop_repeated_lits(lits);
    const Lit guard = lemma_guard(lits.data(), lits.size(), first);
    int32_t scope = 0;
    if (guard != lit_Undef) {
      scope = static_cast<int32_t>(std::find(btpoint_lits.begin(), btpoint_lits.end(), guard) -
                                   btpoint_lits.begin() + 1);
    }
    mark_clause_vars(lits, scope);
    if (guard != lit_Undef) lits.push_back(lit_neg(guard));
    sort_theory_clause(lits.data(), lits.size());
    Clause* c = make_clause(lits.data(), lits.size(), !second, true);
    if (id != 0) lemma_ids.insert({static_cast<uint32_t>(c->get_id()), id});
    log_clause(3, "adding theory lemma: ", c);
    if (proof_logging) {
      // Only the all-SAT caller's clauses come without a lemma id.
      if (id != 0) {
        store_proof(c, new dpll::proof::TheoryLemma(c, theory_manager->get_lemma_proof(id)));
      } else {
        store_proof(c, new proof::AllSatNewClause(c));
      }
    }
    // A lemma that already holds, or that is false through a ghost (a
    // literal no clause needed, so its value was arbitrary), is best taken
    // in from below that literal's level. The levels of the backtrack points
    // are not the search's to undo: going below them would only replace the
    // points, and a theory that forgot the lemma with its state would hand
    // it in again, satisfied at the same level, for ever.
    for (size_t k = lits.size(); k-- > 0;) {
      const lbool v = value(lits[k]);
      if (v == l_True || (v == l_False && ghost_filter != nullptr &&
                          ghost_filter->is_ghost(lit_neg(lits[k]), true))) {
        const int32_t cand = std::max(level[lit_var(lits[k])] - 1, num_backtrack_points());
        backjump = backjump < 0 ? cand : std::min(backjump, cand);
        break;
      }
    }
    (second ? clauses_ : learnts_).push_back(c);
    // A lemma left unsatisfied by a skipped variable would come back from
    // the theory at every check. Lemmas without the first flag stay out of
    // the filter.
    if (first && ghost_filter != nullptr) tell_ghost_filter(c);
    if (config->store_tlemmas) stored_tlemmas.push_back(kept_as_given(c));
    if (preprocessor != nullptr && second) tell_preprocessor(c);
    if (lits.size() == 1) {
      log(3) << "unit lemma, backtracking to level zero" << endlog;
      pending_units.push_back(c);
      continue;
    }
    if (lits.empty()) {
      // An empty lemma refutes the problem outright.
      level0_conflict = true;
      last_conflicting = c;
      break;
    }
    attach_clause(c);
    const lbool v0 = value(lits[0]);
    const lbool v1 = value(lits[1]);
    if (v0 != l_Undef || v1 == l_Undef) {
      bool all_false = v0 == l_False;
      for (size_t k = 1; k < lits.size() && all_false; ++k) all_false = value(lits[k]) == l_False;
      if (all_false) {
        log(3) << "conflict lemma!" << endlog;
        last_conflicting = c;
        if (level[lit_var(lits[0])] == 0) {
          level0_conflict = true;
          break;
        }
        conflicting.push_back(c);
      }
    } else {
      bool all_false = true;
      for (size_t k = 1; k < lits.size() && all_false; ++k) all_false = value(lits[k]) == l_False;
      if (all_false) unit_lemmas.push_back(c);
    }
  } while (pending_theory_lemmas());
  int result = 0;
  if (level0_conflict) {
    cancel_until(0);
    build_toplevel_conflict_proof(last_conflicting);
    unsat_level = 0;
    result = 1;
  } else if (!conflicting.empty()) {
    Clause* best = conflicting[0];
    for (Clause* c : conflicting) {
      if (trail_pos[lit_var((*c)[0])] < trail_pos[lit_var((*best)[0])]) best = c;
    }
    const Lit a = (*best)[0];
    const Lit b = (*best)[1];
    const int32_t la = level[lit_var(a)];
    const int32_t lb = level[lit_var(b)];
    if (la == lb) {
      if (la == 0 || la - 1 < num_backtrack_points()) {
        // No assumption takes part below the assumption levels; nor is a,
        // a literal of the lemma, one: the final conflict names none.
        analyze_final(a, final_conflict);
        std::erase(final_conflict, a);
        build_toplevel_conflict_proof(best);
        unsat_level = la;
        return 1;
      }
      log(3) << "backtracking to level " << la - 1 << endlog;
      cancel_until(la - 1);
    } else {
      log(3) << "backtracking to level " << lb << endlog;
      cancel_until(lb);
      enqueue(a, best);
    }
  }
  if (result != 1 && backjump >= 0 && backjump < decision_level()) cancel_until(backjump);
  if (result != 1) propagate_unit_lemmas(unit_lemmas);
  return finish_theory_lemmas(result);
}

int DpllSolver::finish_theory_lemmas(int result) {
  raise_learnt_limit_to_floor();
  // Re-elimination changes the clauses and cancels the search down to its
  // root: the search must propagate again even when this call added no
  // lemma.
  if (result != 1 && preprocessor != nullptr && preprocessor->reelimination_pending()) {
    result = reeliminate_after_lemmas() ? 0 : 1;
  }
  return result;
}

}  // namespace brox
