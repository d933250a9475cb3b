// Clause states, occurrences, subsumption and strengthening; variable
// elimination, re-elimination and model extension; backtrack points,
// variables and statistics of the SAT-level preprocessor.
#include "smtsolver/dpll/DpllPreprocessor.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"

namespace brox {

using dpll::Clause_new;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::mk_lit;

namespace {

// The deletion test of the occurrence lists: a clause without the
// preprocessor's words is never deleted.
bool occurs_deleted(dpll::Clause* c) {
  // The mask takes off the two top bits of the state word, which carry flags; the highest is the
  // mark written by set_gathered. Without it a gathered active clause would look deleted. Every
  // state other than ACTIVE counts as deleted here, not just DROPPED.
  return c->is_extended() && (c->state() & 0x3fffffff) != DpllPreprocessor::ACTIVE;
}

// Whether the clause holds a literal and its complement. Literals of one
// variable are neighbours once sorted.
bool has_complementary_pair(dpll::Clause* c) {
  // A copy is sorted because the clause's own order decides which literals are watched. Variable v
  // has the literals 2v and 2v + 1, so 6, 9, 7 sorts to 6, 7, 9 and the pair of variable 3 becomes
  // adjacent. A repeated literal is no complementary pair.
  std::vector<dpll::Lit> lits(c->begin(), c->end());
  std::sort(lits.begin(), lits.end());
  for (size_t i = 1; i < lits.size(); ++i) {
    if (lit_var(lits[i]) == lit_var(lits[i - 1]) && lits[i] != lits[i - 1]) return true;
  }
  return false;
}

}  // namespace

namespace dpll {

// Compacts the list in place and gives back the reference each removed entry held. Removing a
// clause from the problem merely marks its lists dirty, so this is where its entries really go.
void OccLists::clean(Lit l) {
  std::vector<Clause*>& list = occs[l];
  size_t j = 0;
  for (Clause* c : list) {
    if (occurs_deleted(c)) {
      c->release();
    } else {
      list[j++] = c;
    }
  }
  list.resize(j);
  dirty[l] = 0;
}

// Cleaning is put off until a list is read, so a clause that leaves the problem does not cost a
// scan of each of its lists.
std::vector<Clause*>& OccLists::lookup(Lit l) {
  if (dirty[l] != 0) clean(l);
  return occs[l];
}

void OccLists::clean_all() {
  for (Lit l : dirties) {
    // A literal already cleaned through lookup is still listed in dirties, but its flag is 0 and
    // it is passed over. The size test has to come before the flag is read.
    if (static_cast<size_t>(l) < dirty.size() && dirty[l] != 0) clean(l);
  }
  dirties.clear();
}

}  // namespace dpll

// ---------------------------------------------------------------------------
// Construction, clause states, occurrence bookkeeping

DpllPreprocessor::DpllPreprocessor(Configuration::Dpll::Preprocessor* cfg, DpllSolver& s)
    : config(cfg),
      solver(s),
      elim_heap(ElimLt{&n_occ}),
      grow_limit(cfg->elimination_grow_limit),
      clause_size_limit(cfg->clause_size_limit),
      subsumption_size_limit(cfg->subsumption_size_limit) {
  // List 0 serves clauses that depend on no backtrack point. push_backtrack_point adds one list
  // per point, so the point at index i in btpoint_lits has list i + 1.
  bt_lists.emplace_back();
}

// Each list owns one reference per entry, so a clause standing in several lists is released once
// for each. The elimination steps are deleted through reconstruction_stack; elim_queue holds the
// same pointers and must not delete them again.
DpllPreprocessor::~DpllPreprocessor() {
  release_pending();
  for (Clause* c : subsumption_queue) c->release();
  for (auto& list : occurs.occs) {
    for (Clause* c : list) c->release();
  }
  for (RewriteStep* step : reconstruction_stack) delete step;
  for (auto* lists : {&saved_pos, &saved_neg, &bt_lists}) {
    for (auto& list : *lists) {
      for (Clause* c : list) c->release();
    }
  }
}

DpllPreprocessor::VariableEliminationStep::~VariableEliminationStep() {
  for (Clause* c : resolvants) c->release();
}

void DpllPreprocessor::hold_pending(std::vector<Clause*>& list, Clause* c) {
  // The extra reference keeps the clause readable until the flush, even if it is dropped in
  // between; the flush then checks its state.
  c->retain();
  list.push_back(c);
}

void DpllPreprocessor::release_pending() {
  for (auto* list : {&pending_units, &pending_shortened}) {
    for (Clause* c : *list) c->release();
    list->clear();
  }
}

void DpllPreprocessor::set_gathered(Clause* c, bool yes) {
  // The mark is bit 31 of the state word. Working on the unsigned value changes that bit and
  // leaves the state and the other flag as they are.
  const uint32_t w = static_cast<uint32_t>(c->state());
  c->state() = static_cast<int32_t>(yes ? (w | 0x80000000u) : (w & 0x7fffffffu));
}

bool DpllPreprocessor::is_bt_point(int32_t v) const {
  return solver.btpoint_vars.contains(v);
}

// Looks at the first literal alone, because add_clause_to_problem queues a unit with its open
// literal in front. The elimination loop uses this to leave a variable alone while its assignment
// is still waiting for the flush.
bool DpllPreprocessor::is_pending_unit_clause(int32_t v) const {
  for (Clause* c : pending_units) {
    if (c->size() > 0 && lit_var((*c)[0]) == v) return true;
  }
  return false;
}

bool DpllPreprocessor::is_candidate(int32_t v) const {
  return frozen[v] == 0 && elim_index[v] == -1 && solver.value_var(v) == l_Undef && blocked[v] == 0;
}

// Must run after a change to n_occ, since the heap is ordered by those counts and would otherwise
// keep a stale position. A variable already in the heap stays there even when it stops being a
// candidate, so boolean_preprocessing_loop tests it again after taking it out.
void DpllPreprocessor::heap_touch(int32_t v) {
  if (elim_heap.in_heap(v)) {
    elim_heap.update(v);
  } else if (is_candidate(v)) {
    elim_heap.insert(v);
  }
}

int32_t DpllPreprocessor::bt_level_of(Clause* c) const {
  const int32_t b = btvar_of(c);
  // A clause without a point belongs to level 0. The clamp keeps the result from going negative
  // when the point is not asserted at the moment.
  return b >= 0 ? std::max(solver.level_of(b), 0) : 0;
}

// Gives the place in bt_lists by the order of the points, whatever the current decision level,
// where bt_level_of depends on the trail. With points on variables 4 and 9, a clause of 9 gives 2,
// one of 4 gives 1, and one without a point gives 0.
int32_t DpllPreprocessor::bt_list_of(Clause* c) const {
  const int32_t b = btvar_of(c);
  const std::vector<Lit>& points = solver.btpoint_lits;
  for (size_t i = points.size(); b >= 0 && i-- > 0;) {
    if (lit_var(points[i]) == b) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

bool DpllPreprocessor::is_locked(Clause* c) const {
  return c->size() > 0 && solver.is_locked(c);
}

// Unassigned literals first, then true ones, then false ones, each group
// with the most recently assigned first: a clause with one unassigned
// literal and the rest false watches that literal and the last false one.
void DpllPreprocessor::order_for_watching(Clause* c) {
  auto rank = [&](Lit l) {
    const lbool v = solver.value(l);
    return v == l_Undef ? 0 : (v == l_True ? 1 : 2);
  };
  // With b open, c false at trail position 8 and a false at position 3, the order is b, c, a.
  // Watching b and c works because any backtrack that frees a frees c as well. The last comparison
  // breaks ties by literal, which keeps the order strict as std::sort requires.
  std::sort(c->begin(), c->end(), [&](Lit x, Lit y) {
    const int rx = rank(x);
    const int ry = rank(y);
    if (rx != ry) return rx < ry;
    const int64_t px = solver.trail_pos_of(lit_var(x));
    const int64_t py = solver.trail_pos_of(lit_var(y));
    if (px != py) return px > py;
    return x < y;
  });
}

// Tells whether the value of v rests on root facts and asserted backtrack points alone, with no
// search decision or learnt clause behind it. The answer is worked out along the trail, because a
// variable's support lies before it, and firm keeps the marks for the first firm_len trail entries
// so that each is computed once.
bool DpllPreprocessor::holds_for_good(int32_t v) const {
  const std::vector<Lit>& trail = solver.get_trail();
  // This notices a trail that is now shorter than the cached prefix. Passes that rely on the marks
  // call forget_firm_values before they start.
  if (firm_len > trail.size()) firm_len = 0;
  const int64_t pos = solver.trail_pos_of(v);
  // The stored position counts only if the trail still has v there; an unassigned variable does
  // not hold.
  if (pos < 0 || static_cast<size_t>(pos) >= trail.size() || lit_var(trail[pos]) != v) return false;
  if (firm.size() < static_cast<size_t>(solver.next_var())) firm.resize(solver.next_var(), 0);
  for (; firm_len <= static_cast<size_t>(pos); ++firm_len) {
    const int32_t x = lit_var(trail[firm_len]);
    bool yes = true;
    // Example: point b at level 1, x implied by {x, not b}, decision d at level 2, y implied by
    // {y, not x, not d}. Then b and x are firm, d is not because it has no reason and is no point,
    // and y is not because it leans on d.
    if (solver.level_of(x) > 0) {
      const Clause* r = solver.reason_of(x);
      if (r == nullptr) {
        yes = is_bt_point(x);
      } else if (r == solver.lazy_reason_clause() || r->is_learnt()) {
        yes = false;
      } else {
        for (uint32_t i = 0; i < r->size() && yes; ++i) {
          const int32_t y = lit_var((*r)[i]);
          if (y == x) continue;
          // firm may still contain marks from an earlier trail, so a mark is read only for a
          // variable inside the prefix already computed.
          const int64_t py = solver.trail_pos_of(y);
          yes = py >= 0 && static_cast<size_t>(py) < firm_len && firm[y] != 0;
        }
      }
    }
    firm[x] = yes ? 1 : 0;
  }
  return firm[v] != 0;
}

// Decides what should become of the clause under the current assignment. lvl receives the lowest
// level of a true literal that holds for good, or one above the decision level if there is none.
// unit receives the open literal when all the others are false, and -2 otherwise.
int DpllPreprocessor::check_satsified(Clause* c, int32_t& lvl, Lit& unit) const {
  lvl = solver.decision_level() + 1;
  const int32_t btlevel = bt_level_of(c);
  uint32_t n_undef = 0, n_false = 0, n_true = 0, n_firm = 0;
  Lit last_undef = lit_Undef;
  const uint32_t n = c->size();
  for (uint32_t i = 0; i < n; ++i) {
    const Lit l = (*c)[i];
    const lbool v = solver.value(l);
    if (v == l_Undef) {
      ++n_undef;
      last_undef = l;
    } else if (v == l_False) {
      ++n_false;
    } else {
      ++n_true;
      if (holds_for_good(lit_var(l))) {
        ++n_firm;
        lvl = std::min(lvl, solver.level_of(lit_var(l)));
      }
    }
    for (uint32_t k = i + 1; k < n; ++k) {
      // A clause with two literals on one variable is given up at once, before unit has been
      // written.
      if (lit_var((*c)[k]) == lit_var(l)) return DROPPED;
    }
  }
  // For three literals, one open and two false gives 2 + 1 == 3 and sets unit; one open, one false
  // and one true gives 1 + 1 and leaves -2.
  unit = n_undef == 1 && n_false + 1 == n ? last_undef : -2;
  if (n_true == 0) return ACTIVE;
  // Tested before the codes that remove a clause: as the reason of an assignment it must stay
  // where it is.
  if (is_locked(c)) return LOCKED;
  // Satisfied only by values that may still go: the clause stays.
  if (n_firm == 0) return ACTIVE;
  // Compares how long the clause and its satisfaction last. For a clause of the point at level 1,
  // a literal true since level 2 becomes open again when the second point is popped, so the clause
  // is only IGNORED. If the literal is true since level 1 or the root, it outlasts the clause,
  // which can be DROPPED.
  return lvl > btlevel ? IGNORED : DROPPED;
}

void DpllPreprocessor::tell_clause(Clause* c) {
  // Learnt clauses stay out of the occurrence lists and the counts; clean_learnt_clauses deals
  // with them after an elimination.
  if (c->is_learnt()) return;
  set_state(c, ACTIVE);
  // A theory may hand in a lemma of the form (a or not a) to put an atom
  // before the search. It holds under every assignment, yet taken as a
  // subsumer it would strip a literal of its variable from other clauses,
  // and resolved on that variable it would leave the rest of its partner
  // behind: it stays in the problem, out of the occurrence lists.
  if (has_complementary_pair(c)) return;
  add_to_occurence_and_update_following_clause_addition(c);
}

void DpllPreprocessor::retract_clause(Clause* c) {
  set_state(c, DROPPED);
  // tell_clause never counted such a clause, so taking it off the counts here would make n_occ too
  // low.
  if (has_complementary_pair(c)) return;
  updates_occurence_stats_following_clause_removal(c);
}

// Every list entry takes its own reference, and so does the entry in the subsumption queue. A
// clause that mentions an eliminated variable marks it as reappeared, which is what sets off the
// next re-elimination. Clauses that fail the size test are still listed, because an elimination
// has to see them.
void DpllPreprocessor::add_to_occurence_and_update_following_clause_addition(Clause* c) {
  if (passes_size_test(c)) {
    c->retain();
    subsumption_queue.push_back(c);
  }
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    const int32_t v = lit_var(l);
    c->retain();
    occurs.occs[l].push_back(c);
    ++n_occ[l];
    touched[v] = 1;
    if (elim_index[v] != -1) mark_reappeared(v);
    heap_touch(v);
  }
}

// Keeps the earliest and latest elimination steps whose variables are back in use;
// perform_reelimination starts its walk at the earliest. The caller must make sure that v is
// currently eliminated, so that its elim_index is a real step.
void DpllPreprocessor::mark_reappeared(int32_t v) {
  if (first_reappeared_var == -1 || elim_index[v] < elim_index[first_reappeared_var]) {
    first_reappeared_var = v;
  }
  if (last_reappeared_var == -1 || elim_index[v] > elim_index[last_reappeared_var]) {
    last_reappeared_var = v;
  }
}

void DpllPreprocessor::set_frozen(int32_t v, bool b) {
  frozen[v] = b ? 1 : 0;
  // Freezing an eliminated variable means it has to return. Marking it makes the next
  // perform_reelimination reach its step, where reeliminate restores every frozen variable.
  if (b && elim_index[v] != -1) mark_reappeared(v);
}

// Lowers the counts right away but leaves the entries in the lists, marked dirty. The caller must
// have moved the clause out of ACTIVE before the lists are next cleaned, or the entry would be
// kept. With fewer occurrences an elimination that was refused may now fit its bound, so blocked
// is lifted.
void DpllPreprocessor::updates_occurence_stats_following_clause_removal(Clause* c) {
  ++n_clauses_removed;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    const int32_t v = lit_var(l);
    --n_occ[l];
    heap_touch(v);
    occurs.smudge(l);
    blocked[v] = 0;
  }
}

// Takes over the caller's reference for the solver's clause list instead of adding one. Ordering
// comes first, since both the watches and the unit test depend on which literals stand in front. A
// clause that is already unit would not be triggered by its watches, so it is queued for the
// flush.
void DpllPreprocessor::add_clause_to_problem(Clause* c) {
  order_for_watching(c);
  if (state_of(c) == ACTIVE) {
    Lit unit = lit_Undef;
    int32_t lvl = 0;
    check_satsified(c, lvl, unit);
    if (unit != -2 && solver.value(unit) == l_Undef && (*c)[0] == unit) {
      // After ordering, the second literal is the false one assigned last. If even that one was
      // set at the root, the unit is a root fact and goes to pending_units; otherwise it follows
      // only under the points and goes to pending_shortened.
      if (c->size() > 1 && solver.level_of(lit_var((*c)[1])) != 0) {
        hold_pending(pending_shortened, c);
      } else {
        hold_pending(pending_units, c);
      }
    } else if (c->size() > 0 && solver.value((*c)[0]) == l_False) {
      // Every literal is false (the first is the best one after ordering): a
      // conflict the watches never report, since the literals were assigned
      // before the clause came (a clause brought back by a pop, say), and a
      // unit is not watched at all. The flush of the pending clauses assigns
      // them again from the root, where the conflict shows.
      hold_pending(pending_units, c);
    }
  }
  ++n_clauses_added;
  if (c->size() >= 2) solver.attach_clause(c);
  solver.clauses_.push_back(c);
}

void DpllPreprocessor::detach_if_long(Clause* c) {
  // One-literal clauses are not watched, so there is nothing to take off; add_clause_to_problem
  // attaches under the same condition.
  if (c->size() >= 2) solver.detach_clause(c);
}

void DpllPreprocessor::park(Clause* c, int32_t lvl, State s) {
  // Parking happens on the assumption levels, which bt_lists covers.
  lvl = std::min(lvl, static_cast<int32_t>(bt_lists.size()) - 1);
  // No reference is added: the parked entry takes over one the clause already has, such as that of
  // the solver's clause list or of a saved list.
  bt_lists[lvl].push_back(c);
  set_state(c, s);
}

// For a clause going into a saved list. release gives up the occurrence entry the caller is
// walking; callers pass false when the entry stays behind for a later cleaning. The solver's
// clause list still names the clause until clean_solver_database runs.
void DpllPreprocessor::make_active_clause_inactive(Clause* c, bool release) {
  detach_if_long(c);
  set_state(c, INACTIVE);
  updates_occurence_stats_following_clause_removal(c);
  if (release) c->release();
}

// Like the inactive case, but the clause waits on a backtrack point's list and is checked again
// when that point is popped.
void DpllPreprocessor::make_active_clause_ignored(Clause* c, int32_t level, bool release) {
  detach_if_long(c);
  park(c, level, IGNORED);
  updates_occurence_stats_following_clause_removal(c);
  if (release) c->release();
}

void DpllPreprocessor::make_active_clause_dropped(Clause* c, bool release) {
  detach_if_long(c);
  // The reference of the solver's clause list survives this call and is given back in
  // clean_solver_database.
  set_state(c, DROPPED);
  updates_occurence_stats_following_clause_removal(c);
  if (release) c->release();
}

void DpllPreprocessor::make_inactive_clause_ignored(Clause* c, int32_t level) {
  // An inactive clause is already detached and off the counts, so it just changes lists and the
  // saved list's reference moves with it.
  park(c, level, IGNORED);
}

void DpllPreprocessor::make_inactive_clause_dropped(Clause* c) {
  set_state(c, DROPPED);
  c->release();
}

// Returns true when every literal is false, which return_saved_clauses reports as a conflict. The
// state must be ACTIVE before the clause is added, because add_clause_to_problem queues units for
// active clauses only.
bool DpllPreprocessor::make_inactive_clause_active(Clause* c) {
  set_state(c, ACTIVE);
  add_clause_to_problem(c);
  add_to_occurence_and_update_following_clause_addition(c);
  for (uint32_t i = 0; i < c->size(); ++i) {
    if (solver.value((*c)[i]) != l_False) return false;
  }
  return true;
}

void DpllPreprocessor::make_ignored_clause_active(Clause* c) {
  set_state(c, ACTIVE);
  add_clause_to_problem(c);
  add_to_occurence_and_update_following_clause_addition(c);
}

void DpllPreprocessor::make_ignored_clause_dropped(Clause* c) {
  set_state(c, DROPPED);
  // Gives back the reference the parked entry held; the clause is already detached and off the
  // counts.
  c->release();
}

// Still attached: only the problem-clause list and the occurrences take it
// back.
void DpllPreprocessor::make_locked_clause_active(Clause* c) {
  set_state(c, ACTIVE);
  solver.clauses_.push_back(c);
  add_to_occurence_and_update_following_clause_addition(c);
}

// ---------------------------------------------------------------------------
// Satisfied clauses, subsumption and strengthening

void DpllPreprocessor::mark_satisfied_clauses_as_dropped() {
  // Goes through the trail from where the last call stopped and looks at the clauses holding each
  // newly true literal. pop_backtrack_point sets the position back to 0, because values may have
  // gone and clauses come back.
  forget_firm_values();
  const std::vector<Lit>& trail = solver.get_trail();
  if (trail_scan_pos > trail.size()) trail_scan_pos = trail.size();
  for (; trail_scan_pos < trail.size(); ++trail_scan_pos) {
    const Lit t = trail[trail_scan_pos];
    std::vector<Clause*>& list = occurs.occs[t];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      Clause* c = list[i];
      // A stale entry met on the way is removed here, just as OccLists::clean would do it.
      if (c->is_extended() && state_of(c) != ACTIVE) {
        c->release();
        continue;
      }
      int32_t lvl = 0;
      Lit unit = lit_Undef;
      const int code = check_satsified(c, lvl, unit);
      if (code == IGNORED) {
        make_active_clause_ignored(c, lvl, true);
      } else if (code == DROPPED) {
        make_active_clause_dropped(c, true);
      } else {
        // A reason stays in the problem and in the occurrence lists: it
        // keeps propagating after a backtrack, so an elimination must see it.
        list[kept++] = c;
      }
    }
    list.resize(kept);
    touched[lit_var(t)] = 1;
  }
}

