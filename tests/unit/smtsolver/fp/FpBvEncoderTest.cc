#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/fp/FpBvEncoder.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::BVNumber;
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
  // A third of the pairs, spread so that every pattern meets many partners.
  for (uint32_t a = 0; a < kPatterns; ++a) {
    for (uint32_t b = a % 3; b < kPatterns; b += 3) {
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

namespace {

using brox::IEEEFloat;

// The exactly rounded pattern of (-1)^sign * mant * 2^exp2 in the small
// format, or of the special value the flags ask for.
std::string exact_rounding(bool sign, uint32_t mant, int exp2, IEEEFloat::rounding_mode mode) {
  if (mant == 0) return sign ? "64" : "0";
  QNumber value(mant);
  value = exp2 >= 0 ? value * QNumber(int64_t(1) << exp2) : value / QNumber(int64_t(1) << -exp2);
  if (sign) value = QNumber(0) - value;
  return IEEEFloat::from_number(value, {kE, kM}, mode).get_bits().to_str();
}

struct RoundingTest : FpBvEncoderTest {
  const Term_* one_bit(bool b) { return target.make_bv_number(b ? 1 : 0, 1); }
  // A 6-bit two's complement exponent.
  const Term_* exponent(int e) { return target.make_bv_number((e + 64) % 64, 6); }
  const Term_* modes[4] = {target.make_bv_number(0, 2), target.make_bv_number(1, 2),
                           target.make_bv_number(2, 2), target.make_bv_number(3, 2)};
  // The literal the rounding folds to once the fresh if-then-else variables
  // are resolved through their defining side constraints.
  std::string resolve(const Term_* r, TermList side) {
    for (int round = 0; round < 64; ++round) {
      if (target.number_values.contains(r->get_symbol())) {
        return target.number_values.find(r->get_symbol())->second.to_str();
      }
      TermList from, to;
      for (const Term_*& c : side) {
        if (target.get_tag(c->get_symbol()) != brox::SymbolTag::EQ) continue;
        const Term_* k = c->get_child(0);
        const Term_* v = c->get_child(1);
        if (!target.number_values.contains(v->get_symbol())) std::swap(k, v);
        if (!target.number_values.contains(v->get_symbol())) continue;
        from.push_back(k);
        to.push_back(v);
      }
      if (from.empty()) return "unresolved " + r->to_str();
      r = target.substitute(r, from, to);
      for (const Term_*& c : side) c = target.substitute(c, from, to);
    }
    return "unresolved";
  }
};

// Every sign, 7-bit significand, exponent and mode of literal inputs.
TEST_F(RoundingTest, LiteralInputsRoundExactly) {
  for (int mode = 0; mode < 4; ++mode) {
    for (int sign = 0; sign < 2; ++sign) {
      for (uint32_t mant = 0; mant < 128; ++mant) {
        for (int exp = -10; exp <= 6; ++exp) {
          SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(sign) + " " +
                       std::to_string(mant) + " " + std::to_string(exp));
          const Term_* r = encoder->enc_do_rounding(modes[mode], {kE, kM}, one_bit(false),
                                                    one_bit(false), one_bit(sign), exponent(exp),
                                                    target.make_bv_number(mant, 7), 0, false);
          ASSERT_TRUE(target.number_values.contains(r->get_symbol())) << r->to_str();
          EXPECT_EQ(target.number_values.find(r->get_symbol())->second.to_str(),
                    exact_rounding(sign, mant, exp - 6, IEEEFloat::rounding_mode(mode)));
        }
      }
    }
  }
}

// Symbolic significands take the shifting circuits (logarithmic and, for a
// limit, linear); the result with the significand fixed is the same.
TEST_F(RoundingTest, SymbolicSignificandRoundsExactly) {
  const Term_* m = target.make_constant(target.make_symbol("m", target.get_bv_type(7)));
  const Term_* rm = target.make_constant(target.make_symbol("rm", target.get_bv_type(2)));
  for (unsigned limit : {0u, 2u}) {
    for (int mode = 0; mode < 4; ++mode) {
      for (uint32_t mant = limit == 0 ? 0 : 32; mant < 128; mant += limit == 0 ? 3 : 2) {
        for (int exp : {-9, -3, 0, 4}) {
          SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(mode) + " " +
                       std::to_string(mant) + " " + std::to_string(exp));
          TermList side;
          encoder->get_bv_encoding(source.make_fprounding_even(), &side);  // resets the call
          const Term_* r =
              encoder->enc_do_rounding(rm, {kE, kM}, one_bit(false), one_bit(false),
                                       one_bit(mode == 3), exponent(exp), m, limit, false);
          side = encoder->side_constraints;
          TermList from{m, rm}, to{target.make_bv_number(mant, 7), modes[mode]};
          for (const Term_*& c : side) c = target.substitute(c, from, to);
          EXPECT_EQ(resolve(target.substitute(r, from, to), side),
                    exact_rounding(mode == 3, mant, exp - 6, IEEEFloat::rounding_mode(mode)));
        }
      }
    }
  }
}

TEST_F(RoundingTest, SpecialFlagsOverrideTheValue) {
  const Term_* m = target.make_bv_number(100, 7);
  const Term_* e = exponent(2);
  const struct {
    bool nan, inf, sign;
    uint32_t bits;
  } rows[] = {{true, true, false, kNan},
              {true, false, false, kNan},
              {false, true, true, 0x78},
              {false, true, false, 0x38}};
  for (const auto& row : rows) {
    const Term_* r = encoder->enc_do_rounding(modes[1], {kE, kM}, one_bit(row.nan),
                                              one_bit(row.inf), one_bit(row.sign), e, m, 0, false);
    EXPECT_EQ(target.number_values.find(r->get_symbol())->second.to_str(),
              std::to_string(row.bits));
  }
}

}  // namespace

