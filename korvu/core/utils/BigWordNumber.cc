/*
 * Does the arithmetic of fixed-width words on arbitrary-precision integers. A word is a
 * non-negative value below 2^width plus that width; signedness is not stored but chosen by the
 * operation, which then reads the top bit as the sign. The evaluators compute an exact result,
 * reduce it modulo 2^width where it could leave the range, and pass it to make, whose heap value
 * the caller must free. Later functions that take a WordNumber_ptr only read the record. Binary
 * evaluators other than concatenation take the result width from the left operand and expect the
 * right one to match.
 */
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "korvu/core/utils/WordNumber_private.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

// The argument must not be negative, as the cast would turn it into a huge count.
unsigned bits(int width) {
  return static_cast<unsigned>(width);
}

// The n low bits set: mask(4) is 15, and mask(0) is 0.
QNumber mask(unsigned n) {
  return QNumber_operator_minus(BVQNumber_pow2(n), QNumber_from_long(1));
}

// x mod 2^n, for x of either sign.
QNumber mod2n(const QNumber& x, unsigned n) {
  // A value already in range skips the masking. Otherwise the low n bits are kept: with n = 4, 17
  // becomes 1 and -3 becomes 13.
  if (QNumber_sgn(x) >= 0 && BVQNumber_fits(x, n)) return x;
  return BVQNumber_bit_and(x, mask(n));
}

bool sign_bit(const QNumber& v, int width) {
  // Needs a width of at least 1, since for 0 the index would wrap around. In 4 bits, 9 is 1001 and
  // so negative.
  return BVQNumber_test_bit(v, bits(width) - 1);
}

QNumber negate_n(const QNumber& v, int width) {
  // In 4 bits 3 becomes 13, while 0 and 8 map to themselves.
  return mod2n(QNumber_neg(v), bits(width));
}

QNumber not_n(const QNumber& v, int width) {
  return mod2n(BVQNumber_bit_complement(v), bits(width));
}

// Stores the number as it is, so the caller must have reduced it to the width already.
WordNumberValue make(QNumber&& q, int width) {
  return WordNumberValue{new QNumber(std::move(q)), width};
}

// Widths of concatenations and extensions must stay within an int; the
// callers guarantee it, and an overflow here would be undefined.
int sum_width(int n, int k) {
  // Adding in 64 bits lets the test see a sum above INT_MAX before it is narrowed.
  const int64_t w = static_cast<int64_t>(n) + k;
  if (w > INT_MAX || w < 1) UTIL_REACHED_INVALID_CODE();
  return static_cast<int>(w);
}

// Both operands must be non-negative and b must not be 0; signed callers pass magnitudes.
QNumber udiv(const QNumber& a, const QNumber& b) {
  QNumber q, r;
  QNumber_divmod(a, b, q, r);
  return q;
}

QNumber urem(const QNumber& a, const QNumber& b) {
  QNumber q, r;
  QNumber_divmod(a, b, q, r);
  return r;
}

QNumber left_shift_n(const QNumber& v, unsigned k, unsigned n) {
  // All bits leave the word in this case, and returning early avoids building a number of up to k
  // extra bits just to mask it away.
  if (k >= n) return QNumber_from_long(0);
  return mod2n(BVQNumber_bit_left_shift(v, k), n);
}

QNumber signed_right_shift(const QNumber& v, int width, int k) {
  if (!sign_bit(v, width)) return BVQNumber_bit_right_shift(v, bits(k));
  // Shifting the complement brings in zeros, which the second complement turns into copies of the
  // sign. For 1010 shifted by 1: 0101, then 0010, then 1101. A shift past the width gives all
  // ones.
  return not_n(BVQNumber_bit_right_shift(not_n(v, width), bits(k)), width);
}

// Requires r < n, or n - r would wrap. Rotating 1001 by 1 joins 0010 with the bit that fell off,
// 0001, giving 0011.
QNumber rotate_left(const QNumber& v, unsigned n, unsigned r) {
  if (r == 0) return v;
  return BVQNumber_bit_or(left_shift_n(v, r, n), BVQNumber_bit_right_shift(v, n - r));
}