// Refills the subsumption queue with the active clauses of variables touched since the last round.
// The mark keeps a clause shared by two touched variables, or met again through another literal,
// from being queued twice.
void DpllPreprocessor::gather_touched_clauses() {
  for (int32_t v = 0; v < solver.next_var(); ++v) {
    if (touched[v] == 0 || elim_index[v] != -1) continue;
    for (const Lit l : {mk_lit(v), mk_lit(v, true)}) {
      for (Clause* c : occurs.occs[l]) {
        if (state_of(c) != ACTIVE || gathered(c)) continue;
        if (passes_size_test(c)) {
          c->retain();
          subsumption_queue.push_back(c);
        }
        set_gathered(c, true);
      }
    }
    touched[v] = 0;
  }
  for (Clause* c : subsumption_queue) set_gathered(c, false);
}

// Uses each queued clause C against the clauses D that share its variables. If D contains all of
// C, it is redundant: {a, b} removes {a, b, e}. If D contains C except for one flipped literal,
// that literal can go: {a, b} turns {a, not b, e} into {a, e}. Returns false on a contradiction.
bool DpllPreprocessor::backward_subsumption_check() {
  forget_firm_values();
  // The loop runs by index because strengthening appends to the queue, which may move its storage.
  for (size_t qi = 0; qi < subsumption_queue.size(); ++qi) {
    Clause* c = subsumption_queue[qi];
    // The entry's reference goes now; the problem or a list still holds one
    // while the clause is active.
    const bool active = state_of(c) == ACTIVE;
    if (!active) {
      c->release();
      continue;
    }
    c->release();
    // Picks the variable of C with the fewest occurrences in either sign, since the lists of a
    // single variable are enough to meet the candidates.
    Lit best = (*c)[0];
    uint32_t best_occ = UINT32_MAX;
    for (uint32_t i = 0; i < c->size(); ++i) {
      const int32_t v = lit_var((*c)[i]);
      const uint32_t occ = static_cast<uint32_t>(n_occ[2 * v] + n_occ[2 * v + 1]);
      if (occ < best_occ) {
        best_occ = occ;
        best = (*c)[i];
      }
    }
    const int32_t p = lit_var(best);
    const int32_t l = btvar_of(c);
    const int32_t c_btlevel = bt_level_of(c);
    // Both signs are walked because a clause that can be strengthened holds the variable with the
    // opposite sign.
    for (const Lit walk : {mk_lit(p, true), mk_lit(p)}) {
      occurs.lookup(walk);
      std::vector<Clause*>& list = occurs.occs[walk];
      for (size_t di = 0; di < list.size(); ++di) {
        Clause* d = list[di];
        if (!passes_size_test(d) || state_of(d) != ACTIVE || d == c || is_locked(d)) continue;
        // A clause shorter than C cannot contain it. Pairs turned away by this test are counted as
        // half checks, the others as full ones.
        if (d->size() < c->size() || static_cast<int64_t>(d->size()) > subsumption_size_limit ||
            d->size() == 1) {
          ++n_half_checks;
          continue;
        }
        ++n_full_checks;
        const int32_t t = btvar_of(d);
        Lit s = lit_Undef;
        bool subsumed = true;
        for (uint32_t i = 0; i < c->size() && subsumed; ++i) {
          const Lit x = (*c)[i];
          // The literal of C's own backtrack point need not occur in D; which of the two clauses
          // lives longer is settled by comparing l and t.
          if (lit_var(x) == l) continue;
          // A literal that is false for as long as C exists adds nothing to C, so D need not
          // contain it.
          if (solver.value(x) == l_False && solver.level_of(lit_var(x)) <= c_btlevel &&
              holds_for_good(lit_var(x))) {
            continue;
          }
          bool found = false;
          for (uint32_t k = 0; k < d->size() && !found; ++k) {
            const Lit y = (*d)[k];
            // s remembers the one flipped literal; a second one means that C says nothing about D.
            // The condition l <= t allows strengthening only when D goes no later than C: with l =
            // 9 and t = 4, D would stay shortened after the point that justified it was popped.
            if (y == x) {
              found = true;
            } else if (s == lit_Undef && l <= t && y == lit_neg(x)) {
              s = x;
              found = true;
            }
          }
          subsumed = found;
        }
        if (!subsumed) continue;
        if (t < l) {
          // D is older than C: it must come back when C's point goes, so
          // it waits on that point's list whatever the decision level (a
          // re-elimination may run at the root, below every point).
          make_active_clause_ignored(d, bt_list_of(c), false);
        } else if (s == lit_Undef) {
          ++n_subsumed;
          make_active_clause_dropped(d, false);
        } else {
          ++n_strengthened;
          const Lit y = lit_neg(s);
          // The walked list loses every entry of D up to here.
          const auto up_to_d = list.begin() + static_cast<std::ptrdiff_t>(di) + 1;
          // strenghten_clause erases D from the list of y, which is the list being walked if y is
          // on the variable p. In {e, D, f} with di = 1, one entry goes, di becomes 0 and the
          // loop's increment lands on f. With di = 0 the unsigned value wraps and the increment
          // brings it back to 0.
          const auto shift = lit_var(y) == p ? std::count(list.begin(), up_to_d, d) : 0;
          if (!strenghten_clause(d, y)) {
            // Entries up to qi have been released on their turn; the later ones still hold
            // references that must be given back before the queue is emptied.
            for (size_t k = qi + 1; k < subsumption_queue.size(); ++k) {
              subsumption_queue[k]->release();
            }
            subsumption_queue.clear();
            return false;
          }
          di -= static_cast<size_t>(shift);
        }
      }
    }
  }
  subsumption_queue.clear();
  // Units found during the walk are asserted first, so that the pass over the trail already sees
  // the clauses they satisfy.
  if (!add_pending_shortend_clauses()) return false;
  mark_satisfied_clauses_as_dropped();
  return true;
}

