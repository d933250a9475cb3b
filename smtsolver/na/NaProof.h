// The proofs of the non-linear lemmas: each holds a copy of its clause and
// names its kind, the rule name of the lemma in exported proofs.
#ifndef SMTSOLVER_NA_NAPROOF_H
#define SMTSOLVER_NA_NAPROOF_H

#include <vector>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"

namespace brox {
class TermManager;
}

namespace brox::na {

class NaProof : public proof::Proof {
 public:
  explicit NaProof(const std::vector<TheoryLit>& clause) : clause(clause) {}
  virtual const char* get_external_name() const = 0;

  std::vector<TheoryLit> clause;
};

#define BROX_NA_LEMMA_KIND(Class, name)                             \
  class Class : public NaProof {                                    \
   public:                                                          \
    using NaProof::NaProof;                                         \
    const char* get_external_name() const override { return name; } \
  }

BROX_NA_LEMMA_KIND(MulSignLemma, "na-mul-sign");
BROX_NA_LEMMA_KIND(MulZeroLemma, "na-mul-zero");
BROX_NA_LEMMA_KIND(MulNeutralLemma, "na-mul-neutral");
BROX_NA_LEMMA_KIND(MulProportionalityLemma, "na-mul-proportionality");
BROX_NA_LEMMA_KIND(MulTangentLemma, "na-mul-tangent");
BROX_NA_LEMMA_KIND(MulMonotonicityLemma, "na-mul-monotonicity");
BROX_NA_LEMMA_KIND(MulBoundLemma, "na-mul-bound");
// Division lemmas tie a quotient to the product of divisor and quotient.
BROX_NA_LEMMA_KIND(DivLemma, "na-div");
BROX_NA_LEMMA_KIND(ExpLemma, "na-exp");
BROX_NA_LEMMA_KIND(PiBoundsLemma, "na-pi-bound");
BROX_NA_LEMMA_KIND(SinLemma, "na-sin");
// A literal of the trail that the true values of exp, sin, log and pi
// refute, negated, beside the negated equalities that set its variables to
// numerals; point_fact_holds checks one.
BROX_NA_LEMMA_KIND(PointFactLemma, "na-point-fact");

#undef BROX_NA_LEMMA_KIND

// Whether the clause is a point fact that holds at every real point: all
// its literals but one are negated equalities, each between a variable and
// a numeral, and that one, with those numerals for the variables, holds no
// variable and is true by the certified enclosures of the true values. A
// clause of any other shape is not one.
bool point_fact_holds(TermManager* m, const std::vector<TheoryLit>& clause);

}  // namespace brox::na

#endif
