#include "smtsolver/proofs/AtomClassifier.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

AtomClassifier::~AtomClassifier() {
  for (Group& g : groups) release_clauses(g);
  release_clauses(assumption_definitions);
  for (const dpll::Clause* c : stray_clauses) const_cast<dpll::Clause*>(c)->release();
}

void AtomClassifier::release_clauses(Group& g) {
  for (const dpll::Clause* c : g.clauses) const_cast<dpll::Clause*>(c)->release();
  g.clauses.clear();
}

int32_t AtomClassifier::new_group_index() {
  const auto index = static_cast<int32_t>(groups.size());
  groups.emplace_back();
  ++changes;
  if (!undo_stack.empty())
    undo_stack.push_back({NO_VALUE, ATOM_FLAG | static_cast<uint32_t>(index)});
  return index;
}

void AtomClassifier::reset_group(int32_t group) {
  Group& g = groups[group];
  release_clauses(g);
  g.atoms.clear();
  g.symbols.clear();
  g.lemma_atoms.clear();
  g.stray_clause_atoms.clear();
  g.formula_atoms.clear();
  symbols_built = false;
  ++changes;
}

void AtomClassifier::ensure_group(int32_t group) {
  if (group == ASSUMED_GROUP) return;
  while (num_groups() <= group) {
    groups.emplace_back();
    ++changes;
  }
}

const Term_* AtomClassifier::atom_term(int32_t atom) const {
  return atom < 0 ? nullptr : dpll->proxy_term(atom);
}

void AtomClassifier::do_add_atom(int32_t atom, int32_t group, bool pre) {
  if (group < 0) group = current_group;
  if (group < 0) throw error("No interpolation group for atom: " + std::to_string(atom));
  ensure_group(group);
  Group& g = group_at(group);
  g.atoms.insert(atom);
  if (!pre) {
    g.lemma_atoms.erase(atom);
    g.stray_clause_atoms.erase(atom);
  }
  update_symbols(group, atom, true);
  symbols_built = false;
  ++changes;
  if (!pre && !undo_stack.empty()) {
    undo_stack.push_back({static_cast<uint32_t>(atom), ATOM_FLAG | static_cast<uint32_t>(group)});
  }
}

void AtomClassifier::add_atom_to_same_groups(int32_t atom, int32_t other) {
  for (int32_t g = 0; g < num_groups(); ++g) {
    if (groups[g].atoms.contains(other)) do_add_atom(atom, g, false);
  }
  symbols_built = false;
  ++changes;
}

void AtomClassifier::add_lemma_atom(int32_t atom, int32_t group) {
  const bool held = has_atom(atom, group);
  do_add_atom(atom, group, false);
  if (!held) group_at(group).lemma_atoms.insert(atom);
}

void AtomClassifier::set_assumed_atoms(const std::vector<dpll::Lit>& assumed) {
  assumed_atoms.clear();
  assumed_symbols.clear();
  for (dpll::Lit l : assumed) {
    assumed_atoms.insert(dpll::lit_var(l));
    if (const Term_* t = atom_term(dpll::lit_var(l))) {
      for (const Symbol* s : get_term_symbols(t)) assumed_symbols.insert(s);
    }
  }
  ++changes;
}

void AtomClassifier::hold_lemma_atom(int32_t atom, int32_t group) {
  if (group != ASSUMED_GROUP) {
    add_formula_atom(atom, group);
    return;
  }
  assumption_definitions.lemma_atoms.erase(atom);
  assumption_definitions.stray_clause_atoms.erase(atom);
}

void AtomClassifier::add_formula_atom(int32_t atom, int32_t group) {
  if (group < 0) group = current_group;
  if (group < 0 || group == ASSUMED_GROUP) return;
  ensure_group(group);
  Group& g = groups[group];
  // Held already by a clause of the group; one that a lemma placed here by
  // its symbols is held by no formula.
  if (g.atoms.contains(atom) && !g.lemma_atoms.contains(atom)) return;
  if (!g.formula_atoms.insert(atom).second) return;
  ++changes;
  if (!undo_stack.empty()) {
    undo_stack.push_back({static_cast<uint32_t>(atom), MARK_FLAG | static_cast<uint32_t>(group)});
  }
}

