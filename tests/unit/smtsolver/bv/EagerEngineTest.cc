// The eager engine's own work beside the clauses: atoms that fold to
// constants, equalities between interface terms, and the queues that hand
// them to the core.
#include <gtest/gtest.h>

#include "smtsolver/bv/BVSolverInterface.h"
#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TheoryEq;
using brox::TheoryLit;
using brox::bv::eager::EagerBVSolverInterface;

struct EagerEngine : ::testing::Test {
  const Term_* var(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(4)));
  }
  // Tells an atom the way the core does: its variable first.
  brox::TheorySolver::TellAnswer tell(const Term_* atom) {
    int32_t v = 0;
    dpll.make_proxy(atom, v);
    return engine.tell_atom(atom);
  }

  brox::TermManager tm;
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  EagerBVSolverInterface engine{&config.theory.bv, &tm, &dpll};
};

TEST_F(EagerEngine, AtomsFoldingToConstantsBecomeUnitLemmas) {
  const Term_* x = var("x");
  EXPECT_TRUE(tell(tm.make_bv_ult(x, tm.make_bv_number(0, 4))).owned);
  ASSERT_TRUE(engine.has_lemmas());
  brox::TheorySolver::LitList lemma;
  engine.get_lemma(lemma);
  ASSERT_EQ(lemma.size(), 1u);
  EXPECT_TRUE(lemma[0].negative());
  EXPECT_FALSE(engine.has_lemmas());
  tell(tm.make_bv_ule(x, tm.make_bv_number(15, 4)));
  engine.get_lemma(lemma);
  EXPECT_FALSE(lemma[0].negative());
  EXPECT_FALSE(engine.tell_atom(tm.make_bv_number(1, 4)).owned);
}

// An equality assumed twice before it is reported queues its proxy twice;
// the second time there is no entry to read, and the core gets nothing.
TEST_F(EagerEngine, RepeatedEqualitiesAndMissingEntriesReadNothing) {
  const Term_* x = var("x");
  const Term_* y = var("y");
  engine.notify_interface_term(x);
  engine.notify_interface_term(y);
  TheoryEq eq(x, y);
  ASSERT_TRUE(engine.assume(&eq));
  ASSERT_TRUE(engine.assume(&eq));
  const TheoryLit l = engine.get_next_implied();
  ASSERT_FALSE(l.empty());
  EXPECT_TRUE(engine.get_next_implied().empty());
  brox::TheorySolver::LitList out{l};
  EXPECT_FALSE(engine.get_explanation(l, false, out));
  EXPECT_TRUE(engine.get_explanation(l, true, out));
  EXPECT_TRUE(out.empty());
  out.assign(1, l);
  EXPECT_TRUE(engine.get_explanation(l, true, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(engine.check(false));
  engine.get_conflict(out);
  EXPECT_TRUE(out.empty());
}

// Equal numerals of different value: the equality folds to false and the
// next check fails with the equality's reasons.
TEST_F(EagerEngine, ImpossibleEqualitiesConflict) {
  const Term_* a = tm.make_bv_number(3, 4);
  const Term_* b = tm.make_bv_number(5, 4);
  engine.notify_interface_term(var("x"));
  TheoryEq eq(a, b);
  EXPECT_FALSE(engine.assume(&eq));
  EXPECT_FALSE(engine.check(false));
  brox::TheorySolver::LitList out;
  engine.get_conflict(out);
  EXPECT_TRUE(engine.check(false));
}

TEST(BVSolverFront, ChoosesTheEngineOnce) {
  brox::TermManager tm;
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  brox::BVSolverInterface eager(&config.theory.bv, &tm, &dpll);
  EXPECT_NE(dynamic_cast<EagerBVSolverInterface*>(eager.get_engine()), nullptr);
  config.theory.bv.eager = false;
  brox::BVSolverInterface lazy(&config.theory.bv, &tm, &dpll);
  EXPECT_EQ(dynamic_cast<EagerBVSolverInterface*>(lazy.get_engine()), nullptr);
  EXPECT_STREQ(lazy.get_name(), "bv");
}

}  // namespace