// Removes y from D and brings watches, abstraction, occurrences and counts into line. Returns
// false if what is left contradicts the assignment or a backtrack point. D goes back into the
// subsumption queue, since a shorter clause may subsume more.
bool DpllPreprocessor::strenghten_clause(Clause* d, Lit y) {
  // As the reason for y, D has all its other literals false; without y nothing would satisfy it.
  if (is_locked(d) && solver.reason_of(lit_var(y)) == d) return false;
  if (passes_size_test(d)) {
    d->retain();
    subsumption_queue.push_back(d);
  }
  // Has to happen before the literals change, because detaching finds the watches through the
  // first two literals.
  detach_if_long(d);
  set_strengthened(d);
  for (uint32_t i = 0; i < d->size(); ++i) {
    if ((*d)[i] == y) {
      d->remove_literal(i);
      break;
    }
  }
  d->compute_abstraction();
  // A clause that went out of the problem and came back may stand twice in
  // the list (removal only marks it dirty); every entry goes, or the one
  // left would still count the clause as holding the literal.
  std::vector<Clause*>& list = occurs.occs[y];
  const size_t before = list.size();
  std::erase(list, d);
  for (size_t k = list.size(); k < before; ++k) d->release();
  --n_occ[y];
  heap_touch(lit_var(y));
  blocked[lit_var(y)] = 0;
  if (d->size() == 1) {
    const Lit u = (*d)[0];
    // A unit on a point's variable refutes that point; at the root, where
    // the points are not asserted, the flush of the pending clauses says so.
    if (solver.decision_level() == 0 && is_bt_point(lit_var(u))) {
      hold_pending(pending_units, d);
      return true;
    }
    if (solver.decision_level() == 0) {
      // A root value settles the unit: true means nothing is left to do, false means a
      // contradiction.
      if (solver.value(u) != l_Undef) return solver.value(u) == l_True;
      solver.unchecked_enqueue(u, nullptr);
      Clause* confl = solver.propagate();
      if (confl == nullptr) return true;
      // A conflict returned by propagate carries a reference that the receiver gives back; this
      // function needs nothing but the fact that there is one.
      confl->release();
      return false;
    }
    if (is_bt_point(lit_var(u))) return false;
    // Above the root the unit cannot be recorded as a root fact, so it waits for the flush, which
    // first goes back to level 0.
    hold_pending(pending_units, d);
    return true;
  }
  order_for_watching(d);
  solver.attach_clause(d);
  if (state_of(d) != ACTIVE) return true;
  // After ordering, the first two literals tell the whole case: first false means all are false,
  // first true means satisfied, and two open ones mean nothing follows yet.
  const lbool v0 = solver.value((*d)[0]);
  if (v0 == l_False) return false;  // every literal is false
  if (v0 != l_Undef || solver.value((*d)[1]) != l_False) return true;
  const int32_t k = solver.level_of(lit_var((*d)[1]));
  // The implied literal may be assigned here only if the last false literal belongs to the current
  // level. If that one is from level 1 and the solver stands at level 3, the literal would get too
  // high a level, so the clause waits for the flush.
  if (k == solver.decision_level()) {
    solver.unchecked_enqueue((*d)[0], d);
    Clause* confl = solver.propagate();
    if (confl == nullptr) return true;
    confl->release();
    return false;
  }
  hold_pending(k == 0 ? pending_units : pending_shortened, d);
  return true;
}

