// Proofs of the interval search's refutations: resolution over literals that
// are bounds on floating-point terms or the literals the main search assumed.
// Leaves are hypotheses and valid lemmas (one per propagation step and one
// per implication between two bounds of a term); inner nodes are flat
// resolution chains. Nodes are reference counted like every proof node.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALPROOF_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALPROOF_H

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"

namespace brox {

class TermManager;
class Term_;

namespace euf {
class Solver;
class EqProof;
}  // namespace euf

namespace fp {

// With a term: term >=p value (sign clear) or term <p value (sign set),
// value a floating-point numeral. Without a term: the theory literal in
// value. The all-zero literal is undefined.
class FpBoundLit {
 public:
  FpBoundLit() = default;
  FpBoundLit(const Term_* term, const Term_* numeral, bool negated)
      : term(term), value(reinterpret_cast<uintptr_t>(numeral) | (negated ? 1u : 0u)) {}
  explicit FpBoundLit(TheoryLit lit) : value(lit.word()) {}

  bool negated() const { return (value & 1) != 0; }
  bool undefined() const { return term == nullptr && value == 0; }
  // The numeral (with a term) or the atom (without).
  const Term_* value_term() const {
    return reinterpret_cast<const Term_*>(static_cast<uintptr_t>(value & ~uint64_t(1)));
  }
  FpBoundLit operator~() const {
    FpBoundLit l = *this;
    l.value ^= 1;
    return l;
  }
  bool operator==(const FpBoundLit&) const = default;
  uint64_t hash() const;

  // The literal as a theory literal over a floating-point atom; a literal
  // without term is returned unchanged. New atoms are made in tm.
  TheoryLit to_lit(TermManager* tm) const;
  std::string to_str() const;
  std::string to_term_str() const;

  const Term_* term = nullptr;
  uint64_t value = 0;
};

// Lemma literal order: negated first, then by the id of the value term for
// equal terms, literals without term first, then by term id.
bool Lemma_lt(const FpBoundLit& a, const FpBoundLit& b);

class FpIntervalProof : public proof::Proof {
 public:
  virtual void debug_dump_rec(std::ostream& out, int indent, bool terms) const;
  void debug_dump(bool terms) const;
};

class FpIntervalHyp : public FpIntervalProof {
 public:
  explicit FpIntervalHyp(TheoryLit lit) : lit(lit) {}
  void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;
  TheoryLit lit;
};

// A valid clause.
class FpIntervalLemma : public FpIntervalProof {
 public:
  explicit FpIntervalLemma(std::vector<FpBoundLit> lits) : lits(std::move(lits)) {}
  void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;
  std::vector<FpBoundLit> lits;
};

// Resolution chain: the clause of first, resolved with the proof of every
// step on its pivot in order. Holds one reference to each proof.
class FpIntervalRes : public FpIntervalProof {
 public:
  using Step = std::pair<FpBoundLit, FpIntervalProof*>;
  explicit FpIntervalRes(FpIntervalProof* first) : first(first) {}
  ~FpIntervalRes() override;
  void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;
  FpIntervalProof* first;
  std::vector<Step> steps;
};

// A refutation found by the equality solver over rounding-mode constants;
// the solver is not owned, the reference to eq_proof (may be null) is
// adopted.
class FpRoundingEqProof : public FpIntervalProof {
 public:
  FpRoundingEqProof(euf::Solver* solver, euf::EqProof* eq_proof)
      : solver(solver), eq_proof(eq_proof) {}
  ~FpRoundingEqProof() override;
  euf::Solver* solver;
  euf::EqProof* eq_proof;
};

// The lemma fixing the rounding-mode term `term` to its constants.
class FpRoundingLemma : public FpIntervalProof {
 public:
  explicit FpRoundingLemma(const Term_* term) : term(term) {}
  const Term_* term;
};

// A refutation obtained with the rounding-mode equalities `atoms` assumed;
// adopts the reference to proof.
class FpIntervalSymbolicRounding : public FpIntervalProof {
 public:
  FpIntervalSymbolicRounding(FpIntervalProof* proof, std::vector<const Term_*> atoms)
      : proof(proof), atoms(std::move(atoms)) {}
  ~FpIntervalSymbolicRounding() override { proof::unref(proof); }
  FpIntervalProof* proof;
  std::vector<const Term_*> atoms;
};

}  // namespace fp
}  // namespace brox

#endif