void AtomClassifier::add_clause(const dpll::Clause* c, int32_t group) {
  if (group < 0) group = current_group;
  if (group < 0) {
    std::ostringstream text;
    text << *c;
    throw error("No interpolation group for clause: " + text.str());
  }
  ensure_group(group);
  const_cast<dpll::Clause*>(c)->retain();
  group_at(group).clauses.insert(c);
  symbols_built = false;
  ++changes;
  if (!undo_stack.empty()) {
    undo_stack.push_back({reinterpret_cast<uintptr_t>(c), static_cast<uint32_t>(group)});
  }
}

void AtomClassifier::add_btpoint_atom(int32_t atom) {
  btpoint_atoms.insert(atom);
  if (!undo_stack.empty()) undo_stack.push_back({static_cast<uint32_t>(atom), ~0u});
}

void AtomClassifier::clear_temporary_atoms() {
  temporary_A_atoms.clear();
  temporary_B_atoms.clear();
}

void AtomClassifier::update_symbols(int32_t group, int32_t atom, bool add) {
  const Term_* t = atom_term(atom);
  if (t == nullptr) return;
  TermManager* m = dpll->get_term_manager();
  const Symbol* s = t->get_symbol();
  if (t->get_type() != m->bool_type || s == m->true_symbol || s == m->false_symbol ||
      s == m->and_symbol || s == m->or_symbol || s == m->not_symbol || s == m->iff_symbol) {
    return;
  }
  SymbolCounts& counts = group_at(group).symbols;
  for (const Symbol* sym : get_term_symbols(t)) {
    if (add) {
      ++counts[sym];
      continue;
    }
    auto it = counts.find(sym);
    if (it == counts.end()) continue;
    if (--it->second == 0) counts.erase(sym);
  }
}

const AtomClassifier::SymbolSet& AtomClassifier::get_term_symbols(const Term_* t) {
  term_symbols.clear();
  visit_marks.clear();
  pure_stack.clear();
  pure_stack.push_back(t);
  while (!pure_stack.empty()) {
    const Term_* u = pure_stack.back();
    pure_stack.pop_back();
    if (!visit_marks.insert(u).second) continue;
    term_symbols.insert(u->get_symbol());
    for (uint64_t i = 0; i < u->get_arity(); ++i) pure_stack.push_back(u->get_child(i));
  }
  visit_marks.clear();
  return term_symbols;
}

void AtomClassifier::set_frontier(int32_t frontier) {
  A_groups.clear();
  for (int32_t g = 0; g <= frontier; ++g) A_groups.insert(g);
  if (frontier >= 0) ensure_group(frontier);
  build_symbols_sets();
}

void AtomClassifier::build_symbols_sets() {
  A_symbols.clear();
  B_symbols.clear();
  atom_sides.assign(static_cast<size_t>(dpll->next_var()), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    const bool a = is_A_side(g);
    SymbolSet& side = a ? A_symbols : B_symbols;
    for (const auto& entry : groups[g].symbols) side.insert(entry.first);
    const uint8_t bit = a ? 1 : 2;
    for (int32_t atom : groups[g].atoms) {
      if (atom >= 0 && static_cast<size_t>(atom) < atom_sides.size()) atom_sides[atom] |= bit;
    }
  }
  place_assumption_definitions();
  clear_temporary_atoms();
  symbols_built = true;
}

// The encoding defines a term once: a formula asserted after a check that
// assumed an atom over the same terms rests on that check's definitions and
// has none of its own. Those definitions hold in every model, so either side
// may take them; with B's words not covering them (the assumption that
// brought them gone), B would lend A's symbols to the interpolant, and A
// takes them where its words do.
void AtomClassifier::place_assumption_definitions() {
  definitions_with_A.clear();
  if (assumption_definitions.atoms.empty()) return;
  SymbolSet b_words = B_symbols;
  for (const Symbol* s : assumed_symbols) b_words.insert(s);
  // Per atom: bit 1 when A's words cover it, bit 2 when B's do.
  hsh::HashMap<int32_t, uint8_t> cover;
  auto covered_by = [&](int32_t atom) {
    auto known = cover.find(atom);
    if (known != cover.end()) return known->second;
    const Term_* t = atom_term(atom);
    const uint8_t bits = t == nullptr
                             ? 3
                             : static_cast<uint8_t>((term_is_pure(t, A_symbols, false) ? 1 : 0) |
                                                    (term_is_pure(t, b_words, false) ? 2 : 0));
    cover.insert({atom, bits});
    return bits;
  };
  hsh::HashMap<int32_t, uint8_t> sides;
  for (const dpll::Clause* c : assumption_definitions.clauses) {
    uint8_t all = 3;
    for (uint32_t i = 0; i < c->size(); ++i) all &= covered_by(dpll::lit_var((*c)[i]));
    const uint8_t side = all == 1 ? 1 : 2;
    if (side == 1) definitions_with_A.insert(c);
    for (uint32_t i = 0; i < c->size(); ++i) sides[dpll::lit_var((*c)[i])] |= side;
  }
  for (int32_t atom : assumption_definitions.atoms) {
    if (atom < 0 || static_cast<size_t>(atom) >= atom_sides.size()) continue;
    auto side = sides.find(atom);
    atom_sides[atom] |= side == sides.end() ? 2 : side->second;
  }
}

