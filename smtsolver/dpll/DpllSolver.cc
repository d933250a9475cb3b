// Construction, the clause database and unit propagation.
#include "smtsolver/dpll/DpllSolver.h"

#include <algorithm>

#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/Sort.h"

namespace brox {

using dpll::Clause_new;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::outlits;

// The order heap compares through a pointer to the activity vector itself and not to its elements,
// so it stays valid when new_var makes the vector grow.
DpllSolver::DpllSolver(Configuration::Dpll* cfg, TermManager* mgr)
    : config(cfg), term_manager(mgr), order_heap(VarOrderLt{&activity}) {
  // Refused before anything is allocated: a throwing constructor runs no
  // destructor.
  if (config->preprocessor.mode != 0 && config->config->proof_generation)
    throw Exception("proof generation is not compatible with SAT-level preprocessing");
  restart_strategy = config->restart_strategy;
  random_state = static_cast<uint64_t>(static_cast<int64_t>(config->config->random_seed));
  logger = new Logger();
  owns_logger = true;
  proof_logging = config->config->proof_generation;
  implicit_root_units = config->implicit_root_units;
  // An empty clause used as a marker and compared by address. A reason equal to it means that the
  // theory's explanation has not been built yet; get_theory_reason supplies it on demand.
  lazy_reason = Clause_new(false, -1, nullptr, 0, false, false);
  if (config->preprocessor.mode != 0)
    preprocessor = new DpllPreprocessor(&config->preprocessor, *this);
  // Minimization needs the filter's clause lists even when ghosts are not skipped in the search,
  // so each of the three options creates it.
  if (config->ghost_filtering || config->minimize_model || config->allsat_minimize_model) {
    ghost_filter =
        new dpll::GhostFilter(this, config->minimize_model || config->allsat_minimize_model);
  }
}

DpllSolver::~DpllSolver() {
  delete ghost_filter;
  if (preprocessor != nullptr) {
    // Clauses the preprocessor parked leave the problem list first, so that
    // each reference is released by exactly one owner.
    preprocessor->clean_solver_database();
    delete preprocessor;
  }
  // Each list gives back its own reference. A clause that is also held by a proof node survives
  // until the node goes, so clause lists and proofs can be released one after the other.
  for (Clause* c : stored_tlemmas) c->release();
  for (Clause* c : stored_definitions) c->release();
  for (Clause* c : learnts_) c->release();
  for (Clause* c : clauses_) c->release();
  for (Clause* c : unit_proof_clauses) c->release();
  proof::unref(refutation);
  for (auto& entry : proof_map) proof::unref(entry.second);
  lazy_reason->release();
  for (auto& entry : decision_deps) delete entry.second;
  if (owns_logger) delete logger;
}

void DpllSolver::set_theory_manager(TheoryManager* tm) {
  theory_manager = tm;
  // The filter is created in the constructor, before a manager is set, and has to be told
  // afterwards.
  if (ghost_filter != nullptr) ghost_filter->set_theory_manager(tm);
}

// Replaces the logger made by the constructor, which is deleted here. The new one is borrowed: the
// caller keeps ownership and must keep it alive as long as the solver logs.
void DpllSolver::set_logger(Logger* l, const std::string& section, const std::string& label) {
  if (owns_logger) delete logger;
  owns_logger = false;
  logger = l;
  log_section = section;
  log_label = label;
}

Logger& DpllSolver::log(int lvl) {
  return (*logger)(log_section.c_str()) << loglevel(lvl) << log_label;
}

void DpllSolver::log_clause(int lvl, const char* text, const Clause* c) {
  log(lvl) << text << *c << endlog;
}

void DpllSolver::set_problem_var(int32_t v, bool yes) {
  problem_vars[v] = yes ? 1 : 0;
  // Whether the atom of an assumption is decided is the clauses' to say
  // (mark_clause_vars): the one being built names it, an assumption does
  // not.
  if (yes && (clause_marks[v] & (2 | 4)) == 0) set_decision_var(v, true);
}

// Takes a variable that no clause has named out of the decisions and marks it 2. Any existing mark
// leaves it unchanged. mark_clause_vars makes it a decision variable once a clause names it.
void DpllSolver::set_assumed_only(int32_t v) {
  if (clause_marks[v] != 0) return;
  set_decision_var(v, false);
  clause_marks[v] = 2;
}

// Mark 1 means named by a clause, 2 assumed only, and 4 named just within a scope. A variable
// marked 2 and named at scope 2 becomes 1 | 4 and is logged for scope 2; a clause at scope 1 then
// lowers its scope to 1, and one at scope 0 drops the scope and leaves mark 1 for good.
void DpllSolver::mark_clause_vars(const LitVec& lits, int32_t scope) {
  for (Lit l : lits) {
    const int32_t v = lit_var(l);
    const uint8_t mark = clause_marks[v];
    if ((mark & 2) != 0) {
      // This call clears bits 2 and 4, so the new mark has to be written after it.
      set_decision_var(v, true);
      if (scope > 0) {
        clause_marks[v] = 1 | 4;
        scoped_names[v] = scope;
        scoped_name_log[scope - 1].push_back(v);
        continue;
      }
    } else if ((mark & 4) != 0) {
      auto it = scoped_names.find(v);
      if (scope > 0) {
        if (scope < it->second) {
          it->second = scope;
          scoped_name_log[scope - 1].push_back(v);
        }
        continue;
      }
      scoped_names.erase(it);
    }
    clause_marks[v] = 1;
  }
}

// Undoes the naming of the newest backtrack point, which must still be counted in
// num_backtrack_points. Variables named by that point's clauses alone return to mark 2 and are no
// longer decided.
void DpllSolver::unname_scoped_vars() {
  const int32_t scope = num_backtrack_points();
  for (int32_t v : scoped_name_log.back()) {
    auto it = scoped_names.find(v);
    // Named by a clause of a lower scope since, or taken over before.
    if (it == scoped_names.end() || it->second != scope) continue;
    scoped_names.erase(it);
    // The variables of the point itself go with it.
    if (v >= next_var()) continue;
    // Made a decision variable by other means meanwhile (bit 2 cleared).
    if ((clause_marks[v] & 4) == 0) continue;
    set_decision_var(v, false);
    clause_marks[v] = 2;
  }
  scoped_name_log.pop_back();
}

lbool DpllSolver::get_model_value(int32_t v) const {
  // Variables created after the model was taken have no entry and read as undefined.
  return v < static_cast<int32_t>(model.size()) ? model[v] : l_Undef;
}

int32_t DpllSolver::proxy_var(const Term_* atom) const {
  const uint64_t id = atom->get_id();
  return id < proxy_vars.size() ? proxy_vars[id] : -1;
}

void DpllSolver::optimization_set() {
  throw Exception("unimplemented");
}
void DpllSolver::optimization_set(OptimizationHook* hook) {
  if (theory_manager == nullptr) throw Exception("optimization needs a theory manager");
  opt_hook = hook;
  opt_clause_pending = false;
}
void DpllSolver::optimization_unset() {
  opt_hook = nullptr;
  opt_clause.clear();
  opt_clause_pending = false;
}
void DpllSolver::learnt_clauses() {
  throw Exception("unimplemented");
}
int64_t DpllSolver::get_conflicts() const {
  return static_cast<int64_t>(stats.conflicts);
}

void DpllSolver::set_frozen(int32_t var, bool frozen) {
  if (preprocessor != nullptr) preprocessor->set_frozen(var, frozen);
}

int32_t DpllSolver::new_var() {
  // The new variable's index is the old count, and each per-variable array grows by one entry to
  // match. The two watch lists are for its positive and negative literal.
  const int32_t v = next_var();
  watches.emplace_back();
  watches.emplace_back();
  reason.push_back(nullptr);
  assigns.push_back(l_Undef);
  polarity.push_back(config->branching_initial_phase == 1 ? 0 : 1);
  level.push_back(-1);
  activity.push_back(0.0);
  seen.push_back(0);
  preferred_phase.push_back(l_Undef);
  decision.push_back(1);
  trail_pos.push_back(-1);
  problem_vars.push_back(0);
  clause_marks.push_back(0);
  // The heap compares by activity, so the activity entry must exist before the insertion.
  order_heap.insert(v);
  if (preprocessor != nullptr) preprocessor->new_var();
  return v;
}

// The caller owns the one reference on the result. With a preprocessor the clause is created in
// its extended form, which tell_preprocessor needs for the backtrack-point field.
DpllSolver::Clause* DpllSolver::make_clause(const Lit* lits, size_t n, bool learnt,
                                            bool theory_lemma) {
  Clause* c = Clause_new(preprocessor != nullptr, static_cast<int32_t>(next_clause_id), lits, n,
                         learnt, theory_lemma);
  ++next_clause_id;
  return c;
}

void DpllSolver::sort_theory_clause(Lit* lits, size_t n) {
  if (n <= 1) return;
  sort_keys.clear();
  // The trail position and value are read once for each literal, so the comparisons need no
  // further lookups. The caller watches the first two literals of the sorted clause.
  for (size_t i = 0; i < n; ++i) {
    sort_keys.push_back(TheoryClauseKey{trail_pos[lit_var(lits[i])], lits[i], value(lits[i])});
  }
  sortimpl::sort(sort_keys.data(), n, TheoryClauseLitLess{});
  for (size_t i = 0; i < n; ++i) lits[i] = sort_keys[i].lit;
}

// The variable must be unassigned, or it would stand on the trail twice. The reason is borrowed;
// trail_pos is taken before the push and so equals the literal's index.
void DpllSolver::unchecked_enqueue(Lit l, Clause* r) {
  const int32_t v = lit_var(l);
  assigns[v] = lit_sign(l) ? l_False : l_True;
  level[v] = decision_level();
  reason[v] = r;
  trail_pos[v] = static_cast<int64_t>(trail.size());
  trail.push_back(l);
}

void DpllSolver::enqueue(Lit l, Clause* r) {
  unchecked_enqueue(l, r);
  update_agility(l);
}

// A running average of how often assignments differ from the saved phase, kept for strategy 2.
// With a decay of 0.9 and agility 0.5, an assignment against the saved phase gives 0.45 + 0.1 =
// 0.55, one that agrees gives 0.45. Phases with bit 2 set are left out.
void DpllSolver::update_agility(Lit l) {
  if (restart_strategy != 2) return;
  const uint8_t pol = polarity[lit_var(l)];
  if ((pol & 2) != 0) return;
  agility *= config->agility_decay;
  if ((lit_sign(l) ? 1 : 0) != pol) agility += 1 - config->agility_decay;
}

void DpllSolver::attach_clause(Clause* c) {
  // The low bit of the pointer tells binary clauses apart, which works because clauses are aligned
  // to more than one byte. propagate can then handle a binary watch without reading the clause's
  // size.
  const uintptr_t ref = reinterpret_cast<uintptr_t>(c) | (c->size() == 2 ? 1 : 0);
  // A watch is filed under the literal whose truth makes the watched one false. The clause (a or
  // b) goes into the list of not a with blocker b, and into the list of not b with blocker a.
  watches[lit_neg((*c)[0])].push_back(Watch{(*c)[1], ref});
  watches[lit_neg((*c)[1])].push_back(Watch{(*c)[0], ref});
  (c->is_learnt() ? learnt_literals : problem_literals) += c->size();
}

static void remove_watch(std::vector<DpllSolver::Watch>& ws, dpll::Clause* c) {
  for (size_t i = 0; i < ws.size(); ++i) {
    if (ws[i].clause() == c) {
      ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void DpllSolver::forget_attached(Clause* c) {
  if (c->is_learnt()) {
    learnt_literals -= c->size();
    if (c->is_theory_lemma() && learnt_theory_clauses > 0) --learnt_theory_clauses;
  } else {
    problem_literals -= c->size();
  }
}

void DpllSolver::detach_clause(Clause* c) {
  // Relies on the watched literals being the first two of the clause, which move_watch and the
  // swaps in propagate keep true.
  remove_watch(watches[lit_neg((*c)[0])], c);
  remove_watch(watches[lit_neg((*c)[1])], c);
  forget_attached(c);
}

// Detaches many clauses with one pass over each affected list instead of a search for every
// clause. Clauses of one literal were not attached and are left out of the counters too. Sorting
// by address allows the binary search, and unique keeps a shared list from being filtered twice.
void DpllSolver::detach_clauses(const std::vector<Clause*>& cs) {
  std::vector<Clause*> gone;
  std::vector<Lit> lists;
  for (Clause* c : cs) {
    if (c->size() < 2) continue;
    gone.push_back(c);
    forget_attached(c);
    lists.push_back(lit_neg((*c)[0]));
    lists.push_back(lit_neg((*c)[1]));
  }
  std::sort(gone.begin(), gone.end());
  std::sort(lists.begin(), lists.end());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  for (Lit w : lists) {
    std::erase_if(watches[w], [&](const Watch& x) {
      return std::binary_search(gone.begin(), gone.end(), x.clause());
    });
  }
}

void DpllSolver::remove_learnts(const std::vector<Clause*>& cs) {
  // The watches hold plain pointers, so they must go before the clauses are released.
  detach_clauses(cs);
  for (Clause* c : cs) dispose_clause(c, true);
}

DpllSolver::Clause* DpllSolver::add_clause_inplace(LitVec& lits, bool theory_lemma,
                                                   bool tell_ghost) {
  log(3) << "adding clause (size " << lits.size() << "): " << outlits(lits) << endlog;
  // Runs before the guard is added, so the guard's variable is not marked as named by a clause.
  mark_clause_vars(lits, num_backtrack_points());
  // The negated literal of the newest backtrack point binds the clause to that point: it has force
  // while the point's literal is true. It also means that within a point the clause is not empty.
  if (!btpoint_lits.empty()) lits.push_back(lit_neg(btpoint_lits.back()));
  Clause* made = nullptr;
  if (decision_level() <= num_backtrack_points()) {
    do_add_clause(lits, made, !theory_lemma);
  } else if (lits.empty()) {
    make_unsat();
    refute_empty_clause();
  } else if (lits.size() == 1) {
    made = make_clause(lits.data(), 1, false, false);
    // A unit holds at the root and cannot be recorded properly on the current level. It waits here
    // until add_pending_units has gone back to level 0. The list borrows the clause; clauses_ owns
    // it.
    pending_units.push_back(made);
    clauses_.push_back(made);
    if (proof_logging) store_hyp_proof(made);
  } else {
    sort_theory_clause(lits.data(), lits.size());
    made = make_clause(lits.data(), lits.size(), false, false);
    attach_clause(made);
    clauses_.push_back(made);
    if (proof_logging) store_hyp_proof(made);
    // Queues a clause that could imply or contradict something at once, as propagate reacts to
    // newly processed literals and not to those that were false before. With (x or y) and y
    // already false, x is implied but no watch would fire.
    bool rest_false = true;
    for (size_t i = 1; i < lits.size() && rest_false; ++i) rest_false = value(lits[i]) == l_False;
    if (value(lits[0]) != l_Undef || rest_false) pending_units.push_back(made);
  }
  if (made != nullptr && theory_lemma) made->set_theory_lemma(true);
  if (made != nullptr && tell_ghost && ghost_filter != nullptr) tell_ghost_filter(made);
  if (made != nullptr && preprocessor != nullptr) tell_preprocessor(made);
  return made;
}

DpllSolver::Clause* DpllSolver::kept_as_given(Clause* c) {
  // The clause preprocessor strengthens the clauses it is told of in
  // place. A stored lemma or definition is background that holds in every
  // model by itself; strengthened by a unit of the problem it would hold
  // only with that unit, which a core built over the stored clauses would
  // then leave out.
  if (preprocessor == nullptr) {
    c->retain();
    return c;
  }
  return Clause_new(false, 0, c->begin(), c->size(), false, false);
}

DpllSolver::Clause* DpllSolver::add_definition_clause(LitVec& lits) {
  if (!config->store_tlemmas) return add_clause_inplace(lits, false, true);
  // Copied first, because adding sorts and shortens lits. When no clause results, for instance
  // because a literal is already true, the copy is stored instead, with the guard that
  // add_clause_inplace puts on its own list.
  LitVec given = lits;
  if (!btpoint_lits.empty()) given.push_back(lit_neg(btpoint_lits.back()));
  Clause* made = add_clause_inplace(lits, false, true);
  if (made != nullptr) {
    stored_definitions.push_back(kept_as_given(made));
  } else if (!given.empty()) {
    stored_definitions.push_back(Clause_new(false, 0, given.data(), given.size(), false, false));
  }
  return made;
}

bool DpllSolver::do_add_clause(LitVec& lits) {
  Clause* out = nullptr;
  return do_add_clause(lits, out, true);
}

bool DpllSolver::do_add_clause(LitVec& lits, Clause*& out, bool simplify) {
  out = nullptr;
  // Dropping a false literal uses the unit that made it false. A proof or core would lose that
  // dependency, and above level 0 the literal can become free again.
  if (proof_logging || decision_level() != 0 || config->config->unsat_core_generation != 0) {
    simplify = false;
  }
  if (unsat_level >= 0) return false;
  // Sorting brings equal and opposite literals together, so one look at the previous literal finds
  // duplicates and tautologies. For x, x, y with y false and simplify on, just x remains and the
  // clause is treated as a unit.
  std::sort(lits.begin(), lits.end());
  Lit last = lit_Undef;
  size_t j = 0;
  for (size_t i = 0; i < lits.size(); ++i) {
    const Lit l = lits[i];
    const lbool v = value(l);
    if (v == l_True || l == lit_neg(last)) return true;
    if (l == last || (simplify && v == l_False)) continue;
    lits[j++] = last = l;
  }
  lits.resize(j);
  if (lits.empty()) {
    make_unsat();
    refute_empty_clause();
    return false;
  }
  bool do_propagate = false;
  Clause* conflict = nullptr;
  if (lits.size() == 1) {
    const Lit l = lits[0];
    // The preprocessor must see every clause: a unit on an eliminated
    // variable brings that variable back.
    if (proof_logging || !implicit_root_units || preprocessor != nullptr) {
      out = make_clause(lits.data(), 1, false, false);
      clauses_.push_back(out);
    }
    if (value(l) == l_False) {
      make_unsat();
      conflict = out;
    } else {
      enqueue(l, proof_logging ? out : nullptr);
      do_propagate = true;
    }
  } else if (simplify) {
    // False literals were dropped and a true one would have returned earlier, so the remaining
    // literals are unassigned and the first two can be watched as they stand.
    out = make_clause(lits.data(), lits.size(), false, false);
    clauses_.push_back(out);
    attach_clause(out);
  } else {
    // Moves literals that are not false into the two watched places. Afterwards a false first
    // literal means that the whole clause is false, and a false second one that the first is
    // implied.
    auto bring_front = [&](size_t pos) {
      if (value(lits[pos]) != l_False) return;
      for (size_t k = pos + 1; k < lits.size(); ++k) {
        if (value(lits[k]) != l_False) {
          std::swap(lits[pos], lits[k]);
          return;
        }
      }
    };
    bring_front(0);
    bring_front(1);
    out = make_clause(lits.data(), lits.size(), false, false);
    if (value(lits[0]) == l_False) {
      // The proof has to be stored first, since the conflict proof starts from the stored proof of
      // this clause.
      if (proof_logging) store_hyp_proof(out);
      build_toplevel_conflict_proof(out);
      clauses_.push_back(out);
      attach_clause(out);
      make_unsat();
      return false;
    }
    clauses_.push_back(out);
    attach_clause(out);
    if (value(lits[1]) == l_False) {
      enqueue(lits[0], out);
      do_propagate = true;
    }
  }
  bool propagated_conflict = false;
  if (do_propagate) {
    conflict = propagate();
    if (conflict != nullptr) {
      make_unsat();
      propagated_conflict = true;
    }
  }
  // Stored after propagation but before the conflict proof: the new clause can be the reason of a
  // literal that the chain resolves on.
  if (proof_logging && out != nullptr) store_hyp_proof(out);
  if (conflict != nullptr) build_toplevel_conflict_proof(conflict);
  // propagate returns its conflict with an extra reference, which ends here. A conflict that is
  // the clause just added carries none.
  if (propagated_conflict) conflict->release();
  return unsat_level < 0;
}

void DpllSolver::tell_preprocessor(Clause* c) {
  if (c->is_learnt()) return;
  // A clause belongs to the newest point whose guard it carries: it goes
  // when that point is popped.
  for (size_t k = btpoint_lits.size(); k-- > 0;) {
    const Lit guard = lit_neg(btpoint_lits[k]);
    if (std::find(c->begin(), c->end(), guard) != c->end()) {
      c->btpoint_var() = lit_var(guard);
      break;
    }
  }
  preprocessor->tell_clause(c);
}

void DpllSolver::untell_preprocessor(Clause* c) {
  if (preprocessor != nullptr && c->is_extended() && !c->is_learnt() &&
      (c->state() & 0x3fffffff) == DpllPreprocessor::ACTIVE) {
    preprocessor->retract_clause(c);
  }
}

bool DpllSolver::remove_clause(Clause* c, bool retract) {
  untell_preprocessor(c);
  // Clauses of one literal have no watches to remove.
  if (c->size() >= 2) detach_clause(c);
  // A theory lemma still registered in lemma_ids is kept while decisions are open unless the
  // caller retracts it: it is attached again and false is returned, so the caller must leave it in
  // its list.
  if (!retract && decision_level() > 0 && c->is_theory_lemma() &&
      lemma_ids.contains(static_cast<uint32_t>(c->get_id()))) {
    attach_clause(c);
    return false;
  }
  dispose_clause(c, retract);
  return true;
}

void DpllSolver::dispose_clause(Clause* c, bool retract) {
  if (c->is_theory_lemma()) {
    auto it = lemma_ids.find(static_cast<uint32_t>(c->get_id()));
    if (it != lemma_ids.end()) {
      if (retract) {
        retract_theory_lemma(it->second);
        if (ghost_filter != nullptr) ghost_filter->retract_lemma(c);
      }
      lemma_ids.erase(it);
    }
  }
  // The proof is looked up by the clause's id, so it goes before the clause's reference does.
  if (proof_logging) delete_proof(c);
  c->release();
}

bool DpllSolver::add_pending_units() {
  // The queued clauses are examined at the root, where an implied literal outlasts later
  // backtracking. This function just puts literals on the trail; the next propagate call draws the
  // consequences.
  cancel_until(0);
  Clause* conflict = nullptr;
  for (Clause* c : pending_units) {
    const Lit first = (*c)[0];
    if (c->size() == 1) {
      const lbool v = value(first);
      if (v == l_Undef) {
        enqueue(first, proof_logging ? c : nullptr);
      } else if (v == l_False) {
        conflict = c;
        break;
      }
      continue;
    }
    bool rest_false = true;
    for (uint32_t i = 1; i < c->size() && rest_false; ++i) rest_false = value((*c)[i]) == l_False;
    // With another literal not false the clause implies nothing here, and its watches take care of
    // it from now on.
    if (!rest_false) continue;
    if (value(first) == l_False) {
      conflict = c;
      break;
    }
    if (value(first) == l_Undef) enqueue(first, c);
  }
  pending_units.clear();
  if (conflict != nullptr) {
    // The trail still shows what made the clause false, which the proof needs.
    build_toplevel_conflict_proof(conflict);
    unsat_level = 0;
    return false;
  }
  return true;
}

// Watches the clause's first non-false literal after the two watched ones in
// place of f, when there is one.
bool DpllSolver::move_watch(Clause* c, Lit f, Lit l0, uintptr_t cref) {
  for (uint32_t k = 2; k < c->size(); ++k) {
    if (value((*c)[k]) != l_False) {
      (*c)[1] = (*c)[k];
      (*c)[k] = f;
      // The new watched literal is not false, while f is, so this push goes to another list than
      // the one propagate is scanning and leaves its pointers valid.
      watches[lit_neg((*c)[1])].push_back(Watch{l0, cref});
      return true;
    }
  }
  return false;
}

// Works through the trail from qhead to a fixed point and returns a false clause, or null. A
// returned clause carries an extra reference that the caller has to release. Setting qhead to the
// trail's end stops the outer loop after a conflict.
DpllSolver::Clause* DpllSolver::propagate() {
  enqueue_theory_implications();
  Clause* confl = nullptr;
  uint64_t props = 0;
  uint64_t visited = 0;
  uint64_t visited_bin = 0;
  while (qhead < trail.size()) {
    const Lit p = trail[qhead++];
    ++props;
    const Lit f = lit_neg(p);
    std::vector<Watch>& ws = watches[p];
    Watch* i = ws.data();
    Watch* const end = ws.data() + ws.size();
    // Until a watch moves to another list, every watch stays where it is:
    // the scan needs no copying (most watches of a bound are satisfied).
    while (i != end) {
      // A true blocker shows that the clause holds without the clause being touched.
      if (value(i->blocker) == l_True) {
        ++i;
        continue;
      }
      Clause* c = i->clause();
      if (i->binary()) {
        ++visited;
        ++visited_bin;
        // In a binary clause the blocker is the other literal. It is not true at this point, so it
        // is either false, which is a conflict, or free and implied.
        const Lit other = i->blocker;
        ++i;
        if (value(other) == l_False) {
          c->retain();
          confl = c;
          qhead = trail.size();
          if ((*c)[0] == f) std::swap((*c)[0], (*c)[1]);
          i = end;
        } else {
          enqueue(other, c);
        }
        continue;
      }
      // Puts the literal that just became false in place 1, so that l0 is the other watched
      // literal and move_watch can overwrite place 1.
      if ((*c)[0] == f) std::swap((*c)[0], (*c)[1]);
      const Lit l0 = (*c)[0];
      if (l0 != i->blocker && value(l0) == l_True) {
        i->blocker = l0;
        ++i;
        continue;
      }
      ++visited;
      if (move_watch(c, f, l0, i->cref)) break;
      ++i;
      if (value(l0) == l_False) {
        c->retain();
        confl = c;
        qhead = trail.size();
        i = end;
      } else {
        enqueue(l0, c);
      }
    }
    if (i == end) continue;
    // The watch at i moved: from here on the kept watches close the gap.
    Watch* j = i++;
    // From here j marks the end of the kept watches and i the next one to look at. If the second
    // of five watches moved and the rest stay, j ends at 4 and the list is cut to four. After a
    // conflict the remaining watches are still copied, or the cut would lose them.
    while (i != end) {
      if (value(i->blocker) == l_True) {
        *j++ = *i++;
        continue;
      }
      Clause* c = i->clause();
      if (i->binary()) {
        ++visited;
        ++visited_bin;
        const Lit other = i->blocker;
        *j++ = *i++;
        if (value(other) == l_False) {
          c->retain();
          confl = c;
          qhead = trail.size();
          if ((*c)[0] == f) std::swap((*c)[0], (*c)[1]);
          while (i != end) *j++ = *i++;
        } else {
          enqueue(other, c);
        }
        continue;
      }
      if ((*c)[0] == f) std::swap((*c)[0], (*c)[1]);
      const Lit l0 = (*c)[0];
      if (l0 != i->blocker && value(l0) == l_True) {
        i->blocker = l0;
        *j++ = *i++;
        continue;
      }
      ++visited;
      if (move_watch(c, f, l0, i->cref)) {
        ++i;
        continue;
      }
      *j++ = *i++;
      if (value(l0) == l_False) {
        c->retain();
        confl = c;
        qhead = trail.size();
        while (i != end) *j++ = *i++;
      } else {
        enqueue(l0, c);
      }
    }
    ws.resize(static_cast<size_t>(j - ws.data()));
  }
  stats.propagations += props;
  call_propagations += props;
  stats.watched_clauses_visited += visited;
  stats.binary_watched_clauses_visited += visited_bin;
  // The work done is charged against the budget in one step, after the scan has ended, conflict or
  // not.
  simplify_budget -= static_cast<int64_t>(props);
  return confl;
}

}  // namespace brox
