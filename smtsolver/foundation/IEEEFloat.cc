/*
 * Implements arithmetic, comparison, conversion and printing of binary floating-point numbers with
 * chosen exponent and fraction widths. A value is a bit pattern held in one of four ways: 32 or 64
 * bits for the software routines, a 64-bit word for other small formats, or a QNumber worked on
 * through GMP. The word and GMP paths decode the operands, settle NaN, infinity and zero, form a
 * result that keeps what rounding needs, and round it once while packing. The GMP path works in
 * the shared scratch T, so two threads must not run it at once.
 */
#include "smtsolver/foundation/IEEEFloat.h"

#include <gmpxx.h>

#include <utility>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/SoftFloat.h"

namespace brox {

namespace {

// Working storage of the exact path. The bit-level steps (bit length, bit
// tests, shifts by computed amounts) are done on GMP integers directly; the
// scratch values keep their storage between operations: process-wide
// scratch, holding nothing between them.
struct TempNumProvider {
  // The arithmetic steps leave the significand to be rounded in mant1, where round_and_pack_float
  // expects it. The class test on the exact path overwrites tmp1 and tmp2, so it must not run
  // while an operation still holds values there.
  mpz_class exp1, mant1, exp2, mant2, tmp1, tmp2, tmp3;
  // Owned by the rounding step and the decoder.
  mpz_class bias, limit, shift, biased_exp;
};
TempNumProvider T;

enum Class { FINITE, ZERO, INF, NaN };

// Goes through two 32-bit halves because unsigned long, the widest type GMP takes here, has 32
// bits on some platforms.
mpz_class u64_to_mpz(uint64_t w) {
  mpz_class z(static_cast<unsigned long>(w >> 32));
  z <<= 32;
  z += static_cast<unsigned long>(w & 0xFFFFFFFFu);
  return z;
}

// Expects a non-negative number: mpz_get_ui ignores the sign while the shift rounds down, so the
// halves of a negative one would not match. Higher bits are dropped.
uint64_t mpz_low64(const mpz_class& z) {
  const mpz_class hi = z >> 32;
  return (uint64_t(mpz_get_ui(hi.get_mpz_t()) & 0xFFFFFFFFu) << 32) |
         (mpz_get_ui(z.get_mpz_t()) & 0xFFFFFFFFu);
}

// Tests the magnitude, so -2^63 is refused although an int64_t could hold it; to_i64 can then
// negate without overflow.
bool fits_i64(const mpz_class& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2) <= 63;
}

// The value must have passed fits_i64 or be known to be small, since higher bits are cut off
// silently.
int64_t to_i64(const mpz_class& z) {
  const int64_t mag = static_cast<int64_t>(mpz_low64(abs(z)));
  return sgn(z) < 0 ? -mag : mag;
}

// Negating in unsigned arithmetic gives the right magnitude, 2^63, even for the smallest int64_t,
// whose signed negation would overflow.
mpz_class i64_to_mpz(int64_t v) {
  const mpz_class mag = u64_to_mpz(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v));
  return v < 0 ? mpz_class(-mag) : mag;
}

// Setting one bit of a fresh zero avoids a multiplication, but the storage grows with n, so huge
// exponents must be refused before they become shifts or powers.
mpz_class pow2(uint64_t n) {
  mpz_class z;
  mpz_setbit(z.get_mpz_t(), n);
  return z;
}

// Takes the numerator and ignores the denominator: meant for bit patterns and other integers.
mpz_class to_mpz(const QNumber& q) {
  return q.to_mpq().get_num();
}
QNumber to_qnumber(const mpz_class& z) {
  static const mpz_class one(1);
  return QNumber(z, one);
}

bool test_bit(const mpz_class& z, uint64_t i) {
  return mpz_tstbit(z.get_mpz_t(), i) != 0;
}

// GMP reports one digit for zero, hence the separate case; callers rely on 0 meaning that no bit
// is set.
uint64_t bitlength(const mpz_class& z) {
  return sgn(z) == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2);
}

// Thrown when an exponent or a shift distance needs more than 63 bits and so cannot serve as a
// shift count.
[[noreturn]] void precision_limit() {
  throw IEEEFloat::error("reached limit on float precision");
}

mpz_class bias_of(const IEEEFloat::format& f) {
  return pow2(f.exp_width - 1) - 1;
}

// 2^n - 1 into out, reusing its storage.
void set_mask(mpz_class& out, uint64_t n) {
  // With n = 0 the bit set is bit 0 and the result is 0, so an empty field gets an empty mask.
  mpz_set_ui(out.get_mpz_t(), 0);
  mpz_setbit(out.get_mpz_t(), n);
  mpz_sub_ui(out.get_mpz_t(), out.get_mpz_t(), 1);
}

// The one NaN pattern of the exact path: sign set, exponent all ones, fraction 1. With widths 3
// and 4 it is 128 + 112 + 1 = 241, or 1_111_0001. WordFmt::nan builds the same pattern.
mpz_class canonical_nan(const IEEEFloat::format& f) {
  const uint64_t w = f.exp_width + f.mant_width;
  return pow2(w) + ((pow2(f.exp_width) - 1) << f.mant_width) + 1;
}

mpz_class inf_pattern(const IEEEFloat::format& f, bool negative) {
  mpz_class p = (pow2(f.exp_width) - 1) << f.mant_width;
  if (negative) p += pow2(f.exp_width + f.mant_width);
  return p;
}

// Splits a pattern into sign, class, unbiased exponent e and significand m,
// the value being (-1)^s * m * 2^(e - M).
Class decode(const mpz_class& p, const IEEEFloat::format& f, bool& s, mpz_class& e, mpz_class& m) {
  // With E = 3 and M = 4, pattern 40 is 0_010_1000: the exponent field 2 less the bias 3 gives e =
  // -1, the hidden bit makes m = 24, and the value is 24 * 2^(-1 - 4) = 0.75. The outputs must not
  // be T.bias, which is overwritten below.
  const uint64_t E = f.exp_width, M = f.mant_width;
  s = test_bit(p, E + M);
  mpz_tdiv_q_2exp(e.get_mpz_t(), p.get_mpz_t(), M);
  // The shift left the sign above the exponent field; keeping E bits removes it.
  mpz_fdiv_r_2exp(e.get_mpz_t(), e.get_mpz_t(), E);
  mpz_fdiv_r_2exp(m.get_mpz_t(), p.get_mpz_t(), M);
  // The lowest clear bit lies at E or higher exactly when the whole field is ones. In this case e
  // stays the raw field and m the bare fraction, so callers must not use them as a value.
  if (mpz_scan0(e.get_mpz_t(), 0) >= E) return sgn(m) == 0 ? INF : NaN;
  if (sgn(e) == 0) {
    if (sgn(m) == 0) return ZERO;
    set_mask(T.bias, E - 1);
    // A subnormal has the exponent of the smallest normal number, 1 - bias, and no hidden bit.
    // This makes the step from subnormal to normal continuous.
    e = 1;
    e -= T.bias;
  } else {
    set_mask(T.bias, E - 1);
    e -= T.bias;
    mpz_setbit(m.get_mpz_t(), M);
  }
  return FINITE;
}

mpz_class zero_pattern(const IEEEFloat::format& f, bool negative) {
  return negative ? pow2(f.exp_width + f.mant_width) : mpz_class(0);
}

// A number too large becomes infinity when rounding goes to nearest or away from zero for its
// sign, and the largest finite number otherwise. That number is the pattern just below infinity,
// so subtracting 1 suffices: 112 becomes 111, or 0_110_1111, with widths 3 and 4.
mpz_class overflow_pattern(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, bool s) {
  mpz_class p = (pow2(f.exp_width) - 1) << f.mant_width;
  if (mode == IEEEFloat::ROUND_ZERO || (mode == IEEEFloat::ROUND_PLUS_INF && s) ||
      (mode == IEEEFloat::ROUND_MINUS_INF && !s))
    p -= 1;
  if (s) p += pow2(f.exp_width + f.mant_width);
  return p;
}