namespace {

using Mode = IEEEFloat::rounding_mode;

// The pattern IEEEFloat gives, with NaN read as the canonical one.
std::string bits_of(const IEEEFloat& v) {
  if (!v.is_nan()) return v.get_bits().to_str();
  IEEEFloat nan(v.get_format(), IEEEFloat::ROUND_NEAREST_EVEN);
  nan.self_nan();
  return nan.get_bits().to_str();
}

IEEEFloat small(uint32_t bits, Mode mode) {
  IEEEFloat v = IEEEFloat::from_bits(QNumber(int64_t(bits)), {kE, kM});
  v.rounding = mode;
  return v;
}

struct ArithmeticTest : FpBvEncoderTest {
  const Term_* rm_term(int mode) {
    const Term_* rms[4] = {source.make_fprounding_even(), source.make_fprounding_zero(),
                           source.make_fprounding_plus_inf(), source.make_fprounding_minus_inf()};
    return rms[mode];
  }

  using Make = const Term_* (TermManager::*)(const Term_*, const Term_*, const Term_*);
  using Apply = IEEEFloat& (IEEEFloat::*)(const IEEEFloat&);
  // A fifth of the operand pairs under nearest-even and a 13th under each
  // directed mode, spread so that every pattern meets many partners.
  void check_binary(Make make, Apply apply) {
    for (int mode = 0; mode < 4; ++mode) {
      const uint32_t stride = mode == 0 ? 5 : 13;
      for (uint32_t a = 0; a < kPatterns; ++a) {
        for (uint32_t b = (a * 7) % stride; b < kPatterns; b += stride) {
          SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(a) + " " + std::to_string(b));
          IEEEFloat expected = small(a, Mode(mode));
          (expected.*apply)(small(b, Mode(mode)));
          ASSERT_EQ(folded((source.*make)(rm_term(mode), num(a), num(b))), bits_of(expected));
        }
      }
    }
  }
};

TEST_F(ArithmeticTest, AddMatchesIEEEFloat) {
  check_binary(&TermManager::make_fp_add, &IEEEFloat::operator+=);
}
TEST_F(ArithmeticTest, SubMatchesIEEEFloat) {
  check_binary(&TermManager::make_fp_sub, &IEEEFloat::operator-=);
}
TEST_F(ArithmeticTest, MulMatchesIEEEFloat) {
  check_binary(&TermManager::make_fp_mul, &IEEEFloat::operator*=);
}
TEST_F(ArithmeticTest, DivMatchesIEEEFloat) {
  check_binary(&TermManager::make_fp_div, &IEEEFloat::operator/=);
}

