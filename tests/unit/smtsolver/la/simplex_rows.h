// Rows for the simplex core's tests: s = the sum of the terms, s basic.
#ifndef TESTS_UNIT_SMTSOLVER_LA_SIMPLEX_ROWS_H
#define TESTS_UNIT_SMTSOLVER_LA_SIMPLEX_ROWS_H

#include <initializer_list>
#include <utility>

#include "smtsolver/la/Solver.h"

namespace brox::la {

inline Equation row(int s, std::initializer_list<std::pair<int, QNumber>> terms) {
  Equation e;
  for (const auto& [v, c] : terms) e.add_var(c, v);
  e.add_var(-1, s);
  e.set_basic_var(s);
  return e;
}

}  // namespace brox::la

#endif
