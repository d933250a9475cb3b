/*
 * Combines and substitutes equations in place, carrying constants along with the variable terms.
 */
#include "smtsolver/laz/Equation.h"

namespace brox::laz {

Equation& Equation::comb_with(const Equation& e, const QNumber& c) {
  if (c.is_zero()) return *this;
  for (const VarCoeff& t : e.terms()) add_var(t.coeff * c, t.var);
  if (e.has_const()) add_const(e.get_const() * c);
  return *this;
}

Equation& Equation::comb_with(const QNumber& c1, const Equation& e, const QNumber& c2) {
  // Scaling comes first, so c1 does not also multiply e's share.
  mult(c1);
  return comb_with(e, c2);
}

Equation& Equation::substitute_var(int v, const Equation& e) {
  // Read before the base call eliminates v, as the constant still needs it: 3v + 1 = 0 with -v + x
  // + 2 = 0 gives 3x + 7 = 0.
  const QNumber k = coeff(v);
  if (k.is_zero()) return *this;
  la::Equation::substitute_var(v, e);
  if (e.has_const()) add_const(k * e.get_const());
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Equation& e) {
  return out << e.to_str();
}

}  // namespace brox::laz
