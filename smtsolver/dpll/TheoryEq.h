// An equality between two terms that one theory solver found and offers to
// the others. A solver that can explain its equalities derives its own class;
// the base class cannot explain itself.
#ifndef SMTSOLVER_DPLL_THEORYEQ_H
#define SMTSOLVER_DPLL_THEORYEQ_H

#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"

namespace brox {

class Term_;
namespace dpll::proof {
class TheoryProof;
}

class TheoryEq {
 public:
  TheoryEq(const Term_* left, const Term_* right) : left(left), right(right) {}
  TheoryEq(const TheoryEq&) = delete;
  TheoryEq& operator=(const TheoryEq&) = delete;
  virtual ~TheoryEq() = default;

  // Fills `out` with the literals that imply the equality and, when `proof`
  // is not null, stores a new theory proof there; false when it cannot.
  virtual bool explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof);
  // Whether `explain` would succeed now, without building the explanation.
  virtual bool holds() const { return false; }
  // A copy owned by the caller (released with destroy).
  virtual TheoryEq* new_copy() const;
  virtual void destroy();

  std::string to_str() const;

  const Term_* left;
  const Term_* right;
};

// Releases an equality; nothing for null.
inline void destroy(TheoryEq* eq) {
  if (eq != nullptr) eq->destroy();
}

}  // namespace brox

#endif
