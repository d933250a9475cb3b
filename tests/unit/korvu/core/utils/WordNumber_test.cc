/*
 * Checks fixed-width word constants through their whole life: reading literals, printing, identity
 * inside a manager, value queries and arithmetic. The fixture builds an environment, installs the
 * word package in it and borrows the manager that the package registers; teardown runs in the
 * reverse order. Most results are turned into an unsigned hexadecimal literal, which shows width
 * and value together, so one string comparison covers both. The last test runs random operands
 * through the operations and compares them with 128-bit integer arithmetic done here.
 */
#include "korvu/core/utils/WordNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"

namespace {

typedef unsigned __int128 u128;
typedef __int128 i128;

// Builds the text that the printer is expected to give for base 16, unsigned: upper-case digits,
// no leading zeros, width in decimal. The loop tests its condition last so that zero still yields
// one digit: value 0 at width 4 gives 0uh4_0.
std::string hex_literal(u128 value, int width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[static_cast<int>(value & 15)]);
    value >>= 4;
  } while (value != 0);
  return "0uh" + std::to_string(width) + "_" + digits;
}

u128 mask(int width) {
  // Shifting a 128-bit value by 128 is undefined, so the full width takes its own branch. Width 8
  // gives 256 - 1 = 255.
  return width >= 128 ? ~u128{0} : (u128{1} << width) - 1;
}

// Two's-complement reading of a width-bit pattern.
i128 as_signed(u128 v, int width) {
  // A set top bit means that the pattern stands for v - 2^width: 0x80 at width 8 becomes 128 - 256
  // = -128. At width 128 the cast alone reads the sign, and the shift in the next line would be
  // undefined.
  if (width < 128 && ((v >> (width - 1)) & 1))
    return static_cast<i128>(v) - static_cast<i128>(u128{1} << width);
  return static_cast<i128>(v);
}

class WordNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = KorvuEnv_create();
    // The manager fetched in the next line is registered by this call, so the order matters. The
    // fixture does not own mgr_; WordNumber_quit disposes of the registration.
    WordNumber_init(env_);
    mgr_ = utils_env_word_number_mgr(env_);
  }
  void TearDown() override {
    WordNumber_quit(env_);
    // The environment must outlive the package, because its slot is inspected here after the quit
    // and before the environment itself goes.
    EXPECT_EQ(KorvuEnv_get_value(env_, ENV_WORD_NUMBER_MGR), nullptr);
    KorvuEnv_destroy(env_);
  }

  // A failed parse is recorded as a non-fatal failure and null is returned, so a caller that goes
  // on to use the result has to check it or accept a crash after the message.
  WordNumber_ptr parse(const char* text) {
    const char* error = nullptr;
    WordNumber_ptr w = WordNumberMgr_parsed_string_to_word_number(mgr_, text, &error);
    EXPECT_NE(w, nullptr) << text << ": " << (error ? error : "(no text)");
    return w;
  }

  // Copies the printed text into a std::string, so comparisons are by content and do not depend on
  // how long the returned buffer lives.
  std::string hex(WordNumber_ptr w) { return WordNumber_to_based_string(w, 16, false); }

  WordNumber_ptr word(uint64_t value, int width) {
    return WordNumberMgr_integer_to_word_number(mgr_, value, width);
  }

  KorvuEnv_ptr env_ = nullptr;
  WordNumberMgr_ptr mgr_ = nullptr;
};

TEST_F(WordNumberTest, LiteralForms) {
  struct Case {
    const char* text;
    const char* key;  // the constant, as its unsigned hexadecimal literal
  };
  // Without a width, the literal takes it from the digit count, leading zeros included: 0h_00FF
  // has four digits of 4 bits, hence 16, and 0o_17 has two of 3 bits, hence 6. Underscores between
  // digits do not count. Signed decimals are accepted up to 2^(width-1), so 0sd8_128 is legal and
  // gives the pattern 80. Prefix letters and digits may be in either case.
  const Case cases[] = {
      {"0h_00FF", "0uh16_FF"},
      {"0uh8_ff", "0uh8_FF"},
      {"0ub8_1111_0000", "0uh8_F0"},
      {"0sb8_11111111", "0uh8_FF"},
      {"0sd8_128", "0uh8_80"},
      {"0sd8_127", "0uh8_7F"},
      {"0uo6_77", "0uh6_3F"},
      {"0o_17", "0uh6_F"},
      {"0B_101", "0uh3_5"},
      {"0sH_F", "0uh4_F"},
      {"0ud64_18446744073709551615", "0uh64_FFFFFFFFFFFFFFFF"},
      {"0sd64_9223372036854775808", "0uh64_8000000000000000"},
      {"0ud1_1", "0uh1_1"},
      {"0sd1_1", "0uh1_1"},
      {"0ub70_0", "0uh70_0"},
      {"0uh2147483647_1", "0uh2147483647_1"},
  };
  for (const Case& c : cases) {
    WordNumber_ptr w = parse(c.text);
    if (w != nullptr) {
      EXPECT_EQ(hex(w), c.key) << c.text;
    }
  }
}

