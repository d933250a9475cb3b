// The lemmas of the abstract sine S(x). Every sine application S(y) of the
// model has a shifted twin S(s), s a shift variable kept in [−pi, pi) and
// equal to y moved there by whole periods; the shape lemmas of one period
// (phase, zero crossings, the lines through pi, the significant values,
// monotone zones) are stated over shift variables only. pi is the constant
// of `pi_symbol`.
#ifndef IC3SMT_LINEARIZATION_SINAXIOMS_H
#define IC3SMT_LINEARIZATION_SINAXIOMS_H

#include "ic3smt/linearization/ExpAxioms.h"
#include "smtsolver/na/Enclosures.h"

namespace brox::ic3 {

// The shift count of y for the half period p, shared with the solver.
using na::sin_shift;

class SinAxioms : public FunctionAxioms {
 public:
  SinAxioms(Logger* logger, TermManager* term_manager, const Symbol* fsin, const Symbol* pi)
      : FunctionAxioms(logger, term_manager, fsin), pi_symbol(pi) {}

  LemmaVector make_initial_axioms(const Term_* p) override;
  // p = S(x) with x a shift variable.
  LemmaVector make_shift_initial_axioms(const Term_* p);
  // p = S(y) of the model, q = S(s) its twin.
  LemmaVector make_shift_invariant(const Term_* p, const Term_* q);
  // s = y − 2k·pi where y lies in the k-th period; k an integer.
  LemmaVector make_shift_lemma(const Term_* p, const Term_* q, const QNumber& k);
  // zone −1, 0 or 1: the decreasing, increasing and decreasing parts of
  // [−pi, pi); any other zone raises `Exception`.
  LemmaVector make_monotone_lemma(const Term_* p1, const Term_* p2, int zone);
  LemmaVector make_tangent_lemma(const Term_* p, const QNumber& c, const QBounds& v,
                                 const QBounds& d);
  // a != b.
  LemmaVector make_secant_lemma(const Term_* p, const QNumber& a, const QBounds& fa,
                                const QNumber& b, const QBounds& fb);

  bool add_bound = false;
  bool add_zero = false;
  bool add_symmetry = false;
  bool add_phase = false;
  bool add_pi = false;
  bool add_significant_values = false;

 private:
  const Term_* pi();
  // pi·c, the numeral second.
  const Term_* pi_times(const QNumber& c);

  const Symbol* pi_symbol;
};

}  // namespace brox::ic3

#endif
