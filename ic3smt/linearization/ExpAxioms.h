// The lemmas of the abstract exponential E(x): positivity and the values
// around 0, tangents below the curve, secants above it and monotonicity.
// Value and derivative bounds are (lower, upper) pairs computed by the
// caller.
#ifndef IC3SMT_LINEARIZATION_EXPAXIOMS_H
#define IC3SMT_LINEARIZATION_EXPAXIOMS_H

#include <utility>

#include "ic3smt/linearization/FunctionAxioms.h"

namespace brox::ic3 {

using QBounds = std::pair<QNumber, QNumber>;

class ExpAxioms : public FunctionAxioms {
 public:
  ExpAxioms(Logger* logger, TermManager* term_manager, const Symbol* fexp)
      : FunctionAxioms(logger, term_manager, fexp) {}

  LemmaVector make_initial_axioms(const Term_* p) override;
  LemmaVector make_tangent_lemma(const Term_* p, const QNumber& c, const QBounds& v,
                                 const QBounds& d);
  // a != b.
  LemmaVector make_secant_lemma(const Term_* p, const QNumber& a, const QBounds& fa,
                                const QNumber& b, const QBounds& fb);
  LemmaVector make_monotone_lemma(const Term_* p1, const Term_* p2);

  bool add_lower_bound = false;
  bool add_zero = false;
};

}  // namespace brox::ic3

#endif