TEST_F(WordNumberTest, LiteralErrors) {
  // The same message answers a literal that has neither width nor digits, 0uh_, as well as
  // explicit widths 0 and 2147483648.
  const std::string range = "width of a Word constant is out of range 1..2147483647";
  const std::string long_digits(300, '1');
  const std::string long_literal = "0ub8_" + long_digits;
  struct Case {
    std::string text;
    std::string error;
  };
  // Two messages tell overflow apart. A number that needs more bits than the width gets the
  // general one, as with 256 in 8 bits or 2 in a signed 1-bit word. A signed decimal that fits the
  // bits but exceeds 2^(width-1), such as 129 in 8 bits, gets the one that names Signed Word. A
  // decimal literal must state its width, since its digit count does not fix a number of bits.
  const Case cases[] = {
      {"0d_5", "decimal Word constant without width specifier"},
      {"0ud8_256", "value of a Word constant 0ud8_256 is outside of its width"},
      {"0sd8_129", "value of a decimal Signed Word constant 0sd8_129 is outside of its width"},
      {"0sd1_2", "value of a Word constant 0sd1_2 is outside of its width"},
      {"0ud64_18446744073709551616",
       "value of a Word constant 0ud64_18446744073709551616 is outside of its width"},
      {"0sd64_9223372036854775809",
       "value of a decimal Signed Word constant 0sd64_9223372036854775809 is outside of its width"},
      {"0ub0_0", range},
      {"0ub2147483648_1", range},
      {"0uh_", range},
      {"0ub99999999999999999999_1",
       "overflow or underflow in the width specifier of a Word constant"},
      {"0b_a", "digits of a Word constant 0b_a are not valid in its base"},
      {"0ud8_1F", "digits of a Word constant 0ud8_1F are not valid in its base"},
      // A long literal is quoted whole, not cut at a fixed buffer size.
      {long_literal, "value of a Word constant " + long_literal + " is outside of its width"},
  };
  for (const Case& c : cases) {
    const char* error = nullptr;
    EXPECT_EQ(WordNumberMgr_parsed_string_to_word_number(mgr_, c.text.c_str(), &error), nullptr)
        << c.text;
    // Fatal on purpose: the next line builds a std::string from this pointer, which must not be
    // null.
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(std::string(error), c.error);
  }
  // Without an out parameter a failure is still a null result.
  EXPECT_EQ(WordNumberMgr_parsed_string_to_word_number(mgr_, "0ud8_256", nullptr), nullptr);
}

