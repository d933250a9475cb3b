// Theory interpolants of array lemmas. Array lemmas are explained by
// equalities only: when all atoms of a lemma lie on one side the answer is
// true or false at once; otherwise the lemma's negated literals, split by
// side, go to the equality-substitution interpolator. Extensionality lemmas
// are not supported.
//
// The atom statuses (0 A-local, 1 B-local, 2 common, 3 mixed, 4 neither)
// and the equality-substitution step come from the interpolation framework
// through the two functions given to `get_interpolant`.
#ifndef SMTSOLVER_ARR_INTERPOLATOR_H
#define SMTSOLVER_ARR_INTERPOLATOR_H

#include <functional>
#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"

namespace brox {

class TermManager;

namespace arr {

class LemmaProof;

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  enum Status { A_LOCAL = 0, B_LOCAL = 1, AB_COMMON = 2, AB_MIXED = 3, UNKNOWN = 4 };
  using StatusFn = std::function<int(const Term_*)>;
  // The interpolant of A and B (literals), or null when it has none.
  using EqSubstFn =
      std::function<const Term_*(const std::vector<TheoryLit>& a, const std::vector<TheoryLit>& b)>;

  explicit Interpolator(TermManager* mgr) : manager(mgr) {}

  const Term_* get_interpolant(const StatusFn& status, const EqSubstFn& eq_subst,
                               const LemmaProof* proof);
  const Term_* get_trivial_interpolant(const StatusFn& status, const EqSubstFn& eq_subst,
                                       const Term_* p, const Term_* q);
  const Term_* get_trivial_interpolant(const StatusFn& status, const EqSubstFn& eq_subst,
                                       const std::vector<TheoryLit>& literals);
  // 3 when either is 3, else 4 when either is 4, else the other of a common
  // one, else the shared value, else 4.
  static int get_common_status(int a, int b);

 private:
  TermManager* manager;
};

}  // namespace arr
}  // namespace brox

#endif