// Appends to the text already in out; v must be non-negative, as callers take care of any minus
// sign.
void append_digits(std::string& out, const QNumber& v, int base) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (!QNumber_big(v)) {
    uint64_t u = static_cast<uint64_t>(v.num);
    // Digits are filled in from the end; 64 places hold a 64-bit value even in base 2.
    char tmp[64];
    int i = 64;
    // The body runs at least once, so zero prints as "0".
    do {
      tmp[--i] = kDigits[u % static_cast<uint64_t>(base)];
      u /= static_cast<uint64_t>(base);
    } while (u != 0);
    out.append(tmp + i, static_cast<size_t>(64 - i));
    return;
  }
  mpz_srcptr z = v.gmp->num.get_mpz_t();
  const size_t old = out.size();
  // The two extra bytes are for a sign and the terminator that mpz_get_str may write.
  out.resize(old + mpz_sizeinbase(z, base) + 2);
  // A negative base asks GMP for capital letters, matching kDigits.
  mpz_get_str(&out[old], -base, z);
  // The size estimate can be one digit too large, so the string is cut at the terminator.
  out.resize(old + strlen(&out[old]));
}

char base_letter(int base) {
  switch (base) {
    case 2:
      return 'b';
    case 8:
      return 'o';
    case 10:
      return 'd';
    case 16:
      return 'h';
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

int WordNumber_max_width() {
  return INT_MAX;
}

// Takes the pointer without copying the number, so freeing the result frees the number passed in.
WordNumberValue WordNumber_create_WordNumberValue_intern(BigNumber* value, int width) {
  return WordNumberValue{value, width};
}

WordNumberValue WordNumber_copy_WordNumberValue_intern(WordNumberValue v) {
  return WordNumberValue{BigNumber_copy(v.value), v.width};
}

void WNV_free_WordNumberValue_intern(WordNumberValue v) {
  BigNumber_free_number(v.value);
}

// The text is sized from the digits of the value, never from the width: a
// constant of width 2^31 - 1 and a small value prints in a few bytes.
void word_number_format(std::string& out, WordNumberValue v, int base, bool is_signed) {
  const char letter = base_letter(base);
  // A minus sign appears only in signed decimal. The 4-bit value 13 prints as -0sd4_3 in base 10,
  // but as 0sh4_D in signed base 16.
  const bool negative = base == 10 && is_signed && sign_bit(*v.value, v.width);
  out.clear();
  if (negative) out += '-';
  out += '0';
  out += is_signed ? 's' : 'u';
  out += letter;
  out += std::to_string(v.width);
  out += '_';
  if (negative)
    append_digits(out, negate_n(*v.value, v.width), base);
  else
    append_digits(out, *v.value, base);
}

// The text lives in a process-wide buffer until the next call.
const char* WordNumber_Internal_value_to_based_string(WordNumberValue v, int base, bool is_signed) {
  static std::string buffer;
  word_number_format(buffer, v, base, is_signed);
  return buffer.c_str();
}

WordNumberValue WordNumber_evaluate_plus(WordNumberValue a, WordNumberValue b) {
  return make(mod2n(QNumber_operator_plus(*a.value, *b.value), bits(a.width)), a.width);
}

WordNumberValue WordNumber_evaluate_minus(WordNumberValue a, WordNumberValue b) {
  // The difference may be negative before reduction: in 4 bits 3 - 5 is -2, stored as 14.
  return make(mod2n(QNumber_operator_minus(*a.value, *b.value), bits(a.width)), a.width);
}

WordNumberValue WordNumber_evaluate_mul(WordNumberValue a, WordNumberValue b) {
  return make(mod2n(QNumber_operator_mul(*a.value, *b.value), bits(a.width)), a.width);
}

WordNumberValue WordNumber_evaluate_udiv(WordNumberValue a, WordNumberValue b) {
  // The quotient cannot exceed the dividend, so no reduction is needed. The divisor must not be
  // zero.
  return make(udiv(*a.value, *b.value), a.width);
}

WordNumberValue WordNumber_evaluate_urem(WordNumberValue a, WordNumberValue b) {
  return make(urem(*a.value, *b.value), a.width);
}

// On magnitudes, so the smallest value divided by -1 yields the pattern of
// 2^(n-1) again instead of overflowing anything.
WordNumberValue WordNumber_evaluate_sdiv(WordNumberValue a, WordNumberValue b) {
  const int n = a.width;
  const bool na = sign_bit(*a.value, n), nb = sign_bit(*b.value, b.width);
  const QNumber ma = na ? negate_n(*a.value, n) : QNumber(*a.value);
  const QNumber mb = nb ? negate_n(*b.value, n) : QNumber(*b.value);
  QNumber q = udiv(ma, mb);
  // Rounds toward zero: in 4 bits, 9 is -7, and dividing by 2 gives magnitude 3, negated to 13,
  // which is -3.
  return make(na != nb ? negate_n(q, n) : mod2n(q, bits(n)), n);
}

WordNumberValue WordNumber_evaluate_srem(WordNumberValue a, WordNumberValue b) {
  const int n = a.width;
  const bool na = sign_bit(*a.value, n), nb = sign_bit(*b.value, b.width);
  const QNumber ma = na ? negate_n(*a.value, n) : QNumber(*a.value);
  const QNumber mb = nb ? negate_n(*b.value, n) : QNumber(*b.value);
  QNumber r = urem(ma, mb);
  // The remainder takes the sign of the dividend alone: -7 by 2 leaves magnitude 1, stored in 4
  // bits as 15, which is -1.
  return make(na ? negate_n(r, n) : std::move(r), n);
}

WordNumberValue WordNumber_evaluate_unary_minus(WordNumberValue a) {
  return make(negate_n(*a.value, a.width), a.width);
}

WordNumberValue WordNumber_evaluate_not(WordNumberValue a) {
  return make(not_n(*a.value, a.width), a.width);
}

WordNumberValue WordNumber_evaluate_and(WordNumberValue a, WordNumberValue b) {
  // Operands within the width give a result within it, so and, or and xor skip mod2n.
  return make(BVQNumber_bit_and(*a.value, *b.value), a.width);
}

WordNumberValue WordNumber_evaluate_or(WordNumberValue a, WordNumberValue b) {
  return make(BVQNumber_bit_or(*a.value, *b.value), a.width);
}

WordNumberValue WordNumber_evaluate_xor(WordNumberValue a, WordNumberValue b) {
  return make(BVQNumber_bit_xor(*a.value, *b.value), a.width);
}

WordNumberValue WordNumber_evaluate_xnor(WordNumberValue a, WordNumberValue b) {
  return make(not_n(BVQNumber_bit_xor(*a.value, *b.value), a.width), a.width);
}

WordNumberValue WordNumber_evaluate_implies(WordNumberValue a, WordNumberValue b) {
  // Bitwise "not a, or b": in 4 bits 12 and 10 give 3 | 10 = 11.
  return make(BVQNumber_bit_or(not_n(*a.value, a.width), *b.value), a.width);
}

// The left operand becomes the high part: 10 joined with 101 is 16 + 5 = 21 in 5 bits.
WordNumberValue WordNumber_evaluate_concat(WordNumberValue a, WordNumberValue b) {
  const int width = sum_width(a.width, b.width);
  QNumber high = BVQNumber_bit_left_shift(*a.value, bits(b.width));
  return make(BVQNumber_bit_or(high, *b.value), width);
}

// Both bounds are included, with hi >= lo >= 0. Bits 2 to 1 of 1101 are 10: the shift gives 110
// and the reduction to 2 bits drops the rest.
WordNumberValue WordNumber_evaluate_select(WordNumberValue a, int hi, int lo) {
  const int width = hi - lo + 1;
  return make(mod2n(BVQNumber_bit_right_shift(*a.value, bits(lo)), bits(width)), width);
}

WordNumberValue WordNumber_evaluate_left_shift(WordNumberValue a, int k) {
  return make(left_shift_n(*a.value, bits(k), bits(a.width)), a.width);
}

WordNumberValue WordNumber_evaluate_uright_shift(WordNumberValue a, int k) {
  return make(BVQNumber_bit_right_shift(*a.value, bits(k)), a.width);
}

WordNumberValue WordNumber_evaluate_sright_shift(WordNumberValue a, int k) {
  return make(signed_right_shift(*a.value, a.width, k), a.width);
}

WordNumberValue WordNumber_evaluate_left_rotate(WordNumberValue a, int k) {
  const unsigned n = bits(a.width);
  // Only k modulo the width matters, so rotating 4 bits by 5 equals rotating by 1.
  return make(rotate_left(*a.value, n, bits(k) % n), a.width);
}

WordNumberValue WordNumber_evaluate_right_rotate(WordNumberValue a, int k) {
  const unsigned n = bits(a.width);
  const unsigned r = bits(k) % n;
  // A right rotation by r is a left one by n - r; the zero case is mapped to 0 to stay below n, as
  // rotate_left requires.
  return make(rotate_left(*a.value, n, r == 0 ? 0 : n - r), a.width);
}

WordNumberValue WordNumber_evaluate_unsigned_extend(WordNumberValue a, int k) {
  // The value stays the same under a larger width, but is copied so that the result has its own
  // number.
  return make(QNumber(*a.value), sum_width(a.width, k));
}

WordNumberValue WordNumber_evaluate_signed_extend(WordNumberValue a, int k) {
  const int width = sum_width(a.width, k);
  if (!sign_bit(*a.value, a.width)) return make(QNumber(*a.value), width);
  // Fills the k new high bits with ones for a negative word: 1010 extended by 2 is 48 | 10 = 58,
  // or 111010.
  QNumber high = BVQNumber_bit_left_shift(mask(bits(k)), bits(a.width));
  return make(BVQNumber_bit_or(high, *a.value), width);
}

int WordNumber_get_width(WordNumber_ptr self) {
  return self->width;
}

// Values of 2^64 and above come back as 2^64 - 1, with no sign that this happened.
uint64_t WordNumber_get_unsigned_value(WordNumber_ptr self) {
  uint64_t out = 0;
  BigNumber_to_unsigned_long_long(self->value, &out);
  return out;
}

int64_t WordNumber_get_signed_value(WordNumber_ptr self) {
  const bool negative = sign_bit(*self->value, self->width);
  // With the top bit set, the word stands for its value minus 2^width: 13 in 4 bits is -3.
  QNumber v = negative ? QNumber_operator_minus(*self->value, BVQNumber_pow2(bits(self->width)))
                       : QNumber(*self->value);
  int64_t out = 0;
  if (BVQNumber_to_long(v, &out)) return out;
  // Words too wide for the result saturate at the end of the range that matches their sign.
  return negative ? INT64_MIN : INT64_MAX;
}

int64_t word_number_to_signed_c_value(WordNumber_ptr self) {
  return WordNumber_get_signed_value(self);
}

bool WordNumber_get_sign(WordNumber_ptr self) {
  return sign_bit(*self->value, self->width);
}

bool WordNumber_get_bit(WordNumber_ptr self, int n) {
  return BVQNumber_test_bit(*self->value, bits(n));
}

char* WordNumber_get_parsed_string(WordNumber_ptr /*self*/) {
  // Null whatever the word, so callers must handle that answer.
  return nullptr;
}

bool WordNumber_is_zero(WordNumber_ptr self) {
  return QNumber_sgn(*self->value) == 0;
}

bool WordNumber_equal(WordNumber_ptr a, WordNumber_ptr b) {
  // Only the values count; words of different widths holding 3 compare equal.
  return BigNumber_equal(a->value, b->value);
}

bool WordNumber_not_equal(WordNumber_ptr a, WordNumber_ptr b) {
  return !WordNumber_equal(a, b);
}

bool WordNumber_unsigned_less(WordNumber_ptr a, WordNumber_ptr b) {
  return BigNumber_less_than(a->value, b->value);
}

bool WordNumber_unsigned_less_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
  return !BigNumber_less_than(b->value, a->value);
}

bool WordNumber_unsigned_greater(WordNumber_ptr a, WordNumber_ptr b) {
  return BigNumber_less_than(b->value, a->value);
}

bool WordNumber_unsigned_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
  return !BigNumber_less_than(a->value, b->value);
}

