// An assumed constant whose asserted definition top-level propagation took
// out of the formulas gets that definition back, normalized as the asserted
// formula would have been.
#include <gtest/gtest.h>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace {

// p <-> (0x12345677 * ite(c, 7, 11) = y) over 32 bits, asserted, then p
// assumed; returns the number of engine variables after the check.
int32_t engine_vars_after_assuming(bool propagation, int expected_answer) {
  brox::Configuration config;
  config.preprocessor.toplevel_propagation = propagation;
  brox::Environment env(config, false);
  brox::TermManager* tm = env.get_term_manager();
  const brox::DataType* bv32 = tm->get_bv_type(32);
  auto var = [tm](const char* n, const brox::DataType* s) {
    return tm->make_constant(tm->make_symbol(n, s));
  };
  const brox::Term_* c = var("c", tm->bool_type);
  const brox::Term_* p = var("p", tm->bool_type);
  const brox::Term_* y = var("y", bv32);
  const brox::Term_* choice =
      tm->make_term_ite(c, tm->make_bv_number(7, 32), tm->make_bv_number(11, 32));
  const brox::Term_* product = tm->make_bv_mul(tm->make_bv_number(0x12345677, 32), choice);
  env.assert_formula(tm->make_iff(p, tm->make_equal(product, y)));
  EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(p)}), expected_answer);
  return env.get_dpll()->next_var();
}

TEST(SubstitutedAssumption, RestoredDefinitionIsNormalizedAsAsserted) {
  // The product of a constant and an if-then-else of constants is an
  // if-then-else of two constants once normalized; bit-blasted as it is,
  // it is a multiplier of hundreds of gates.
  const int32_t asserted = engine_vars_after_assuming(false, 1);
  EXPECT_EQ(engine_vars_after_assuming(true, 1), asserted);
}

}  // namespace
