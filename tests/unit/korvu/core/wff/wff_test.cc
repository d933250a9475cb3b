#include "korvu/core/wff/wff.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/node/leaf_kinds.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

class WffTest : public WffTestEnv {
 protected:
  void SetUp() override {
    WffTestEnv::SetUp();
    // Variables are DOT nodes with an empty context. A bare atom would not do, since the normal
    // form conversion refuses it as an unexpected leaf.
    p = find(DOT, nullptr, atom("p"));
    q = find(DOT, nullptr, atom("q"));
    // The recognizer comes from the formula package, so the base SetUp has to initialize that
    // package first.
    lr = wff_env_logic_recognizer(env);
  }
  node_ptr nt(node_ptr a) { return find(NOT, a); }
  node_ptr p, q;
  MasterLogicRecognizer_ptr lr;
};

TEST_F(WffTest, Constructors) {
  node_ptr t = Wff_make_truth(mgr), f = Wff_make_falsity(mgr);
  // A constant operand is simplified away on either side: the deciding one is returned itself, and
  // the neutral one gives back the other operand unchanged.
  EXPECT_EQ(Wff_make_and(mgr, f, p), f);
  EXPECT_EQ(Wff_make_and(mgr, p, f), f);
  EXPECT_EQ(Wff_make_and(mgr, t, p), p);
  EXPECT_EQ(Wff_make_and(mgr, p, q), find(AND, p, q));
  EXPECT_EQ(Wff_make_or(mgr, p, f), p);
  EXPECT_EQ(Wff_make_or(mgr, t, p), t);
  // Zero repetitions return the operand itself, and two nest X twice.
  EXPECT_EQ(Wff_make_opnext_times(mgr, p, 0), p);
  EXPECT_EQ(Wff_make_opnext_times(mgr, p, 2), find(X, find(X, p)));
  EXPECT_EQ(Wff_make_releases(mgr, p, q), find(V, p, q));
  EXPECT_EQ(Wff_make_implies(mgr, p, q), find(IMPLIES, p, q));
}

TEST_F(WffTest, NegationNormalForm) {
  // A negation moves inwards by swapping each operator for its dual: G with F, U with V, S with T,
  // H with O. It also passes through X and NEXT, but stops at a comparison such as p = 1, which
  // counts as a leaf. Constants are simplified on the way: !(p & TRUE) would be !p | FALSE and
  // ends as !p.
  struct Case {
    node_ptr in;
    node_ptr out;
  } cases[] = {
      {nt(find(G, p)), find(F, nt(p))},
      {nt(find(U, p, q)), find(V, nt(p), nt(q))},
      {nt(find(IMPLIES, p, q)), find(AND, p, nt(q))},
      {nt(find(S, p, q)), find(T, nt(p), nt(q))},
      {nt(find(AND, p, find(TRUE))), nt(p)},
      {nt(find(X, find(NEXT, p))), find(X, find(NEXT, nt(p)))},
      {find(XOR, p, q), find(OR, find(AND, p, nt(q)), find(AND, nt(p), q))},
      {nt(find(IFF, p, q)), find(OR, find(AND, p, nt(q)), find(AND, nt(p), q))},
      {nt(find(EQUAL, p, num(1))), nt(find(EQUAL, p, num(1)))},
      {nt(find(H, find(FALSE))), find(O, find(TRUE))},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(Wff2Nnf(env, cases[i].in), cases[i].out)
        << "case " << i << ": " << print(Wff2Nnf(env, cases[i].in));
  }
  // An absent formula stays absent and is not an error.
  EXPECT_EQ(Wff2Nnf(env, nullptr), nullptr);
  EXPECT_FALSE(completes([&] { Wff2Nnf(env, find(AND, p, atom("raw"))); }));
  // The messages contain node type numbers, so renumbering the node kinds changes these expected
  // texts.
  EXPECT_NE(errors().find("w2w_wff_mk_nnf: unexpected leaf 165"), std::string::npos);
  EXPECT_FALSE(completes([&] { Wff2Nnf(env, find(EX, p)); }));
  EXPECT_NE(errors().find("w2w_wff_mk_nnf: unexpected TOKEN 175"), std::string::npos);
}

// A formula nested deeper than the stack can walk (the test's own thread has
// a few megabytes) is refused as an ordinary error; a long chain of the same
// shape within reach converts as usual.
TEST_F(WffTest, NegationNormalFormOfTooDeepAFormulaIsRefused) {
  auto chain = [&](int depth) {
    node_ptr f = p;
    // Grows to the left: depth 2 gives ((p & !G q) & !G q). The final negation then has to travel
    // down the whole chain.
    for (int i = 0; i < depth; ++i) f = find(AND, f, nt(find(G, q)));
    return nt(f);
  };
  EXPECT_FALSE(completes([&] { Wff2Nnf(env, chain(100000)); }));
  EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos) << errors();
  node_ptr dual = nt(p);
  // Negating the chain turns each AND into OR and cancels the double negation over G q. For depth
  // 2 the result is ((!p | G q) | G q).
  for (int i = 0; i < 1000; ++i) dual = find(OR, dual, find(G, q));
  EXPECT_EQ(Wff2Nnf(env, chain(1000)), dual);
}