void AtomClassifier::gc(bool full) {
  symbols_built = false;
  definitions_with_A.clear();
  ++changes;
  A_symbols.clear();
  B_symbols.clear();
  atom_sides.clear();
  if (!full) return;
  std::vector<const dpll::Clause*> gone;
  for (const dpll::Clause* c : stray_clauses) {
    if (c->ref_count() == 1) gone.push_back(c);
  }
  for (const dpll::Clause* c : gone) {
    stray_clauses.erase(c);
    const_cast<dpll::Clause*>(c)->release();
  }
  auto drop_unused = [](Group& g) {
    std::vector<const dpll::Clause*> unused;
    for (const dpll::Clause* c : g.clauses) {
      if (c->ref_count() == 1) unused.push_back(c);
    }
    for (const dpll::Clause* c : unused) {
      g.clauses.erase(c);
      const_cast<dpll::Clause*>(c)->release();
    }
  };
  for (Group& g : groups) drop_unused(g);
  drop_unused(assumption_definitions);
}

bool AtomClassifier::is_of_A(const dpll::Clause* c) const {
  if (definitions_with_A.contains(c)) return true;
  for (int32_t g : A_groups) {
    if (g < num_groups() && groups[g].clauses.contains(c)) return true;
  }
  return false;
}

bool AtomClassifier::is_of_B(const dpll::Clause* c) const {
  if (assumption_definitions.clauses.contains(c)) return !definitions_with_A.contains(c);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!is_A_side(g) && groups[g].clauses.contains(c)) return true;
  }
  return false;
}

bool AtomClassifier::atom_is_of(int32_t atom, uint8_t bit, const hsh::HashSet<int32_t>& temporary,
                                bool of_A) const {
  if (symbols_built) {
    if (atom >= 0 && static_cast<size_t>(atom) < atom_sides.size() &&
        (atom_sides[atom] & bit) != 0) {
      return true;
    }
    return temporary.contains(atom);
  }
  if (temporary.contains(atom)) return true;
  if (!of_A && assumption_definitions.atoms.contains(atom)) return true;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (is_A_side(g) == of_A && groups[g].atoms.contains(atom)) return true;
  }
  return false;
}

bool AtomClassifier::has_atom(int32_t atom) const {
  if (atom == -1) return false;
  if (assumed_atoms.contains(atom) || assumption_definitions.atoms.contains(atom)) return true;
  return in_numbered_group(atom);
}

bool AtomClassifier::in_numbered_group(int32_t atom) const {
  return std::any_of(groups.begin(), groups.end(),
                     [atom](const Group& g) { return g.atoms.contains(atom); });
}

bool AtomClassifier::has_atom(const Term_* t) const {
  return has_atom(dpll->proxy_var(t));
}

bool AtomClassifier::has_atom(int32_t atom, int32_t group) const {
  if (group == ASSUMED_GROUP) return assumption_definitions.atoms.contains(atom);
  if (atom == -1 || group < 0 || group >= num_groups()) return false;
  return groups[group].atoms.contains(atom);
}

