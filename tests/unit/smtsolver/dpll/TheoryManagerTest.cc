// The theory manager's construction: which solvers it makes and how the
// configuration and the shared services reach them.
#include <gtest/gtest.h>

#include <limits>

#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::TheoryManager;

// Solvers are made in the manager's constructor, so the tests change this record first and
// construct the manager afterwards.
struct TheoryManagerTest : SolverFixture {
  brox::Configuration config;
};

TEST_F(TheoryManagerTest, TheDefaultRecordMakesTheEufSolverFirstAndSubscribed) {
  // No engine is needed to construct a manager, hence the null. The name tm_ keeps it apart from
  // tm, the fixture's term manager.
  TheoryManager tm_(&config.theory, &tm, nullptr);
  // The tests below index the list, so a wrong size has to stop the test here.
  ASSERT_EQ(tm_.get_solvers().size(), 6u);
  EXPECT_TRUE(tm_.is_enabled(TheoryManager::EUF));
  EXPECT_EQ(tm_.get_tsolver("euf"), tm_.get_solvers()[0]);
  // The lookup by name is case-sensitive.
  EXPECT_EQ(tm_.get_tsolver("EUF"), nullptr);
  EXPECT_EQ(tm_.get_tsolver("la"), tm_.get_solvers()[1]);
  EXPECT_EQ(tm_.get_tsolver("bv"), tm_.get_solvers()[2]);
  EXPECT_EQ(tm_.get_tsolver("arr"), tm_.get_solvers()[3]);
  EXPECT_EQ(tm_.get_tsolver("na"), tm_.get_solvers()[4]);
  EXPECT_EQ(tm_.get_tsolver("fp"), tm_.get_solvers()[TheoryManager::FP]);
  ASSERT_NE(tm_.get_eq_propagator(), nullptr);
  // Subscribers stand in the same order as the solvers, and that order decides who hears of an
  // equality first.
  EXPECT_EQ(tm_.get_eq_propagator()->get_subscribers(),
            (std::vector<brox::TheorySolver*>{tm_.get_solvers()[0], tm_.get_solvers()[1],
                                              tm_.get_solvers()[2], tm_.get_solvers()[3],
                                              tm_.get_solvers()[4], tm_.get_solvers()[5]}));
  // The engine inside the EUF solver has to know the propagator as well, or it could not pass on
  // the equalities it finds.
  EXPECT_EQ(tm_.get_euf()->get_solver()->get_eq_propagator() != nullptr, true);
  EXPECT_EQ(tm_.get_solver_stats().size(), 6u);
  EXPECT_EQ(tm_.get_batch_limit(), 100u);
  EXPECT_FALSE(tm_.conflict());
}

TEST_F(TheoryManagerTest, ADisabledSolverIsKeptButNotFoundNorSubscribed) {
  config.theory.euf.enabled = false;
  config.theory.la.enabled = false;
  config.theory.bv.enabled = false;
  config.theory.arr.enabled = false;
  config.theory.na.enabled = false;
  config.theory.fp.enabled = false;
  TheoryManager tm_(&config.theory, &tm, nullptr);
  // Switched-off solvers still fill their places, so an index such as TheoryManager::FP means the
  // same solver under every configuration.
  ASSERT_EQ(tm_.get_solvers().size(), 6u);
  EXPECT_FALSE(tm_.is_enabled(TheoryManager::EUF));
  EXPECT_EQ(tm_.get_tsolver("euf"), nullptr);
  EXPECT_EQ(tm_.get_tsolver("la"), nullptr);
  EXPECT_EQ(tm_.get_tsolver("bv"), nullptr);
  EXPECT_EQ(tm_.get_tsolver("na"), nullptr);
  EXPECT_EQ(tm_.get_tsolver("fp"), nullptr);
  EXPECT_TRUE(tm_.get_eq_propagator()->get_subscribers().empty());

  // The shared services still reach it.
  brox::Logger shared;
  tm_.set_logger(&shared);
  tm_.set_logger(&shared);  // the second replaces a logger the manager does not own
  // The logger is passed to every place in the list, the disabled EUF solver included, although a
  // lookup by name no longer finds it.
  EXPECT_EQ(tm_.get_solvers()[0]->get_logger(), &shared);
  EXPECT_EQ(tm_.get_logger(), &shared);
}

TEST_F(TheoryManagerTest, OptionsDecideThePropagatorAndTheBatchLimit) {
  config.theory.eq_propagation = false;
  // A batch size of 0 stands for "no limit" and is turned into the largest 64-bit value, so a
  // count can be compared with it without a special case.
  config.theory.interface_eq_batch_size = 0;
  TheoryManager unbounded(&config.theory, &tm, nullptr);
  EXPECT_EQ(unbounded.get_eq_propagator(), nullptr);
  EXPECT_EQ(unbounded.get_euf()->get_solver()->get_eq_propagator(), nullptr);
  EXPECT_EQ(unbounded.get_batch_limit(), std::numeric_limits<uint64_t>::max());
  // Affects only the manager built next, whose limit is then 5 as given.
  config.theory.interface_eq_batch_size = 5;
  TheoryManager five(&config.theory, &tm, nullptr);
  EXPECT_EQ(five.get_batch_limit(), 5u);
  EXPECT_FALSE(five.optimization_set(nullptr));
}

// The answer is looked up in the EUF model first, and a term without a value there answers itself.
// Both policies must agree on this.
TEST_F(TheoryManagerTest, ModelValuesComeFromTheEufClasses) {
  tm.simplify_enabled = false;
  read("(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun f (U) U)");
  for (int policy : {2, 3}) {
    config.theory.interface_eq_policy = policy;
    // A new manager for each policy, so that nothing assumed in the first round is carried into
    // the second.
    TheoryManager mgr(&config.theory, &tm, nullptr);
    brox::EufSolverInterface* euf = mgr.get_euf();
    const brox::Term_* eq = term("(= (f a) b)");
    // The solver must be told of an atom before a literal over it can be assumed.
    euf->tell_atom(eq);
    euf->assume(brox::TheoryLit(eq));
    ASSERT_TRUE(euf->check(false));
    // Model values can be asked for only after a successful check and this call.
    mgr.build_model();
    // The assumed equality puts (f a) and b into one class, and b is the value of that class.
    EXPECT_EQ(mgr.get_model_value(term("(f a)")), con("b")) << policy;
    EXPECT_EQ(mgr.get_model_value(con("b")), con("b")) << policy;
    // A term the EUF model has no value for answers itself.
    const brox::Term_* fb = term("(f b)");
    EXPECT_EQ(mgr.get_model_value(fb), fb) << policy;
    // The inner lookup gives null even for b, where get_model_value above gives b itself.
    EXPECT_EQ(mgr.do_get_model_value(con("b")), nullptr);
  }
  config.theory.euf.enabled = false;
  TheoryManager without(&config.theory, &tm, nullptr);
  // Building a model must also work with the EUF solver switched off; the constant then answers
  // itself.
  without.build_model();
  EXPECT_EQ(without.get_model_value(con("a")), con("a"));
}

}  // namespace
