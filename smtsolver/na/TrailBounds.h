#pragma once

#include <optional>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox {

class TermManager;
class Term_;

namespace na {

// The tightest numeral bounds the trail's atoms put on t: t <= c, t > c,
// c <= t, c > t, and t = c when not negated; either may be missing.
struct NumeralBounds {
  std::optional<QNumber> lo;
  std::optional<QNumber> hi;
};
NumeralBounds trail_numeral_bounds(const TermManager* manager, const std::vector<TheoryLit>& trail,
                                   const Term_* t);

}  // namespace na
}  // namespace brox
