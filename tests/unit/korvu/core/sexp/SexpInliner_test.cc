// The definition inliner: learning equalities and substituting them back.

#include "korvu/core/sexp/SexpInliner.h"

#include <algorithm>

#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

class SexpInlinerTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    p = state("p", boolean());
    a = state("a", integer());
    b = state("b", integer());
    c = state("c", integer());
    x = state("x", integer());
    r = state("r", real());
    inliner = SexpInliner_create(st, 0);
  }
  void TearDown() override {
    SexpInliner_destroy(inliner);
    SymbTestEnv::TearDown();
  }
  node_ptr conj(std::initializer_list<node_ptr> items) {
    node_ptr result = nullptr;
    for (node_ptr e : items) result = result == nullptr ? e : find(AND, result, e);
    return result;
  }
  // A conjunct that teaches nothing.
  node_ptr filler() { return find(LT, a, num(10)); }
  bool mentions(node_ptr e, node_ptr var) {
    if (e == nullptr) return false;
    if (e == var) return true;
    if (node_get_type(e) == ATOM || node_get_type(e) == NUMBER) return false;
    return mentions(car(e), var) || mentions(cdr(e), var);
  }
  std::vector<std::string> members(Set_t set) {
    std::vector<std::string> out;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      out.push_back(print(Set_GetMember(set, it)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The passes an inliner with the given bound makes over f, counted in its
  // log.
  int passes(node_ptr f, uint64_t limit) {
    SexpInliner_ptr limited = SexpInliner_create(st, limit);
    const size_t before = errors().size();
    set_verbose_level(opts, 7);
    InlineRes_destroy(SexpInliner_inline(limited, f, nullptr));
    set_verbose_level(opts, 0);
    SexpInliner_destroy(limited);
    const std::string text = errors().substr(before);
    int count = 0;
    for (size_t at = text.find("In sexp_inliner_extract_candidate_equals:");
         at != std::string::npos;
         at = text.find("In sexp_inliner_extract_candidate_equals:", at + 1)) {
      ++count;
    }
    return count;
  }

  SexpInliner_ptr inliner = nullptr;
  node_ptr p, a, b, c, x, r;
};

TEST_F(SexpInlinerTest, ABooleanVariableIsLearntAsTrue) {
  InlineRes_ptr res =
      SexpInliner_inline(inliner, conj({p, find(NOT, find(AND, p, find(EQUAL, a, b)))}), nullptr);
  EXPECT_EQ(members(InlineRes_get_equivalences(res)), (std::vector<std::string>{"(p <-> TRUE)"}));
  InlineRes_destroy(res);
}

// !p learns p <-> FALSE under a negation; p in the negated disjunction is
// the same variable in the same polarity and must answer the same: the
// formula says p and q are both false, which is satisfiable.
TEST_F(SexpInlinerTest, ANegatedVariableAndANegationOfItAreLearntApart) {
  node_ptr q = state("q", boolean());
  node_ptr f = conj({find(NOT, p, nullptr), find(NOT, find(OR, q, p), nullptr)});
  InlineRes_ptr res = SexpInliner_inline(inliner, f, nullptr);
  EXPECT_EQ(print(InlineRes_get_inlined_expr(res)), "TRUE");
  EXPECT_EQ(members(InlineRes_get_equivalences(res)),
            (std::vector<std::string>{"(p <-> FALSE)", "(q <-> FALSE)"}));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, LearntEqualitiesAreSubstitutedAway) {
  node_ptr f = conj({filler(), find(EQUAL, b, a), find(EQUAL, c, find(PLUS, b, num(1)))});
  bool changed = false;
  InlineRes_ptr res = SexpInliner_inline(inliner, f, &changed);
  node_ptr inlined = InlineRes_get_inlined_expr(res);
  EXPECT_FALSE(mentions(inlined, b)) << print(inlined);
  EXPECT_FALSE(mentions(inlined, c)) << print(inlined);
  EXPECT_EQ(members(InlineRes_get_equivalences(res)),
            (std::vector<std::string>{"b = a", "c = a + 1"}));
  EXPECT_EQ(InlineRes_get_original_expr(res), f);
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, SelfReferringEqualityIsReintroduced) {
  node_ptr loop = find(EQUAL, x, find(PLUS, x, num(1)));
  InlineRes_ptr res = SexpInliner_inline(inliner, conj({filler(), loop}), nullptr);
  EXPECT_TRUE(mentions(InlineRes_get_inlined_expr(res), x));
  EXPECT_TRUE(Set_IsEmpty(InlineRes_get_equivalences(res)));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, LightestEqualityPerVariableWins) {
  node_ptr heavy = find(EQUAL, x, find(PLUS, a, b));
  node_ptr light = find(EQUAL, x, c);
  InlineRes_ptr res = SexpInliner_inline(inliner, conj({filler(), heavy, light}), nullptr);
  const std::vector<std::string> kept = members(InlineRes_get_equivalences(res));
  // x = c is used; the heavier one comes back as c = a + b and is learnt in
  // the next pass.
  EXPECT_NE(std::find(kept.begin(), kept.end(), "x = c"), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), "c = a + b"), kept.end());
  EXPECT_FALSE(mentions(InlineRes_get_inlined_expr(res), x));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, WhatIsNeverLearnt) {
  struct Case {
    const char* what;
    node_ptr formula;
  } cases[] = {
      {"a set", find(EQUAL, x, find(UNION, num(1), num(2)))},
      {"an integer equal to a real expression", find(EQUAL, x, find(PLUS, r, num(1)))},
  };
  for (const Case& k : cases) {
    InlineRes_ptr res = SexpInliner_inline(inliner, conj({filler(), k.formula}), nullptr);
    EXPECT_TRUE(Set_IsEmpty(InlineRes_get_equivalences(res))) << k.what;
    InlineRes_destroy(res);
  }
}