// Packs (-1)^s * m * 2^(x - M), m in T.mant1, rounded once under mode, into
// out. x is used as working storage.
void round_and_pack_float(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, bool s,
                          mpz_class& x, mpz_class& out) {
  mpz_class& m = T.mant1;
  const uint64_t E = f.exp_width, M = f.mant_width;
  // Addition and integer conversion hand over a signed significand; its sign is folded into s
  // here, since the bit steps below work on magnitudes.
  if (sgn(m) < 0) {
    m = -m;
    s = !s;
  }
  if (sgn(m) == 0) {
    out = zero_pattern(f, s);
    return;
  }
  mpz_class& bias = T.bias;
  mpz_class& exp_inf = T.limit;
  mpz_class& d = T.shift;
  set_mask(bias, E - 1);
  set_mask(exp_inf, E);
  // d is the number of bits beyond the M + 1 that a normal significand keeps. It is formed in GMP
  // because it is negative for a short significand.
  d = u64_to_mpz(bitlength(m));
  mpz_sub(d.get_mpz_t(), d.get_mpz_t(), u64_to_mpz(M + 1).get_mpz_t());
  // t, the biased exponent of the normalised number, lives in biased_exp.
  mpz_class& t = T.biased_exp;
  t = x + d;
  t += bias;
  // Deciding overflow before the shift saves the work and keeps the left shift below bounded by
  // the width of the format.
  if (t >= exp_inf) {
    out = overflow_pattern(f, mode, s);
    return;
  }
  if (sgn(t) <= 0) {
    // Below the normal range the exponent is pinned to 1 - bias, so more bits are dropped than
    // normalising alone would drop. This distance depends on the caller's exponent and can be
    // enormous, unlike the one above, hence the check.
    d = 1 - bias - x;
    if (!fits_i64(d)) precision_limit();
  }
  x += d;
  const int64_t sh = to_i64(d);
  if (sh < 0) {
    m <<= static_cast<mp_bitcnt_t>(-sh);
  } else if (sh > 0) {
    const uint64_t n = static_cast<uint64_t>(sh);
    // The first dropped bit and whether a later one is set are all that rounding needs. For M = 4,
    // m = 91 is 1011011: two bits go, both set, so nearest gives 23. With m = 90 the dropped part
    // is exactly one half and the even 22 stays.
    const bool r = test_bit(m, n - 1);
    const bool sticky = n > 1 && mpz_scan1(m.get_mpz_t(), 0) < n - 1;
    m >>= n;
    // An exact result is left alone in every mode, so a mode outside the switch is reported just
    // for an inexact one.
    if (r || sticky) {
      bool inc = false;
      switch (mode) {
        case IEEEFloat::ROUND_NEAREST_EVEN:
          inc = r && (sticky || test_bit(m, 0));
          break;
        case IEEEFloat::ROUND_ZERO:
          break;
        case IEEEFloat::ROUND_PLUS_INF:
          inc = !s;
          break;
        case IEEEFloat::ROUND_MINUS_INF:
          inc = s;
          break;
        default:
          throw IEEEFloat::error("bad rounding mode: ") << static_cast<uint32_t>(mode);
      }
      if (inc) {
        m += 1;
        // Rounding up can carry into a new bit: for M = 4, 31 + 1 = 32 becomes 16 with the
        // exponent one higher. That may be the step that overflows, so the limit is tested again.
        if (test_bit(m, M + 1)) {
          t += 1;
          if (t >= exp_inf) {
            out = overflow_pattern(f, mode, s);
            return;
          }
          x += 1;
          m >>= 1;
        }
      }
    }
  }
  // This is the same storage as t, whose last use was the overflow test.
  mpz_class& biased = T.biased_exp;
  // Bit M tells normal from subnormal after rounding. A subnormal that rounds up to 2^M has become
  // the smallest normal number; x is then 1 - bias, and the stored exponent comes out as 1 without
  // a special case.
  if (test_bit(m, M)) {
    mpz_clrbit(m.get_mpz_t(), M);
    biased = x + bias;
  } else {
    biased = 0;
  }
  mpz_mul_2exp(out.get_mpz_t(), biased.get_mpz_t(), M);
  out += m;
  if (s) mpz_setbit(out.get_mpz_t(), E + M);
}

// A mode without a counterpart gives -1. It is also called for operands on the other paths, where
// the answer is unused, so it must not throw.
int8_t native_mode(IEEEFloat::rounding_mode mode) {
  switch (mode) {
    case IEEEFloat::ROUND_NEAREST_EVEN:
      return swflt::float_round_nearest_even;
    case IEEEFloat::ROUND_ZERO:
      return swflt::float_round_to_zero;
    case IEEEFloat::ROUND_PLUS_INF:
      return swflt::float_round_up;
    case IEEEFloat::ROUND_MINUS_INF:
      return swflt::float_round_down;
  }
  return -1;
}

// The software routines raise flags nobody reads and return NaNs of several
// patterns; every native result goes through these.
uint32_t settle32(uint32_t w) {
  // The flags are global and would otherwise pile up from one operation to the next.
  swflt::float_exception_flags = 0;
  return swflt::float32_is_nan(w) ? swflt::float32_make_nan() : w;
}
uint64_t settle64(uint64_t w) {
  swflt::float_exception_flags = 0;
  return swflt::float64_is_nan(w) ? swflt::float64_make_nan() : w;
}

// ---- Machine-word path ----
//
// Formats whose pattern fits in 64 bits, computed on machine integers. Each
// operation forms the exact result, or one that rounds the same (a sticky
// low bit standing for any nonzero remainder), as a significand m and an
// exponent x with value m * 2^(x - M), and rounds it once, as the exact path
// does. The significands of one operation take at most 2M + 7 bits: words of
// 64 bits up to M = 28, of 128 bits beyond where the compiler has them.

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 word_u128;
using WordWide = word_u128;
constexpr uint64_t kWordWideBits = 128;
#else
using WordWide = uint64_t;
constexpr uint64_t kWordWideBits = 64;
#endif

// The last condition comes from the square root, the widest step: M + 1 significand bits shifted
// left by up to M + 6. With 128-bit words M may reach 60, with 64-bit words 28. The third keeps
// the shifts in WordFmt below 64.
bool word_format(const IEEEFloat::format& f) {
  return f.exp_width >= 2 && f.mant_width >= 1 && f.exp_width + f.mant_width + 1 <= 64 &&
         2 * f.mant_width + 7 <= kWordWideBits;
}

// The builtin is undefined for zero, hence the separate case.
unsigned word_bitlen(uint64_t v) {
  return v == 0 ? 0 : 64 - unsigned(__builtin_clzll(v));
}
#ifdef __SIZEOF_INT128__
unsigned word_bitlen(word_u128 v) {
  const uint64_t hi = uint64_t(v >> 64);
  return hi != 0 ? 64 + word_bitlen(hi) : word_bitlen(uint64_t(v));
}
#endif

// Holds the field masks of one format, built anew for an operation. The widths must add up to less
// than 64, as word_format and the test in set_format ensure; otherwise the shifts are undefined.
struct WordFmt {
  uint64_t E, M;
  int64_t bias;
  uint64_t exp_max, frac_mask, sign_bit;
  explicit WordFmt(const IEEEFloat::format& f)
      : E(f.exp_width),
        M(f.mant_width),
        bias((int64_t(1) << (E - 1)) - 1),
        exp_max((uint64_t(1) << E) - 1),
        frac_mask((uint64_t(1) << M) - 1),
        sign_bit(uint64_t(1) << (E + M)) {}
  uint64_t nan() const { return sign_bit | (exp_max << M) | 1; }
  uint64_t inf(bool s) const { return (exp_max << M) | (s ? sign_bit : 0); }
  uint64_t zero(bool s) const { return s ? sign_bit : 0; }
  uint64_t overflow(IEEEFloat::rounding_mode mode, bool s) const {
    const bool to_max = mode == IEEEFloat::ROUND_ZERO || (mode == IEEEFloat::ROUND_PLUS_INF && s) ||
                        (mode == IEEEFloat::ROUND_MINUS_INF && !s);
    // Subtracting 1 from the infinity pattern steps to the largest finite number of the same sign,
    // since the sign bit is out of reach of the borrow.
    return inf(s) - (to_max ? 1 : 0);
  }
  bool is_nan(uint64_t p) const { return ((p >> M) & exp_max) == exp_max && (p & frac_mask) != 0; }
};

// For a NaN or an infinity e stays 0 and m is the bare fraction, so c has to be looked at first.
struct WordDec {
  Class c;
  bool s;
  int64_t e;   // unbiased exponent
  uint64_t m;  // significand, hidden bit included
};

// The word counterpart of decode, with the same scaling: a finite value is m * 2^(e - M), and a
// subnormal gets the exponent 1 - bias without the hidden bit.
WordDec word_decode(const WordFmt& w, uint64_t p) {
  WordDec d{FINITE, (p & w.sign_bit) != 0, 0, p & w.frac_mask};
  const uint64_t be = (p >> w.M) & w.exp_max;
  if (be == w.exp_max) {
    d.c = d.m == 0 ? INF : NaN;
  } else if (be == 0) {
    if (d.m == 0) d.c = ZERO;
    d.e = 1 - w.bias;
  } else {
    d.e = int64_t(be) - w.bias;
    d.m |= uint64_t(1) << w.M;
  }
  return d;
}

// m shifted right by n > 0, with the first dropped bit and whether any
// later dropped bit is set.
template <class W>
W word_shift_right(W m, uint64_t n, bool& round_bit, bool& sticky) {
  const uint64_t len = word_bitlen(m);
  // Past the top bit nothing is kept and the first dropped position is an empty one. Returning
  // here also avoids shifting by more than the word's width, which is undefined; tiny numbers do
  // reach such distances.
  if (n > len) {
    round_bit = false;
    sticky = m != 0;
    return 0;
  }
  // For m = 45, or 101101, and n = 3 the kept part is 5, the first dropped bit is 1 and the
  // remaining 01 sets the sticky flag.
  const W below = (W(1) << (n - 1)) - 1;
  round_bit = ((m >> (n - 1)) & 1) != 0;
  sticky = (m & below) != 0;
  // When n equals the length it may equal the word's width as well, so the zero is written out
  // instead of shifted.
  return n == len ? W(0) : W(m >> n);
}

// Here odd is the lowest kept bit, which decides a tie. The parameter s turns the two directed
// modes into a choice between growing and keeping the magnitude.
bool word_rounds_up(IEEEFloat::rounding_mode mode, bool s, bool round_bit, bool sticky, bool odd) {
  if (!round_bit && !sticky) return false;
  switch (mode) {
    case IEEEFloat::ROUND_NEAREST_EVEN:
      return round_bit && (sticky || odd);
    case IEEEFloat::ROUND_ZERO:
      return false;
    case IEEEFloat::ROUND_PLUS_INF:
      return !s;
    case IEEEFloat::ROUND_MINUS_INF:
      return s;
  }
  throw IEEEFloat::error("bad rounding mode: ") << static_cast<uint32_t>(mode);
}

