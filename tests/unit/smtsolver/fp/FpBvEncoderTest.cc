#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/fp/FpBvEncoder.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::TermList;
using brox::TermManager;
using brox::fp::FpBvEncoder;

// (_ FloatingPoint 3 4): 3 exponent bits, 3 stored fraction bits, 128 patterns.
constexpr uint64_t kE = 3, kM = 3, kPatterns = 1u << (1 + kE + kM);
constexpr uint32_t kNan = 0x79;  // sign 1, exponent all ones, fraction 001

// An independent reading of a pattern of the small format.
struct Value {
  bool nan, inf, neg;
  QNumber magnitude;  // of finite values
  bool zero() const { return !nan && !inf && magnitude == 0; }
};

Value decode(uint32_t bits) {
  const uint32_t frac = bits & 7, exp = (bits >> 3) & 7;
  Value v{exp == 7 && frac != 0, exp == 7 && frac == 0, (bits >> 6) != 0, 0};
  if (exp == 7) return v;
  // bias 3: normal (8 + frac) * 2^(exp - 3 - 3), subnormal frac * 2^(-2 - 3)
  const QNumber significand = exp == 0 ? QNumber(frac) : QNumber(8 + frac);
  const int shift = (exp == 0 ? 1 : int(exp)) - 6;
  v.magnitude = shift >= 0 ? significand * QNumber(1 << shift) : significand / QNumber(1 << -shift);
  return v;
}

// -1, 0, 1 for a < b, a = b, a > b on non-NaN values (the zeros are equal).
int compare(const Value& a, const Value& b) {
  auto key = [](const Value& v, QNumber& out) {
    out = v.inf ? QNumber(1000) : v.magnitude;
    if (v.neg) out = QNumber(0) - out;
  };
  QNumber ka, kb;
  key(a, ka);
  key(b, kb);
  return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

struct FpBvEncoderTest : ::testing::Test {
  TermManager source;
  TermManager target;
  brox::StdTermSimplifier simpl{&target};
  brox::Configuration config;
  std::unique_ptr<FpBvEncoder> encoder;
  FpBvEncoderTest() {
    target.simplifier = &simpl;
    target.simplify_enabled = true;
    encoder = std::make_unique<FpBvEncoder>(&source, &target, &config.theory.fp);
  }
  const Term_* num(uint32_t bits) { return source.make_fp_bits_number(bits, kE, kM); }
  // The folded encoding: a Boolean constant ("true"/"false") or the pattern.
  std::string folded(const Term_* t) {
    TermList side;
    const Term_* r = encoder->get_bv_encoding(t, &side);
    if (r == target.true_term) return "true";
    if (r == target.false_term) return "false";
    auto v = target.number_values.find(r->get_symbol());
    return v == target.number_values.end() ? "unfolded " + r->to_str() : v->second.to_str();
  }
  // Whether every side constraint folds to true with the value v for r.
  bool satisfies(const TermList& side, const Term_* r, uint32_t v) {
    const Term_* value = target.make_bv_number(v, 1 + kE + kM);
    for (const Term_* c : side) {
      if (target.substitute(c, {r}, {value}) != target.true_term) return false;
    }
    return true;
  }
};

TEST_F(FpBvEncoderTest, ComparisonsAgainstExactValuesOnEveryPair) {
  for (uint32_t a = 0; a < kPatterns; ++a) {
    for (uint32_t b = 0; b < kPatterns; ++b) {
      const Value va = decode(a), vb = decode(b);
      const bool ordered = !va.nan && !vb.nan;
      const int c = ordered ? compare(va, vb) : 2;
      const auto yes = [](bool v) { return std::string(v ? "true" : "false"); };
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
      EXPECT_EQ(folded(source.make_fp_equal(num(a), num(b))), yes(ordered && c == 0));
      EXPECT_EQ(folded(source.make_fp_lt(num(a), num(b))), yes(ordered && c < 0));
      EXPECT_EQ(folded(source.make_fp_le(num(a), num(b))), yes(ordered && c <= 0));
      const Term_* same = source.make_equal(num(a), num(b));
      if (same != source.true_term && same != source.false_term) {
        EXPECT_EQ(folded(same), yes(a == b || (va.nan && vb.nan)));  // one NaN
      }
    }
  }
}

TEST_F(FpBvEncoderTest, SignOperatorsAndClassesOnEveryPattern) {
  for (uint32_t a = 0; a < kPatterns; ++a) {
    const Value v = decode(a);
    const auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
    const auto pattern = [&](uint32_t bits) { return std::to_string(v.nan ? kNan : bits); };
    SCOPED_TRACE(a);
    const Term_* x = num(a);
    EXPECT_EQ(folded(source.make_fp_neg(x)), pattern(a ^ 0x40));
    EXPECT_EQ(folded(source.make_fp_abs(x)), pattern(a & 0x3f));
    EXPECT_EQ(folded(source.make_fp_isnan(x)), yes(v.nan));
    EXPECT_EQ(folded(source.make_fp_isinf(x)), yes(v.inf));
    EXPECT_EQ(folded(source.make_fp_iszero(x)), yes(v.zero()));
    const uint32_t exp = (a >> 3) & 7;
    EXPECT_EQ(folded(source.make_fp_issubnormal(x)), yes(exp == 0 && !v.zero()));
    EXPECT_EQ(folded(source.make_fp_isnormal(x)), yes(exp != 0 && exp != 7));
    EXPECT_EQ(folded(source.make_fp_isneg(x)), yes(!v.nan && v.neg));
    EXPECT_EQ(folded(source.make_fp_ispos(x)), yes(!v.nan && !v.neg));
    // Reinterpretation: the pattern itself, every NaN made canonical.
    TermList side;
    const Term_* r = encoder->get_bv_encoding(
        source.make_fp_from_ieeebv(kE, kM, source.make_bv_number(a, 7)), &side);
    ASSERT_EQ(side.size(), 2u);  // the fresh value's NaN rule and its definition
    const uint32_t expected = v.nan ? kNan : a;
    EXPECT_TRUE(satisfies(side, r, expected));
    EXPECT_FALSE(satisfies(side, r, expected ^ 1));
  }
}

TEST_F(FpBvEncoderTest, MinMaxPerZeroMode) {
  const uint32_t pos_zero = 0, neg_zero = 0x40;
  // min, max of (+0, -0) per mode; every other pair against exact values.
  const struct {
    int mode;
    uint32_t min, max;
  } zero_rows[] = {{0, neg_zero, pos_zero},
                   {1, pos_zero, pos_zero},
                   {2, pos_zero, pos_zero},
                   {3, neg_zero, neg_zero}};
  for (const auto& row : zero_rows) {
    config.theory.fp.minmax_zero_mode = row.mode;
    encoder = std::make_unique<FpBvEncoder>(&source, &target, &config.theory.fp);
    SCOPED_TRACE(row.mode);
    EXPECT_EQ(folded(source.make_fp_min(num(pos_zero), num(neg_zero))), std::to_string(row.min));
    EXPECT_EQ(folded(source.make_fp_max(num(pos_zero), num(neg_zero))), std::to_string(row.max));
  }
  config.theory.fp.minmax_zero_mode = 1;
  encoder = std::make_unique<FpBvEncoder>(&source, &target, &config.theory.fp);
  for (uint32_t a = 0; a < kPatterns; ++a) {
    for (uint32_t b = 0; b < kPatterns; ++b) {
      const Value va = decode(a), vb = decode(b);
      if (va.zero() && vb.zero() && a != b) continue;
      uint32_t lo = kNan, hi = kNan;
      if (va.nan != vb.nan) {
        lo = hi = va.nan ? b : a;
      } else if (!va.nan) {
        const bool a_first = compare(va, vb) <= 0;
        lo = a_first ? a : b;
        hi = a_first ? b : a;
        if (compare(va, vb) == 0) lo = hi = a;
      }
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
      EXPECT_EQ(folded(source.make_fp_min(num(a), num(b))), std::to_string(lo));
      EXPECT_EQ(folded(source.make_fp_max(num(a), num(b))), std::to_string(hi));
    }
  }
  config.theory.fp.minmax_zero_mode = 5;
  encoder = std::make_unique<FpBvEncoder>(&source, &target, &config.theory.fp);
  TermList side;
  EXPECT_THROW(encoder->get_bv_encoding(source.make_fp_min(num(1), num(2)), &side),
               FpBvEncoder::error);
}

}  // namespace

