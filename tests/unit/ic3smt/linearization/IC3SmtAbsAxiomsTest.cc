// IC3 with implicit abstraction and incremental linearization on small
// non-linear and transcendental systems whose verdicts are known by
// construction: every polynomial invariant (mapped back to the caller's
// terms) and every trace is checked by the witness checker on the concrete
// model. Linear systems give IC3-ABS's verdicts; a term neither abstraction
// handles is refused.
#include <gtest/gtest.h>

#include <cmath>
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
#include "tests/unit/ic3smt/ArithSystems.h"
#include "tests/unit/ic3smt/FlatProve.h"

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
            const Term_* trans, const Term_* prop, Property::kind kind = Property::INVARIANT) {
    TransitionSystem ts(tm);
    for (const auto& [c, n] : vars) ts.add_state_var(c, n);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, kind);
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

  // The value a trace step gives a numeric variable (NaN when none).
  double value_of(const Cube& step, const Term_* v) {
    for (TheoryLit l : step) {
      const Term_* a = l.atom();
      if (l.negative() || a->get_symbol() != tm->rat_equal_symbol) continue;
      for (int side : {0, 1}) {
        if (a->get_child(side) != v) continue;
        const auto it = tm->number_values.find(a->get_child(1 - side)->get_symbol());
        if (it != tm->number_values.end()) return it->second.to_mpq().get_d();
      }
    }
    return std::nan("");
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
  // sin(x) <= 1/2 at x = 1. A violation found through the universal bounds
  // of the functions has a trace of the variables: it counts from 0 and its
  // last value breaks the property (evaluated in double precision, far from
  // the bounds).
  const Term_* count = eq(xn, tm->make_term_ite(leq(num(4), x), num(0), tm->make_plus(x, num(1))));
  const Term_* cos_x = tm->make_term(mm_cos(), {x});
  const struct {
    const Term_* prop;
    lbool verdict;
    bool (*holds)(double);
  } cases[] = {
      {tm->make_not(leq(tm->make_exp(x), num(0))), l_True, nullptr},
      {leq(tm->make_plus(x, num(1)), tm->make_exp(x)), l_True, nullptr},
      {leq(tm->make_sin(x), num(1)), l_True, nullptr},
      {leq(num(-1), cos_x), l_True, nullptr},
      {leq(tm->make_exp(x), num(4)), l_False, [](double v) { return std::exp(v) <= 4; }},
      {leq(tm->make_sin(x), num(QNumber(1, 2))), l_False,
       [](double v) { return std::sin(v) <= 0.5; }},
  };
  for (const auto& c : cases) {
    load({{x, xn}}, eq(x, num(0)), count, c.prop);
    ASSERT_EQ(prover->prove(0), c.verdict);
    if (c.verdict != l_False) continue;
    CubeList trace;
    ASSERT_EQ(prover->get_counterexample_trace(trace), -1);
    ASSERT_FALSE(trace.empty());
    for (size_t step = 0; step < trace.size(); ++step) {
      const double v = value_of(trace[step], x);
      EXPECT_EQ(v, static_cast<double>(step));
      EXPECT_EQ(c.holds(v), step + 1 < trace.size()) << step;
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

TEST_F(LinIC3, NonLinearLivenessIsKLivenessWhateverTheMode) {
  // x climbs 0, 1, 2, 3 and stays (x·x >= 9 eventually for ever), or falls
  // back to 0 (x·x < 9 infinitely often). Without the lasso search the
  // violation ends at the K limit; "live.mode" keeps its value.
  const Term_* up = tm->make_plus(x, num(1));
  const Term_* climb = leq(num(3), x);
  const Term_* prop = leq(num(9), times(x, x));
  for (int mode : {1, 2}) {
    load({{x, xn}}, eq(x, num(0)), eq(xn, tm->make_term_ite(climb, x, up)), prop,
         Property::LIVENESS);
    om->live.mode = mode;
    EXPECT_EQ(prover->prove(0), l_True) << mode;
    EXPECT_EQ(om->live.mode, mode);
    EXPECT_NE(stat("liveness_klive_reached_k"), "") << mode;
    load({{x, xn}}, eq(x, num(0)), eq(xn, tm->make_term_ite(climb, num(0), up)), prop,
         Property::LIVENESS);
    om->live.mode = mode;
    om->live.klive_max_k = 6;
    try {
      prover->prove(0);
      ADD_FAILURE() << "no verdict expected";
    } catch (const Prover::error& e) {
      EXPECT_STREQ(e.what(), "exceeded maximum K for K-liveness: ");
      EXPECT_EQ(e.code(), -4);
    }
    EXPECT_EQ(om->live.mode, mode);
  }
}

// The lasso of a non-linear liveness violation comes from bounded model
// checking of the concrete model, prepared or not, and is checked as a lasso
// of the system as read; proofs hold in either liveness mode.
TEST(LinIC3Flat, NonLinearLassosAreSearchedOnTheConcreteModel) {
  const char* real =
      "(declare-fun x () Real)(declare-fun x.n () Real)"
      "(define-fun s0 () Real (! x :next x.n))\n";
  const std::string stay = "(= x.n (ite (<= 3.0 x) x (+ x 1.0)))";
  const std::string fall = "(= x.n (ite (<= 3.0 x) 0.0 (+ x 1.0)))";
  const std::string prop = "(<= 9.0 (* x x))";
  for (const char* mode : {"1", "2"}) {
    for (const char* prepared : {"false", "true"}) {
      const std::vector<std::pair<const char*, const char*>> opts = {
          {"live.mode", mode},
          {"live.klive_use_bmc", "true"},
          {"ic3abs.make_simple_property", prepared},
          {"ic3abs.add_initial_reset", prepared}};
      for (const auto& [trans, verdict] : {std::pair{stay, 0}, std::pair{fall, 1}}) {
        EXPECT_EQ(testing::prove_text(
                      testing::vmt(real, "(= x 0.0)", trans, prop, ":live-property"), opts, 1),
                  verdict)
            << mode << " " << prepared << " " << trans;
      }
    }
  }
}

// From 2, squaring passes 16 at the second step. The bound tangents make
// the first spurious model's products exact, so the product refiner adds
// nothing: the model is a counterexample only when the search along the
// multiplication lines backs it; without that search the refinement fails.
TEST_F(LinIC3, ExactProductsWithNothingAddedNeedTheModelSearch) {
  for (const bool search : {true, false}) {
    load({{x, xn}}, eq(x, num(2)), eq(xn, times(x, x)), leq(x, num(16)));
    om->set_option("linearization", "refine_sat_strategy", search ? "true" : "false");
    if (search) {
      EXPECT_EQ(checked(), l_False);
      continue;
    }
    try {
      prover->prove(0);
      ADD_FAILURE() << "a model the refiners did not back was taken as a counterexample";
    } catch (const Prover::error& e) {
      EXPECT_EQ(e.code(), -1);
      EXPECT_STREQ(e.what(), "Linearization refinement failure: ");
    }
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

// The concrete model is prepared as the options ask before it is
// linearized: the property becomes one state variable, an initial reset
// comes first (also when the atoms pass the predicate cap). Each witness is
// translated back through those steps and checked by the engine on the
// system as it was read.
TEST(LinIC3Flat, PreparedModelsKeepTheirVerdictsAndWitnesses) {
  const char* real2 =
      "(declare-fun x () Real)(declare-fun x.n () Real)(define-fun s0 () Real (! x :next x.n))\n"
      "(declare-fun y () Real)(declare-fun y.n () Real)(define-fun s1 () Real (! y :next y.n))\n";
  const char* step = "(and (= x.n (* x x)) (= y.n (* x y)))";
  const struct {
    std::string text;
    int verdict;
  } cases[] = {
      {testing::vmt(real2, "(and (<= 0.0 x) (<= x 0.5) (= y 1.0))", step,
                    "(and (<= x 0.5) (<= (* x x) 0.25))"),
       0},
      {testing::vmt(real2, "(and (= x 2.0) (= y 1.0))", step, "(<= (* x y) 100.0)"), 1},
      {testing::vmt(real2, "(and (= x 3.0) (= y 1.0))", step, "(<= x 80.0)"), 1},
  };
  const std::vector<std::vector<std::pair<const char*, const char*>>> preparations = {
      {},
      {{"ic3abs.make_simple_property", "true"}},
      {{"ic3abs.add_initial_reset", "true"}},
      {{"ic3abs.make_simple_property", "true"}, {"ic3abs.add_initial_reset", "true"}},
      {{"ic3abs.max_init_preds", "1"}},
  };
  for (const auto& c : cases) {
    for (size_t k = 0; k < preparations.size(); ++k) {
      EXPECT_EQ(testing::prove_text(c.text, preparations[k], 1), c.verdict)
          << "preparation " << k << ": " << c.text;
    }
  }
}

TEST_F(LinIC3, PreparationChangesTheConcreteModel) {
  // The reset and the property variable join the caller's model, and the
  // witnesses of the prepared model check on it.
  const Term_* half = num(QNumber(1, 2));
  for (bool safe : {true, false}) {
    const Term_* init = safe ? conj(leq(num(0), x), leq(x, half)) : eq(x, num(2));
    load({{x, xn}}, init, eq(xn, times(x, x)), leq(times(x, x), safe ? half : num(100)));
    om->ic3abs.make_simple_property = true;
    om->ic3abs.add_initial_reset = true;
    EXPECT_EQ(checked(), safe ? l_True : l_False);
    EXPECT_EQ(mm->statevars().size(), 3u);
    EXPECT_TRUE(mm->is_statevar(mm->init())) << safe;
  }
}

}  // namespace
}  // namespace brox::ic3
