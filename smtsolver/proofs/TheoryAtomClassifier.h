// The per-lemma view of an interpolation problem that theory interpolators
// work with: the atoms of one theory lemma, and through them the terms and
// symbols of the theory, coloured A-local, B-local, common or mixed. Built
// over an atom classifier whose A side is chosen and must not change while
// this object is in use. Term-level if-then-else terms are opaque: coloured
// by their own membership only. Copyable; the scratch members make the const
// queries non-reentrant. Raises nothing of its own.
#ifndef SMTSOLVER_PROOFS_THEORYATOMCLASSIFIER_H
#define SMTSOLVER_PROOFS_THEORYATOMCLASSIFIER_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class Symbol;
class Term_;
class TermManager;

namespace itp {

class AtomClassifier;

class TheoryAtomClassifier {
 public:
  enum status : int32_t { A_LOCAL = 0, B_LOCAL = 1, AB_COMMON = 2, AB_MIXED = 3, UNKNOWN = 4 };

  using SymbolSet = hsh::HashSet<const Symbol*>;
  using TermSet = hsh::HashSet<const Term_*>;
  using TermVec = std::vector<const Term_*>;

  // Not owned; seeds `true` on both sides.
  explicit TheoryAtomClassifier(AtomClassifier* classifier);

  // Record the term's subterms and symbols on one side; a term with a DPLL
  // variable is also declared a temporary atom of that side in the atom
  // classifier, where the declaration outlives this object.
  void add_A_atom(const Term_* t);
  void add_B_atom(const Term_* t);
  void add_atom(int32_t var) { do_add_atom(var, nullptr); }
  // `mixed`, when given, receives the subterms of an atom of neither side.
  void do_add_atom(int32_t var, TermVec* mixed);
  void do_add_term(const Term_* t, SymbolSet* symbols, TermSet* terms);
  // Records a lemma's clause; with `split`, also the sides of its positive
  // AB-mixed equalities.
  void add_clause(const dpll::Clause& c, bool split);
  bool add_mixed_interface_equality(int32_t var);

  status classify(const Term_* t, bool strict) const;
  status classify_atom(const Term_* t) const {
    return of(A_terms.contains(t), B_terms.contains(t));
  }
  status classify_symbol(const Symbol* s) const {
    return of(A_symbols.contains(s), B_symbols.contains(s));
  }
  bool is_A_colorable(status s) const { return s == A_LOCAL || s == AB_COMMON; }
  bool is_B_colorable(status s) const { return s == B_LOCAL || s == AB_COMMON; }
  static status get_common_status(status a, status b);
  TheoryAtomClassifier flip() const;
  std::string to_str(status s) const;
  void debug_dump() const;

  AtomClassifier* get_classifier() const { return classifier; }
  // An atom of both sides goes to B, as the McMillan system colours it,
  // unless this is set: the inverse system colours such atoms A, and a
  // lemma's interpolant must split its atoms as the propositional system
  // does, else the partial interpolants of lemma and resolutions disagree.
  void set_shared_atoms_to_A(bool on) { shared_to_A = on; }

 private:
  static status of(bool in_A, bool in_B) {
    if (in_A) return in_B ? AB_COMMON : A_LOCAL;
    return in_B ? B_LOCAL : UNKNOWN;
  }
  TermManager* manager() const;
  int32_t var_of(const Term_* t) const;
  void collect(const Term_* t, TermVec& out) const;

  AtomClassifier* classifier;
  bool shared_to_A = false;
  SymbolSet A_symbols;
  TermSet A_terms;
  SymbolSet B_symbols;
  TermSet B_terms;
  mutable TermVec to_visit;
  mutable TermSet visited;
};

}  // namespace itp
}  // namespace brox

#endif
