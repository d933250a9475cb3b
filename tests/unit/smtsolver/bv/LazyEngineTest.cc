// The lazy engine's trace: what it was told, assumed and found, under its
// log name and at the levels a verbose run asks for; the conflicts of
// equalities its bits refute, with their proofs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using brox::bv::lazy::LazyBVSolverInterface;

struct LazyEngineTrace : ::testing::Test {
  const Term_* var(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(4)));
  }
  // The trace of one conflict of x < y and y < x at a decision level.
  std::string trace(int verbosity) {
    text.str("");
    logger.verbosity = verbosity;
    engine.tell_atom(xy);
    engine.tell_atom(yx);
    engine.tell_atom(tm.make_and(xy, yx));
    engine.new_decision_level();
    engine.assume(TheoryLit(xy));
    engine.assume(TheoryLit(yx));
    EXPECT_FALSE(engine.check(false));
    engine.cancel_until(0);
    engine.retract_atom(yx);
    engine.retract_atom(xy);
    return text.str();
  }

  brox::TermManager tm;
  const Term_* xy = tm.make_bv_ult(var("x"), var("y"));
  const Term_* yx = tm.make_bv_ult(var("y"), var("x"));
  brox::Configuration config;
  LazyBVSolverInterface engine{&config.theory.bv, &tm};
  std::ostringstream text;
  brox::Logger logger;
};

TEST_F(LazyEngineTrace, VerboseRunsShowTellsAssumptionsLevelsAndConflicts) {
  logger.out = &text;
  logger.enable_section("FP");
  engine.set_logger(&logger, "FP");
  const std::string full = trace(4);
  for (const char* line :
       {"FP - tell_atom: ", "FP -    is represented by ", "FP - don't have to handle this!: ",
        "FP - creating new level: ", "FP - Assumming: (", "FP - Checking theory, approximation:0",
        "FP - Found conflict", "FP - canceling until: 0", "FP - retract_atom: "}) {
    EXPECT_NE(full.find(line), std::string::npos) << line << " missing from\n" << full;
  }
  // Level 2 keeps the search's lines and drops the atoms'.
  const std::string brief = trace(2);
  EXPECT_NE(brief.find("FP - Found conflict"), std::string::npos);
  EXPECT_EQ(brief.find("tell_atom: "), std::string::npos);
  EXPECT_EQ(brief.find("retract_atom: "), std::string::npos);
}

// An equality another solver derived from one literal, with a proof of
// its own.
struct ExplainedEq : brox::TheoryEq {
  ExplainedEq(const Term_* a, const Term_* b, TheoryLit why) : TheoryEq(a, b), why(why) {}
  bool explain(std::vector<TheoryLit>& out, brox::dpll::proof::TheoryProof** proof) override {
    out.assign(1, why);
    if (proof != nullptr) *proof = new brox::dpll::proof::TheoryProof(nullptr, nullptr);
    return true;
  }
  TheoryEq* new_copy() const override { return new ExplainedEq(left, right, why); }
  TheoryLit why;
};

struct ImpossibleEquality : ::testing::Test {
  const Term_* var(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(4)));
  }
  brox::TermManager tm;
  brox::Configuration config;
  const Term_* x = var("x");
  const Term_* why = tm.make_bv_ult(var("u"), var("v"));
};

// Sides no bits can make equal: distinct numerals (the equality is false
// before any bit) and a word and its complement (its label is the false
// bit). The conflict is the explanation; its proof chains the engine's
// conflict over the equality with the explaining solver's proof.
TEST_F(ImpossibleEquality, ConflictIsTheExplanationAndItsProofChainsTheRefutedEquality) {
  struct Case {
    const Term_* left;
    const Term_* right;
    const Term_* refuted;  // the literal of the engine's own conflict
  };
  const Term_* complement = tm.make_equal(x, tm.make_bv_not(x));
  const std::vector<Case> cases = {
      {tm.make_bv_number(1, 4), tm.make_bv_number(2, 4), tm.false_term},
      {x, tm.make_bv_not(x), complement},
  };
  for (const bool proofs : {false, true}) {
    for (const Case& c : cases) {
      config.proof_generation = proofs;
      LazyBVSolverInterface engine(&config.theory.bv, &tm);
      engine.notify_interface_term(x);
      ExplainedEq eq(c.left, c.right, TheoryLit(why));
      EXPECT_FALSE(engine.assume(&eq));
      EXPECT_FALSE(engine.check(false));
      std::vector<TheoryLit> out;
      engine.get_conflict(out);
      EXPECT_EQ(out, std::vector<TheoryLit>{TheoryLit(why)});
      brox::proof::Proof* p = engine.get_conflict_proof();
      if (!proofs) {
        EXPECT_EQ(p, nullptr);
        continue;
      }
      auto* chain = dynamic_cast<brox::proof::TheoryCombinationChain*>(p);
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->first->solver, &engine);
      auto* own = dynamic_cast<brox::bv::lazy::BvProof*>(chain->first->proof);
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->lits, std::vector<TheoryLit>{TheoryLit(c.refuted)});
      ASSERT_EQ(chain->steps.size(), 1u);
      const brox::TheoryEq* step = chain->steps[0].first;
      EXPECT_TRUE((step->left == c.left && step->right == c.right) ||
                  (step->left == c.right && step->right == c.left));
      EXPECT_NE(chain->steps[0].second, nullptr);
      brox::proof::unref(p);
      // The equality was consumed: the engine is consistent again.
      EXPECT_TRUE(engine.check(false));
    }
  }
}

// A refusal whose level the search undoes before taking its conflict (another
// solver's came first) is dropped with the level: the equality's own solver
// no longer holds it. Backtracking that keeps the level keeps the conflict.
TEST_F(ImpossibleEquality, ARefusalGoesWithItsLevel) {
  struct Case {
    int refused_at;
    int back_to;
    bool conflict;
  };
  for (const Case c : {Case{2, 1, false}, Case{2, 0, false}, Case{1, 1, true}, Case{1, 2, true},
                       Case{0, 0, true}}) {
    LazyBVSolverInterface engine(&config.theory.bv, &tm);
    engine.notify_interface_term(x);
    for (int k = 0; k < c.refused_at; ++k) engine.new_decision_level();
    ExplainedEq eq(tm.make_bv_number(1, 4), tm.make_bv_number(2, 4), TheoryLit(why));
    EXPECT_FALSE(engine.assume(&eq));
    for (int k = c.refused_at; k < c.back_to; ++k) engine.new_decision_level();
    engine.cancel_until(c.back_to);
    EXPECT_EQ(engine.check(false), !c.conflict) << c.refused_at << " -> " << c.back_to;
    if (c.conflict) {
      std::vector<TheoryLit> out;
      engine.get_conflict(out);
      EXPECT_EQ(out, std::vector<TheoryLit>{TheoryLit(why)});
    }
  }
}

// Without a reason the conflict would be empty, a refutation of everything.
TEST_F(ImpossibleEquality, AnUnexplainedEqualityIsAnError) {
  LazyBVSolverInterface engine(&config.theory.bv, &tm);
  engine.notify_interface_term(x);
  brox::TheoryEq eq(tm.make_bv_number(1, 4), tm.make_bv_number(2, 4));
  EXPECT_FALSE(engine.assume(&eq));
  std::vector<TheoryLit> out;
  EXPECT_THROW(engine.get_conflict(out), brox::Exception);
}

}  // namespace
