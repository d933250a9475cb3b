/*
 * Walks the atoms of a lemma and sorts their symbols and terms into an A set and a B set, then
 * answers colour queries from those sets alone. add_clause() sends each literal that is no
 * backtrack-point atom through do_add_atom(), which asks the atom classifier for a side and has
 * do_add_term() fill that side's sets. Atoms of neither side are held back and settled once the
 * rest of the clause is recorded. classify() then walks a term against the sets, so what it
 * answers depends on what was added before. The walks share `visited` and `to_visit`, so none may
 * start while another is running.
 */
#include "smtsolver/proofs/TheoryAtomClassifier.h"

#include <algorithm>
#include <iostream>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

// Seeding goes through the classifier to its solver, so both must exist before this runs.
TheoryAtomClassifier::TheoryAtomClassifier(AtomClassifier* classifier) : classifier(classifier) {
  const Term_* t = manager()->true_term;
  add_A_atom(t);
  add_B_atom(t);
}

TermManager* TheoryAtomClassifier::manager() const {
  return classifier->dpll->get_term_manager();
}

int32_t TheoryAtomClassifier::var_of(const Term_* t) const {
  return classifier->dpll->proxy_var(t);
}

void TheoryAtomClassifier::add_A_atom(const Term_* t) {
  do_add_term(t, &A_symbols, &A_terms);
  const int32_t v = var_of(t);
  // A variable of -1 means the term has no DPLL variable; its symbols are still recorded, but
  // there is no atom to declare.
  if (v != -1) classifier->add_temporary_A_atom(v);
}

void TheoryAtomClassifier::add_B_atom(const Term_* t) {
  do_add_term(t, &B_symbols, &B_terms);
  const int32_t v = var_of(t);
  if (v != -1) classifier->add_temporary_B_atom(v);
}

void TheoryAtomClassifier::do_add_term(const Term_* t, SymbolSet* symbols, TermSet* terms) {
  TermManager* m = manager();
  visited.clear();
  to_visit.clear();
  to_visit.push_back(t);
  while (!to_visit.empty()) {
    const Term_* u = to_visit.back();
    to_visit.pop_back();
    if (!visited.insert(u).second) continue;
    terms->insert(u);
    // An if-then-else enters the terms but not the symbols, and its children are not visited. For
    // f(ite(c, x, y)) the terms gain both nodes and the symbols gain only f, so c, x and y stay
    // uncoloured.
    if (m->is_term_ite(u->get_symbol())) continue;
    symbols->insert(u->get_symbol());
    for (uint64_t i = 0; i < u->get_arity(); ++i) to_visit.push_back(u->get_child(i));
  }
}

// Makes the same walk as do_add_term(), stopping at the same if-then-else terms, but only lists
// the subterms, so that add_clause() can decide on their sides later.
void TheoryAtomClassifier::collect(const Term_* t, TermVec& out) const {
  TermManager* m = manager();
  visited.clear();
  to_visit.clear();
  to_visit.push_back(t);
  while (!to_visit.empty()) {
    const Term_* u = to_visit.back();
    to_visit.pop_back();
    if (!visited.insert(u).second) continue;
    out.push_back(u);
    if (m->is_term_ite(u->get_symbol())) continue;
    for (uint64_t i = 0; i < u->get_arity(); ++i) to_visit.push_back(u->get_child(i));
  }
}

void TheoryAtomClassifier::do_add_atom(int32_t var, TermVec* mixed) {
  const Term_* t = classifier->dpll->proxy_term(var);
  if (t == nullptr) return;
  // The order of the tests decides the colour. An atom of both sides is caught here when shared
  // atoms go to A, and otherwise by the B test below. Purity is asked only for atoms that belong
  // to neither side.
  if (shared_to_A && classifier->atom_is_of_A(var)) {
    do_add_term(t, &A_symbols, &A_terms);
  } else if (classifier->atom_is_of_B(var)) {
    do_add_term(t, &B_symbols, &B_terms);
  } else if (classifier->atom_is_of_A(var)) {
    do_add_term(t, &A_symbols, &A_terms);
  } else if (classifier->term_is_B_pure(t)) {
    do_add_term(t, &B_symbols, &B_terms);
  } else if (classifier->term_is_A_pure(t)) {
    do_add_term(t, &A_symbols, &A_terms);
  } else if (mixed != nullptr) {
    collect(t, *mixed);
  }
}

void TheoryAtomClassifier::add_clause(const dpll::Clause& c, bool split) {
  TermManager* m = manager();
  TermVec pending;
  for (uint32_t i = 0; i < c.size(); ++i) {
    const int32_t v = dpll::lit_var(c[i]);
    if (!classifier->is_btpoint_atom(v)) do_add_atom(v, &pending);
  }
  // Recording one pending term can make a later one known, so the order matters; sorting by id
  // keeps it independent of the order of the literals and of the walk.
  std::sort(pending.begin(), pending.end(), [](const Term_* a, const Term_* b) {
    return (a == nullptr ? 0 : a->get_id()) < (b == nullptr ? 0 : b->get_id());
  });
  for (const Term_* u : pending) {
    // An if-then-else is known by the term itself, since its symbol is never recorded; other terms
    // are known by their symbol.
    const bool known = m->is_term_ite(u->get_symbol()) ? A_terms.contains(u) || B_terms.contains(u)
                                                       : A_symbols.contains(u->get_symbol()) ||
                                                             B_symbols.contains(u->get_symbol());
    if (known) continue;
    const bool a_pure = classifier->term_is_A_pure(u);
    const bool b_pure = classifier->term_is_B_pure(u);
    // Only a term that is pure for both sides is added here, and then to both. A term pure for one
    // side or for none is left out, so classify() may answer UNKNOWN for it.
    if (a_pure && b_pure) {
      do_add_term(u, &A_symbols, &A_terms);
      do_add_term(u, &B_symbols, &B_terms);
    }
  }
  if (!split) return;
  for (uint32_t i = 0; i < c.size(); ++i) {
    const dpll::Lit l = c[i];
    const int32_t v = dpll::lit_var(l);
    if (classifier->is_btpoint_atom(v) || dpll::lit_sign(l)) continue;
    const Term_* atom = classifier->dpll->proxy_term(v);
    // The symbol test also guarantees the two children that add_mixed_interface_equality() reads.
    if (atom != nullptr && m->equality_symbol_set.contains(atom->get_symbol())) {
      add_mixed_interface_equality(v);
    }
  }
}

