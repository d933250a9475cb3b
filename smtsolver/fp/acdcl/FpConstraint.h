// Bound elements, the unit of every decision, propagation and learnt clause
// of the interval search, and the constraints the search propagates: clauses
// of bounds and asserted floating-point literals. Constraints are owned by
// whoever the creator hands them to (the engine); they hold copies of
// elements and never point into the domain's pool.
#ifndef SMTSOLVER_FP_ACDCL_FPCONSTRAINT_H
#define SMTSOLVER_FP_ACDCL_FPCONSTRAINT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/IEEEFloat.h"

namespace brox {

class Term_;

namespace fp {

// term >=p value (is_lower) or term <=p value. The term is null only in the
// domain's two sentinels.
class FpBoundElement {
 public:
  FpBoundElement() = default;
  FpBoundElement(bool is_lower, const Term_* term, const IEEEFloat& value)
      : term(term), is_lower(is_lower), value(value) {}

  // The bound that holds exactly where this one fails: (t >= v) becomes
  // (t <= v-) and (t <= v) becomes (t >= v+), one packed step away.
  void self_complement();

  std::ostream& print(std::ostream& out) const;
  std::string to_str() const;

  const Term_* term = nullptr;
  bool is_lower = false;
  IEEEFloat value;
};

class FpBoundsConstraint;
class FpTLitConstraint;

// The kind is a field so that the propagation loop tells the two apart
// without a dynamic_cast.
class FpConstraint {
 public:
  enum class Kind : uint8_t { BOUNDS, TLIT };
  virtual ~FpConstraint() = default;
  virtual std::ostream& print(std::ostream& out) const = 0;
  std::string to_str() const;
  // This constraint as a clause, or null.
  const FpBoundsConstraint* as_bounds() const;
  // This constraint as an assumed literal, or null.
  const FpTLitConstraint* as_tlit() const;
  const Kind kind;

 protected:
  explicit FpConstraint(Kind kind) : kind(kind) {}
};

// A clause: satisfied when one of its bounds holds.
class FpBoundsConstraint : public FpConstraint {
 public:
  FpBoundsConstraint() : FpConstraint(Kind::BOUNDS) {}
  std::ostream& print(std::ostream& out) const override;
  std::vector<FpBoundElement> elements;
  // Two bounds last found undecided together, looked at first next time
  // (equal when there are none).
  mutable uint32_t open[2] = {0, 0};
};

// A floating-point literal assumed by the main search.
class FpTLitConstraint : public FpConstraint {
 public:
  explicit FpTLitConstraint(TheoryLit lit) : FpConstraint(Kind::TLIT), lit(lit) {}
  std::ostream& print(std::ostream& out) const override;
  TheoryLit lit;
};

inline const FpBoundsConstraint* FpConstraint::as_bounds() const {
  return kind == Kind::BOUNDS ? static_cast<const FpBoundsConstraint*>(this) : nullptr;
}
inline const FpTLitConstraint* FpConstraint::as_tlit() const {
  return kind == Kind::TLIT ? static_cast<const FpTLitConstraint*>(this) : nullptr;
}

}  // namespace fp
}  // namespace brox

#endif