template <class Container>
bool AtomClassifier::term_is_pure(const Term_* t, const Container& symbols, bool strict) {
  TermManager* m = dpll->get_term_manager();
  pure_stack.clear();
  pure_stack.push_back(t);
  while (!pure_stack.empty()) {
    const Term_* u = pure_stack.back();
    pure_stack.pop_back();
    const Symbol* s = u->get_symbol();
    if ((strict || !m->is_interpreted(s)) && !symbols.contains(s)) {
      pure_stack.clear();
      return false;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) pure_stack.push_back(u->get_child(i));
  }
  return true;
}

template bool AtomClassifier::term_is_pure(const Term_*, const SymbolSet&, bool);
template bool AtomClassifier::term_is_pure(const Term_*, const SymbolCounts&, bool);

bool AtomClassifier::term_is_mixed(const Term_* t) {
  if (has_atom(dpll->proxy_var(t))) return false;
  int failing = 0;
  for (const Group& g : groups) {
    if (!term_is_pure(t, g.symbols, false) && ++failing == 2) return true;
  }
  return false;
}

bool AtomClassifier::symbol_is_common(const Symbol* s, bool strict) const {
  if (!strict && dpll->get_term_manager()->is_interpreted(s)) return true;
  return A_symbols.contains(s) && B_symbols.contains(s);
}

int32_t AtomClassifier::get_term_status(const Term_* t) {
  if (term_is_B_pure(t)) return 1;
  if (term_is_A_pure(t)) return 0;
  return 2;
}

std::vector<int32_t> AtomClassifier::get_compatible_groups(const Term_* t, bool strict) {
  std::vector<int32_t> out;
  for (int32_t g = 0; g < num_groups(); ++g) {
    if (term_is_pure(t, groups[g].symbols, strict)) out.push_back(g);
  }
  return out;
}

int32_t AtomClassifier::get_group_for_new_symbols(const Term_* t,
                                                  const std::vector<int32_t>& preferred) {
  TermManager* m = dpll->get_term_manager();
  // A symbol that only the check's assumptions speak is B's words: joining
  // a group, it would look shared once the group is of A and reach the
  // interpolant. Counted as known, no group covers an atom over it, which
  // stays out for place_unheld_atoms to give to B.
  auto known = [this](const Symbol* s) {
    return assumed_symbols.contains(s) ||
           std::any_of(groups.begin(), groups.end(),
                       [s](const Group& g) { return g.symbols.contains(s); });
  };
  std::vector<const Symbol*> old_symbols;
  bool has_new = false;
  for (const Symbol* s : get_term_symbols(t)) {
    if (m->is_interpreted(s)) continue;
    if (known(s)) {
      old_symbols.push_back(s);
    } else {
      has_new = true;
    }
  }
  if (!has_new) return -1;
  auto covers = [this, &old_symbols](int32_t g) {
    const SymbolCounts& symbols = groups[g].symbols;
    return std::all_of(old_symbols.begin(), old_symbols.end(),
                       [&symbols](const Symbol* s) { return symbols.contains(s); });
  };
  for (int32_t g : preferred) {
    if (g >= 0 && g < num_groups() && covers(g)) return g;
  }
  for (int32_t g = 0; g < num_groups(); ++g) {
    if (covers(g)) return g;
  }
  return -1;
}

bool AtomClassifier::are_compatible(const Term_* t1, const Term_* t2, bool strict) {
  for (const Group& g : groups) {
    if (term_is_pure(t1, g.symbols, strict) && term_is_pure(t2, g.symbols, strict)) return true;
  }
  return false;
}

void AtomClassifier::push_backtrack_point() {
  undo_stack.push_back({NO_VALUE, ~0u});
  point_first_vars.push_back(dpll != nullptr ? dpll->next_var() : 0);
}

