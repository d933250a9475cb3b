/*
 * Checks the word constructors: shifts, rotations, bit selection, concatenation, casts, extension,
 * resizing and the building of word constants from a value and a width. Constant operands should
 * fold to a word of the right width and signedness, and symbolic ones mostly stay as the matching
 * node. The simplify variants also take st, where a declared word type allows a selection to be
 * reduced without knowing the value. Invalid operands must stop the call and leave a message in
 * errors().
 */
#include "korvu/core/wff/ExprMgr.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

class ExprMgrWordTest : public WffTestEnv {
 protected:
  // The high bit comes first, and both ends are included: range(5, 2) covers four bits.
  node_ptr range(int high, int low) { return find(COLON, num(high), num(low)); }
};

TEST_F(ExprMgrWordTest, ShiftsAndRotations) {
  node_ptr x = atom("x");
  // A shift or rotation by the full width is still legal: 1 shifted left by 8 in 8 bits is 0, and
  // a 4-bit word rotated by 4 is unchanged. Right shifts follow the sign, so 10000000 shifted by 7
  // is 11111111 when signed and 1 when unsigned. A negative amount is left unfolded rather than
  // rejected, and so is a symbolic x shifted by 0.
  struct Case {
    node_ptr got;
    node_ptr want;
  } cases[] = {
      {ExprMgr_word_left_shift(em, word("0ud8_1"), num(8)), word("0ud8_0")},
      {ExprMgr_word_left_shift(em, x, num(0)), find(LSHIFT, x, num(0))},
      {ExprMgr_word_left_shift(em, word("0ud8_5"), num(0)), word("0ud8_5")},
      {ExprMgr_word_left_shift(em, word("0ud8_5"), num(-1)), find(LSHIFT, word("0ud8_5"), num(-1))},
      {ExprMgr_word_right_shift(em, word("0sd8_128"), num(7)), word("0sb8_11111111")},
      {ExprMgr_word_right_shift(em, word("0ud8_128"), num(7)), word("0ud8_1")},
      {ExprMgr_word_right_shift(em, word("0ud8_128"), word("0ud3_7")), word("0ud8_1")},
      {ExprMgr_word_left_rotate(em, word("0ub4_1001"), num(1)), word("0ub4_0011")},
      {ExprMgr_word_right_rotate(em, word("0ub4_1001"), num(4)), word("0ub4_1001")},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << print(cases[i].got);
  }
  // 9 is one more than the width of 8, the first amount that is refused.
  EXPECT_FALSE(completes([&] { ExprMgr_word_left_shift(em, word("0ud8_1"), num(9)); }));
  EXPECT_NE(errors().find("Right operand of shift is out of range"), std::string::npos);
  EXPECT_FALSE(completes([&] { ExprMgr_word_right_rotate(em, word("0ud8_1"), num(9)); }));
  EXPECT_NE(errors().find("Right operand of rotate is out of range"), std::string::npos);
  // An unsigned amount of 2^31 or more is out of range, not negative.
  EXPECT_FALSE(
      completes([&] { ExprMgr_word_left_shift(em, word("0ud8_1"), word("0ud32_4294967295")); }));
}

