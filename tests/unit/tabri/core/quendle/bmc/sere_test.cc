// The SERE satisfaction encoding: each SERE over an interval against the
// formula it must be equivalent to (checked by the solver), the length
// ranges that cut intervals away, the expansion of counted repetitions and
// the refusal of operators the encoding does not know.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcSere.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// Encodes SEREs built by hand over two free Booleans and compares each result with a reference.
// Where the encoder must return a constant or a known node, the nodes are compared by pointer;
// where only the meaning has to match, the solver decides. An interval includes its first time and
// excludes its last, so 0 to 2 holds two letters. A null result means the SERE was refused, which
// differs from the constant FALSE for a SERE that cannot match.
const char* kSereModel = "MODULE main\nVAR a : boolean; b : boolean;\n";

class SereTest : public BroxEncTest {
 protected:
  void SetUp() override {
    BroxEncTest::SetUp();
    build(kSereModel);
  }
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr braces(const char* text) {
    return psl_node_make_sere_propositional(nodes(), parse(text));
  }
  node_ptr concat(node_ptr l, node_ptr r) { return psl_node_make_sere_concat(nodes(), l, r); }
  node_ptr fusion(node_ptr l, node_ptr r) { return psl_new_node(nodes(), PSL_SEREFUSION, l, r); }
  node_ptr star(node_ptr s) { return psl_node_make_sere_star(nodes(), s); }
  node_ptr either(node_ptr l, node_ptr r) { return psl_node_make_sere_compound(nodes(), l, OR, r); }
  // The operand sits one level down, under the PSL_LBSPLAT node, and the count is the right child:
  // a number for an exact count or a PSL_RANGE node for bounds.
  node_ptr counted(node_ptr s, node_ptr count) {
    return psl_new_node(nodes(), PSL_SEREREPEATED, psl_new_node(nodes(), PSL_LBSPLAT, s, nullptr),
                        count);
  }
  node_ptr number(int n) { return psl_node_make_number(nodes(), n); }
  // e at time t, untimed e being a model expression text.
  node_ptr at_time(const char* text, int t) {
    return BroxBmc_untimed_expr_to_time(exprs(), parse(text), t);
  }
  // The default bound of 10 lies beyond every interval that relies on it, so the rule for the last
  // time does not interfere there. The encoder takes k before the interval ends, unlike this
  // helper.
  node_ptr sat(node_ptr sere, int from, int to, int k = 10) {
    return Brox_Bmc_Gen_SereSat(env, sere, k, from, to);
  }
  // The solver finds the two formulas equivalent.
  bool equivalent(node_ptr a, node_ptr b) {
    // The assertion has to be popped again: a negated equivalence that is unsatisfiable would
    // otherwise stay asserted and make every later comparison succeed.
    BroxEnc_push_backtrack_point(brox);
    // A model of the negated iff is an assignment on which the two formulas differ, so they are
    // equivalent exactly when there is none.
    BroxEnc_assert_expr(brox, ExprMgr_not(exprs(), ExprMgr_iff(exprs(), a, b)));
    const int res = BroxEnc_solve(brox);
    BroxEnc_pop_backtrack_point(brox);
    // Only 0, unsatisfiable, counts as proof; every other solver result reads as not equivalent.
    return res == 0;
  }
  // Starting from TRUE makes the empty list the neutral conjunction.
  node_ptr conj(std::initializer_list<node_ptr> es) {
    node_ptr res = ExprMgr_true(exprs());
    for (node_ptr e : es) res = ExprMgr_and(exprs(), res, e);
    return res;
  }
  node_ptr F() { return ExprMgr_false(exprs()); }
  node_ptr T() { return ExprMgr_true(exprs()); }
};

TEST_F(SereTest, IntervalsAgainstTheirFormulas) {
  node_ptr a = braces("a"), b = braces("b");
  // Some rows depend on lengths. Over 5 letters the b branch of a[*] | b drops out, as b takes one
  // letter. In a && (a;b)[*] one letter suits a, but the star only takes 0, 2, 4 and so on, hence
  // FALSE. [*0] takes no letter, so b follows a directly at time 1.
  struct Case {
    const char* what;
    node_ptr sere;
    int from, to;
    node_ptr expected;
  } cases[] = {
      {"a;b over 2 letters", concat(a, b), 0, 2, conj({at_time("a", 0), at_time("b", 1)})},
      {"a;b from 3", concat(a, b), 3, 5, conj({at_time("a", 3), at_time("b", 4)})},
      {"a[*] over 3 letters", star(a), 0, 3,
       conj({at_time("a", 0), at_time("a", 1), at_time("a", 2)})},
      {"a:b over one letter", fusion(a, b), 4, 5, conj({at_time("a", 4), at_time("b", 4)})},
      {"a[*] | b over 5 letters", either(star(a), b), 0, 5,
       conj({at_time("a", 0), at_time("a", 1), at_time("a", 2), at_time("a", 3), at_time("a", 4)})},
      {"a[*] | b over 1 letter", either(star(a), b), 2, 3,
       ExprMgr_or(exprs(), at_time("a", 2), at_time("b", 2))},
      {"(a;b)[*] over 4 letters", star(concat(a, b)), 0, 4,
       conj({at_time("a", 0), at_time("b", 1), at_time("a", 2), at_time("b", 3)})},
      {"a && (a;b)[*] over 1 letter", psl_node_make_sere_2ampersand(nodes(), a, star(concat(a, b))),
       0, 1, F()},
      {"a;[*0];b", concat(a, concat(counted(braces("TRUE"), number(0)), b)), 0, 2,
       conj({at_time("a", 0), at_time("b", 1)})},
  };
  for (const Case& c : cases) {
    node_ptr got = sat(c.sere, c.from, c.to);
    // Stops before a refused SERE reaches the solver as a null formula.
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_TRUE(equivalent(got, c.expected)) << c.what;
  }
}

