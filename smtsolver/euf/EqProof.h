// Equality proofs of the congruence-closure engine: small reference-counted
// DAGs (nodes are shared through the engine's caches), every kind but the
// conflict stating one equality get_left() = get_right(). Terms belong to the
// term manager; each node owns one reference to each sub-proof it points to.
#ifndef SMTSOLVER_EUF_EQPROOF_H
#define SMTSOLVER_EUF_EQPROOF_H

#include <deque>
#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::euf {

class Solver;

class EqProof : public proof::Proof {
 public:
  virtual const Term_* get_left() const { return nullptr; }
  virtual const Term_* get_right() const { return nullptr; }
};

// An asserted atom. For an equality atom the sides are its arguments; for any
// other Boolean atom the atom itself equals true.
class EqHyp : public EqProof {
 public:
  EqHyp(const Term_* left, const Term_* right, const Term_* atom)
      : left(left), right(right), atom(atom) {}
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
  const Term_* atom;
};

// A chain of equalities from left to right; a step may be stated either way
// round. Without steps it proves left = left.
class EqTrans : public EqProof {
 public:
  EqTrans(const Term_* left, const Term_* right) : left(left), right(right) {}
  ~EqTrans() override;
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
  std::deque<EqProof*> steps;
};

// f(a1..an) = f(b1..bn); args[i] is null where ai and bi are one term.
class EqCongr : public EqProof {
 public:
  EqCongr(const Term_* left, const Term_* right) : left(left), right(right) {}
  ~EqCongr() override;
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
  std::vector<EqProof*> args;
};

// An atom assumed false and contradicted. Without rhs, `proof` shows the
// atom's two arguments equal; with rhs (the true term), the atom equals true.
class EqNeq : public EqProof {
 public:
  EqNeq(const Term_* atom, EqProof* proof, const Term_* rhs);
  ~EqNeq() override;
  const Term_* get_left() const override;
  const Term_* get_right() const override;
  const Term_* atom;
  EqProof* proof;
  const Term_* rhs;
};

// Two numerals of different value made equal.
class EqNumericNeq : public EqProof {
 public:
  EqNumericNeq(const Term_* left, const Term_* right, EqProof* proof)
      : left(left), right(right), proof(proof) {}
  ~EqNumericNeq() override;
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
  EqProof* proof;
};

// A <= atom asserted false whose arguments' classes hold numerals that
// satisfy it; the side proofs are null where the argument is the numeral.
class EqNumericRel : public EqProof {
 public:
  EqNumericRel(const Term_* left, const Term_* right, const Term_* atom, EqProof* left_proof,
               EqProof* right_proof)
      : left(left), right(right), atom(atom), left_proof(left_proof), right_proof(right_proof) {}
  ~EqNumericRel() override;
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
  const Term_* atom;
  EqProof* left_proof;
  EqProof* right_proof;
};

// A dynamic Ackermann lemma: `left` equals `right` under the equalities of
// their arguments. A leaf.
class EqDynAck : public EqProof {
 public:
  EqDynAck(const Term_* left, const Term_* right) : left(left), right(right) {}
  const Term_* get_left() const override { return left; }
  const Term_* get_right() const override { return right; }
  const Term_* left;
  const Term_* right;
};

// An inconsistent literal set whose proof is computed on demand; a negative
// literal is the negation term of its atom.
class EqConflict : public EqProof {
 public:
  // The literals and the negation of `atom`.
  EqConflict(Solver* solver, const Term_* atom, const TermList& literals);
  // The literals with the first and the last exchanged; must not be empty.
  EqConflict(Solver* solver, const TermList& literals);
  ~EqConflict() override;
  // A new reference owned by the caller.
  EqProof* compute();
  Solver* solver;
  TermList literals;
};

}  // namespace brox::euf

#endif
