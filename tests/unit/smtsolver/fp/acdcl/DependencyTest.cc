/*
 * Checks how asserted equations order floating-point terms and which terms each constraint is
 * filed under. The ordering tests hand atoms to the dependency manager, mark the matching literals
 * active, recompute the order and only then read it and its split point. An equation with an
 * arithmetic side pushes the term it defines behind that side's inputs. The last test registers
 * clauses and a literal, then reads the watch lists back term by term.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalConstraintDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpDecDepManager;
using Order = std::vector<const Term_*>;

// Members initialise in declaration order: deps needs f.tm, and creating x, y, z, w in turn fixes
// the id order that the expected orders fall back on.
struct DecDepTest : ::testing::Test {
  TermFixture f;
  FpDecDepManager deps{&f.tm};
  const Term_* rne = f.tm.make_fprounding_even();
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");
  const Term_* z = f.var("z");
  const Term_* w = f.var("w");

  const Term_* add(const Term_* a, const Term_* b) { return f.tm.make_fp_add(rne, a, b); }
  // The second argument of TheoryLit is the negation, hence the flip. The atom is returned so a
  // test can look its literal up in defs.
  const Term_* tell(const Term_* atom, bool assert_positive = true) {
    deps.tell_atom(atom);
    deps.active_lits.insert(TheoryLit(atom, !assert_positive));
    return atom;
  }
  Order order() {
    deps.compute_order();
    return deps.order();
  }
};

TEST_F(DecDepTest, DefinitionPutsInputsFirst) {
  tell(f.tm.make_equal(x, add(y, z)));
  EXPECT_TRUE(deps.depends_on(x, y));
  EXPECT_FALSE(deps.depends_on(y, x));
  EXPECT_EQ(order(), (Order{y, z, x}));
  // The split is the length of the leading run without definitions: y and z here, then x.
  EXPECT_EQ(deps.split(), 2u);
}

TEST_F(DecDepTest, SelfDefinitionRecordsNoDependency) {
  const Term_* atom = tell(f.tm.make_equal(x, add(x, y)));
  ASSERT_TRUE(deps.defs.contains(x));
  // x keeps an entry in defs, without this literal, and that entry alone still places it after y.
  EXPECT_FALSE(deps.defs.find(x)->second.contains(TheoryLit(atom)));
  EXPECT_FALSE(deps.depends_on(x, y));
  EXPECT_EQ(order(), (Order{y, x}));
  EXPECT_EQ(deps.split(), 1u);
}

TEST_F(DecDepTest, NonDefinitionsOnlyCollectLeaves) {
  const Term_* c = f.tm.make_fp_lt(z, w);
  const Term_* ite = f.tm.make_term_ite(c, y, z);
  tell(f.tm.make_equal(x, y));
  tell(f.tm.make_fp_lt(y, w));
  tell(f.tm.make_equal(x, ite));
  EXPECT_TRUE(deps.defs.empty());
  EXPECT_TRUE(deps.vars.contains(ite));
  // z occurs only inside the ite, which counts as a leaf, so z is not collected.
  EXPECT_EQ(order(), (Order{x, y, w, ite}));
  EXPECT_EQ(deps.split(), 4u);
}

TEST_F(DecDepTest, NegativeDefinitionAddsNoDependency) {
  tell(f.tm.make_equal(y, add(x, z)), false);
  EXPECT_FALSE(deps.depends_on(y, x));
  // Ids alone would give x, y, z; y goes last because it has a definition, even a negated one.
  EXPECT_EQ(order(), (Order{x, z, y}));
}

TEST_F(DecDepTest, ChainsAreOrderedTopologically) {
  // Ids run x, y, z, w, v; the definitions are told against that order, so
  // only the dependencies can put z before w before v.
  const Term_* v = f.var("v");
  tell(f.tm.make_equal(v, add(w, x)));  // v after w
  tell(f.tm.make_equal(w, add(z, y)));  // w after z
  tell(f.tm.make_equal(z, add(y, x)));  // z after its inputs
  const Order o = order();
  EXPECT_EQ(o, (Order{x, y, z, w, v}));
  EXPECT_EQ(deps.split(), 2u);
}

TEST_F(DecDepTest, CyclesAndUnassertedDefinitionsFallBackToIds) {
  tell(f.tm.make_equal(y, add(x, z)));
  tell(f.tm.make_equal(x, add(y, w)));
  EXPECT_EQ(order(), (Order{z, w, x, y}));
  // With no active literal there are no dependencies left, yet x and y still follow the undefined
  // z and w.
  deps.active_lits.clear();
  EXPECT_EQ(order(), (Order{z, w, x, y}));
  EXPECT_EQ(deps.split(), 2u);
}

TEST(ConstraintDeps, ClausesAndLiteralsAreWatchedPerMention) {
  TermFixture f;
  brox::fp::FpIntervalDomain domain(&f.tm);
  brox::fp::FpIntervalConstraintDepManager watch(&f.tm, &domain);
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");
  const Term_* one = f.num(val(1));
  brox::fp::FpBoundsConstraint clause;
  clause.elements = {brox::fp::FpBoundElement(true, x, val(1)),
                     brox::fp::FpBoundElement(false, x, val(5))};
  brox::fp::FpBoundsConstraint empty;
  const Term_* sum = f.tm.make_fp_add(f.tm.make_fprounding_zero(), x, y);
  brox::fp::FpTLitConstraint lit(TheoryLit(f.tm.make_fp_lt(sum, one)));
  watch.register_constraint(&clause);
  watch.register_constraint(&empty);
  watch.register_constraint(&lit);
  using List = brox::fp::FpIntervalConstraintDepManager::ConstraintList;
  ASSERT_NE(watch.watch(x), nullptr);
  // The clause bounds x twice and is listed twice, while the empty clause mentions no term and is
  // listed nowhere.
  EXPECT_EQ(*watch.watch(x), (List{&clause, &clause, &lit}));
  EXPECT_EQ(*watch.watch(y), (List{&lit}));
  EXPECT_EQ(*watch.watch(one), (List{&lit}));
  EXPECT_EQ(watch.watch(sum), nullptr);
}

}  // namespace