TEST_F(SereTest, RangesCutImpossibleLengthsWithoutEncoding) {
  node_ptr a = braces("a"), b = braces("b");
  // a;b takes exactly two letters, so one letter is too few here and three are too many in the
  // next check. Pointer equality with FALSE shows that no formula was built.
  EXPECT_EQ(sat(concat(a, b), 0, 1), F());
  EXPECT_EQ(sat(concat(a, b), 0, 3), F());
  // Fusion overlaps its operands in one shared letter, so it cannot match the empty interval,
  // whereas a star and a zero count can.
  EXPECT_EQ(sat(fusion(a, b), 4, 4), F());
  EXPECT_EQ(sat(star(a), 0, 0), T());
  EXPECT_EQ(sat(counted(a, number(0)), 1, 1), T());
  EXPECT_EQ(sat(counted(a, number(0)), 1, 2), F());
  struct Case {
    node_ptr sere;
    // A max of -1 stands for no upper limit. Concatenation adds lengths, and fusion subtracts the
    // shared letter: 2 + 2 - 1 = 3. Alternatives take the smallest min and largest max, while &&
    // intersects: 0 or more with exactly 2 leaves 2 to 2.
    int min, max;
  } ranges[] = {
      {a, 1, 1},
      {concat(a, concat(a, b)), 3, 3},
      {fusion(a, b), 1, 1},
      {fusion(concat(a, b), concat(a, b)), 3, 3},
      {either(star(a), b), 0, -1},
      {either(a, concat(a, b)), 1, 2},
      {psl_node_make_sere_2ampersand(nodes(), star(a), concat(a, b)), 2, 2},
      {concat(star(a), b), 1, -1},
  };
  for (const Case& c : ranges) {
    node_ptr r = brox_bmc_gen_seresat_range_compute(env, c.sere);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(node_get_int(car(r)), c.min);
    EXPECT_EQ(node_get_int(cdr(r)), c.max);
  }
}

TEST_F(SereTest, TransitionPropositionsAtTheLastTime) {
  // A bare proposition with next reads the state after its letter, which
  // the bound does not have at its last time; in braces it is not looked
  // into.
  node_ptr bare = parse("next(a)");
  // The letter is at time 2 and the interval ends at the bound 3, so the result is FALSE. The next
  // check ends at 2, one step earlier, and gets the ordinary formula.
  EXPECT_EQ(sat(bare, 2, 3, 3), F());
  EXPECT_TRUE(equivalent(sat(bare, 1, 2, 3), at_time("next(a)", 1)));
  node_ptr in_braces = psl_node_make_sere_propositional(nodes(), bare);
  EXPECT_TRUE(equivalent(sat(in_braces, 2, 3, 3), at_time("next(a)", 2)));
}

TEST_F(SereTest, CountedRepetitionsAreExpanded) {
  node_ptr a = braces("a");
  // Comparing pointers also fixes the shape: copies nest to the right, and a range lists its
  // alternatives from the shortest up.
  EXPECT_EQ(psl_node_sere_remove_star_count(nodes(), counted(a, number(3))),
            concat(a, concat(a, a)));
  node_ptr range23 = psl_new_node(nodes(), PSL_RANGE, number(2), number(3));
  EXPECT_EQ(psl_node_sere_remove_star_count(nodes(), counted(a, range23)),
            either(concat(a, a), concat(a, concat(a, a))));
  node_ptr range01 = psl_new_node(nodes(), PSL_RANGE, number(0), number(1));
  // Zero repetitions are written as TRUE[*0], whatever the operand was, so a[*0:1] becomes
  // TRUE[*0] | a.
  node_ptr empty = counted(psl_node_make_true(nodes()), number(0));
  EXPECT_EQ(psl_node_sere_remove_star_count(nodes(), counted(a, range01)), either(empty, a));
  // An open range: at least lo repetitions.
  node_ptr open =
      psl_new_node(nodes(), PSL_RANGE, number(1), psl_new_node(nodes(), PSL_INF, nullptr, nullptr));
  EXPECT_EQ(psl_node_sere_remove_star_count(nodes(), counted(a, open)), concat(a, star(a)));
}

TEST_F(SereTest, UnhandledOperatorsGiveNoFormula) {
  node_ptr plus = psl_new_node(nodes(), PSL_SEREREPEATED,
                               psl_new_node(nodes(), PSL_LBPLUSRB, braces("a"), nullptr), nullptr);
  // The refused operator is only the right operand here, so null must come up through the
  // enclosing concatenation.
  EXPECT_EQ(sat(concat(braces("b"), plus), 0, 3), nullptr);
  EXPECT_NE(errors().find("brox_bmc_gen_seresat_range_compute: not handled expression:"),
            std::string::npos);
  EXPECT_EQ(Brox_Bmc_Gen_SereProblem(brox, sexp, plus, T(), 3), nullptr);
}

TEST_F(SereTest, BoundZeroHasNoWitness) {
  // At bound 0 even a one-letter SERE yields the constant FALSE, not the null that marks a
  // refusal.
  EXPECT_EQ(Brox_Bmc_Gen_SereProblem(brox, sexp, braces("a"), T(), 0), F());
}

}  // namespace
