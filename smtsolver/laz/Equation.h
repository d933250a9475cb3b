// The integer solver's equality: the representation of a linear-arithmetic
// equation (sum of coefficient·variable + constant = 0), with the
// combinations that variable elimination needs. Negative variables are
// tracking variables: -k carries the multiplier of the equation added
// under id k, so any derived equation says which given equations it came
// from and with which weights.
#ifndef SMTSOLVER_LAZ_EQUATION_H
#define SMTSOLVER_LAZ_EQUATION_H

#include <ostream>
#include <string>

#include "smtsolver/la/Equation.h"

namespace brox::laz {

class Equation : public la::Equation {
 public:
  Equation() = default;
  Equation(const la::Equation& e) : la::Equation(e) {}  // NOLINT: same representation

  // this := this + c·e.
  Equation& comb_with(const Equation& e, const QNumber& c);
  // this := c1·this + c2·e.
  Equation& comb_with(const QNumber& c1, const Equation& e, const QNumber& c2);
  // Replaces v by what e (read as -v + r = 0) defines for it, constant
  // included.
  Equation& substitute_var(int v, const Equation& e);
  std::string to_str() const { return la::Equation::to_str(true); }
};

std::ostream& operator<<(std::ostream& out, const Equation& e);

}  // namespace brox::laz

#endif
