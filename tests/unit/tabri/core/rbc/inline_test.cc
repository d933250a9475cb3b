/*
 * Checks the inlining of top-level conjuncts that fix or define a variable.
 * RbcInline_apply_inlining collects such assignments in a ConjSet, substitutes them into the
 * formula, and returns a counted, cached InlineResult. The tests read its private fields as well
 * as its accessors. Equal circuits in one manager are the same node, so results are compared as
 * pointers with circuits built by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "tabri/core/rbc/ConjSet_private.h"
#include "tabri/core/rbc/InlineResult_private.h"
#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::TestEnv;

class InlineTest : public ::testing::Test {
 protected:
  InlineTest() : m(Rbc_ManagerAlloc(te.env, 10)) {
    for (int i = 0; i < 10; ++i) Rbc_GetIthVar(m, i);
  }
  ~InlineTest() override { Rbc_ManagerFree(m); }
  Rbc v(int i) { return Rbc_GetIthVar(m, i); }
  Rbc land(Rbc a, Rbc b) { return Rbc_MakeAnd(m, a, b, 0); }
  // Looks up the definition as it was collected, before other assignments are substituted into it;
  // null means the variable has none.
  Rbc assigned(InlineResult_ptr r, int var) {
    auto found = r->conj->assigns.find(v(var));
    return found == r->conj->assigns.end() ? nullptr : found->second.assigned;
  }

  TestEnv te;
  Rbc_Manager* m;
};

TEST_F(InlineTest, DefinitionIsSubstituted) {
  Rbc def = land(v(1), v(2));
  Rbc phi = Rbc_MakeOr(m, v(5), v(3), 0);
  Rbc f = land(Rbc_MakeIff(m, v(5), def, 0), phi);
  InlineResult_ptr r = RbcInline_apply_inlining(m, f);
  EXPECT_EQ(assigned(r, 5), def);
  EXPECT_EQ(InlineResult_get_original_f(r), f);
  // In (x5 <-> (x1 & x2)) & (x5 | x3), replacing x5 makes the first conjunct true and leaves (x1 &
  // x2) | x3. The constraint checked next keeps the link between x5 and its definition.
  EXPECT_EQ(InlineResult_get_inlined_f(r), Rbc_MakeOr(m, def, v(3), 0));
  EXPECT_EQ(InlineResult_get_c(r), Rbc_MakeIff(m, v(5), def, 0));
  EXPECT_EQ(InlineResult_get_inlined_f_and_c(r),
            land(Rbc_MakeIff(m, v(5), def, 0), Rbc_MakeOr(m, def, v(3), 0)));
  InlineResult_destroy(r);
}

TEST_F(InlineTest, BareLiteralsAreFixed) {
  Rbc phi = Rbc_MakeOr(m, v(2), Rbc_MakeIff(m, v(1), v(3), 0), 0);
  InlineResult_ptr r = RbcInline_apply_inlining(m, land(Rbc_MakeNot(m, v(1)), phi));
  EXPECT_EQ(assigned(r, 1), Rbc_GetZero(m));
  // With x1 fixed to false, x1 <-> x3 shrinks to !x3.
  EXPECT_EQ(InlineResult_get_inlined_f(r), Rbc_MakeOr(m, v(2), Rbc_MakeNot(m, v(3)), 0));
  InlineResult_destroy(r);
}

// A bare conjunct (no dependencies) wins over a gate definition, whichever
// the visit meets first.
TEST_F(InlineTest, BareConjunctBeatsDefinition) {
  Rbc def = land(v(1), v(2));
  Rbc iff = Rbc_MakeIff(m, v(3), def, 0);
  for (Rbc f : {land(iff, v(3)), land(v(3), iff)}) {
    InlineResult_ptr r = RbcInline_apply_inlining(m, f);
    // This is the check that tells the two choices apart: replacing x3 by def would also leave def
    // as the inlined formula.
    EXPECT_EQ(assigned(r, 3), Rbc_GetOne(m));
    EXPECT_EQ(InlineResult_get_inlined_f(r), def);
    InlineResult_destroy(r);
  }
}

TEST_F(InlineTest, DisjunctionsAssignNothing) {
  // Only conjuncts must hold in each model. Here x1 = 1, x2 = 1, x3 = 0 satisfies f although x2
  // <-> x3 fails, so replacing x2 by x3 would be wrong.
  Rbc f = Rbc_MakeOr(m, v(1), Rbc_MakeIff(m, v(2), v(3), 0), 0);
  InlineResult_ptr r = RbcInline_apply_inlining(m, f);
  EXPECT_TRUE(r->conj->vars.empty());
  EXPECT_EQ(InlineResult_get_inlined_f(r), f);
  EXPECT_EQ(InlineResult_get_inlined_f_and_c(r), f);
  InlineResult_destroy(r);
}

TEST_F(InlineTest, ResultsAreCachedAndCounted) {
  Rbc f = land(v(4), Rbc_MakeXor(m, v(1), v(2), 0));
  InlineResult_ptr a = RbcInline_apply_inlining(m, f);
  EXPECT_EQ(a->ref_count, 2);  // the caller's and the cache's
  InlineResult_ptr b = RbcInline_apply_inlining(m, f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->ref_count, 3);
  // Both names point to one object, so the two calls lower the count from 3 to 1. The cache's
  // reference remains and the lookup still finds it.
  InlineResult_destroy(b);
  InlineResult_destroy(a);
  EXPECT_EQ(rbc_inlining_cache_lookup_result(m, f), a);
  // A formula holding a cached one as a conjunct inherits its assignments.
  InlineResult_ptr outer = RbcInline_apply_inlining(m, land(f, Rbc_MakeNot(m, v(6))));
  EXPECT_EQ(assigned(outer, 4), Rbc_GetOne(m));
  EXPECT_EQ(assigned(outer, 6), Rbc_GetZero(m));
  InlineResult_ptr copy = InlineResult_copy(outer);
  // A copy starts with its own single reference and its own assignment set, so it is released
  // separately from outer.
  EXPECT_EQ(copy->ref_count, 1);
  EXPECT_NE(copy->conj, outer->conj);
  EXPECT_EQ(InlineResult_get_inlined_f(copy), InlineResult_get_inlined_f(outer));
  InlineResult_destroy(copy);
  InlineResult_destroy(outer);
}

TEST_F(InlineTest, CyclesAreCutAndPrinted) {
  ConjSet_ptr set = ConjSet_create(m);
  // The definitions form a loop: x1 needs x2 and x2 needs x1. Substituting without a cut would not
  // end.
  ConjSet_add_var_assign(set, v(1), Rbc_MakeNot(m, v(2)));
  ConjSet_add_var_assign(set, v(2), land(v(1), v(3)));
  ConjSet_flattenize(set);
  // x1 is entered first, so x2's definition keeps x1.
  EXPECT_EQ(set->assigns.at(v(2)).flattened, land(v(1), v(3)));
  // x2 is replaced by x1 & x3, and the inner x1 stays because its own expansion is still under
  // way.
  EXPECT_EQ(set->assigns.at(v(1)).flattened, Rbc_MakeNot(m, land(v(1), v(3))));
  std::string text = rbctest::capture_output([&](FILE* out) { ConjSet_print(set, out); });
  EXPECT_EQ(text,
            "ConjSet:\n"
            "X1 := (NOT X2)\n(flat) := (NOT (AND X1 X3))\n"
            "X2 := (AND X1 X3)\n(flat) := (AND X1 X3)\n");
  ConjSet_ptr copy = ConjSet_copy(set);
  // Conjoining with true leaves just the set's definitions, so equal nodes show that the copy
  // carries the same ones.
  EXPECT_EQ(ConjSet_conjoin(copy, Rbc_GetOne(m)), ConjSet_conjoin(set, Rbc_GetOne(m)));
  ConjSet_destroy(copy);
  ConjSet_destroy(set);
}

}  // namespace
