// Proof nodes that only the integer solver makes: a constraint tightened by
// the solved equalities, a Diophantine conflict, an integer conflict as a
// whole and a branch-and-bound lemma. Vectors and numbers are copied.
#ifndef SMTSOLVER_LA_LAZPROOF_H
#define SMTSOLVER_LA_LAZPROOF_H

#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox::laz {

// The constraint ids.back() rewritten with the solved equalities ids[i]
// (multipliers coefficients[i]) and divided by `divisor`; `variable` is an
// id reserved while the proof was rewritten.
class LaZTighteningProof : public la::LaProof {
 public:
  LaZTighteningProof(const std::vector<int>& ids, const std::vector<QNumber>& coefficients,
                     const QNumber& divisor, int variable)
      : ids(ids), coefficients(coefficients), divisor(divisor), variable(variable) {}
  std::vector<int> ids;
  std::vector<QNumber> coefficients;
  QNumber divisor;
  int variable;
};

class LaZEqSubProof : public dpll::proof::TheoryProof {
 public:
  LaZEqSubProof(const std::vector<int>& ids, const std::vector<QNumber>& coefficients)
      : TheoryProof(nullptr, nullptr), ids(ids), coefficients(coefficients) {}
  std::vector<int> ids;
  std::vector<QNumber> coefficients;
};

// A branch of the internal search refuted on both sides: the refutations
// of the first and the second branch constraint (one reference each).
class LaZInternalBBProof : public dpll::proof::TheoryProof {
 public:
  LaZInternalBBProof(proof::Proof* first, proof::Proof* second, int first_id, int second_id,
                     const la::LinearTerm& first_term, const la::LinearTerm& second_term)
      : TheoryProof(nullptr, nullptr),
        first(first),
        second(second),
        first_id(first_id),
        second_id(second_id),
        first_term(first_term),
        second_term(second_term) {}
  ~LaZInternalBBProof() override {
    proof::unref(first);
    proof::unref(second);
  }
  proof::Proof* first;
  proof::Proof* second;
  int first_id;
  int second_id;
  la::LinearTerm first_term;
  la::LinearTerm second_term;
};

class LaZConflict : public dpll::proof::TheoryProof {
 public:
  explicit LaZConflict(const std::vector<int>& ids) : TheoryProof(nullptr, nullptr), ids(ids) {}
  std::vector<int> ids;
};

// The first two atoms of a branch-and-bound clause and the third, or the
// undefined literal for a two-atom clause.
class LaZBBLemma : public dpll::proof::TheoryProof {
 public:
  LaZBBLemma(TheoryLit a, TheoryLit b, TheoryLit c)
      : TheoryProof(nullptr, nullptr), lits{a, b, c} {}
  TheoryLit lits[3];
};

}  // namespace brox::laz

#endif