TEST_F(ArithmeticTest, UnaryOperatorsAndConversionsMatchIEEEFloat) {
  for (int mode = 0; mode < 4; ++mode) {
    for (uint32_t a = 0; a < kPatterns; ++a) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(a));
      IEEEFloat root = small(a, Mode(mode));
      root.sqrt();
      EXPECT_EQ(folded(source.make_fp_sqrt(rm_term(mode), num(a))), bits_of(root));
      for (auto [e, m] : {std::pair<uint64_t, uint64_t>{2, 2}, {4, 5}, {3, 2}, {2, 3}}) {
        IEEEFloat cast = small(a, Mode(mode));
        cast.set_format({e, m});
        EXPECT_EQ(folded(source.make_fp_cast(e, m, rm_term(mode), num(a))), bits_of(cast))
            << e << " " << m;
      }
    }
    for (uint32_t v = 0; v < 256; ++v) {
      SCOPED_TRACE(std::to_string(mode) + " bv " + std::to_string(v));
      const Term_* bv = source.make_bv_number(v, 8);
      const int64_t as_signed = v < 128 ? int64_t(v) : int64_t(v) - 256;
      EXPECT_EQ(folded(source.make_fp_from_sbv(kE, kM, rm_term(mode), bv)),
                bits_of(IEEEFloat::from_number(QNumber(as_signed), {kE, kM}, Mode(mode))));
      EXPECT_EQ(folded(source.make_fp_from_ubv(kE, kM, rm_term(mode), bv)),
                bits_of(IEEEFloat::from_number(QNumber(int64_t(v)), {kE, kM}, Mode(mode))));
    }
  }
}

}  // namespace

namespace {

// Tiny formats, where NaN read as a number is not an integer, a wider
// exponent keeps some subnormals subnormal and the count of fraction places
// of a subnormal passes m + 1 bits: the conversion to a bit-vector,
// roundToIntegral and the widening cast on every pattern and mode, against
// the folding of constants.
TEST_F(ArithmeticTest, TinyFormatConversionsMatchIEEEFloat) {
  struct Case {
    uint64_t e, m;
  };
  const Case formats[] = {{2, 2}, {2, 3}, {2, 5}, {3, 2}, {3, 5}, {4, 3}};
  for (const Case& f : formats) {
    const std::pair<uint64_t, uint64_t> casts[] = {{f.e + 1, f.m}, {f.e + 1, f.m + 1}};
    for (int mode = 0; mode < 4; ++mode) {
      for (uint32_t a = 0; a < (1u << (1 + f.e + f.m)); ++a) {
        SCOPED_TRACE(std::to_string(f.e) + " " + std::to_string(f.m) + " mode " +
                     std::to_string(mode) + " pattern " + std::to_string(a));
        const Term_* x = source.make_fp_bits_number(QNumber(int64_t(a)), f.e, f.m);
        IEEEFloat v = IEEEFloat::from_bits(QNumber(int64_t(a)), {f.e, f.m});
        if (v.is_nan()) v.self_nan();
        v.rounding = Mode(mode);
        for (uint64_t w : {3, 6}) {
          QNumber n;
          BVNumber::twos_complement(v.to_integer(w), static_cast<unsigned long>(w), n);
          EXPECT_EQ(folded(source.make_fp_to_bv(w, rm_term(mode), x)), n.to_str()) << w;
        }
        EXPECT_EQ(folded(source.make_fp_round_to_int(rm_term(mode), x)), bits_of(round(v)));
        for (auto [e, m] : casts) {
          IEEEFloat cast = v;
          cast.set_format({e, m});
          EXPECT_EQ(folded(source.make_fp_cast(e, m, rm_term(mode), x)), bits_of(cast))
              << e << " " << m;
        }
      }
    }
  }
}

}  // namespace