void AtomClassifier::pop_backtrack_point(bool solver_keeps_atoms) {
  // The pop may give the check's variables to other atoms.
  assumed_atoms.clear();
  assumed_symbols.clear();
  // Groups made after the mark are emptied outright; their cells are skipped.
  hsh::HashSet<int32_t> fresh;
  for (auto it = undo_stack.rbegin(); it != undo_stack.rend(); ++it) {
    if (it->tag == ~0u && it->value == NO_VALUE) break;
    if ((it->tag & (ATOM_FLAG | MARK_FLAG)) == ATOM_FLAG && it->value == NO_VALUE) {
      fresh.insert(static_cast<int32_t>(it->tag & ~ATOM_FLAG));
    }
  }
  std::vector<int32_t> removed;
  if (!point_first_vars.empty()) {
    // What the point made and no group took (an interface equality over
    // both sides, say) is as much the popped point's as its formulas.
    if (solver_keeps_atoms && dpll != nullptr) {
      for (int32_t v = point_first_vars.back(); v < dpll->next_var(); ++v) removed.push_back(v);
    }
    point_first_vars.pop_back();
  }
  // Takes over the group's reference on a clause the solver still holds,
  // unless a label guards it: no later group holds a popped label.
  auto drop_clause = [&](const dpll::Clause* c) {
    bool guarded = false;
    for (uint32_t i = 0; i < c->size() && !guarded; ++i) {
      guarded = is_btpoint_atom(dpll::lit_var((*c)[i]));
    }
    if (solver_keeps_atoms && !guarded && c->ref_count() > 1 && stray_clauses.insert(c).second) {
      return;
    }
    const_cast<dpll::Clause*>(c)->release();
  };
  for (int32_t g : fresh) {
    if (!solver_keeps_atoms) {
      reset_group(g);
      continue;
    }
    for (int32_t atom : groups[g].atoms) removed.push_back(atom);
    std::vector<const dpll::Clause*> clauses;
    for (const dpll::Clause* c : groups[g].clauses) {
      const_cast<dpll::Clause*>(c)->retain();
      clauses.push_back(c);
    }
    reset_group(g);
    for (const dpll::Clause* c : clauses) drop_clause(c);
  }
  while (!undo_stack.empty()) {
    const UndoCell cell = undo_stack.back();
    undo_stack.pop_back();
    if ((cell.tag & (ATOM_FLAG | MARK_FLAG)) == (ATOM_FLAG | MARK_FLAG)) {
      if (cell.value == NO_VALUE) break;
      // A shallow point's label stays in the solver, true for good.
      if (!solver_keeps_atoms) btpoint_atoms.erase(static_cast<int32_t>(cell.value));
      continue;
    }
    if ((cell.tag & ATOM_FLAG) != 0) {
      if (cell.value == NO_VALUE) continue;
      const auto group = static_cast<int32_t>(cell.tag & ~ATOM_FLAG);
      // The definitions of an assumption stay as long as the solver keeps
      // them; a shallow point's pop keeps them and their atoms.
      if (fresh.contains(group) || (group == ASSUMED_GROUP && solver_keeps_atoms)) continue;
      const auto atom = static_cast<int32_t>(cell.value);
      Group& g = group_at(group);
      g.atoms.erase(atom);
      g.lemma_atoms.erase(atom);
      g.stray_clause_atoms.erase(atom);
      update_symbols(group, atom, false);
      if (solver_keeps_atoms) removed.push_back(atom);
      continue;
    }
    if ((cell.tag & MARK_FLAG) != 0) {
      const auto group = static_cast<int32_t>(cell.tag & ~MARK_FLAG);
      if (!fresh.contains(group))
        groups[group].formula_atoms.erase(static_cast<int32_t>(cell.value));
      continue;
    }
    const auto group = static_cast<int32_t>(cell.tag);
    if (fresh.contains(group) || (group == ASSUMED_GROUP && solver_keeps_atoms)) continue;
    auto* c = reinterpret_cast<dpll::Clause*>(static_cast<uintptr_t>(cell.value));
    group_at(group).clauses.erase(c);
    drop_clause(c);
  }
  for (int32_t atom : removed) {
    if (!in_numbered_group(atom) && !assumption_definitions.atoms.contains(atom) &&
        !is_btpoint_atom(atom)) {
      stray_atoms.insert(atom);
    }
  }
  kept_popped_atoms = kept_popped_atoms || solver_keeps_atoms;
  symbols_built = false;
  definitions_with_A.clear();
  ++changes;
}

