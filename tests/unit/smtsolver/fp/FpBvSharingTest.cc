/*
 * Runs whole formulas through an environment to test terms that belong to both the floating-point
 * and the bit-vector side. Each table row builds a formula over a float x and a 32-bit vector b.
 * The loop asserts it in a fresh environment, compares the verdict and, if satisfiable, compares
 * the models of x and b.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;

// Floats and bit vectors joined by the IEEE pattern and by conversions:
// each case has a verdict known by construction, and a model must give the
// shared terms the same value on both sides.
struct Case {
  const char* what;
  std::function<const Term_*(brox::TermManager&, const Term_* x, const Term_* b)> formula;
  // The expected result of check(): 1 for satisfiable, 0 for unsatisfiable.
  int verdict;
};

TEST(FpBvSharing, SolvesThroughSharedBits) {
  const Case cases[] = {
      {"the pattern of 1.0",
       [](brox::TermManager& m, const Term_* x, const Term_* b) {
         return m.make_and(m.make_equal(b, m.make_fp_as_ieeebv(x)),
                           m.make_equal(b, m.make_bv_number(QNumber(0x3f800000), 32)));
       },
       1},
      {"a clear sign bit on a negative float",
       [](brox::TermManager& m, const Term_* x, const Term_* b) {
         // Below 0x80000000 unsigned means that the top bit is 0, while a negative float has it
         // set. With NaN ruled out, x has exactly one pattern, so the two demands collide.
         return m.make_and(
             m.make_equal(b, m.make_fp_as_ieeebv(x)),
             m.make_and(m.make_bv_ult(b, m.make_bv_number(QNumber(0x80000000), 32)),
                        m.make_and(m.make_fp_isneg(x), m.make_not(m.make_fp_isnan(x)))));
       },
       0},
      {"a float read from a bit vector",
       [](brox::TermManager& m, const Term_* x, const Term_* b) {
         // Only 0x7f800000 and 0xff800000 read as infinities, so b must be one of them and x the
         // matching float.
         return m.make_and(m.make_equal(x, m.make_fp_from_ieeebv(8, 23, b)), m.make_fp_isinf(x));
       },
       1},
      {"a conversion above its operand",
       [](brox::TermManager& m, const Term_* x, const Term_*) {
         // With x strictly between -2 and 2, rounding upward gives at most 2: 1.5 becomes 2, and 2
         // < 2 is false.
         const Term_* two = m.make_fp_bits_number(QNumber(0x40000000), 8, 23);
         const Term_* minus_two = m.make_fp_bits_number(QNumber(0xc0000000), 8, 23);
         return m.make_and(m.make_and(m.make_fp_lt(minus_two, x), m.make_fp_lt(x, two)),
                           m.make_bv_slt(m.make_bv_number(QNumber(2), 32),
                                         m.make_fp_to_bv(32, m.make_fprounding_plus_inf(), x)));
       },
       0},
  };
  for (const Case& c : cases) {
    // A new environment per row keeps assertions and declarations of one case out of the next.
    brox::Configuration cfg;
    cfg.model_generation = true;
    brox::Environment env(cfg, false);
    brox::TermManager& m = *env.get_term_manager();
    const Term_* x = m.make_constant(env.declare_function("x", m.get_fp_type(8, 23)));
    const Term_* b = m.make_constant(env.declare_function("b", m.get_bv_type(32)));
    env.assert_formula(c.formula(m, x, b));
    ASSERT_EQ(env.check(), c.verdict) << c.what;
    if (c.verdict != 1) continue;
    const Term_* xv = env.get_model_value(x);
    const Term_* bv = env.get_model_value(b);
    ASSERT_NE(xv, nullptr) << c.what;
    ASSERT_NE(bv, nullptr) << c.what;
    // A float value is stored under its IEEE pattern as a number, so it can be compared directly
    // with the number of the bit vector. The satisfiable rows exclude NaN, whose pattern would not
    // be unique.
    EXPECT_EQ(m.number_values.find(xv->get_symbol())->second,
              m.number_values.find(bv->get_symbol())->second)
        << c.what;
  }
}

}  // namespace
