// Exact rationals of the model layers. A number lives in two machine words:
// a normalised 64-bit fraction while it fits, otherwise a pair of GMP
// integers. Every 64-bit step is guarded by an overflow test, so the common
// small values never touch the heap.
#ifndef KORVU_CORE_UTILS_QNUMBER_H
#define KORVU_CORE_UTILS_QNUMBER_H

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>

// The big form's one block: numerator, then denominator (> 0).
struct QNumberGmp {
  mpz_class num;
  mpz_class den;
};

// Small form: num/den with den > 0. Big form: den == 0 and gmp owns the
// block. Neither word of the small form is ever -2^63, so negating a small
// number cannot overflow. The block is owned: copies duplicate it.
struct QNumber {
  union {
    int64_t num;
    QNumberGmp* gmp;
  };
  int64_t den;

  QNumber() : num(0), den(1) {}
  QNumber(const QNumber& other);
  QNumber(QNumber&& other) noexcept;
  QNumber& operator=(const QNumber& other);
  QNumber& operator=(QNumber&& other) noexcept;
  ~QNumber();
};

QNumberGmp* Gmp_alloc();
void Gmp_free(QNumberGmp* block);
void init_mpz_pool(mpz_t* array, int count);
void clean_mpz_pool(mpz_t* array, int count);

// Frees a big form's block; the number becomes the small zero.
void QNumber_clean_gmp(QNumber& x);

QNumber QNumber_from_nothing();
QNumber QNumber_from_long(int64_t i);
QNumber QNumber_from_two_longs(int64_t n, int64_t d);
QNumber QNumber_from_two_mpzs(const mpz_class& n, const mpz_class& d);
QNumber QNumber_from_mpq(const mpq_class& q);
QNumber QNumber_assign(const mpz_class& n, const mpz_class& d);
QNumber QNumber_from_other(const QNumber& x);
QNumber* QNumber_copy_to_heap(const QNumber& x);
QNumber QNumber_make_number_from_unsigned_long_long(uint64_t u);

// Reads an integer in the base; 0 on success, -1 on failure (out unchanged).
int QNumber_integer_from_string(const char* text, int ignored, int base, QNumber& out);
// New text (MMalloc) of the numerator of a non-negative integer, capitals
// above 9; a negative number gets a leading '-'.
char* QNumber_print_integer(const QNumber& x, int base);

void QNumber_normalize(QNumber& x);
void QNumber_make_big(QNumber& x);
bool QNumber_fix_int_min(QNumber& x);
bool QNumber_big(const QNumber& x);
bool QNumber_is_int_big(const QNumber& x);
bool QNumber_is_int_normal(const QNumber& x);
bool QNumber_is_integer(const QNumber& x);

QNumber QNumber_neg(const QNumber& x);
QNumber QNumber_operator_unaray_minus(const QNumber& x);
void QNumber_self_neg(QNumber& x);
QNumber QNumber_abs(const QNumber& x);
int QNumber_sgn(const QNumber& x);
QNumber QNumber_inv(const QNumber& x);

QNumber QNumber_operator_plus(const QNumber& x, const QNumber& y);
QNumber QNumber_operator_minus(const QNumber& x, const QNumber& y);
QNumber QNumber_operator_mul(const QNumber& x, const QNumber& y);
QNumber QNumber_operator_div(const QNumber& x, const QNumber& y);
void QNumber_operator_self_plus(QNumber& x, const QNumber& y);
void QNumber_operator_self_minus(QNumber& x, const QNumber& y);
void QNumber_operator_self_mul(QNumber& x, const QNumber& y);
void QNumber_operator_self_div(QNumber& x, const QNumber& y);
void QNumber_operator_self_plus_big(QNumber& x, const QNumber& y);
void QNumber_operator_self_minus_big(QNumber& x, const QNumber& y);
void QNumber_operator_self_mul_big(QNumber& x, const QNumber& y);
void QNumber_self_addmul(QNumber& x, const QNumber& a, const QNumber& b);

bool QNumber_operator_less_than(const QNumber& x, const QNumber& y);
bool QNumber_operator_more_than(const QNumber& x, const QNumber& y);
bool QNumber_operator_less_than_or_equals(const QNumber& x, const QNumber& y);
bool QNumber_operator_more_than_or_equals(const QNumber& x, const QNumber& y);
bool QNumber_operator_equals(const QNumber& x, const QNumber& y);
bool QNumber_operator_not_equal(const QNumber& x, const QNumber& y);
bool QNumber_operator_less_than_both_small(const QNumber& x, const QNumber& y);
bool QNumber_operator_less_than_n_small(const QNumber& x, const QNumber& y);
bool QNumber_operator_less_than_r_small(const QNumber& x, const QNumber& y);
bool QNumber_operator_less_than_both_big(const QNumber& x, const QNumber& y);
int QNumber_cmp(const QNumber& x, const QNumber& y);

QNumber QNumber_floor(const QNumber& x);
bool QNumber_self_to_int(const QNumber& x, int* out);
QNumber QNumber_get_num(const QNumber& x);
QNumber QNumber_get_den(const QNumber& x);
QNumber QNumber_gcd(const QNumber& x, const QNumber& y);
uint64_t QNumber_gcd_long(int64_t a, int64_t b);
bool QNumber_divides(const QNumber& x, const QNumber& y);
void QNumber_divmod(const QNumber& x, const QNumber& y, QNumber& q, QNumber& r);

// Checked 64-bit operations: true (out untouched) when the exact result does
// not fit in a signed 64-bit integer.
bool QNumber_add_overflow(int64_t* out, int64_t a, int64_t b);
bool QNumber_sub_overflow(int64_t* out, int64_t a, int64_t b);
bool QNumber_mul_overflow(int64_t* out, int64_t a, int64_t b);
bool QNumber_div_overflow(int64_t* out, int64_t a, int64_t b);

// The value as a GMP rational (either form).
mpq_class QNumber_to_mpq(const QNumber& x);

// Bit-level operations on integer QNumbers, on their two's-complement form.
bool BVQNumber_fits(const QNumber& x, unsigned n);
bool BVQNumber_is_pow2(const QNumber& x, unsigned* out);
QNumber BVQNumber_pow2(unsigned n);
QNumber BVQNumber_twos_complement(const QNumber& x, unsigned n);
bool BVQNumber_test_bit(const QNumber& x, unsigned i);
void BVQNumber_set_bit(QNumber& x, unsigned i, bool b);
QNumber BVQNumber_bit_and(const QNumber& x, const QNumber& y);
QNumber BVQNumber_bit_or(const QNumber& x, const QNumber& y);
QNumber BVQNumber_bit_xor(const QNumber& x, const QNumber& y);
int64_t BVQNumber_bit_and_l(int64_t a, int64_t b);
int64_t BVQNumber_bit_or_l(int64_t a, int64_t b);
int64_t BVQNumber_bit_xor_l(int64_t a, int64_t b);
QNumber BVQNumber_bit_complement(const QNumber& x);
QNumber BVQNumber_bit_left_shift(const QNumber& x, unsigned n);
QNumber BVQNumber_bit_right_shift(const QNumber& x, unsigned n);
int64_t BVQNumber_scan_bit_1(const QNumber& x, unsigned start);
bool BVQNumber_to_long(const QNumber& x, int64_t* out);
void BVQNumber_check_bv(const QNumber& x);
size_t get_max_size_t_value();

#endif
