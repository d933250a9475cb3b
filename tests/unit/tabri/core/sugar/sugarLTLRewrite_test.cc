// The LTL rewritings of the PSL translation: simplifying constructors,
// duals and the syntactic classes, equality simplification, the split into
// init, invariant and transition parts, and the SB00/EH00 rules. Each case
// states the expected formula; the meaning of every rewriting is also
// checked against the core's model checking by tests/drivers/pslrewrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

const char kModel[] =
    "MODULE main\nVAR p : boolean; q : boolean; r : boolean; s : boolean;\n"
    "  e : {a, b, c}; f : {u, v}; x : 0..3; y : 0..3;\n";

class SugarLTLRewriteTest : public SugarPslEnv {
 protected:
  void SetUp() override {
    SugarPslEnv::SetUp();
    ASSERT_TRUE(load(kModel));
  }
  SymbTable_ptr st() { return compile_env_symb_table(env); }
  // A formula written in PSL's LTL operators, as a core LTL formula.
  node_ptr ltl(const char* text) {
    node_ptr tree = parse(text);
    EXPECT_NE(tree, nullptr) << text;
    return tree == nullptr ? nullptr : PslNode_pslltl2ltl(env, tree, PSL2SMV);
  }
  node_ptr v(node_ptr a, node_ptr b) { return node(V, a, b); }
  // The printed formula without blanks.
  std::string text(node_ptr n) {
    std::string t = print(n);
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  }
};

TEST_F(SugarLTLRewriteTest, ConstructorsSimplifyAndSayWhetherTheyDid) {
  const struct {
    int op;
    const char* a;
    const char* b;
    bool duals;
    const char* result;
    bool changed;
  } cases[] = {
      {AND, "p", "!p", true, "FALSE", true},
      {OR, "p", "!p", false, "TRUE", true},
      {AND, "always p", "p", true, "Gp", true},
      {OR, "p", "eventually! p", false, "Fp", true},
      {AND, "always p", "eventually! !p", true, "FALSE", true},
      {AND, "always p", "eventually! !p", false, "(Gp&F!p)", false},
      {AND, "p", "q", true, "(p&q)", false},
      {OR, "p", "FALSE", false, "p", true},
      {AND, "TRUE", "q", true, "q", true},
  };
  for (const auto& c : cases) {
    char changed = 0;
    node_ptr res = c.op == AND ? LTL_make_and(nodes(), ltl(c.a), ltl(c.b), &changed, c.duals)
                               : LTL_make_or(nodes(), ltl(c.a), ltl(c.b), &changed);
    EXPECT_EQ(text(res), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(changed != 0, c.changed) << c.a << " / " << c.b;
  }
  char changed = 0;
  EXPECT_EQ(LTL_make_not(nodes(), ltl("!p"), &changed), ltl("p"));
  EXPECT_TRUE(changed);
}

TEST_F(SugarLTLRewriteTest, DualsClassesAndComparison) {
  EXPECT_EQ(text(LTL_dual(nodes(), ltl("always p"))), "(TRUEU!p)");
  EXPECT_EQ(text(LTL_dual(nodes(), ltl("p until! q"))), "(!pV!q)");
  EXPECT_EQ(text(LTL_dual(nodes(), node(PSL_X, ltl("p")))), "X!p");
  // Relational atoms are atoms, not faults.
  node_ptr less = ltl("x < y");
  EXPECT_EQ(LTL_dual(nodes(), less), node(NOT, less));
  EXPECT_FALSE(LTL_pef(less));
  EXPECT_TRUE(LTL_puf(node(G, less)));
  EXPECT_TRUE(LTL_pef(node(U, ltl("TRUE"), ltl("p"))));
  EXPECT_TRUE(LTL_puf(v(ltl("FALSE"), ltl("p"))));
  EXPECT_FALSE(LTL_pef(ltl("p until! q")));

  EXPECT_TRUE(LTL_treecmp(nullptr, nullptr));
  EXPECT_FALSE(LTL_treecmp(ltl("1"), ltl("2")));
  // Two trees of equal shape that are different nodes (not hash-consed).
  node_ptr a = NodeMgr_new_node(nodes(), AND, ltl("p"), ltl("q"));
  node_ptr b = NodeMgr_new_node(nodes(), AND, ltl("p"), ltl("q"));
  EXPECT_TRUE(LTL_treecmp(a, b));
  EXPECT_FALSE(LTL_treecmp(a, ltl("p | q")));
  NodeMgr_free_node(nodes(), a);
  NodeMgr_free_node(nodes(), b);

  // A relational atom in a conjunction reaches the dual check.
  char changed = 0;
  EXPECT_EQ(text(LTL_make_and(nodes(), less, ltl("p"), &changed, true)), "(x<y&p)");
}

TEST_F(SugarLTLRewriteTest, EqualitiesDecideTheirConjunction) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"x = 1 & x = 2", "FALSE"},
      {"x = 1 & p & x = 1", "(x=1&p)"},
      {"e = a & e = b", "FALSE"},
      {"e = a & (p | e = b)", "(e=a&(p|e=b))"},
      // Two variables decide nothing; an expression side stays as it is.
      {"x = y & x = 1", "(x=y&x=1)"},
      {"x = y + 1 & x = 1", "(x=y+1&x=1)"},
      {"always (x = 1 & x = 3)", "GFALSE"},
  };
  for (const auto& c : cases) {
    node_ptr res = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { res = LTL_simplify_and_equal(st(), ltl(c.in)); }))
        << c.in;
    EXPECT_EQ(text(res), c.out) << c.in;
  }
  char changed = 0;
  EXPECT_EQ(LTL_simplify_equal_and_notequal(st(), ltl("x = x"), &changed), ltl("TRUE"));
  EXPECT_EQ(LTL_simplify_equal_and_notequal(st(), ltl("x != x"), &changed), ltl("FALSE"));
  EXPECT_EQ(LTL_simplify_equal_and_notequal(st(), ltl("e = u"), &changed), ltl("FALSE"));
  EXPECT_TRUE(changed);
}

