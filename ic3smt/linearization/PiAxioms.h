// The bounds of the abstract constant pi, which the linearized model sees
// as a rational state variable that never changes.
#ifndef IC3SMT_LINEARIZATION_PIAXIOMS_H
#define IC3SMT_LINEARIZATION_PIAXIOMS_H

#include <utility>

#include "ic3smt/linearization/FunctionAxioms.h"

namespace brox::ic3 {

class PiAxioms : public FunctionAxioms {
 public:
  PiAxioms(Logger* logger, TermManager* term_manager, const Symbol* pi)
      : FunctionAxioms(logger, term_manager, pi) {}

  // 333/106 < pi < 355/113.
  LemmaVector make_initial_axioms(const Term_* pi) override;
  // The one conjunction lo < pi ∧ pi < hi.
  LemmaVector make_bounds(const Term_* pi, const std::pair<QNumber, QNumber>& bounds);
};

}  // namespace brox::ic3

#endif