// Returns to the root, asserts the pending units there, propagates, and then asserts the backtrack
// points again, each on its own level. Clauses in pending_shortened need no assignment here: they
// are watched, and replaying the points lets them propagate at the right level. Returns false on a
// contradiction.
bool DpllPreprocessor::add_pending_shortend_clauses() {
  // With nothing waiting, the trail is left as it is.
  if (pending_units.empty() && pending_shortened.empty()) return true;
  solver.cancel_until(0);
  bool ok = true;
  bool refuted = false;
  for (Clause* c : pending_units) {
    // The clause may have been subsumed, dropped or parked since it was queued.
    if (state_of(c) != ACTIVE) continue;
    // The clause was queued with its open literal first, but a propagation
    // since (under the points, before a conflict) may have moved its
    // literals: the open one is looked for wherever it stands.
    bool any_true = false;
    uint32_t n_open = 0;
    uint32_t open = 0;
    for (uint32_t i = 0; i < c->size(); ++i) {
      const lbool v = solver.value((*c)[i]);
      any_true = any_true || v == l_True;
      if (v == l_Undef) {
        ++n_open;
        open = i;
      }
    }
    // Going back to the root may have changed the picture: a satisfied clause needs nothing, one
    // without open literals is a root conflict, and one with several open literals is no unit any
    // more.
    if (any_true) continue;
    if (n_open == 0) {
      ok = false;
      break;
    }
    if (n_open > 1) continue;
    if (is_bt_point(lit_var((*c)[open]))) {
      // The clause refutes its own backtrack point, which must not become a
      // root fact: the point is asserted again below. The clause stays in
      // the problem and states the refutation while the point lasts; the
      // other units still reach the root.
      refuted = true;
      continue;
    }
    if (open != 0) {
      // A reason holds its implied literal first; the watches follow.
      detach_if_long(c);
      std::swap((*c)[0], (*c)[open]);
      if (c->size() >= 2) solver.attach_clause(c);
    }
    solver.unchecked_enqueue((*c)[0], c->size() == 1 ? nullptr : c);
  }
  // Comes before the first return so that the references of both queues are given back on failure
  // too.
  release_pending();
  if (!ok) return false;
  if (Clause* confl = solver.propagate()) {
    confl->release();
    return false;
  }
  for (const Lit b : solver.btpoint_lits) {
    if (solver.value(b) != l_Undef) return false;
    solver.new_decision_level();
    solver.unchecked_enqueue(b, nullptr);
    if (Clause* confl = solver.propagate()) {
      confl->release();
      return false;
    }
  }
  // A refuted point is reported only after all the points stand again, so the trail has one level
  // per point by then.
  return !refuted;
}

