// IC3 with implicit abstraction and incremental linearization on small
// non-linear and transcendental systems whose verdicts are known by
// construction: every polynomial invariant (mapped back to the caller's
// terms) and every trace is checked by the witness checker on the concrete
// model. Linear systems give IC3-ABS's verdicts; a term neither abstraction
// handles is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ic3smt/abstraction/IC3SmtAbsAxioms.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class LinIC3 : public ::testing::Test {
 protected:
  LinIC3() : solver(config, false), tm(solver.get_term_manager()) {
    x = var("x", tm->rat_type);
    xn = var("x'", tm->rat_type);
    y = var("y", tm->rat_type);
    yn = var("y'", tm->rat_type);
    z = var("z", tm->rat_type);
    zn = var("z'", tm->rat_type);
    i = var("i", tm->int_type);
    in = var("i'", tm->int_type);
  }

  const Term_* var(const std::string& name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* num(const QNumber& q) { return tm->make_number(q); }
  const Term_* leq(const Term_* a, const Term_* b) { return tm->make_leq(a, b); }
  const Term_* eq(const Term_* a, const Term_* b) { return tm->make_equal(a, b); }
  const Term_* times(const Term_* a, const Term_* b) { return tm->make_times(a, b); }
  const Term_* conj(const Term_* a, const Term_* b) { return tm->make_and(a, b); }

  void load(std::initializer_list<std::pair<const Term_*, const Term_*>> vars, const Term_* init,
            const Term_* trans, const Term_* prop) {
    TransitionSystem ts(tm);
    for (const auto& [c, n] : vars) ts.add_state_var(c, n);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, Property::INVARIANT);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    om = std::make_unique<OptionsManager>();
    om->update_options(mm->get_features());
    prover = std::make_unique<IC3SmtAbsAxioms>(&logger, mm.get(), om.get());
  }

  // The verdict, its witness checked on the concrete model.
  lbool checked() {
    const lbool v = prover->prove(0);
    WitnessChecker wc(mm.get(), IC3SolverFactory::get(om.get()));
    if (v == l_True) {
      CubeList inv;
      EXPECT_TRUE(prover->get_final_invariant(inv));
      EXPECT_TRUE(wc.check_safe(0, inv)) << "invariant";
    } else if (v == l_False) {
      CubeList trace;
      EXPECT_EQ(prover->get_counterexample_trace(trace), -1);
      EXPECT_TRUE(wc.check_unsafe(0, trace)) << "trace";
    }
    return v;
  }

  const Symbol* mm_cos() {
    return tm->make_symbol("cos", tm->get_function_type({tm->rat_type}, tm->rat_type));
  }

  std::string stat(const std::string& name) {
    for (const auto& [n, v] : prover->get_stats()) {
      if (n == name) return v;
    }
    return "";
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  Logger logger;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<OptionsManager> om;
  std::unique_ptr<IC3SmtAbsAxioms> prover;
  const Term_ *x, *xn, *y, *yn, *z, *zn, *i, *in;
};

TEST_F(LinIC3, SquaringStaysInTheUnitHalf) {
  // x' = x·x from [0, 1/2] keeps x <= 1/2; from 2 it passes 16.
  const Term_* half = num(QNumber(1, 2));
  load({{x, xn}}, conj(leq(num(0), x), leq(x, half)), eq(xn, times(x, x)), leq(x, half));
  EXPECT_EQ(checked(), l_True);
  load({{x, xn}}, eq(x, num(2)), eq(xn, times(x, x)), leq(x, num(16)));
  EXPECT_EQ(checked(), l_False);
}

TEST_F(LinIC3, BoundedFactorTimesACounter) {
  // z' = b'·y' with y counting up from 0 and 0 <= b' <= top: z <= y holds
  // for top 1 and fails for top 2.
  for (int top : {1, 2}) {
    const Term_* step = conj(eq(yn, tm->make_plus(y, num(1))),
                             conj(conj(leq(num(0), xn), leq(xn, num(top))), eq(zn, times(xn, yn))));
    load({{x, xn}, {y, yn}, {z, zn}}, conj(eq(y, num(0)), eq(z, num(0))), step, leq(z, y));
    EXPECT_EQ(checked(), top == 1 ? l_True : l_False) << top;
  }
}

TEST_F(LinIC3, DivisionByAVariable) {
  // x' = x / y with y = 2 from x = 8: positive for ever, below 1 at step 4.
  const Term_* step = conj(eq(xn, tm->make_divide(x, y)), eq(yn, y));
  const Term_* init = conj(eq(x, num(8)), eq(y, num(2)));
  load({{x, xn}, {y, yn}}, init, step, tm->make_not(leq(x, num(0))));
  EXPECT_EQ(checked(), l_True);
  load({{x, xn}, {y, yn}}, init, step, leq(num(1), x));
  EXPECT_EQ(checked(), l_False);
}

