// The lemmas of the abstract multiplication F(x, y) that stands for a
// non-linear product x·y: the initial axioms (commutativity, sign, zero,
// neutral element, proportionality), tangent lemmas at a point and
// monotonicity lemmas between two products. Each operation returns its
// lemmas as Boolean terms, in a fixed order, possibly none.
#ifndef IC3SMT_LINEARIZATION_MULTAXIOMS_H
#define IC3SMT_LINEARIZATION_MULTAXIOMS_H

#include "ic3smt/linearization/FunctionAxioms.h"

namespace brox::ic3 {

class MultAxioms : public FunctionAxioms {
 public:
  MultAxioms(Logger* logger, TermManager* term_manager, const Symbol* fmul)
      : FunctionAxioms(logger, term_manager, fmul) {}

  // A square of F stands for itself: it is never negative.
  const Term_* make_abs(const Term_* t);

  LemmaVector make_initial_axioms(const Term_* p) override;
  LemmaVector make_commutative_lemma(const Term_* p);
  LemmaVector make_sign_lemma(const Term_* p);
  LemmaVector make_zero_lemma(const Term_* p);
  LemmaVector make_neutral_lemma(const Term_* p);
  LemmaVector make_propotionality_lemma(const Term_* p);
  // b·x + a·y − a·b for p = F(x, y).
  const Term_* make_tangent_plane(const Term_* p, const QNumber& a, const QNumber& b);
  LemmaVector make_tangent_lemma(const Term_* p, const QNumber& a, const QNumber& b);
  LemmaVector make_monotone_lemma(const Term_* p, const Term_* q);

  // Set by the owner from the initial-axioms option mask.
  bool add_commutative = false;
  bool add_sign = false;
  bool add_zero = false;
  bool add_neutral = false;
  bool add_proportionality = false;

 private:
  static bool is_square(const Term_* t);
  // The four lemmas of a factor u shared by p and q, the other factors
  // being a (of p) and b (of q).
  void shared_factor_lemmas(const Term_* p, const Term_* q, const Term_* a, const Term_* b,
                            const Term_* u, LemmaVector& out);
  // The three lemmas comparing the factors (a1, b1) of p with (a2, b2) of q.
  void abs_factor_lemmas(const Term_* p, const Term_* q, const Term_* a1, const Term_* b1,
                         const Term_* a2, const Term_* b2, LemmaVector& out);
  void pairing_lemmas(const Term_* p, const Term_* q, const Term_* a1, const Term_* b1,
                      const Term_* a2, const Term_* b2, LemmaVector& out);
};

}  // namespace brox::ic3

#endif