TEST_F(WordNumberTest, PrintingInEveryBase) {
  // Only signed decimal output interprets the sign: 255 in 8 bits is -1, and the minus goes in
  // front of the whole prefix, giving -0sd8_1. In the other bases the signed flag changes just the
  // prefix letter, and the digits still show the raw bit pattern.
  WordNumber_ptr ff = word(255, 8);
  EXPECT_STREQ(WordNumber_to_based_string(ff, 10, true), "-0sd8_1");
  EXPECT_STREQ(WordNumber_to_based_string(ff, 10, false), "0ud8_255");
  EXPECT_STREQ(WordNumber_to_based_string(ff, 16, true), "0sh8_FF");
  EXPECT_STREQ(WordNumber_to_based_string(ff, 16, false), "0uh8_FF");
  EXPECT_STREQ(WordNumber_to_based_string(ff, 8, false), "0uo8_377");
  EXPECT_STREQ(WordNumber_to_based_string(ff, 2, true), "0sb8_11111111");
  EXPECT_STREQ(WordNumber_to_based_string(word(128, 8), 10, true), "-0sd8_128");
  EXPECT_STREQ(WordNumber_to_based_string(word(127, 8), 10, true), "0sd8_127");
  EXPECT_STREQ(WordNumber_to_based_string(word(0, 4), 2, false), "0ub4_0");
  // In a 1-bit word the single bit is the sign bit, so the pattern 1 reads as -1.
  EXPECT_STREQ(WordNumber_to_based_string(word(1, 1), 10, true), "-0sd1_1");
  EXPECT_STREQ(WordNumber_to_based_string(word(1ull << 63, 64), 10, true),
               "-0sd64_9223372036854775808");
  EXPECT_STREQ(WordNumber_to_based_string(word(UINT64_MAX, 64), 10, false),
               "0ud64_18446744073709551615");
  // A huge width prints from its value's digits.
  WordNumber_ptr wide = parse("0ub2147483647_101");
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(WordNumber_to_based_string(wide, 10, true), "0sd2147483647_5");
  // Computing on constants leaves a printed text alone.
  const char* printed = WordNumber_to_based_string(ff, 2, false);
  WordNumberMgr_plus(mgr_, ff, word(3, 8));
  EXPECT_STREQ(printed, "0ub8_11111111");
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  // The return value is the number of characters written, and 0uh8_FF has 7.
  EXPECT_EQ(WordNumber_based_print(f, ff, 16, false), 7);
  // A stream opened for update needs a repositioning call between writing and reading.
  rewind(f);
  char buf[16] = {0};
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "0uh8_FF");
  fclose(f);
}

// Within one manager, equal width and value mean the same pointer, whichever way the constant was
// made: from hexadecimal, from binary, from an integer or as the sum 7 + 8. Code may therefore
// compare constants of one manager by address.
TEST_F(WordNumberTest, ConstantsAreUniquePerManager) {
  WordNumber_ptr a = parse("0uh8_0F");
  EXPECT_EQ(a, parse("0ub8_00001111"));
  EXPECT_EQ(a, word(15, 8));
  EXPECT_EQ(a, WordNumberMgr_plus(mgr_, word(7, 8), word(8, 8)));
  WordNumber_ptr wide = parse("0ud16_15");
  // Width is part of the identity, so 15 in 8 bits and 15 in 16 bits are different objects.
  // WordNumber_equal, by contrast, compares values and ignores the width, as the next line shows.
  EXPECT_NE(a, wide);
  EXPECT_TRUE(WordNumber_equal(parse("0ud8_1"), parse("0ud16_1")));
  EXPECT_EQ(WordNumberMgr_normalize_word_number(mgr_, a), a);
  EXPECT_EQ(WordNumber_get_parsed_string(a), nullptr);
  // A second manager keeps its own set of constants, even in the same environment, so pointer
  // comparison fails across managers and only WordNumber_equal works. This one is created by the
  // test, and so the test destroys it.
  WordNumberMgr_ptr other = WordNumberMgr_create(env_);
  WordNumber_ptr elsewhere = WordNumberMgr_integer_to_word_number(other, 15, 8);
  EXPECT_NE(elsewhere, a);
  EXPECT_TRUE(WordNumber_equal(elsewhere, a));
  WordNumberMgr_destroy(other);
}

