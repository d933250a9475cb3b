/*
 * Computes shifts, products and signed division on w-bit patterns, with bit-level steps done on
 * machine words for small values and through GMP for the rest. The raw shifts, bit_op and
 * bit_complement know no width and may return values outside [0, 2^w). The operations that take a
 * width build on them and bring results back into range with pow2. Signed division strips signs
 * with neg, divides magnitudes and then restores the sign.
 */
#include "smtsolver/foundation/BVNumber.h"

namespace brox {

namespace {

// The value as a GMP integer in z (the numerator; values are integers).
void to_mpz(const QNumber& x, mpz_ptr z) {
  mpz_set(z, x.to_mpq().get_num_mpz_t());
}

}  // namespace

// Stores an integer: the small value when it fits (INT64_MIN never does),
// otherwise the big value; `keep_big` leaves out in the big form either way.
void BVNumber::assign_mpz(QNumber& out, mpz_srcptr z, bool keep_big) {
  // mpz_sizeinbase ignores the sign, so 63 bits admits exactly the range -(2^63-1) to 2^63-1.
  if (!keep_big && mpz_sizeinbase(z, 2) <= 63) {
    out.set_small(z_get_i64(z));
    return;
  }
  if (out.is_small()) out.make_big();
  mpz_set(mpq_numref(out.q_), z);
  // The target may have held a fraction, so the denominator must be reset for the value to be an
  // integer.
  mpz_set_ui(mpq_denref(out.q_), 1);
}

bool BVNumber::at_least(const QNumber& n, unsigned long w) {
  if (n.is_small()) return n.n_ >= 0 && static_cast<uint64_t>(n.n_) >= w;
  return mpz_cmp_ui(mpq_numref(n.q_), w) >= 0;
}

// Meaningful only after at_least has ruled out counts of w or more; a larger big value would lose
// its high bits here.
unsigned long BVNumber::count_of(const QNumber& n) {
  return n.is_small() ? static_cast<unsigned long>(n.n_) : mpz_get_ui(mpq_numref(n.q_));
}

bool BVNumber::sign_bit(const QNumber& x, unsigned long w) {
  if (w == 0) return false;
  // Shifting a 64-bit word by 64 or more is undefined, so for wider w a small value reports a
  // clear sign bit.
  if (x.is_small()) return w - 1 < 64 && ((static_cast<uint64_t>(x.n_) >> (w - 1)) & 1) != 0;
  return mpz_tstbit(mpq_numref(x.q_), w - 1) != 0;
}

void BVNumber::pow2(unsigned long n, QNumber& out) {
  if (n <= 61) {
    out.set_small(int64_t{1} << n);
    return;
  }
  mpz_t z;
  mpz_init_set_ui(z, 1);
  mpz_mul_2exp(z, z, n);
  // 2^62 has 63 bits and still fits the small form; from 2^63 on the big form is required.
  assign_mpz(out, z, n >= 63);
  mpz_clear(z);
}

// A negative x is reduced to its w-bit two's-complement pattern, like any
// value outside [0, 2^w).
void BVNumber::trim(QNumber& x, unsigned long w) {
  if (x.sign() >= 0) {
    if (x.is_small()) {
      if (w > 63 || static_cast<uint64_t>(x.n_) < (uint64_t{1} << w)) return;
    } else if (mpz_sizeinbase(mpq_numref(x.q_), 2) <= w) {
      return;
    }
  }
  QNumber mask;
  pow2(w, mask);
  mask -= QNumber(1);
  // Both the word operation and mpz_and read negatives as endless two's complement, so -3 at width
  // 4 gives -3 & 15 = 13.
  bit_op(x, mask, bit_and_l, mpz_and, x);
}

// Adds 2^w once and does not reduce, so a negative x must be at least -2^w; non-negative values
// pass through unchanged.
void BVNumber::twos_complement(const QNumber& x, unsigned long w, QNumber& out) {
  const bool negative = x.sign() < 0;
  out = x;
  if (!negative) return;
  QNumber p;
  pow2(w, p);
  out += p;
}

void BVNumber::neg(unsigned long w, const QNumber& x, QNumber& out) {
  // Without this case zero would give 2^w, which is one past the largest w-bit value.
  if (x.is_zero()) {
    out.set_small(0);
    return;
  }
  QNumber p;
  pow2(w, p);
  out = p - x;
}

// The result is -x-1, negative for a non-negative x: 5 gives -6, which trim at width 4 turns into
// 10.
void BVNumber::bit_complement(const QNumber& x, QNumber& out) {
  if (x.is_small()) {
    out.set_small(~x.n_);
    return;
  }
  mpz_t z;
  mpz_init(z);
  mpz_com(z, mpq_numref(x.q_));
  assign_mpz(out, z, true);
  mpz_clear(z);
}

void BVNumber::bit_op(const QNumber& a, const QNumber& b, WordOp f, GmpOp g, QNumber& out) {
  if (a.is_small() && b.is_small()) {
    out.set_small(f(a.n_, b.n_));
    return;
  }
  mpz_t za, zb, r;
  mpz_inits(za, zb, r, nullptr);
  to_mpz(a, za);
  to_mpz(b, zb);
  g(r, za, zb);
  assign_mpz(out, r, true);
  mpz_clears(za, zb, r, nullptr);
}

void BVNumber::bit_left_shift(const QNumber& x, unsigned long n, QNumber& out) {
  if (n == 0) {
    if (&out != &x) out = x;
    return;
  }
  if (x.is_small() && n <= 61) {
    const uint64_t top = ~uint64_t{0} << (63 - n);  // bits 63-n to 63
    // With these bits clear x is below 2^(63-n), so the shifted value stays below 2^63. A negative
    // x has bit 63 set and goes to GMP.
    if ((static_cast<uint64_t>(x.n_) & top) == 0) {
      out.set_small(x.n_ << n);
      return;
    }
  }
  mpz_t z;
  mpz_init(z);
  to_mpz(x, z);
  mpz_mul_2exp(z, z, n);
  assign_mpz(out, z, false);
  mpz_clear(z);
}

void BVNumber::bit_right_shift(const QNumber& x, unsigned long n, QNumber& out) {
  if (n == 0) {
    if (&out != &x) out = x;
    return;
  }
  if (x.is_small()) {
    if (n < 64) {
      out.set_small(x.n_ >> n);
    } else {
      out.set_small(x.n_ < 0 ? -1 : 0);
    }
    return;
  }
  mpz_t z;
  mpz_init(z);
  // Floor division matches the sign-filling word shift above: -5 shifted by 1 is -3 on either
  // path.
  mpz_fdiv_q_2exp(z, mpq_numref(x.q_), n);
  assign_mpz(out, z, true);
  mpz_clear(z);
}

// x and n are copies, so out may be the same object as either argument.
void BVNumber::lshr(unsigned long w, QNumber x, QNumber n, QNumber& out) {
  if (at_least(n, w)) {
    out.set_small(0);
    return;
  }
  bit_right_shift(x, count_of(n), out);
}

QNumber BVNumber::lshr(unsigned long w, const QNumber& x, const QNumber& n) {
  QNumber out;
  lshr(w, x, n, out);
  return out;
}

void BVNumber::lshl(unsigned long w, QNumber x, QNumber n, QNumber& out) {
  if (at_least(n, w)) {
    out.set_small(0);
    return;
  }
  QNumber shifted, modulus, quotient;
  bit_left_shift(x, count_of(n), shifted);
  pow2(w, modulus);
  // The remainder drops the bits pushed past the width: at width 4, 11 shifted by 2 is 44, which
  // leaves 12.
  shifted.divmod(modulus, quotient, out);
}

QNumber BVNumber::lshl(unsigned long w, const QNumber& x, const QNumber& n) {
  QNumber out;
  lshl(w, x, n, out);
  return out;
}

void BVNumber::ashr(unsigned long w, const QNumber& x, const QNumber& n, QNumber& out) {
  // Sign and count are read before lshr writes out, since out may alias x or n.
  const bool s = sign_bit(x, w);
  const unsigned long k = at_least(n, w) ? w : count_of(n);
  lshr(w, x, n, out);
  if (!s) return;
  // Fills the k vacated top bits with ones: at width 4, 8 shifted by 1 is 4, and setting bit 3
  // gives 12. Bit 63 would turn a small value negative, hence the big form from there.
  for (unsigned long bit = w - k; bit < w; ++bit) {
    if (out.is_small() && bit < 63) {
      out.n_ |= int64_t{1} << bit;
    } else {
      if (out.is_small()) out.make_big();
      mpz_setbit(mpq_numref(out.q_), bit);
    }
  }
  twos_complement(out, w, out);
}

void BVNumber::mul(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out) {
  const QNumber product = a * b;
  QNumber modulus, quotient;
  pow2(w, modulus);
  product.divmod(modulus, quotient, out);
}

// Divides the magnitudes of the two's-complement readings of a and b.
void BVNumber::unsigned_divmod(unsigned long w, const QNumber& a, const QNumber& b, QNumber& q,
                               QNumber& r) {
  QNumber ua = a, ub = b;
  if (sign_bit(a, w)) neg(w, a, ua);
  if (sign_bit(b, w)) neg(w, b, ub);
  // The quotient truncates toward zero because both operands are magnitudes: at width 4, 9 (-7) by
  // 2 gives 3 remainder 1.
  ua.divmod(ub, q, r);
}

void BVNumber::sdiv(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out) {
  QNumber q, r;
  unsigned_divmod(w, a, b, q, r);
  // Differing signs negate the quotient, so 3 becomes 13 (-3). The minimum divided by -1 wraps to
  // itself: 8 by 15 at width 4 gives 8.
  if (sign_bit(a, w) != sign_bit(b, w)) {
    neg(w, q, out);
  } else {
    out = q;
  }
}

void BVNumber::srem(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out) {
  QNumber q, r;
  unsigned_divmod(w, a, b, q, r);
  // The remainder follows the dividend's sign, whatever the divisor's: -7 by 2 leaves 15 (-1).
  if (sign_bit(a, w)) {
    neg(w, r, out);
  } else {
    out = r;
  }
}

}  // namespace brox
