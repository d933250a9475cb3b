// The lemmas about the exponential function with which the transcendental
// solver refines its linear abstraction, where every exp(x) is an opaque
// variable: positivity and the values at and around 0, tangents below the
// curve at a rational point, secants above it between two points, and
// monotonicity between two exp terms. Each generator appends only clauses
// the current model does not satisfy and returns how many it appended;
// `proofs` may be null.
#ifndef SMTSOLVER_NA_EXPAXIOMS_H
#define SMTSOLVER_NA_EXPAXIOMS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/na/AxiomsProvider.h"

namespace brox {
class TerminationTest;
}

namespace brox::na {

class RationalApproximator;

class ExpAxioms : public AxiomsProvider {
 public:
  using Bounds = std::pair<QNumber, QNumber>;

  // The approximator is not owned; it shortens lemma coefficients.
  ExpAxioms(TermManager* mgr, ModelEvaluator* evaluator, RationalApproximator* approximator)
      : AxiomsProvider(mgr, evaluator), approximator(approximator) {}

  std::vector<std::pair<std::string, std::string>> get_stats() const;
  // Polled by the series of no_exp_intersection. Not owned; may be null.
  void set_termination_test(const TerminationTest* t) { termination_test = t; }

  // p is exp(x) throughout. A non-zero precision shortens the coefficients
  // of the line to continued-fraction convergents of that order, on the
  // side that keeps the lemma valid.
  uint64_t make_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs);
  // value and derivative enclose exp(c).
  uint64_t make_tangent_lemma(const Term_* p, const QNumber& c, const Bounds& value,
                              const Bounds& derivative, int precision, LemmaList& out,
                              ProofList* proofs);
  // a != b; the bounds enclose exp(a) and exp(b). With `always` the clause
  // is emitted also where the model meets it.
  uint64_t make_secant_lemma(const Term_* p, const QNumber& a, const Bounds& at_a, const QNumber& b,
                             const Bounds& at_b, int precision, LemmaList& out, ProofList* proofs,
                             bool always = false);
  uint64_t make_monotonicity_lemma(const Term_* p1, const Term_* p2, LemmaList& out,
                                   ProofList* proofs);
  // True when the line y = a·x + b is shown to stay strictly below exp.
  bool no_exp_intersection(const QNumber& a, const QNumber& b);

 private:
  RationalApproximator* approximator;
  const TerminationTest* termination_test = nullptr;
  uint64_t num_initial_lemmas = 0;
  uint64_t num_tangent_lemmas = 0;
  uint64_t num_secant_lemmas = 0;
  uint64_t num_monotonicity_lemmas = 0;
};

}  // namespace brox::na

#endif