// Takes clauses that left the problem off the solver's list. Dropped ones give up their reference
// here. Inactive and ignored ones do not, because the saved lists and bt_lists took that reference
// over without adding one. Releasing it would free a clause that may have to come back.
void DpllPreprocessor::clean_solver_database() {
  std::vector<Clause*>& list = solver.clauses_;
  size_t j = 0;
  for (Clause* c : list) {
    if (!c->is_extended() || state_of(c) == ACTIVE) {
      list[j++] = c;
    } else if (state_of(c) == DROPPED) {
      c->release();
    }
  }
  list.resize(j);
}

// A learnt clause is obsolete if it is satisfied now, or if it mentions an eliminated variable,
// which the problem clauses no longer constrain. Being redundant, it can go even when the
// satisfaction is not permanent.
bool DpllPreprocessor::should_drop_learnt_clause(Clause* c) const {
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    if (solver.value(l) == l_True || elim_index[lit_var(l)] != -1) return true;
  }
  return false;
}

void DpllPreprocessor::clean_learnt_clauses(std::vector<Clause*>& learnts) {
  size_t j = 0;
  uint64_t removed = 0;
  for (Clause* c : learnts) {
    if (c->size() == 0 || is_locked(c) || !should_drop_learnt_clause(c)) {
      learnts[j++] = c;
      continue;
    }
    solver.remove_clause(c, true);
    ++removed;
  }
  learnts.resize(j);
  solver.log(static_cast<int>(log_level))
      << "We could remove " << removed << " learnt clauses that now have become obsolete .."
      << endlog;
}

// ---------------------------------------------------------------------------
// Variable elimination and re-elimination

bool DpllPreprocessor::boolean_preprocessing() {
  // Works only when the trail holds exactly one level per backtrack point. In any other position
  // it does nothing and returns true, meaning that no contradiction was found.
  if (solver.decision_level() != solver.num_backtrack_points()) return true;
  solver.log(2) << "starting preprocessing with " << elim_heap.size() << " candidates" << endlog;
  const double start = get_cpu_time_sec();
  const bool result = boolean_preprocessing_loop();
  // Cleaning runs after a contradiction too, since the loop may have changed clause states before
  // finding it.
  clean_solver_database();
  clean_learnt_clauses(solver.learnts_);
  const double elapsed = get_cpu_time_sec() - start;
  // The lower bound of 1 keeps a phase of 0 from being used as a divisor.
  const int64_t phase = std::max(config->elimination_phase, 1);
  if ((n_eliminated_vars != 0 || n_subsumed != 0 || n_strengthened != 0 ||
       n_clauses_removed != 0) &&
      solver.stats.solve_calls % static_cast<uint64_t>(phase) == 0) {
    print_stats(elapsed, !result);
  }
  // The next call compares with this count when only recently added variables are to be
  // eliminated.
  old_var_count = solver.next_var();
  return result;
}

// Pending units, subsumption and re-elimination run on each call, because new clauses may mention
// eliminated variables. New eliminations run only in every phase-th solve call: with a phase of 4,
// call 8 eliminates and call 9 stops before the loop.
bool DpllPreprocessor::boolean_preprocessing_loop() {
  if (solver.pending_theory_lemmas()) return true;
  if (!add_pending_shortend_clauses()) return false;
  occurs.clean_all();
  n_reeliminated = n_elimination_calls = n_eliminated_vars = 0;
  n_clauses_added = n_clauses_removed = n_half_checks = n_full_checks = 0;
  n_subsumed = n_strengthened = 0;
  if (!backward_subsumption_check() || !perform_reelimination()) return false;
  const int64_t phase = std::max(config->elimination_phase, 1);
  if (solver.stats.solve_calls % static_cast<uint64_t>(phase) != 0) return true;
  // Each round empties the heap and then queues the clauses of touched variables. The loop ends
  // when no clause is queued, that is when the last round left nothing new to try.
  for (;;) {
    if (!backward_subsumption_check()) return false;
    while (!elim_heap.empty()) {
      // Resolvents of the previous elimination are simplified before the next variable is chosen,
      // since that changes the counts the heap is ordered by.
      if (!backward_subsumption_check()) return false;
      const int32_t v = elim_heap.remove_min();
      // Heap entries are not withdrawn when a variable is frozen, assigned or blocked, so all
      // conditions are tested again here.
      if (v >= solver.next_var() || elim_index[v] != -1 || solver.value_var(v) != l_Undef ||
          frozen[v] != 0 || blocked[v] != 0 || is_pending_unit_clause(v)) {
        continue;
      }
      if (config->elimination_recent_vars_only && v < old_var_count) continue;
      if (!eliminate(v)) return false;
    }
    if (subsumption_queue.empty()) gather_touched_clauses();
    if (subsumption_queue.empty()) {
      solver.order_heap.filter(DpllSolver::VarFilter{&solver});
      return true;
    }
  }
}

// Builds the resolvent in out: the literals of the smaller clause that the larger one lacks, then
// the larger one without the pivot. {v, a, b} and {not v, a, e} give e, a, b. Returns DROPPED for
// a tautology, with out left incomplete, and IGNORED if a literal is true for good.
int DpllPreprocessor::merge(Clause* c1, Clause* c2, int32_t pivot, std::vector<Lit>& out) const {
  out.clear();
  Clause* small = c1->size() < c2->size() ? c1 : c2;
  Clause* large = small == c1 ? c2 : c1;
  for (uint32_t i = 0; i < small->size(); ++i) {
    const Lit x = (*small)[i];
    if (lit_var(x) == pivot) continue;
    bool has = false;
    for (uint32_t k = 0; k < large->size(); ++k) {
      if ((*large)[k] == lit_neg(x)) return DROPPED;
      has = has || (*large)[k] == x;
    }
    if (!has) out.push_back(x);
  }
  for (uint32_t k = 0; k < large->size(); ++k) {
    if (lit_var((*large)[k]) != pivot) out.push_back((*large)[k]);
  }
  for (Lit l : out) {
    if (solver.value(l) == l_True && holds_for_good(lit_var(l))) return IGNORED;
  }
  return ACTIVE;
}

bool DpllPreprocessor::test_merge(Clause* c1, Clause* c2, int32_t pivot, int64_t& size) const {
  Clause* small = c1->size() < c2->size() ? c1 : c2;
  Clause* large = small == c1 ? c2 : c1;
  // Counts what merge would produce without building it: the larger clause less its pivot, plus
  // each literal found in the smaller one alone. For {v, a, b} and {not v, a, e} that is 2 + 1 =
  // 3. A tautology gives false and leaves size meaningless.
  size = static_cast<int64_t>(large->size()) - 1;
  for (uint32_t i = 0; i < small->size(); ++i) {
    const Lit x = (*small)[i];
    if (lit_var(x) == pivot) continue;
    bool has = false;
    for (uint32_t k = 0; k < large->size(); ++k) {
      if ((*large)[k] == lit_neg(x)) return false;
      has = has || (*large)[k] == x;
    }
    if (!has) ++size;
  }
  return true;
}

using ListPairs =
    std::vector<std::pair<const std::vector<dpll::Clause*>*, const std::vector<dpll::Clause*>*>>;

// Checks that the resolvents stay within the bound, starting from count, which covers those made
// earlier. Tautologies cost nothing. With three positive and two negative clauses and a grow limit
// of 0, the bound is 5, so six real resolvents are refused and five pass. A clause_size_limit of 0
// means no limit on length.
bool DpllPreprocessor::test_pairs(int32_t v, const ListPairs& pairs, int64_t count,
                                  int64_t bound) const {
  for (const auto& [first, second] : pairs) {
    for (Clause* a : *first) {
      for (Clause* b : *second) {
        int64_t size = 0;
        if (!test_merge(a, b, v, size)) continue;
        if (++count > bound) return false;
        if (clause_size_limit != 0 && size > clause_size_limit) return false;
      }
    }
  }
  return true;
}

