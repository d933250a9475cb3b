/*
 * Checks exact rational arithmetic on a number type with two forms: a pair of 64-bit words for
 * numerator and denominator, and a GMP-backed big form for values the words cannot hold. The tests
 * look at the value, compared through GMP rationals or their text, and at which form a result
 * takes. Many inputs sit at the edges of the signed word, where plain integer arithmetic would
 * overflow. A randomized test compares the operations with GMP's own results, and the last tests
 * cover bit operations and the heap-allocated handles that wrap the same numbers.
 */
#include "korvu/core/utils/QNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "korvu/core/utils/BigNumber.h"
#include "korvu/core/utils/util.h"

namespace {

// GMP does not reduce a fraction read from text, and its comparisons expect reduced operands,
// hence the canonicalize call.
mpq_class Q(const char* text) {
  mpq_class q(text);
  q.canonicalize();
  return q;
}

// Going through mpq gives equal values the same text in either form, so a check of the form has to
// be made separately with QNumber_big.
std::string text_of(const QNumber& x) {
  return QNumber_to_mpq(x).get_str();
}

// A big-form copy of x, as arithmetic that overflowed would leave it.
QNumber big(const QNumber& x) {
  QNumber r(x);
  QNumber_make_big(r);
  return r;
}

// A signed 64-bit word holds -2^63 but not 2^63, so negating it would overflow. Keeping that value
// out of the small form means a small numerator can be negated in place, as INT64_MIN + 1 is here.
TEST(QNumber, SmallFormNeverHoldsTheMostNegativeWord) {
  EXPECT_TRUE(QNumber_big(QNumber_from_long(INT64_MIN)));
  QNumber almost = QNumber_from_long(INT64_MIN + 1);
  EXPECT_FALSE(QNumber_big(almost));
  QNumber neg = QNumber_neg(almost);
  EXPECT_FALSE(QNumber_big(neg));
  EXPECT_EQ(text_of(neg), "9223372036854775807");
  EXPECT_TRUE(QNumber_big(QNumber_from_two_longs(INT64_MIN, 3)));
  // The quotient 2^62 would fit a word although the numerator passed in may not stay in one; only
  // the value is checked, not the form.
  EXPECT_EQ(text_of(QNumber_from_two_longs(INT64_MIN, -2)), "4611686018427387904");
  // A bitwise result or a complement equal to -2^63 goes big too.
  EXPECT_TRUE(QNumber_big(BVQNumber_bit_complement(QNumber_from_long(INT64_MAX))));
  // INT64_MIN + 1 has just its top and bottom bits set, and -2 has every bit but the bottom one,
  // so the result is exactly -2^63.
  EXPECT_TRUE(
      QNumber_big(BVQNumber_bit_and(QNumber_from_long(INT64_MIN + 1), QNumber_from_long(-2))));
  EXPECT_EQ(text_of(BVQNumber_bit_complement(QNumber_from_long(INT64_MAX))),
            "-9223372036854775808");
}

TEST(QNumber, NormalForm) {
  // Dividing by the gcd 2 and moving the sign to the numerator turns 6/-4 into -3/2. Zero is
  // stored as 0/1 whatever its denominator was.
  QNumber x = QNumber_from_two_longs(6, -4);
  EXPECT_EQ(x.num, -3);
  EXPECT_EQ(x.den, 2);
  QNumber z = QNumber_from_two_longs(0, -7);
  EXPECT_EQ(z.num, 0);
  EXPECT_EQ(z.den, 1);
  // QNumber_assign gives the big form even for a value as small as -5/2, but still reduces it and
  // makes the denominator positive.
  QNumber b = QNumber_assign(mpz_class(10), mpz_class(-4));
  EXPECT_TRUE(QNumber_big(b));
  EXPECT_EQ(b.gmp->num, -5);
  EXPECT_EQ(b.gmp->den, 2);
  // Conversions from GMP values are small only within the int range.
  EXPECT_FALSE(QNumber_big(QNumber_from_two_mpzs(mpz_class(4), mpz_class(8))));
  // The numerator is 2^32, which fits a 64-bit word but not an int, so this conversion yields the
  // big form.
  EXPECT_TRUE(QNumber_big(QNumber_from_mpq(Q("4294967296/3"))));
  EXPECT_FALSE(QNumber_big(QNumber_make_number_from_unsigned_long_long(INT64_MAX)));
  EXPECT_TRUE(QNumber_big(QNumber_make_number_from_unsigned_long_long(uint64_t{1} << 63)));
}

TEST(QNumber, OverflowSwitchesToTheBigForm) {
  const int64_t p62 = int64_t{1} << 62;
  // 2^62 + 2^62 is 2^63, one more than INT64_MAX.
  QNumber sum = QNumber_operator_plus(QNumber_from_long(p62), QNumber_from_long(p62));
  EXPECT_TRUE(QNumber_big(sum));
  EXPECT_EQ(text_of(sum), "9223372036854775808");
  // A sum of exactly -2^63 is not allowed in the small form either.
  QNumber low = QNumber_operator_minus(QNumber_from_long(-p62), QNumber_from_long(p62));
  EXPECT_TRUE(QNumber_big(low));
  QNumber third = QNumber_operator_plus(QNumber_from_two_longs(1, 3), QNumber_from_two_longs(1, 6));
  EXPECT_FALSE(QNumber_big(third));
  EXPECT_EQ(text_of(third), "1/2");
  QNumber prod = QNumber_operator_mul(QNumber_from_long(INT64_MAX), QNumber_from_long(INT64_MAX));
  EXPECT_TRUE(QNumber_big(prod));
  EXPECT_EQ(QNumber_to_mpq(prod), mpq_class(mpz_class("85070591730234615847396907784232501249")));
  // Fractions whose cross products overflow are still exact.
  QNumber f = QNumber_operator_plus(QNumber_from_two_longs(1, INT64_MAX),
                                    QNumber_from_two_longs(1, INT64_MAX - 1));
  EXPECT_TRUE(QNumber_big(f));
  EXPECT_EQ(QNumber_to_mpq(f),
            mpq_class(1, mpz_class(INT64_MAX)) + mpq_class(1, mpz_class(INT64_MAX - 1)));
  // Big results stay big, but a small zero factor gives the small zero.
  QNumber back = QNumber_operator_minus(sum, QNumber_from_long(p62));
  EXPECT_TRUE(QNumber_big(back));
  QNumber zero = QNumber_operator_mul(sum, QNumber_from_long(0));
  EXPECT_FALSE(QNumber_big(zero));
  EXPECT_EQ(QNumber_sgn(zero), 0);
}

TEST(QNumber, FormsCompareByValue) {
  QNumber three = QNumber_from_long(3);
  // INT64_MAX + 3 overflows into the big form, and subtracting INT64_MAX leaves it there, so this
  // is a 3 held in big form.
  QNumber big3 = QNumber_operator_minus(QNumber_operator_plus(QNumber_from_long(INT64_MAX), three),
                                        QNumber_from_long(INT64_MAX));
  ASSERT_TRUE(QNumber_big(big3));
  EXPECT_TRUE(QNumber_operator_equals(three, big3));
  EXPECT_EQ(QNumber_cmp(three, big3), 0);
  EXPECT_FALSE(QNumber_operator_less_than(three, big3));
  EXPECT_TRUE(QNumber_operator_less_than_or_equals(big3, three));
  EXPECT_TRUE(QNumber_operator_less_than(QNumber_from_two_longs(-1, 2), big3));
  EXPECT_EQ(QNumber_cmp(QNumber_from_two_longs(1, 3), QNumber_from_two_longs(1, 2)), -1);
  EXPECT_EQ(QNumber_cmp(big(QNumber_from_two_longs(-1, 3)), QNumber_from_two_longs(-1, 2)), 1);
}

// Random rationals in both forms against GMP's own rationals.
TEST(QNumber, RandomArithmeticMatchesGmp) {
  std::mt19937_64 rng(20261217);
  // Mixes four sizes: -10 to 10, up to a million either way, any magnitude up to INT64_MAX, and
  // the few values next to either limit. The shift in the third case clears the top bit, so
  // negating is always possible, and INT64_MIN itself is never returned.
  auto pick = [&rng]() -> int64_t {
    switch (rng() % 4) {
      case 0:
        return static_cast<int64_t>(rng() % 21) - 10;
      case 1:
        return static_cast<int64_t>(rng() % 2000001) - 1000000;
      case 2:
        return static_cast<int64_t>(rng() >> 1) * ((rng() & 1) ? -1 : 1);
      default:
        return (rng() & 1) ? INT64_MAX - static_cast<int64_t>(rng() % 4)
                           : INT64_MIN + 1 + static_cast<int64_t>(rng() % 4);
    }
  };
  // Builds one random rational twice, as a QNumber and as a GMP reference. A zero denominator
  // becomes 1, a third of the draws are forced to integers, and about a quarter of the numbers are
  // moved to the big form, so that mixed-form operands occur.
  auto make = [&](mpq_class& ref) {
    int64_t n = pick();
    int64_t d = pick();
    if (d == 0) d = 1;
    if (rng() % 3 == 0) d = 1;
    QNumber x = QNumber_from_two_longs(n, d);
    ref = mpq_class(mpz_class(std::to_string(n)), mpz_class(std::to_string(d)));
    ref.canonicalize();
    if (rng() % 4 == 0) QNumber_make_big(x);
    return x;
  };
  for (int i = 0; i < 3000; ++i) {
    mpq_class a, b;
    QNumber x = make(a);
    QNumber y = make(b);
    ASSERT_EQ(QNumber_to_mpq(x), a);
    EXPECT_EQ(QNumber_to_mpq(QNumber_operator_plus(x, y)), a + b);
    EXPECT_EQ(QNumber_to_mpq(QNumber_operator_minus(x, y)), a - b);
    EXPECT_EQ(QNumber_to_mpq(QNumber_operator_mul(x, y)), a * b);
    if (b != 0) {
      EXPECT_EQ(QNumber_to_mpq(QNumber_operator_div(x, y)), a / b);
    }
    EXPECT_EQ(QNumber_operator_less_than(x, y), a < b);
    EXPECT_EQ(QNumber_operator_equals(x, y), a == b);
    // GMP's cmp promises only a sign, so it is mapped to -1, 0 or 1 before the comparison.
    EXPECT_EQ(QNumber_cmp(x, y), cmp(a, b) < 0 ? -1 : cmp(a, b) > 0 ? 1 : 0);
    mpz_class fl;
    // The fdiv variant rounds towards minus infinity: -7/2 gives -4, where truncating division
    // would give -3.
    mpz_fdiv_q(fl.get_mpz_t(), a.get_num_mpz_t(), a.get_den_mpz_t());
    EXPECT_EQ(QNumber_to_mpq(QNumber_floor(x)), mpq_class(fl));
    // The accumulator is a copy because x is also a factor, and the result expected is x + x * y
    // with the old x.
    QNumber acc(x);
    QNumber_self_addmul(acc, x, y);
    EXPECT_EQ(QNumber_to_mpq(acc), a + a * b);
    // Small results must be in normal form, never holding -2^63.
    QNumber s = QNumber_operator_plus(x, y);
    if (!QNumber_big(s)) {
      EXPECT_GT(s.den, 0);
      EXPECT_NE(s.num, INT64_MIN);
    }
  }
}

TEST(QNumber, IntegerHelpers) {
  EXPECT_EQ(text_of(QNumber_gcd(QNumber_from_long(12), QNumber_from_long(-18))), "6");
  EXPECT_EQ(text_of(QNumber_gcd(QNumber_from_long(0), QNumber_from_long(-7))), "7");
  EXPECT_EQ(QNumber_gcd_long(INT64_MIN, 6), 2u);
  // The gcd is 2^63, which is why the result type is unsigned.
  EXPECT_EQ(QNumber_gcd_long(INT64_MIN, 0), uint64_t{1} << 63);
  EXPECT_TRUE(QNumber_divides(QNumber_from_long(3), QNumber_from_long(-9)));
  EXPECT_FALSE(QNumber_divides(QNumber_from_long(0), QNumber_from_long(1)));
  EXPECT_TRUE(QNumber_divides(QNumber_from_long(-1), big(QNumber_from_long(INT64_MAX))));
  QNumber q, r;
  QNumber_divmod(QNumber_from_long(17), QNumber_from_long(5), q, r);
  EXPECT_EQ(text_of(q), "3");
  EXPECT_EQ(text_of(r), "2");
  // The quotient 2^63 does not fit a signed word, and dividing these two as int64_t would be
  // undefined behaviour.
  QNumber_divmod(QNumber_from_long(INT64_MIN), QNumber_from_long(-1), q, r);
  EXPECT_EQ(text_of(q), "9223372036854775808");
  EXPECT_EQ(text_of(r), "0");
  int i = 0;
  EXPECT_TRUE(QNumber_self_to_int(QNumber_from_long(-5), &i));
  EXPECT_EQ(i, -5);
  EXPECT_FALSE(QNumber_self_to_int(QNumber_from_long(int64_t{1} << 40), &i));
  EXPECT_FALSE(QNumber_self_to_int(QNumber_from_two_longs(1, 2), &i));
  EXPECT_EQ(text_of(QNumber_inv(QNumber_from_two_longs(-2, 3))), "-3/2");
  EXPECT_EQ(text_of(QNumber_abs(QNumber_from_long(INT64_MIN))), "9223372036854775808");
}

TEST(QNumber, CheckedWordOperationsNeverTrap) {
  int64_t out = 7;
  EXPECT_TRUE(QNumber_div_overflow(&out, INT64_MIN, -1));
  // A division that reports overflow leaves the output alone, so the 7 stored before is still
  // there.
  EXPECT_EQ(out, 7);
  EXPECT_FALSE(QNumber_div_overflow(&out, INT64_MIN, 1));
  EXPECT_EQ(out, INT64_MIN);
  EXPECT_TRUE(QNumber_add_overflow(&out, INT64_MAX, 1));
  EXPECT_TRUE(QNumber_sub_overflow(&out, INT64_MIN, 1));
  EXPECT_TRUE(QNumber_mul_overflow(&out, INT64_MIN, -1));
  EXPECT_FALSE(QNumber_mul_overflow(&out, -3, 4));
  EXPECT_EQ(out, -12);
}

TEST(QNumber, TextInAndOut) {
  QNumber x;
  ASSERT_EQ(QNumber_integer_from_string("ff", 0, 16, x), 0);
  EXPECT_EQ(text_of(x), "255");
  char* t = QNumber_print_integer(x, 16);
  EXPECT_STREQ(t, "FF");
  MMfree(t);
  // A bad digit makes the whole parse fail, and x keeps the 255 from the earlier call.
  EXPECT_EQ(QNumber_integer_from_string("12z", 0, 10, x), -1);
  EXPECT_EQ(text_of(x), "255");
  EXPECT_EQ(QNumber_integer_from_string(nullptr, 0, 10, x), -1);
  ASSERT_EQ(QNumber_integer_from_string("100000000000000000000", 0, 10, x), 0);
  EXPECT_TRUE(QNumber_big(x));
  t = QNumber_print_integer(x, 2);
  // 10^20 lies between 2^66 and 2^67, so it takes 67 binary digits.
  EXPECT_EQ(std::string(t).size(), 67u);
  MMfree(t);
}

TEST(BVQNumber, BitOperations) {
  EXPECT_TRUE(BVQNumber_fits(QNumber_from_long(255), 8));
  EXPECT_FALSE(BVQNumber_fits(QNumber_from_long(256), 8));
  EXPECT_TRUE(BVQNumber_fits(QNumber_from_long(INT64_MAX), 64));
  EXPECT_TRUE(BVQNumber_fits(big(QNumber_from_long(256)), 9));
  EXPECT_FALSE(BVQNumber_fits(big(QNumber_from_long(256)), 8));
  EXPECT_FALSE(QNumber_big(BVQNumber_pow2(62)));
  EXPECT_TRUE(QNumber_big(BVQNumber_pow2(63)));
  unsigned e = 0;
  EXPECT_TRUE(BVQNumber_is_pow2(BVQNumber_pow2(100), &e));
  EXPECT_EQ(e, 100u);
  EXPECT_FALSE(BVQNumber_is_pow2(QNumber_from_long(12), &e));
  EXPECT_FALSE(BVQNumber_is_pow2(QNumber_from_long(0), nullptr));
  EXPECT_EQ(text_of(BVQNumber_twos_complement(QNumber_from_long(-1), 8)), "255");
  // Negative numbers act as if their sign bit repeated without end, so bit 70 of -1 is set
  // although it lies past the word.
  EXPECT_TRUE(BVQNumber_test_bit(QNumber_from_long(-1), 70));
  EXPECT_FALSE(BVQNumber_test_bit(QNumber_from_long(5), 70));
  EXPECT_EQ(text_of(BVQNumber_bit_right_shift(QNumber_from_long(-8), 1)), "-4");
  // Shifting a 64-bit word by 100 is undefined in C++; the expected answer is the one an unlimited
  // arithmetic shift gives, -1 for negative values and 0 for others.
  EXPECT_EQ(text_of(BVQNumber_bit_right_shift(QNumber_from_long(-8), 100)), "-1");
  EXPECT_EQ(text_of(BVQNumber_bit_right_shift(QNumber_from_long(8), 64)), "0");
  QNumber shifted = BVQNumber_bit_left_shift(QNumber_from_long(3), 62);
  EXPECT_TRUE(QNumber_big(shifted));
  EXPECT_EQ(text_of(shifted), "13835058055282163712");
  // 40 is 101000 in binary, with bits 3 and 5 set. A scan from bit 0 finds 3, and one from bit 6
  // finds nothing and returns -1.
  EXPECT_EQ(BVQNumber_scan_bit_1(QNumber_from_long(40), 0), 3);
  EXPECT_EQ(BVQNumber_scan_bit_1(QNumber_from_long(40), 6), -1);
  EXPECT_EQ(BVQNumber_scan_bit_1(BVQNumber_pow2(90), 3), 90);
  EXPECT_EQ(BVQNumber_scan_bit_1(BVQNumber_pow2(90), 91), -1);
  int64_t v = 0;
  EXPECT_TRUE(BVQNumber_to_long(big(QNumber_from_long(-5)), &v));
  EXPECT_EQ(v, -5);
  EXPECT_FALSE(BVQNumber_to_long(BVQNumber_pow2(63), &v));
  EXPECT_EQ(get_max_size_t_value(), SIZE_MAX);
}

TEST(BVQNumber, SetBitKeepsTheValueExact) {
  QNumber x = QNumber_from_long(0);
  BVQNumber_set_bit(x, 62, true);
  EXPECT_FALSE(QNumber_big(x));
  // Bit 63 of 2^62 is already clear, so clearing it changes nothing and must not force the big
  // form.
  BVQNumber_set_bit(x, 63, false);
  EXPECT_FALSE(QNumber_big(x));
  BVQNumber_set_bit(x, 63, true);
  EXPECT_TRUE(QNumber_big(x));
  EXPECT_EQ(text_of(x), "13835058055282163712");
  // Clearing bit 62 of -2^62 would give -2^63 in a small word.
  QNumber n = QNumber_from_long(-(int64_t{1} << 62));
  BVQNumber_set_bit(n, 62, false);
  EXPECT_EQ(text_of(n), "-9223372036854775808");
  EXPECT_TRUE(QNumber_big(n));
}

TEST(BigNumber, HandlesAndConversions) {
  BigNumber* p62 = BigNumber_pow2(62);
  BigNumber* p63 = BigNumber_pow2(63);
  EXPECT_FALSE(QNumber_big(*p62));
  EXPECT_TRUE(QNumber_big(*p63));
  BigNumber* m64 = BigNumber_max_unsigned_int(64);
  uint64_t u = 0;
  EXPECT_TRUE(BigNumber_to_unsigned_long_long(m64, &u));
  EXPECT_EQ(u, UINT64_MAX);
  BigNumber* five = BigNumber_make_number_from_long(5);
  BigNumber* p64 = BigNumber_pow2(64);
  BigNumber* over = BigNumber_plus(p64, five);
  // 2^64 + 5 does not fit, yet the call returns true and stores UINT64_MAX: the conversion
  // saturates instead of failing.
  EXPECT_TRUE(BigNumber_to_unsigned_long_long(over, &u));
  EXPECT_EQ(u, UINT64_MAX);
  EXPECT_TRUE(BigNumber_to_unsigned_long_long(p63, &u));
  EXPECT_EQ(u, uint64_t{1} << 63);
  BigNumber* copy = BigNumber_copy(p63);
  EXPECT_TRUE(BigNumber_equal(copy, p63));
  EXPECT_FALSE(BigNumber_identity(copy, p63));
  EXPECT_TRUE(BigNumber_less_than(p62, copy));
  BigNumber* q = BigNumber_make_number_from_long(0);
  BigNumber* r = BigNumber_make_number_from_long(0);
  // 2^64 + 5 is 18446744073709551621, which is 5 * 3689348814741910324 + 1. The results are
  // written into the numbers q and r already point to.
  BigNumber_divmod(over, five, q, r);
  char* text = BigNumber_print_as_number(q, 10);
  EXPECT_STREQ(text, "3689348814741910324");
  MMfree(text);
  text = BigNumber_print_as_number(r, 10);
  EXPECT_STREQ(text, "1");
  MMfree(text);
  EXPECT_TRUE(BigNumber_assign_number_from_string("1F", 0, 16, r));
  EXPECT_FALSE(BigNumber_assign_number_from_string("1G", 0, 16, r));
  // The rejected "1G" left r at 1F, which is 31, or 11111 in binary.
  text = BigNumber_print_as_number(r, 2);
  EXPECT_STREQ(text, "11111");
  MMfree(text);
  for (BigNumber* n : {p62, p63, m64, five, p64, over, copy, q, r}) BigNumber_free_number(n);
}

}  // namespace
