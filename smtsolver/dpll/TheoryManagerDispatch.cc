// The per-search work of the theory manager: atoms told to the solvers that
// want them, assigned literals handed out, checks run, and the first
// conflict, implied literals, explanations and lemmas collected, translated
// between DPLL literals and theory literals.
#include <algorithm>
#include <bit>
#include <fstream>
#include <string>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TManagerModelComputer.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

using dpll::Lit;

TheoryLit TheoryManager::to_tlit(Lit l) const {
  const Term_* atom = dpll->proxy_term(dpll::lit_var(l));
  return TheoryLit(atom, dpll::lit_sign(l));
}

Lit TheoryManager::to_dlit(TheoryLit t) const {
  const int32_t v = dpll->proxy_var(t.atom());
  const Lit sign = t.negative() ? 1 : 0;
  return v < 0 ? dpll::lit_Undef + sign : 2 * v + sign;
}

void TheoryManager::tell_atom(const Term_* atom, int32_t v) {
  if (static_cast<size_t>(v) >= pure_boolean.size()) {
    const size_t n = std::max(pure_boolean.size() * 2, static_cast<size_t>(v) + 1);
    pure_boolean.resize(n, 1);
    atom_solvers.resize(n, 0);
  }
  const Symbol* s = atom != nullptr ? atom->get_symbol() : nullptr;
  if (atom == nullptr || s->get_arity() == 0 || atom->get_type() != manager->bool_type ||
      s == manager->true_symbol || s == manager->false_symbol || s == manager->and_symbol ||
      s == manager->or_symbol || s == manager->not_symbol || s == manager->iff_symbol) {
    pure_boolean[v] = 1;
    return;
  }
  // Taken as a free Boolean (or as uninterpreted terms by EUF), an atom of a
  // theory whose solver is off could be answered wrongly. Refused before any
  // solver hears of it, the atom stays a plain variable to retract.
  if (const char* why = disabled_theory_of(atom)) throw Exception(why);
  pure_boolean[v] = 0;
  const bool told_before = theory_atoms_told;
  theory_atoms_told = true;
  const size_t products = num_la_products();
  const int first_la_var = next_la_var();
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0 && solvers[i]->tell_atom(atom).interested) {
      atom_solvers[v] |= uint64_t(1) << i;
    }
  }
  comb_trail.push_back({TCombUndoFrame::ATOM, atom, {nullptr, v}});
  if (!generating && !interface_eq_vars.contains(v)) update_interface_terms(atom);
  // Only the linear solver's mapping finds the products of unknowns, and
  // the applications of other theories below an arithmetic atom, which it
  // takes as fresh variables. The atom is told in full first and then
  // untold: kept, those variables would let the next atom over the same
  // term through unrefused.
  const char* why = enabled[NA] == 0 && num_la_products() > products
                        ? "non-linear atom while the non-linear arithmetic solver is disabled"
                        : disabled_theory_below(first_la_var);
  if (why == nullptr) return;
  untell_atom(atom, v);
  pure_boolean[v] = 1;
  atom_solvers[v] = 0;
  theory_atoms_told = told_before;
  throw Exception(why);
}

void TheoryManager::untell_atom(const Term_* atom, int32_t v) {
  if (enabled[EUF] != 0) solvers[EUF]->retract_atom(atom);
  for (size_t i = 1; i < solvers.size(); ++i) {
    if ((atom_solvers[v] >> i) & 1) solvers[i]->retract_atom(atom);
  }
  undo_theory_combination_info(atom, v);
}

void TheoryManager::adopt_atom(const Term_* atom, int32_t v) {
  if (generating || !interface_eq_vars.contains(v)) return;
  interface_eq_vars.erase(v);
  comb_trail.push_back({TCombUndoFrame::ADOPTED, atom, {nullptr, v}});
  update_interface_terms(atom);
}

void TheoryManager::retract_atom(const Term_* atom, int32_t v) {
  if (static_cast<size_t>(v) + 1 < pure_boolean.size()) {
    pure_boolean.resize(v + 1);
    atom_solvers.resize(v + 1);
  }
  if (static_cast<size_t>(v) < pure_boolean.size() && !pure_boolean[v]) untell_atom(atom, v);
  if (static_cast<size_t>(v) < pure_boolean.size()) {
    pure_boolean.resize(v);
    atom_solvers.resize(v);
  }
  retracting = true;
}