// A unit resolvent enters the problem like any other: were it only handed
// to the solver's pending units, the next elimination could take its
// variable without seeing it. Its assertion waits for the flush of the
// pending clauses, which also keeps its variable from being eliminated.
void DpllPreprocessor::add_resolvant(Clause* r) {
  if (r->size() == 1) set_state(r, ACTIVE);
  if (state_of(r) == IGNORED) {
    // A resolvent satisfied for good is parked under the newest point and looked at again when
    // that point is popped; it is neither attached nor counted.
    bt_lists.back().push_back(r);
    return;
  }
  add_clause_to_problem(r);
  add_to_occurence_and_update_following_clause_addition(r);
}

// Adds every resolvent that is no tautology and returns whether one of them has all its literals
// false. Walking the lists of v while adding clauses works because a resolvent does not contain v,
// so those lists do not grow.
bool DpllPreprocessor::make_resolvants(int32_t v, VariableEliminationStep* step,
                                       const ListPairs& pairs) {
  forget_firm_values();
  bool conflict = false;
  for (const auto& [first, second] : pairs) {
    for (Clause* a : *first) {
      for (Clause* b : *second) {
        const int code = merge(a, b, v, merge_buffer);
        if (code == DROPPED) continue;
        Clause* r = Clause_new(true, static_cast<int32_t>(solver.next_clause_id++),
                               merge_buffer.data(), merge_buffer.size(), false, false);
        set_state(r, static_cast<State>(code));
        // A resolvent holds only while both parents do, so it belongs to the newer of their
        // points.
        r->btpoint_var() = std::max(btvar_of(a), btvar_of(b));
        bool all_false = true;
        // An empty resolvent leaves all_false true and so counts as a conflict as well.
        for (Lit l : merge_buffer) all_false = all_false && solver.value(l) == l_False;
        conflict = conflict || all_false;
        add_resolvant(r);
        // The reference from creation went to the problem or a parking list, so the step needs one
        // of its own.
        r->retain();
        step->resolvants.push_back(r);
      }
    }
  }
  return conflict;
}

void DpllPreprocessor::save_occurrences(int32_t v, Lit l, std::vector<Clause*>& saved) {
  (void)v;
  std::vector<Clause*>& list = occurs.occs[l];
  for (Clause* c : list) {
    // A clause with both literals of the variable was moved already.
    if (state_of(c) != ACTIVE) {
      c->release();
      continue;
    }
    // Gives up the occurrence entry's reference; the one from the solver's clause list passes to
    // the saved list.
    make_active_clause_inactive(c, true);
    saved.push_back(c);
  }
  list.clear();
}

// Replaces the clauses of v by their resolvents and keeps the originals for models and for a later
// return. Returns false only for a contradiction; a variable too costly to eliminate is blocked
// and gives true.
bool DpllPreprocessor::eliminate(int32_t v) {
  ++n_elimination_calls;
  const Lit pos = mk_lit(v);
  const Lit neg = mk_lit(v, true);
  // A cheap refusal before any pair is tried: 21 clauses on each side would already mean 441
  // pairs.
  if (n_occ[pos] > 20 && n_occ[neg] > 20) {
    blocked[v] = 1;
    return true;
  }
  // Deleted entries must be gone first, as test_pairs and make_resolvants do not look at clause
  // states.
  occurs.clean(pos);
  occurs.clean(neg);
  const ListPairs pairs{{&occurs.occs[pos], &occurs.occs[neg]}};
  if (!test_pairs(v, pairs, 0, grow_limit + n_occ[pos] + n_occ[neg])) {
    blocked[v] = 1;
    return true;
  }
  ++n_eliminated_vars;
  auto* step = new VariableEliminationStep(this, v);
  elim_queue.push_back(step);
  reconstruction_stack.push_back(step);
  // Resolving comes before saving, because save_occurrences empties the lists the pairs point to.
  const bool conflict = make_resolvants(v, step, pairs);
  save_occurrences(v, neg, saved_neg[v]);
  save_occurrences(v, pos, saved_pos[v]);
  elim_index[v] = static_cast<int32_t>(elim_queue.size()) - 1;
  if (conflict) return false;
  solver.set_decision_var(v, false);
  return true;
}

bool DpllPreprocessor::perform_reelimination() {
  if (first_reappeared_var == -1) return true;
  // The solver's own units go in first, so that the walk sees the variables they assign.
  if (!solver.pending_units.empty()) solver.add_pending_units();
  n_reelimination_calls = n_not_reappeared = n_not_reeliminated = n_reeliminated = 0;
  bool conflict = false;
  size_t i = 0;
  // Resolvents of one step may bring back a variable whose step the walk
  // has passed already; such variables are walked again, and after a few
  // rounds restored for good, so that the walk ends.
  for (int pass = 0; first_reappeared_var != -1; ++pass) {
    // A clause an earlier pass moved out of the problem still stands in the
    // solver's clause list; were it brought back now, the list would hold it
    // twice on one reference.
    if (pass > 0) clean_solver_database();
    // The first variable may have been restored meanwhile; then the walk
    // starts at the front.
    const int32_t d = std::max(elim_index[first_reappeared_var], 0);
    // Cleared before the walk, so that any mark set during it asks for another pass.
    first_reappeared_var = last_reappeared_var = -1;
    solver.log(2) << "starting an elimination at step " << d << endlog;
    for (i = static_cast<size_t>(d); i < elim_queue.size(); ++i) {
      VariableEliminationStep* step = elim_queue[i];
      if (!step->active) continue;
      const int32_t w = step->var;
      // Besides the late passes, an assigned variable or one with a waiting unit is restored,
      // since a variable with a value must not be eliminated.
      const bool forced = pass >= 2 || solver.value_var(w) != l_Undef ||
                          is_pending_unit_clause(w) || !config->try_reelimination;
      bool flag = false;
      reeliminate(step, forced, flag);
      conflict = conflict || flag;
    }
  }
  solver.log(2) << "stopped @ elimination step " << i << " / " << elim_queue.size() << endlog;
  solver.log(2) << "rewrite trail size: " << elim_queue.size() << endlog;
  solver.log(2) << "reliminate calls made: " << n_reelimination_calls << endlog;
  solver.log(2) << "did not reappear: " << n_not_reappeared << endlog;
  solver.log(2) << "reeliminated: " << n_reeliminated << endlog;
  solver.log(2) << "not_reeliminated: " << n_not_reeliminated << endlog;
  solver.log(2) << "UNSAT: " << (conflict ? 1 : 0) << endlog;
  // The flush stands first so that it also runs after a conflict and leaves the pending queues
  // empty.
  if (!add_pending_shortend_clauses() || conflict) return false;
  if (Clause* confl = solver.propagate()) {
    confl->release();
    return false;
  }
  return backward_subsumption_check();
}

// Returns true if v stays eliminated and false if it was restored; a contradiction is reported
// through conflict, which is set but not cleared here. If v has new clauses, they are resolved
// with one another and with the saved ones, provided the bound allows it.
bool DpllPreprocessor::reeliminate(VariableEliminationStep* step, bool forced, bool& conflict) {
  const int32_t v = step->var;
  const Lit pos = mk_lit(v);
  const Lit neg = mk_lit(v, true);
  // A theory reads a frozen variable during the search, where an
  // eliminated one has no value: it is restored, never eliminated again.
  if (frozen[v] != 0) forced = true;
  if (n_occ[pos] == 0 && n_occ[neg] == 0 && !forced) {
    ++n_not_reappeared;
    return true;
  }
  ++n_reelimination_calls;
  occurs.clean(pos);
  occurs.clean(neg);
  // Pairs of two saved clauses are left out, because they were resolved before; their resolvents
  // enter the test as its starting count. With two saved and one new clause on each side, the new
  // pairs number 1 + 2 + 2 = 5.
  const ListPairs pairs{{&occurs.occs[pos], &occurs.occs[neg]},
                        {&saved_neg[v], &occurs.occs[pos]},
                        {&saved_pos[v], &occurs.occs[neg]}};
  const int64_t bound =
      grow_limit + static_cast<int64_t>(occurs.occs[pos].size() + occurs.occs[neg].size() +
                                        saved_pos[v].size() + saved_neg[v].size());
  if (!forced && test_pairs(v, pairs, static_cast<int64_t>(step->resolvants.size()), bound)) {
    if (make_resolvants(v, step, pairs)) conflict = true;
    ++n_reeliminated;
    save_occurrences(v, pos, saved_pos[v]);
    save_occurrences(v, neg, saved_neg[v]);
    if (!solver.pending_units.empty()) solver.add_pending_units();
    return true;
  }
  // Must come before the clauses return: adding a clause with a variable that still has a step
  // would mark it as reappeared.
  elim_index[v] = -1;
  if (return_saved_clauses(v)) conflict = true;
  step->active = false;
  solver.set_decision_var(v, true);
  // The saved clauses imply each resolvent as it was made, so those go; one
  // shortened since is no longer implied by them alone (it may have
  // subsumed the very clause that shortened it) and stays in the problem.
  for (Clause* r : step->resolvants) {
    if (state_of(r) == ACTIVE && !is_locked(r) && !strengthened(r)) {
      make_active_clause_dropped(r, false);
    }
    r->release();
  }
  step->resolvants.clear();
  // Keeps v from being eliminated again straight away; the removal of one of its clauses lifts
  // this.
  blocked[v] = 1;
  heap_touch(v);
  ++n_not_reeliminated;
  return false;
}