namespace {

TEST_F(FpBvEncoderTest, LeavesTrailAndNewBitVectorTerms) {
  const Term_* rne = source.make_fprounding_even();
  const Term_* rtn = source.make_fprounding_minus_inf();
  const Term_* r = source.make_constant(source.make_symbol("r", source.get_fprounding_type()));
  const Term_* x = source.make_constant(source.make_symbol("x", source.get_fp_type(8, 23)));
  const Term_* v = source.make_constant(source.make_symbol("v", source.get_bv_type(32)));
  TermList side;
  EXPECT_EQ(encoder->get_bv_encoding(rne, &side), target.make_bv_number(0, 2));
  EXPECT_EQ(encoder->get_bv_encoding(rtn, &side), target.make_bv_number(3, 2));
  const Term_* er = encoder->get_bv_encoding(r, &side);
  EXPECT_STREQ(er->get_symbol()->get_name(), ".fp.r1");
  EXPECT_TRUE(side.empty());

  // A free single-precision value: only the canonical NaN among the NaNs.
  const Term_* ex = encoder->get_bv_encoding(x, &side);
  ASSERT_EQ(side.size(), 1u);
  for (uint32_t bits : {0xff800001u, 0x3f800000u, 0x7f800000u, 0x80000000u}) {
    EXPECT_EQ(target.substitute(side[0], {ex}, {target.make_bv_number(QNumber(bits), 32)}),
              target.true_term)
        << bits;
  }
  for (uint32_t bits : {0x7fc00000u, 0xff800002u, 0x7f800001u}) {
    EXPECT_EQ(target.substitute(side[0], {ex}, {target.make_bv_number(QNumber(bits), 32)}),
              target.false_term)
        << bits;
  }
  EXPECT_EQ(encoder->get_bv_encoding(x, &side), ex);  // cached: no new constraint
  EXPECT_TRUE(side.empty());

  // A bit-vector leaf is handed out once.
  const Term_* reinterpreted = source.make_fp_from_ieeebv(8, 23, v);
  encoder->get_bv_encoding(reinterpreted, &side);
  TermList fresh;
  ASSERT_TRUE(encoder->get_new_bv_terms(fresh));
  EXPECT_EQ(fresh, TermList{v});
  EXPECT_FALSE(encoder->get_new_bv_terms(fresh));

  // Retracting x forgets x and everything encoded after it, not before.
  encoder->retract_upto(x);
  EXPECT_EQ(encoder->get_cached(x), nullptr);
  EXPECT_EQ(encoder->get_cached(v), nullptr);
  EXPECT_EQ(encoder->get_cached(r), er);
  EXPECT_NE(encoder->get_bv_encoding(x, &side), ex);  // a fresh variable again
  encoder->retract_upto(source.make_fp_abs(x));       // not on the trail: all goes
  EXPECT_EQ(encoder->get_cached(r), nullptr);
  EXPECT_EQ(encoder->get_bv_encoding(rne, &side), target.make_bv_number(0, 2));
}

}  // namespace