void TheoryManager::new_decision_level() {
  // A solver may derive equalities as it opens the level (EUF re-tells the
  // atoms a backtrack took off); they belong to the new level, so the
  // others get them once they have opened it too.
  if (eq_propagator != nullptr) eq_propagator->hold();
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->new_decision_level();
  }
  if (eq_propagator != nullptr) eq_propagator->flush();
}

void TheoryManager::cancel_until(int32_t level) {
  if (eq_propagator != nullptr) eq_propagator->hold();
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->cancel_until(level);
  }
  conflict_solver = -1;
  if (eq_propagator != nullptr) eq_propagator->flush();
}

void TheoryManager::push_backtrack_point() {
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->push_backtrack_point();
  }
}

void TheoryManager::pop_backtrack_point() {
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->pop_backtrack_point();
  }
}

// A ghost is kept from the theories only when a learnt clause (a theory
// explanation is one) implied it: decisions and literals still waiting for
// their explanation always reach them.
bool TheoryManager::learnt_ghost(Lit l) const {
  const dpll::GhostFilter* ghosts = dpll->get_ghost_filter();
  const dpll::Clause* why = dpll->reason_of(dpll::lit_var(l));
  return ghosts != nullptr && dpll->get_config()->ghost_filtering && why != nullptr &&
         why->is_learnt() && ghosts->is_ghost(l, true);
}

bool TheoryManager::filtered(Lit l, TheoryLit t) const {
  if (learnt_ghost(l)) return true;
  // Pure-literal filtering needs the polarity checker's view of the atom.
  if (!config->pure_literal_filtering || polarity_checker == nullptr) return false;
  const Polarity pol = (*polarity_checker)(t.atom());
  (void)l;
  return (pol == POL_POSITIVE && t.negative()) || (pol == POL_NEGATIVE && !t.negative());
}

void TheoryManager::solver_conflict(size_t i) {
  ++solver_stats[i].conflicts;
  conflict_solver = static_cast<int32_t>(i);
}

void TheoryManager::do_assume(Lit l, bool filter) {
  const int32_t v = dpll::lit_var(l);
  const TheoryLit t = to_tlit(l);
  if (filter && dpll->level_of(v) != 0 && filtered(l, t)) {
    (*logger)("TMANAGER") << loglevel(2) << "TMANAGER - "
                          << "filtering out " << t.out(manager) << endlog;
    return;
  }
  // Only the solvers told the atom, in their order.
  for (uint64_t told = atom_solvers[v]; told != 0 && conflict_solver < 0; told &= told - 1) {
    const auto i = static_cast<size_t>(std::countr_zero(told));
    if (!solvers[i]->assume(t)) solver_conflict(i);
  }
}

void TheoryManager::check_approx() {
  for (size_t i = 0; i < solvers.size() && conflict_solver < 0; ++i) {
    if (enabled[i] == 0) continue;
    ++solver_stats[i].total_calls;
    if (!solvers[i]->check(true)) solver_conflict(i);
  }
  implication_cursor = 0;
}

void TheoryManager::check_complete() {
  for (size_t i = 0; i < solvers.size() && conflict_solver < 0; ++i) {
    if (enabled[i] == 0) continue;
    ++solver_stats[i].total_calls;
    ++solver_stats[i].complete_calls;
    if (!solvers[i]->check(false)) solver_conflict(i);
  }
  implication_cursor = 0;
}

void TheoryManager::get_conflict(std::vector<Lit>& out) {
  scratch.clear();
  solvers[conflict_solver]->get_conflict(scratch);
  out.clear();
  for (TheoryLit t : scratch) out.push_back(to_dlit(t));
  if (logger->logs("TMANAGER", 1)) {
    Logger& log = (*logger)("TMANAGER") << loglevel(1) << "TMANAGER - "
                                        << "Conflict: ";
    for (size_t i = 0; i < out.size(); ++i) {
      log << (i > 0 ? " " : "") << (dpll::lit_sign(out[i]) ? "~" : "") << dpll::lit_var(out[i]);
    }
    log << " .." << endlog;
  }
  // The conflict's literals hold together, so their conjunction is the
  // unsatisfiable formula.
  dump_tlemma(TheoryLit(), scratch, true);
}

