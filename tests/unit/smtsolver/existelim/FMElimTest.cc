#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/FMElim.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::existelim::FMElim;
using brox::existelim::Literal;

class FMElimTest : public ::testing::Test {
 protected:
  FMElimTest() : env(config, false), m(env.get_term_manager()) {
    x = real("x");
    y = real("y");
    z = real("z");
    w = real("w");
  }
  const Term_* real(const char* name) {
    return m->make_constant(m->make_symbol(name, m->rat_type));
  }
  // Whether f and g have the same models.
  bool equivalent(const Term_* f, const Term_* g) {
    brox::Configuration c;
    brox::Environment e(c, m, false);
    e.assert_formula(m->make_not(m->make_iff(f, g)));
    return e.check() == 0;
  }

  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* m;
  const Term_ *x, *y, *z, *w;
};

// Projections known by construction, and the pivot steps each takes: one
// per constraint an equality is substituted into, one per combination.
TEST_F(FMElimTest, ProjectionsAndTheirPivotSteps) {
  const Term_* one = m->make_number(1);
  const struct {
    const char* name;
    std::vector<Literal> cube;
    const Term_* expected;
    uint64_t pivots;
  } cases[] = {
      {"two upper bounds, one lower",
       {{m->make_leq(x, y), false}, {m->make_leq(x, w), false}, {m->make_leq(z, x), false}},
       m->make_and(m->make_leq(z, y), m->make_leq(z, w)),
       2},
      {"an equality substituted into two bounds",
       {{m->make_equal(x, m->make_plus(y, one)), false},
        {m->make_leq(x, z), false},
        {m->make_leq(x, w), true}},
       m->make_and(m->make_leq(m->make_plus(y, one), z),
                   m->make_not(m->make_leq(m->make_plus(y, one), w))),
       2},
      // The equality removes x from the disequality, which stays.
      {"a disequality the equality settles",
       {{m->make_equal(x, m->make_plus(y, one)), false}, {m->make_equal(x, z), true}},
       m->make_not(m->make_equal(m->make_plus(y, one), z)),
       1},
      {"literals without x pass through",
       {{m->make_equal(y, z), true}, {m->make_leq(y, w), false}},
       m->make_and(m->make_not(m->make_equal(y, z)), m->make_leq(y, w)),
       0},
  };
  for (const auto& c : cases) {
    FMElim fm(m, nullptr, {x}, true);
    std::vector<Literal> out;
    fm(c.cube, out);
    EXPECT_TRUE(equivalent(brox::existelim::make_conjunction(m, out), c.expected)) << c.name;
    EXPECT_EQ(fm.get_pivot_count(), c.pivots) << c.name;
  }
}

// Which inequalities take part, and in which order the variables go: a
// group linked to no kept constant is dropped unseen (unless nothing is
// kept), and the variable in the fewest constraints goes first.
TEST_F(FMElimTest, PruningAndVariableOrder) {
  auto times = [&](int k, const Term_* t) { return m->make_times(m->make_number(k), t); };
  const struct {
    const char* name;
    std::vector<const Term_*> elim;
    std::vector<Literal> cube;
    const Term_* expected;
    uint64_t pivots;
  } cases[] = {
      // z (two constraints) before x (four, all lower bounds): one
      // combination, which x then drops with its own bounds.
      {"fewest constraints first",
       {x, z},
       {{m->make_leq(y, x), false},
        {m->make_leq(times(2, y), x), false},
        {m->make_leq(times(3, y), x), false},
        {m->make_leq(z, x), false},
        {m->make_leq(y, z), false}},
       m->true_term,
       1},
      // x and z reach no kept constant: only w is combined.
      {"a group without kept constants",
       {x, z, w},
       {{m->make_leq(x, z), false},
        {m->make_leq(z, m->make_plus(x, m->make_number(3))), false},
        {m->make_leq(z, m->make_number(5)), false},
        {m->make_leq(w, y), false},
        {m->make_leq(m->make_number(2), w), false}},
       m->make_leq(m->make_number(2), y),
       1},
      {"nothing kept, nothing dropped",
       {x, z},
       {{m->make_leq(x, z), false}, {m->make_leq(z, m->make_plus(x, m->make_number(3))), false}},
       m->true_term,
       1},
  };
  for (const auto& c : cases) {
    FMElim fm(m, nullptr, c.elim, true);
    std::vector<Literal> out;
    fm(c.cube, out);
    EXPECT_TRUE(equivalent(brox::existelim::make_conjunction(m, out), c.expected)) << c.name;
    EXPECT_EQ(fm.get_pivot_count(), c.pivots) << c.name;
  }
}

TEST_F(FMElimTest, RefusalsAndTermination) {
  FMElim fm(m, nullptr, {x}, true);
  std::vector<Literal> out;
  // No equality removes x from x != z.
  EXPECT_THROW(fm({{m->make_equal(x, z), true}, {m->make_leq(x, y), false}}, out), brox::Exception);
  // A test that stops at the second pivot step.
  struct StopAfterOne : brox::TerminationTest {
    explicit StopAfterOne(const FMElim& fm) : fm(fm) {}
    bool operator()() const override {
      if (fm.get_pivot_count() > 1) throw terminated();
      return false;
    }
    const FMElim& fm;
  } stop(fm);
  fm.set_termination_test(&stop);
  const std::vector<Literal> one_step{{m->make_leq(x, y), false}, {m->make_leq(z, x), false}};
  fm(one_step, out);
  EXPECT_TRUE(equivalent(brox::existelim::make_conjunction(m, out), m->make_leq(z, y)));
  EXPECT_THROW(
      fm({{m->make_leq(x, y), false}, {m->make_leq(x, w), false}, {m->make_leq(z, x), false}}, out),
      brox::TerminationTest::terminated);
  // The count starts again with each projection.
  fm(one_step, out);
  EXPECT_EQ(fm.get_pivot_count(), 1u);
}

}  // namespace