void AtomClassifier::place_strays() {
  std::vector<int32_t> atoms;
  for (int32_t atom : stray_atoms) atoms.push_back(atom);
  // Placing one stray adds its symbols to a group, which may let another
  // fit: the order must not depend on the hash set's.
  std::sort(atoms.begin(), atoms.end());
  for (int32_t atom : atoms) {
    const Term_* t = atom_term(atom);
    // An assumption of the check holds its atom on B: joining a group
    // would hand it to A.
    if (t == nullptr || in_numbered_group(atom) || is_btpoint_atom(atom) ||
        assumed_atoms.contains(atom)) {
      stray_atoms.erase(atom);
      continue;
    }
    const std::vector<int32_t> fits = get_compatible_groups(t, false);
    if (fits.empty()) continue;
    for (int32_t g : fits) add_lemma_atom(atom, g);
    stray_atoms.erase(atom);
  }
  // Such a clause defines a subformula by its parts or a fresh constant of
  // the popped point, or asserts a formula of it together with the label
  // its pop made true: true of what its atoms stand for, or of names no
  // other clause gives a meaning, so the group that holds all its atoms may
  // take it without saying more.
  std::vector<const dpll::Clause*> clauses;
  for (const dpll::Clause* c : stray_clauses) clauses.push_back(c);
  std::sort(clauses.begin(), clauses.end(),
            [](const dpll::Clause* a, const dpll::Clause* b) { return a->get_id() < b->get_id(); });
  for (const dpll::Clause* c : clauses) {
    for (int32_t g = 0; g < num_groups(); ++g) {
      bool holds = true;
      for (uint32_t i = 0; i < c->size() && holds; ++i) holds = has_atom(dpll::lit_var((*c)[i]), g);
      if (!holds) continue;
      add_clause(c, g);
      for (uint32_t i = 0; i < c->size(); ++i) {
        const int32_t v = dpll::lit_var((*c)[i]);
        if (groups[g].lemma_atoms.contains(v)) groups[g].stray_clause_atoms.insert(v);
      }
      stray_clauses.erase(c);
      const_cast<dpll::Clause*>(c)->release();
      break;
    }
  }
  symbols_built = false;
  ++changes;
}

bool AtomClassifier::for_each_leaf_clause(
    proof::Proof* root, const std::function<bool(proof::Proof*, const dpll::Clause&)>& visit) {
  hsh::HashSet<proof::Proof*> seen;
  std::vector<proof::Proof*> todo{root};
  while (!todo.empty()) {
    proof::Proof* n = todo.back();
    todo.pop_back();
    if (n == nullptr || !seen.insert(n).second) continue;
    if (auto* chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(n)) {
      todo.push_back(chain->first);
      for (const auto& step : chain->steps) todo.push_back(step.second);
    } else if (auto* hyp = dynamic_cast<dpll::proof::ClauseHyp*>(n)) {
      if (!visit(n, *hyp->clause)) return false;
    } else if (auto* lemma = dynamic_cast<dpll::proof::TheoryLemma*>(n)) {
      if (!visit(n, *lemma->clause)) return false;
    }
  }
  return true;
}

bool AtomClassifier::covers_refutation(proof::Proof* root) {
  if (!kept_popped_atoms) return true;
  TermManager* m = dpll->get_term_manager();
  auto atoms_placed = [&](const dpll::Clause& c) {
    for (uint32_t i = 0; i < c.size(); ++i) {
      const int32_t v = dpll::lit_var(c[i]);
      if (is_stray_atom(v)) return false;
      if (has_atom(v) || is_btpoint_atom(v)) continue;
      const Term_* t = atom_term(v);
      if (t != nullptr && !m->equality_symbol_set.contains(t->get_symbol()) &&
          term_is_AB_mixed(t)) {
        return false;
      }
    }
    return true;
  };
  return for_each_leaf_clause(root, [&](proof::Proof* n, const dpll::Clause& c) {
    if (auto* hyp = dynamic_cast<dpll::proof::ClauseHyp*>(n)) {
      const bool assumed = dynamic_cast<dpll::proof::AssumptionHyp*>(n) != nullptr;
      const bool grouped = assumption_definitions.clauses.contains(hyp->clause) ||
                           std::any_of(groups.begin(), groups.end(), [hyp](const Group& g) {
                             return g.clauses.contains(hyp->clause);
                           });
      if (!assumed && !grouped) return false;
    }
    return atoms_placed(c);
  });
}

