// Interpolants of the lazy bit-blasting engine's conflicts. A bit-level
// refutation has no useful interpolant of its own, so the conflict's
// floating-point literals are interpolated instead: by inlining equalities
// between the two parts when asked and when that closes the conflict, else
// by replaying them into a temporary interval engine and interpolating its
// refutation. Nothing is owned; the classifier is the current request's.
#ifndef SMTSOLVER_FP_FPLAZYBVINTERPOLATOR_H
#define SMTSOLVER_FP_FPLAZYBVINTERPOLATOR_H

#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/proofs/Interpolator.h"

namespace brox {

class TermManager;
class Term_;

namespace itp {
class TheoryAtomClassifier;
}

namespace fp {

class FpBvProof;

class FpLazyBvInterpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  FpLazyBvInterpolator(TermManager* manager, bool eq_inlining,
                       itp::Interpolator::Algorithm algorithm)
      : manager(manager), eq_inlining(eq_inlining), algorithm(algorithm) {}

  // Throws error when the conflict cannot be interpolated.
  const Term_* get_interpolant(itp::TheoryAtomClassifier* c, FpBvProof* proof);
  // Null when inlining does not close the conflict.
  const Term_* get_eq_interpolant(FpBvProof* proof);
  const Term_* get_interval_interpolant(FpBvProof* proof);

 private:
  TermManager* manager;
  bool eq_inlining;
  itp::Interpolator::Algorithm algorithm;
  itp::TheoryAtomClassifier* classifier = nullptr;
};

}  // namespace fp
}  // namespace brox

#endif