TEST_F(WordNumberTest, ManagerFactories) {
  EXPECT_EQ(WordNumberMgr_max_width(), INT_MAX);
  // 65 bits are one leading bit plus sixteen full digits, hence 1 followed by 16 Fs. The next line
  // has bit 99 alone, which is the digit 8 followed by 24 zeros.
  EXPECT_EQ(hex(WordNumberMgr_max_unsigned_value(mgr_, 65)), "0uh65_1FFFFFFFFFFFFFFFF");
  EXPECT_EQ(hex(WordNumberMgr_min_signed_value(mgr_, 100)), "0uh100_8000000000000000000000000");
  EXPECT_EQ(hex(WordNumberMgr_max_signed_value(mgr_, 8)), "0uh8_7F");
  // The sign has to be carried past the 64 bits of the C argument: 70 bits of ones are two leading
  // bits, digit 3, and 17 Fs.
  EXPECT_EQ(hex(WordNumberMgr_signed_integer_to_word_number(mgr_, -1, 70)),
            "0uh70_3FFFFFFFFFFFFFFFFF");
  EXPECT_EQ(hex(WordNumberMgr_signed_integer_to_word_number(mgr_, INT64_MIN, 64)),
            "0uh64_8000000000000000");
  // A value too large for the width is cut to its low bits here, not refused; the lowest bit of -2
  // is 0.
  EXPECT_EQ(hex(WordNumberMgr_signed_integer_to_word_number(mgr_, -2, 1)), "0uh1_0");
  // The width comes from the digit count, leading zeros included: two hexadecimal digits give 8
  // bits, three octal digits give 9. A digit outside the base or a null string gives null.
  EXPECT_EQ(hex(WordNumberMgr_string_to_word_number(mgr_, "0a", 16)), "0uh8_A");
  EXPECT_EQ(hex(WordNumberMgr_string_to_word_number(mgr_, "007", 8)), "0uh9_7");
  EXPECT_EQ(WordNumberMgr_string_to_word_number(mgr_, "102", 2), nullptr);
  EXPECT_EQ(WordNumberMgr_string_to_word_number(mgr_, nullptr, 2), nullptr);
  // With an explicit width the value must fit: 255 fills 8 bits, while 256 needs nine and gives
  // null.
  EXPECT_EQ(hex(WordNumberMgr_sized_string_to_word_number(mgr_, "255", 10, 8)), "0uh8_FF");
  EXPECT_EQ(WordNumberMgr_sized_string_to_word_number(mgr_, "256", 10, 8), nullptr);
}

TEST_F(WordNumberTest, ValueQueries) {
  WordNumber_ptr min8 = word(0x80, 8);
  EXPECT_EQ(WordNumber_get_width(min8), 8);
  EXPECT_EQ(WordNumber_get_signed_value(min8), -128);
  EXPECT_EQ(WordNumber_get_unsigned_value(min8), 128u);
  EXPECT_TRUE(WordNumber_get_sign(min8));
  EXPECT_TRUE(WordNumber_get_bit(min8, 7));
  EXPECT_FALSE(WordNumber_get_bit(min8, 6));
  EXPECT_EQ(WordNumber_get_signed_value(word(1ull << 63, 64)), INT64_MIN);
  EXPECT_EQ(WordNumber_get_signed_value(word(UINT64_MAX, 64)), -1);
  EXPECT_EQ(word_number_to_signed_c_value(word(1, 1)), -1);
  WordNumber_ptr ones70 = WordNumberMgr_max_unsigned_value(mgr_, 70);
  EXPECT_EQ(WordNumber_get_signed_value(ones70), -1);
  EXPECT_EQ(WordNumber_get_unsigned_value(ones70), UINT64_MAX);
  // The value 2^69 - 1 has its low 64 bits all set, so plain truncation would read as -1.
  // INT64_MAX shows that a value too large for the C type is clamped.
  EXPECT_EQ(WordNumber_get_signed_value(WordNumberMgr_max_signed_value(mgr_, 70)), INT64_MAX);
  EXPECT_TRUE(WordNumber_is_zero(word(0, 3)));

  // FF is -1 when signed and 255 when unsigned, so the two orderings of m1 and one must disagree.
  // one_b holds the same value as one at another width, which lets the later checks mix widths and
  // tell the operands apart by address.
  WordNumber_ptr m1 = word(0xFF, 8), one = word(1, 8), one_b = parse("0ud16_1");
  EXPECT_TRUE(WordNumber_signed_less(m1, one));
  EXPECT_FALSE(WordNumber_unsigned_less(m1, one));
  EXPECT_TRUE(WordNumber_unsigned_greater(m1, one));
  EXPECT_TRUE(WordNumber_signed_greater_or_equal(one, m1));
  EXPECT_TRUE(WordNumber_signed_less_or_equal(m1, m1));
  EXPECT_TRUE(WordNumber_unsigned_less_or_equal(one, one_b));
  EXPECT_EQ(WordNumber_max(m1, one, true), one);
  EXPECT_EQ(WordNumber_max(m1, one, false), m1);
  EXPECT_EQ(WordNumber_min(m1, one, true), m1);
  // Equal values: max answers the first operand, min the second.
  EXPECT_EQ(WordNumber_max(one, one_b, false), one);
  EXPECT_EQ(WordNumber_min(one, one_b, false), one_b);
}