void AtomClassifier::place_unheld_atoms(proof::Proof* root, const std::vector<dpll::Lit>& assumed) {
  // The side bits set_A_groups built answer in constant time what has_atom
  // answers group by group; an atom placed here is held from then on.
  auto unheld = [this](int32_t v) {
    return !atom_is_of_A(v) && !atom_is_of_B(v) && !is_btpoint_atom(v);
  };
  // An assumption's sides are those of the formulas that hold its atom: a
  // lemma that placed it in a group by its symbols alone is no formula of
  // that group. Held by none, the assumption is of B, and so is its atom; a
  // side whose clauses hold it, definitions or what a shallow pop left,
  // keeps it as well. With nothing else holding it, its symbols are B's
  // words.
  for (dpll::Lit l : assumed) {
    const int32_t v = dpll::lit_var(l);
    if (v < 0 || static_cast<size_t>(v) >= atom_sides.size() || is_btpoint_atom(v)) continue;
    uint8_t held = 0;
    uint8_t in_clauses = assumption_definitions.atoms.contains(v) ? 2 : 0;
    uint8_t in_formulas = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      const Group& group = groups[g];
      const uint8_t side = is_A_side(g) ? 1 : 2;
      if (group.formula_atoms.contains(v)) in_formulas |= side;
      if (!group.atoms.contains(v)) continue;
      if (!group.lemma_atoms.contains(v)) {
        held |= side;
      } else if (group.stray_clause_atoms.contains(v)) {
        in_clauses |= side;
      }
    }
    // A formula that holds the atom speaks its symbols as well.
    const Term_* t = atom_term(v);
    if (t != nullptr && (in_formulas & ~held) != 0) {
      for (const Symbol* s : get_term_symbols(t)) {
        if ((in_formulas & ~held & 1) != 0) A_symbols.insert(s);
        if ((in_formulas & ~held & 2) != 0) B_symbols.insert(s);
      }
    }
    held |= in_formulas;
    atom_sides[v] = held != 0 ? held | in_clauses : in_clauses | 2;
    if (held != 0 || in_clauses != 0 || t == nullptr) continue;
    for (const Symbol* s : get_term_symbols(t)) B_symbols.insert(s);
  }
  // The symbols that only the assumptions speak. No group knows them, so
  // every atom over one fits no group and looks mixed; yet it is B's when
  // B's words cover it, and left to the ie-local interpolation it met array
  // lemmas that cannot be split.
  TermManager* m = dpll->get_term_manager();
  SymbolSet assumed_only;
  for (dpll::Lit l : assumed) {
    const Term_* t = atom_term(dpll::lit_var(l));
    if (t == nullptr) continue;
    for (const Symbol* s : get_term_symbols(t)) {
      if (m->is_interpreted(s)) continue;
      if (std::none_of(groups.begin(), groups.end(),
                       [s](const Group& g) { return g.symbols.contains(s); })) {
        assumed_only.insert(s);
      }
    }
  }
  auto names_assumed_only = [&](const Term_* t) {
    if (assumed_only.empty()) return false;
    for (const Symbol* s : get_term_symbols(t)) {
      if (assumed_only.contains(s)) return true;
    }
    return false;
  };
  hsh::HashSet<int32_t> looked_at;
  auto place = [&](const dpll::Clause& c) {
    for (uint32_t i = 0; i < c.size(); ++i) {
      const int32_t v = dpll::lit_var(c[i]);
      if (!looked_at.insert(v).second || !unheld(v)) continue;
      const Term_* t = atom_term(v);
      if (t == nullptr) continue;
      if (term_is_mixed(t) && !(names_assumed_only(t) && term_is_B_pure(t))) continue;
      if (term_is_B_pure(t)) {
        add_temporary_B_atom(v);
      } else if (term_is_A_pure(t)) {
        add_temporary_A_atom(v);
      }
    }
  };
  for_each_leaf_clause(root, [&](proof::Proof*, const dpll::Clause& c) {
    place(c);
    return true;
  });
}

void AtomClassifier::debug_dump() {
  std::cout << "BEGIN CLASSIFIER DUMP\nA INDICES: ";
  for (int32_t g : A_groups) std::cout << g << " ";
  std::cout << "\nGROUPS:\n";
  for (size_t g = 0; g < groups.size(); ++g) {
    std::vector<int32_t> atoms;
    for (int32_t a : groups[g].atoms) atoms.push_back(a);
    std::sort(atoms.begin(), atoms.end());
    std::cout << "#" << g << ": ";
    for (int32_t a : atoms) std::cout << a << " ";
    std::cout << "\n";
  }
  std::cout << "END CLASSIFIER DUMP" << std::endl;
}

}  // namespace brox::itp