// The pattern of (-1)^s * m * 2^(x - M) rounded once under mode.
template <class W>
uint64_t word_round_pack(const WordFmt& w, IEEEFloat::rounding_mode mode, bool s, W m, int64_t x) {
  // The significand must be a magnitude here, unlike in round_and_pack_float; otherwise the steps
  // are the same and must stay so, or a result would depend on the path taken.
  if (m == 0) return w.zero(s);
  int64_t d = int64_t(word_bitlen(m)) - int64_t(w.M + 1);
  int64_t t = x + d + w.bias;
  if (t >= int64_t(w.exp_max)) return w.overflow(mode, s);
  // Below the normal range the shift is chosen so that x ends at 1 - bias, even if fewer than M +
  // 1 bits remain.
  if (t <= 0) d = 1 - w.bias - x;
  x += d;
  if (d < 0) {
    m <<= uint64_t(-d);
  } else if (d > 0) {
    bool r, sticky;
    m = word_shift_right(m, uint64_t(d), r, sticky);
    if (word_rounds_up(mode, s, r, sticky, (m & 1) != 0)) {
      m += 1;
      // A carry out of the significand leaves a power of two, so halving it loses nothing; the
      // raised exponent can still overflow.
      if ((m >> (w.M + 1)) != 0) {
        t += 1;
        if (t >= int64_t(w.exp_max)) return w.overflow(mode, s);
        x += 1;
        m >>= 1;
      }
    }
  }
  uint64_t biased = 0;
  uint64_t frac = uint64_t(m);
  // Without the hidden bit the number is subnormal and the stored exponent stays 0. One rounded up
  // to exactly 2^M takes this branch and gets exponent 1.
  if (((frac >> w.M) & 1) != 0) {
    frac &= w.frac_mask;
    biased = uint64_t(x + w.bias);
  }
  return (biased << w.M) | frac | (s ? w.sign_bit : 0);
}

// Moves a subnormal significand up to M + 1 bits.
void word_normalise(const WordFmt& w, WordDec& d) {
  // The significand must not be zero: no shift would give it a leading bit. For M = 4, m = 3 is
  // shifted by 3 to 24 and e falls by 3, which leaves the value unchanged.
  const uint64_t len = word_bitlen(d.m);
  if (len < w.M + 1) {
    d.m <<= w.M + 1 - len;
    d.e -= int64_t(w.M + 1 - len);
  }
}

template <class W>
uint64_t word_add(const WordFmt& w, IEEEFloat::rounding_mode mode, bool subtract, uint64_t pa,
                  uint64_t pb) {
  WordDec a = word_decode(w, pa), b = word_decode(w, pb);
  // Subtraction is addition with the second sign flipped. From here on b.s is the effective sign,
  // while pb still has the original one.
  if (subtract) b.s = !b.s;
  // A NaN operand is returned as its own pattern, the first one winning when both are NaN.
  if (a.c == NaN) return pa;
  if (b.c == NaN) return pb;
  // Infinities of opposite effective sign have no sum; otherwise the infinity absorbs the other
  // operand.
  if (a.c == INF) return b.c == INF && a.s != b.s ? w.nan() : pa;
  if (b.c == INF) return w.inf(b.s);
  // An exact zero from operands of opposite sign is +0, except when rounding towards minus
  // infinity, where it is -0. Two zeros of the same sign keep it.
  const bool neg_zero = mode == IEEEFloat::ROUND_MINUS_INF;
  if (a.c == ZERO && b.c == ZERO) return a.s != b.s ? w.zero(neg_zero) : pa;
  if (a.c == ZERO) return (pb & ~w.sign_bit) | (b.s ? w.sign_bit : 0);
  if (b.c == ZERO) return pa;
  // Puts the larger magnitude first, so that neither the unsigned exponent distance nor the
  // difference below wraps. A larger exponent alone proves it, because only subnormals lack the
  // hidden bit and they share the smallest exponent.
  if (a.e < b.e || (a.e == b.e && a.m < b.m)) std::swap(a, b);
  const uint64_t d = uint64_t(a.e - b.e);
  W big, small;
  int64_t x;
  // Up to this distance the operands are aligned exactly, taking at most 2M + 5 bits. Beyond it b
  // is less than half of the unit 2^(a.e - 3 - M), so it can change just the sticky bit, and the
  // three extra places survive losing a leading bit in a subtraction.
  if (d <= w.M + 4) {
    big = W(a.m) << d;
    small = b.m;
    x = b.e;
  } else {
    // b lies below every bit the rounding reads: one sticky unit stands for it.
    big = W(a.m) << 3;
    small = 1;
    x = a.e - 3;
  }
  const W sum = a.s == b.s ? W(big + small) : W(big - small);
  if (sum == 0) return w.zero(neg_zero);
  return word_round_pack<W>(w, mode, a.s, sum, x);
}

template <class W>
uint64_t word_mul(const WordFmt& w, IEEEFloat::rounding_mode mode, uint64_t pa, uint64_t pb) {
  const WordDec a = word_decode(w, pa), b = word_decode(w, pb);
  if (a.c == NaN) return pa;
  if (b.c == NaN) return pb;
  const bool s = a.s != b.s;
  // Infinity times zero has no value; with another partner the infinity wins.
  if (a.c == INF || b.c == INF) return a.c == ZERO || b.c == ZERO ? w.nan() : w.inf(s);
  if (a.c == ZERO || b.c == ZERO) return w.zero(s);
  // The product of the significands is exact in 2M + 2 bits. With M = 4, 1.5 * 1.5 is 24 * 24 =
  // 576 with x = -4; rounding shifts by 5 to 18 and x = 1, which is 18 / 8 = 2.25.
  return word_round_pack<W>(w, mode, s, W(a.m) * W(b.m), a.e + b.e - int64_t(w.M));
}

template <class W>
uint64_t word_div(const WordFmt& w, IEEEFloat::rounding_mode mode, uint64_t pa, uint64_t pb) {
  WordDec a = word_decode(w, pa), b = word_decode(w, pb);
  const bool s = a.s != b.s;
  if (a.c == NaN) return pa;
  if (b.c == NaN) return pb;
  // The order of these tests matters: after them both operands are finite and nonzero, so the
  // division below has a nonzero divisor and normalising terminates with a leading bit.
  if (a.c == ZERO && b.c == ZERO) return w.nan();
  if (b.c == ZERO) return w.inf(s);
  if (b.c == FINITE && (a.c == INF || a.c == ZERO)) return a.c == INF ? w.inf(s) : w.zero(s);
  if (b.c == INF) return a.c == INF ? w.nan() : w.zero(s);
  // Without leading bits in place a subnormal dividend would yield too few quotient bits for
  // rounding.
  word_normalise(w, a);
  word_normalise(w, b);
  // The extra M + 2 places give a quotient of at least M + 2 bits: those to keep and a round bit.
  // For M = 4, 1 / 3 is 1024 / 24 = 42 with a remainder.
  const W num = W(a.m) << (w.M + 2);
  W q = num / b.m;
  int64_t x = a.e - b.e - 2;
  // A remainder is appended as a lowest 1 bit, with the exponent lowered to match. The 42 becomes
  // 85, which rounds to nearest as 21 * 2^-6, about 0.328.
  if (num % b.m != 0) {
    q = 2 * q + 1;
    x -= 1;
  }
  return word_round_pack<W>(w, mode, s, q, x);
}

template <class W>
W word_isqrt(W n) {
  // The integer part of the square root, digit by digit, for n > 0: the starting bit is the
  // highest power of four not above n, and its position would wrap for zero. For n = 10 it is 4,
  // root goes from 4 to 3, and the result is 3.
  W root = 0;
  W bit = W(1) << ((word_bitlen(n) - 1) & ~1u);
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

template <class W>
uint64_t word_sqrt(const WordFmt& w, IEEEFloat::rounding_mode mode, uint64_t p) {
  WordDec a = word_decode(w, p);
  // Zero leaves before the sign test, so the root of -0 is -0, while other negative numbers and
  // minus infinity give NaN.
  if (a.c == NaN || a.c == ZERO) return p;
  if (a.s) return w.nan();
  if (a.c == INF) return p;
  word_normalise(w, a);
  // m * 2^S with e - M - S even and a root of at least M + 3 bits.
  uint64_t S = w.M + 5;
  // The exponent left under the root must be even to be halved exactly; one more place in the
  // significand makes up for an odd one.
  if (((a.e - int64_t(w.M) - int64_t(S)) & 1) != 0) ++S;
  const W n = W(a.m) << S;
  const W r = word_isqrt(n);
  const int64_t k = (a.e - int64_t(w.M) - int64_t(S)) / 2;
  // The inexact part becomes a sticky bit below the root. For M = 4 the root of 2 has n = 8192, r
  // = 90 and k = -6, so 181 goes out with x = -3, which is 181 / 128, about 1.414.
  return word_round_pack<W>(w, mode, false, W(2 * r + (r * r != n ? 1 : 0)), k - 1 + int64_t(w.M));
}

template <class W>
uint64_t word_round_integral(const WordFmt& w, IEEEFloat::rounding_mode mode, uint64_t p) {
  const WordDec a = word_decode(w, p);
  // From exponent M on, the last place is worth at least 1, so the number is already an integer.
  // NaNs, infinities and zeros stay as they are.
  if (a.c != FINITE || a.e >= int64_t(w.M)) return p;
  bool r, sticky;
  W k = word_shift_right(W(a.m), uint64_t(int64_t(w.M) - a.e), r, sticky);
  // For M = 4, 2.5 has m = 20 and exponent 1; shifting by 3 leaves 2 with exactly one half
  // dropped, so nearest keeps the even 2.
  if (word_rounds_up(mode, a.s, r, sticky, (k & 1) != 0)) k += 1;
  // A fraction that rounds to nothing keeps its sign, so -0.3 can become -0.
  if (k == 0) return w.zero(a.s);
  return word_round_pack<W>(w, mode, a.s, k, int64_t(w.M));
}

// Each operation on the narrowest words its format allows.
bool narrow_words(const WordFmt& w) {
  // Holds up to M = 28. The test is made at run time for each call, but the arithmetic behind it
  // is instantiated for one word size.
  return 2 * w.M + 7 <= 64;
}
uint64_t word_add_any(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, bool subtract,
                      uint64_t a, uint64_t b) {
  const WordFmt w(f);
  return narrow_words(w) ? word_add<uint64_t>(w, mode, subtract, a, b)
                         : word_add<WordWide>(w, mode, subtract, a, b);
}
uint64_t word_mul_any(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, uint64_t a,
                      uint64_t b) {
  const WordFmt w(f);
  return narrow_words(w) ? word_mul<uint64_t>(w, mode, a, b) : word_mul<WordWide>(w, mode, a, b);
}
uint64_t word_div_any(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, uint64_t a,
                      uint64_t b) {
  const WordFmt w(f);
  return narrow_words(w) ? word_div<uint64_t>(w, mode, a, b) : word_div<WordWide>(w, mode, a, b);
}
uint64_t word_sqrt_any(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, uint64_t a) {
  const WordFmt w(f);
  return narrow_words(w) ? word_sqrt<uint64_t>(w, mode, a) : word_sqrt<WordWide>(w, mode, a);
}
uint64_t word_round_integral_any(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode,
                                 uint64_t a) {
  const WordFmt w(f);
  return narrow_words(w) ? word_round_integral<uint64_t>(w, mode, a)
                         : word_round_integral<WordWide>(w, mode, a);
}

// -1, 0 or 1 by value, -2 when a NaN makes the pair unordered.
int word_cmp(const WordFmt& w, uint64_t a, uint64_t b) {
  if (w.is_nan(a) || w.is_nan(b)) return -2;
  const uint64_t ma = a & ~w.sign_bit, mb = b & ~w.sign_bit;
  // The two zeros differ in pattern but are equal in value, so this must come before the sign
  // test.
  if (ma == 0 && mb == 0) return 0;
  const bool sa = (a & w.sign_bit) != 0, sb = (b & w.sign_bit) != 0;
  if (sa != sb) return sa ? -1 : 1;
  if (ma == mb) return 0;
  // With the sign removed, patterns sort by magnitude, since the exponent lies above the fraction.
  // For two negatives the larger magnitude is the smaller value.
  return (sa ? ma > mb : ma < mb) ? -1 : 1;
}

}  // namespace

