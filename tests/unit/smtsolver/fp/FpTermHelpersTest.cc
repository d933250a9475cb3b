/*
 * Tests the free functions that sort terms for the floating-point solver and that evaluate a term
 * under an assignment of floats. The fixture supplies variables of float, bit-vector and rounding
 * sort; tables then pair terms with the expected flags or value. Evaluation takes a map from terms
 * to floats, plus an optional map for symbolic rounding modes, and yields a numeral, a truth
 * constant or null. Results are compared by pointer, which relies on the manager returning the
 * same term for the same number.
 */
#include <gtest/gtest.h>

#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DataType;
using brox::IEEEFloat;
using brox::QNumber;
using brox::Term_;
using brox::TermManager;
namespace fp = brox::fp;

// The manager comes first because every later member is built from it; members are initialized in
// the order in which they are declared.
struct FpTermHelpersTest : ::testing::Test {
  TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  const DataType* f32 = tm.get_fp_type(8, 23);
  const DataType* bv32 = tm.get_bv_type(32);
  const DataType* rm_sort = tm.get_fprounding_type();
  const Term_* x = var("x", f32);
  const Term_* y = var("y", f32);
  const Term_* r = var("r", rm_sort);
  const Term_* v = var("v", bv32);
  const Term_* rne = tm.make_fprounding_even();
  const Term_* rtz = tm.make_fprounding_zero();

  FpTermHelpersTest() { tm.simplifier = &simpl; }
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // An application of an uninterpreted function: float-sorted, yet not something the float theory
  // can compute.
  const Term_* f_of_x() {
    return tm.make_uninterpreted_function(tm.make_symbol("f", tm.get_function_type({f32}, f32)),
                                          {x});
  }
  // The single-precision value num/den, which the cases choose exact.
  static IEEEFloat single(int64_t num, int64_t den = 1) {
    // Exact as long as den is a power of two and num fits the significand: single(3, 2) is 1.5 and
    // single(1, 1 << 24) is 2^-24. Other fractions would be rounded to nearest even.
    return IEEEFloat::from_number(QNumber(num, den), {8, 23}, IEEEFloat::ROUND_NEAREST_EVEN);
  }
};

TEST_F(FpTermHelpersTest, Classifiers) {
  const Term_* fx = f_of_x();
  const Term_* ite = tm.make_term_ite(tm.make_fp_lt(x, y), x, y);
  struct Case {
    const char* what;
    const Term_* t;
    // The four flags are independent answers, not a partition: the equality of x with f(x) is both
    // alien and handled, and a bit-vector variable is both alien and terminal.
    bool alien, terminal, concrete, handle;
  };
  // The close pairs matter most here. A rounding constant is concrete but a rounding variable is
  // not, and a float numeral is not concrete either, since that flag concerns rounding modes only.
  // A conversion from a signed integer is terminal although it has children, while reading an IEEE
  // pattern is not. An equality is judged by its operands: between floats or rounding modes it is
  // handled, between bit vectors it is alien.
  const Case cases[] = {
      {"fp variable", x, false, true, false, false},
      {"rounding variable", r, false, true, false, false},
      {"rounding constant", rne, false, true, true, false},
      {"fp numeral", tm.make_fp_plus_inf(8, 23), false, true, false, false},
      {"bv variable", v, true, true, false, false},
      {"fp.add", tm.make_fp_add(r, x, y), false, false, false, false},
      {"fp.lt", tm.make_fp_lt(x, y), false, false, false, true},
      {"fp.isNegative", tm.make_fp_isneg(x), false, false, false, true},
      {"fp.isSubnormal", tm.make_fp_issubnormal(x), false, false, false, true},
      {"fp = fp", tm.make_equal(x, y), false, false, false, true},
      {"rm = rm", tm.make_equal(r, rtz), false, false, false, true},
      {"bv = bv", tm.make_equal(v, tm.make_bv_number(3, 32)), true, false, false, false},
      {"fp = uf application", tm.make_equal(x, fx), true, false, false, true},
      {"uf application", fx, true, true, false, false},
      {"ite", ite, false, true, false, false},
      {"to_sbv", tm.make_fp_to_bv(8, rtz, x), true, false, false, false},
      {"to_ieee_bv", tm.make_fp_as_ieeebv(x), true, false, false, false},
      {"from_ieee_bv", tm.make_fp_from_ieeebv(8, 23, v), false, false, false, false},
      {"from_sbv", tm.make_fp_from_sbv(8, 23, rne, v), false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fp::is_alien(&tm, c.t), c.alien);
    EXPECT_EQ(fp::is_terminal(&tm, c.t), c.terminal);
    EXPECT_EQ(fp::is_concrete_rounding(&tm, c.t), c.concrete);
    EXPECT_EQ(fp::should_handle(&tm, c.t), c.handle);
  }
}

