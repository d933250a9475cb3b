#include "smtsolver/preprocessing/FreeCoder.h"

#include <gtest/gtest.h>

#include <string>

#include "smtsolver/preprocessing/RewriteStack.h"
#include "solver_fixture.h"

namespace {

using brox::FreeCoder;
using brox::Term_;

struct FreeCoderTest : SolverFixture {
  FreeCoderTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-fun x () (_ BitVec 8))(declare-fun y () (_ BitVec 8))"
        "(declare-fun z () (_ BitVec 8))(declare-fun w () (_ BitVec 8))"
        "(declare-fun e () (_ BitVec 8))(declare-fun g ((_ BitVec 8)) (_ BitVec 8))"
        "(declare-fun bb () Bool)(declare-fun pa () Bool)(declare-fun pb () Bool)"
        "(declare-fun i () Int)(declare-fun j () Int)"
        "(declare-fun ar () (Array (_ BitVec 8) (_ BitVec 8)))");
  }
  bool is_proxy(const Term_* t) const {
    return t->get_arity() == 0 && t->to_str().rfind(".free_", 0) == 0;
  }
  // One session on a fresh coder: the coded formula.
  const Term_* code(FreeCoder& coder, const std::string& formula, const Term_** restore) {
    coder.open_session();
    const Term_* out = coder(term(formula));
    coder.close_session(*restore);
    return out;
  }
};

// The formula's root is replaced by a proxy exactly when the operator test
// finds the term free (an equality with a numeral is free with its other
// side, a comparison with a free side and a numeral too).
TEST_F(FreeCoderTest, OperatorTests) {
  struct Case {
    const char* formula;
    bool free;
  };
  const Case cases[] = {
      {"(= (bvadd x y) #x05)", true},
      {"(= (bvadd x (g e)) #x05)", true},
      {"(= (bvadd x x) #x05)", false},
      {"(= (bvand x x) #x05)", true},
      {"(= (concat x x) #x0005)", false},
      {"(= (bvudiv x y) #x05)", true},
      {"(= (bvudiv x x) #x01)", false},
      {"(= (bvxor x x) #x00)", false},
      {"(= (bvmul x #x03) #x05)", true},
      {"(= (bvmul x #x02) #x05)", false},
      {"(= (bvmul x y) #x05)", true},
      {"(= (bvmul x x) #x05)", false},
      {"(bvult x #x05)", true},
      {"(bvult #x05 x)", true},
      {"(bvult x (g e))", false},
      {"(= x (g e))", true},
      {"(= pa pb)", false},
      {"(= i j)", false},
      {"(= (ite bb x (g e)) #x05)", true},
      {"(= (ite bb (g e) (g w)) #x05)", false},
      {"(= (bvurem x y) #x05)", false},
      {"(= ((_ zero_extend 8) x) #x0005)", false},
      {"(= (g x) #x05)", false},
      {"(= (select ar x) #x05)", false},
      {"(= (store ar x y) ar)", false},
      // The answer of these comparisons does not depend on x.
      {"(bvult x #x00)", false},
      {"(bvule x #xff)", false},
      {"(bvslt #x7f x)", false},
      {"(bvsle x #x7f)", false},
      {"(bvsle x #x7e)", true},
  };
  for (const Case& c : cases) {
    brox::RewriteStack stack;
    FreeCoder coder(&tm, &stack);
    const Term_* restore = nullptr;
    const Term_* out = code(coder, c.formula, &restore);
    EXPECT_EQ(is_proxy(out), c.free) << c.formula << " gave " << out->to_str();
    EXPECT_EQ(restore, tm.true_term) << c.formula << ": " << restore->to_str();
    EXPECT_EQ(stack.size() > 0, c.free) << c.formula;
  }
}

TEST_F(FreeCoderTest, RestoresWhatALaterFormulaConstrains) {
  brox::RewriteStack stack;
  FreeCoder coder(&tm, &stack);
  const Term_* restore = nullptr;
  const Term_* p = code(coder, "(bvult x y)", &restore);
  ASSERT_TRUE(is_proxy(p));
  EXPECT_EQ(coder.proxied_term(p), term("(bvult x y)"));
  // x is no longer free, and the comparison is not free by y alone.
  const Term_* f = code(coder, "(= x #x05)", &restore);
  EXPECT_EQ(f, term("(= x #x05)"));
  EXPECT_EQ(restore, tm.make_iff(term("(bvult x y)"), p)) << restore->to_str();
  EXPECT_TRUE(coder.has_its_unconstraint_part_restored(p));
  // A variable seen in a closed session is never free again.
  EXPECT_FALSE(is_proxy(code(coder, "(bvult x #x05)", &restore)));
}

TEST_F(FreeCoderTest, ASumStaysFreeThroughItsOtherOperand) {
  brox::RewriteStack stack;
  FreeCoder coder(&tm, &stack);
  const Term_* restore = nullptr;
  const Term_* p = code(coder, "(bvult (bvadd x y) #x05)", &restore);
  ASSERT_TRUE(is_proxy(p));
  // Nested: the comparison's proxy stands for a comparison of the sum's proxy.
  const Term_* inner = coder.proxied_term(p)->get_child(0);
  ASSERT_TRUE(is_proxy(inner));
  EXPECT_EQ(coder.proxied_term(inner), term("(bvadd x y)"));
  code(coder, "(= x #x05)", &restore);
  EXPECT_EQ(restore, tm.true_term);
  EXPECT_FALSE(coder.has_its_unconstraint_part_restored(inner));
}

TEST_F(FreeCoderTest, PopMakesInputsFreshAgain) {
  brox::RewriteStack stack;
  FreeCoder coder(&tm, &stack);
  const Term_* restore = nullptr;
  stack.push_backtrack_point();
  coder.push_backtrack_point();
  const Term_* p = code(coder, "(bvult x y)", &restore);
  ASSERT_TRUE(is_proxy(p));
  EXPECT_TRUE(coder.is_proxy_for_unconstrained_term(p));
  const size_t steps = stack.size();
  coder.pop_backtrack_point();
  stack.pop_backtrack_point();
  EXPECT_FALSE(coder.is_proxy_for_unconstrained_term(p));
  EXPECT_EQ(code(coder, "(bvult x y)", &restore), p);
  EXPECT_EQ(stack.size(), steps - 1);  // the same step again, without the marker
}

}  // namespace