// Bit-level access to the representation for the free functions.
struct IEEEFloatAccess {
  // Gives the same unsigned pattern for a value however it is held, which lets mixed
  // representations be compared and converted.
  static mpz_class pattern(const IEEEFloat& x) {
    switch (x.repr) {
      case IEEEFloat::REPR_FLOAT32:
        return mpz_class(static_cast<unsigned long>(x.value.f32));
      case IEEEFloat::REPR_FLOAT64:
      case IEEEFloat::REPR_WORD:
        return u64_to_mpz(x.value.f64);
      default:
        return to_mpz(*x.value.bits);
    }
  }
  // Stores into the member that repr names without changing repr or the format; p must be a
  // non-negative pattern that fits.
  static void set_pattern(IEEEFloat& x, const mpz_class& p) {
    switch (x.repr) {
      case IEEEFloat::REPR_FLOAT32:
        x.value.f32 = static_cast<uint32_t>(mpz_low64(p));
        break;
      case IEEEFloat::REPR_FLOAT64:
      case IEEEFloat::REPR_WORD:
        x.value.f64 = mpz_low64(p);
        break;
      default:
        *x.value.bits = to_qnumber(p);
    }
  }
  // Adds or subtracts 1 on the whole pattern.
  static void step(IEEEFloat& x, bool increase) {
    // Neighbouring patterns of one sign are neighbouring numbers, across the subnormal boundary as
    // well. Adding the all-ones word is subtracting 1 modulo the word size.
    if (x.repr == IEEEFloat::REPR_FLOAT32) {
      x.value.f32 += increase ? 1u : ~0u;
    } else if (x.repr == IEEEFloat::REPR_FLOAT64 || x.repr == IEEEFloat::REPR_WORD) {
      x.value.f64 += increase ? 1u : ~uint64_t(0);
    } else {
      mpz_class p = to_mpz(*x.value.bits);
      if (increase) {
        p += 1;
      } else {
        p -= 1;
      }
      *x.value.bits = to_qnumber(p);
    }
  }
  // The predicates are template arguments so that they inline: the class
  // tests run at nearly every step of the interval search.
  template <swflt::flag (*pred32)(uint32_t), swflt::flag (*pred64)(uint64_t)>
  static bool has_class(const IEEEFloat& x, int c);
  // The order of two values of the word path (see word_cmp), or 2 when
  // either is held otherwise.
  static IEEEFloat round_word(const IEEEFloat& x) {
    // The copy brings the format and the rounding mode along, so just the pattern has to be
    // replaced.
    IEEEFloat r = x;
    r.value.f64 = word_round_integral_any(x.fmt, x.rounding, x.value.f64);
    return r;
  }
  static int word_order(const IEEEFloat& a, const IEEEFloat& b) {
    // The answer 2 lies outside the range of word_cmp, so callers can tell another representation
    // from an unordered pair, which is -2.
    if (a.repr != IEEEFloat::REPR_WORD || b.repr != IEEEFloat::REPR_WORD) return 2;
    return word_cmp(WordFmt(a.fmt), a.value.f64, b.value.f64);
  }
  // A binary operation in place: the software routine on the native
  // formats, the exact step on bit patterns otherwise.
  using Op32 = uint32_t (*)(uint32_t, uint32_t, int8_t);
  using Op64 = uint64_t (*)(uint64_t, uint64_t, int8_t);
  using Exact = void (*)(const IEEEFloat::format&, IEEEFloat::rounding_mode, mpz_class&,
                         const mpz_class&);
  using Word = uint64_t (*)(const IEEEFloat::format&, IEEEFloat::rounding_mode, uint64_t, uint64_t);
  static void binary(IEEEFloat& a, const IEEEFloat& b, Op32 op32, Op64 op64, Word word,
                     Exact exact) {
    // The rounding mode of a governs and b's is ignored. The storage of b is read according to
    // a.repr, so both operands must have the same format and be held in the same way.
    const int8_t rm = native_mode(a.rounding);
    if (a.repr == IEEEFloat::REPR_WORD) {
      a.value.f64 = word(a.fmt, a.rounding, a.value.f64, b.value.f64);
    } else if (a.repr == IEEEFloat::REPR_FLOAT32) {
      a.value.f32 = settle32(op32(a.value.f32, b.value.f32, rm));
    } else if (a.repr == IEEEFloat::REPR_FLOAT64) {
      a.value.f64 = settle64(op64(a.value.f64, b.value.f64, rm));
    } else {
      mpz_class p = to_mpz(*a.value.bits);
      exact(a.fmt, a.rounding, p, to_mpz(*b.value.bits));
      *a.value.bits = to_qnumber(p);
    }
  }
  // The native comparison's answer (0 or 1) with its flags dropped, or -1
  // when the operands are on the exact path.
  using Cmp32 = swflt::flag (*)(uint32_t, uint32_t);
  using Cmp64 = swflt::flag (*)(uint64_t, uint64_t);
  static int native_compare(const IEEEFloat& a, const IEEEFloat& b, Cmp32 op32, Cmp64 op64) {
    int r = -1;
    // Word values are excluded by name because they share the 64-bit member with the native format
    // but have other field widths.
    if (a.repr == IEEEFloat::REPR_WORD) return -1;
    if (a.repr == IEEEFloat::REPR_FLOAT32) {
      r = op32(a.value.f32, b.value.f32);
    } else if (a.repr == IEEEFloat::REPR_FLOAT64) {
      r = op64(a.value.f64, b.value.f64);
    }
    swflt::float_exception_flags = 0;
    return r;
  }
};

using A = IEEEFloatAccess;

QNumber IEEEFloat::format::bias() const {
  QNumber r;
  BVNumber::pow2(exp_width - 1, r);
  return r - 1;
}

QNumber IEEEFloat::format::max_exponent() const {
  QNumber r;
  BVNumber::pow2(exp_width, r);
  return r - 1;
}

QNumber IEEEFloat::format::max_mantissa() const {
  QNumber r;
  BVNumber::pow2(mant_width, r);
  return r - 1;
}

// A default value has exponent width 0, which the text functions look for and print as a plain
// zero before decoding anything.
IEEEFloat::IEEEFloat() : fmt(0, 0), rounding(ROUND_NEAREST_EVEN), repr(REPR_FLOAT32) {
  value.f64 = 0;
}

IEEEFloat::IEEEFloat(const format& f, rounding_mode mode) : IEEEFloat(f, get_best_repr(f), mode) {}

IEEEFloat::IEEEFloat(const format& f, Repr r, rounding_mode mode)
    : fmt(f), rounding(mode), repr(r) {
  value.f64 = 0;
  // In this representation the object owns a separate QNumber, which the copying, assigning and
  // freeing functions below look after.
  if (r == REPR_BITS) value.bits = new QNumber(0);
}

void IEEEFloat::copy_bits(const IEEEFloat& other) {
  // Allocates without releasing anything, so it suits an object that owns no QNumber yet; other
  // must hold its pattern in one.
  value.bits = new QNumber(*other.value.bits);
}

IEEEFloat& IEEEFloat::assign_bits(const IEEEFloat& other) {
  if (this == &other) return *this;
  // When both sides own a number its storage is reused, without a new allocation.
  if (other.repr == REPR_BITS && repr == REPR_BITS) {
    *value.bits = *other.value.bits;
  } else {
    // The old number has to go before the pointer is overwritten. The pointer copied next still
    // belongs to other, so it is replaced with a fresh copy; two owners would free it twice.
    if (repr == REPR_BITS) delete value.bits;
    value = other.value;
    if (other.repr == REPR_BITS) value.bits = new QNumber(*other.value.bits);
  }
  fmt = other.fmt;
  rounding = other.rounding;
  repr = other.repr;
  return *this;
}

void IEEEFloat::free_bits() {
  // For an object in the QNumber representation. The pointer is not reset, so it must not be
  // followed afterwards.
  delete value.bits;
}

IEEEFloat::Repr IEEEFloat::get_best_repr(const format& f) {
  // The two native formats must be tested first, since they would pass word_format too where
  // 128-bit words exist. Widths 5 and 10 give a word, widths 15 and 112 a QNumber.
  if (f == format(8, 23)) return REPR_FLOAT32;
  if (f == format(11, 52)) return REPR_FLOAT64;
  return word_format(f) ? REPR_WORD : REPR_BITS;
}

