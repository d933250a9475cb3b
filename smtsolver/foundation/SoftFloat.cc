/*
 * Arithmetic is written once, as templates over the type of the bit pattern, with Fmt supplying
 * the field widths; the named binary32 and binary64 functions forward to these templates. An
 * arithmetic operation settles NaNs, infinities and zeros first, then combines integer
 * significands, folding lost bits into a sticky bit, and normally ends in round_and_pack, which
 * rounds and raises overflow, underflow and inexact. Comparisons and rounding to an integral value
 * work on the pattern directly. Flags accumulate in float_exception_flags, which the code here
 * only ORs into, so a caller clears it before the operations it wants to observe.
 */
#include "smtsolver/foundation/SoftFloat.h"

#include <type_traits>

namespace brox {
namespace swflt {

// Process-wide, as the floating-point environment they stand for.
int8_t float_exception_flags = 0;
// Read only by round_and_pack, where it decides when underflow is raised; the returned bits do not
// depend on it.
int8_t float_detect_tininess = float_tininess_after_rounding;

void float_raise(int8_t flags) {
  float_exception_flags |= flags;
}

namespace {

// Being constexpr, it lets the table below be filled at compile time. Zero gives 8, 1 gives 7, and
// 128 and above give 0.
constexpr int8_t clz_byte(int i) {
  int n = 8;
  while (i) {
    i >>= 1;
    --n;
  }
  return static_cast<int8_t>(n);
}

}  // namespace

const int8_t countLeadingZerosHigh[256] = {
#define R4(i) clz_byte(i), clz_byte(i + 1), clz_byte(i + 2), clz_byte(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
#define R64(i) R16(i), R16(i + 16), R16(i + 32), R16(i + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
};

// Moves the highest nonzero byte to the top in at most two steps, then looks it up. For 0x00012345
// only the second test holds, so n = 8, the top byte is 0x01 with 7 leading zeros, and the result
// is 15. Zero takes both steps and gives 16 + 8 + 8 = 32.
int countLeadingZeros32(uint32_t a) {
  int n = 0;
  if (a < 0x10000) {
    n += 16;
    a <<= 16;
  }
  if (a < 0x1000000) {
    n += 8;
    a <<= 8;
  }
  return n + countLeadingZerosHigh[a >> 24];
}

namespace {

int countLeadingZeros64(uint64_t a) {
  if (a >> 32) return countLeadingZeros32(static_cast<uint32_t>(a >> 32));
  return 32 + countLeadingZeros32(static_cast<uint32_t>(a));
}

// Layout of the two formats. RB is the number of round bits kept below the
// significand while rounding, so that the hidden bit sits at bit W - 2.
template <class T>
struct Fmt;
template <>
struct Fmt<uint32_t> {
  // F is the width of the fraction field and EMAX the all-ones exponent that marks infinities and
  // NaNs. F + RB = W - 2 must hold, here 23 + 7 = 30, since round_and_pack shifts by RB to bring
  // the hidden bit down to bit F.
  static constexpr int W = 32, F = 23, EMAX = 0xFF, BIAS = 0x7F, RB = 7;
};
template <>
struct Fmt<uint64_t> {
  static constexpr int W = 64, F = 52, EMAX = 0x7FF, BIAS = 0x3FF, RB = 10;
};

template <class T>
int clz(T a) {
  if constexpr (sizeof(T) == 4) {
    return countLeadingZeros32(a);
  } else {
    return countLeadingZeros64(a);
  }
}

template <class T>
T frac_of(T a) {
  return a & ((T(1) << Fmt<T>::F) - 1);
}
template <class T>
int exp_of(T a) {
  return static_cast<int>((a >> Fmt<T>::F) & Fmt<T>::EMAX);
}
template <class T>
flag sign_of(T a) {
  return static_cast<flag>(a >> (Fmt<T>::W - 1));
}
// Addition, so that a significand carrying into the hidden bit bumps the
// exponent.
template <class T>
T pack(flag s, int e, T sig) {
  // A caller passing a significand with its hidden bit still set therefore gives an exponent one
  // too small: exponent 126 with 0x800000 is 0x3F000000 + 0x800000 = 0x3F800000, which is 1.0.
  return (T(s) << (Fmt<T>::W - 1)) + (T(e) << Fmt<T>::F) + sig;
}
template <class T>
T default_nan() {
  return sizeof(T) == 4 ? T(float32_make_nan()) : T(float64_make_nan());
}
template <class T>
T quiet_bit() {
  return T(1) << (Fmt<T>::F - 1);
}

template <class T>
flag is_nan(T a) {
  // The left shift drops the sign, and an infinity then equals the left side exactly, so only a
  // nonzero fraction under an all-ones exponent compares greater.
  return T(T(Fmt<T>::EMAX) << (Fmt<T>::F + 1)) < T(a << 1);
}
template <class T>
flag is_snan(T a) {
  // Tests the exponent together with the top fraction bit: all ones followed by a clear quiet bit.
  // The rest of the fraction must be nonzero, or the pattern would be an infinity.
  return ((a >> (Fmt<T>::F - 1)) & (2 * Fmt<T>::EMAX + 1)) == T(2 * Fmt<T>::EMAX) &&
         (a & (quiet_bit<T>() - 1)) != 0;
}

// Right shift that ORs the shifted-out bits into bit 0, so that later rounding still sees that the
// value was inexact and can tell just above a tie from a tie. jam(20, 3) is 2 with a nonzero
// remainder, hence 3. Counts of 0 and of W or more are handled apart because a shift by the full
// width is undefined.
template <class T>
T jam(T a, int count) {
  if (count == 0) return a;
  if (count < Fmt<T>::W) return (a >> count) | T((a << (Fmt<T>::W - count)) != 0);
  return T(a != 0);
}

// Picks the NaN to return when at least one operand is one. The kinds are read before both
// patterns are quieted, since afterwards a signaling NaN can no longer be recognised. A quiet NaN
// wins over a signaling one; two of the same kind go on to the comparison of significands.
template <class T>
T propagate_nan(T a, T b) {
  const flag a_nan = is_nan(a), a_snan = is_snan(a);
  const flag b_nan = is_nan(b), b_snan = is_snan(b);
  a |= quiet_bit<T>();
  b |= quiet_bit<T>();
  if (a_snan | b_snan) float_raise(float_flag_invalid);
  if (a_snan) {
    if (!b_snan) return b_nan ? b : a;
  } else if (a_nan) {
    if (b_snan || !b_nan) return a;
  } else {
    return b;
  }
  // The larger significand wins, with the sign shifted out. If they are equal, the smaller pattern
  // is taken, which is the one with a clear sign, so the choice does not depend on operand order.
  if (T(a << 1) < T(b << 1)) return b;
  if (T(b << 1) < T(a << 1)) return a;
  return a < b ? a : b;
}

template <class T>
T invalid() {
  float_raise(float_flag_invalid);
  return default_nan<T>();
}

// zSig holds the significand with its hidden bit at bit W - 2 and RB round
// bits below; zExp is one less than the biased exponent of the result.
template <class T>
T round_and_pack(flag zSign, int zExp, T zSig, int8_t rm) {
  using P = Fmt<T>;
  const T half = T(1) << (P::RB - 1);
  const T mask = (T(1) << P::RB) - 1;
  const bool nearest_even = rm == float_round_nearest_even;
  // inc is added below the kept bits: half a unit for nearest, nothing for truncation, and all
  // round bits set for rounding away from zero, which carries whenever any round bit is set.
  T inc = half;
  if (!nearest_even) {
    if (rm == float_round_to_zero) {
      inc = 0;
    } else {
      inc = mask;
      // Rounding a negative value up, or a positive one down, moves towards zero and so is
      // truncation.
      if (zSign ? rm == float_round_up : rm == float_round_down) inc = 0;
    }
  }
  T round_bits = zSig & mask;
  // One test filters out the common case; only exponents near either end of the range need the
  // checks inside.
  if (zExp < 0 || zExp >= P::EMAX - 2) {
    // An exponent of EMAX - 2 still packs to the largest finite exponent, EMAX - 1, unless the
    // rounding carry reaches the top bit and pushes it to EMAX.
    if (zExp > P::EMAX - 2 || (zExp == P::EMAX - 2 && ((zSig + inc) >> (P::W - 1)) != 0)) {
      float_raise(float_flag_overflow | float_flag_inexact);
      // A mode that truncates must not reach infinity, so 1 is subtracted from the pattern:
      // 0x7F800000 becomes 0x7F7FFFFF, the largest finite binary32.
      return pack<T>(zSign, P::EMAX, 0) - T(inc == 0);
    }
    if (zExp < 0) {
      // With tininess detected after rounding, a value just below the smallest normal number is
      // not tiny if the increment carries it up to that number.
      const bool tiny = float_detect_tininess == float_tininess_before_rounding || zExp < -1 ||
                        zSig + inc < (T(1) << (P::W - 1));
      // Shifts the significand to the fixed exponent of the subnormals. The round bits have to be
      // taken again afterwards, as the shift brings new ones down.
      zSig = jam(zSig, -zExp);
      zExp = 0;
      round_bits = zSig & mask;
      if (tiny && round_bits) float_raise(float_flag_underflow);
    }
  }
  if (round_bits) float_exception_flags |= float_flag_inexact;
  zSig = (zSig + inc) >> P::RB;
  // On an exact tie the increment has already rounded up, so clearing the lowest bit gives the
  // even neighbour: an even significand falls back and an odd one stays raised.
  if (round_bits == half && nearest_even) zSig &= ~T(1);
  // A zero significand has no hidden bit to add, and any exponent left here would turn the zero
  // into a nonzero number.
  if (zSig == 0) zExp = 0;
  return pack(zSign, zExp, zSig);
}

// For significands whose top bit may lie anywhere below bit W - 1, as after cancellation. The
// shift brings it to bit W - 2 and the exponent drops by the same amount. A zero passes through
// and comes out as a signed zero.
template <class T>
T normalize_round_and_pack(flag zSign, int zExp, T zSig, int8_t rm) {
  const int shift = clz(zSig) - 1;
  return round_and_pack(zSign, zExp - shift, T(zSig << shift), rm);
}

// A nonzero subnormal fraction becomes a significand with its hidden bit set
// and the (possibly non-positive) exponent that keeps its value.
template <class T>
void normalize_subnormal(T sig, int& exp, T& out) {
  // For binary32 the shift is clz - 8. The smallest subnormal, fraction 1, has 31 leading zeros,
  // so it is shifted by 23 to 0x800000 and its exponent becomes -22.
  const int shift = clz(sig) - (Fmt<T>::W - 1 - Fmt<T>::F);
  out = sig << shift;
  exp = 1 - shift;
}

// Adds magnitudes. zSign must be the sign of a, because an infinite a is returned as it stands,
// while the sign of b is ignored outside NaNs; sub relies on this to add operands of opposite
// sign.
template <class T>
T add_sigs(T a, T b, flag zSign, int8_t rm) {
  using P = Fmt<T>;
  // One bit lower than round_and_pack expects, which leaves room for the carry of the sum.
  const T hidden = T(1) << (P::W - 3);
  T aSig = frac_of(a) << (P::RB - 1), bSig = frac_of(b) << (P::RB - 1), zSig;
  const int aExp = exp_of(a), bExp = exp_of(b);
  int expDiff = aExp - bExp, zExp;
  if (expDiff > 0) {
    if (aExp == P::EMAX) return aSig ? propagate_nan(a, b) : a;
    // A subnormal has no hidden bit and the scale of exponent 1, not 0, so the distance to the
    // other operand is one less than the fields suggest.
    if (bExp == 0) {
      --expDiff;
    } else {
      bSig |= hidden;
    }
    bSig = jam(bSig, expDiff);
    zExp = aExp;
  } else if (expDiff < 0) {
    if (bExp == P::EMAX) return bSig ? propagate_nan(a, b) : pack<T>(zSign, P::EMAX, 0);
    if (aExp == 0) {
      ++expDiff;
    } else {
      aSig |= hidden;
    }
    aSig = jam(aSig, -expDiff);
    zExp = bExp;
  } else {
    if (aExp == P::EMAX) return (aSig | bSig) ? propagate_nan(a, b) : a;
    // Two subnormals share a scale, so the sum is exact and needs no rounding. A carry into bit F
    // becomes exponent 1, the right encoding of a normal result.
    if (aExp == 0) return pack<T>(zSign, 0, (aSig + bSig) >> (P::RB - 1));
    // Both hidden bits together make hidden << 1, which already sits at bit W - 2, so no
    // normalisation is needed.
    return round_and_pack(zSign, aExp, T((hidden << 1) + aSig + bSig), rm);
  }
  aSig |= hidden;
  // Assumes a sum below 2 and shifts it into place. If that sets the top bit, the sum was 2 or
  // more, and the unshifted value with the old exponent is the right one.
  zSig = (aSig + bSig) << 1;
  --zExp;
  if (zSig >> (P::W - 1)) {
    zSig = aSig + bSig;
    ++zExp;
  }
  return round_and_pack(zSign, zExp, zSig, rm);
}

// Subtracts magnitudes, the smaller from the larger, flipping zSign when b is the larger. A
// difference cannot grow, so the hidden bit may sit at bit W - 2 from the start.
template <class T>
T sub_sigs(T a, T b, flag zSign, int8_t rm) {
  using P = Fmt<T>;
  const T hidden = T(1) << (P::W - 2);
  T aSig = frac_of(a) << P::RB, bSig = frac_of(b) << P::RB, zSig;
  int aExp = exp_of(a), bExp = exp_of(b);
  int expDiff = aExp - bExp, zExp;
  if (expDiff > 0) {
    if (aExp == P::EMAX) return aSig ? propagate_nan(a, b) : a;
    if (bExp == 0) {
      --expDiff;
    } else {
      bSig |= hidden;
    }
    bSig = jam(bSig, expDiff);
    aSig |= hidden;
  } else if (expDiff < 0) {
    if (bExp == P::EMAX) return bSig ? propagate_nan(a, b) : pack<T>(zSign ^ 1, P::EMAX, 0);
    if (aExp == 0) {
      ++expDiff;
    } else {
      aSig |= hidden;
    }
    aSig = jam(aSig, -expDiff);
    bSig |= hidden;
  } else {
    // With equal exponents the hidden bits would cancel, so they are never set here. Infinity
    // minus infinity is invalid.
    if (aExp == P::EMAX) return (aSig | bSig) ? propagate_nan(a, b) : invalid<T>();
    if (aExp == 0) aExp = bExp = 1;
    // An exact zero difference is +0, except that rounding down gives -0. Returning here also
    // means the subtraction below is never zero.
    if (aSig == bSig) return pack<T>(rm == float_round_down, 0, 0);
  }
  if (bExp > aExp || (aExp == bExp && aSig < bSig)) {
    zSig = bSig - aSig;
    zExp = bExp;
    zSign ^= 1;
  } else {
    zSig = aSig - bSig;
    zExp = aExp;
  }
  return normalize_round_and_pack(zSign, zExp - 1, zSig, rm);
}

template <class T>
T add(T a, T b, int8_t rm) {
  const flag aSign = sign_of(a);
  return aSign == sign_of(b) ? add_sigs(a, b, aSign, rm) : sub_sigs(a, b, aSign, rm);
}

// The sign of b is not flipped first; only the choice of helper changes, so a NaN in b is
// propagated with its own sign.
template <class T>
T sub(T a, T b, int8_t rm) {
  const flag aSign = sign_of(a);
  return aSign == sign_of(b) ? sub_sigs(a, b, aSign, rm) : add_sigs(a, b, aSign, rm);
}

// Decodes a finite nonzero operand into a significand with the hidden bit set.
template <class T>
void unpack_finite(T a, int& exp, T& sig) {
  exp = exp_of(a);
  sig = frac_of(a);
  if (exp == 0) {
    // sig is both input and output, which works because normalize_subnormal takes its input by
    // value.
    normalize_subnormal(sig, exp, sig);
  } else {
    sig |= T(1) << Fmt<T>::F;
  }
}

// The product of two significands of F + 1 bits, shifted right by count with
// the shifted-out bits jammed into bit 0. The wide product of binary64 is
// built from 32-bit halves so that no 128-bit type is needed.
template <class T>
T mul_jam(T a, T b, int count) {
  if constexpr (sizeof(T) == 4) {
    return static_cast<T>(jam<uint64_t>(uint64_t(a) * b, count));
  } else {
    const uint64_t a_hi = a >> 32, a_lo = a & 0xFFFFFFFFu;
    const uint64_t b_hi = b >> 32, b_lo = b & 0xFFFFFFFFu;
    const uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
    // Three terms below 2^32 cannot overflow 64 bits, and the carry above bit 31 is passed on to
    // hi.
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    const uint64_t lo = (mid << 32) | (ll & 0xFFFFFFFFu);
    const uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    // Valid only for counts strictly between 0 and 64; mul passes 43 or 42 for this format.
    return (hi << (64 - count)) | (lo >> count) | uint64_t((lo << (64 - count)) != 0);
  }
}

template <class T>
T mul(T a, T b, int8_t rm) {
  using P = Fmt<T>;
  T aSig = frac_of(a), bSig = frac_of(b);
  int aExp = exp_of(a), bExp = exp_of(b);
  const flag zSign = sign_of(a) ^ sign_of(b);
  if (aExp == P::EMAX) {
    if (aSig || (bExp == P::EMAX && bSig)) return propagate_nan(a, b);
    // Infinity times zero is invalid.
    if ((bExp | bSig) == 0) return invalid<T>();
    return pack<T>(zSign, P::EMAX, 0);
  }
  if (bExp == P::EMAX) {
    if (bSig) return propagate_nan(a, b);
    if ((aExp | aSig) == 0) return invalid<T>();
    return pack<T>(zSign, P::EMAX, 0);
  }
  // Zeros must leave before unpack_finite, which cannot give them a hidden bit.
  if ((aExp == 0 && aSig == 0) || (bExp == 0 && bSig == 0)) return pack<T>(zSign, 0, 0);
  unpack_finite(a, aExp, aSig);
  unpack_finite(b, bExp, bSig);
  // The product has 2F + 1 or 2F + 2 bits; bring its top bit to W - 2.
  const int count = 2 * P::F + 3 - P::W;
  T zSig = mul_jam(aSig, bSig, count);
  int zExp = aExp + bExp - P::BIAS;
  // A product of significands below 2 comes out one bit short, so it is shifted again by one less.
  // For 1.0 * 1.0 the first shift gives 2^29; the second gives 2^30 with zExp 126, which packs to
  // exponent 127.
  if ((zSig >> (P::W - 2)) == 0) {
    zSig = mul_jam(aSig, bSig, count - 1);
    --zExp;
  }
  return round_and_pack(zSign, zExp, zSig, rm);
}

template <class T>
T div(T a, T b, int8_t rm) {
  using P = Fmt<T>;
  T aSig = frac_of(a), bSig = frac_of(b);
  int aExp = exp_of(a), bExp = exp_of(b);
  const flag zSign = sign_of(a) ^ sign_of(b);
  if (aExp == P::EMAX) {
    if (aSig) return propagate_nan(a, b);
    if (bExp == P::EMAX) return bSig ? propagate_nan(a, b) : invalid<T>();
    return pack<T>(zSign, P::EMAX, 0);
  }
  if (bExp == P::EMAX) return bSig ? propagate_nan(a, b) : pack<T>(zSign, 0, 0);
  // Zero over zero is invalid, while a nonzero finite value over zero raises the divide-by-zero
  // flag and gives a signed infinity.
  if (bExp == 0 && bSig == 0) {
    if ((aExp | aSig) == 0) return invalid<T>();
    float_raise(float_flag_divbyzero);
    return pack<T>(zSign, P::EMAX, 0);
  }
  if (aExp == 0 && aSig == 0) return pack<T>(zSign, 0, 0);
  unpack_finite(a, aExp, aSig);
  unpack_finite(b, bExp, bSig);
  // Restoring long division: W - 1 quotient bits with the top one at bit
  // W - 2, and a sticky bit for a nonzero remainder. Quotient rounding needs
  // no estimate: every bit is exact.
  int zExp = aExp - bExp + P::BIAS - 2;
  T r = aSig, q = 0;
  int steps = P::W - 1;
  // A quotient of 1 or more yields its top bit at once, so one step fewer remains and the exponent
  // is one higher. Otherwise the first step of the loop must produce a 1, since 2 * aSig exceeds
  // bSig. Either way r stays below bSig between steps.
  if (aSig >= bSig) {
    r -= bSig;
    q = 1;
    --steps;
    ++zExp;
  }
  for (int i = 0; i < steps; ++i) {
    r <<= 1;
    q <<= 1;
    if (r >= bSig) {
      r -= bSig;
      q |= 1;
    }
  }
  return round_and_pack(zSign, zExp, T(q | T(r != 0)), rm);
}

template <class T>
T sqrt(T a, int8_t rm) {
  using P = Fmt<T>;
  T aSig = frac_of(a);
  int aExp = exp_of(a);
  const flag aSign = sign_of(a);
  if (aExp == P::EMAX) {
    // The zero stands in for a second operand that is not a NaN, so the result is a, quieted.
    if (aSig) return propagate_nan(a, T(0));
    return aSign ? invalid<T>() : a;
  }
  // The square root of -0 is -0; other negative values are invalid.
  if (aSign) return (aExp | aSig) == 0 ? a : invalid<T>();
  if (aExp == 0 && aSig == 0) return 0;
  unpack_finite(a, aExp, aSig);
  const int e = aExp - P::BIAS;
  // Halves the exponent rounding down, and the odd bit goes into m. For e = -3 this gives -2 and
  // 1, as 2 * -2 + 1 = -3.
  const int zExp = (e >> 1) + P::BIAS - 1;
  // Digit-by-digit root of m * 2^(F + 4), m the significand made even in
  // exponent: F + 3 root bits, exact remainder for the sticky bit.
  const T m = aSig << (e & 1);
  T bit = T(1) << (P::F + 2);
  // m lies between 2^F and 2^(F + 2), so the top root bit is always 1 and is set without a trial.
  T root = bit;
  using S = std::make_signed_t<T>;
  // The remainder is kept divided by the current bit. That is why each step doubles it and why the
  // trial subtrahend is 2 * root + bit, with no wide product.
  S rem = static_cast<S>(4 * m - bit);
  for (int i = 0; i < P::F + 2; ++i) {
    bit >>= 1;
    const S t = 2 * rem - static_cast<S>(2 * root + bit);
    if (t >= 0) {
      root += bit;
      rem = t;
    } else {
      rem = 2 * rem;
    }
  }
  const T zSig = (root << (P::W - 2 - (P::F + 2))) | T(rem != 0);
  return round_and_pack(flag(0), zExp, zSig, rm);
}

// The IEEE remainder is exact, so it is computed as an integer remainder of
// the significands, reduced in chunks that keep the partial remainder in one
// 64-bit word, followed by the round-to-nearest-even choice of the quotient.
template <class T>
T rem(T a, T b, int8_t rm) {
  using P = Fmt<T>;
  T aSig = frac_of(a), bSig = frac_of(b);
  int aExp = exp_of(a), bExp = exp_of(b);
  const flag aSign = sign_of(a);
  if (aExp == P::EMAX) {
    if (aSig || (bExp == P::EMAX && bSig)) return propagate_nan(a, b);
    return invalid<T>();
  }
  if (bExp == P::EMAX) return bSig ? propagate_nan(a, b) : a;
  if (bExp == 0 && bSig == 0) return invalid<T>();
  if (aExp == 0 && aSig == 0) return a;
  unpack_finite(a, aExp, aSig);
  unpack_finite(b, bExp, bSig);
  int expDiff = aExp - bExp;
  // Here |a| is less than half of |b|, so the nearest quotient is 0 and a is the remainder.
  if (expDiff < -1) return a;
  uint64_t r, B;
  bool q_odd = false;
  int zExp;
  // The quotient before rounding is 0, hence even, but a may exceed half of b. Doubling bSig
  // expresses both in units of a's exponent.
  if (expDiff == -1) {
    B = uint64_t(bSig) << 1;
    r = aSig;
    zExp = aExp;
  } else {
    B = bSig;
    q_odd = (aSig / B) & 1;
    r = aSig % B;
    // r is below 2^(F + 1), so a shift by 63 - F still fits in 64 bits: 40 bits a round for
    // binary32 and 11 for binary64.
    const int chunk = 63 - P::F;
    while (expDiff > 0) {
      const int s = expDiff < chunk ? expDiff : chunk;
      r <<= s;
      // Only the parity of the last partial quotient matters, because earlier ones are shifted
      // left by at least one bit and contribute an even amount.
      q_odd = (r / B) & 1;
      r %= B;
      expDiff -= s;
    }
    zExp = bExp;
  }
  flag zSign = aSign;
  // For 5 rem 3 the loop leaves 2 with an odd quotient of 1; twice 2 exceeds 3, so r becomes 1 and
  // the sign flips, giving 5 - 2 * 3 = -1.
  if (2 * r > B || (2 * r == B && q_odd)) {
    r = B - r;
    zSign ^= 1;
  }
  return normalize_round_and_pack(zSign, zExp - 1, T(T(r) << P::RB), rm);
}

template <class T>
T round_to_int(T a, int8_t rm) {
  using P = Fmt<T>;
  const int aExp = exp_of(a);
  // From this exponent on the lowest fraction bit is worth at least 1, so finite values are
  // already integral. Infinities come this way too.
  if (aExp >= P::BIAS + P::F) {
    if (aExp == P::EMAX && frac_of(a)) return propagate_nan(a, a);
    return a;
  }
  // The magnitude is below 1, so the result is a zero or a one with the sign of a. A zero returns
  // before inexact is raised.
  if (aExp <= P::BIAS - 1) {
    if (T(a << 1) == 0) return a;
    float_exception_flags |= float_flag_inexact;
    const flag aSign = sign_of(a);
    switch (rm) {
      case float_round_nearest_even:
        // Exactly one half has a zero fraction and falls through to zero, the even neighbour.
        if (aExp == P::BIAS - 1 && frac_of(a)) return pack<T>(aSign, P::BIAS, 0);
        break;
      case float_round_down:
        return aSign ? pack<T>(1, P::BIAS, 0) : T(0);
      case float_round_up:
        return aSign ? pack<T>(1, 0, 0) : pack<T>(0, P::BIAS, 0);
      default:
        break;
    }
    return pack<T>(aSign, 0, 0);
  }
  // The bit worth 1 in this pattern; everything below it is the fractional part.
  const T last_bit = T(1) << (P::BIAS + P::F - aExp);
  const T round_bits = last_bit - 1;
  T z = a;
  if (rm == float_round_nearest_even) {
    z += last_bit >> 1;
    // All round bits zero after adding half means a tie. 2.5 is 0x40200000; adding 0x200000 gives
    // 0x40400000, and clearing the units bit 0x400000 leaves 0x40000000, which is 2.0.
    if ((z & round_bits) == 0) z &= ~last_bit;
  } else if (rm != float_round_to_zero) {
    // True when the mode points away from zero for this sign. A carry out of the fraction moves
    // into the exponent, which is the correct encoding of the next power of two.
    if (sign_of(z) ^ (rm == float_round_up)) z += round_bits;
  }
  z &= ~round_bits;
  if (z != a) float_exception_flags |= float_flag_inexact;
  return z;
}

template <class T>
bool both_zero(T a, T b) {
  return T((a | b) << 1) == 0;
}

// A NaN makes every comparison false. The signaling variants raise invalid for any NaN, the quiet
// ones only for a signaling NaN.
template <class T>
flag cmp_eq(T a, T b, bool signaling) {
  if (is_nan(a) || is_nan(b)) {
    if (signaling || is_snan(a) || is_snan(b)) float_raise(float_flag_invalid);
    return 0;
  }
  return a == b || both_zero(a, b);
}

template <class T>
flag cmp_le(T a, T b, bool signaling) {
  if (is_nan(a) || is_nan(b)) {
    if (signaling || is_snan(a) || is_snan(b)) float_raise(float_flag_invalid);
    return 0;
  }
  const flag aSign = sign_of(a), bSign = sign_of(b);
  if (aSign != bSign) return aSign || both_zero(a, b);
  // With equal signs the patterns order like integers, and in reverse for negative numbers, which
  // the XOR accounts for.
  return a == b || (aSign ^ (a < b));
}

template <class T>
flag cmp_lt(T a, T b, bool signaling) {
  if (is_nan(a) || is_nan(b)) {
    if (signaling || is_snan(a) || is_snan(b)) float_raise(float_flag_invalid);
    return 0;
  }
  const flag aSign = sign_of(a), bSign = sign_of(b);
  if (aSign != bSign) return aSign && !both_zero(a, b);
  return a != b && (aSign ^ (a < b));
}

}  // namespace

float32 roundAndPackFloat32(flag zSign, int zExp, uint32_t zSig, int8_t rm) {
  return round_and_pack<uint32_t>(zSign, zExp, zSig, rm);
}
float64 roundAndPackFloat64(flag zSign, int zExp, uint64_t zSig, int8_t rm) {
  return round_and_pack<uint64_t>(zSign, zExp, zSig, rm);
}
float32 addFloat32Sigs(float32 a, float32 b, flag zSign, int8_t rm) {
  return add_sigs(a, b, zSign, rm);
}
float32 subFloat32Sigs(float32 a, float32 b, flag zSign, int8_t rm) {
  return sub_sigs(a, b, zSign, rm);
}
float64 addFloat64Sigs(float64 a, float64 b, flag zSign, int8_t rm) {
  return add_sigs(a, b, zSign, rm);
}
float64 subFloat64Sigs(float64 a, float64 b, flag zSign, int8_t rm) {
  return sub_sigs(a, b, zSign, rm);
}

float32 float32_add(float32 a, float32 b, int8_t rm) {
  return add(a, b, rm);
}
float32 float32_sub(float32 a, float32 b, int8_t rm) {
  return sub(a, b, rm);
}
float32 float32_mul(float32 a, float32 b, int8_t rm) {
  return mul(a, b, rm);
}
float32 float32_div(float32 a, float32 b, int8_t rm) {
  return div(a, b, rm);
}
float32 float32_rem(float32 a, float32 b, int8_t rm) {
  return rem(a, b, rm);
}
float32 float32_sqrt(float32 a, int8_t rm) {
  return sqrt(a, rm);
}
float32 float32_round_to_int(float32 a, int8_t rm) {
  return round_to_int(a, rm);
}
flag float32_eq(float32 a, float32 b) {
  return cmp_eq(a, b, false);
}
flag float32_le(float32 a, float32 b) {
  return cmp_le(a, b, true);
}
flag float32_lt(float32 a, float32 b) {
  return cmp_lt(a, b, true);
}
flag float32_eq_signaling(float32 a, float32 b) {
  return cmp_eq(a, b, true);
}
flag float32_le_quiet(float32 a, float32 b) {
  return cmp_le(a, b, false);
}
flag float32_lt_quiet(float32 a, float32 b) {
  return cmp_lt(a, b, false);
}
flag float32_is_nan(float32 a) {
  return is_nan(a);
}
flag float32_is_signaling_nan(float32 a) {
  return is_snan(a);
}

float64 float64_add(float64 a, float64 b, int8_t rm) {
  return add(a, b, rm);
}
float64 float64_sub(float64 a, float64 b, int8_t rm) {
  return sub(a, b, rm);
}
float64 float64_mul(float64 a, float64 b, int8_t rm) {
  return mul(a, b, rm);
}
float64 float64_div(float64 a, float64 b, int8_t rm) {
  return div(a, b, rm);
}
float64 float64_rem(float64 a, float64 b, int8_t rm) {
  return rem(a, b, rm);
}
float64 float64_sqrt(float64 a, int8_t rm) {
  return sqrt(a, rm);
}
float64 float64_round_to_int(float64 a, int8_t rm) {
  return round_to_int(a, rm);
}
flag float64_eq(float64 a, float64 b) {
  return cmp_eq(a, b, false);
}
flag float64_le(float64 a, float64 b) {
  return cmp_le(a, b, true);
}
flag float64_lt(float64 a, float64 b) {
  return cmp_lt(a, b, true);
}
flag float64_eq_signaling(float64 a, float64 b) {
  return cmp_eq(a, b, true);
}
flag float64_le_quiet(float64 a, float64 b) {
  return cmp_le(a, b, false);
}
flag float64_lt_quiet(float64 a, float64 b) {
  return cmp_lt(a, b, false);
}
flag float64_is_nan(float64 a) {
  return is_nan(a);
}
flag float64_is_signaling_nan(float64 a) {
  return is_snan(a);
}

float64 float32_to_float64(float32 a) {
  uint32_t aSig = frac_of(a);
  int aExp = exp_of(a);
  const flag aSign = sign_of(a);
  if (aExp == 0xFF) {
    if (aSig == 0) return pack<uint64_t>(aSign, 0x7FF, 0);
    if (is_snan(a)) float_raise(float_flag_invalid);
    // Shifting left by 41 pushes out sign and exponent, and shifting back by 12 aligns the payload
    // with the top of the wider fraction. The quiet bit is set in any case.
    return (uint64_t(aSign) << 63) | 0x7FF8000000000000ull | (uint64_t(a) << 41 >> 12);
  }
  if (aExp == 0) {
    if (aSig == 0) return pack<uint64_t>(aSign, 0, 0);
    normalize_subnormal(aSig, aExp, aSig);
    // The normalised significand still carries its hidden bit, which pack adds to the exponent.
    // Normal inputs arrive without it and need no correction.
    --aExp;
  }
  // 0x380 is the difference of the biases, 1023 - 127, and 29 that of the fraction widths. Every
  // binary32 value fits exactly, so nothing is rounded.
  return pack<uint64_t>(aSign, aExp + 0x380, uint64_t(aSig) << 29);
}

float32 float64_to_float32(float64 a, int8_t rm) {
  const uint64_t aSig = frac_of(a);
  int aExp = exp_of(a);
  const flag aSign = sign_of(a);
  if (aExp == 0x7FF) {
    if (aSig == 0) return pack<uint32_t>(aSign, 0xFF, 0);
    if (is_snan(a)) float_raise(float_flag_invalid);
    return (uint32_t(aSign) << 31) | 0x7FC00000u | uint32_t((a << 12) >> 41);
  }
  // Brings 52 fraction bits down to 30. The sticky bit keeps a tiny nonzero subnormal from looking
  // like zero in the next test.
  uint32_t zSig = static_cast<uint32_t>(jam<uint64_t>(aSig, 22));
  if (aExp || zSig) {
    // A binary64 subnormal gets a hidden bit it does not have, which is harmless: its exponent is
    // so low that rounding reduces the significand to the sticky bit.
    zSig |= 0x40000000u;
    // The difference of the biases plus one, as round_and_pack wants: for 1.0, 1023 - 897 = 126.
    aExp -= 0x381;
  }
  return round_and_pack<uint32_t>(aSign, aExp, zSig, rm);
}

}  // namespace swflt
}  // namespace brox
