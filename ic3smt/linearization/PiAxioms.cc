/*
 * Builds strict inequalities between a given pi term and rational numerals; strictness excludes
 * nothing true, since pi is irrational.
 */
#include "ic3smt/linearization/PiAxioms.h"

namespace brox::ic3 {

LemmaVector PiAxioms::make_initial_axioms(const Term_* pi) {
  return {make_lt(pi, make_num(QNumber(355, 113))), make_gt(pi, make_num(QNumber(333, 106)))};
}

LemmaVector PiAxioms::make_bounds(const Term_* pi, const std::pair<QNumber, QNumber>& bounds) {
  return {make_and({make_gt(pi, make_num(bounds.first)), make_lt(pi, make_num(bounds.second))})};
}

}  // namespace brox::ic3