void IEEEFloat::self_specialize_repr(Repr r) {
  if (r == repr) return;
  // The pattern has to be read out before the number holding it is deleted. The value and its
  // format stay the same; r must be wide enough for the pattern.
  const mpz_class p = A::pattern(*this);
  if (repr == REPR_BITS) delete value.bits;
  if (r == REPR_BITS) {
    value.bits = new QNumber(to_qnumber(p));
  } else if (r == REPR_FLOAT32) {
    value.f32 = static_cast<uint32_t>(mpz_low64(p));
  } else {
    value.f64 = mpz_low64(p);
  }
  repr = r;
}

namespace {

Class classify(const IEEEFloat& x) {
  bool s;
  // Writes to T.tmp1 and T.tmp2, so asking for a class in the middle of an exact operation would
  // destroy its intermediate values.
  return decode(A::pattern(x), x.get_format(), s, T.tmp1, T.tmp2);
}

}  // namespace

template <swflt::flag (*pred32)(uint32_t), swflt::flag (*pred64)(uint64_t)>
inline bool IEEEFloatAccess::has_class(const IEEEFloat& x, int c) {
  if (x.repr == IEEEFloat::REPR_FLOAT32) return pred32(x.value.f32);
  if (x.repr == IEEEFloat::REPR_FLOAT64) return pred64(x.value.f64);
  if (x.repr == IEEEFloat::REPR_WORD) {
    // The class from the exponent and fraction fields alone: asked far more
    // often than a whole decoding is needed.
    const uint64_t M = x.fmt.mant_width, exp_max = (uint64_t(1) << x.fmt.exp_width) - 1;
    // The mask drops the sign, which has no part in the class. Subnormals fall under FINITE, as
    // they do in decode.
    const uint64_t be = (x.value.f64 >> M) & exp_max;
    const bool frac = (x.value.f64 & ((uint64_t(1) << M) - 1)) != 0;
    const Class k = be == exp_max ? (frac ? NaN : INF) : (be == 0 && !frac ? ZERO : FINITE);
    return k == c;
  }
  return classify(x) == c;
}

namespace {}  // namespace

bool IEEEFloat::sign_of_other() const {
  switch (repr) {
    case REPR_FLOAT32:
      return swflt::float32_sign(value.f32);
    case REPR_FLOAT64:
      return swflt::float64_sign(value.f64);
    case REPR_WORD:
      return ((value.f64 >> (fmt.exp_width + fmt.mant_width)) & 1) != 0;
    default:
      return test_bit(to_mpz(*value.bits), fmt.exp_width + fmt.mant_width);
  }
}

bool IEEEFloat::nan_of_other() const {
  return A::has_class<swflt::float32_is_nan, swflt::float64_is_nan>(*this, NaN);
}

bool IEEEFloat::inf_of_other() const {
  return A::has_class<swflt::float32_is_inf, swflt::float64_is_inf>(*this, INF);
}

bool IEEEFloat::zero_of_other() const {
  return A::has_class<swflt::float32_is_zero, swflt::float64_is_zero>(*this, ZERO);
}

bool IEEEFloat::is_subnormal() const {
  if (repr == REPR_FLOAT32) return swflt::float32_is_subnormal(value.f32);
  if (repr == REPR_FLOAT64) return swflt::float64_is_subnormal(value.f64);
  if (repr == REPR_WORD) {
    const WordDec d = word_decode(WordFmt(fmt), value.f64);
    // A finite nonzero number without the hidden bit is subnormal; zero has a class of its own.
    return d.c == FINITE && (d.m >> fmt.mant_width) == 0;
  }
  const mpz_class p = to_mpz(*value.bits);
  return classify(*this) == FINITE && sgn((p >> fmt.mant_width) & (pow2(fmt.exp_width) - 1)) == 0;
}

bool IEEEFloat::is_normal() const {
  return !is_nan() && !is_inf() && !is_zero() && !is_subnormal();
}

// Changes the sign bit alone, on zeros and NaNs as well; callers that want a NaN left in its fixed
// form must test for it first.
void IEEEFloat::set_sign(bool negative) {
  if (repr == REPR_FLOAT32) {
    value.f32 = swflt::float32_set_sign(value.f32, negative);
  } else if (repr == REPR_FLOAT64) {
    value.f64 = swflt::float64_set_sign(value.f64, negative);
  } else if (repr == REPR_WORD) {
    const uint64_t bit = WordFmt(fmt).sign_bit;
    value.f64 = negative ? value.f64 | bit : value.f64 & ~bit;
  } else {
    mpz_class p = to_mpz(*value.bits);
    const uint64_t bit = fmt.exp_width + fmt.mant_width;
    if (negative) {
      mpz_setbit(p.get_mpz_t(), bit);
    } else {
      mpz_clrbit(p.get_mpz_t(), bit);
    }
    *value.bits = to_qnumber(p);
  }
}

void IEEEFloat::self_neg() {
  // Flipping the sign of a NaN would make a second NaN pattern, and the packed comparisons tell
  // patterns apart.
  if (is_nan()) return;
  set_sign(!get_sign());
}

void IEEEFloat::self_nan() {
  if (repr == REPR_FLOAT32) {
    value.f32 = swflt::float32_make_nan();
  } else if (repr == REPR_FLOAT64) {
    value.f64 = swflt::float64_make_nan();
  } else if (repr == REPR_WORD) {
    value.f64 = WordFmt(fmt).nan();
  } else {
    *value.bits = to_qnumber(canonical_nan(fmt));
  }
}

void IEEEFloat::self_inf(bool negative) {
  if (repr == REPR_FLOAT32) {
    value.f32 = swflt::float32_make_inf();
    if (negative) value.f32 = swflt::float32_negate(value.f32);
  } else if (repr == REPR_FLOAT64) {
    value.f64 = swflt::float64_make_inf();
    if (negative) value.f64 = swflt::float64_negate(value.f64);
  } else if (repr == REPR_WORD) {
    value.f64 = WordFmt(fmt).inf(negative);
  } else {
    *value.bits = to_qnumber(inf_pattern(fmt, negative));
  }
}

void IEEEFloat::self_zero(bool negative) {
  if (repr == REPR_WORD) {
    value.f64 = WordFmt(fmt).zero(negative);
    return;
  }
  A::set_pattern(*this, zero_pattern(fmt, negative));
}

IEEEFloat IEEEFloat::max_value(const format& f) {
  // The infinity pattern less 1, built from the other end: for widths 3 and 4 it is 128 - 1 - 16 =
  // 111, the number 15.5. The two functions below use the neighbouring patterns 15 and 16 on
  // either side of the subnormal boundary.
  const mpz_class p = pow2(f.exp_width + f.mant_width) - 1 - pow2(f.mant_width);
  return from_bits(to_qnumber(p), f);
}

IEEEFloat IEEEFloat::max_subnormal_value(const format& f) {
  return from_bits(to_qnumber(pow2(f.mant_width) - 1), f);
}

IEEEFloat IEEEFloat::min_normal_value(const format& f) {
  return from_bits(to_qnumber(pow2(f.mant_width)), f);
}

IEEEFloat IEEEFloat::from_bits(const QNumber& bits, const format& f) {
  IEEEFloat r(f, REPR_BITS, ROUND_NEAREST_EVEN);
  *r.value.bits = bits;
  // Gives up the payload and sign of an incoming NaN for the fixed pattern, so that equal patterns
  // and equal NaNs coincide. It happens before the change of representation, which copies bits as
  // they are.
  if (r.is_nan()) r.self_nan();
  r.self_specialize_repr(get_best_repr(f));
  return r;
}

QNumber IEEEFloat::get_bits() const {
  return to_qnumber(A::pattern(*this));
}

void IEEEFloat::set_format(const format& f) {
  if (f == fmt) return;
  if (repr == REPR_FLOAT32 && f == format(11, 52)) {
    // Widening is exact, so this direction takes no rounding mode; the opposite one below does.
    value.f64 = settle64(swflt::float32_to_float64(value.f32));
    fmt = f;
    repr = REPR_FLOAT64;
    return;
  }
  if (repr == REPR_FLOAT64 && f == format(8, 23)) {
    value.f32 = settle32(swflt::float64_to_float32(value.f64, native_mode(rounding)));
    fmt = f;
    repr = REPR_FLOAT32;
    return;
  }
  // This range is wider than word_format: there is no arithmetic here beyond one rounding of a
  // significand of at most 62 bits, so 64-bit words suffice.
  if (repr != REPR_BITS && f.exp_width >= 2 && f.mant_width >= 1 &&
      f.exp_width + f.mant_width < 64) {
    // Between two formats of at most 64 bits: on machine words.
    const uint64_t p = repr == REPR_FLOAT32 ? value.f32 : value.f64;
    const WordDec d = word_decode(WordFmt(fmt), p);
    const WordFmt to(f);
    uint64_t out = 0;
    switch (d.c) {
      case NaN:
        out = to.nan();
        break;
      case INF:
        out = to.inf(d.s);
        break;
      case ZERO:
        out = to.zero(d.s);
        break;
      case FINITE:
        // The value m * 2^(e - M) keeps its size when M changes if the difference of the two
        // widths is added to the exponent.
        out = word_round_pack<uint64_t>(to, rounding, d.s, d.m,
                                        d.e - int64_t(fmt.mant_width) + int64_t(f.mant_width));
        break;
    }
    fmt = f;
    // The pattern sits in the 64-bit member for the moment, and repr must say so before the switch
    // to the representation that suits the new format.
    repr = REPR_WORD;
    value.f64 = out;
    self_specialize_repr(get_best_repr(f));
    return;
  }
  self_specialize_repr(REPR_BITS);
  bool s;
  mpz_class p;
  switch (decode(to_mpz(*value.bits), fmt, s, T.exp1, T.mant1)) {
    case INF:
      p = inf_pattern(f, s);
      break;
    case NaN:
      p = canonical_nan(f);
      break;
    case ZERO:
      p = zero_pattern(f, s);
      break;
    case FINITE:
      // Rescales the exponent from the old fraction width to the new one, as in the word case; the
      // arithmetic is in GMP because exponents here have no fixed size.
      T.exp1 = T.exp1 - u64_to_mpz(fmt.mant_width) + u64_to_mpz(f.mant_width);
      round_and_pack_float(f, rounding, s, T.exp1, p);
      break;
  }
  fmt = f;
  *value.bits = to_qnumber(p);
  self_specialize_repr(get_best_repr(f));
}

