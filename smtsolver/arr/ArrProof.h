// Proofs of array lemmas: what each lemma was made from, kept so that the
// lemma's theory interpolant can be computed later.
#ifndef SMTSOLVER_ARR_ARRPROOF_H
#define SMTSOLVER_ARR_ARRPROOF_H

#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"

namespace brox::arr {

// The common base the array interpolator accepts.
class LemmaProof : public proof::Proof {};

// read(write, index) = the write's value.
class WriteProof : public LemmaProof {
 public:
  WriteProof(const Term_* write, const Term_* index) : write(write), index(index) {}
  const Term_* write;
  const Term_* index;
};

// not premise, conclusion (a constant-array lemma).
class ConstProof : public LemmaProof {
 public:
  ConstProof(const Term_* premise, const Term_* conclusion)
      : premise(premise), conclusion(conclusion) {}
  const Term_* premise;
  const Term_* conclusion;
};

// A read-over-write or refinement lemma: a copy of its clause.
class RoWProof : public LemmaProof {
 public:
  explicit RoWProof(std::vector<TheoryLit> literals) : literals(std::move(literals)) {}
  std::vector<TheoryLit> literals;
};

// An extensionality lemma; the witness index may be null.
class ExtProof : public LemmaProof {
 public:
  ExtProof(const Term_* left, const Term_* right, const Term_* witness)
      : left(left), right(right), witness(witness) {}
  const Term_* left;
  const Term_* right;
  const Term_* witness;
};

}  // namespace brox::arr

#endif
