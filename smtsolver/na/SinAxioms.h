// The lemmas about the sine function with which the transcendental solver
// refines its linear abstraction, where every sin term, every shift term
// .{sin.shift}(t) (t reduced into [-pi, pi)) and pi are opaque variables:
// range and symmetry, the ties between sin(t), its shift term and sin of
// that shift, the shape of sine on one period (signs, bounding lines, exact
// values), monotonicity, and tangents and secants on either half of the
// period. Each generator appends only clauses the current model does not
// satisfy and returns how many it appended; `proofs` may be null.
#ifndef SMTSOLVER_NA_SINAXIOMS_H
#define SMTSOLVER_NA_SINAXIOMS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/na/AxiomsProvider.h"

namespace brox::na {

class RationalApproximator;

class SinAxioms : public AxiomsProvider {
 public:
  using Bounds = std::pair<QNumber, QNumber>;

  // Nothing is owned; shift_symbol is .{sin.shift} (Real to Real), and
  // pi_symbol the head of the constant pi.
  SinAxioms(TermManager* mgr, ModelEvaluator* evaluator, RationalApproximator* approximator,
            const Symbol* shift_symbol, const Symbol* pi_symbol)
      : AxiomsProvider(mgr, evaluator),
        approximator(approximator),
        shift_symbol(shift_symbol),
        pi_symbol(pi_symbol) {}

  std::vector<std::pair<std::string, std::string>> get_stats() const;

  // p = sin(t).
  uint64_t make_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs);
  // p = sin(s) for a shift term s; 0 for any other argument.
  uint64_t make_shift_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs);
  // p = sin(t), q = sin(s) with s the shift term of t.
  uint64_t make_shift_invariant_lemma(const Term_* p, const Term_* q, LemmaList& out,
                                      ProofList* proofs);
  // (2n-1)pi <= t < (2n+1)pi -> s = t - 2n pi, n an integer.
  uint64_t make_shift_lemma(const Term_* p, const Term_* q, const QNumber& n, LemmaList& out,
                            ProofList* proofs);
  // p1 = sin(a), p2 = sin(b) for shift terms a and b, the order a < b.
  uint64_t make_monotonicity_lemma(const Term_* p1, const Term_* p2, LemmaList& out,
                                   ProofList* proofs);
  // p = sin(x) for a shift term x; the bounds enclose sin c and cos c. A
  // non-zero precision shortens the line's coefficients to convergents; at
  // precision 0 (c the model's point) they are rounded outwards to short
  // binary fractions where that still excludes the model.
  uint64_t make_tangent_lemma(const Term_* p, const QNumber& c, const Bounds& sin_c,
                              const Bounds& cos_c, int precision, LemmaList& out,
                              ProofList* proofs);
  // Between a and b on one side of 0; the bounds enclose sin a and sin b.
  // With `always` the clause is emitted also where the model meets it.
  uint64_t make_secant_lemma(const Term_* p, const QNumber& a, const Bounds& at_a, const QNumber& b,
                             const Bounds& at_b, int precision, LemmaList& out, ProofList* proofs,
                             bool always = false);

 private:
  const Term_* pi();
  // k·pi, built as pi·k.
  const Term_* pi_times(const QNumber& k);
  uint64_t emit(bool pass, const Clause& lits, LemmaList& out, ProofList* proofs,
                uint64_t& counter);

  RationalApproximator* approximator;
  const Symbol* shift_symbol;
  const Symbol* pi_symbol;
  uint64_t num_initial_lemmas = 0;
  uint64_t num_shift_initial_lemmas = 0;
  uint64_t num_shift_invariant_lemmas = 0;
  uint64_t num_shift_lemmas = 0;
  uint64_t num_monotonicity_lemmas = 0;
  uint64_t num_tangent_lemmas = 0;
  uint64_t num_secant_lemmas = 0;
};

}  // namespace brox::na

#endif
