// Proof nodes of linear arithmetic: hypotheses name asserted constraints
// (with the half of an equality or disequality used), combinations add two
// inequalities with non-negative multipliers, so that a conflict proof adds
// up to 0 < 0 or 0 <= -k. Nodes are immutable and reference-counted; a
// constructor adopts the references it is given unless said otherwise.
#ifndef SMTSOLVER_LA_LAPROOF_H
#define SMTSOLVER_LA_LAPROOF_H

#include <cstdint>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/Equation.h"

namespace brox::la {

class LaProof : public proof::Proof {};

// Side: 0 for a bound, -1 for the <= half, +1 for the >= half of an equality
// or disequality.
class LaHyp : public LaProof {
 public:
  LaHyp(int32_t constraint, int32_t side) : constraint(constraint), side(side) {}
  int32_t constraint;
  int32_t side;
};

class LaComb : public LaProof {
 public:
  static const QNumber one;

  // Owns both coefficients (null stands for 1); adopts both proofs.
  LaComb(QNumber* c1, proof::Proof* p1, QNumber* c2, proof::Proof* p2, int32_t kind,
         int32_t coeff_sign, int32_t value_sign)
      : c1(c1),
        c2(c2),
        p1(p1),
        p2(p2),
        kind(kind),
        coeff_sign(coeff_sign),
        value_sign(value_sign) {}
  ~LaComb() override {
    delete c1;
    delete c2;
    proof::unref(p1);
    proof::unref(p2);
  }
  const QNumber& coeff1() const { return c1 != nullptr ? *c1 : one; }
  const QNumber& coeff2() const { return c2 != nullptr ? *c2 : one; }

  QNumber* c1;
  QNumber* c2;
  proof::Proof* p1;
  proof::Proof* p2;
  int32_t kind;  // 1, 2: row-conflict step below / above the bound; 0 otherwise
  int32_t coeff_sign;
  int32_t value_sign;
};

class LaCombImp : public LaProof {
 public:
  // Adopts the reason.
  LaCombImp(int32_t constraint, int32_t side, proof::Proof* reason)
      : constraint(constraint), side(side), reason(reason) {}
  ~LaCombImp() override { proof::unref(reason); }
  int32_t constraint;
  int32_t side;
  proof::Proof* reason;
};

class LaNeq : public LaProof {
 public:
  // Takes a reference of each refutation of its own.
  LaNeq(int32_t constraint, proof::Proof* below, proof::Proof* above)
      : constraint(constraint), below(proof::ref(below)), above(proof::ref(above)) {}
  ~LaNeq() override {
    proof::unref(below);
    proof::unref(above);
  }
  int32_t constraint;
  proof::Proof* below;  // refutation of x < k
  proof::Proof* above;  // refutation of x > k
};

class LaFakeHyp : public LaProof {
 public:
  // Owns the equation.
  LaFakeHyp(int32_t constraint, int32_t side, Equation* eq)
      : constraint(constraint), side(side), equation(eq) {}
  ~LaFakeHyp() override { delete equation; }
  int32_t constraint;
  int32_t side;
  Equation* equation;
};

}  // namespace brox::la

#endif