// Brings back a single variable outside the regular walk. Returns false on a contradiction, and
// true at once if the variable is not eliminated.
bool DpllPreprocessor::restore(int32_t v) {
  if (elim_index[v] == -1) return true;
  bool conflict = false;
  reeliminate(elim_queue[elim_index[v]], true, conflict);
  if (!add_pending_shortend_clauses() || conflict) return false;
  Clause* confl = solver.propagate();
  if (confl == nullptr) return true;
  confl->release();
  return false;
}

// Puts the saved clauses of v through a fresh check, since the assignment may have changed while
// they were away. Returns whether one of them is false in every literal.
bool DpllPreprocessor::return_saved_clauses(int32_t v) {
  forget_firm_values();
  bool conflict = false;
  for (auto* list : {&saved_neg[v], &saved_pos[v]}) {
    for (Clause* c : *list) {
      int32_t lvl = 0;
      Lit unit = lit_Undef;
      const int code = check_satsified(c, lvl, unit);
      if (code == DROPPED) {
        make_inactive_clause_dropped(c);
      } else if (code == IGNORED) {
        make_inactive_clause_ignored(c, lvl);
      } else {
        // An inactive clause is detached, so it is locked only by a stale
        // reason; back in the problem it is harmless either way.
        conflict = make_inactive_clause_active(c) || conflict;
      }
    }
    // Nothing is released here: each branch above has either given up the saved reference or
    // passed it on.
    list->clear();
  }
  return conflict;
}

// Restores the eliminated variables that occur in the conflict clause and tries to keep the others
// eliminated. Steps that survive move to the front of the queue in their old order, so their
// elim_index has to be renumbered.
void DpllPreprocessor::refine_formula_on_conflict(Clause* conflict) {
  std::vector<VariableEliminationStep*> kept;
  std::vector<VariableEliminationStep*> rest;
  for (VariableEliminationStep* step : elim_queue) {
    if (!step->active) {
      rest.push_back(step);
      continue;
    }
    bool flag = false;
    if (reeliminate(step, conflict->contains_var(step->var), flag)) {
      kept.push_back(step);
    } else {
      rest.push_back(step);
    }
  }
  elim_queue = kept;
  elim_queue.insert(elim_queue.end(), rest.begin(), rest.end());
  for (size_t i = 0; i < kept.size(); ++i) elim_index[kept[i]->var] = static_cast<int32_t>(i);
}

// ---------------------------------------------------------------------------
// Models

void DpllPreprocessor::extend_model() {
  // Runs from the newest step to the oldest. The saved clauses of an early step may mention
  // variables eliminated later, whose values must be known before the early variable is chosen.
  for (auto it = reconstruction_stack.rbegin(); it != reconstruction_stack.rend(); ++it) {
    if ((*it)->active) (*it)->extend_model_based_on_this_rewrite();
  }
}

void DpllPreprocessor::extend_model_with_assignment(Lit l) {
  solver.model[lit_var(l)] = lit_sign(l) ? l_False : l_True;
}

namespace {

bool model_satisfies(const DpllSolver& s, const dpll::Clause* c) {
  const std::vector<lbool>& model = s.model_values();
  for (uint32_t i = 0; i < c->size(); ++i) {
    const dpll::Lit l = (*c)[i];
    const int32_t v = lit_var(l);
    // Unassigned variables and those beyond the model do not satisfy anything. The lowest bit of a
    // literal is its sign and flips the value: literal 7 is variable 3 negated and is true when
    // model[3] is false.
    if (static_cast<size_t>(v) < model.size() && model[v] != l_Undef &&
        (model[v] ^ (l & 1)) == l_True) {
      return true;
    }
  }
  return false;
}

}  // namespace

void DpllPreprocessor::VariableEliminationStep::extend_model_based_on_this_rewrite() {
  // The variable's own value is the one being chosen: a clause must be
  // satisfied by the other literals to count as satisfied.
  owner->solver.model[var] = l_Undef;
  const std::vector<Clause*>& neg = owner->saved_neg[var];
  const std::vector<Clause*>& pos = owner->saved_pos[var];
  // Checking the shorter side is enough. If one of its clauses needs v, v gets that side's sign;
  // the resolvents, which the model satisfies, then ensure that the other side holds without v. If
  // none needs it, v takes the opposite sign, which satisfies the whole other side. With both
  // lists empty, v becomes false.
  const bool use_neg = neg.size() < pos.size();
  const std::vector<Clause*>& list = use_neg ? neg : pos;
  for (Clause* c : list) {
    const bool sat = model_satisfies(owner->solver, c);
    owner->solver.log(3) << "Checking: " << *c << " satisfied:" << (sat ? 1 : 0) << " .." << endlog;
    if (!sat) {
      owner->extend_model_with_assignment(mk_lit(var, use_neg));
      return;
    }
  }
  owner->extend_model_with_assignment(mk_lit(var, !use_neg));
}

// A consistency check on a model: a false resolvent means that no value of the eliminated variable
// can satisfy all its saved clauses.
bool DpllPreprocessor::VariableEliminationStep::resolvants_satisfied() const {
  for (Clause* c : resolvants) {
    if (!model_satisfies(owner->solver, c)) {
      owner->solver.log(2) << "Error: Resolvant " << *c << " was not satisfied by original model .."
                           << endlog;
      return false;
    }
  }
  return true;
}