TEST_F(LinIC3, IntegerProducts) {
  // i' = i·i from 2 grows past 100 (violated); i·i >= 0 always (holds).
  load({{i, in}}, eq(i, num(2)), eq(in, times(i, i)), leq(i, num(100)));
  EXPECT_EQ(checked(), l_False);
  load({{i, in}}, eq(i, num(-3)), eq(in, tm->make_plus(i, num(1))), leq(num(0), times(i, i)));
  EXPECT_EQ(checked(), l_True);
}

TEST_F(LinIC3, LinearModelIsImplicitAbstractionOverTheCopy) {
  load({{x, xn}}, eq(x, num(0)), eq(xn, tm->make_plus(x, num(2))), leq(x, num(7)));
  EXPECT_EQ(checked(), l_False);
  EXPECT_EQ(stat("num_lin_refinements"), "1");
  const StatList stats = prover->get_stats();
  size_t at = stats.size();
  for (size_t k = 0; k < stats.size(); ++k) {
    if (stats[k].first == "refinement_time") at = k;
  }
  ASSERT_LT(at + 2, stats.size());
  EXPECT_EQ(stats[at + 1].first, "num_lin_refinements");
  EXPECT_EQ(stats[at + 2].first, "lin_refinement_time");
  load({{x, xn}}, eq(x, num(0)), eq(xn, tm->make_plus(x, num(2))), tm->make_not(eq(x, num(3))));
  EXPECT_EQ(checked(), l_True);
}

TEST_F(LinIC3, ExponentialsAndSinesAlongACounter) {
  // x counts 0, 1, ..., 4 and back to 0. exp(x) > 0, exp(x) >= x + 1,
  // sin(x) <= 1 and cos(x) >= -1 hold; exp(x) <= 4 fails at x = 2 and
  // sin(x) <= 1/2 at x = 1. A violation found by the universal bounds
  // comes without a trace.
  const Term_* count = eq(xn, tm->make_term_ite(leq(num(4), x), num(0), tm->make_plus(x, num(1))));
  const Term_* cos_x = tm->make_term(mm_cos(), {x});
  const struct {
    const Term_* prop;
    lbool verdict;
  } cases[] = {
      {tm->make_not(leq(tm->make_exp(x), num(0))), l_True},
      {leq(tm->make_plus(x, num(1)), tm->make_exp(x)), l_True},
      {leq(tm->make_sin(x), num(1)), l_True},
      {leq(num(-1), cos_x), l_True},
      {leq(tm->make_exp(x), num(4)), l_False},
      {leq(tm->make_sin(x), num(QNumber(1, 2))), l_False},
  };
  for (const auto& c : cases) {
    load({{x, xn}}, eq(x, num(0)), count, c.prop);
    EXPECT_EQ(prover->prove(0), c.verdict);
    if (c.verdict == l_False) {
      CubeList trace;
      EXPECT_EQ(prover->get_counterexample_trace(trace), -2);
    }
  }
}

TEST_F(LinIC3, ReducedAssignmentsStillGiveRealTraces) {
  // Refining only the products of the reduced assignment leaves the others
  // unchecked: a trace is taken only from a model with the true products.
  const Term_* half = num(QNumber(1, 2));
  const struct {
    const Term_* init;
    const Term_* prop;
    lbool verdict;
  } cases[] = {
      {conj(leq(num(0), x), leq(x, half)), leq(x, half), l_True},
      {eq(x, num(2)), leq(x, num(16)), l_False},
      {eq(x, num(3)), leq(x, num(80)), l_False},
  };
  for (const auto& c : cases) {
    load({{x, xn}, {y, yn}}, c.init, conj(eq(xn, times(x, x)), eq(yn, times(x, y))), c.prop);
    om->linearization.refine_reduced_assignment = true;
    EXPECT_EQ(checked(), c.verdict);
  }
}

TEST_F(LinIC3, UnhandledFunctionsAreAnError) {
  const Symbol* f = tm->make_symbol("f", tm->get_function_type({tm->rat_type}, tm->rat_type));
  load({{x, xn}}, eq(x, num(1)), eq(xn, times(x, tm->make_term(f, {x}))), leq(x, num(5)));
  try {
    prover->prove(0);
    ADD_FAILURE() << "an uninterpreted real function was linearized";
  } catch (const Prover::error& e) {
    EXPECT_EQ(e.code(), -1);
    EXPECT_STREQ(e.what(), "Linearization abstraction failure: unsupported term (f x)");
  }
}

}  // namespace
}  // namespace brox::ic3
