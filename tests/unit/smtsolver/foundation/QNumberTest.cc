/*
 * Checks exact rational arithmetic on a number that has two forms, a small one held in machine
 * words and a big one held by GMP. The tests compare the printed value and, where it matters,
 * is_small, because a result has to move to the big form when the words overflow and return when
 * it fits again. Helpers build a number from text, in the form the parser picks or forced into the
 * big one, so that equal values can meet in both forms. A closing set of random operands takes
 * GMP's own rationals as the reference.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/QNumber.h"
#include "tests/unit/smtsolver/foundation/qnumber_text.h"

namespace {

using brox::QNumber;

using number_test::q;

// The same value forced into the big form.
QNumber big(const std::string& text) {
  // mpq_class does not reduce what it reads, so callers pass fractions already in lowest terms.
  const mpq_class v(text);
  return QNumber(v.get_num_mpz_t(), v.get_den_mpz_t(), true);
}

// Twice this is 2^63, one more than LONG_MAX, so adding it to itself once leaves the word range.
const QNumber two62 = QNumber(1L << 62);

TEST(QNumber, ParsingChoosesTheForm) {
  struct Case {
    const char* text;
    const char* printed;
    bool small;
  };
  // The small range is symmetric: -2^63 fits a 64-bit word but is kept big, so a small numerator
  // can be negated without overflow. Decimals become reduced fractions: 1.5E-3 is 15/10000, which
  // prints as 3/2000.
  const Case cases[] = {
      {"9223372036854775807", "9223372036854775807", true},
      {"9223372036854775808", "9223372036854775808", false},
      {"-9223372036854775808", "-9223372036854775808", false},
      {"-9223372036854775807", "-9223372036854775807", true},
      {"", "0", true},
      {"-", "0", true},
      {"-0", "0", true},
      {"007", "7", true},
      {"2/4", "1/2", true},
      {"-6/-4", "3/2", true},
      {"1.5e3x", "1500", true},
      {"1.25", "5/4", true},
      {"-.5", "-1/2", true},
      {"5.", "5", true},
      {"1.5E-3", "3/2000", true},
      {"12e3", "12000", true},
      {"1e-3", "1/1000", true},
      {"12.50", "25/2", true},
      {"4294967296/3", "4294967296/3", false},  // fits 64 bits, not 32: big
  };
  for (const Case& c : cases) {
    const QNumber v = q(c.text);
    EXPECT_EQ(v.to_str(), c.printed) << c.text;
    EXPECT_EQ(v.is_small(), c.small) << c.text;
  }
}

TEST(QNumber, UnreadableTextsFailAndKeepTheValue) {
  // Covers a zero denominator, plain letters, an exponent without digits, a leading plus, two
  // points, a lone point and an exponent too large to expand.
  for (const char* text : {"1/0", "abc", "1.5e", "+1.5", "1.2.3", ".", "1e99999999999"}) {
    QNumber v(7);
    try {
      v.from_str(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const brox::Exception& e) {
      EXPECT_EQ(e.get_msg(), std::string("invalid argument to Number::from_str: ") + text);
    }
    // Holds after the throw: a failed parse must not leave a half-written number in v.
    EXPECT_EQ(v, QNumber(7));
  }
}

TEST(QNumber, ConstructionNormalises) {
  // The sign moves to the numerator and the common factor 2 goes, so 6/-4 becomes -3/2.
  EXPECT_EQ(QNumber(6, -4).to_str(), "-3/2");
  EXPECT_EQ(QNumber(0, -5).to_str(), "0");
  // Zero keeps no trace of the denominator 5; otherwise it would not count as an integer.
  EXPECT_TRUE(QNumber(0, -5).is_integer());
  const QNumber min(LONG_MIN, 1);
  EXPECT_FALSE(min.is_small());
  EXPECT_EQ(min.to_str(), "-9223372036854775808");
  // Negating LONG_MIN gives 2^63, which does not fit a word either, so the work has to be done in
  // the big form.
  EXPECT_EQ(min.neg().to_str(), "9223372036854775808");
  EXPECT_FALSE(QNumber(LONG_MIN).is_small());
}

TEST(QNumber, SmallFormOverflowBoundaries) {
  const QNumber sum = two62 + two62;
  EXPECT_FALSE(sum.is_small());
  EXPECT_EQ(sum.to_str(), "9223372036854775808");
  // A result back in range returns to the small form.
  const QNumber back = sum - two62;
  EXPECT_TRUE(back.is_small());
  EXPECT_EQ(back, two62);
  // Equal numbers must hash alike whatever path led to them, here a detour through the big form.
  EXPECT_EQ(back.hash(), two62.hash());
  EXPECT_EQ(back.to_str(), "4611686018427387904");
  const QNumber max(LONG_MAX);
  EXPECT_FALSE((max + 1).is_small());
  EXPECT_FALSE((max * 2).is_small());
  const QNumber below = QNumber(-LONG_MAX) - 1;
  EXPECT_FALSE(below.is_small());
  EXPECT_EQ(below.to_str(), "-9223372036854775808");
  EXPECT_TRUE((QNumber(-LONG_MAX) - 0).is_small());
  // Denominators overflow too.
  const QNumber tiny = QNumber(1, 1L << 40) * QNumber(1, 1L << 40);
  EXPECT_FALSE(tiny.is_small());
  EXPECT_EQ(tiny.to_str(), "1/1208925819614629174706176");
}

TEST(QNumber, ArithmeticExamples) {
  EXPECT_EQ((q("1/2") + q("-1/2")).to_str(), "0");
  // The sum 0/2 must be reduced to 0/1 to be recognised as an integer.
  EXPECT_TRUE((q("1/2") + q("-1/2")).is_integer());
  EXPECT_EQ((q("1/6") + q("1/3")).to_str(), "1/2");
  EXPECT_EQ((q("2/3") * q("9/4")).to_str(), "3/2");
  EXPECT_EQ((q("2/3") / q("-4/9")).to_str(), "-3/2");
  // With a numerator of 10^20 this value is big, so the next results show that a zero drops back
  // to the small form.
  const QNumber huge = q("100000000000000000000/3");
  const QNumber zero = huge * QNumber(0);
  EXPECT_TRUE(zero.is_small());
  EXPECT_TRUE(zero.is_zero());
  const QNumber cancelled = huge + huge.neg();
  EXPECT_TRUE(cancelled.is_small());
  EXPECT_EQ(cancelled.to_str(), "0");
  EXPECT_TRUE(cancelled.is_integer());
  EXPECT_EQ(cancelled, QNumber(0));
  QNumber x(3, 4);
  // Operand and target are the same object, so the operand must not be overwritten while it is
  // still needed.
  x += x;
  EXPECT_EQ(x.to_str(), "3/2");
  x *= x;
  EXPECT_EQ(x.to_str(), "9/4");
  QNumber acc(1);
  // Adds the product in place: 10^20/3 times 3 is 10^20, plus the 1 already there.
  acc.self_addmul(huge, QNumber(3));
  EXPECT_EQ(acc.to_str(), "100000000000000000001");
  // The sign ends up on the numerator, giving -2/7 and not 2/-7.
  EXPECT_EQ(q("-7/2").inv().to_str(), "-2/7");
  EXPECT_EQ(big("-7/2").inv().to_str(), "-2/7");
  EXPECT_EQ(brox::abs(big("-7/2")).to_str(), "7/2");
}

TEST(QNumber, FloorDivmodAndDecompose) {
  // Each check runs once with small operands and once with big ones, since the two forms must
  // agree.
  for (bool use_big : {false, true}) {
    auto v = [&](const char* t) { return use_big ? big(t) : q(t); };
    EXPECT_EQ(v("-7/2").floor(), QNumber(-4));
    EXPECT_EQ(v("7/2").floor(), QNumber(3));
    QNumber quo, rem;
    // Division rounds toward minus infinity: -3.5 becomes -4, and the remainder is -7 - 2 * -4 =
    // 1. The remainder takes the sign of the divisor, as the next pair shows with -1 for divisor
    // -2.
    v("-7").divmod(v("2"), quo, rem);
    EXPECT_EQ(quo, QNumber(-4));
    EXPECT_EQ(rem, QNumber(1));
    v("7").divmod(v("-2"), quo, rem);
    EXPECT_EQ(quo, QNumber(-4));
    EXPECT_EQ(rem, QNumber(-1));
    QNumber f = v("-7/2");
    // Returns the floor and leaves the fractional part in the number, at least 0 and below 1: -7/2
    // splits into -4 and 1/2.
    EXPECT_EQ(f.self_decompose(), QNumber(-4));
    EXPECT_EQ(f, QNumber(1, 2));
    f = v("7/2");
    EXPECT_EQ(f.self_decompose(), QNumber(3));
    EXPECT_EQ(f, QNumber(1, 2));
    f = v("5");
    EXPECT_EQ(f.self_decompose(), QNumber(5));
    EXPECT_TRUE(f.is_zero());
  }
}

TEST(QNumber, ZeroDivisorsAreRefused) {
  EXPECT_THROW(QNumber(1, 0), brox::Exception);
  EXPECT_THROW(QNumber(0).inv(), brox::Exception);
  // GMP answers a zero divisor with a division trap that ends the process, so the number has to
  // check before it calls GMP.
  EXPECT_THROW(big("0").inv(), brox::Exception);
  EXPECT_THROW(q("3") / QNumber(0), brox::Exception);
  EXPECT_THROW(QNumber(mpz_class(1), mpz_class(0)), brox::Exception);
  QNumber quo, rem;
  EXPECT_THROW(big("100000000000000000000").divmod(QNumber(0), quo, rem), brox::Exception);
  try {
    QNumber(5).divmod(QNumber(0), quo, rem);
    ADD_FAILURE();
  } catch (const brox::Exception& e) {
    EXPECT_EQ(e.get_msg(), "division by zero");
  }
}

TEST(QNumber, GcdAndLcm) {
  EXPECT_EQ(brox::gcd(QNumber(0), QNumber(0)), QNumber(0));
  EXPECT_EQ(brox::gcd(QNumber(-4), QNumber(6)), QNumber(2));
  EXPECT_EQ(brox::gcd(big("-4"), QNumber(6)), QNumber(2));
  EXPECT_EQ(brox::gcd(QNumber(0), big("-12")), QNumber(12));
  // The operands are 2^65 and -24, whose greatest common divisor is 2^3. The result is positive
  // whatever the signs.
  EXPECT_EQ(brox::gcd(big("36893488147419103232"), big("-24")), QNumber(8));
  EXPECT_EQ(brox::lcm(QNumber(4), QNumber(-6)), QNumber(12));
  EXPECT_EQ(brox::lcm(QNumber(0), QNumber(5)), QNumber(0));
  // 3 times 2^62 is above LONG_MAX, so the multiple has to be big.
  EXPECT_FALSE(brox::lcm(QNumber(1L << 62), QNumber(3)).is_small());
  // Called for its side effect: the result 4 must be stored under both orders of the arguments.
  brox::word_gcd(12, 1000);
  EXPECT_EQ(brox::gcd_cache[12][1000], 4u);
  EXPECT_EQ(brox::gcd_cache[1000][12], 4u);
}

TEST(QNumber, ComparisonAndEqualityAcrossForms) {
  EXPECT_TRUE(q("1/3") < q("1/2"));
  EXPECT_TRUE(q("-1/2") < q("-1/3"));
  EXPECT_FALSE(q("1/2") < q("1/2"));
  EXPECT_FALSE(big("1/2") < big("1/2"));
  EXPECT_TRUE(big("1/3") < q("1/2"));
  EXPECT_TRUE(q("-1/2") < big("-1/3"));
  // Cross-multiplying these gives 2 * (2^63 - 2), too large for a signed 64-bit word, so the
  // comparison needs a wider product.
  EXPECT_TRUE(q("9223372036854775807/2") < q("9223372036854775806/1"));
  EXPECT_TRUE(q("5") >= 5L);
  EXPECT_TRUE(q("11/2") >= 5L);
  EXPECT_FALSE(q("9/2") >= 5L);
  EXPECT_TRUE(4L <= q("9/2"));
  EXPECT_EQ(big("-3/4"), q("-3/4"));
  EXPECT_EQ(big("-3/4").hash(), q("-3/4").hash());
  EXPECT_EQ(big("-3/4").to_str(), "-3/4");
}

TEST(QNumber, HashOfTheSmallRange) {
  // rotl64(n, 32) + 2d.
  EXPECT_EQ(QNumber(1, 3).hash(), (uint64_t{1} << 32) + 6);
  // Rotating all ones changes nothing, and adding 2 then wraps round to 1.
  EXPECT_EQ(QNumber(-1).hash(), ~uint64_t{0} + 2);
  // Beyond it, the limbs of 2^64 + 5 (5, then 1) and of the denominator 1.
  EXPECT_EQ(q("18446744073709551621").hash(), 21333u);
  // The sign does not enter the hash here, so a number and its negation share it. Equality still
  // tells them apart.
  EXPECT_EQ(q("-18446744073709551621").hash(), 21333u);
}

TEST(QNumber, AssignmentTakesTheSourcesForm) {
  QNumber target = big("10");
  target = QNumber(3);
  EXPECT_TRUE(target.is_small());
  EXPECT_EQ(target, QNumber(3));
  QNumber small(1);
  small = big("5/7");
  // The target follows the source into the big form, although 5/7 would fit in words.
  EXPECT_FALSE(small.is_small());
  EXPECT_EQ(small.to_str(), "5/7");
  QNumber moved = std::move(small);
  EXPECT_EQ(moved.to_str(), "5/7");
  std::ostringstream out;
  out << q("-3/4") << " " << q("5");
  EXPECT_EQ(out.str(), "-3/4 5");
  EXPECT_EQ(q("1/4").to_float_str(3), "0.25");
}

// Results that fit return to words whatever the operands' forms; those that
// do not fit are exact in the big form.
TEST(QNumber, InPlaceResultsChooseTheirForm) {
  // 3037000500 is the smallest integer whose square, 9223372037000250000, exceeds LONG_MAX, so it
  // tests products just past the limit. Adding that square to its negative gives 0, which has to
  // be small again.
  const struct {
    QNumber a, b;
    char op;  // '+', '-', '*', 'm' (a += b*b)
    const char* result;
    bool small;
  } cases[] = {
      {q("9223372036854775807"), QNumber(1), '+', "9223372036854775808", false},
      {q("9223372036854775808"), QNumber(1), '-', "9223372036854775807", true},
      {q("-9223372036854775807"), QNumber(1), '-', "-9223372036854775808", false},
      {q("-9223372036854775808"), QNumber(-1), '-', "-9223372036854775807", true},
      {big("6"), big("1/3"), '*', "2", true},
      {q("4294967296"), q("4294967296"), '*', "18446744073709551616", false},
      {q("18446744073709551616"), q("1/4294967296"), '*', "4294967296", true},
      {q("1/3037000500"), q("1/3037000500"), '*', "1/9223372037000250000", false},
      {QNumber(1, 6), QNumber(1, 6), '+', "1/3", true},
      {q("1/9223372036854775807"), q("1/9223372036854775806"), '+',
       "18446744073709551613/85070591730234615838173535747377725442", false},
      {QNumber(7), q("3037000500"), 'm', "9223372037000250007", false},
      {q("-9223372037000250000"), q("3037000500"), 'm', "0", true},
      {big("1/2"), big("1/2"), 'm', "3/4", true},
  };
  for (const auto& c : cases) {
    // The operators change their left side, so they work on a copy and the failure message can
    // still print the original operand.
    QNumber r = c.a;
    switch (c.op) {
      case '+':
        r += c.b;
        break;
      case '-':
        r -= c.b;
        break;
      case '*':
        r *= c.b;
        break;
      default:
        r.self_addmul(c.b, c.b);
        break;
    }
    EXPECT_EQ(r.to_str(), c.result) << c.a << " " << c.op << " " << c.b;
    EXPECT_EQ(r.is_small(), c.small) << c.result;
    EXPECT_EQ(r, q(c.result));
  }
  QNumber x = q("-5/7");
  // self_inv and self_neg change x itself: -5/7 becomes -7/5, then 7/5.
  EXPECT_EQ(x.self_inv().to_str(), "-7/5");
  EXPECT_EQ(x.self_neg().to_str(), "7/5");
  QNumber y = q("-3/18446744073709551616");
  EXPECT_EQ(y.self_inv().to_str(), "-18446744073709551616/3");
  QNumber z = QNumber(0);
  EXPECT_THROW(z.self_inv(), brox::Exception);
  // One side is small and the other big, so the swap must exchange the forms along with the
  // values.
  swap(x, y);
  EXPECT_EQ(x.to_str(), "-18446744073709551616/3");
  EXPECT_EQ(y.to_str(), "7/5");
  x += x;
  // The numerator is 2^64 doubled to 2^65. Squaring then gives 2^130 over 9, with the operand
  // again being the target.
  EXPECT_EQ(x.to_str(), "-36893488147419103232/3");
  x *= x;
  EXPECT_EQ(x, q("1361129467683753853853498429727072845824/9"));
}

// Random arithmetic identities against GMP, on values near the small form's
// limits so that both forms and the switch between them are exercised.
TEST(QNumber, RandomIdentitiesAgainstGmp) {
  std::mt19937_64 rng(2024);
  auto random_value = [&]() {
    // The scales run from tiny values to the word limit, so sums and products land on both sides
    // of the overflow.
    const int64_t scales[] = {10, 1000, 1L << 31, 1L << 62, LONG_MAX};
    const int64_t n = static_cast<int64_t>(rng() % static_cast<uint64_t>(scales[rng() % 5])) *
                      ((rng() & 1) ? -1 : 1);
    // Starting from 1 keeps the denominator away from zero, and the largest possible value is
    // LONG_MAX.
    const int64_t d = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(scales[rng() % 5]));
    // About one value in four is given as n*d over 7*d, unreduced and possibly wider than a word,
    // so the constructor has to reduce it to n/7.
    return (rng() % 4 == 0) ? QNumber(mpz_class(std::to_string(n)) * mpz_class(std::to_string(d)),
                                      mpz_class(std::to_string(d)) * 7)
                            : QNumber(n, d);
  };
  for (int i = 0; i < 3000; ++i) {
    const QNumber a = random_value();
    const QNumber b = random_value();
    const mpq_class ma = a.to_mpq(), mb = b.to_mpq();
    EXPECT_EQ((a + b).to_mpq(), ma + mb);
    EXPECT_EQ((a - b).to_mpq(), ma - mb);
    EXPECT_EQ((a * b).to_mpq(), ma * mb);
    if (!b.is_zero()) {
      EXPECT_EQ((a / b).to_mpq(), ma / mb);
    }
    EXPECT_EQ(a < b, ma < mb);
    EXPECT_EQ(a == b, ma == mb);
    EXPECT_EQ(QNumber().from_str(a.to_str()), a);
    QNumber c = a;
    // c starts as a, so the expected result is a + a*b.
    c.self_addmul(a, b);
    EXPECT_EQ(c.to_mpq(), ma + ma * mb);
    // The intermediate sum may be big; once b is taken off again, value and hash must be those of
    // a.
    EXPECT_EQ((a + b - b).hash(), a.hash());
  }
}

// The product of two denominators that overflows the machine word (here to
// exactly 0) takes the big form: the word form must not keep a denominator
// of 0.
TEST(QNumber, AddmulWhoseDenominatorOverflowsTheWord) {
  const QNumber a(1, int64_t(1) << 32);
  QNumber c(1);
  c.self_addmul(a, a);
  // The expected value is 1 + 2^-64. The shift is done on an mpz_class because a machine word
  // cannot be shifted by 64.
  EXPECT_EQ(c.to_mpq(), mpq_class(1) + mpq_class(1, mpz_class(1) << 64));
}

}  // namespace
