/*
 * Complements bounds in place and renders bounds and constraints as text, with each to_str going
 * through print, which every kind of constraint overrides.
 */
#include "smtsolver/fp/acdcl/FpConstraint.h"

#include <sstream>

#include "smtsolver/terms/TermBank.h"

namespace brox::fp {

void FpBoundElement::self_complement() {
  // The step must come before the flip, as its direction is read from the old side: a lower
  // bound's value moves down, an upper bound's up.
  value.packed_next(!is_lower);
  is_lower = !is_lower;
}

std::ostream& FpBoundElement::print(std::ostream& out) const {
  out << "MI(" << (term != nullptr ? term->to_shallow_str() : std::string("<NULL>"))
      << (is_lower ? " >= " : " <= ") << value.to_str() << ")";
  return out;
}

std::string FpBoundElement::to_str() const {
  std::ostringstream out;
  print(out);
  return out.str();
}

std::string FpConstraint::to_str() const {
  std::ostringstream out;
  print(out);
  return out.str();
}

std::ostream& FpBoundsConstraint::print(std::ostream& out) const {
  out << "C[";
  for (const FpBoundElement& e : elements) e.print(out << " ");
  return out << " ]";
}

std::ostream& FpTLitConstraint::print(std::ostream& out) const {
  out << "C[ " << (lit.negative() ? "!" : "") << lit.atom()->to_str() << "{" << lit.atom()->get_id()
      << "}"
      << " ]";
  return out;
}

}  // namespace brox::fp
