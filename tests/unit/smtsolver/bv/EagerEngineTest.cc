// The eager engine's own work beside the clauses: atoms that fold to
// constants, equalities between interface terms, and the queues that hand
// them to the core.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/bv/BVSolverInterface.h"
#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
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

// Equalities between interface terms concern the engine only from the first
// bit-vector interface term on, until the atom told just before it goes.
TEST_F(EagerEngine, InterfaceEqualitiesWaitForTheFirstInterfaceTerm) {
  const Term_* x = var("x");
  const Term_* y = var("y");
  TheoryEq eq(x, y);
  EXPECT_TRUE(engine.assume(&eq));
  EXPECT_TRUE(engine.get_next_implied().empty());
  const Term_* atom = tm.make_bv_ult(x, y);
  tell(atom);
  engine.notify_interface_term(tm.make_number(3));
  EXPECT_TRUE(engine.assume(&eq));
  EXPECT_TRUE(engine.get_next_implied().empty()) << "an integer term set the mark";
  engine.notify_interface_term(x);
  engine.notify_interface_term(y);
  EXPECT_TRUE(engine.assume(&eq));
  EXPECT_FALSE(engine.get_next_implied().empty());
  engine.retract_atom(atom);
  EXPECT_TRUE(engine.assume(&eq));
  EXPECT_TRUE(engine.get_next_implied().empty());
}

TEST_F(EagerEngine, RefusesProofs) {
  config.proof_generation = true;
  try {
    tell(tm.make_bv_ult(var("x"), var("y")));
    ADD_FAILURE() << "a bit-vector atom was accepted with proofs on";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "eager bv solver does not support proof generation");
  }
  try {
    engine.get_lemma_proof(nullptr);
    ADD_FAILURE() << "a lemma proof was given";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "EagerBVSolverInterface does not support proof generation");
  }
}

TEST_F(EagerEngine, AtomsOfOtherTheoriesAreTracedAndRefused) {
  std::ostringstream text;
  brox::Logger logger;
  logger.out = &text;
  logger.enable_section("BV");
  engine.set_logger(&logger);
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  logger.verbosity = 3;
  EXPECT_FALSE(tell(p).owned);
  EXPECT_EQ(text.str(), "");
  logger.verbosity = 4;
  EXPECT_FALSE(tell(p).owned);
  EXPECT_NE(text.str().find("BV:Interface - don't have to handle this!: Bool"), std::string::npos)
      << text.str();
}

TEST_F(EagerEngine, AlienTerms) {
  const Term_* x = var("x");
  const Term_* y = var("y");
  const Term_* i = tm.make_constant(tm.make_symbol("i", tm.int_type));
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  const brox::Symbol* f =
      tm.make_symbol("f", tm.get_function_type({tm.get_bv_type(4)}, tm.get_bv_type(4)));
  const Term_* fx = tm.make_uninterpreted_function(f, {x});
  const struct {
    const Term_* term;
    bool alien;
  } cases[] = {
      {x, false},
      {tm.make_bv_number(5, 4), false},
      {tm.make_bv_add(x, y), false},
      {tm.make_bv_extract(1, 0, fx), false},
      {tm.make_int_to_bv(4, i), false},
      {tm.make_term_ite(p, x, y), false},
      {tm.make_equal(x, y), false},
      {fx, true},
      {i, true},
      {tm.make_equal(x, fx), true},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.is_alien(c.term), c.alien) << c.term->to_str();
}

// A term that was never bit-blasted has no value in the model to compare.
TEST_F(EagerEngine, TermsWithoutBitsAreNotComparedInTheModel) {
  EXPECT_EQ(engine.equal_in_model(var("x"), var("y")), 2);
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