void IEEEFloat::packed_next(bool up) {
  // Tells whether the pattern has to grow: upwards for positive numbers, downwards for negative
  // ones.
  const bool t = up ^ get_sign();
  // In the packed order -0 and +0 are separate neighbours, so moving inward from one zero gives
  // the other. The pattern of zero could not be decremented. Stepping outward from an infinity
  // must be avoided by the caller, as the next pattern is a NaN.
  if (!t && is_zero()) {
    self_zero(!get_sign());
    return;
  }
  A::step(*this, t);
}

// ---- Arithmetic ----

namespace {

void add_sub_float(bool subtract, const IEEEFloat::format& f, IEEEFloat::rounding_mode mode,
                   mpz_class& a, const mpz_class& b) {
  bool sa, sb;
  const Class ca = decode(a, f, sa, T.exp1, T.mant1);
  const Class cb = decode(b, f, sb, T.exp2, T.mant2);
  if (subtract) sb = !sb;
  // The first operand doubles as the result, so returning without a change answers with a.
  if (ca == NaN) return;
  if (cb == NaN) {
    a = b;
    return;
  }
  if (ca == INF && cb == INF) {
    if (sa != sb) a = canonical_nan(f);
    return;
  }
  if (ca == INF) return;
  if (cb == INF) {
    a = inf_pattern(f, sb);
    return;
  }
  const bool neg_zero = mode == IEEEFloat::ROUND_MINUS_INF;
  if (ca == ZERO && cb == ZERO) {
    if (sa != sb) a = zero_pattern(f, neg_zero);
    return;
  }
  // A zero operand has no exponent of its own: give it the other's.
  if (ca == ZERO) {
    T.exp1 = T.exp2;
    T.mant1 = 0;
  }
  if (cb == ZERO) {
    T.exp2 = T.exp1;
    T.mant2 = 0;
  }
  const mpz_class diff = T.exp1 - T.exp2;
  // Alignment is exact here, with no cut-off for a distant operand as in word_add, so the shift
  // can be as long as the exponents are apart.
  if (!fits_i64(diff)) precision_limit();
  const int64_t k = to_i64(diff);
  // The operand with the larger exponent is shifted left, and the sum takes the smaller exponent,
  // so no bit is lost before rounding.
  if (k > 0) {
    T.mant1 <<= static_cast<mp_bitcnt_t>(k);
    T.tmp1 = T.exp2;
  } else {
    T.mant2 <<= static_cast<mp_bitcnt_t>(-k);
    T.tmp1 = T.exp1;
  }
  if (sa) T.mant1 = -T.mant1;
  if (sb) T.mant2 = -T.mant2;
  T.mant1 += T.mant2;
  // Exact cancellation needs the sign chosen by the mode; the rounding step would see just a zero
  // and the sign it was given.
  if (sgn(T.mant1) == 0) {
    a = zero_pattern(f, neg_zero);
    return;
  }
  // The sign passed is false because T.mant1 is signed by now, and the rounding step takes the
  // sign from there.
  round_and_pack_float(f, mode, false, T.tmp1, a);
}

void mul_float(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, mpz_class& a,
               const mpz_class& b) {
  bool sa, sb;
  const Class ca = decode(a, f, sa, T.exp1, T.mant1);
  const Class cb = decode(b, f, sb, T.exp2, T.mant2);
  if (ca == NaN) return;
  if (cb == NaN) {
    a = b;
    return;
  }
  if (ca == INF || cb == INF) {
    a = (ca == ZERO || cb == ZERO) ? canonical_nan(f) : inf_pattern(f, sa != sb);
    return;
  }
  if (ca == ZERO || cb == ZERO) {
    a = zero_pattern(f, sa != sb);
    return;
  }
  T.mant1 *= T.mant2;
  // Both significands carry a factor 2^-M while the result format accounts for one, so the second
  // goes into the exponent.
  T.tmp1 = T.exp1 + T.exp2 - u64_to_mpz(f.mant_width);
  round_and_pack_float(f, mode, sa != sb, T.tmp1, a);
}

void normalise(const IEEEFloat::format& f, mpz_class& e, mpz_class& m) {
  const uint64_t len = bitlength(m);
  if (len < f.mant_width + 1) {
    const uint64_t sh = f.mant_width + 1 - len;
    m <<= sh;
    e -= u64_to_mpz(sh);
  }
}

void div_float(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, mpz_class& a,
               const mpz_class& b) {
  bool sa, sb;
  const Class ca = decode(a, f, sa, T.exp1, T.mant1);
  const Class cb = decode(b, f, sb, T.exp2, T.mant2);
  const bool s = sa != sb;
  if (ca == NaN) return;
  if (cb == NaN) {
    a = b;
    return;
  }
  if (ca == ZERO && cb == ZERO) {
    a = canonical_nan(f);
    return;
  }
  if (cb == ZERO) {
    a = inf_pattern(f, s);
    return;
  }
  if (cb == FINITE && (ca == INF || ca == ZERO)) {
    a = ca == INF ? inf_pattern(f, s) : zero_pattern(f, s);
    return;
  }
  if (cb == INF) {
    a = ca == INF ? canonical_nan(f) : zero_pattern(f, s);
    return;
  }
  const uint64_t M = f.mant_width;
  normalise(f, T.exp1, T.mant1);
  normalise(f, T.exp2, T.mant2);
  // Shifting by 2M gives at least 2M quotient bits; the M in the exponent below is what remains of
  // that shift after the usual scaling by 2^-M.
  T.tmp2 = T.mant1 << (2 * M);
  mpz_fdiv_qr(T.mant1.get_mpz_t(), T.tmp3.get_mpz_t(), T.tmp2.get_mpz_t(), T.mant2.get_mpz_t());
  T.tmp1 = T.exp1 - T.exp2 - u64_to_mpz(M);
  if (sgn(T.tmp3) != 0) {
    // Records the nonzero remainder as a lowest 1 bit, one place further down.
    T.mant1 = 2 * T.mant1 + 1;
    T.tmp1 -= 1;
  }
  round_and_pack_float(f, mode, s, T.tmp1, a);
}

void sqrt_float(const IEEEFloat::format& f, IEEEFloat::rounding_mode mode, mpz_class& a) {
  bool s;
  const Class c = decode(a, f, s, T.exp1, T.mant1);
  if (c == NaN || c == ZERO) return;
  if (s) {
    a = canonical_nan(f);
    return;
  }
  if (c == INF) return;
  const uint64_t M = f.mant_width;
  normalise(f, T.exp1, T.mant1);
  // e = 2q + r with r in {0, 1}.
  mpz_class q;
  // Division rounding down keeps r at 0 or 1 for negative exponents too; truncation would give r =
  // -1. An odd exponent then doubles the significand, so that 2^(2q) can leave the root as 2^q.
  mpz_fdiv_q_2exp(q.get_mpz_t(), T.exp1.get_mpz_t(), 1);
  if (test_bit(T.exp1, 0)) T.mant1 <<= 1;
  // Restoring digit-by-digit root of m * 2^(M + 4), M + 2 steps.
  mpz_class bit = pow2(M + 2);
  mpz_class& root = T.tmp2;
  mpz_class& rem = T.tmp3;
  // The first digit is known to be 1 because the scaled significand is at least 2^(2M + 4). The
  // remainder is kept scaled and doubles at each step, which spares shifting the root.
  root = bit;
  rem = 4 * T.mant1 - bit;
  for (uint64_t i = 0; i < M + 2; ++i) {
    bit >>= 1;
    // The remainder if the next digit were 1; a negative one means that the digit is 0 and the old
    // remainder is kept.
    mpz_class t = 2 * rem - (2 * root + bit);
    if (sgn(t) >= 0) {
      root += bit;
      rem = t;
    } else {
      rem *= 2;
    }
  }
  // For M = 4 the root of 2 has q = 0 and a doubled significand of 32; the digits give 90 with a
  // remainder, so 181 goes out with exponent -3, the same as on the word path.
  T.tmp1 = q - 2;
  if (sgn(rem) != 0) {
    T.mant1 = 2 * root + 1;
    T.tmp1 -= 1;
  } else {
    T.mant1 = root;
  }
  round_and_pack_float(f, mode, false, T.tmp1, a);
}

}  // namespace

IEEEFloat& IEEEFloat::operator+=(const IEEEFloat& b) {
  A::binary(
      *this, b, swflt::float32_add, swflt::float64_add,
      [](const format& f, rounding_mode m, uint64_t x, uint64_t y) {
        return word_add_any(f, m, false, x, y);
      },
      [](const format& f, rounding_mode m, mpz_class& x, const mpz_class& y) {
        add_sub_float(false, f, m, x, y);
      });
  return *this;
}

IEEEFloat& IEEEFloat::operator-=(const IEEEFloat& b) {
  A::binary(
      *this, b, swflt::float32_sub, swflt::float64_sub,
      [](const format& f, rounding_mode m, uint64_t x, uint64_t y) {
        return word_add_any(f, m, true, x, y);
      },
      [](const format& f, rounding_mode m, mpz_class& x, const mpz_class& y) {
        add_sub_float(true, f, m, x, y);
      });
  return *this;
}