TEST_F(ExprMgrWordTest, SelectionConcatenationAndCasts) {
  node_ptr p = atom("p"), q = atom("q"), r = atom("r");
  // A word can also be a list of single bits, most significant first: p is bit 2, q bit 1 and r
  // bit 0. Selecting bits 1 to 0 therefore drops p and sets the width to 2.
  node_ptr bits = find(UNSIGNED_WORD, find(CONS, p, find(CONS, q, find(CONS, r, nullptr))), num(3));
  // Counting from bit 0 on the right, bits 5 to 2 of 10110100 are 1, 1, 0, 1.
  EXPECT_EQ(ExprMgr_word_bit_select(em, word("0ub8_10110100"), range(5, 2)), word("0ub4_1101"));
  // A selection from a signed word is unsigned.
  EXPECT_EQ(ExprMgr_word_bit_select(em, word("0sb4_1100"), range(3, 2)), word("0ub2_11"));
  EXPECT_EQ(ExprMgr_word_bit_select(em, bits, range(1, 0)),
            find(UNSIGNED_WORD, find(CONS, q, find(CONS, r, nullptr)), num(2)));
  EXPECT_EQ(ExprMgr_word_bit_select(em, p, range(1, 0)), find(BIT_SELECTION, p, range(1, 0)));
  // The left operand becomes the high half: 1 * 16 + 2 = 18. The result is unsigned although the
  // right operand is signed.
  EXPECT_EQ(ExprMgr_word_concatenate(em, word("0ud4_1"), word("0sd4_2")), word("0ud8_18"));
  EXPECT_EQ(ExprMgr_word_concatenate(em, p, q), find(CONCATENATION, p, q));
  // Any nonzero value counts as TRUE here, even in a word wider than one bit.
  EXPECT_EQ(ExprMgr_word1_to_bool(em, word("0ud3_4")), ExprMgr_true(em));
  EXPECT_EQ(ExprMgr_word1_to_bool(em, word("0ud3_0")), ExprMgr_false(em));
  EXPECT_EQ(ExprMgr_bool_to_word1(em, ExprMgr_false(em)), word("0ud1_0"));
  EXPECT_EQ(ExprMgr_signed_word_to_unsigned(em, word("0sd4_3")), word("0ud4_3"));
  EXPECT_EQ(ExprMgr_unsigned_word_to_signed(em, p), find(CAST_SIGNED, p));
  EXPECT_EQ(ExprMgr_wsizeof(em, word("0ud12_3")), num(12));
  EXPECT_EQ(ExprMgr_cast_toint(em, num(4)), num(4));
  EXPECT_EQ(ExprMgr_floor(em, p), find(FLOOR, p));
  // The width is the first argument of the call but the right child of the node.
  EXPECT_EQ(ExprMgr_cast_to_unsigned_word(em, num(4), p), find(CAST_TO_UNSIGNED_WORD, p, num(4)));
}

TEST_F(ExprMgrWordTest, TypeBasedSelection) {
  node_ptr x = atom("x");
  // x is eight bits wide and is extended with zeros, so ext below has 16 bits, of which 7 to 0 are
  // x itself.
  table->words[x] = {8, true};
  node_ptr ext = ExprMgr_simplify_word_extend(em, st, x, num(8));
  ASSERT_EQ(ext, find(EXTEND, x, num(8)));
  // Bits 15 to 8 lie wholly in the extension, so they are zero whatever x holds.
  EXPECT_EQ(ExprMgr_simplify_word_bit_select(em, st, ext, range(15, 8)), word("0ud8_0"));
  // Bits 11 to 4 straddle the boundary: 7 to 4 come from x, and the four above them are put back
  // as an extension by 4.
  EXPECT_EQ(ExprMgr_simplify_word_bit_select(em, st, ext, range(11, 4)),
            find(EXTEND, find(BIT_SELECTION, x, range(7, 4)), num(4)));
  EXPECT_EQ(ExprMgr_simplify_word_bit_select(em, st, x, range(7, 0)), x);
  // A range that lies inside x skips the extension and selects from x directly.
  EXPECT_EQ(ExprMgr_simplify_word_bit_select(em, st, ext, range(5, 2)),
            find(BIT_SELECTION, x, range(5, 2)));
}

TEST_F(ExprMgrWordTest, ExtensionAndResize) {
  // Narrowing a signed word keeps the sign bit and fills the rest from the low end: 10000001 to 4
  // bits is 1 followed by 001, and 1010 to 1 bit is just the sign. An unsigned word keeps its low
  // bits, so 255 becomes 15. Widening copies the sign bit or adds zeros. The symbolic x has no
  // constant bits to work on and stays under WRESIZE.
  struct Case {
    node_ptr got;
    node_ptr want;
  } cases[] = {
      {ExprMgr_word_extend(em, word("0sb4_1000"), num(4), nullptr), word("0sb8_11111000")},
      {ExprMgr_word_extend(em, word("0ub4_1000"), num(4), nullptr), word("0ub8_00001000")},
      {ExprMgr_simplify_word_resize(em, st, word("0sb8_10000001"), num(4)), word("0sb4_1001")},
      {ExprMgr_simplify_word_resize(em, st, word("0ud8_255"), num(4)), word("0ud4_15")},
      {ExprMgr_simplify_word_resize(em, st, word("0ud4_15"), num(8)), word("0ud8_15")},
      {ExprMgr_simplify_word_resize(em, st, word("0sb4_1000"), num(8)), word("0sb8_11111000")},
      {ExprMgr_simplify_word_resize(em, st, word("0sb4_1010"), num(1)), word("0sb1_1")},
      {ExprMgr_simplify_word_resize(em, st, word("0ud4_3"), num(4)), word("0ud4_3")},
      {ExprMgr_simplify_word_resize(em, st, atom("x"), num(4)), find(WRESIZE, atom("x"), num(4))},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << print(cases[i].got);
  }
}