namespace {

// Single-precision cases with known results.
TEST_F(ArithmeticTest, SinglePrecisionCases) {
  const auto f32 = [&](uint32_t bits) {
    return source.make_fp_bits_number(QNumber(int64_t(bits)), 8, 23);
  };
  const uint32_t one = 0x3f800000, max = 0x7f7fffff, inf = 0x7f800000, neg = 0x80000000;
  const uint32_t half_ulp = 0x33800000;  // 2^-24
  const struct {
    const char* what;
    const Term_* t;
    uint32_t bits;
  } cases[] = {
      {"tie to even", source.make_fp_add(rm_term(0), f32(one), f32(half_ulp)), one},
      {"tie upward", source.make_fp_add(rm_term(2), f32(one), f32(half_ulp)), one + 1},
      {"x + -x", source.make_fp_add(rm_term(0), f32(one), f32(one | neg)), 0},
      {"x + -x downward", source.make_fp_add(rm_term(3), f32(one), f32(one | neg)), neg},
      {"overflow nearest", source.make_fp_add(rm_term(0), f32(max), f32(max)), inf},
      {"overflow toward zero", source.make_fp_add(rm_term(1), f32(max), f32(max)), max},
      {"negative overflow upward", source.make_fp_add(rm_term(2), f32(max | neg), f32(max | neg)),
       max | neg},
      {"0 * inf", source.make_fp_mul(rm_term(0), f32(0), f32(inf)), 0xff800001},
      {"-2 * +0", source.make_fp_mul(rm_term(0), f32(0xc0000000), f32(0)), neg},
      {"1 / -0", source.make_fp_div(rm_term(0), f32(one), f32(neg)), inf | neg},
      {"sqrt(-0)", source.make_fp_sqrt(rm_term(0), f32(neg)), neg},
      {"sqrt(4)", source.make_fp_sqrt(rm_term(1), f32(0x40800000)), 0x40000000},
      {"from_ubv 2^24+1 nearest",
       source.make_fp_from_ubv(8, 23, rm_term(0), source.make_bv_number((1 << 24) + 1, 32)),
       0x4b800000},
      {"from_ubv 2^24+1 upward",
       source.make_fp_from_ubv(8, 23, rm_term(2), source.make_bv_number((1 << 24) + 1, 32)),
       0x4b800001},
      {"from_sbv most negative",
       source.make_fp_from_sbv(8, 23, rm_term(0),
                               source.make_bv_number(QNumber(int64_t(1) << 31), 32)),
       0xcf000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folded(c.t), std::to_string(c.bits)) << c.what;
  }
}

}  // namespace

namespace {

// roundToIntegral on every pattern and mode, against integer arithmetic on
// the value in units of the smallest subnormal (1/32).
TEST_F(ArithmeticTest, RoundToIntegralOnEveryPattern) {
  for (int mode = 0; mode < 4; ++mode) {
    for (uint32_t a = 0; a < kPatterns; ++a) {
      const Value v = decode(a);
      std::string expected;
      if (v.nan || v.inf) {
        expected = v.nan ? std::to_string(kNan) : std::to_string(a);
      } else {
        const uint32_t frac = a & 7, exp = (a >> 3) & 7;
        const int64_t units = exp == 0 ? frac : int64_t(8 + frac) << (exp - 1);
        const int64_t below = units / 32, rest = units % 32;
        int64_t n = below;
        const bool up = v.neg ? mode == 3 : mode == 2;
        if (rest != 0 && (mode == 0 ? (rest > 16 || (rest == 16 && below % 2 == 1)) : up)) ++n;
        expected = n == 0 ? (v.neg ? "64" : "0")
                          : bits_of(IEEEFloat::from_number(QNumber(v.neg ? -n : n), {kE, kM},
                                                           IEEEFloat::ROUND_NEAREST_EVEN));
      }
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(a));
      EXPECT_EQ(folded(source.make_fp_round_to_int(rm_term(mode), num(a))), expected);
    }
  }
}

}  // namespace