TEST_F(WffTest, CasesExpandAndWarnAboutTheirFailure) {
  node_ptr failure = ErrorMgr_failure_make(errmgr, "case conditions are not exhaustive",
                                           FAILURE_CASE_NOT_EXHAUSTIVE, 3);
  node_ptr c = find(EQUAL, p, num(1));
  node_ptr e = find(CASE, find(COLON, c, q), failure);
  // The condition c guards q, and the failure branch leaves just !c, as if the failure were true
  // there.
  EXPECT_EQ(Wff2Nnf(env, e), find(OR, find(AND, c, q), nt(c)));
  const std::string text = errors();
  const char* warning = "Warning: at line 3 CASE expression might contain not exhaustive";
  const size_t first = text.find(warning);
  EXPECT_NE(first, std::string::npos);
  // Searching on from just after the first match shows that the warning is given once only.
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
}

TEST_F(WffTest, LogicClasses) {
  // The class of a formula comes from the strongest construct found below it. One NEXT is enough,
  // even in the middle of a CONS list, under a CONTEXT or among the arguments of a function.
  struct Case {
    node_ptr expr;
    LogicType type;
  } cases[] = {
      {find(AND, p, q), EXP_SIMPLE},
      {find(AND, p, find(X, q)), EXP_LTL},
      {find(AND, p, find(NEXT, q)), EXP_NEXT},
      {find(EX, p), EXP_CTL},
      {find(CONS, p, find(CONS, find(NEXT, q), find(CONS, q, nullptr))), EXP_NEXT},
      {find(OR, find(V, p, q), p), EXP_LTL},
      {find(CONTEXT, atom("m"), find(NEXT, p)), EXP_NEXT},
      {find(NFUNCTION, atom("f"), find(CONS, find(NEXT, p), nullptr)), EXP_NEXT},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(MasterLogicRecognizer_recognize(lr, cases[i].expr, nullptr), cases[i].type)
        << "case " << i;
  }
  // A node type that no recognizer accepts gives a warning and EXP_ERROR, and the call still
  // returns. EQDEF below raises an error instead.
  EXPECT_EQ(MasterLogicRecognizer_recognize(lr, find(AND, p, find(5000)), nullptr), EXP_ERROR);
  EXPECT_NE(errors().find("Warning: no compatible logic recognizer found for expression:\n"),
            std::string::npos);
  EXPECT_FALSE(completes([&] { MasterLogicRecognizer_recognize(lr, find(EQDEF, p, q), nullptr); }));
  EXPECT_NE(errors().find("Internal Error: unhandled operator in expr \n"), std::string::npos);
}

// Constants, names, ranges and counts are simple as they stand: the
// recognizer does not look below them, so a next there does not count.
TEST_F(WffTest, LeavesAreSimpleWithoutALookBelow) {
  node_ptr next = find(NEXT, p);
  for (int kind : constant_and_name_kinds({TWODOTS, COUNT})) {
    EXPECT_EQ(MasterLogicRecognizer_recognize(lr, find(kind, next, next), nullptr), EXP_SIMPLE)
        << kind;
  }
  // The counterpart to the loop: under an ordinary operator the same next is found, so the results
  // above are due to the leaf kinds.
  EXPECT_EQ(MasterLogicRecognizer_recognize(lr, find(UMINUS, next), nullptr), EXP_NEXT);
}

TEST_F(WffTest, DepthAndPropositionalTest) {
  // Depth counts nested temporal operators only. U over X gives 2; below, G over F also gives 2,
  // while the AND and the comparison add nothing.
  EXPECT_EQ(Wff_get_depth(env, find(U, p, find(X, q))), 2);
  EXPECT_EQ(Wff_get_depth(env, find(AND, find(G, find(F, p)), find(EQUAL, p, num(1)))), 2);
  // The depth is defined on negation normal form, so an implication has to be converted first.
  EXPECT_FALSE(completes([&] { Wff_get_depth(env, find(IMPLIES, p, q)); }));
  EXPECT_NE(errors().find("implies should have been nnf-ef away!"), std::string::npos);
  EXPECT_FALSE(completes([&] { Wff_get_depth(env, find(AG, p)); }));
  EXPECT_NE(errors().find("Unexpected CTL operator, node type 180"), std::string::npos);

  // X p is listed as boolean too, so its refusal below is due to the temporal operator and not to
  // its type. PLUS is left out and is refused for its type. The last argument decides whether a
  // NEXT is accepted.
  table->booleans = {p, find(AND, p, q), find(NEXT, p), find(X, p)};
  EXPECT_TRUE(Wff_is_propositional(st, find(AND, p, q), nullptr, false));
  EXPECT_FALSE(Wff_is_propositional(st, find(NEXT, p), nullptr, false));
  EXPECT_TRUE(Wff_is_propositional(st, find(NEXT, p), nullptr, true));
  EXPECT_FALSE(Wff_is_propositional(st, find(X, p), nullptr, true));
  EXPECT_FALSE(Wff_is_propositional(st, find(PLUS, p, q), nullptr, true));
}

int rewriter_calls = 0;
NodeWalker_ptr fake_rewriter(KorvuEnv_ptr) {
  ++rewriter_calls;
  return nullptr;
}

TEST_F(WffTest, RewriterRegistry) {
  WffPkg_register_rewriter(env, fake_rewriter);
  EXPECT_TRUE(WffPkg_unregister_rewriter(env, fake_rewriter));
  // The first removal took the entry out, so a second one finds nothing and reports false.
  EXPECT_FALSE(WffPkg_unregister_rewriter(env, fake_rewriter));
}

}  // namespace
