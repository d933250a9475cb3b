// Theory interpolants of non-linear lemmas: only a lemma whose atoms all
// belong to one side of the partition has one, false when that side is A
// (atoms common to both sides count for A unless a B-local one is present)
// and true when it is B. Any other lemma raises `error`, received by the
// interpolation driver as a `brox::Exception`.
#ifndef SMTSOLVER_NA_INTERPOLATOR_H
#define SMTSOLVER_NA_INTERPOLATOR_H

#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"

namespace brox {

class TermManager;
class Term_;

namespace itp {
class TheoryAtomClassifier;
}

namespace na {

class NaProof;

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // The term manager is not owned; the results are its constants.
  explicit Interpolator(TermManager* mgr) : manager(mgr) {}

  const Term_* get_interpolant(itp::TheoryAtomClassifier* classifier, NaProof* proof);
  // The lemma has at least one literal.
  const Term_* get_trivial_interpolant(itp::TheoryAtomClassifier* classifier,
                                       const std::vector<TheoryLit>& lemma);

 private:
  TermManager* manager;
};

}  // namespace na
}  // namespace brox

#endif