// Signed division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
// is -3, pattern FD, with remainder -1, pattern FF, while 7 mod -2 is 1. The smallest value
// divided by -1 wraps back to itself with remainder 0, where the same division on C integers would
// overflow. At width 1, -1 / -1 is 1, whose only pattern is again 1.
TEST_F(WordNumberTest, OperationTable) {
  auto p = [this](const char* t) { return parse(t); };
  struct Case {
    const char* what;
    // Computed while the table is being initialised, so all the operations have run before the
    // first comparison.
    WordNumber_ptr result;
    const char* expected;  // unsigned hexadecimal literal
  };
  // Shift counts beyond the width are legal: the signed right shift then leaves copies of the sign
  // bit, the others leave 0. Rotation counts reduce modulo the width, so 1001 rotated left by 5
  // moves by 1 and gives 0011. Concatenation puts the first operand on top: 10 and 011 make 10011,
  // or 13 in hexadecimal. Selection takes both bounds inclusively, high first: bits 5 to 2 of
  // 10110110 are 1101, or D.
  const Case cases[] = {
      {"-7 / 2", WordNumberMgr_signed_divide(mgr_, p("0sd8_7"), p("0sd8_2")), "0uh8_3"},
      {"-7 / 2", WordNumberMgr_signed_divide(mgr_, p("0sh8_F9"), p("0sd8_2")), "0uh8_FD"},
      {"-7 mod 2", WordNumberMgr_signed_mod(mgr_, p("0sh8_F9"), p("0sd8_2")), "0uh8_FF"},
      {"7 / -2", WordNumberMgr_signed_divide(mgr_, p("0sd8_7"), p("0sh8_FE")), "0uh8_FD"},
      {"7 mod -2", WordNumberMgr_signed_mod(mgr_, p("0sd8_7"), p("0sh8_FE")), "0uh8_1"},
      {"-7 / -2", WordNumberMgr_signed_divide(mgr_, p("0sh8_F9"), p("0sh8_FE")), "0uh8_3"},
      {"-7 mod -2", WordNumberMgr_signed_mod(mgr_, p("0sh8_F9"), p("0sh8_FE")), "0uh8_FF"},
      {"INT_MIN / -1 (32)",
       WordNumberMgr_signed_divide(mgr_, p("0sh32_80000000"), p("0sh32_FFFFFFFF")),
       "0uh32_80000000"},
      {"INT_MIN mod -1 (32)",
       WordNumberMgr_signed_mod(mgr_, p("0sh32_80000000"), p("0sh32_FFFFFFFF")), "0uh32_0"},
      {"INT_MIN / -1 (64)",
       WordNumberMgr_signed_divide(mgr_, p("0sh64_8000000000000000"), p("0sh64_FFFFFFFFFFFFFFFF")),
       "0uh64_8000000000000000"},
      {"INT_MIN mod -1 (64)",
       WordNumberMgr_signed_mod(mgr_, p("0sh64_8000000000000000"), p("0sh64_FFFFFFFFFFFFFFFF")),
       "0uh64_0"},
      {"-1 / -1 (1)", WordNumberMgr_signed_divide(mgr_, p("0sb1_1"), p("0sb1_1")), "0uh1_1"},
      {"sshr 3", WordNumberMgr_signed_right_shift(mgr_, p("0sb8_10000000"), 3), "0uh8_F0"},
      {"sshr 9", WordNumberMgr_signed_right_shift(mgr_, p("0sb8_10000000"), 9), "0uh8_FF"},
      {"ushr 9", WordNumberMgr_unsigned_right_shift(mgr_, p("0ub8_10000000"), 9), "0uh8_0"},
      {"shl 70", WordNumberMgr_left_shift(mgr_, p("0ub64_1"), 70), "0uh64_0"},
      {"rotl 5", WordNumberMgr_left_rotate(mgr_, p("0ub4_1001"), 5), "0uh4_3"},
      {"rotr 1", WordNumberMgr_right_rotate(mgr_, p("0ub4_1001"), 1), "0uh4_C"},
      {"concat", WordNumberMgr_concatenate(mgr_, p("0ub2_10"), p("0ub3_011")), "0uh5_13"},
      {"select", WordNumberMgr_bit_select(mgr_, p("0ub8_10110110"), 5, 2), "0uh4_D"},
      {"sext", WordNumberMgr_signed_extend(mgr_, p("0sb4_1010"), 4), "0uh8_FA"},
      {"sext +", WordNumberMgr_signed_extend(mgr_, p("0sb4_0110"), 4), "0uh8_6"},
      {"uext", WordNumberMgr_unsigned_extend(mgr_, p("0ub4_1010"), 60), "0uh64_A"},
      {"implies", WordNumberMgr_implies(mgr_, p("0ub4_1100"), p("0ub4_1010")), "0uh4_B"},
      {"iff", WordNumberMgr_iff(mgr_, p("0ub4_1100"), p("0ub4_1010")), "0uh4_9"},
      {"neg 0", WordNumberMgr_unary_minus(mgr_, p("0ub4_0")), "0uh4_0"},
      {"not 100", WordNumberMgr_not(mgr_, p("0ub100_0")), "0uh100_FFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"plus 100",
       WordNumberMgr_plus(mgr_, WordNumberMgr_max_unsigned_value(mgr_, 100), p("0ub100_1")),
       "0uh100_0"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.result, nullptr) << c.what;
    EXPECT_EQ(hex(c.result), c.expected) << c.what;
  }
  // The 1-bit signed shift and a zero-bit extension hand back the operand.
  WordNumber_ptr bit = p("0sb1_1");
  // The single bit is the sign bit, so a signed shift refills it with itself for any count.
  EXPECT_EQ(WordNumberMgr_signed_right_shift(mgr_, bit, 5), bit);
  WordNumber_ptr w = p("0sb8_10000000");
  EXPECT_EQ(WordNumberMgr_signed_extend(mgr_, w, 0), w);
}