bool WordNumber_signed_less(WordNumber_ptr a, WordNumber_ptr b) {
  const bool na = WordNumber_get_sign(a), nb = WordNumber_get_sign(b);
  // With different signs the negative word is the smaller. With equal signs the unsigned order is
  // also the signed one: 13 < 14 in 4 bits, as -3 < -2.
  if (na != nb) return na;
  return WordNumber_unsigned_less(a, b);
}

bool WordNumber_signed_less_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
  return !WordNumber_signed_less(b, a);
}

bool WordNumber_signed_greater(WordNumber_ptr a, WordNumber_ptr b) {
  return WordNumber_signed_less(b, a);
}

bool WordNumber_signed_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
  return !WordNumber_signed_less(a, b);
}

WordNumber_ptr WordNumber_max(WordNumber_ptr a, WordNumber_ptr b, bool is_signed) {
  const bool less = is_signed ? WordNumber_signed_less(a, b) : WordNumber_unsigned_less(a, b);
  // Hands back one of the operands, not a new word; on a tie it is a, whereas WordNumber_min
  // returns b.
  return less ? b : a;
}

WordNumber_ptr WordNumber_min(WordNumber_ptr a, WordNumber_ptr b, bool is_signed) {
  const bool less = is_signed ? WordNumber_signed_less(a, b) : WordNumber_unsigned_less(a, b);
  return less ? a : b;
}

const char* WordNumber_to_based_string(WordNumber_ptr self, int base, bool is_signed) {
  // The temporary borrows the word's number and must not be freed.
  return WordNumber_Internal_value_to_based_string(WordNumberValue{self->value, self->width}, base,
                                                   is_signed);
}

int WordNumber_based_print(FILE* file, WordNumber_ptr self, int base, bool is_signed) {
  const char* text = WordNumber_to_based_string(self, base, is_signed);
  if (text == nullptr || *text == '\0') return -1;
  // Gives the character count from fprintf, or a negative number if writing fails.
  return fprintf(file, "%s", text);
}
