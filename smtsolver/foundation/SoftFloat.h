// IEEE 754 binary32 and binary64 arithmetic on raw bit patterns, in software,
// with the rounding mode chosen per call. Results are bit-exact and do not
// depend on the host's floating-point unit or its rounding state.
#ifndef SMTSOLVER_FOUNDATION_SOFTFLOAT_H
#define SMTSOLVER_FOUNDATION_SOFTFLOAT_H

#include <cstdint>

namespace brox {
namespace swflt {

using float32 = uint32_t;
using float64 = uint64_t;
using flag = int8_t;

// Rounding-mode codes.
enum {
  float_round_nearest_even = 0,
  // Towards minus infinity. In this mode an exact zero difference of equal operands is -0.
  float_round_down = 1,
  float_round_up = 2,
  // Truncation; an overflow then gives the largest finite number and not an infinity.
  float_round_to_zero = 3,
};

// Exception flags, ORed into float_exception_flags.
enum {
  float_flag_invalid = 1,
  float_flag_denormal = 2,
  float_flag_divbyzero = 4,
  float_flag_overflow = 8,
  float_flag_underflow = 16,
  float_flag_inexact = 32,
};

// Values for float_detect_tininess: whether a result is judged too small for a normal number
// before or after rounding.
enum {
  float_tininess_after_rounding = 0,
  float_tininess_before_rounding = 1,
};

// Sticky: operations set bits and leave earlier ones in place, so clear it before the work whose
// flags are wanted.
extern int8_t float_exception_flags;
extern int8_t float_detect_tininess;

void float_raise(int8_t flags);

extern const int8_t countLeadingZerosHigh[256];
int countLeadingZeros32(uint32_t a);

// zSig carries its hidden bit at bit 30 above 7 round bits, and zExp is one less than the biased
// exponent. Exponent 126 with 0x40000000 gives 0x3F800000, which is 1.0.
float32 roundAndPackFloat32(flag zSign, int zExp, uint32_t zSig, int8_t rm);
// As for binary32, with the hidden bit at bit 62 above 10 round bits.
float64 roundAndPackFloat64(flag zSign, int zExp, uint64_t zSig, int8_t rm);
// Combines magnitudes; zSign is the sign of a, and the sign of b is not consulted for numbers.
float32 addFloat32Sigs(float32 a, float32 b, flag zSign, int8_t rm);
float32 subFloat32Sigs(float32 a, float32 b, flag zSign, int8_t rm);
float64 addFloat64Sigs(float64 a, float64 b, flag zSign, int8_t rm);
float64 subFloat64Sigs(float64 a, float64 b, flag zSign, int8_t rm);

float32 float32_add(float32 a, float32 b, int8_t rm);
float32 float32_sub(float32 a, float32 b, int8_t rm);
float32 float32_mul(float32 a, float32 b, int8_t rm);
float32 float32_div(float32 a, float32 b, int8_t rm);
// The quotient is rounded to the nearest integer, ties to even, so the result can have the
// opposite sign to a: 5 rem 3 is -1.
float32 float32_rem(float32 a, float32 b, int8_t rm);
float32 float32_sqrt(float32 a, int8_t rm);
float32 float32_round_to_int(float32 a, int8_t rm);
// Takes no rounding mode because widening is exact.
float64 float32_to_float64(float32 a);
// Quiet: only a signaling NaN raises invalid. +0 and -0 are equal.
flag float32_eq(float32 a, float32 b);
// Raises invalid for any NaN, as does the less-than below; the _quiet forms do so only for a
// signaling one.
flag float32_le(float32 a, float32 b);
flag float32_lt(float32 a, float32 b);
flag float32_eq_signaling(float32 a, float32 b);
flag float32_le_quiet(float32 a, float32 b);
flag float32_lt_quiet(float32 a, float32 b);
flag float32_is_nan(float32 a);
flag float32_is_signaling_nan(float32 a);

float64 float64_add(float64 a, float64 b, int8_t rm);
float64 float64_sub(float64 a, float64 b, int8_t rm);
float64 float64_mul(float64 a, float64 b, int8_t rm);
float64 float64_div(float64 a, float64 b, int8_t rm);
float64 float64_rem(float64 a, float64 b, int8_t rm);
float64 float64_sqrt(float64 a, int8_t rm);
float64 float64_round_to_int(float64 a, int8_t rm);
// Can overflow, underflow or lose bits. A NaN keeps the top 23 bits of its payload and is made
// quiet.
float32 float64_to_float32(float64 a, int8_t rm);
flag float64_eq(float64 a, float64 b);
flag float64_le(float64 a, float64 b);
flag float64_lt(float64 a, float64 b);
flag float64_eq_signaling(float64 a, float64 b);
flag float64_le_quiet(float64 a, float64 b);
flag float64_lt_quiet(float64 a, float64 b);
flag float64_is_nan(float64 a);
flag float64_is_signaling_nan(float64 a);

// Pattern helpers; none of them raises a flag.
inline float32 float32_make_nan() {
  // Sign set, exponent all ones, fraction 1: the fixed pattern that invalid operations return.
  return 0xFF800001u;
}
inline float64 float64_make_nan() {
  return 0xFFF0000000000001ull;
}
inline float32 float32_make_inf() {
  return 0x7F800000u;
}
inline float64 float64_make_inf() {
  return 0x7FF0000000000000ull;
}
inline float32 float32_negate(float32 a) {
  // Flips the sign of any pattern, zeros and NaNs included, whereas subtracting +0 from +0 would
  // give +0 when rounding to nearest.
  return a ^ 0x80000000u;
}
inline float64 float64_negate(float64 a) {
  return a ^ 0x8000000000000000ull;
}
inline flag float32_sign(float32 a) {
  return static_cast<flag>(a >> 31);
}
inline flag float64_sign(float64 a) {
  return static_cast<flag>(a >> 63);
}
inline float32 float32_set_sign(float32 a, flag s) {
  return s ? (a | 0x80000000u) : (a & 0x7FFFFFFFu);
}
inline float64 float64_set_sign(float64 a, flag s) {
  return s ? (a | 0x8000000000000000ull) : (a & 0x7FFFFFFFFFFFFFFFull);
}
inline flag float32_is_inf(float32 a) {
  // The shift drops the sign, so 0x7F800000 and 0xFF800000 both become 0xFF000000.
  return static_cast<float32>(a << 1) == 0xFF000000u;
}
inline flag float64_is_inf(float64 a) {
  return static_cast<float64>(a << 1) == 0xFFE0000000000000ull;
}
inline flag float32_is_zero(float32 a) {
  return static_cast<float32>(a << 1) == 0;
}
inline flag float64_is_zero(float64 a) {
  return static_cast<float64>(a << 1) == 0;
}
inline flag float32_is_subnormal(float32 a) {
  // A zero exponent field is shared with the two zeros, which have to be excluded.
  return ((a >> 23) & 0xFF) == 0 && !float32_is_zero(a);
}
inline flag float64_is_subnormal(float64 a) {
  return ((a >> 52) & 0x7FF) == 0 && !float64_is_zero(a);
}

}  // namespace swflt
}  // namespace brox

#endif