TEST_F(FpTermHelpersTest, EvaluateWithModel) {
  fp::FpAssignment both;
  // x = 1.5 and y = 0.25, so their sum 1.75 is exact in every rounding mode.
  both[x] = single(3, 2);
  both[y] = single(1, 4);
  fp::FpAssignment infinite;
  // The pattern with all exponent bits set and a zero fraction, that is +oo, given to a variable
  // rather than written as a numeral.
  infinite[x] = IEEEFloat::from_bits(QNumber(0x7f800000), {8, 23});
  infinite[y] = single(1, 4);
  fp::FpAssignment x_only;
  x_only[x] = single(3, 2);
  // 1 + 2^-24 is a tie between 1 and the next float up: the mode decides.
  fp::FpAssignment tie;
  tie[x] = single(1);
  tie[y] = single(1, 1 << 24);
  const Term_* rtp = tm.make_fprounding_plus_inf();
  const Term_* sum = tm.make_fp_add(rne, x, y);
  const Term_* pinf = tm.make_fp_plus_inf(8, 23);
  const Term_* minf = tm.make_fp_minus_inf(8, 23);
  struct Case {
    const char* what;
    // Held by reference, so the assignments above must outlive the table.
    const fp::FpAssignment& assignment;
    const Term_* t;
    const char* bits;  // expected pattern, null for no value
  };
  // Rows fall into three groups: sums that need a value for every leaf and a known rounding mode,
  // predicates that yield a truth constant, and infinities. The infinities appear both as numerals
  // and as the assigned value of x, because the two reach the evaluator by different routes.
  const Case cases[] = {
      {"rounded sum", both, sum, "1071644672"},  // 1.75f = 0x3fe00000
      {"one leaf missing", x_only, sum, nullptr},
      {"rounding variable", both, tm.make_fp_add(r, x, y), nullptr},
      {"tie to even", tie, tm.make_fp_add(rne, x, y), "1065353216"},  // 1.0f
      {"tie upward", tie, tm.make_fp_add(rtp, x, y), "1065353217"},   // 1.0f + ulp
      {"predicate", both, tm.make_fp_lt(y, x), "true"},
      {"uf leaf without value", both, f_of_x(), nullptr},
      {"the constant true", both, tm.true_term, "true"},
      {"the constant false", both, tm.false_term, "false"},
      {"below +oo", both, tm.make_fp_lt(x, pinf), "true"},
      {"-oo below", both, tm.make_fp_lt(minf, x), "true"},
      {"not at most -oo", both, tm.make_fp_le(x, minf), "false"},
      {"+oo at most +oo", both, tm.make_fp_le(pinf, pinf), "true"},
      {"equal to +oo", both, tm.make_fp_equal(x, pinf), "false"},
      {"assigned +oo above", infinite, tm.make_fp_lt(y, x), "true"},
      {"assigned +oo not below", infinite, tm.make_fp_le(x, y), "false"},
      {"assigned +oo is +oo", infinite, tm.make_fp_equal(x, pinf), "true"},
      {"assigned +oo infinite", infinite, tm.make_fp_isinf(x), "true"},
      {"assigned +oo as = ", infinite, tm.make_equal(x, pinf), "true"},
      {"= with +oo", both, tm.make_equal(x, pinf), "false"},
      {"sum overflows to +oo", both, tm.make_fp_equal(tm.make_fp_add(rne, pinf, x), pinf), "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Term_* value = fp::evaluate_with_model(&tm, c.assignment, c.t);
    // The string picks the kind of expectation: null for no value, true or false for a truth
    // constant, anything else a decimal IEEE pattern.
    if (c.bits == nullptr) {
      EXPECT_EQ(value, nullptr);
    } else if (std::string(c.bits) == "true") {
      EXPECT_EQ(value, tm.true_term);
    } else if (std::string(c.bits) == "false") {
      EXPECT_EQ(value, tm.false_term);
    } else {
      EXPECT_EQ(value, tm.make_fp_bits_number(QNumber().from_str(c.bits), 8, 23));
    }
  }
  // After all these evaluations the manager's simplification switch must be off.
  EXPECT_FALSE(tm.simplify_enabled);
}

// A symbolic rounding mode takes the constant it is given.
TEST_F(FpTermHelpersTest, EvaluateWithFixedRoundingModes) {
  fp::FpAssignment tie;
  tie[x] = single(1);
  tie[y] = single(1, 1 << 24);
  brox::hsh::HashMap<const Term_*, const Term_*> up;
  up[r] = tm.make_fprounding_plus_inf();
  // Upward, 1 + 2^-24 becomes the next float after 1, whose pattern is 1065353216 + 1. Without the
  // map the same term has no value, since nothing fixes r.
  EXPECT_EQ(fp::evaluate_with_model(&tm, tie, tm.make_fp_add(r, x, y), &up),
            tm.make_fp_bits_number(QNumber(1065353217), 8, 23));
  EXPECT_EQ(fp::evaluate_with_model(&tm, tie, tm.make_fp_add(r, x, y)), nullptr);
}

TEST_F(FpTermHelpersTest, AssignedTermIsNotLookedInto) {
  const Term_* sum = tm.make_fp_add(rne, x, y);
  fp::FpAssignment only_sum;
  // Neither x nor y is assigned, so -2 can only come from looking up the sum itself before its
  // children.
  only_sum[sum] = single(-2);
  EXPECT_EQ(fp::evaluate_with_model(&tm, only_sum, sum),
            tm.make_fp_bits_number(single(-2).get_bits(), 8, 23));
}

}  // namespace
