/*
 * Runs one encoder at a time on a term built by hand and compares the constraints it emits, in
 * order, with expected ones from the same term manager. A shared helper collects them and reports
 * whether the term may be eliminated. Symbols an encoder introduces are looked up by name, so a
 * lookup has to follow the run that creates the symbol.
 */
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/preprocessing/BvFpEncoders.h"
#include "solver_fixture.h"

namespace {

using brox::ConstraintEncoder;
using brox::SymbolTag;
using brox::Term_;
using brox::TermList;

struct BvFpEncoderTest : SolverFixture {
  BvFpEncoderTest() {
    read(
        "(declare-fun x () Int)(declare-fun v3 () (_ BitVec 3))(declare-fun v8 () (_ BitVec 8))"
        "(declare-fun y8 () (_ BitVec 8))(declare-fun z8 () (_ BitVec 8))"
        "(declare-fun p () (_ FloatingPoint 5 11))(declare-fun q () (_ FloatingPoint 5 11))");
  }
  // The constraint list is new for each run, while the set of added constants is kept across the
  // runs of a test.
  TermList run(ConstraintEncoder::enc_fun& enc, const Term_* t, bool& eliminable) {
    TermList constraints;
    eliminable = enc(&tm, t, constraints, added);
    return constraints;
  }
  ConstraintEncoder::TermSet added;
};

TEST_F(BvFpEncoderTest, IntegerConversions) {
  bool eliminable = false;
  brox::IntToBvEncoder to_bv;
  const Term_* t = tm.make_int_to_bv(4, con("x"));
  const TermList c = run(to_bv, t, eliminable);
  EXPECT_TRUE(eliminable);
  // 0 <= y, two clauses per bit for the sums of t and -t, two guarded
  // equations.
  ASSERT_EQ(c.size(), 1u + 8u + 8u + 2u);
  // For 4 bits the count is 1 + 2*4 + 2*4 + 2 = 19. The name of y ends in the id of t, which ties
  // the constant to this term.
  const Term_* y = tm.make_constant(
      tm.signature->get_symbol((".int2bv_y_" + std::to_string(t->get_id())).c_str()));
  EXPECT_EQ(c[0], tm.make_leq(tm.make_number(0), y));
  EXPECT_TRUE(added.contains(y));

  brox::IntFromBvEncoder unsigned_(SymbolTag::INT_FROM_UBV);
  const Term_* u = tm.make_int_from_ubv(con("v3"));
  const TermList cu = run(unsigned_, u, eliminable);
  ASSERT_EQ(cu.size(), 6u + 3u);
  // Three unsigned bits reach 2^3 - 1 = 7; the two range bounds come last.
  EXPECT_EQ(cu[7], tm.make_leq(tm.make_number(0), u));
  EXPECT_EQ(cu[8], tm.make_leq(u, tm.make_number(7)));

  brox::IntFromBvEncoder signed_(SymbolTag::INT_FROM_SBV);
  const Term_* s = tm.make_int_from_sbv(con("v8"));
  const TermList cs = run(signed_, s, eliminable);
  ASSERT_GE(cs.size(), 2u);
  EXPECT_EQ(cs[cs.size() - 2], tm.make_leq(tm.make_number(-128), s));
  EXPECT_EQ(cs.back(), tm.make_leq(s, tm.make_number(127)));
}

TEST_F(BvFpEncoderTest, DivisionByZeroIsOneFunctionPerOperatorAndWidth) {
  // Starts as true so that the false expected below must come from the encoder. A divisor fixed at
  // 2 is not zero, so that division needs no constraint.
  bool eliminable = true;
  brox::BvDivEncoder udiv(SymbolTag::BV_UDIV);
  EXPECT_TRUE(run(udiv, tm.make_bv_udiv(con("v8"), tm.make_bv_number(2, 8)), eliminable).empty());
  EXPECT_FALSE(eliminable);

  const Term_* t = tm.make_bv_udiv(con("v8"), con("y8"));
  const TermList c = run(udiv, t, eliminable);
  EXPECT_FALSE(eliminable);
  const brox::Symbol* f = tm.signature->get_symbol(".uf.SymbolTag::BV_UDIV.8");
  ASSERT_NE(f, nullptr);
  const Term_* zero = tm.make_equal(con("y8"), tm.make_bv_number(0, 8));
  EXPECT_EQ(
      c, (TermList{tm.make_or(tm.make_not(zero),
                              tm.make_equal(t, tm.make_uninterpreted_function(f, {con("v8")})))}));
  // Another divisor: the same function.
  const Term_* t2 = tm.make_bv_udiv(con("v8"), con("z8"));
  const Term_* zero2 = tm.make_equal(con("z8"), tm.make_bv_number(0, 8));
  // Both divisions apply f to the dividend v8 alone, so when y8 and z8 are both zero the two
  // quotients are forced to be equal.
  EXPECT_EQ(
      run(udiv, t2, eliminable),
      (TermList{tm.make_or(tm.make_not(zero2),
                           tm.make_equal(t2, tm.make_uninterpreted_function(f, {con("v8")})))}));
  // The remainder has a function of its own.
  brox::BvDivEncoder urem(SymbolTag::BV_UREM);
  run(urem, tm.make_bv_urem(con("v8"), con("y8")), eliminable);
  EXPECT_NE(tm.signature->get_symbol(".uf.SymbolTag::BV_UREM.8"), nullptr);
}

// Of two different terms fp.min and fp.max take, when both are zeros and
// differ, an unspecified zero: one function per operator and format.
TEST_F(BvFpEncoderTest, MinAndMaxOfTwoZerosAreAnUnspecifiedZero) {
  bool eliminable = false;
  brox::FpMinMaxEncoder min(SymbolTag::FP_MIN);
  // With the same term twice the result is that term, whichever zero it is, so nothing is left
  // open.
  EXPECT_TRUE(run(min, tm.make_fp_min(con("p"), con("p")), eliminable).empty());
  EXPECT_FALSE(eliminable);

  const Term_* t = tm.make_fp_min(con("p"), con("q"));
  const TermList c = run(min, t, eliminable);
  EXPECT_TRUE(eliminable);
  // The sort has 11 significand bits counting the hidden one; the name counts the 10 stored ones.
  const brox::Symbol* f = tm.signature->get_symbol(".uf.SymbolTag::FP_MIN.5_10");
  ASSERT_NE(f, nullptr);
  const Term_* u = tm.make_uninterpreted_function(f, {con("p"), con("q")});
  const Term_* zeros =
      tm.make_and(tm.make_not(tm.make_equal(con("p"), con("q"))),
                  tm.make_and(tm.make_fp_iszero(con("p")), tm.make_fp_iszero(con("q"))));
  // t is tied to u just for two differing zeros, while u is required to be a zero unconditionally.
  EXPECT_EQ(c,
            (TermList{tm.make_or(tm.make_not(zeros), tm.make_equal(t, u)), tm.make_fp_iszero(u)}));
  // The other argument order: the same function.
  const TermList c2 = run(min, tm.make_fp_min(con("q"), con("p")), eliminable);
  ASSERT_EQ(c2.size(), 2u);
  // The arguments keep the order of the term, so min(q, p) may pick another zero than min(p, q).
  EXPECT_EQ(c2[1], tm.make_fp_iszero(tm.make_uninterpreted_function(f, {con("q"), con("p")})));
  brox::FpMinMaxEncoder max(SymbolTag::FP_MAX);
  run(max, tm.make_fp_max(con("p"), con("q")), eliminable);
  EXPECT_NE(tm.signature->get_symbol(".uf.SymbolTag::FP_MAX.5_10"), nullptr);
}

}  // namespace