TEST_F(SexpInlinerTest, IntegerEqualToARealVariableTargetsTheReal) {
  InlineRes_ptr res = SexpInliner_inline(inliner, conj({filler(), find(EQUAL, x, r)}), nullptr);
  EXPECT_EQ(members(InlineRes_get_equivalences(res)), (std::vector<std::string>{"r = x"}));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, BlacklistedVariableIsNeverReplaced) {
  SexpInliner_blacklist_name(inliner, b);
  InlineRes_ptr res = SexpInliner_inline(
      inliner, conj({filler(), find(EQUAL, b, a), find(LT, b, num(3))}), nullptr);
  EXPECT_TRUE(mentions(InlineRes_get_inlined_expr(res), b));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, InliningTheSameFormulaTwiceLearnsTheSameEqualities) {
  node_ptr f = conj({filler(), find(EQUAL, b, a), find(LT, b, num(3))});
  InlineRes_ptr first = SexpInliner_inline(inliner, f, nullptr);
  InlineRes_ptr second = SexpInliner_inline(inliner, f, nullptr);
  EXPECT_EQ(members(InlineRes_get_equivalences(first)),
            members(InlineRes_get_equivalences(second)));
  EXPECT_EQ(InlineRes_get_result(first), InlineRes_get_result(second));
  InlineRes_destroy(first);
  InlineRes_destroy(second);
}

TEST_F(SexpInlinerTest, ForcedEquivalencesAndInvariants) {
  EXPECT_FALSE(SexpInliner_force_equivalence(inliner, x, find(PLUS, x, num(1))));
  EXPECT_FALSE(SexpInliner_force_equivalence(inliner, x, find(TWODOTS, num(0), num(3))));
  EXPECT_TRUE(SexpInliner_force_equivalence(inliner, x, find(PLUS, a, num(2))));
  bool changed = true;
  node_ptr out = SexpInliner_inline_no_learning(inliner, find(LT, x, b), &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(print(out), "a + 2 < b");
  EXPECT_TRUE(SexpInliner_force_invariant(inliner, c, num(4)));
  EXPECT_FALSE(SexpInliner_force_invariant(inliner, c, num(4)));
  EXPECT_EQ(print(SexpInliner_inline_no_learning(inliner, find(LT, c, b), &changed)), "4 < b");
  SexpInliner_clear_equivalences(inliner);
  EXPECT_EQ(SexpInliner_inline_no_learning(inliner, find(LT, x, b), &changed), find(LT, x, b));
  EXPECT_FALSE(changed);
}

TEST_F(SexpInlinerTest, InvariantAssignmentsAreLearnt) {
  node_ptr assign = find(EQDEF, x, find(PLUS, a, num(1)));
  InlineRes_ptr res =
      SexpInliner_inline(inliner, conj({filler(), assign, find(LT, x, b)}), nullptr);
  EXPECT_EQ(members(InlineRes_get_invariants(res)), (std::vector<std::string>{"x := a + 1"}));
  EXPECT_FALSE(mentions(InlineRes_get_inlined_expr(res), x));
  InlineRes_destroy(res);
}

TEST_F(SexpInlinerTest, FixpointLimitBoundsThePasses) {
  node_ptr f = conj({filler(), find(EQUAL, x, find(PLUS, a, b)), find(EQUAL, x, c)});
  EXPECT_EQ(passes(f, 1), 2);
  EXPECT_GT(passes(f, 0), 2);
}

// p <-> TRUE beats the heavier p = (a < 10 | c < 3), which comes back in
// every pass in the form it was learnt and is substituted again; that alone
// is no change, or an unbounded run never ends (and grows the formula by a
// copy of the disjunction in every pass).
TEST_F(SexpInlinerTest, AnEqualityReintroducedInEveryPassStillReachesTheFixpoint) {
  node_ptr either = find(OR, find(LT, a, num(10)), find(LT, c, num(3)));
  node_ptr f = conj({find(LT, b, num(5)), p, find(IFF, p, either)});
  ASSERT_EQ(passes(f, 50), 2);
  EXPECT_EQ(passes(f, 0), 2);
  InlineRes_ptr res = SexpInliner_inline(inliner, f, nullptr);
  node_ptr inlined = InlineRes_get_inlined_expr(res);
  EXPECT_FALSE(mentions(inlined, p)) << print(inlined);
  // The last pass, which changes nothing, conjoins it once more.
  int copies = 0;
  for (node_ptr e = inlined; e != nullptr; e = node_get_type(e) == AND ? car(e) : nullptr) {
    if ((node_get_type(e) == AND ? cdr(e) : e) == either) ++copies;
  }
  EXPECT_LE(copies, 2) << print(inlined);
  EXPECT_EQ(members(InlineRes_get_equivalences(res)), (std::vector<std::string>{"(p <-> TRUE)"}));
  InlineRes_destroy(res);
}

// x = a + b loses to x = c and comes back as c = a + b, learnt in the second
// pass: c goes from every conjunct, also from those the first pass left as
// they were.
TEST_F(SexpInlinerTest, AnEqualityLearntInALaterPassIsSubstitutedEverywhere) {
  node_ptr f = conj({find(LT, c, num(5)), find(EQUAL, x, find(PLUS, a, b)), find(EQUAL, x, c)});
  InlineRes_ptr res = SexpInliner_inline(inliner, f, nullptr);
  node_ptr inlined = InlineRes_get_inlined_expr(res);
  EXPECT_FALSE(mentions(inlined, c)) << print(inlined);
  EXPECT_FALSE(mentions(inlined, x)) << print(inlined);
  InlineRes_destroy(res);
}