IEEEFloat& IEEEFloat::operator*=(const IEEEFloat& b) {
  A::binary(*this, b, swflt::float32_mul, swflt::float64_mul, word_mul_any, mul_float);
  return *this;
}

IEEEFloat& IEEEFloat::operator/=(const IEEEFloat& b) {
  A::binary(*this, b, swflt::float32_div, swflt::float64_div, word_div_any, div_float);
  return *this;
}

IEEEFloat& IEEEFloat::sqrt() {
  const int8_t rm = native_mode(rounding);
  if (repr == REPR_WORD) {
    value.f64 = word_sqrt_any(fmt, rounding, value.f64);
  } else if (repr == REPR_FLOAT32) {
    value.f32 = settle32(swflt::float32_sqrt(value.f32, rm));
  } else if (repr == REPR_FLOAT64) {
    value.f64 = settle64(swflt::float64_sqrt(value.f64, rm));
  } else {
    mpz_class p = to_mpz(*value.bits);
    sqrt_float(fmt, rounding, p);
    *value.bits = to_qnumber(p);
  }
  return *this;
}

IEEEFloat& IEEEFloat::next_representable(bool up) {
  if (is_nan()) return *this;
  if (is_zero()) {
    // From either zero the neighbour is the smallest subnormal, pattern 1, with the sign of the
    // direction.
    A::set_pattern(*this, mpz_class(1));
    set_sign(!up);
    return *this;
  }
  const bool s = get_sign();
  if (is_inf()) {
    // An infinity moves just inward, to the largest finite number of its sign; outward it stays.
    if (up == s) {
      const rounding_mode mode = rounding;
      *this = max_value(fmt);
      // Assigning the fresh value also overwrote the rounding mode, which belongs to this object
      // and is put back.
      rounding = mode;
      set_sign(s);
    }
    return *this;
  }
  // The magnitude of a finite nonzero value steps without touching the sign.
  A::step(*this, up != s);
  return *this;
}

namespace {

// Comparison on the exact path; a NaN operand has been excluded.
bool bits_less(const IEEEFloat& a, const IEEEFloat& b, bool or_equal) {
  const bool sa = a.get_sign(), sb = b.get_sign();
  const bool zeros = a.is_zero() && b.is_zero();
  // With different signs the negative one is less, unless both are zeros, which count as equal.
  if (sa != sb) return sa ? (or_equal || !zeros) : (or_equal && zeros);
  const int c = cmp(A::pattern(a), A::pattern(b));
  if (c == 0) return or_equal;
  return sa ? c > 0 : c < 0;
}

}  // namespace

bool operator<(const IEEEFloat& a, const IEEEFloat& b) {
  const int w = A::word_order(a, b);
  // An unordered pair gives -2 here, which equals none of the accepted answers, so a NaN makes the
  // comparison false.
  if (w != 2) return w == -1;
  const int r = A::native_compare(a, b, swflt::float32_lt, swflt::float64_lt);
  if (r >= 0) return r;
  return !a.is_nan() && !b.is_nan() && bits_less(a, b, false);
}

bool operator<=(const IEEEFloat& a, const IEEEFloat& b) {
  const int w = A::word_order(a, b);
  if (w != 2) return w == -1 || w == 0;
  const int r = A::native_compare(a, b, swflt::float32_le, swflt::float64_le);
  if (r >= 0) return r;
  return !a.is_nan() && !b.is_nan() && bits_less(a, b, true);
}

bool operator==(const IEEEFloat& a, const IEEEFloat& b) {
  const int w = A::word_order(a, b);
  if (w != 2) return w == 0;
  const int r = A::native_compare(a, b, swflt::float32_eq_signaling, swflt::float64_eq_signaling);
  if (r >= 0) return r;
  if (a.is_nan() || b.is_nan()) return false;
  // Equal patterns settle nearly everything; zeros of opposite sign are the one case where
  // different patterns are equal.
  return A::pattern(a) == A::pattern(b) || (a.is_zero() && b.is_zero());
}

namespace {

// NaN tests on native patterns, inline: the packed order asks them of
// every comparison, and interval reasoning compares all the time.
inline bool nan32(uint32_t w) {
  // Doubling pushes the sign out. What is left exceeds the shifted infinity pattern exactly when
  // the exponent is all ones and the fraction is not zero.
  return uint32_t(0xFF000000u) < uint32_t(w << 1);
}
inline bool nan64(uint64_t w) {
  return uint64_t(0xFFE0000000000000u) < uint64_t(w << 1);
}

// The packed order on two patterns of one format; sa and sb are the sign bits.
template <class W>
bool packed_le_patterns(const W& wa, const W& wb, bool na, bool nb, bool sa, bool sb) {
  // A total order for storing and sorting, unlike the numeric one: NaN comes before numbers, then
  // negatives before positives, so -0 precedes +0. Among negatives the larger pattern comes first.
  if (wa == wb) return true;
  if (na != nb) return na;
  if (sa != sb) return sa;
  return sa ? wb < wa : wa < wb;
}

}  // namespace

bool packed_le_general(const IEEEFloat::Packed& pa, const IEEEFloat::Packed& pb) {
  const IEEEFloat& a = pa.value;
  const IEEEFloat& b = pb.value;
  if (a.repr == IEEEFloat::REPR_FLOAT32 && b.repr == IEEEFloat::REPR_FLOAT32) {
    const uint32_t wa = a.value.f32, wb = b.value.f32;
    return packed_le_patterns(wa, wb, nan32(wa), nan32(wb), (wa >> 31) != 0, (wb >> 31) != 0);
  }
  if (a.repr == IEEEFloat::REPR_FLOAT64 && b.repr == IEEEFloat::REPR_FLOAT64) {
    const uint64_t wa = a.value.f64, wb = b.value.f64;
    return packed_le_patterns(wa, wb, nan64(wa), nan64(wb), (wa >> 63) != 0, (wb >> 63) != 0);
  }
  if (a.repr == IEEEFloat::REPR_WORD && b.repr == IEEEFloat::REPR_WORD) {
    const WordFmt w(a.fmt);
    const uint64_t wa = a.value.f64, wb = b.value.f64;
    return packed_le_patterns(wa, wb, w.is_nan(wa), w.is_nan(wb), (wa & w.sign_bit) != 0,
                              (wb & w.sign_bit) != 0);
  }
  const IEEEFloat::format& f = a.get_format();
  if (a.repr == IEEEFloat::REPR_BITS && b.repr == IEEEFloat::REPR_BITS &&
      f.exp_width + f.mant_width < 62) {
    // Patterns of small formats are machine-word numbers: compare them,
    // and read sign and NaN-ness off them, without GMP.
    const QNumber& wa = *a.value.bits;
    const QNumber& wb = *b.value.bits;
    // For widths 3 and 4, half is 128 and inf_magnitude is 112. Pattern 241 is not below 128, so
    // its sign is set; less 128 it is 113, above 112 and so a NaN.
    const int64_t half_bits = int64_t(1) << (f.exp_width + f.mant_width);
    const QNumber half(half_bits);
    const QNumber inf_magnitude(((int64_t(1) << f.exp_width) - 1) << f.mant_width);
    const bool sa = !(wa < half), sb = !(wb < half);
    QNumber ma = wa, mb = wb;
    if (sa) ma -= half;
    if (sb) mb -= half;
    return packed_le_patterns(wa, wb, inf_magnitude < ma, inf_magnitude < mb, sa, sb);
  }
  return packed_le_patterns(A::pattern(a), A::pattern(b), a.is_nan(), b.is_nan(), a.get_sign(),
                            b.get_sign());
}

bool operator==(const IEEEFloat::Packed& pa, const IEEEFloat::Packed& pb) {
  const IEEEFloat& a = pa.value;
  const IEEEFloat& b = pb.value;
  // Compares patterns, not values: +0 and -0 differ, and a NaN equals one with the same pattern.
  if (a.repr == IEEEFloat::REPR_FLOAT32 && b.repr == IEEEFloat::REPR_FLOAT32)
    return a.value.f32 == b.value.f32;
  if ((a.repr == IEEEFloat::REPR_FLOAT64 && b.repr == IEEEFloat::REPR_FLOAT64) ||
      (a.repr == IEEEFloat::REPR_WORD && b.repr == IEEEFloat::REPR_WORD))
    return a.value.f64 == b.value.f64;
  if (a.repr == IEEEFloat::REPR_BITS && b.repr == IEEEFloat::REPR_BITS)
    return *a.value.bits == *b.value.bits;
  return A::pattern(a) == A::pattern(b);
}

int ieee_cmp(const IEEEFloat& a, const IEEEFloat& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  if (a == b) return 0;
  // Reached when the three comparisons have failed, which happens for a NaN operand.
  return -2;
}

// ---- Conversions and text ----

namespace {

// The integer nearest to (-1)^s * m * 2^k under mode, m > 0; the magnitude.
mpz_class round_to_integer(bool s, const mpz_class& m, const mpz_class& k,
                           IEEEFloat::rounding_mode mode) {
  if (sgn(k) >= 0) {
    if (!fits_i64(k)) precision_limit();
    return m << static_cast<mp_bitcnt_t>(to_i64(k));
  }
  const mpz_class sh = -k;
  const uint64_t len = bitlength(m);
  mpz_class n = 0, r = m;
  // Starts out for a shift longer than m itself: nothing is kept, and the dropped part is below
  // one half because m < 2^len. Such a shift need not fit a machine word, so the power of two is
  // never formed.
  uint64_t n_sh = len + 1;
  if (fits_i64(sh) && uint64_t(to_i64(sh)) <= len) {
    n_sh = uint64_t(to_i64(sh));
    n = m >> n_sh;
    r = m - (n << n_sh);
  }
  if (sgn(r) == 0) return n;
  bool inc = false;
  switch (mode) {
    case IEEEFloat::ROUND_NEAREST_EVEN: {
      // Compare the dropped part with half a unit: 2r against 2^n_sh.
      const int c = n_sh > len ? -1 : cmp(mpz_class(2 * r), pow2(n_sh));
      // For m = 20 and k = -3, n is 2 and r is 4; 2r equals 8, a tie, and the even 2 stays.
      inc = c > 0 || (c == 0 && test_bit(n, 0));
      break;
    }
    case IEEEFloat::ROUND_PLUS_INF:
      inc = !s;
      break;
    case IEEEFloat::ROUND_MINUS_INF:
      inc = s;
      break;
    default:
      break;
  }
  if (inc) n += 1;
  return n;
}

}  // namespace

