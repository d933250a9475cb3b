/*
 * Drives the lazy bit-vector solver for floating-point literals by hand, with no SAT solver around
 * it. The fixture holds two single-precision variables and an engine; the tests tell it atoms,
 * open decision levels and assume literals, then ask for a verdict, a conflict or a model. An atom
 * is told before a literal of it is assumed, and a variable has a value only once a complete check
 * has succeeded.
 */
#include <gtest/gtest.h>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/fp/FpBvLazySolver.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::IEEEFloat;
using brox::Term_;
using brox::TheoryLit;
using brox::fp::FpBvLazySolver;

struct FpBvLazySolverTest : ::testing::Test {
  brox::Configuration cfg;
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  const brox::DataType* f32 = tm.get_fp_type(8, 23);
  const Term_* x = var("x");
  const Term_* y = var("y");
  FpBvLazySolver engine{&cfg.theory.fp, &tm};

  // The simplifier is built on the manager's address and the manager points back at it, so the
  // link is closed here, once both exist.
  FpBvLazySolverTest() { tm.simplifier = &simpl; }
  const Term_* var(const char* name) { return tm.make_constant(tm.make_symbol(name, f32)); }
  IEEEFloat value(const Term_* t) {
    const Term_* v = engine.get_model_value(t);
    EXPECT_NE(v, nullptr);
    return IEEEFloat::from_bits(tm.number_values.find(v->get_symbol())->second, {8, 23});
  }
};

// x < y and y < x: approximate checks never reach the bits, a complete one
// refutes both literals; dropping one leaves a model the atoms hold in.
TEST_F(FpBvLazySolverTest, ConflictsAndModels) {
  const Term_* lt = tm.make_fp_lt(x, y);
  const Term_* gt = tm.make_fp_lt(y, x);
  EXPECT_TRUE(engine.tell_atom(lt).owned);
  EXPECT_TRUE(engine.tell_atom(gt).owned);
  // Each literal gets its own level, so that y < x can be undone later while x < y stays assumed.
  engine.new_decision_level();
  engine.assume(TheoryLit(lt));
  engine.new_decision_level();
  engine.assume(TheoryLit(gt));
  EXPECT_TRUE(engine.check(true));
  EXPECT_FALSE(engine.check(false));
  std::vector<TheoryLit> conflict;
  engine.get_conflict(conflict);
  ASSERT_EQ(conflict.size(), 2u);
  EXPECT_TRUE((conflict[0] == TheoryLit(lt) && conflict[1] == TheoryLit(gt)) ||
              (conflict[0] == TheoryLit(gt) && conflict[1] == TheoryLit(lt)));
  // Level 1 keeps x < y and drops y < x; the negation assumed next agrees with what is left.
  engine.cancel_until(1);
  engine.assume(TheoryLit(gt, true));
  ASSERT_TRUE(engine.check(false));
  EXPECT_TRUE(value(x) < value(y));
  const auto stats = engine.get_stats();
  ASSERT_FALSE(stats.empty());
  // Three checks have run, but the approximate one is not counted, which leaves 2.
  EXPECT_EQ(stats[0], (std::pair<std::string, std::string>{"fpbv calls", "2"}));
  for (size_t i = 1; i < stats.size(); ++i) EXPECT_EQ(stats[i].first.rfind("fpbv ", 0), 0u);
}

TEST_F(FpBvLazySolverTest, AtomsRetractedBeforeACheckAreNeverEncoded) {
  const Term_* nan = tm.make_fp_isnan(x);
  const Term_* zero = tm.make_fp_iszero(y);
  engine.tell_atom(nan);
  engine.push_backtrack_point();
  engine.tell_atom(zero);
  engine.retract_atom(zero);
  engine.pop_backtrack_point();
  EXPECT_TRUE(engine.has_atom(nan));
  EXPECT_FALSE(engine.has_atom(zero));
  // A numeral is its own value even though nothing has been checked, while y has none.
  const Term_* one = tm.make_fp_bits_number(brox::QNumber(0x3f800000), 8, 23);
  EXPECT_EQ(engine.get_model_value(one), one);
  EXPECT_EQ(engine.get_model_value(y), nullptr);
}

TEST_F(FpBvLazySolverTest, RefusesTheBitVectorCombination) {
  struct NoBroker : brox::FpBvCombination {
    void tell_term(const Term_*) override {}
    void retract_term(const Term_*) override {}
    void get_bits(const Term_*, std::vector<brox::bv::BvLit>&) override {}
    void push_backtrack_point() override {}
    void pop_backtrack_point() override {}
  } broker;
  // This stays outside the try block: the refusal is expected from the first atom told, not from
  // the setter.
  engine.set_fp_bv_combination(&broker);
  try {
    engine.tell_atom(tm.make_fp_isnan(x));
    FAIL() << "accepted a combination";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "Lazy FPBV solver doesn't support FP<->BV combination");
  }
}

}  // namespace
