// Floating-point numerals, named by their IEEE-754 bit pattern and format and
// remembered with that pattern, and the four rounding-mode constants.

#include <string>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Goes through the bit pattern, so infinities and NaN become numerals by the same path as ordinary
// numbers. The negative flag has no effect when nan is set.
const Term_* special_value(TermManager& tm, uint64_t e, uint64_t m, bool nan, bool negative) {
  IEEEFloat v(IEEEFloat::format(e, m), IEEEFloat::ROUND_NEAREST_EVEN);
  if (nan) {
    v.self_nan();
  } else {
    v.self_inf(negative);
  }
  return tm.make_fp_bits_number(v.get_bits(), e, m);
}

}  // namespace

const Term_* TermManager::make_fprounding_even() {
  return make_constant(fprounding_even_symbol);
}

const Term_* TermManager::make_fprounding_zero() {
  return make_constant(fprounding_zero_symbol);
}

const Term_* TermManager::make_fprounding_plus_inf() {
  return make_constant(fprounding_plus_inf_symbol);
}

const Term_* TermManager::make_fprounding_minus_inf() {
  return make_constant(fprounding_minus_inf_symbol);
}

// The value remembered for the symbol is the pattern read as an unsigned integer, not the number
// it encodes. With checks enabled, a pattern wider than e + m + 1 bits is refused.
const Term_* TermManager::make_fp_bits_number(const QNumber& bits, uint64_t e, uint64_t m) {
  return make_pattern_number(bits, e + m + 1, "FP", std::to_string(e) + "_" + std::to_string(m),
                             [&] { return get_fp_type(e, m); });
}

// Rounding happens here and now, so rm must be one of the four rounding-mode constants; a variable
// of that sort is refused. For example, 1 in format (8, 23) is exact under each mode, has the
// pattern 1065353216 and is named "1065353216_8_23".
const Term_* TermManager::make_fp_rat_number(const QNumber& value, uint64_t e, uint64_t m,
                                             const Term_* rm) {
  const Symbol* s = rm->get_symbol();
  IEEEFloat::rounding_mode mode;
  if (s == fprounding_even_symbol) {
    mode = IEEEFloat::ROUND_NEAREST_EVEN;
  } else if (s == fprounding_zero_symbol) {
    mode = IEEEFloat::ROUND_ZERO;
  } else if (s == fprounding_plus_inf_symbol) {
    mode = IEEEFloat::ROUND_PLUS_INF;
  } else if (s == fprounding_minus_inf_symbol) {
    mode = IEEEFloat::ROUND_MINUS_INF;
  } else {
    throw error("unsupported rounding mode: " + rm->to_shallow_str());
  }
  const QNumber bits = IEEEFloat::from_number(value, IEEEFloat::format(e, m), mode).get_bits();
  // Numbers that round to the same pattern share one term, since only the pattern and the format
  // enter the name.
  return make_fp_bits_number(bits, e, m);
}

const Term_* TermManager::make_fp_plus_inf(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, false, false);
}

const Term_* TermManager::make_fp_minus_inf(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, false, true);
}

const Term_* TermManager::make_fp_nan(uint64_t e, uint64_t m) {
  return special_value(*this, e, m, true, false);
}

}  // namespace brox
