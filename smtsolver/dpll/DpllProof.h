// The proof nodes of the DPLL engine's resolution proofs. Each node holds one
// reference on every clause and node it points to and drops them when it is
// deleted, so a sub-proof shared by many learnt clauses exists once.
#ifndef SMTSOLVER_DPLL_DPLLPROOF_H
#define SMTSOLVER_DPLL_DPLLPROOF_H

#include <utility>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/dpll/Proof.h"

namespace brox {

namespace dpll::proof {

// A clause of the problem, taken as given. Takes its own clause reference.
class ClauseHyp : public brox::proof::Proof {
 public:
  explicit ClauseHyp(Clause* c) : clause(c) { c->retain(); }
  ~ClauseHyp() override { clause->release(); }

  Clause* clause;
};

// The unit clause of a decided backtrack-point literal or user assumption.
class AssumptionHyp : public ClauseHyp {
 public:
  using ClauseHyp::ClauseHyp;
};

// The clause obtained by resolving `first`'s clause successively with each
// step's clause on the step's pivot variable.
class BooleanResolutionChain : public brox::proof::Proof {
 public:
  // Adopts the caller's reference on `p`.
  explicit BooleanResolutionChain(brox::proof::Proof* p) : first(p) {}
  ~BooleanResolutionChain() override {
    brox::proof::unref(first);
    for (auto& s : steps) brox::proof::unref(s.second);
  }
  // Adopts the caller's reference on `p`.
  void add_to_chain(Lit pivot, brox::proof::Proof* p) { steps.emplace_back(pivot, p); }

  brox::proof::Proof* first;
  std::vector<std::pair<Lit, brox::proof::Proof*>> steps;
};

// A theory clause together with the theory's certificate for it. Takes its
// own clause reference and adopts the reference on `proof`.
class TheoryLemma : public brox::proof::Proof {
 public:
  TheoryLemma(Clause* c, TheoryProof* proof) : clause(c), proof(proof) { c->retain(); }
  ~TheoryLemma() override {
    clause->release();
    brox::proof::unref(proof);
  }

  Clause* clause;
  TheoryProof* proof;
};

}  // namespace dpll::proof

namespace proof {

// A clause the all-SAT caller fed into the search.
class AllSatNewClause : public dpll::proof::ClauseHyp {
 public:
  using ClauseHyp::ClauseHyp;
};

}  // namespace proof

}  // namespace brox

#endif