namespace {

// Products whose first operand is subnormal or barely normal, on formats
// where the exponent is narrow against the significand (normalized
// subnormals reach far below the exponent field's range) and wide against
// it (the rounding's significand is narrower than its exponent).
TEST_F(ArithmeticTest, ProductsOfTinyOperandsOnLopsidedFormatsMatchIEEEFloat) {
  const struct { uint64_t e, m; } formats[] = {{2, 6}, {3, 8}, {7, 2}};
  for (const auto& f : formats) {
    const uint32_t low = 2u << f.m;  // exponent field 0 or 1
    const uint32_t patterns = 1u << (1 + f.e + f.m);
    // Some 30 first operands against some 60 partners of every kind.
    const uint32_t a_step = low / 30 + 1, b_step = patterns / 60 + 1;
    for (int mode = 0; mode < 4; ++mode) {
      for (uint32_t a = mode; a < low; a += a_step) {
        for (uint32_t b = a % b_step; b < patterns; b += b_step) {
          SCOPED_TRACE(std::to_string(f.e) + " " + std::to_string(f.m) + " " +
                       std::to_string(mode) + " " + std::to_string(a) + " " + std::to_string(b));
          IEEEFloat expected = IEEEFloat::from_bits(QNumber(int64_t(a)), {f.e, f.m});
          expected.rounding = Mode(mode);
          expected *= IEEEFloat::from_bits(QNumber(int64_t(b)), {f.e, f.m});
          const Term_* x = source.make_fp_bits_number(QNumber(int64_t(a)), f.e, f.m);
          const Term_* y = source.make_fp_bits_number(QNumber(int64_t(b)), f.e, f.m);
          ASSERT_EQ(folded(source.make_fp_mul(rm_term(mode), x, y)), bits_of(expected));
        }
      }
    }
  }
}

TEST_F(ArithmeticTest, FormatsTheCircuitsCannotBuildAreRefused) {
  // (_ FloatingPoint 5 3): the exponent is wider than the significand.
  const QNumber pattern(int64_t(0x3e));  // 1.5 * 2^0
  const Term_* wide = source.make_fp_bits_number(pattern, 5, 2);
  TermList side;
  try {
    encoder->get_bv_encoding(source.make_fp_add(rm_term(0), wide, wide), &side);
    FAIL() << "no error";
  } catch (const FpBvEncoder::error& e) {
    EXPECT_STREQ(e.what(),
                 "unsupported floating-point format for this operation: (_ FloatingPoint 5 3)");
  }
  // Multiplication builds there; it is the same format.
  IEEEFloat square = IEEEFloat::from_bits(pattern, {5, 2});
  square.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
  square *= IEEEFloat::from_bits(pattern, {5, 2});
  EXPECT_EQ(folded(source.make_fp_mul(rm_term(0), wide, wide)), bits_of(square));
}

}  // namespace

namespace {

// The operators over free operands: the shifters and selections the literal
// cases fold away are built, and resolve to the exact result once the
// operands are fixed.
TEST_F(RoundingTest, SymbolicOperandsMatchIEEEFloat) {
  const brox::DataType* sort = source.get_fp_type(kE, kM);
  const Term_* x = source.make_constant(source.make_symbol("x", sort));
  const Term_* y = source.make_constant(source.make_symbol("y", sort));
  using Make = const Term_* (TermManager::*)(const Term_*, const Term_*, const Term_*);
  using Apply = IEEEFloat& (IEEEFloat::*)(const IEEEFloat&);
  const struct {
    const char* what;
    Make make;
    Apply apply;
  } ops[] = {{"add", &TermManager::make_fp_add, &IEEEFloat::operator+= },
              {"sub", &TermManager::make_fp_sub, &IEEEFloat::operator-= },
               {"mul", &TermManager::make_fp_mul, &IEEEFloat::operator*= },
                {"div", &TermManager::make_fp_div, &IEEEFloat::operator/= } };
  const Term_* rms[4] = {source.make_fprounding_even(), source.make_fprounding_zero(),
                         source.make_fprounding_plus_inf(), source.make_fprounding_minus_inf()};
  for (const auto& op : ops) {
    for (int mode = 0; mode < 4; ++mode) {
      TermList side;
      const Term_* r = encoder->get_bv_encoding((source.*op.make)(rms[mode], x, y), &side);
      const Term_* ex = encoder->get_cached(x);
      const Term_* ey = encoder->get_cached(y);
      for (uint32_t a = mode; a < kPatterns; a += 9) {
        for (uint32_t b = (a * 5) % 11; b < kPatterns; b += 11) {
          SCOPED_TRACE(std::string(op.what) + " " + std::to_string(mode) + " " + std::to_string(a) +
                       " " + std::to_string(b));
          IEEEFloat a_value = IEEEFloat::from_bits(QNumber(int64_t(a)), {kE, kM});
          a_value.rounding = IEEEFloat::rounding_mode(mode);
          (a_value.*op.apply)(IEEEFloat::from_bits(QNumber(int64_t(b)), {kE, kM}));
          std::string expected = a_value.get_bits().to_str();
          if (a_value.is_nan()) expected = std::to_string(kNan);
          TermList from{ex, ey}, to{target.make_bv_number(a, 7), target.make_bv_number(b, 7)};
          TermList fixed = side;
          for (const Term_*& c : fixed) c = target.substitute(c, from, to);
          ASSERT_EQ(resolve(target.substitute(r, from, to), fixed), expected);
        }
      }
    }
  }
}

struct CountingSink : brox::bv::ClauseSink {
  brox::bv::BvLit new_atom() override { return brox::bv::BvLit::of_var(vars++); }
  bool get_proxy(const Term_*, brox::bv::BvLit*) override { return false; }
  void add_clause() override {
    ++clauses;
    clause.clear();
  }
  int32_t vars = 0;
  size_t clauses = 0;
};

// Clauses the default graph conversion gives what `build` encodes: its
// result and the side constraints, over free operands.
size_t clauses_of(const std::function<const Term_*(TermManager& source, TermManager& target,
                                                   FpBvEncoder&)>& build) {
  TermManager source, target;
  brox::StdTermSimplifier simpl(&target);
  target.simplifier = &simpl;
  target.simplify_enabled = true;
  brox::Configuration config;
  FpBvEncoder encoder(&source, &target, &config.theory.fp);
  const Term_* r = build(source, target, encoder);
  auto clausifier = brox::bv::make_word_clausifier(&target, &config.theory.fp.bv);
  CountingSink sink;
  const Term_* out = target.make_constant(target.make_symbol("out", r->get_type()));
  clausifier->bit_blast(target.make_equal(r, out), &sink);
  for (const Term_* c : encoder.side_constraints) clausifier->bit_blast(c, &sink);
  return sink.clauses;
}

const Term_* free_bv(TermManager& tm, const char* name, uint64_t width) {
  return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(width)));
}

