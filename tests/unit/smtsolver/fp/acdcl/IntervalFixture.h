// Values and terms of small and single formats for the interval tests.
#ifndef TESTS_UNIT_SMTSOLVER_FP_ACDCL_INTERVALFIXTURE_H
#define TESTS_UNIT_SMTSOLVER_FP_ACDCL_INTERVALFIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace acdcl_test {

using brox::IEEEFloat;
using brox::QNumber;
using brox::Term_;

// Eight exponent bits and 23 stored mantissa bits, so the sign is bit 31 and pattern 1 is the
// smallest subnormal.
inline const IEEEFloat::format f32{8, 23};

// num/den rounded to nearest in the format (the cases choose exact values).
inline IEEEFloat val(int64_t num, int64_t den = 1, IEEEFloat::format f = f32) {
  return IEEEFloat::from_number(QNumber(num, den), f, IEEEFloat::ROUND_NEAREST_EVEN);
}
inline IEEEFloat nan(IEEEFloat::format f = f32) {
  IEEEFloat v(f, IEEEFloat::ROUND_NEAREST_EVEN);
  v.self_nan();
  return v;
}
inline IEEEFloat inf(bool negative, IEEEFloat::format f = f32) {
  IEEEFloat v(f, IEEEFloat::ROUND_NEAREST_EVEN);
  v.self_inf(negative);
  return v;
}
inline IEEEFloat zero(bool negative, IEEEFloat::format f = f32) {
  IEEEFloat v(f, IEEEFloat::ROUND_NEAREST_EVEN);
  v.self_zero(negative);
  return v;
}
// The cast to a signed value limits patterns to those below 2^63, so the sign of a wider value has
// to be set afterwards.
inline IEEEFloat bits(uint64_t pattern, IEEEFloat::format f = f32) {
  return IEEEFloat::from_bits(QNumber(static_cast<int64_t>(pattern)), f);
}
// 2^k exactly.
inline IEEEFloat pow2(int k, IEEEFloat::format f = f32) {
  // The power is built as an exact rational, because 2^1022 would not fit the int64_t arguments of
  // val. A negative k inverts it: for k = -3 the loop reaches 8 and the result is 1/8.
  QNumber q(1);
  for (int i = 0; i < (k < 0 ? -k : k); ++i) q = q * QNumber(2);
  if (k < 0) q = QNumber(1) / q;
  return IEEEFloat::from_number(q, f, IEEEFloat::ROUND_NEAREST_EVEN);
}
inline IEEEFloat negated(IEEEFloat v) {
  v.self_neg();
  return v;
}
// One packed step up or down.
inline IEEEFloat stepped(IEEEFloat v, bool up) {
  v.packed_next(up);
  return v;
}
inline IEEEFloat plus(IEEEFloat a, const IEEEFloat& b) {
  // a is a copy, so the caller's value keeps its own rounding mode.
  a.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
  a += b;
  return a;
}
inline ::testing::AssertionResult same(const IEEEFloat& a, const IEEEFloat& b) {
  // The packed forms are compared because under IEEE equality NaN would differ from itself and -0
  // would equal +0.
  if (IEEEFloat::Packed(a) == IEEEFloat::Packed(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.to_str() << " is not " << b.to_str();
}

struct TermFixture {
  // tm must stay ahead of f32_sort, whose initialiser calls it.
  brox::TermManager tm;
  const brox::DataType* f32_sort = tm.get_fp_type(8, 23);
  const Term_* var(const std::string& name, const brox::DataType* sort = nullptr) {
    return tm.make_constant(tm.make_symbol(name, sort != nullptr ? sort : f32_sort));
  }
  const Term_* num(const IEEEFloat& v) {
    // The sort follows the value's own format, so a tiny value becomes a tiny numeral without a
    // separate argument.
    const IEEEFloat::format& f = v.get_format();
    return tm.make_fp_bits_number(v.get_bits(), f.exp_width, f.mant_width);
  }
};

}  // namespace acdcl_test

#endif
