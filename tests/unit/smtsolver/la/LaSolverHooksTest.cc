// The linear solver's hooks for the optimizer and its check of the products
// the linear-term mapper abstracted as variables.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearchFactory.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {
namespace {

struct LaSolverHooksTest : ::testing::Test {
  LaSolverHooksTest() {
    env_cfg.model_generation = true;
    env = std::make_unique<opt::OptEnvironment>(env_cfg, true);
    tm = env->get_term_manager();
    factory = std::make_unique<opt::OptSearchFactory>(env.get());
    la = std::make_unique<LaSolverInterface>(&cfg.theory.la, tm);
    logger.out = &log;
    logger.verbosity = 2;
    logger.enable_section("LA");
    la->set_logger(&logger);
  }
  const Term_* var(const char* name, const DataType* sort) {
    return tm->make_constant(env->declare_function(name, sort));
  }
  // Tells and assumes lo <= t <= hi, then a complete check.
  bool fix(const Term_* t, int lo, int hi) {
    la->new_decision_level();
    for (const Term_* a :
         {tm->make_leq(tm->make_number(lo), t), tm->make_leq(t, tm->make_number(hi))}) {
      EXPECT_TRUE(la->tell_atom(a).owned);
      EXPECT_TRUE(la->assume(TheoryLit(a)));
    }
    return la->check(false);
  }

  Configuration env_cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  TermManager* tm;
  std::unique_ptr<opt::OptSearchFactory> factory;
  Configuration cfg;
  std::unique_ptr<LaSolverInterface> la;
  Logger logger;
  std::ostringstream log;
};

TEST_F(LaSolverHooksTest, OnlyASearchOverAMappedVariableStaysAttached) {
  const Term_* x = var("x", tm->rat_type);
  const Term_* b = var("b", tm->get_bv_type(4));
  opt::OptSearch* on_x = factory->make_minimize(x, "", false);
  opt::OptSearch* on_b = factory->make_minimize(b, "", false);
  // No search, a bit-vector search, and x before the solver knows it: none
  // is attached, so there is no optimum to store.
  for (opt::OptSearch* s : {static_cast<opt::OptSearch*>(nullptr), on_b, on_x}) {
    EXPECT_FALSE(la->optimization_set(s));
    EXPECT_FALSE(la->optimization_store_optimum());
  }
  ASSERT_TRUE(fix(x, 1, 4));
  // The simplex core refuses the search; it stays attached all the same.
  EXPECT_FALSE(la->optimization_set(on_x));
  EXPECT_TRUE(la->optimization_store_optimum());
  EXPECT_TRUE(la->optimization_unset());
  EXPECT_FALSE(la->optimization_store_optimum());
  on_x->release();
  on_b->release();
}

// With an integer solver the optimum candidate is its abstract value of the
// objective: 3 for x fixed at 3, where the model's candidate said 9.
TEST_F(LaSolverHooksTest, TheIntegerSolversValueBecomesTheCandidate) {
  const Term_* x = var("x", tm->int_type);
  ASSERT_EQ(env->check(), 1);
  ASSERT_TRUE(fix(x, 3, 3));
  auto* s = static_cast<opt::LaOptSearch*>(factory->make_minimize(x, "", false));
  EXPECT_FALSE(la->optimization_set(s));
  s->search_start();
  s->search_step_start(opt::linear_step);
  s->candidate_optimum_store(la::DNumber(9, 0));
  EXPECT_TRUE(la->optimization_store_optimum());
  s->search_step_sat(true);
  EXPECT_EQ(s->value_to_str(opt::optimum), "3");
  s->release();
}

// The region's optimum, both ways: strict below a strict bound, rounded
// for an integer objective bounded through a Real (x <= r < 5/2), and
// infinite without a bound that way.
TEST_F(LaSolverHooksTest, RegionOptimumOverTheBounds) {
  const Term_* x = var("x", tm->int_type);
  const Term_* r = var("r", tm->rat_type);
  const Term_* u = var("u", tm->rat_type);
  const Term_* half = tm->make_number(QNumber(5, 2));
  struct Case {
    bool maximize;
    const Term_* objective;
    std::string optimum;
  } cases[] = {{true, r, "<5/2,-1>"},
               {true, x, "<2,0>"},
               {false, x, "<-9,0>"},
               {true, u, "+INF"},
               {false, u, "<0,0>"}};
  la->new_decision_level();
  for (const Term_* a :
       {tm->make_not(tm->make_leq(half, r)), tm->make_leq(x, r),
        tm->make_leq(tm->make_number(-9), x), tm->make_leq(tm->make_number(0), u)}) {
    const bool negated = tm->get_tag(a->get_symbol()) == SymbolTag::NOT;
    const Term_* atom = negated ? a->get_child(0) : a;
    ASSERT_TRUE(la->tell_atom(atom).owned);
    ASSERT_TRUE(la->assume(TheoryLit(atom, negated)));
  }
  ASSERT_TRUE(la->check(false));
  for (const Case& c : cases) {
    opt::OptSearch* s = c.maximize ? factory->make_maximize(c.objective, "", false)
                                   : factory->make_minimize(c.objective, "", false);
    la->optimization_set(s);
    la::DNumber v;
    ASSERT_TRUE(la->region_optimum(v)) << c.optimum;
    EXPECT_EQ(v.to_str(), c.optimum);
    EXPECT_TRUE(la->optimization_unset());
    EXPECT_FALSE(la->region_optimum(v));
    s->release();
  }
  // Each optimum leaves an assignment within the bounds.
  EXPECT_TRUE(la->check(false));
}

TEST_F(LaSolverHooksTest, NonlinearModelAgreesOnlyWhenTheProductsDo) {
  EXPECT_TRUE(la->check_nonlinear_model());
  const Term_* x = var("x", tm->rat_type);
  const Term_* y = var("y", tm->rat_type);
  const Term_* xy = tm->make_times(x, y);
  ASSERT_TRUE(fix(x, 1, 1));
  ASSERT_TRUE(fix(y, 2, 2));
  EXPECT_TRUE(la->check_nonlinear_model());
  ASSERT_TRUE(fix(xy, 2, 2));
  ASSERT_TRUE(la->has_nonlinear_constraints());
  EXPECT_TRUE(la->check_nonlinear_model());
  la->cancel_until(2);
  ASSERT_TRUE(fix(xy, 5, 5));
  log.str("");
  EXPECT_FALSE(la->check_nonlinear_model());
  EXPECT_NE(log.str().find("LA - eval_nonlinear: evaluation of (* x y) gives 2, but expected is 5"),
            std::string::npos)
      << log.str();
}

}  // namespace
}  // namespace brox