// The counterpart for a finished model: it makes sense after this step has chosen a value for var,
// since the saved clauses contain that variable.
bool DpllPreprocessor::VariableEliminationStep::saved_clause_satisfied() const {
  for (const auto* list : {&owner->saved_neg[var], &owner->saved_pos[var]}) {
    for (Clause* c : *list) {
      if (!model_satisfies(owner->solver, c)) {
        owner->solver.log(2) << "Error: " << *c << " is not satisfied !!" << endlog;
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Variables and backtrack points

void DpllPreprocessor::new_var() {
  // The solver must already have counted the new variable. Each per-variable array grows by one
  // and each per-literal array by two: for v = 4 there are 10 occurrence lists. heap_touch comes
  // last because it reads these entries.
  const int32_t v = solver.next_var() - 1;
  frozen.push_back(0);
  blocked.push_back(0);
  touched.push_back(0);
  occurs.occs.resize(2 * static_cast<size_t>(v) + 2);
  occurs.dirty.resize(2 * static_cast<size_t>(v) + 2, 0);
  n_occ.push_back(0);
  n_occ.push_back(0);
  saved_neg.emplace_back();
  saved_pos.emplace_back();
  elim_index.push_back(-1);
  heap_touch(v);
}

// Undoes new_var for the highest variable while the solver still counts it. The saved lists are
// discarded without releasing entries, so their clauses must have been let go before.
void DpllPreprocessor::pop_var() {
  const int32_t v = solver.next_var() - 1;
  n_occ.resize(n_occ.size() - 2);
  for (int k = 0; k < 2; ++k) {
    occurs.clean_all();
    occurs.occs.pop_back();
    occurs.dirty.pop_back();
  }
  if (elim_heap.in_heap(v)) elim_heap.remove(v);
  frozen.pop_back();
  touched.pop_back();
  blocked.pop_back();
  // The step is only switched off; elim_queue and reconstruction_stack keep the pointer until they
  // are flushed.
  if (elim_index.back() != -1) elim_queue[elim_index.back()]->active = false;
  elim_index.pop_back();
  saved_neg.pop_back();
  saved_pos.pop_back();
  old_var_count = v;
}

void DpllPreprocessor::push_backtrack_point() {
  bt_lists.emplace_back();
}

// Must run while the point is still the last in btpoint_lits. Clauses that depend on it are taken
// out of every list first; only then are the clauses parked under it looked at, since some of them
// return to the occurrence lists.
void DpllPreprocessor::pop_backtrack_point() {
  const int32_t a = lit_var(solver.btpoint_lits.back());
  auto mine = [&](Clause* c) { return belongs_to(c, a); };
  for (auto* list : {&pending_units, &pending_shortened}) {
    std::erase_if(*list, [&](Clause* c) {
      if (!mine(c)) return false;
      c->release();
      return true;
    });
  }
  auto drop_mine = [&](std::vector<Clause*>& list, bool inactive_too) {
    size_t j = 0;
    for (Clause* c : list) {
      if (mine(c) || (inactive_too && occurs_deleted(c))) {
        c->release();
      } else {
        list[j++] = c;
      }
    }
    list.resize(j);
  };
  drop_mine(subsumption_queue, false);
  for (auto& list : occurs.occs) drop_mine(list, true);
  // All lists have just been stripped of deleted entries, so no dirty mark is needed any more.
  std::fill(occurs.dirty.begin(), occurs.dirty.end(), 0);
  occurs.dirties.clear();
  for (VariableEliminationStep* step : elim_queue) drop_mine(step->resolvants, false);
  for (auto& list : saved_neg) drop_mine(list, false);
  for (auto& list : saved_pos) drop_mine(list, false);
  update_ignored_clauses_following_a_pop(a);
  // The next mark_satisfied_clauses_as_dropped has to look at the whole trail again, including for
  // clauses that just came back.
  trail_scan_pos = 0;
}

// Each clause parked under the popped point is released if it belongs to that point, or checked
// again without it. It then returns to the problem, is dropped, or moves to the list of the next
// older point if it is still satisfied for a while.
void DpllPreprocessor::update_ignored_clauses_following_a_pop(int32_t a) {
  forget_firm_values();
  std::vector<Clause*> parked;
  parked.swap(bt_lists.back());
  std::vector<Clause*> passed;
  for (Clause* c : parked) {
    if (belongs_to(c, a)) {
      // A locked clause is still watched, unlike an ignored one, so it must be detached before its
      // reference goes.
      if (state_of(c) == LOCKED && c->size() >= 2) solver.detach_clause(c);
      c->release();
      continue;
    }
    int32_t lvl = 0;
    Lit unit = lit_Undef;
    const int code = check_satsified(c, lvl, unit);
    if (state_of(c) == IGNORED) {
      if (code == DROPPED) {
        make_ignored_clause_dropped(c);
      } else if (code == ACTIVE) {
        make_ignored_clause_active(c);
      } else {
        passed.push_back(c);
      }
      continue;
    }
    // Locked.
    if (code != ACTIVE) {
      passed.push_back(c);
    } else if (unit != -2) {
      // The clause implies its last open literal again, so it becomes that literal's reason and
      // stays parked as locked.
      solver.unchecked_enqueue(unit, c);
      passed.push_back(c);
    } else {
      make_locked_clause_active(c);
    }
  }
  // The popped point's list goes first, so that back() is the list below it. List 0 from the
  // constructor means there is one even after the last point.
  bt_lists.pop_back();
  bt_lists.back().insert(bt_lists.back().end(), passed.begin(), passed.end());
}

// Closes the gaps left by restored variables and renumbers elim_index to match. Inactive steps are
// not deleted here, because reconstruction_stack owns them.
void DpllPreprocessor::flush_elimination_queue() {
  size_t j = 0;
  for (VariableEliminationStep* step : elim_queue) {
    if (!step->active) continue;
    elim_index[step->var] = static_cast<int32_t>(j);
    elim_queue[j++] = step;
  }
  elim_queue.resize(j);
}

void DpllPreprocessor::flush_model_reconstruction_stack() {
  // The queue has to let go of inactive steps before they are deleted below, or it would keep
  // dangling pointers.
  flush_elimination_queue();
  size_t j = 0;
  for (RewriteStep* step : reconstruction_stack) {
    if (step->active) {
      reconstruction_stack[j++] = step;
    } else {
      delete step;
    }
  }
  reconstruction_stack.resize(j);
}

// ---------------------------------------------------------------------------
// Statistics and consistency checks

int32_t DpllPreprocessor::num_eliminated_vars() const {
  int32_t n = 0;
  for (int32_t i : elim_index) n += i != -1 ? 1 : 0;
  return n;
}

void DpllPreprocessor::reset_elimination_stats() {
  n_reeliminated = n_elimination_calls = n_eliminated_vars = 0;
  n_clauses_added = n_clauses_removed = n_strengthened = n_subsumed = 0;
  n_full_checks = n_half_checks = 0;
}

void DpllPreprocessor::print_stats(double elapsed, bool unsat) {
  solver.log(2) << "number of calls to the elimination method: " << n_elimination_calls << endlog;
  solver.log(2) << "number of eliminated vars: " << n_eliminated_vars << endlog;
  solver.log(2) << "subsumption calls: " << n_full_checks + n_half_checks << " (" << n_half_checks
                << " half, " << n_full_checks << " full)" << endlog;
  solver.log(2) << "number of subsumptions: " << n_subsumed << endlog;
  solver.log(2) << "strengthened clauses: " << n_strengthened << endlog;
  solver.log(2) << "clauses added: " << n_clauses_added << endlog;
  solver.log(2) << "clauses removed: " << n_clauses_removed << endlog;
  // Formatted apart: the log stream is shared and must keep its own form.
  std::ostringstream seconds;
  seconds << std::fixed << std::setprecision(3) << elapsed;
  solver.log(2) << "elapsed time: " << seconds.str() << " s" << endlog;
  solver.log(2) << "result: " << solver.order_heap.size() << " vars, " << solver.clauses_.size()
                << " clauses" << endlog;
  if (unsat) solver.log(2) << "simplification resulted in UNSAT classification" << endlog;
}

bool DpllPreprocessor::watches_correct() {
  auto watched = [&](Lit l, Clause* c) {
    // A clause is filed under the negation of the literal it watches, since it must be visited
    // when that literal becomes false.
    for (const auto& w : solver.watches_of(lit_neg(l))) {
      if (w.clause() == c) return true;
    }
    return false;
  };
  for (Clause* c : solver.clauses_) {
    // Locked clauses are included because they stay attached although they have left the active
    // state.
    const bool live = !c->is_extended() || state_of(c) == ACTIVE || state_of(c) == LOCKED;
    if (!live || c->size() == 1) continue;
    if (!watched((*c)[0], c)) {
      solver.log(2) << "A-Error: " << *c << " watches are corrupt .." << endlog;
      return false;
    }
    if (!watched((*c)[1], c)) {
      solver.log(2) << "B-Error: " << *c << " watches are corrupt .." << endlog;
      return false;
    }
  }
  return true;
}

// True for an active clause that should have propagated but has not: one literal open, all others
// false. A single true literal makes it satisfied and so not pending.
bool DpllPreprocessor::is_pending(Clause* c) const {
  if (state_of(c) != ACTIVE || c->size() == 0) return false;
  uint32_t n_undef = 0;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const lbool v = solver.value((*c)[i]);
    if (v == l_Undef) {
      ++n_undef;
    } else if (v != l_False) {
      return false;
    }
  }
  return n_undef == 1;
}

// Unlike is_pending, this wants the remaining literal to be true already; any open literal or a
// second true one gives false.
bool DpllPreprocessor::is_unit(Clause* c) const {
  uint32_t n_true = 0;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const lbool v = solver.value((*c)[i]);
    if (v == l_True) {
      ++n_true;
    } else if (v != l_False) {
      return false;
    }
  }
  return n_true == 1;
}

// Checks that propagation is complete: a pending clause in the solver's list means that an implied
// literal was not assigned.
bool DpllPreprocessor::no_outstanding_units() {
  for (Clause* c : solver.clauses_) {
    if (is_pending(c)) {
      solver.log(2) << "A-Error: " << *c << " is pending .." << endlog;
      return false;
    }
  }
  return true;
}

}  // namespace brox
