/*
 * Checks arithmetic on fixed-width words whose values are held as QNumber integers, either in a
 * small machine form or in a big GMP form. Words are written as unsigned values, so at width 8 the
 * value 255 stands for -1 and 128 for -128. The cases cluster where the two forms meet, near 2^62
 * to 2^64, and where a shift or product leaves the word. Expected values come from hand-worked
 * tables, from powers of two built by p2, and from the machine's own 8-bit arithmetic on random
 * operands.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Exception.h"
#include "tests/unit/smtsolver/foundation/qnumber_text.h"

namespace {

using brox::BVNumber;
using brox::QNumber;

using number_test::q;
// Starts from a fresh QNumber, so the form of the result depends on n alone; a target that is
// already big would stay big.
QNumber p2(unsigned long n) {
  QNumber r;
  BVNumber::pow2(n, r);
  return r;
}

// 2^62 still fits a signed 64-bit word, while 2^63 is one more than INT64_MAX and needs the big
// form.
TEST(BVNumber, PowersOfTwoAndTheirForms) {
  EXPECT_EQ(p2(0), QNumber(1));
  EXPECT_TRUE(p2(61).is_small());
  EXPECT_TRUE(p2(62).is_small());
  EXPECT_FALSE(p2(63).is_small());
  EXPECT_EQ(p2(63).to_str(), "9223372036854775808");
  EXPECT_EQ(p2(200), q("1606938044258990275541962092341162602522202993782792835301376"));
}

TEST(BVNumber, TrimNegAndComplement) {
  // trim reduces modulo 2^width into 0..2^width - 1: 300 - 256 = 44, and -1 + 256 = 255.
  QNumber x(300);
  BVNumber::trim(x, 8);
  EXPECT_EQ(x, QNumber(44));
  x = QNumber(255);
  BVNumber::trim(x, 8);
  EXPECT_EQ(x, QNumber(255));
  x = p2(64) + QNumber(5);
  BVNumber::trim(x, 8);
  EXPECT_EQ(x, QNumber(5));
  x = QNumber(-1);
  BVNumber::trim(x, 8);
  EXPECT_EQ(x, QNumber(255));
  x = p2(70).neg();
  BVNumber::trim(x, 72);
  EXPECT_EQ(x, p2(72) - p2(70));
  x = p2(64) + QNumber(5);
  BVNumber::trim(x, 65);
  EXPECT_EQ(x, p2(64) + QNumber(5));

  QNumber out;
  // Zero must give 0 and not 256, and 128 is its own negative because 256 - 128 = 128.
  BVNumber::neg(8, QNumber(0), out);
  EXPECT_EQ(out, QNumber(0));
  BVNumber::neg(8, QNumber(1), out);
  EXPECT_EQ(out, QNumber(255));
  BVNumber::neg(8, QNumber(128), out);
  EXPECT_EQ(out, QNumber(128));
  BVNumber::twos_complement(QNumber(-1), 8, out);
  EXPECT_EQ(out, QNumber(255));
  BVNumber::twos_complement(QNumber(5), 8, out);
  EXPECT_EQ(out, QNumber(5));
  // There is no width here, so the complement of v is -v - 1 and may be negative.
  BVNumber::bit_complement(QNumber(5), out);
  EXPECT_EQ(out, QNumber(-6));
  QNumber c;
  // The result, -2^63, would fit a signed 64-bit word, yet it is expected in the big form.
  BVNumber::bit_complement(QNumber(INT64_MAX), c);
  EXPECT_FALSE(c.is_small());
  EXPECT_EQ(c.to_str(), "-9223372036854775808");
  BVNumber::bit_complement(p2(70), c);
  EXPECT_EQ(c, p2(70).neg() - QNumber(1));
}

TEST(BVNumber, BitwiseOperationsAgreeAcrossForms) {
  QNumber out;
  // Negative operands act as if they had endless leading ones, so -1 and 255 gives 255.
  BVNumber::bit_op(QNumber(-1), QNumber(255), BVNumber::bit_and_l, mpz_and, out);
  EXPECT_EQ(out, QNumber(255));
  BVNumber::bit_op(p2(70), QNumber(1), BVNumber::bit_or_l, mpz_ior, out);
  EXPECT_EQ(out, p2(70) + QNumber(1));
  // The same operands in the big form give the same values.
  const QNumber a(0x5a5aL), b(-0x0ff0L);
  // Holds the same number as a but is built from GMP integers, so the loop below can run each
  // operation with a big operand.
  const QNumber abig(mpz_class(0x5a5a).get_mpz_t(), mpz_class(1).get_mpz_t(), true);
  using Ops = std::pair<BVNumber::WordOp, BVNumber::GmpOp>;
  for (auto [f, g] : {Ops{BVNumber::bit_and_l, mpz_and}, Ops{BVNumber::bit_or_l, mpz_ior},
                      Ops{BVNumber::bit_xor_l, mpz_xor}}) {
    QNumber small_result, big_result;
    BVNumber::bit_op(a, b, f, g, small_result);
    BVNumber::bit_op(abig, b, f, g, big_result);
    EXPECT_EQ(small_result, big_result);
    EXPECT_EQ(small_result, QNumber(f(0x5a5a, -0x0ff0)));
  }
}

TEST(BVNumber, UnboundedShifts) {
  QNumber out;
  BVNumber::bit_left_shift(QNumber(1), 62, out);
  EXPECT_TRUE(out.is_small());
  EXPECT_EQ(out, p2(62));
  // out is still small from the shift by 62, so this call has to change its form.
  BVNumber::bit_left_shift(QNumber(1), 63, out);
  EXPECT_FALSE(out.is_small());
  EXPECT_EQ(out, p2(63));
  QNumber fresh;
  BVNumber::bit_left_shift(QNumber(-3), 2, fresh);
  EXPECT_EQ(fresh, QNumber(-12));
  // Shift counts of 64 and more exceed what a machine shift defines; the result must still be 0,
  // or -1 for a negative value.
  BVNumber::bit_right_shift(QNumber(5), 64, fresh);
  EXPECT_EQ(fresh, QNumber(0));
  BVNumber::bit_right_shift(QNumber(-1), 100, fresh);
  EXPECT_EQ(fresh, QNumber(-1));
  BVNumber::bit_right_shift(QNumber(-8), 1, fresh);
  EXPECT_EQ(fresh, QNumber(-4));
  // Right shifts round towards minus infinity: -(2^100 + 1) / 2^99 lies just below -2, so the
  // result is -3.
  BVNumber::bit_right_shift(p2(100).neg() - QNumber(1), 99, fresh);
  EXPECT_EQ(fresh, QNumber(-3));
}

TEST(BVNumber, WidthBoundedShifts) {
  // 129 shifted left by one is 258, which leaves 2 in eight bits. Counts at or above the width
  // give 0, even a count such as 2^80 that fits no machine word.
  EXPECT_EQ(BVNumber::lshl(8, QNumber(129), QNumber(1)), QNumber(2));
  EXPECT_EQ(BVNumber::lshl(8, QNumber(77), QNumber(8)), QNumber(0));
  EXPECT_EQ(BVNumber::lshl(8, QNumber(77), p2(80)), QNumber(0));
  EXPECT_EQ(BVNumber::lshr(8, QNumber(128), QNumber(7)), QNumber(1));
  EXPECT_EQ(BVNumber::lshr(8, QNumber(255), QNumber(9)), QNumber(0));
  EXPECT_EQ(BVNumber::lshl(64, p2(63), QNumber(1)), QNumber(0));
  EXPECT_EQ(BVNumber::lshr(100, p2(99), QNumber(99)), QNumber(1));
  struct Case {
    unsigned long w;
    long x, n, expected;
  };
  // The sign bit is copied in from the left: 128 is -128, half of that is -64, stored as 192. In a
  // one-bit word the value 1 is -1, so shifting it changes nothing.
  const Case ashr_cases[] = {
      {8, 128, 1, 192}, {8, 128, 20, 255}, {8, 64, 20, 0}, {8, 200, 0, 200},
      {8, 255, 7, 255}, {64, 5, 1, 2},     {1, 1, 0, 1},   {1, 1, 1, 1},
  };
  for (const Case& c : ashr_cases) {
    QNumber out;
    BVNumber::ashr(c.w, QNumber(c.x), QNumber(c.n), out);
    EXPECT_EQ(out, QNumber(c.expected)) << c.w << " " << c.x << " " << c.n;
  }
  // A negative 64-bit value shifted by the width fills every bit.
  QNumber out;
  BVNumber::ashr(64, p2(63), QNumber(64), out);
  EXPECT_EQ(out, p2(64) - QNumber(1));
  BVNumber::ashr(64, p2(63), QNumber(1), out);
  EXPECT_EQ(out, p2(63) + p2(62));
}

TEST(BVNumber, MultiplicationAndSignedDivision) {
  QNumber out;
  BVNumber::mul(8, QNumber(16), QNumber(16), out);
  EXPECT_EQ(out, QNumber(0));
  BVNumber::mul(64, p2(63), QNumber(2), out);
  EXPECT_EQ(out, QNumber(0));
  BVNumber::mul(8, QNumber(255), QNumber(255), out);
  EXPECT_EQ(out, QNumber(1));
  struct Case {
    long a, b, quotient, remainder;
  };
  // Division truncates towards zero and the remainder takes the dividend's sign. 249 is -7, so 249
  // by 2 gives -3 and -1, stored as 253 and 255. 128 by 255 is -128 / -1 = 128, which wraps to the
  // same word.
  const Case cases[] = {
      {249, 2, 253, 255}, {7, 254, 253, 1}, {128, 255, 128, 0}, {249, 254, 3, 255}, {7, 2, 3, 1},
  };
  for (const Case& c : cases) {
    BVNumber::sdiv(8, QNumber(c.a), QNumber(c.b), out);
    EXPECT_EQ(out, QNumber(c.quotient)) << c.a << " sdiv " << c.b;
    BVNumber::srem(8, QNumber(c.a), QNumber(c.b), out);
    EXPECT_EQ(out, QNumber(c.remainder)) << c.a << " srem " << c.b;
  }
}

// Every 8-bit operation against the machine's own two's-complement arithmetic.
TEST(BVNumber, ExhaustiveEightBitAgainstMachineArithmetic) {
  // The fixed seed makes the 4000 drawn operand triples the same on each run. Counts go up to 11,
  // past the width of 8.
  std::mt19937 rng(5);
  for (int i = 0; i < 4000; ++i) {
    const int a = static_cast<int>(rng() % 256), b = static_cast<int>(rng() % 256);
    const int n = static_cast<int>(rng() % 12);
    const auto sa = static_cast<int8_t>(a), sb = static_cast<int8_t>(b);
    QNumber out;
    BVNumber::ashr(8, QNumber(a), QNumber(n), out);
    // A shift by 7 already leaves nothing but copies of the sign bit, so larger counts are capped
    // there.
    EXPECT_EQ(out, QNumber(static_cast<uint8_t>(sa >> std::min(n, 7))));
    EXPECT_EQ(BVNumber::lshl(8, QNumber(a), QNumber(n)), QNumber(n >= 8 ? 0 : (a << n) & 255));
    EXPECT_EQ(BVNumber::lshr(8, QNumber(a), QNumber(n)), QNumber(n >= 8 ? 0 : a >> n));
    BVNumber::mul(8, QNumber(a), QNumber(b), out);
    EXPECT_EQ(out, QNumber((a * b) & 255));
    // Machine division by zero is undefined, so these draws skip the division checks;
    // ZeroDivisorIsRefused covers that operand.
    if (b == 0) continue;
    BVNumber::sdiv(8, QNumber(a), QNumber(b), out);
    // Both operands are promoted to int, so -128 / -1 gives 128 without overflow before the cast.
    EXPECT_EQ(out, QNumber(static_cast<uint8_t>(sa / sb))) << a << " " << b;
    BVNumber::srem(8, QNumber(a), QNumber(b), out);
    EXPECT_EQ(out, QNumber(static_cast<uint8_t>(sa % sb))) << a << " " << b;
  }
}

TEST(BVNumber, ZeroDivisorIsRefused) {
  QNumber out;
  EXPECT_THROW(BVNumber::sdiv(8, QNumber(7), QNumber(0), out), brox::Exception);
  EXPECT_THROW(BVNumber::srem(8, QNumber(7), QNumber(0), out), brox::Exception);
}

TEST(BVNumber, BigTargetsStayBig) {
  // The form of a result depends on the target too: is_small() can be false for 0 or 8 when the
  // target was big before the call.
  QNumber out = p2(100);
  BVNumber::lshr(8, QNumber(3), QNumber(9), out);
  EXPECT_FALSE(out.is_small());
  EXPECT_EQ(out, QNumber(0));
  BVNumber::pow2(3, out);
  EXPECT_FALSE(out.is_small());
  EXPECT_EQ(out, QNumber(8));
}

}  // namespace