// Every operation at widths 1, 32, 63 and 64 against 128-bit arithmetic.
TEST_F(WordNumberTest, RandomOperationsMatchWideIntegers) {
  // The fixed seed makes each run draw the same operands, so a reported failure can be repeated.
  std::mt19937_64 rng(1789);
  for (int width : {1, 32, 63, 64}) {
    const u128 m = mask(width);
    const u128 half = u128{1} << (width - 1);
    // Values around zero, the sign boundary and the maximum, where carries and signs go wrong most
    // easily. At width 1 some of them leave the range, for example half + 1 = 2, which is why pick
    // masks them.
    const u128 edges[] = {0, 1, m, half, half - 1, m - 1, half + 1};
    auto pick = [&]() -> u128 {
      if (rng() % 3 == 0) return edges[rng() % 7] & m;
      return static_cast<u128>(rng()) & m;
    };
    for (int i = 0; i < 400; ++i) {
      const u128 a = pick(), b = pick();
      WordNumber_ptr wa = word(static_cast<uint64_t>(a), width);
      WordNumber_ptr wb = word(static_cast<uint64_t>(b), width);
      const i128 sa = as_signed(a, width), sb = as_signed(b, width);
      // Ranges from 0 to width + 3, so counts equal to and beyond the width occur too.
      const int k = static_cast<int>(rng() % static_cast<uint64_t>(width + 4));
      const std::string ctx = "width " + std::to_string(width) + " a " + hex_literal(a, width) +
                              " b " + hex_literal(b, width) + " k " + std::to_string(k);
      // Masks the expected value to w bits, which lets callers pass raw 128-bit results. Unsigned
      // 128-bit arithmetic wraps modulo 2^128, a multiple of 2^width, so the low bits stay right
      // even after a borrow: 3 - 5 at width 32 gives FFFFFFFE.
      auto check = [&](const char* op, WordNumber_ptr got, u128 expected, int w) {
        EXPECT_EQ(hex(got), hex_literal(expected & mask(w), w)) << op << " " << ctx;
      };
      check("plus", WordNumberMgr_plus(mgr_, wa, wb), a + b, width);
      check("minus", WordNumberMgr_minus(mgr_, wa, wb), a - b, width);
      check("times", WordNumberMgr_times(mgr_, wa, wb), a * b, width);
      check("neg", WordNumberMgr_unary_minus(mgr_, wa), -a, width);
      check("not", WordNumberMgr_not(mgr_, wa), ~a, width);
      check("and", WordNumberMgr_and(mgr_, wa, wb), a & b, width);
      check("or", WordNumberMgr_or(mgr_, wa, wb), a | b, width);
      check("xor", WordNumberMgr_xor(mgr_, wa, wb), a ^ b, width);
      check("xnor", WordNumberMgr_xnor(mgr_, wa, wb), ~(a ^ b), width);
      check("implies", WordNumberMgr_implies(mgr_, wa, wb), ~a | b, width);
      // Division by zero is undefined for the reference integers, so those draws skip all four
      // operations.
      if (b != 0) {
        check("udiv", WordNumberMgr_unsigned_divide(mgr_, wa, wb), a / b, width);
        check("umod", WordNumberMgr_unsigned_mod(mgr_, wa, wb), a % b, width);
        // The 128-bit quotient cannot overflow here: at width 64, -2^63 / -1 is 2^63, and the mask
        // turns it into the wrapped pattern 8000000000000000.
        check("sdiv", WordNumberMgr_signed_divide(mgr_, wa, wb), static_cast<u128>(sa / sb), width);
        check("smod", WordNumberMgr_signed_mod(mgr_, wa, wb), static_cast<u128>(sa % sb), width);
      }
      check("shl", WordNumberMgr_left_shift(mgr_, wa, k), k >= width ? 0 : a << k, width);
      check("ushr", WordNumberMgr_unsigned_right_shift(mgr_, wa, k), k >= width ? 0 : a >> k,
            width);
      // Capping the count at width - 1 leaves only sign copies, 0 or -1, which is the result
      // expected for any larger count.
      check("sshr", WordNumberMgr_signed_right_shift(mgr_, wa, k),
            static_cast<u128>(sa >> (k >= width ? width - 1 : k)), width);
      // Rotation repeats every width steps: k = 66 at width 64 moves by 2. At width 1, r is always
      // 0 and the operand comes back unchanged.
      const int r = k % width;
      const u128 rotl = r == 0 ? a : ((a << r) | (a >> (width - r))) & m;
      const u128 rotr = r == 0 ? a : ((a >> r) | (a << (width - r))) & m;
      check("rotl", WordNumberMgr_left_rotate(mgr_, wa, k), rotl, width);
      check("rotr", WordNumberMgr_right_rotate(mgr_, wa, k), rotr, width);
      // The first operand takes the high half. Two 64-bit operands fill the 128-bit reference
      // exactly, so 64 is the largest width this loop can use.
      check("concat", WordNumberMgr_concatenate(mgr_, wa, wb), (a << width) | b, 2 * width);
      const int ke = std::min(k, 128 - width);  // the reference holds 128 bits
      check("uext", WordNumberMgr_unsigned_extend(mgr_, wa, ke), a, width + ke);
      check("sext", WordNumberMgr_signed_extend(mgr_, wa, ke), static_cast<u128>(sa), width + ke);
      const int lo = static_cast<int>(rng() % static_cast<uint64_t>(width));
      // width - lo is at least 1, so the modulus is never zero, and hi stays between lo and width
      // - 1.
      const int hi = lo + static_cast<int>(rng() % static_cast<uint64_t>(width - lo));
      check("select", WordNumberMgr_bit_select(mgr_, wa, hi, lo), a >> lo, hi - lo + 1);
      EXPECT_EQ(WordNumber_signed_less(wa, wb), sa < sb) << ctx;
      EXPECT_EQ(WordNumber_unsigned_less(wa, wb), a < b) << ctx;
      EXPECT_EQ(WordNumber_get_signed_value(wa), static_cast<int64_t>(sa)) << ctx;
      EXPECT_EQ(WordNumber_get_unsigned_value(wa), static_cast<uint64_t>(a)) << ctx;
      // Printing and reading back give the same constant.
      for (int base : {2, 8, 10, 16}) {
        for (bool is_signed : {false, true}) {
          std::string text = WordNumber_to_based_string(wa, base, is_signed);
          if (text[0] == '-') continue;  // the reader takes no sign
          // Compares addresses, which works because the manager hands out one object per width and
          // value.
          EXPECT_EQ(parse(text.c_str()), wa) << text;
        }
      }
    }
  }
}

}  // namespace
