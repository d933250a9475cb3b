// The proof of one theory-combination argument: the conflict of one solver
// and the chain of equalities, each with the proof of the solver that
// derived it.
#ifndef SMTSOLVER_DPLL_THEORYCOMBINATIONCHAIN_H
#define SMTSOLVER_DPLL_THEORYCOMBINATIONCHAIN_H

#include <utility>
#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryEq.h"

namespace brox::proof {

class TheoryCombinationChain : public Proof {
 public:
  // Adopts the reference of `first`.
  explicit TheoryCombinationChain(dpll::proof::TheoryProof* first) : first(first) {}
  ~TheoryCombinationChain() override;

  // Adopts the equality and the proof's reference.
  void add_to_chain(TheoryEq* eq, dpll::proof::TheoryProof* p) { steps.emplace_back(eq, p); }

  dpll::proof::TheoryProof* first;
  std::vector<std::pair<TheoryEq*, dpll::proof::TheoryProof*>> steps;
};

}  // namespace brox::proof

#endif
