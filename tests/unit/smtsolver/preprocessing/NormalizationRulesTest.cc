/*
 * Builds terms from SMT-LIB text, runs them through a TermNormalizer that holds a hand-picked set
 * of rules, and compares the printed results. The first test covers the array rules and the
 * RewriteStack on which the read rule records its steps. The second covers product chains,
 * distributivity and the global rules over conjunctions. Because the comparison is on printed
 * text, the expected strings depend on argument order, and so on the order of the declarations in
 * the fixture's constructor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/preprocessing/ArithRules.h"
#include "smtsolver/preprocessing/ArrayRules.h"
#include "solver_fixture.h"

namespace {

using brox::Term_;
using brox::TermNormalizer;
namespace norm = brox::norm;

struct RulesTest : SolverFixture {
  RulesTest() {
    read(
        "(declare-fun a () (Array Int Int))(declare-fun b () (Array Int Int))"
        "(declare-fun i () Int)(declare-fun j () Int)(declare-fun u () Int)"
        "(declare-fun v () Int)(declare-fun w () Int)(declare-fun c () Bool)"
        "(declare-fun g ((Array Int Int)) Int)"
        "(declare-fun x () Real)(declare-fun y () Real)(declare-fun z () Real)"
        "(declare-fun t () Real)(declare-fun p () Bool)(declare-fun q () Bool)"
        "(declare-fun r () Bool)");
  }
};

TEST_F(RulesTest, ArrayRules) {
  // Declared before the normalizer, so it is still alive when the normalizer holding the read rule
  // is destroyed.
  brox::RewriteStack stack;
  TermNormalizer n(&tm);
  n.register_rule(new norm::RewriteRule_array_write_eq());
  n.register_rule(new norm::RewriteRule_array_write_uf());
  n.register_rule(new norm::RewriteRule_array_write_ite());
  n.register_rule(new norm::RewriteRule_array_read(&stack));
  struct Case {
    std::string term;
    const char* result;
  };
  // The outer write at 1 hides the inner write of u at 1, while the write at 2 lies between them
  // at a different index. The normal form therefore drops u and keeps (store (store a 2 w) 1 v). A
  // read at 3 misses both indices and reaches a.
  const std::string chain = "(store (store (store a 1 u) 2 w) 1 v)";
  const Case cases[] = {
      {"(= (store a i v) (store a i w))", "(= v w)"},
      {"(= " + chain + " b)", "(= b (store (store a 2 w) 1 v))"},
      {"(= (g " + chain + ") 0)", "(= (g (store (store a 2 w) 1 v)) 0)"},
      {"(= (select (ite c " + chain + " b) 3) 0)", "(= (ite c (select a 3) (select b 3)) 0)"},
      {"(= (store (store a i u) j v) b)", "(= b (store (store a i u) j v))"},
      {"(= (select (store a 1 v) 1) 0)", "(= v 0)"},
      {"(= (select (store a 1 v) 2) 0)", "(= (select a 2) 0)"},
      {"(= (select (store (store a 1 u) 2 v) i) 0)",
       "(= (ite (= i 2) v (ite (= i 1) u (select a i))) 0)"},
      {"(= (select (ite c (store a 1 u) b) i) 0)",
       "(= (ite c (ite (= i 1) u (select a i)) (select b i)) 0)"},
      {"(= (select (store a j v) i) 0)", "(= (select (store a j v) i) 0)"},
  };
  for (const Case& k : cases) EXPECT_EQ(text(n(term(k.term))), k.result) << k.term;

  // Each replaced read is recorded; (store a 1 v) read at 1 is v.
  size_t steps = 0;
  // A later step with the same source overwrites the flag, so the last matching step decides.
  bool found = false;
  for (auto it = stack.begin(); it != stack.end(); ++it, ++steps) {
    if (text((*it)->src()) == "(select (store a 1 v) 1)") found = text((*it)->dst()) == "v";
  }
  EXPECT_TRUE(found);
  EXPECT_GT(steps, 0u);
  TermNormalizer quiet(&tm);
  // With a null stack the read is still rewritten; there is just nowhere to record the step.
  quiet.register_rule(new norm::RewriteRule_array_read(nullptr));
  EXPECT_EQ(text(quiet(term("(= (select (store a 1 v) 1) 0)"))), "(= v 0)");
}

TEST_F(RulesTest, ArithmeticAndGlobalRules) {
  // The three product rules and the session handler work on one shared state, so all four must be
  // given the same pointer. The handler is a local declared before the normalizer and so outlives
  // it.
  auto state = std::make_shared<norm::RewriteRule_mult_chain::State>();
  norm::MultChain_session_handler session(state);
  TermNormalizer n(&tm);
  n.register_rule(new norm::RewriteRule_mult_chain_EQ(state));
  n.register_rule(new norm::RewriteRule_mult_chain_LEQ(state));
  n.register_rule(new norm::RewriteRule_mult_chain_PLUS(state));
  n.register_session_handler(&session);
  n.register_rule(new norm::RewriteRule_mult_distributivity());
  n.register_global_rule(new norm::GlobalRewriteRule_contradiction_and());
  n.register_global_rule(new norm::GlobalRewriteRule_leq_geq_eq());
  struct Case {
    const char* term;
    const char* result;
  };
  // Numeric factors are collected and divided out: 3 * (2 * x) <= 1 becomes 6x <= 1, hence x <=
  // 1/6. Double negation does not hide a contradiction, and x <= y with y <= x merges into x = y
  // while unrelated conjuncts stay.
  const Case cases[] = {
      {"(= (* 2 (* x y)) (* (* y x) 2))", "true"},
      // x, y, z and t were declared in this order.
      {"(<= (* (* (* z x) t) y) 1)", "(<= (* (* x y) (* z t)) (to_real 1))"},
      {"(<= (* (* x x) x) 1)", "(<= (* x (* x x)) (to_real 1))"},
      {"(<= (* x x) 1)", "(<= (* x x) (to_real 1))"},
      {"(<= (* (* x x) (* x x)) 1)", "(<= (* (* x x) (* x x)) (to_real 1))"},
      {"(<= (* 3 (* 2 x)) 1)", "(<= x (/ 1 6))"},
      // (x + 1)(y + 2) <= 0 is 2x + y + xy <= -2.
      {"(<= (* (+ x 1) (+ y 2)) 0)", "(<= (+ (* (to_real 2) x) (+ y (* x y))) (to_real (- 2)))"},
      {"(and p q (not p))", "false"},
      {"(and p (not (not (not p))))", "false"},
      {"(and (<= x y) (<= y x) r)", "(and r (= x y))"},
      {"(and (<= x y) (<= y x) (<= x z))", "(and (= x y) (<= x z))"},
  };
  for (const Case& k : cases) EXPECT_EQ(text(n(term(k.term))), k.result) << k.term;
}

}  // namespace
