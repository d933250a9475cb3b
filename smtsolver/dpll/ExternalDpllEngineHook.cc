// The DPLL(T) core over an external SAT engine: the engine searches, the
// hook mirrors its trail for the theories and answers its callbacks.
#include "smtsolver/dpll/ExternalDpllEngineHook.h"

#include <algorithm>

#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Logger.h"

namespace brox {

using dpll::from_external;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::mk_lit;
using dpll::outlit;
using dpll::outlits;
using dpll::to_external;

namespace {

// Wraps engine-side literals for the log; a closing 0 in the vector is printed too.
struct outext {
  const std::vector<int32_t>& lits;
};

std::ostream& operator<<(std::ostream& out, const outext& e) {
  for (size_t i = 0; i < e.lits.size(); ++i) out << (i == 0 ? "" : " ") << e.lits[i];
  return out;
}

}  // namespace

// --- the callback sink -----------------------------------------------------

namespace dpll {

int DpllCallbackEvents::no_conflict_ater_bcp(std::vector<int32_t>& out) {
  return hook->no_conflict_after_bcp(out);
}
int DpllCallbackEvents::model_found(std::vector<int32_t>& out) {
  return hook->model_found(out);
}
void DpllCallbackEvents::inform_hook_of_assignment(int32_t lit) {
  hook->inform_hook_of_assignment(lit);
}
void DpllCallbackEvents::inform_hook_of_new_level() {
  hook->inform_hook_of_new_level();
}
// Goes to the delaying variant, not to cancel_until, because the engine may backtrack while a
// callback of the hook is still running.
void DpllCallbackEvents::inform_hook_of_backtrack(int32_t level) {
  hook->call_back_safe_cancel_until(level);
}
bool DpllCallbackEvents::ask_hook_for_theory_reason(int32_t lit, std::vector<int32_t>& out) {
  return hook->ask_hook_for_theory_reason(lit, out);
}

}  // namespace dpll

// --- construction ----------------------------------------------------------

ExternalDpllEngineHook::ExternalDpllEngineHook(Configuration::Dpll* cfg, TermManager* mgr)
    : DpllSolver(cfg, mgr) {
  if (cfg->config->proof_generation) {
    throw Exception("proof generation is not compatible with external SAT solvers");
  }
  // Choice: the engine owns the clauses, so neither SAT-level preprocessing
  // nor the ghost filter (which needs the clause records) has anything to
  // work on; keeping the filter would hide every literal from the theories.
  delete preprocessor;
  preprocessor = nullptr;
  delete ghost_filter;
  ghost_filter = nullptr;
}

ExternalDpllEngineHook::~ExternalDpllEngineHook() = default;

// Must come before the first variable, clause or solve call: these reach the engine through
// the_engine(), which throws while the pointer is null. The argument itself is dereferenced at
// once, so it must not be null.
void ExternalDpllEngineHook::set_dpll_engine_interface(dpll::ExternalDpllInterface* e) {
  engine = e;
  engine->set_callback_sink(&sink);
}

dpll::ExternalDpllInterface& ExternalDpllEngineHook::the_engine() const {
  if (engine == nullptr) throw Exception("no external SAT solver set");
  return *engine;
}

// add_clause_inplace relies on this order and looks only at the first two places to tell whether a
// clause is unit and at which level it became so.
bool ExternalDpllEngineHook::ClauseLitLess::operator()(Lit x, Lit y) const {
  const lbool vx = hook->value(x);
  const lbool vy = hook->value(y);
  // Undefined (2) before false (1) before true (0).
  const int rx = (vx & 2) != 0 ? 2 : vx;
  // An undefined value may carry the sign in bit 0 (2 or 3), so both are folded to rank 2;
  // otherwise unassigned literals would be ordered by sign first.
  const int ry = (vy & 2) != 0 ? 2 : vy;
  if (rx != ry) return rx > ry;
  const int64_t px = hook->trail_pos[lit_var(x)];
  const int64_t py = hook->trail_pos[lit_var(y)];
  if (px != py) return px > py;
  return x < y;
}

// --- leaving a callback ----------------------------------------------------

void ExternalDpllEngineHook::leave_callback() {
  in_callback = false;
  if (pending_backtrack >= 0) {
    cancel_until(pending_backtrack);
    for (Lit l : deferred_assignments) light_unchecked_enqueue(l);
  }
  deferred_assignments.clear();
  pending_backtrack = -1;
  new_var_in_callback = false;
}

// Gives up only the reference held by the learnt list, and only if the clause is its newest entry.
// A caller with a reference of its own still has to release that, as write_theory_conflict does.
void ExternalDpllEngineHook::forget_theory_clause(Clause* c) {
  // The conflict and reason clauses the base stores among the learnt ones
  // live in the engine now.
  if (c->size() >= 2 && !learnts_.empty() && learnts_.back() == c) {
    learnts_.pop_back();
    detach_clause(c);
    c->release();
  }
}

void ExternalDpllEngineHook::write_theory_conflict(std::vector<int32_t>& out) {
  Clause* c = get_theory_conflict();
  // The literals are copied before the references go, since the last release frees the record.
  // Literals 2 and 5 are written as 2 -3 0.
  for (uint32_t i = 0; i < c->size(); ++i) out.push_back(to_external((*c)[i]));
  out.push_back(0);
  forget_theory_clause(c);
  c->release();
  log(3) << "T-Conflict: " << outext{out} << " .." << endlog;
}

// On false the callback is still open, and the caller must leave it on its own path.
bool ExternalDpllEngineHook::leave_with_conflict(std::vector<int32_t>& out) {
  if (theory_manager == nullptr || !theory_manager->conflict()) return false;
  write_theory_conflict(out);
  leave_callback();
  return true;
}

// --- the engine's callbacks ------------------------------------------------

int ExternalDpllEngineHook::no_conflict_after_bcp(std::vector<int32_t>& out) {
  log(4) << "BCP sucessfull .." << endlog;
  enter_callback();
  check_theory(true);
  // A backtrack requested during the check makes the mirror outdated, so it is applied and the
  // engine propagates again before any conflict, lemma or implication is looked at.
  if (pending_backtrack >= 0) {
    leave_callback();
    log(4) << "Early case splits .." << endlog;
    return 1;
  }
  if (leave_with_conflict(out)) return 0;
  // Both steps run before the test, so a new lemma does not keep the implications from going down
  // in the same callback. add_theory_lemmas answers 0 when it added something.
  const bool lemmas = add_theory_lemmas() == 0;
  const bool implied = enqueue_theory_implications();
  if (lemmas || implied) {
    log(4) << "Late case splits .." << endlog;
    leave_callback();
    return 1;
  }
  leave_callback();
  log(4) << "OK .." << endlog;
  return 2;
}

int ExternalDpllEngineHook::model_found(std::vector<int32_t>& out) {
  log(3) << "Worker finds model .." << endlog;
  enter_callback();
  // The argument is false here and true after propagation: this check is made on a candidate model
  // of the engine, not on a partial assignment.
  check_theory(false);
  if (pending_backtrack >= 0) {
    leave_callback();
    return 1;
  }
  if (theory_manager != nullptr) {
    if (leave_with_conflict(out)) return 0;
    // The model in hand has no value for a variable made during this callback, so the search must
    // go on. The flag is read before leave_callback, which clears it.
    if (theory_model_backtrack_level() >= 0 || new_var_in_callback) {
      leave_callback();
      return 1;
    }
    // Checks again, so that a conflict arising after the first check is reported before the model
    // can be accepted.
    check_theory(false);
    if (leave_with_conflict(out)) return 0;
  }
  const bool lemmas = add_theory_lemmas() == 0;
  const bool implied = enqueue_theory_implications();
  // The model is accepted only if the theories had nothing to add; a lemma or an implication sends
  // the engine on with answer 1.
  if (!lemmas && !implied) {
    dump_bool_model();
    leave_callback();
    return 2;
  }
  leave_callback();
  return 1;
}

void ExternalDpllEngineHook::inform_hook_of_assignment(int32_t ext) {
  const Lit l = from_external(ext);
  log(4) << "hook being told about assignment " << ext << " ==> " << outlit(l) << endlog;
  // While a backtrack is pending the mirror still stands at the old, higher level, so the literal
  // waits for leave_callback. The external literal -3 arrives here as literal 5, variable 2
  // negated.
  if (pending_backtrack >= 0) {
    deferred_assignments.push_back(l);
  } else {
    light_unchecked_enqueue(l);
  }
}

void ExternalDpllEngineHook::light_unchecked_enqueue(Lit l) {
  log(4) << "Assigning " << outlit(l) << " .." << endlog;
  const int32_t v = lit_var(l);
  // Choice: a literal reported twice keeps its first assignment; the mirror
  // never holds a variable twice on its trail.
  if (value_var(v) != l_Undef) return;
  assigns[v] = lit_sign(l) ? l_False : l_True;
  level[v] = decision_level();
  // The position is the trail size before the push, so the first literal gets 0 and
  // trail[trail_pos[v]] is the literal of v.
  trail_pos[v] = static_cast<int64_t>(trail.size());
  trail.push_back(l);
}

void ExternalDpllEngineHook::call_back_safe_cancel_until(int32_t lvl) {
  log(3) << "Recieved a safe_cancel_unit request to: " << lvl
         << " level_to_go_back_to_:" << pending_backtrack << " d:" << decision_level() << " .."
         << endlog;
  // Outside a callback no theory work is in progress and the mirror can be cut at once.
  if (!in_callback) {
    cancel_until(lvl);
    return;
  }
  // The lowest requested level wins. With 3 pending, a request for 4 changes nothing, while a
  // request for 1 replaces it and drops the deferred literals, which were meant for level 3 and
  // would not survive the deeper backtrack.
  if (pending_backtrack >= 0 && pending_backtrack <= lvl) return;
  deferred_assignments.clear();
  pending_backtrack = lvl;
}

bool ExternalDpllEngineHook::ask_hook_for_theory_reason(int32_t ext, std::vector<int32_t>& out) {
  const Lit l = from_external(ext);
  log(3) << "Asking for the reaons for " << outlit(l) << " <== " << ext << " .." << endlog;
  Clause* c = get_theory_reason(l, true);
  if (c == nullptr) throw Exception("no theory reason for an implied literal");
  // The implied literal goes first and is skipped in the loop, so it appears once wherever it
  // stands in the clause.
  out.push_back(ext);
  for (uint32_t i = 0; i < c->size(); ++i) {
    if ((*c)[i] != l) out.push_back(to_external((*c)[i]));
  }
  out.push_back(0);
  // Comes after the copying, because it may free the record.
  forget_theory_clause(c);
  log(3) << "hook explained " << ext << " ==> " << outext{out} << " .." << endlog;
  return true;
}

// --- the mirror trail ------------------------------------------------------

void ExternalDpllEngineHook::cancel_until(int32_t target) {
  log(4) << "canceling until " << target << " .." << endlog;
  // The theories go back first, while the mirror still holds the assignments being undone.
  cancel_theory_until(target);
  if (target < decision_level()) {
    // trail_lim[target] is the trail size at which level target + 1 was opened. With limits 2 and
    // 5, seven literals and target 1, positions 6 and 5 are undone, and five literals and one
    // limit remain.
    const int64_t stop = trail_lim[target];
    for (int64_t c = static_cast<int64_t>(trail.size()) - 1; c >= stop; --c) {
      const int32_t v = lit_var(trail[c]);
      assigns[v] = l_Undef;
      trail_pos[v] = -1;
    }
    trail.resize(static_cast<size_t>(stop));
    trail_lim.resize(static_cast<size_t>(target));
  }
  restore_deferred_heap_vars();
}

// --- clauses, variables, implications, lemmas --------------------------

DpllSolver::Clause* ExternalDpllEngineHook::add_clause_inplace(LitVec& lits, bool,
                                                               bool tell_ghost) {
  log(4) << "adding clause: " << outlits(lits) << endlog;
  // Ties the clause to the innermost backtrack point: run_solve assumes the point's literal true,
  // so its negation adds nothing while the point is open, and popping removes the clause by this
  // variable. The caller's vector is extended and reordered.
  if (!btpoint_lits.empty()) lits.push_back(lit_neg(btpoint_lits.back()));
  std::sort(lits.begin(), lits.end(), ClauseLitLess{this});
  ext_buffer.clear();
  // Starts true, so an empty clause counts as false.
  bool all_false = true;
  for (Lit l : lits) {
    ext_buffer.push_back(to_external(l));
    all_false = all_false && value(l) == l_False;
  }
  ext_buffer.push_back(0);
  bool unit = !lits.empty() && value(lits[0]) == l_Undef;
  for (size_t i = 1; i < lits.size() && unit; ++i) unit = value(lits[i]) == l_False;
  // After the sort the second literal is the latest assigned of the false ones and has the highest
  // level among them. If that is 3 while the hook is at 5, the clause already forces its first
  // literal at level 3.
  const bool asserting_below =
      unit && lits.size() >= 2 && level[lit_var(lits[1])] < decision_level();
  dpll::ExternalDpllInterface& e = the_engine();
  if (in_callback && (all_false || lits.size() == 1 || asserting_below)) e.fiver_reset();
  e.add_clause(ext_buffer.data(), tell_ghost, in_callback);
  // There is no clause record to hand back, so the result is null even on success.
  return nullptr;
}

int32_t ExternalDpllEngineHook::new_var() {
  // Fetched first, so that a missing engine throws before the base has made a variable. The
  // engine's own number is ignored: both sides must count in step, since v + 1 is used everywhere
  // without a lookup.
  dpll::ExternalDpllInterface& e = the_engine();
  const int32_t v = DpllSolver::new_var();
  e.new_var(true, true);
  e.set_frozen(v + 1, true);
  // The entry's index must equal v, so each variable has to be added here exactly once.
  frozen_bits.push_back(true);
  if (in_callback) new_var_in_callback = true;
  return v;
}

void ExternalDpllEngineHook::set_frozen(int32_t var, bool frozen) {
  if (frozen_bits[var] == frozen) return;
  frozen_bits[var] = frozen;
  the_engine().set_frozen(var + 1, frozen);
}

void ExternalDpllEngineHook::remove_clauses_containing(int32_t var) {
  log(4) << "removing clauses containing: " << var << " ==> " << var + 1 << endlog;
  the_engine().remove_clauses_containing(var + 1);
}

bool ExternalDpllEngineHook::enqueue_theory_implications() {
  // The literals of the open backtrack points are the first assumptions of a solve; below that
  // many decision levels nothing is passed down.
  if (theory_manager == nullptr || decision_level() < num_backtrack_points()) return false;
  bool any = false;
  for (Lit l = theory_manager->get_next_implied(); l != lit_Undef;
       l = theory_manager->get_next_implied()) {
    // The reason may be null, which counts as a lazy propagation; the engine can ask for it later
    // through ask_hook_for_theory_reason. The mirror trail is not written here.
    Clause* r = get_theory_reason(l, false);
    if (r != nullptr) forget_theory_clause(r);
    log(4) << "Passing down assigment l:" << outlit(l) << " ==> " << to_external(l) << " .."
           << endlog;
    the_engine().enqueue_assignment(to_external(l));
    ++stats.theory_propagations;
    if (r == nullptr) ++lazy_theory_propagations;
    any = true;
  }
  return any;
}

int ExternalDpllEngineHook::add_theory_lemmas() {
  if (theory_manager == nullptr && allsat_hook == nullptr) return 2;
  bool any = false;
  LitVec lits;
  while (pending_theory_lemmas()) {
    lits.clear();
    bool first = true;
    bool second = true;
    next_theory_lemma(lits, first, second);
    const Lit guard = btpoint_guard(lits.data(), lits.size());
    if (guard != lit_Undef) lits.push_back(lit_neg(guard));
    add_clause_inplace(lits, true, true);
    any = true;
  }
  raise_learnt_limit_to_floor();
  return any ? 0 : 2;
}

// --- solving and models ----------------------------------------------------

bool ExternalDpllEngineHook::run_solve(const LitVec& assumptions) {
  ++stats.solve_calls;
  model.clear();
  final_conflict.clear();
  engine_final_conflict.clear();
  ext_buffer.clear();
  for (Lit l : btpoint_lits) ext_buffer.push_back(to_external(l));
  for (Lit l : assumptions) ext_buffer.push_back(to_external(l));
  ext_buffer.push_back(0);
  // A copy is needed because lemmas added during the search go through add_clause_inplace, which
  // overwrites ext_buffer while the engine may still be reading the assumptions.
  const std::vector<int32_t> given = ext_buffer;
  const bool sat = the_engine().solve(given.data(), engine_final_conflict);
  // The search is over when the engine returns: nothing above level 0 may
  // stay with the theories, even if the engine did not report its last
  // backtrack.
  cancel_until(0);
  solved = true;
  if (sat) {
    build_model();
    return true;
  }
  for (int32_t ext : engine_final_conflict) {
    if (ext == 0) break;
    const Lit l = from_external(ext);
    // Backtrack-point literals are the hook's own assumptions and are kept out of the conflict the
    // caller sees.
    if (!btpoint_vars.contains(lit_var(l))) final_conflict.push_back(l);
  }
  return false;
}

bool ExternalDpllEngineHook::solve() {
  return run_solve(LitVec());
}

bool ExternalDpllEngineHook::solve(const LitVec& assumptions) {
  std::vector<std::pair<int32_t, bool>> before;
  for (Lit a : assumptions) {
    const int32_t v = lit_var(a);
    // The old flag is saved before freezing. A variable listed twice may be saved as false, then
    // true; restoring in reverse order ends with the false it had at first. The destructor does
    // this even if the search throws.
    before.emplace_back(v, frozen_bits[v]);
    set_frozen(v, true);
  }
  struct Refreeze {
    ExternalDpllEngineHook* hook;
    std::vector<std::pair<int32_t, bool>>& saved;
    ~Refreeze() {
      for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        hook->set_frozen(it->first, it->second);
    }
  } refreeze{this, before};
  return run_solve(assumptions);
}

void ExternalDpllEngineHook::build_model() {
  dpll::ExternalDpllInterface& e = the_engine();
  model.assign(static_cast<size_t>(next_var()), l_Undef);
  for (int32_t v = 0; v < next_var(); ++v) {
    const int r = e.model_value(v + 1);
    model[v] = r == 1 ? l_True : r == -1 ? l_False : l_Undef;
  }
}

// --- backtrack points ------------------------------------------------------

int32_t ExternalDpllEngineHook::push_backtrack_point() {
  solved = false;
  const int32_t v = new_var();
  // For variable 7 the assumption is literal 14, external 8, and clauses added under the point
  // carry -8.
  btpoint_lits.push_back(mk_lit(v));
  btpoint_vars.insert(v);
  push_theory_point();
  return v;
}

// Needs an open point, as back() is taken without a test.
int32_t ExternalDpllEngineHook::pop_backtrack_point() {
  dpll::ExternalDpllInterface& e = the_engine();
  e.fiver_reset();
  const int32_t v = lit_var(btpoint_lits.back());
  remove_clauses_containing(v);
  // The variables stay, in the hook and in the engine; only their atoms go.
  for (int32_t x = next_var() - 1; x >= v; --x) {
    const Term_* atom = proxy_term(x);
    if (atom == nullptr) continue;
    retract_theory_atom(atom, x);
    unproxy(x);
  }
  btpoint_vars.erase(v);
  btpoint_lits.pop_back();
  pop_theory_point();
  solved = false;
  return v;
}

}  // namespace brox