dpll::proof::TheoryProof* TheoryManager::get_conflict_proof() {
  TheorySolver* s = solvers[conflict_solver];
  return new dpll::proof::TheoryProof(s, s->get_conflict_proof());
}

Lit TheoryManager::get_next_implied() {
  while (implication_cursor < solvers.size()) {
    const size_t i = implication_cursor;
    if (enabled[i] == 0) {
      ++implication_cursor;
      continue;
    }
    const TheoryLit t = solvers[i]->get_next_implied();
    if (t.empty()) {
      ++implication_cursor;
      continue;
    }
    const Lit l = to_dlit(t);
    // Choice: a literal over an atom without a variable is dropped (leaving
    // out an implication is always sound).
    if (l < 0) continue;
    const int32_t v = dpll::lit_var(l);
    if (dpll->value_var(v) != l_Undef) continue;
    if (dpll->level_of(v) != 0 && filtered(l, t)) continue;
    ++solver_stats[i].implications;
    implied_by[t] = i;
    return l;
  }
  return dpll::lit_Undef;
}

bool TheoryManager::get_explanation(Lit l, bool must, std::vector<Lit>& out) {
  const TheoryLit t = to_tlit(l);
  const uint64_t i = implied_by[t];
  scratch.clear();
  if (!solvers[i]->get_explanation(t, must, scratch)) return false;
  ++solver_stats[i].explanations;
  out.clear();
  for (TheoryLit s : scratch) out.push_back(to_dlit(s));
  // The explanation implies t: it holds together with t's complement.
  dump_tlemma(~t, scratch, true);
  return true;
}

dpll::proof::TheoryProof* TheoryManager::get_implied_proof(Lit l) {
  const TheoryLit t = to_tlit(l);
  TheorySolver* s = solvers[implied_by[t]];
  return new dpll::proof::TheoryProof(s, s->get_implied_proof(t));
}

bool TheoryManager::has_lemmas() {
  lemma_source = nullptr;
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0 && solvers[i]->has_lemmas()) {
      lemma_source = solvers[i];
      return true;
    }
  }
  return false;
}

uint32_t TheoryManager::get_lemma(std::vector<Lit>& out, bool& first, bool& second) {
  scratch.clear();
  uint32_t id;
  if (!free_lemma_ids.empty()) {
    id = free_lemma_ids.back();
    free_lemma_ids.pop_back();
  } else {
    id = next_lemma_id++;
  }
  const TheorySolver::LemmaInfo info = lemma_source->get_lemma(scratch);
  lemma_table[id] = TLemmaInfo{lemma_source, info.handle};
  out.clear();
  first = (info.flags & TheorySolver::LEMMA_FIRST) != 0;
  second = first && (info.flags & TheorySolver::LEMMA_NOT_PERMANENT) == 0;
  const int32_t dep =
      (info.flags & TheorySolver::LEMMA_DEPENDS_ON_TERM) != 0 ? dpll->proxy_var(info.term) : -1;
  std::vector<int32_t> outside;
  std::vector<int32_t> undecided;
  for (size_t i = 0; i < scratch.size(); ++i) {
    const TheoryLit t = scratch[i];
    generating = (info.flags & TheorySolver::LEMMA_INTERNAL_ATOMS) != 0;
    int32_t v = -1;
    bool made;
    try {
      if (polarity_checker != nullptr) polarity_checker->add_literal(t.atom(), t.negative());
      made = dpll->make_proxy(t.atom(), v);
    } catch (...) {
      generating = false;
      throw;
    }
    generating = false;
    // A lemma's new atom joins every group whose symbols it is made of, so
    // that resolving on it stays inside the interpolation groups.
    if ((info.flags & TheorySolver::LEMMA_ITP_GROUPS) != 0 && classifier != nullptr &&
        !classifier->has_atom(v)) {
      const std::vector<int32_t> groups = classifier->get_compatible_groups(t.atom(), false);
      for (int32_t g : groups) classifier->add_lemma_atom(v, g);
      if (groups.empty()) outside.push_back(v);
    }
    if (made) {
      if ((info.flags & TheorySolver::LEMMA_INTERNAL_ATOMS) != 0) interface_eq_vars.insert(v);
      if ((info.flags & TheorySolver::LEMMA_TRUE_FIRST) != 0 && !t.negative()) {
        dpll->preferred_phase_of(v) = l_True;
      }
      // Deciding a new atom as the model has it needs no repair of the
      // model: a split that the model already satisfies costs no pivot.
      if ((info.flags & TheorySolver::LEMMA_MODEL_PHASE) != 0 && i < 32) {
        dpll->polarity_of(v) = ((info.model_true >> i) & 1) != 0 ? 0 : 1;
      }
      if (dep != -1) dpll->set_decision_var_dep(v, dep);
      if ((info.flags & TheorySolver::LEMMA_PROBLEM_VARS) != 0 &&
          config->config->model_generation) {
        dpll->set_problem_var(v, true);
      }
    } else if (undecided_interface_eqs.contains(v)) {
      undecided.push_back(v);
    }
    out.push_back(2 * v + (t.negative() ? 1 : 0));
  }
  // Open on two or more undecided equalities and nothing else, the lemma
  // stays open once every decision variable is assigned, and each complete
  // check would hand it out again, without end: they become decisions then.
  // Deciding every one a lemma names instead made the eager policy decide
  // nearly every pair of interface terms, since the arithmetic split of an
  // equality names it: searches thousands of levels deep.
  if (!undecided.empty() && !holds_without_undecided_eqs(out)) {
    for (int32_t v : undecided) {
      undecided_interface_eqs.erase(v);
      dpll->set_decision_var(v, true);
    }
  }
  if (!outside.empty()) put_new_symbol_atoms_in_groups(out, outside);
  // A lemma is a valid clause: its negation is the unsatisfiable formula.
  dump_tlemma(TheoryLit(), scratch, false);
  return id;
}

