// The non-linear solver's bookkeeping as the theory manager drives it: the
// products and factors of told atoms, with multiplicities, and what a
// fresh solver reports.
#include <gtest/gtest.h>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

struct NaFixture {
  NaFixture() : env(config, false), m(env.get_term_manager()) {
    na = static_cast<brox::NaSolverInterface*>(env.get_theory_manager()->get_tsolver("na"));
    x = m->make_constant(m->make_symbol("x", m->rat_type));
    y = m->make_constant(m->make_symbol("y", m->rat_type));
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* m;
  brox::NaSolverInterface* na;
  const Term_* x;
  const Term_* y;
};

TEST(NaSolver, AFreshSolverReportsZeros) {
  NaFixture f;
  ASSERT_NE(f.na, nullptr);
  const auto stats = f.na->get_stats();
  ASSERT_EQ(stats.size(), 12u);
  EXPECT_EQ(stats[0], (std::pair<std::string, std::string>{"num_nonlinear_multiplications", "0"}));
  EXPECT_EQ(stats[1].first, "num_axiom_checks");
  EXPECT_EQ(stats[9].first, "num_sat_checks");
  EXPECT_EQ(stats[10], (std::pair<std::string, std::string>{"axiom_check_time", "0.000"}));
  EXPECT_EQ(stats[11], (std::pair<std::string, std::string>{"sat_check_time", "0.000"}));
}

TEST(NaSolver, ProductsAndFactorsFollowTheToldAtoms) {
  NaFixture f;
  brox::TermManager* m = f.m;
  const bool simplify = m->simplify_enabled;
  m->simplify_enabled = false;
  const Term_* xy = m->make_times(f.x, f.y);
  const Term_* atom =
      m->make_leq(m->make_plus(xy, m->make_times(m->make_number(2), xy)), m->make_number(3));
  const Term_* linear = m->make_leq(m->make_times(m->make_number(2), f.x), m->make_number(1));
  m->simplify_enabled = simplify;
  EXPECT_FALSE(f.na->tell_atom(linear).owned);
  EXPECT_TRUE(f.na->products().empty());
  EXPECT_TRUE(f.na->tell_atom(atom).interested);
  ASSERT_EQ(f.na->products().size(), 1u);
  const auto& info = f.na->products().find(xy)->second;
  EXPECT_TRUE(info.top_level);
  EXPECT_EQ(info.atoms.count(atom), 1u);
  // x*y stripped by itself and inside 2*(x*y): two occurrences per factor.
  EXPECT_EQ(f.na->factors().find(f.y)->second.count(xy), 2u);
  f.na->tell_atom(atom);
  f.na->retract_atom(atom);
  EXPECT_EQ(f.na->products().size(), 1u);
  f.na->retract_atom(atom);
  f.na->retract_atom(linear);
  EXPECT_TRUE(f.na->products().empty());
  EXPECT_TRUE(f.na->factors().empty());
}

TEST(NaSolver, AlienTerms) {
  NaFixture f;
  brox::TermManager* m = f.m;
  EXPECT_TRUE(f.na->is_alien(m->make_times(f.x, f.y)));
  EXPECT_FALSE(f.na->is_alien(m->make_term(m->rat_divide_symbol, {f.x, f.y})));
  EXPECT_FALSE(f.na->is_alien(m->make_exp(f.x)));
  EXPECT_FALSE(f.na->is_alien(m->make_sin(f.x)));
  EXPECT_TRUE(f.na->is_alien(m->make_pi()));
}

// x·x = 2 holds only at an irrational point: refinement never ends, each
// tangent at a longer model point than the last. Bounded, the search gives
// up at the bound and answers unknown; x·x = 4, satisfied after 8 complete
// checks, keeps its answer under a bound of 10 and loses it under 5.
TEST(NaSolver, BoundedRefinementGivesUpAtTheBound) {
  const struct {
    int64_t k;
    uint64_t rounds;
    int answer;
  } cases[] = {{2, 5, -1}, {4, 5, -1}, {4, 10, 1}};
  // The atom asserted, then assumed: either way the bound gives unknown.
  for (const auto& c : cases) {
    for (const bool assumed : {false, true}) {
      NaFixture f;
      f.na->limit_refinement_rounds(c.rounds);
      brox::TermManager* m = f.m;
      const Term_* atom = m->make_equal(m->make_times(f.x, f.x), m->make_number(c.k));
      if (!assumed) f.env.assert_formula(atom);
      const int answer =
          assumed ? f.env.check_with_assumptions({brox::TheoryLit(atom, false)}) : f.env.check();
      EXPECT_EQ(answer, c.answer) << c.k << " " << c.rounds << " " << assumed;
    }
  }
}

// a^(n+1) < a^n on 0 < a < 1 follows from a < 1 multiplied by a^n, a bound
// lemma. The normal form of each power is a balanced product, and so must be
// the products the lemma builds from a's bound: in another shape they are no
// registered product, and only tangents are left, which never end.
TEST(NaSolver, PowersOnTheUnitIntervalDecrease) {
  for (const int64_t n : {3, 6, 11, 14, 15, 24, 31, 47, 53, 62}) {
    NaFixture f;
    f.na->limit_refinement_rounds(200);
    brox::TermManager* m = f.m;
    const Term_* zero = m->make_number(0);
    const Term_* one = m->make_number(1);
    const Term_* lower = m->make_pow(f.x, m->make_number(n));
    const Term_* higher = m->make_pow(f.x, m->make_number(n + 1));
    f.env.assert_formula(m->make_not(m->make_leq(f.x, zero)));
    f.env.assert_formula(m->make_not(m->make_leq(one, f.x)));
    f.env.assert_formula(m->make_not(m->make_leq(higher, lower)));
    EXPECT_EQ(f.env.check(), 0) << n;
  }
}

// The solver answers the interpolant of a lemma on one side itself, and
// refuses one that mixes the sides or is no lemma of its own.
TEST(NaSolver, InterpolatesOneSidedLemmasOnly) {
  NaFixture f;
  brox::TermManager* m = f.m;
  struct Classifier : brox::itp::AtomClassifier {
    explicit Classifier(brox::DpllSolver* d) { dpll = d; }
  } classifier{f.env.get_dpll()};
  brox::itp::TheoryAtomClassifier sides{&classifier};
  const Term_* a = m->make_leq(f.x, m->make_number(0));
  const Term_* b = m->make_leq(f.y, m->make_number(0));
  sides.add_A_atom(a);
  sides.add_B_atom(b);
  using L = brox::TheoryLit;
  brox::na::MulSignLemma on_a({L(a, true)});
  brox::na::MulSignLemma on_b({L(b, false)});
  brox::na::MulSignLemma mixed({L(a, false), L(b, true)});
  EXPECT_EQ(f.na->get_theory_interpolant(&sides, &on_a), m->false_term);
  EXPECT_EQ(f.na->get_theory_interpolant(&sides, &on_b), m->true_term);
  EXPECT_THROW(f.na->get_theory_interpolant(&sides, &mixed), brox::Exception);
  brox::proof::Proof other;
  EXPECT_THROW(f.na->get_theory_interpolant(&sides, &other), brox::Exception);
}

}  // namespace