// Returns false and records nothing when the equality already has a side, by its atom or by
// purity. The variable must stand for an equality, as children 0 and 1 are read unchecked.
bool TheoryAtomClassifier::add_mixed_interface_equality(int32_t var) {
  if (classifier->atom_is_of_A(var) || classifier->atom_is_of_B(var)) return false;
  const Term_* t = classifier->dpll->proxy_term(var);
  if (t == nullptr) return false;
  if (classifier->term_is_A_pure(t) || classifier->term_is_B_pure(t)) return false;
  const Term_* l = t->get_child(0);
  const Term_* r = t->get_child(1);
  // Puts the A-pure side first: for b = a with only a pure for A, the swap makes `l` a and `r` b.
  if (!classifier->term_is_A_pure(l)) std::swap(l, r);
  do_add_term(l, &A_symbols, &A_terms);
  do_add_term(r, &B_symbols, &B_terms);
  return true;
}

// Starts with both colours possible and strikes one out whenever a symbol is missing from that
// side. For f(a, b) with f in both sets, a only in A and b only in B, both are struck out and the
// answer is AB_MIXED. A symbol in neither set ends the walk with UNKNOWN at once.
TheoryAtomClassifier::status TheoryAtomClassifier::classify(const Term_* t, bool strict) const {
  TermManager* m = manager();
  visited.clear();
  to_visit.clear();
  to_visit.push_back(t);
  bool a_ok = true;
  bool b_ok = true;
  while (!to_visit.empty()) {
    const Term_* u = to_visit.back();
    to_visit.pop_back();
    if (!visited.insert(u).second) continue;
    const Symbol* s = u->get_symbol();
    if (m->is_term_ite(s)) {
      const bool in_a = A_terms.contains(u);
      const bool in_b = B_terms.contains(u);
      if (!in_a && !in_b) return UNKNOWN;
      a_ok = a_ok && in_a;
      b_ok = b_ok && in_b;
      continue;
    }
    // Without `strict` an interpreted symbol restricts nothing, but its arguments are still
    // visited.
    if (strict || !m->is_interpreted(s)) {
      const bool in_a = A_symbols.contains(s);
      const bool in_b = B_symbols.contains(s);
      if (!in_a && !in_b) return UNKNOWN;
      a_ok = a_ok && in_a;
      b_ok = b_ok && in_b;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) to_visit.push_back(u->get_child(i));
  }
  if (a_ok) return b_ok ? AB_COMMON : A_LOCAL;
  return b_ok ? B_LOCAL : AB_MIXED;
}

// AB_MIXED wins over everything, UNKNOWN over the rest, and AB_COMMON yields to the other status.
// A_LOCAL with B_LOCAL gives UNKNOWN, not AB_MIXED.
TheoryAtomClassifier::status TheoryAtomClassifier::get_common_status(status a, status b) {
  if (a == AB_MIXED || b == AB_MIXED) return AB_MIXED;
  if (a == UNKNOWN || b == UNKNOWN) return UNKNOWN;
  if (a == AB_COMMON) return b;
  if (b == AB_COMMON) return a;
  return a == b ? a : UNKNOWN;
}

TheoryAtomClassifier TheoryAtomClassifier::flip() const {
  TheoryAtomClassifier out(classifier);
  out.A_symbols = B_symbols;
  out.A_terms = B_terms;
  out.B_symbols = A_symbols;
  out.B_terms = A_terms;
  out.shared_to_A = !shared_to_A;
  return out;
}

std::string TheoryAtomClassifier::to_str(status s) const {
  switch (s) {
    case A_LOCAL:
      return "A_LOCAL";
    case B_LOCAL:
      return "B_LOCAL";
    case AB_COMMON:
      return "AB_COMMON";
    case AB_MIXED:
      return "AB_MIXED";
    default:
      return "UNKNOWN";
  }
}

void TheoryAtomClassifier::debug_dump() const {
  auto side = [](const char* name, const SymbolSet& symbols, const TermSet& terms) {
    std::cout << "SYMBOLS OF " << name << ":\n";
    for (const Symbol* s : symbols) std::cout << "  " << s->get_name() << "\n";
    std::cout << "TERMS OF " << name << ":\n";
    for (const Term_* t : terms) std::cout << "  <" << t->get_id() << ">  " << t->to_str() << "\n";
  };
  std::cout << "BEGIN TCLASSIFIER DUMP\n";
  side("A", A_symbols, A_terms);
  std::cout << "\n";
  side("B", B_symbols, B_terms);
  std::cout << "END TCLASSIFIER DUMP" << std::endl;
}

}  // namespace brox::itp
