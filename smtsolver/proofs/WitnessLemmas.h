// Extensionality lemmas in refutations. The array engine states that two
// arrays a and b are equal or differ at a fresh index k, (a = b) or
// (a[k] != b[k]), and for arrays whose equality folds to false (values apart
// by their constants) only (a[k] != b[k]). Neither clause is valid: each
// defines k as an index where a and b differ. Added to a problem, such
// definitions keep it satisfiable as long as every k is free: the witness of
// one pair only, absent from the problem clauses the refutation reads, and
// absent from the arrays of every pair (so that each k can be chosen on its
// own once the others are). Valid lemmas may mention k freely.
#ifndef SMTSOLVER_PROOFS_WITNESSLEMMAS_H
#define SMTSOLVER_PROOFS_WITNESSLEMMAS_H

#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class TermManager;
class Term_;

namespace proof {

class WitnessLemmas {
 public:
  explicit WitnessLemmas(TermManager* m) : m(m) {}

  // Whether the clause is an extensionality lemma whose witness is not the
  // witness of another pair already; its witness is then kept for fault().
  bool add(const std::vector<TheoryLit>& clause);
  // The empty text when no witness kept occurs in the atoms of the problem
  // clauses and assumptions the refutation reads, or in any pair's arrays;
  // else the fault.
  std::string fault(const std::vector<const Term_*>& problem_atoms) const;

 private:
  using Pair = std::pair<const Term_*, const Term_*>;

  bool is_witness(const Term_* k) const;
  // a[k] as the engine builds it: a constant array's element, else the
  // read itself, unsimplified.
  const Term_* element(const Term_* a, const Term_* k);
  // Whether reads is the equality of a[k] and b[k] (either order of sides).
  bool reads_at(const Term_* reads, const Term_* a, const Term_* b, const Term_* k);
  bool keep(const Term_* k, const Term_* a, const Term_* b);

  TermManager* m;
  hsh::HashMap<const Term_*, Pair> pairs;
};

}  // namespace proof
}  // namespace brox

#endif