IEEEFloat IEEEFloat::from_number(const QNumber& q, const format& f, rounding_mode mode) {
  const mpq_class v = q.to_mpq();
  IEEEFloat r(f, REPR_BITS, mode);
  mpz_class p;
  const uint64_t M = f.mant_width;
  if (v.get_den() == 1) {
    T.mant1 = v.get_num();
    // Cancels the scaling by 2^-M, so the significand is the integer itself; its sign goes along
    // in T.mant1.
    T.tmp1 = u64_to_mpz(M);
    round_and_pack_float(f, mode, false, T.tmp1, p);
  } else {
    // One rounding of the exact quotient: at least M + 3 quotient bits and a
    // sticky bit for the remainder, so the result is correctly rounded in
    // every range, subnormals included.
    const mpz_class a = abs(v.get_num()), c = v.get_den();
    // Chosen from the bit lengths alone. For 1 / 3 and M = 4, k = 4 + 3 + 2 - 1 = 8, and 256 / 3
    // gives 85 with a remainder.
    const int64_t k = int64_t(M) + 3 + int64_t(bitlength(c)) - int64_t(bitlength(a));
    mpz_class num = a, den = c, rem;
    // A negative k scales the denominator instead, so large numerators are not shifted right and
    // lose nothing.
    if (k >= 0) {
      num <<= static_cast<mp_bitcnt_t>(k);
    } else {
      den <<= static_cast<mp_bitcnt_t>(-k);
    }
    mpz_fdiv_qr(T.mant1.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    // The sticky place is added even when the division is exact, which keeps one formula for the
    // exponent: 85 becomes 171 with x = -5.
    T.mant1 = 2 * T.mant1 + (sgn(rem) != 0 ? 1 : 0);
    T.tmp1 = u64_to_mpz(M) - i64_to_mpz(k) - 1;
    round_and_pack_float(f, mode, sgn(v) < 0, T.tmp1, p);
  }
  *r.value.bits = to_qnumber(p);
  r.self_specialize_repr(get_best_repr(f));
  return r;
}

QNumber IEEEFloat::to_number() const {
  bool s;
  const Class c = decode(A::pattern(*this), fmt, s, T.exp1, T.mant2);
  // Both zeros become the number 0, so the sign of -0 is not recoverable afterwards.
  if (c == ZERO) return QNumber(0);
  if (c == INF) throw error("can't convert infinity to a Number");
  if (c == NaN) throw error("can't convert NaN to a Number");
  const mpz_class k = T.exp1 - u64_to_mpz(fmt.mant_width);
  if (!fits_i64(k)) precision_limit();
  const int64_t kk = to_i64(k);
  mpq_class r(s ? mpz_class(-T.mant2) : T.mant2);
  if (kk >= 0) {
    r.get_num() <<= static_cast<mp_bitcnt_t>(kk);
  } else {
    r.get_den() <<= static_cast<mp_bitcnt_t>(-kk);
  }
  // The significand and the power of two may share factors, and GMP expects rationals in lowest
  // terms.
  r.canonicalize();
  return QNumber(r);
}

QNumber IEEEFloat::to_integer(uint64_t width) const {
  bool s;
  mpz_class e, m;
  const Class c = decode(A::pattern(*this), fmt, s, e, m);
  if (c == ZERO) return QNumber(0);
  if (width == 0 && (c == NaN || c == INF)) return QNumber(0);
  if (c == NaN || c == INF) {
    // Read as a number: b = 2^E - 1 gives the exponent 2^(E-1).
    e = pow2(fmt.exp_width - 1);
    m += pow2(fmt.mant_width);
  }
  const mpz_class k = e - u64_to_mpz(fmt.mant_width);
  mpz_class n;
  // A shift this long leaves the lowest width bits zero, so the result is known without forming
  // the number. Without a width the exact integer is wanted, and round_to_integer throws.
  if (width > 0 && sgn(k) >= 0 && !fits_i64(k)) {
    n = 0;
  } else {
    n = round_to_integer(s, m, k, rounding);
  }
  // The magnitude is reduced first and the sign applied afterwards: with width 8, 300 gives 44 and
  // -300 gives -44, not a residue between 0 and 255.
  if (width > 0) n &= pow2(width) - 1;
  return to_qnumber(s ? mpz_class(-n) : n);
}

std::string IEEEFloat::to_float_str() const {
  if (fmt.exp_width == 0) return "0";
  bool s;
  mpz_class e, m;
  const Class c = decode(A::pattern(*this), fmt, s, e, m);
  if (c == NaN) throw error("can't convert NaN to float str");
  if (c == ZERO) return s ? "-0" : "0";
  if (c == INF) throw error("can't convert Infinity to float str");
  const mpz_class k = e - u64_to_mpz(fmt.mant_width);
  if (!fits_i64(k)) precision_limit();
  const int64_t kk = to_i64(k);
  // u is the worth of the last place. Decimals strictly between lo and hi lie nearer to this
  // number than to its neighbours, and the loop below looks for a short one.
  mpq_class u(1);
  if (kk >= 0) {
    u.get_num() <<= static_cast<mp_bitcnt_t>(kk);
  } else {
    u.get_den() <<= static_cast<mp_bitcnt_t>(-kk);
  }
  u.canonicalize();
  const mpq_class v = mpq_class(m) * u;
  const mpq_class hi = v + u / 2;
  // Just below a power of two the spacing is half as wide, so the lower margin is a quarter. The
  // smallest normal number is excepted, since the subnormals below it have the same spacing.
  const bool power_of_two = sgn(m - pow2(fmt.mant_width)) == 0 && e > 1 - bias_of(fmt);
  const mpq_class lo = power_of_two ? mpq_class(v - u / 4) : mpq_class(v - u / 2);
  uint64_t n = 0;
  mpz_class P = 1;
  // P ends as a power of ten not below hi, so the scaled value is under 1 and n digits stand
  // before the point.
  while (mpq_class(P) < hi) {
    P *= 10;
    ++n;
  }
  mpq_class R = v / mpq_class(P), acc = 0, scale = 10;
  std::string digits;
  bool raise = false;
  for (;;) {
    R *= 10;
    const mpz_class d = R.get_num() / R.get_den();
    R -= mpq_class(d);
    digits += static_cast<char>('0' + d.get_ui());
    // The digits so far bound the value: lower is the decimal as it stands, upper the one with its
    // last digit raised by one. The loop goes on until one of them falls inside the margins.
    const mpq_class lower = acc + mpq_class(d) * mpq_class(P) / scale;
    const mpq_class upper = acc + mpq_class(d + 1) * mpq_class(P) / scale;
    acc = lower;
    if (lower > lo && upper >= hi) break;
    if (upper < hi && lower > lo) {
      // Both fit, so the nearer one is taken, and the unraised one when they are equally near.
      raise = upper - v < v - lower;
      break;
    }
    // For 21 / 64 with M = 4 the margins are about 0.3203 and 0.3359. After the digits 32, 0.32 is
    // too low but 0.33 fits, so 0.33 is printed.
    if (upper < hi && lower <= lo) {
      raise = true;
      break;
    }
    scale *= 10;
  }
  if (raise) {
    // Raising the last digit carries through trailing nines; if there were nothing but nines, a
    // new leading 1 moves the point by one place.
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++n;
    } else {
      ++digits[i - 1];
    }
  }
  std::string out = s ? "-" : "";
  // Places before the point that need no digit to identify the number are filled with zeros, so
  // large integers print without their exact low digits.
  if (digits.size() <= n) {
    out += digits + std::string(n - digits.size(), '0');
  } else {
    out += n == 0 ? std::string("0") : digits.substr(0, n);
    out += "." + digits.substr(n);
  }
  return out;
}

std::string IEEEFloat::to_str() const {
  // For widths 3 and 4 the number 21 / 64 prints as [3:4]0.33{0_001_0101}: the widths, the short
  // decimal, then the exact pattern.
  std::string out =
      "[" + std::to_string(fmt.exp_width) + ":" + std::to_string(fmt.mant_width) + "]";
  if (fmt.exp_width == 0) return out + "+0{0}";
  if (is_nan()) {
    out += "NaN";
  } else if (is_inf()) {
    out += get_sign() ? "-Inf" : "+Inf";
  } else {
    out += to_float_str();
  }
  const mpz_class p = A::pattern(*this);
  out += "{";
  const uint64_t top = fmt.exp_width + fmt.mant_width;
  for (uint64_t i = top + 1; i-- > 0;) {
    out += test_bit(p, i) ? '1' : '0';
    // Underscores follow the sign and the exponent; the second is left out when there is no
    // fraction.
    if (i == top || (i == fmt.mant_width && i > 0)) out += '_';
  }
  return out + "}";
}

IEEEFloat round(const IEEEFloat& x) {
  if (x.get_repr() == IEEEFloat::REPR_WORD) return A::round_word(x);
  if (x.is_zero() || x.is_nan() || x.is_inf()) return x;
  // Width 0 asks for the whole integer. Rounding happens here, under the mode of x; the conversion
  // back is exact, because the result has at most M + 1 significant bits.
  const QNumber n = x.to_integer(0);
  IEEEFloat r = IEEEFloat::from_number(n, x.get_format(), x.rounding);
  // The integer 0 has no sign, so a negative fraction rounded to zero gets its sign back, as on
  // the word path.
  if (r.is_zero()) r.set_sign(x.get_sign());
  return r;
}

}  // namespace brox
