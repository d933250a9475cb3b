// Arithmetic on bit-vector constants: a value of width w is the non-negative
// integer of its bits, held in an integer QNumber. Results go to an
// out-parameter by assignment, so a big-form target stays big.
#ifndef SMTSOLVER_FOUNDATION_BVNUMBER_H
#define SMTSOLVER_FOUNDATION_BVNUMBER_H

#include <gmp.h>

#include <cstdint>

#include "smtsolver/foundation/QNumber.h"

namespace brox {

class BVNumber {
 public:
  // Small values are 64-bit whatever the width of long.
  using WordOp = int64_t (*)(int64_t, int64_t);
  using GmpOp = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

  static int64_t bit_and_l(int64_t a, int64_t b) { return a & b; }
  static int64_t bit_or_l(int64_t a, int64_t b) { return a | b; }
  static int64_t bit_xor_l(int64_t a, int64_t b) { return a ^ b; }

  static void pow2(unsigned long n, QNumber& out);
  static void trim(QNumber& x, unsigned long w);
  static void twos_complement(const QNumber& x, unsigned long w, QNumber& out);
  static void neg(unsigned long w, const QNumber& x, QNumber& out);
  static void bit_complement(const QNumber& x, QNumber& out);
  static void bit_op(const QNumber& a, const QNumber& b, WordOp f, GmpOp g, QNumber& out);
  static void bit_left_shift(const QNumber& x, unsigned long n, QNumber& out);
  static void bit_right_shift(const QNumber& x, unsigned long n, QNumber& out);
  static void lshl(unsigned long w, QNumber x, QNumber n, QNumber& out);
  static QNumber lshl(unsigned long w, const QNumber& x, const QNumber& n);
  static void lshr(unsigned long w, QNumber x, QNumber n, QNumber& out);
  static QNumber lshr(unsigned long w, const QNumber& x, const QNumber& n);
  static void ashr(unsigned long w, const QNumber& x, const QNumber& n, QNumber& out);
  static void mul(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out);
  // A zero divisor throws brox::Exception "division by zero"; the solver's
  // own semantics of division by zero belong to its callers.
  static void sdiv(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out);
  static void srem(unsigned long w, const QNumber& a, const QNumber& b, QNumber& out);

 private:
  static bool sign_bit(const QNumber& x, unsigned long w);
  static void unsigned_divmod(unsigned long w, const QNumber& a, const QNumber& b, QNumber& q,
                              QNumber& r);
  static void assign_mpz(QNumber& out, mpz_srcptr z, bool keep_big);
  static bool at_least(const QNumber& n, unsigned long w);
  static unsigned long count_of(const QNumber& n);
};

}  // namespace brox

#endif