TEST_F(SugarLTLRewriteTest, ExtractionSplitsInitInvariantTransition) {
  const struct {
    const char* in;
    const char* rest;
    const char* init;
    const char* invar;
    const char* trans;
  } cases[] = {
      {"always (p & next! q)", "", "", "p", "next(q)"},
      {"(p & (always r)) & (eventually! s)", "Fs", "p", "r", ""},
      {"(always (p -> next! q)) & q", "", "q", "", "(p->next(q))"},
      {"always (next! next! p)", "G(X(Xp))", "", "", ""},
  };
  for (const auto& c : cases) {
    node_ptr rest = nullptr, init = nullptr, invar = nullptr, trans = nullptr;
    LTL_extract_invar_trans(nodes(), ltl(c.in), &rest, &init, &invar, &trans);
    EXPECT_EQ(text(rest), c.rest) << c.in;
    EXPECT_EQ(text(init), c.init) << c.in;
    EXPECT_EQ(text(invar), c.invar) << c.in;
    EXPECT_EQ(text(trans), c.trans) << c.in;
  }
  node_ptr invar = nullptr, trans = nullptr;
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    Prop_extract_invar_trans(nodes(), ltl("p & eventually! q"), &invar, &trans);
  }));
  EXPECT_NE(read_all(err).find("Prop_extract_invar_trans: unexpected type of expression"),
            std::string::npos);
}

TEST_F(SugarLTLRewriteTest, Sb00Eh00Rules) {
  const struct {
    node_ptr in;
    const char* out;
  } cases[] = {
      {ltl("always always p"), "Gp"},
      {ltl("eventually! eventually! p"), "Fp"},
      {ltl("next! TRUE"), "TRUE"},
      {ltl("TRUE until! p"), "Fp"},
      {ltl("p until! FALSE"), "FALSE"},
      {v(ltl("p"), ltl("TRUE")), "TRUE"},
      {ltl("eventually! always eventually! p"), "G(Fp)"},
      {ltl("always eventually! always p"), "F(Gp)"},
      {ltl("next! eventually! always p"), "F(Gp)"},
      {ltl("eventually! next! p"), "X(Fp)"},
      {ltl("always next! p"), "X(Gp)"},
      {ltl("always p & always q"), "G(p&q)"},
      {ltl("always (p & always q)"), "G(p&q)"},
      {ltl("p -> FALSE"), "!p"},
      {ltl("!p -> FALSE"), "p"},
      {ltl("p <-> TRUE"), "p"},
      {ltl("p until! (p until! q)"), "(pUq)"},
      // b implies a: a V b is b; b excludes a: a V b is G b.
      {v(ltl("p"), ltl("p & q")), "(p&q)"},
      {v(ltl("p"), ltl("!p & q")), "G(!p&q)"},
      // The dual of a implying b does not make a V b into G b.
      {v(ltl("p"), ltl("!p | q")), "(pV(!p|q))"},
      {ltl("p until! q"), "(pUq)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(LTL_rewrite_SB00_EH00(st(), c.in)), c.out);
  // The result is memoised: a second call gives the same node.
  node_ptr f = ltl("always (p & always q)");
  EXPECT_EQ(LTL_rewrite_SB00_EH00(st(), f), LTL_rewrite_SB00_EH00(st(), f));
  EXPECT_NE(sb00_eh00_memoized(env, f), nullptr);
}

}  // namespace