// A constant the solver made for a lemma (an extensionality witness) is in
// no group, nor is an atom over it: such an atom joins one group its other
// symbols fit, one of the lemma's other atoms when it can, so the constant
// stays local to that group and never reaches an interpolant. Left out, the
// atom was taken for an AB-mixed equality to be split.
void TheoryManager::put_new_symbol_atoms_in_groups(const std::vector<Lit>& lemma,
                                                   const std::vector<int32_t>& outside) {
  std::vector<int32_t> preferred;
  for (Lit l : lemma) {
    for (int32_t g = 0; g < classifier->num_groups(); ++g) {
      if (classifier->has_atom(dpll::lit_var(l), g)) preferred.push_back(g);
    }
  }
  std::sort(preferred.begin(), preferred.end());
  for (int32_t v : outside) {
    const int32_t g = classifier->get_group_for_new_symbols(dpll->proxy_term(v), preferred);
    if (g >= 0) classifier->add_lemma_atom(v, g);
  }
}

void TheoryManager::dump_tlemma(TheoryLit head, const std::vector<TheoryLit>& lits, bool as_is) {
  if (!config->config->dump_theory_lemmas) return;
  auto literal = [this](TheoryLit l, bool complement) {
    const bool negate = l.negative() != complement;
    return negate ? manager->make_not(l.atom()) : l.atom();
  };
  const Term_* f = head.empty() ? manager->true_term : literal(head, false);
  for (TheoryLit l : lits) f = manager->make_and(f, literal(l, !as_is));
  const std::string name = "tlemma_" + std::to_string(dump_counter++) + ".smt2";
  std::ofstream out(name, std::ios::trunc);
  if (!out) return;
  SmtLib2TermPrinter printer(manager, nullptr, "", "", false);
  printer.print_formula(out, f);
  out << "(check-sat)\n";
}

dpll::proof::TheoryProof* TheoryManager::get_lemma_proof(uint32_t id) {
  const TLemmaInfo& e = lemma_table[id];
  return new dpll::proof::TheoryProof(e.source, e.source->get_lemma_proof(e.handle));
}

void TheoryManager::retract_lemma(uint32_t id) {
  const TLemmaInfo e = lemma_table[id];
  e.source->retract_lemma(e.handle);
  free_lemma_ids.push_back(id);
  lemma_table.erase(id);
}

int32_t TheoryManager::boolean_model_found() {
  if (termination_test != nullptr) (*termination_test)();
  bool made = false;
  const int32_t back = generate_interface_equalities(made);
  // The model the complete checks see is final: the array solver may
  // rebuild the theories' models from it.
  if (back == -1 && model_computer != nullptr) model_computer->dirty = true;
  return back;
}

}  // namespace brox