TEST_F(ExprMgrWordTest, WordConstantOperators) {
  node_ptr five33 = ExprMgr_word_constant(em, st, UWCONST, num(5), num(33));
  ASSERT_EQ(node_get_type(five33), NUMBER_UNSIGNED_WORD);
  // The left child of a word constant node is a WordNumber pointer rather than a node, hence the
  // cast.
  EXPECT_EQ(WordNumber_get_width(reinterpret_cast<WordNumber_ptr>(car(five33))), 33);
  EXPECT_EQ(WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(five33))), 5u);
  // A negative value is accepted for an unsigned constant and wraps to the width: -1 in 8 bits is
  // 255.
  EXPECT_EQ(ExprMgr_word_constant(em, st, UWCONST, num(-1), num(8)), word("0ud8_255"));
  node_ptr ones = ExprMgr_word_constant(em, st, SWCONST, num(-1), num(70));
  EXPECT_EQ(print(ones), "-0sd70_1");
  // Without a symbol table the operator is not evaluated, even though both operands are constants.
  EXPECT_EQ(ExprMgr_word_constant(em, nullptr, UWCONST, num(1), num(8)),
            find(UWCONST, num(1), num(8)));

  // One signed bit can hold only -1 and 0, so 1 does not fit, and 256 needs nine unsigned bits.
  // The last row's width is 2^32, too large for an int.
  struct Bad {
    int kind;
    node_ptr value;
    node_ptr width;
    const char* text;
  } bad[] = {
      {SWCONST, num(1), num(1), "not representable with provided width"},
      {UWCONST, num(256), num(8), "not representable with provided width"},
      {UWCONST, num(1), num(0), "size specifier is out of range [0, 2147483647]"},
      {UWCONST, word("0ud8_1"), num(8),
       "value specifier of swconst/uwconst operator is not an "
       "integer constant"},
      {UWCONST, num(1), word("0ud40_4294967296"), "is not representable as int"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(completes([&] { ExprMgr_word_constant(em, st, b.kind, b.value, b.width); }))
        << b.text;
    EXPECT_NE(errors().find(b.text), std::string::npos) << b.text;
  }
}

TEST_F(ExprMgrWordTest, ConstantHelpers) {
  // With four bits the signed maximum is 2^3 - 1 = 7 and the unsigned one 2^4 - 1 = 15. A plain
  // NUMBER has no width and so no maximum, which is answered with null.
  EXPECT_EQ(ExprMgr_word_max_value(em, 4, NUMBER_SIGNED_WORD), word("0sd4_7"));
  EXPECT_EQ(ExprMgr_word_max_value(em, 4, NUMBER_UNSIGNED_WORD), word("0ud4_15"));
  EXPECT_EQ(ExprMgr_word_max_value(em, 4, NUMBER), nullptr);
  // Adding and subtracting one wrap around at the word's width instead of failing.
  EXPECT_EQ(ExprMgr_plus_one(em, word("0ud4_15")), word("0ud4_0"));
  EXPECT_EQ(ExprMgr_minus_one(em, word("0ud4_0")), word("0ud4_15"));
  EXPECT_EQ(ExprMgr_plus_one(em, num(4)), num(5));
  // 1 - 3 = -2, which is 1110 in four signed bits.
  EXPECT_EQ(ExprMgr_plus_number(em, word("0sd4_1"), -3), word("0sb4_1110"));
  EXPECT_TRUE(ExprMgr_is_equal_to_zero(em, word("0ud4_0")));
  EXPECT_FALSE(ExprMgr_is_equal_to_zero(em, num(3)));
  EXPECT_TRUE(ExprMgr_is_ge_to_number(em, word("0ud4_9"), 9));
  // As a signed word 1001 is -7, so it is not at least 1, though its bits read as unsigned would
  // be 9.
  EXPECT_FALSE(ExprMgr_is_ge_to_number(em, word("0sb4_1001"), 1));
  EXPECT_TRUE(ExprMgr_is_ge_to_number(em, num(3), -2));
}

}  // namespace
