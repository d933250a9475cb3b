/*
 * Wraps the value-returning QNumber and BVQNumber routines in functions that take and return heap
 * pointers. Most operations dereference their operands, compute a temporary and move it to the
 * heap through own, leaving the operands untouched. Division and text reading instead write into
 * numbers that the caller already has. No pointer is tested for null before it is dereferenced.
 */
#include "korvu/core/utils/BigNumber.h"

namespace {

// Moves the temporary rather than copying it; the caller must release the result.
BigNumber* own(QNumber&& q) {
  return new QNumber(std::move(q));
}

}  // namespace

BigNumber* BigNumber_make_number_from_long(int64_t i) {
  return own(QNumber_from_long(i));
}

BigNumber* BigNumber_make_number_from_unsigned_long_long(uint64_t u) {
  return own(QNumber_make_number_from_unsigned_long_long(u));
}

BigNumber* BigNumber_copy(const BigNumber* a) {
  return QNumber_copy_to_heap(*a);
}

void BigNumber_free_number(BigNumber* a) {
  delete a;
}

BigNumber* BigNumber_plus(const BigNumber* a, const BigNumber* b) {
  return own(QNumber_operator_plus(*a, *b));
}

BigNumber* BigNumber_minus(const BigNumber* a, const BigNumber* b) {
  return own(QNumber_operator_minus(*a, *b));
}

BigNumber* BigNumber_multiplication(const BigNumber* a, const BigNumber* b) {
  return own(QNumber_operator_mul(*a, *b));
}

void BigNumber_divmod(const BigNumber* a, const BigNumber* b, BigNumber* q, BigNumber* r) {
  // Allocates no result: q and r must point to live numbers, whose old values are overwritten.
  QNumber_divmod(*a, *b, *q, *r);
}

BigNumber* BigNumber_pow2(unsigned n) {
  return own(BVQNumber_pow2(n));
}

BigNumber* BigNumber_max_unsigned_int(unsigned n) {
  // The largest n-bit value, 2^n - 1: n = 8 gives 255 and n = 0 gives 0.
  return own(QNumber_operator_minus(BVQNumber_pow2(n), QNumber_from_long(1)));
}

BigNumber* BigNumber_bit_complement(const BigNumber* a) {
  return own(BVQNumber_bit_complement(*a));
}

BigNumber* BigNumber_twos_complement(const BigNumber* a, unsigned n) {
  return own(BVQNumber_twos_complement(*a, n));
}

BigNumber* BigNumber_bit_and(const BigNumber* a, const BigNumber* b) {
  return own(BVQNumber_bit_and(*a, *b));
}

BigNumber* BigNumber_bit_or(const BigNumber* a, const BigNumber* b) {
  return own(BVQNumber_bit_or(*a, *b));
}

BigNumber* BigNumber_bit_xor(const BigNumber* a, const BigNumber* b) {
  return own(BVQNumber_bit_xor(*a, *b));
}

BigNumber* BigNumber_bit_left_shift(const BigNumber* a, unsigned n) {
  return own(BVQNumber_bit_left_shift(*a, n));
}

BigNumber* BigNumber_bit_right_shift(const BigNumber* a, unsigned n) {
  return own(BVQNumber_bit_right_shift(*a, n));
}

void BigNumber_set_bit(BigNumber* a, unsigned i, bool b) {
  BVQNumber_set_bit(*a, i, b);
}

bool BigNumber_test_bit(const BigNumber* a, unsigned i) {
  return BVQNumber_test_bit(*a, i);
}

bool BigNumber_less_than(const BigNumber* a, const BigNumber* b) {
  return QNumber_operator_less_than(*a, *b);
}

bool BigNumber_equal(const BigNumber* a, const BigNumber* b) {
  return QNumber_operator_equals(*a, *b);
}

bool BigNumber_identity(const BigNumber* a, const BigNumber* b) {
  // Compares addresses, so a number and its copy are equal but not identical.
  return a == b;
}

bool BigNumber_does_integer_fit_into_number_of_bits(const BigNumber* a, unsigned n) {
  return BVQNumber_fits(*a, n);
}

bool BigNumber_to_unsigned_long_long(const BigNumber* a, uint64_t* out) {
  int64_t v;
  // Values in the int64_t range take this short path; the cast wraps negative ones, so -1 is
  // stored as 2^64 - 1.
  if (BVQNumber_to_long(*a, &v)) {
    *out = static_cast<uint64_t>(v);
    return true;
  }
  // The sign test keeps large negative numbers out of the saturating branch.
  if (QNumber_sgn(*a) > 0 && !BVQNumber_fits(*a, 64)) {
    *out = UINT64_MAX;
    return true;
  }
  // Between 2^63 and 2^64 - 1, or below -2^63: the low 64 bits.
  const QNumber low =
      BVQNumber_bit_and(*a, QNumber_make_number_from_unsigned_long_long(UINT64_MAX));
  uint64_t result = 0;
  // The value is too large for int64_t, so it is rebuilt bit by bit; for 2^63 only the last round
  // sets a bit.
  for (unsigned i = 0; i < 64; ++i)
    if (BVQNumber_test_bit(low, i)) result |= uint64_t{1} << i;
  *out = result;
  return true;
}

char* BigNumber_print_as_number(const BigNumber* a, int base) {
  return QNumber_print_integer(*a, base);
}

bool BigNumber_assign_number_from_string(const char* text, int ignored, int base, BigNumber* a) {
  // The reader reports success as 0, which is turned into true here.
  return QNumber_integer_from_string(text, ignored, base, *a) == 0;
}
