/*
 * Compares a software floating-point library with the host's own arithmetic, bit pattern by bit
 * pattern, in four rounding modes. Operand lists mix special values with random patterns, and two
 * templates run each operation on both sides, comparing results and, where asked, exception flags.
 * Later tests pin down fixed cases such as NaN choice, ties and underflow. Both sets of flags are
 * sticky and shared by the whole thread or program, so code that checks them clears them before
 * the operation. The host rounding mode is shared as well and goes back to nearest after each
 * comparison run.
 */
#include "smtsolver/foundation/SoftFloat.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <math.h>

#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

using namespace brox::swflt;

namespace {

// Host rounding modes in the order of the software codes 0 to 3.
const int kHostModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

// This and the next helpers copy the bytes, so the pattern is kept as it is and no numeric
// conversion takes place.
float soft_float_f32(float32 w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
float32 w32(float f) {
  float32 w;
  std::memcpy(&w, &f, 4);
  return w;
}
double soft_float_f64(float64 w) {
  double d;
  std::memcpy(&d, &w, 8);
  return d;
}
float64 w64(double d) {
  float64 w;
  std::memcpy(&w, &d, 8);
  return w;
}

// Translates the host flags raised since the last feclearexcept into the library's bits, so the
// caller must clear before the operation and call this right after it.
int8_t host_flags() {
  int8_t f = 0;
  if (std::fetestexcept(FE_INVALID)) f |= float_flag_invalid;
  if (std::fetestexcept(FE_DIVBYZERO)) f |= float_flag_divbyzero;
  if (std::fetestexcept(FE_OVERFLOW)) f |= float_flag_overflow;
  if (std::fetestexcept(FE_UNDERFLOW)) f |= float_flag_underflow;
  if (std::fetestexcept(FE_INEXACT)) f |= float_flag_inexact;
  return f;
}

// Operands: the special values of the format, then random patterns with an
// exponent either anywhere or near 1 and near the ends of the range, so that
// cancellation, ties, overflow and underflow all occur.
template <class W>
std::vector<W> operands(int frac_bits, int exp_max, unsigned seed, int count) {
  // The constant has the type of the pattern, since shifting a plain int by 52 or 63 would be
  // undefined.
  const W one = W(1);
  const W sign = one << (sizeof(W) * 8 - 1);
  const W frac_mask = (one << frac_bits) - 1;
  const W inf = W(exp_max) << frac_bits;
  // Half of the all-ones exponent, rounded down: 127 for single and 1023 for double. An exponent
  // field of this value means a magnitude from 1 up to 2.
  const W bias = W(exp_max >> 1);
  // In order: zero, two tiny subnormals, the largest subnormal, the smallest normal, the largest
  // finite value, infinity, a signaling and a quiet NaN, then 1, the value just above 1, the one
  // just below 2, 3, and one half.
  std::vector<W> v = {0,
                      1,
                      2,
                      frac_mask,
                      one << frac_bits,
                      inf - 1,
                      inf,
                      inf | 1,
                      inf | (one << (frac_bits - 1)),
                      bias << frac_bits,
                      (bias << frac_bits) | 1,
                      (bias << frac_bits) | frac_mask,
                      ((bias + 1) << frac_bits) | (one << (frac_bits - 1)),
                      (bias - 1) << frac_bits};
  // Taken before the loop because the vector grows inside it. The 14 values become 28 with their
  // negatives.
  const size_t base = v.size();
  for (size_t i = 0; i < base; ++i) v.push_back(v[i] | sign);
  std::mt19937_64 rng(seed);
  // The fixed values count towards the requested total, and random ones fill the rest.
  while (static_cast<int>(v.size()) < count) {
    const W r = static_cast<W>(rng());
    // The four choices are the whole exponent range with infinities and NaNs, within 3 of the
    // bias, the bottom of the range where results turn subnormal, and the top three finite
    // exponents where they overflow.
    W e;
    switch (rng() % 4) {
      case 0:
        e = static_cast<W>(rng() % (exp_max + 1));
        break;
      case 1:
        e = bias - 3 + rng() % 7;
        break;
      case 2:
        e = rng() % (frac_bits + 3);
        break;
      default:
        e = exp_max - 1 - rng() % 3;
        break;
    }
    W f = r & frac_mask;
    // Clears up to frac_bits - 1 low bits. With 23 fraction bits and 20 cleared, three remain,
    // which makes exact results and ties far more likely than random bits would.
    if (rng() % 4 == 0) f &= ~((one << (rng() % frac_bits)) - 1);  // few significant bits
    v.push_back((r & sign) | (e << frac_bits) | f);
  }
  return v;
}

// Describes a format to the check templates: W is the bit pattern, H the host type, and sample
// supplies operands. F64 has the same members, so one template serves both.
struct F32 {
  using W = float32;
  using H = float;
  static W bits(H x) { return w32(x); }
  static H val(W x) { return soft_float_f32(x); }
  static bool is_nan(W x) { return float32_is_nan(x); }
  static std::vector<W> sample(unsigned seed, int n) { return operands<W>(23, 0xFF, seed, n); }
};
struct F64 {
  using W = float64;
  using H = double;
  static W bits(H x) { return w64(x); }
  static H val(W x) { return soft_float_f64(x); }
  static bool is_nan(W x) { return float64_is_nan(x); }
  static std::vector<W> sample(unsigned seed, int n) { return operands<W>(52, 0x7FF, seed, n); }
};

// A NaN result is checked as a NaN only: the host's NaN payloads follow
// other rules than the software ones.
template <class P, class SoftOp, class HostOp>
void check_binary(const char* name, SoftOp soft, HostOp host, bool with_flags) {
  // Different seeds give different random operands on the two sides, while both lists begin with
  // the same special values.
  const auto xs = P::sample(7, 700);
  const auto ys = P::sample(11, 700);
  for (int rm = 0; rm < 4; ++rm) {
    std::fesetround(kHostModes[rm]);
    int failures = 0;
    // Stops a mode after five failures, since one wrong operation would otherwise fill the log.
    for (size_t i = 0; i < xs.size() && failures < 5; ++i) {
      // A left operand meets a seventh of the right ones, 100 of 700, and the start shifts with i,
      // so seven consecutive left operands cover the whole right list.
      for (size_t j = i % 7; j < ys.size() && failures < 5; j += 7) {
        // volatile makes the host operation happen at run time, after the rounding mode is set and
        // the flags are cleared, instead of being folded in advance.
        volatile typename P::H a = P::val(xs[i]), b = P::val(ys[j]);
        std::feclearexcept(FE_ALL_EXCEPT);
        const typename P::H h = host(a, b);
        // Read at once, before other floating-point work can add to the sticky flags.
        const int8_t hf = host_flags();
        float_exception_flags = 0;
        const auto s = soft(xs[i], ys[j], static_cast<int8_t>(rm));
        // Comparing patterns tells -0 from +0, which a comparison of values would treat as equal.
        const bool ok = P::is_nan(P::bits(h)) ? P::is_nan(s) : s == P::bits(h);
        const bool flags_ok = !with_flags || hf == float_exception_flags;
        if (!ok || !flags_ok) {
          ++failures;
          ADD_FAILURE() << name << " mode " << rm << " " << std::hex << xs[i] << " " << ys[j]
                        << ": soft " << s << " flags " << int(float_exception_flags) << ", host "
                        << P::bits(h) << " flags " << int(hf);
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
  float_exception_flags = 0;
}

// The one-operand counterpart of check_binary. The result may be wider or narrower than the
// operand, as in the conversions, so its type is taken from the software call.
template <class P, class SoftOp, class HostOp>
void check_unary(const char* name, SoftOp soft, HostOp host, bool with_flags) {
  const auto xs = P::sample(5, 20000);
  for (int rm = 0; rm < 4; ++rm) {
    std::fesetround(kHostModes[rm]);
    int failures = 0;
    for (size_t i = 0; i < xs.size() && failures < 5; ++i) {
      volatile typename P::H a = P::val(xs[i]);
      std::feclearexcept(FE_ALL_EXCEPT);
      const auto h = host(a);
      const int8_t hf = host_flags();
      float_exception_flags = 0;
      const auto s = soft(xs[i], static_cast<int8_t>(rm));
      using R = std::remove_const_t<decltype(s)>;
      R hb;
      // Brings the host result into the software result's type as raw bits. Both have the same
      // size, 4 or 8 bytes.
      std::memcpy(&hb, &h, sizeof hb);
      // The size of the result, not of the operand, selects the NaN test, and just the selected
      // call is evaluated.
      const bool nan = sizeof(R) == 4 ? float32_is_nan(hb) : float64_is_nan(hb);
      const bool s_nan = sizeof(R) == 4 ? float32_is_nan(s) : float64_is_nan(s);
      const bool ok = nan ? s_nan : s == hb;
      if (!ok || (with_flags && hf != float_exception_flags)) {
        ++failures;
        ADD_FAILURE() << name << " mode " << rm << " " << std::hex << xs[i] << ": soft " << s
                      << " flags " << int(float_exception_flags) << ", host " << hb << " flags "
                      << int(hf);
      }
    }
  }
  std::fesetround(FE_TONEAREST);
  float_exception_flags = 0;
}

// Called through pointers so that the compiler cannot expand them inline
// under the assumption of the default rounding mode.
float (*volatile host_remainderf)(float, float) = ::remainderf;
double (*volatile host_remainder)(double, double) = ::remainder;
// The host library's remainder gets the sign of an exact zero wrong at
// times; IEEE 754 gives it the sign of the dividend.
template <class H>
H ieee_remainder(H a, H b) {
  // Both arms are brought to double. A float result survives the trip there and back unchanged.
  const H r = sizeof(H) == 4 ? host_remainderf(a, b) : host_remainder(a, b);
  // The remainder of -6 by 3 becomes -0 here. A NaN is not equal to 0 and passes through
  // untouched.
  return r == 0 ? std::copysign(H(0), a) : r;
}
// rint rounds by the current host mode, so it follows the fesetround of the check loop.
float (*volatile host_rintf)(float) = ::rintf;
double (*volatile host_rint)(double) = ::rint;

}  // namespace

TEST(SoftFloat, Float32ArithmeticMatchesHostInEveryMode) {
  check_binary<F32>(
      "add", float32_add, [](float a, float b) { return a + b; }, true);
  check_binary<F32>(
      "sub", float32_sub, [](float a, float b) { return a - b; }, true);
  check_binary<F32>(
      "mul", float32_mul, [](float a, float b) { return a * b; }, true);
  check_binary<F32>(
      "div", float32_div, [](float a, float b) { return a / b; }, true);
  // A remainder is exact, so the rounding mode has nothing to round. The last argument leaves the
  // flags out of the comparison.
  check_binary<F32>("rem", float32_rem, ieee_remainder<float>, false);
  check_unary<F32>(
      "sqrt", float32_sqrt, [](float a) { return std::sqrt(a); }, true);
  check_unary<F32>("round_to_int", float32_round_to_int, host_rintf, false);
  // Each float is exactly a double, so widening takes no rounding mode and the lambda absorbs the
  // one the template passes.
  check_unary<F32>(
      "to_float32", [](float32 a, int8_t) { return float32_to_float64(a); },
      [](float a) { return static_cast<double>(a); }, true);
}

TEST(SoftFloat, Float64ArithmeticMatchesHostInEveryMode) {
  check_binary<F64>(
      "add", float64_add, [](double a, double b) { return a + b; }, true);
  check_binary<F64>(
      "sub", float64_sub, [](double a, double b) { return a - b; }, true);
  check_binary<F64>(
      "mul", float64_mul, [](double a, double b) { return a * b; }, true);
  check_binary<F64>(
      "div", float64_div, [](double a, double b) { return a / b; }, true);
  check_binary<F64>("rem", float64_rem, ieee_remainder<double>, false);
  check_unary<F64>(
      "sqrt", float64_sqrt, [](double a) { return std::sqrt(a); }, true);
  check_unary<F64>("round_to_int", float64_round_to_int, host_rint, false);
  // Narrowing can round, overflow and underflow, so it takes the mode and has its flags compared.
  check_unary<F64>(
      "to_float32", float64_to_float32, [](double a) { return static_cast<float>(a); }, true);
}

TEST(SoftFloat, ComparisonsMatchHost) {
  const auto xs = F32::sample(3, 300);
  const auto ds = F64::sample(3, 300);
  for (size_t i = 0; i < xs.size(); ++i) {
    // Every third sample serves as right operand, which keeps the run at 300 times 100 pairs for
    // each format.
    for (size_t j = 0; j < xs.size(); j += 3) {
      const float a = soft_float_f32(xs[i]), b = soft_float_f32(xs[j]);
      ASSERT_EQ(float32_eq(xs[i], xs[j]), a == b) << std::hex << xs[i] << " " << xs[j];
      ASSERT_EQ(float32_lt(xs[i], xs[j]), a < b) << std::hex << xs[i] << " " << xs[j];
      ASSERT_EQ(float32_le(xs[i], xs[j]), a <= b) << std::hex << xs[i] << " " << xs[j];
      // With a NaN operand the host's ==, < and <= are all false, so the quiet and signaling
      // variants must give the same answers. Their flags are the subject of the next test.
      ASSERT_EQ(float32_lt_quiet(xs[i], xs[j]), a < b);
      ASSERT_EQ(float32_le_quiet(xs[i], xs[j]), a <= b);
      ASSERT_EQ(float32_eq_signaling(xs[i], xs[j]), a == b);
      const double c = soft_float_f64(ds[i]), d = soft_float_f64(ds[j]);
      ASSERT_EQ(float64_eq(ds[i], ds[j]), c == d) << std::hex << ds[i] << " " << ds[j];
      ASSERT_EQ(float64_lt(ds[i], ds[j]), c < d) << std::hex << ds[i] << " " << ds[j];
      ASSERT_EQ(float64_le(ds[i], ds[j]), c <= d) << std::hex << ds[i] << " " << ds[j];
      ASSERT_EQ(float64_lt_quiet(ds[i], ds[j]), c < d);
      ASSERT_EQ(float64_le_quiet(ds[i], ds[j]), c <= d);
      ASSERT_EQ(float64_eq_signaling(ds[i], ds[j]), c == d);
    }
  }
  float_exception_flags = 0;
}

TEST(SoftFloat, ComparisonFlagsFollowSignalingKind) {
  // A NaN is quiet when its top fraction bit is set, and signaling when that bit is clear and
  // another fraction bit is set.
  const float32 qnan = 0x7FC00000u, snan = 0x7F800001u, one = w32(1.0f);
  // Ordinary equality raises invalid for a signaling NaN alone, while lt, le and eq_signaling
  // raise it for a quiet one too. The zero rows show -0 equal to +0 and not less than it.
  struct Case {
    flag (*op)(float32, float32);
    float32 a, b;
    flag result;
    int8_t flags;
  } cases[] = {
      {float32_eq, 0x80000000u, 0, 1, 0},      {float32_lt, qnan, one, 0, float_flag_invalid},
      {float32_lt_quiet, qnan, one, 0, 0},     {float32_lt_quiet, snan, one, 0, float_flag_invalid},
      {float32_eq, snan, one, 0, 1},           {float32_eq, qnan, qnan, 0, 0},
      {float32_eq_signaling, qnan, one, 0, 1}, {float32_le, one, qnan, 0, 1},
      {float32_le_quiet, one, qnan, 0, 0},     {float32_le, 0x80000000u, 0, 1, 0},
      {float32_lt, 0x80000000u, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The flags are sticky, so a case would otherwise inherit those of the one before.
    float_exception_flags = 0;
    EXPECT_EQ(c.op(c.a, c.b), c.result) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(float_exception_flags, c.flags) << std::hex << c.a << " " << c.b;
  }
  float_exception_flags = 0;
}

TEST(SoftFloat, SpecialResultsAndFlags) {
  const float32 one = 0x3F800000u, two = 0x40000000u, inf = float32_make_inf();
  const float32 max = 0x7F7FFFFFu;
  float_exception_flags = 0;
  EXPECT_EQ(float32_add(one, one, 0), two);
  EXPECT_EQ(float_exception_flags, 0);
  // The library's default NaN has the sign bit set and a fraction of 1, so its own predicate
  // counts it as signaling.
  EXPECT_EQ(float32_sub(inf, inf, 0), 0xFF800001u);
  EXPECT_EQ(float_exception_flags, float_flag_invalid);
  float_exception_flags = 0;
  EXPECT_EQ(float32_div(one, 0, 0), 0x7F800000u);
  EXPECT_EQ(float_exception_flags, float_flag_divbyzero);
  EXPECT_EQ(float32_sqrt(0xBF800000u, 0), 0xFF800001u);
  // The root of -0 is -0 and not a NaN, unlike that of -1 on the row above.
  EXPECT_EQ(float32_sqrt(0x80000000u, 0), 0x80000000u);
  EXPECT_EQ(float64_mul(0, float64_make_inf(), 0), float64_make_nan());
  EXPECT_EQ(float64_rem(float64_make_inf(), 0x3FF0000000000000ull, 0), float64_make_nan());
  for (int8_t rm : {0, 3}) {
    float_exception_flags = 0;
    // The product exceeds the largest float. Rounding to nearest goes to infinity, while rounding
    // toward zero stops at the largest finite value.
    EXPECT_EQ(float32_mul(max, two, rm), rm == 0 ? inf : max);
    EXPECT_EQ(float_exception_flags, 40);
  }
  EXPECT_EQ(float64_to_float32(w64(1e300), 0), inf);
  EXPECT_EQ(float64_to_float32(w64(1e300), 3), max);
  // 1.5, 2.5 -> 2 to even; -0.5 by the directed modes.
  float_exception_flags = 0;
  EXPECT_EQ(float32_round_to_int(w32(1.5f), 0), two);
  EXPECT_EQ(float32_round_to_int(w32(2.5f), 0), two);
  EXPECT_EQ(float_exception_flags, float_flag_inexact);
  EXPECT_EQ(float32_round_to_int(w32(-0.5f), 1), w32(-1.0f));
  // Rounding -0.5 upward gives zero with the sign kept, hence the pattern of -0.
  EXPECT_EQ(float32_round_to_int(w32(-0.5f), 2), 0x80000000u);
  // The smallest normal reached by rounding a product up: inexact only.
  float_exception_flags = 0;
  const float32 below = 0x007FFFFFu;  // largest subnormal
  // In units of 2^-149 the product is (2^23 - 1)(1 + 2^-23) = 2^23 - 2^-23, which rounds to 2^23,
  // the smallest normal. Tininess is judged after rounding, so underflow is not raised.
  EXPECT_EQ(float32_mul(below, w32(1.0f + 0x1p-23f), 0), 0x00800000u);
  EXPECT_EQ(float_exception_flags, float_flag_inexact);
  // NaN widening keeps the sign and payload, quieted, and signals.
  float_exception_flags = 0;
  // The payload 5 moves up by the 29 extra fraction bits to 0xA0000000, and the quiet bit is set
  // above it.
  EXPECT_EQ(float32_to_float64(0xFF800005u), 0xFFF80000A0000000ull);
  EXPECT_EQ(float_exception_flags, float_flag_invalid);
  float_exception_flags = 0;
}

TEST(SoftFloat, NanPropagationPrefersLargerSignificand) {
  // The digit in a name is the low part of the fraction. s1 and s2 lack the quiet bit, which the
  // addition sets on return, so s1 with a number gives 0x7FC00001.
  const float32 q1 = 0x7FC00001u, q2 = 0x7FC00002u, s1 = 0x7F800001u, s2 = 0xFF800002u;
  const float32 one = 0x3F800000u;
  struct Case {
    float32 a, b, want;
    int8_t flags;
  } cases[] = {
      {s1, one, 0x7FC00001u, 1}, {s1, q2, q2, 1},
      {s1, s2, 0xFFC00002u, 1},  {q1, s2, q1, 1},
      {q1, q2, q2, 0},           {one, q1, q1, 0},
      {q2, q1, q2, 0},           {q1, q1 | 0x80000000u, q1, 0},
  };
  // Between two quiet or two signaling NaNs the larger fraction is returned, and a quiet one is
  // returned over a signaling one. Invalid is raised whenever a signaling NaN takes part, even if
  // the other operand is returned.
  for (const Case& c : cases) {
    float_exception_flags = 0;
    EXPECT_EQ(float32_add(c.a, c.b, 0), c.want) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(float_exception_flags, c.flags);
  }
  float_exception_flags = 0;
}

TEST(SoftFloat, PatternHelpers) {
  // The table counts the leading zeros of one byte, so index 0 gives the full eight.
  EXPECT_EQ(countLeadingZerosHigh[0], 8);
  EXPECT_EQ(countLeadingZerosHigh[1], 7);
  EXPECT_EQ(countLeadingZerosHigh[127], 1);
  EXPECT_EQ(countLeadingZerosHigh[128], 0);
  EXPECT_EQ(countLeadingZeros32(0), 32);
  // Bit 16 is the highest one set, which leaves the 15 bits above it.
  EXPECT_EQ(countLeadingZeros32(0x00010000u), 15);
  EXPECT_EQ(float32_negate(0x80000000u), 0u);
  EXPECT_TRUE(float32_is_subnormal(1));
  // Zero has an exponent field of 0 like the subnormals but must not count as one, whatever its
  // sign.
  EXPECT_FALSE(float32_is_subnormal(0x80000000u));
  EXPECT_FALSE(float32_is_inf(float32_make_nan()));
  EXPECT_TRUE(float64_is_inf(float64_negate(float64_make_inf())));
  EXPECT_TRUE(float32_is_zero(0x80000000u));
  EXPECT_EQ(float64_set_sign(1, 1), 0x8000000000000001ull);
  // Setting the sign replaces the old bit instead of flipping it, so 0 clears it here.
  EXPECT_EQ(float32_set_sign(0x80000001u, 0), 1u);
  EXPECT_EQ(float64_sign(float64_make_nan()), 1);
  EXPECT_TRUE(float32_is_signaling_nan(float32_make_nan()));
}

TEST(SoftFloat, HalfwayCasesRoundToEven) {
  // Floats from 1 to 2 are 2^-23 apart, so adding 2^-24 lands exactly halfway. From 1 the even
  // neighbour is 1 itself; from 1 + 2^-23, whose last bit is odd, it is the next value up.
  const float32 one = w32(1.0f);
  struct Case {
    float32 a, b, want;
  } cases[] = {
      {one, w32(0x1p-24f), one},                                    // tie, even stays
      {w32(1.0f + 0x1p-23f), w32(0x1p-24f), w32(1.0f + 0x1p-22f)},  // tie, odd goes up
      {one, w32(0x1.8p-24f), w32(1.0f + 0x1p-23f)},                 // above the tie
      {0x00000001u, 0x00000001u, 0x00000002u},                      // subnormals add exactly
      {w32(0x1p-126f), w32(-0x1p-149f), 0x007FFFFFu},               // into the subnormals
  };
  for (const Case& c : cases) {
    float_exception_flags = 0;
    EXPECT_EQ(float32_add(c.a, c.b, float_round_nearest_even), c.want) << std::hex << c.a;
  }
  // Products halfway between two subnormals: to even, with underflow.
  float_exception_flags = 0;
  // Three units of 2^-149 halved make 1.5 units, a tie between 1 and 2 that goes to the even 2.
  // The result is inexact and still subnormal after rounding, so both flags are raised.
  EXPECT_EQ(float32_mul(0x00000003u, w32(0.5f), float_round_nearest_even), 0x00000002u);
  EXPECT_EQ(float_exception_flags, float_flag_underflow | float_flag_inexact);
  EXPECT_EQ(float64_mul(0x0000000000000003ull, w64(0.5), float_round_nearest_even),
            0x0000000000000002ull);
  // The underflow results in these tests depend on this global setting.
  EXPECT_EQ(float_detect_tininess, float_tininess_after_rounding);
  float_exception_flags = 0;
}