// The rounding of a free significand of w bits into single precision.
size_t rounding_clauses(uint64_t w) {
  return clauses_of([w](TermManager&, TermManager& target, FpBvEncoder& encoder) {
    return encoder.enc_do_rounding(free_bv(target, "rm", 2), {8, 23}, free_bv(target, "nan", 1),
                                   free_bv(target, "inf", 1), free_bv(target, "sign", 1),
                                   free_bv(target, "e", 10), free_bv(target, "m", w), 0, false);
  });
}

// A sum of two free values with m stored fraction bits and an 8-bit exponent.
size_t addition_clauses(uint64_t m) {
  return clauses_of([m](TermManager& source, TermManager&, FpBvEncoder& encoder) {
    const brox::DataType* sort = source.get_fp_type(8, m);
    const Term_* x = source.make_constant(source.make_symbol("x", sort));
    const Term_* y = source.make_constant(source.make_symbol("y", sort));
    TermList side;
    const Term_* r =
        encoder.get_bv_encoding(source.make_fp_add(source.make_fprounding_even(), x, y), &side);
    encoder.side_constraints = side;
    return r;
  });
}

// A product or a quotient of two free single-precision values.
size_t single_clauses(bool divide) {
  return clauses_of([divide](TermManager& source, TermManager&, FpBvEncoder& encoder) {
    const brox::DataType* sort = source.get_fp_type(8, 23);
    const Term_* x = source.make_constant(source.make_symbol("x", sort));
    const Term_* y = source.make_constant(source.make_symbol("y", sort));
    const Term_* rm = source.make_fprounding_even();
    TermList side;
    const Term_* r = encoder.get_bv_encoding(
        divide ? source.make_fp_div(rm, x, y) : source.make_fp_mul(rm, x, y), &side);
    encoder.side_constraints = side;
    return r;
  });
}

// A product rounds from its top m+3 bits and a sticky bit, and the shift
// into the subnormal range finds its sticky bit with a mask: a product of
// the whole 48 bits and a second shifter for the sticky bit took 17.3k and
// 28.3k clauses.
TEST(CircuitSize, SingleProductAndQuotientRoundShortSignificands) {
  EXPECT_LT(single_clauses(false), 15500u);
  EXPECT_LT(single_clauses(true), 28000u);
}

// The shifters read only the amount bits that can be set: doubling the
// width (a product's significand, then twice that; a sum's operands)
// adds a stage per shifter and doubles its rows, no more. A shifter that
// took the whole amount word spent a stage on each of its always-zero bits
// and grew with the square of the width.
TEST(CircuitSize, GrowsWithTheWidthTimesItsLogarithm) {
  const struct {
    const char* what;
    size_t narrow, wide;
  } cases[] = {{"rounding", rounding_clauses(48), rounding_clauses(96)},
               {"addition", addition_clauses(23), addition_clauses(47)}};
  for (const auto& c : cases) {
    EXPECT_LT(c.wide * 10, c.narrow * 22) << c.what << ": " << c.narrow << " " << c.wide;
  }
}

}  // namespace
