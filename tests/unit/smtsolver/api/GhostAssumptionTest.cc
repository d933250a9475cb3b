// An assumed theory atom that occurs in no clause is still checked by the
// theories when ghost filtering is on.
#include <gtest/gtest.h>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace {

// An environment with ghost filtering on or off.
struct Solver {
  explicit Solver(bool ghosts)
      : env(with_ghosts(config, ghosts), false), tm(env.get_term_manager()) {}
  static const brox::Configuration& with_ghosts(brox::Configuration& c, bool ghosts) {
    c.dpll.ghost_filtering = ghosts;
    return c;
  }
  const brox::Term_* var(const char* n, const brox::DataType* s) {
    return tm->make_constant(tm->make_symbol(n, s));
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* tm;
};

TEST(GhostFiltering, AssumedAtomsOutsideEveryClauseReachTheTheories) {
  for (const bool ghosts : {false, true}) {
    Solver solver(ghosts);
    brox::Environment& env = solver.env;
    brox::TermManager* tm = solver.tm;
    auto var = [&](const char* n, const brox::DataType* s) { return solver.var(n, s); };
    const brox::Term_* x = var("x", tm->int_type);
    const brox::Term_* y = var("y", tm->int_type);
    const brox::Term_* a = var("a", tm->bool_type);
    const brox::Term_* b = var("b", tm->bool_type);
    env.assert_formula(tm->make_or(tm->make_not(a), tm->make_equal(x, tm->make_number(0))));
    env.assert_formula(
        tm->make_or(tm->make_not(b), tm->make_equal(y, tm->make_plus(x, tm->make_number(1)))));
    // y = 1, so y <= 10 cannot be false.
    const brox::TheoryLit big(tm->make_leq(y, tm->make_number(10)), true);
    EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(a), brox::TheoryLit(b), big}), 0)
        << ghosts;
    EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(a), big}), 1) << ghosts;
  }
}

// The search leaves the theories out while no theory atom exists; an atom
// that comes after Boolean checks (with the search still deep in the last
// model, or under a backtrack point) must find them in step with it.
TEST(GhostFiltering, TheoriesJoinAfterPurelyBooleanChecks) {
  for (const bool ghosts : {false, true}) {
    Solver solver(ghosts);
    brox::Environment& env = solver.env;
    brox::TermManager* tm = solver.tm;
    auto var = [&](const char* n, const brox::DataType* s) { return solver.var(n, s); };
    const brox::Term_* a = var("a", tm->bool_type);
    const brox::Term_* b = var("b", tm->bool_type);
    const brox::Term_* c = var("c", tm->bool_type);
    const brox::Term_* x = var("x", tm->int_type);
    const brox::TheoryLit pa(a), pb(b), nb(b, true), nc(c, true);
    env.assert_formula(tm->make_or(a, b));
    env.assert_formula(tm->make_or(tm->make_not(a), c));
    EXPECT_EQ(env.check_with_assumptions({nb}), 1) << ghosts;
    EXPECT_EQ(env.check_with_assumptions({nb, nc}), 0) << ghosts;
    EXPECT_EQ(env.check_with_assumptions({pa, pb}), 1) << ghosts;
    // c forces x <= 0.
    const brox::TheoryLit big(tm->make_leq(tm->make_number(1), x));
    env.push_backtrack_point();
    env.assert_formula(tm->make_or(tm->make_not(c), tm->make_leq(x, tm->make_number(0))));
    EXPECT_EQ(env.check_with_assumptions({pa, big}), 0) << ghosts;
    EXPECT_EQ(env.check_with_assumptions({pb, big}), 1) << ghosts;
    EXPECT_EQ(env.check_with_assumptions({pb, nc, big}), 1) << ghosts;
    env.pop_backtrack_point();
    EXPECT_EQ(env.check_with_assumptions({pa, big}), 1) << ghosts;
    EXPECT_EQ(env.check_with_assumptions({nb, nc}), 0) << ghosts;
  }
}

// An assumed atom over nested if-then-else terms whose inner condition
// repeats the outer one: defined again over the unsimplified conditions,
// one of the definitions folds to true, which the check must take as it
// takes any tautology. With b and c true the sum is 4 and the right side
// -2, so 4 > -2 is satisfiable and its negation, under b and c, is not.
TEST(AssumedAtoms, DefinitionsThatFoldToTrueAreTaken) {
  struct Case {
    bool negated;
    bool with_bc;
    int expected;
  };
  for (const Case& k : {Case{true, false, 1}, Case{true, true, 1}, Case{false, true, 0}}) {
    Solver solver(false);
    brox::TermManager* tm = solver.tm;
    const brox::Term_* b = solver.var("b", tm->bool_type);
    const brox::Term_* c = solver.var("c", tm->bool_type);
    const brox::Term_* x = solver.var("x", tm->int_type);
    const brox::Term_* y = solver.var("y", tm->int_type);
    auto n = [&](int v) { return tm->make_number(v); };
    const brox::Term_* sum = tm->make_plus(n(4), tm->make_term_ite(c, n(0), x));
    const brox::Term_* right =
        tm->make_term_ite(b, tm->make_term_ite(b, n(-2), n(4)),
                          tm->make_term_ite(tm->make_leq(y, n(5)), n(4), n(-3)));
    // sum > right, written as the negation of sum <= right.
    const brox::Term_* atom = tm->make_leq(sum, right);
    std::vector<brox::TheoryLit> lits{brox::TheoryLit(atom, k.negated)};
    if (k.with_bc) {
      lits.emplace_back(b);
      lits.emplace_back(c);
    }
    EXPECT_EQ(solver.env.check_with_assumptions(lits), k.expected) << k.negated << " " << k.with_bc;
  }
}

// The definitions of an assumed atom's if-then-else terms live in the
// backtrack point of the check that fed them; after its pop the atom must
// get them again, whatever the encoder and the simplifier still remember of
// its terms. The chain min(max(a, b), a) nested over 4-bit words is a, so
// (o = chain) and (o != a) conflict, and (o = chain) with a = 3 leaves o = 3.
TEST(AssumedAtoms, IteDefinitionsComeBackAfterEveryPop) {
  for (const bool shallow : {false, true}) {
    brox::Configuration config;
    config.shallow_incrementality = shallow;
    brox::Environment env(config, false);
    brox::TermManager* tm = env.get_term_manager();
    const brox::DataType* word = tm->get_bv_type(4);
    auto var = [&](const char* n) { return tm->make_constant(tm->make_symbol(n, word)); };
    const brox::Term_* a = var("a");
    const brox::Term_* b = var("b");
    const brox::Term_* o = var("o");
    const brox::Term_* chain = a;
    for (int i = 0; i < 6; ++i) {
      const brox::Term_* m = tm->make_term_ite(tm->make_bv_ult(chain, b), b, chain);
      chain = tm->make_term_ite(tm->make_bv_ult(m, a), m, a);
    }
    ASSERT_NE(chain, a);
    const brox::TheoryLit defined(tm->make_equal(o, chain));
    const brox::TheoryLit differs(tm->make_equal(o, a), true);
    const brox::TheoryLit three(tm->make_equal(a, tm->make_bv_number(3, 4)));
    const brox::TheoryLit not_three(tm->make_equal(o, tm->make_bv_number(3, 4)), true);
    for (int round = 0; round < 3; ++round) {
      env.push_backtrack_point();
      env.assert_formula(tm->make_bv_ult(b, tm->make_bv_number(9, 4)));
      EXPECT_EQ(env.check_with_assumptions({defined, differs}), 0) << shallow << round;
      EXPECT_EQ(env.check_with_assumptions({defined, three}), 1) << shallow << round;
      env.pop_backtrack_point();
      EXPECT_EQ(env.check_with_assumptions({defined, three, not_three}), 0) << shallow << round;
      EXPECT_EQ(env.check_with_assumptions({defined, differs}), 0) << shallow << round;
      EXPECT_EQ(env.check_with_assumptions({defined}), 1) << shallow << round;
    }
  }
}

// x in [0, 10] and the atoms x <= 1 ... x <= 8, each made by a check that
// assumes it alone, every other one false so that a saved phase would
// clash.
struct AssumedBounds {
  AssumedBounds()
      : env(with_models(config), false),
        tm(env.get_term_manager()),
        x(tm->make_constant(tm->make_symbol("x", tm->int_type))) {}
  static const brox::Configuration& with_models(brox::Configuration& c) {
    c.model_generation = true;
    return c;
  }
  void assume_each() {
    env.assert_formula(tm->make_leq(tm->make_number(0), x));
    env.assert_formula(tm->make_leq(x, tm->make_number(10)));
    for (int i = 1; i <= 8; ++i) {
      atoms.push_back(tm->make_leq(x, tm->make_number(i)));
      ASSERT_EQ(env.check_with_assumptions({brox::TheoryLit(atoms.back(), i % 2 == 0)}), 1) << i;
    }
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* tm;
  const brox::Term_* x;
  std::vector<const brox::Term_*> atoms;
};

// The atoms of earlier assumptions are left to the theories' model: a
// later check neither decides them nor hands them to the theories, until an
// assertion names them. With x in [0, 10] and nothing else, no atom x <= i
// is implied, so any of them the search assigns it decided.
TEST(AssumedAtoms, EarlierAssumptionsAreNotDecidedUntilAClauseNamesThem) {
  AssumedBounds bounds;
  ASSERT_NO_FATAL_FAILURE(bounds.assume_each());
  brox::Environment& env = bounds.env;
  brox::TermManager* tm = bounds.tm;
  const brox::Term_* x = bounds.x;
  auto n = [&](int v) { return tm->make_number(v); };
  const std::vector<const brox::Term_*>& atoms = bounds.atoms;
  brox::DpllSolver* dpll = env.get_dpll();
  auto assigned = [&]() {
    int count = 0;
    for (const brox::Term_* a : atoms) {
      count += dpll->get_model_value(dpll->proxy_var(a)) != brox::l_Undef ? 1 : 0;
    }
    return count;
  };
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(assigned(), 0);
  // Their values come from the value of x all the same.
  const brox::Term_* value = env.get_model_value(x);
  int v = 0;
  while (v <= 10 && n(v) != value) ++v;
  ASSERT_LE(v, 10);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(env.get_model_value(atoms[i - 1]), v <= i ? tm->true_term : tm->false_term) << i;
  }
  // x <= 3 or not x <= 7 under x >= 5 needs x >= 8; left undecided, the
  // clause's atoms would let the search stop with the clause unsatisfied.
  env.assert_formula(tm->make_or(atoms[2], tm->make_not(atoms[6])));
  ASSERT_EQ(env.check_with_assumptions({brox::TheoryLit(tm->make_leq(n(5), x))}), 1);
  EXPECT_EQ(env.get_model_value(atoms[6]), tm->false_term);
  EXPECT_EQ(env.get_model_value(tm->make_leq(n(8), x)), tm->true_term);
}

// A clause inside a backtrack point names atoms of earlier assumptions only
// while the point stands: after its pop they are left undecided again,
// except those that a clause of the base names too. Nested points give
// them back one level at a time.
TEST(AssumedAtoms, AtomsNamedOnlyInsideAPointAreUndecidedAfterItsPop) {
  AssumedBounds bounds;
  ASSERT_NO_FATAL_FAILURE(bounds.assume_each());
  brox::Environment& env = bounds.env;
  brox::TermManager* tm = bounds.tm;
  const std::vector<const brox::Term_*>& atoms = bounds.atoms;
  brox::DpllSolver* dpll = env.get_dpll();
  // The atoms the search may decide, by index.
  auto decided = [&]() {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) {
      if (dpll->is_decision_var(dpll->proxy_var(atoms[i]))) out.push_back(i);
    }
    return out;
  };
  auto clause = [&](int a, int b) { return tm->make_or(atoms[a], tm->make_not(atoms[b])); };
  // x <= 2 or not x <= 6, at the base: these two stay decided throughout.
  env.assert_formula(clause(1, 5));
  ASSERT_EQ(env.check(), 1);
  const std::vector<int> base{1, 5};
  EXPECT_EQ(decided(), base);
  env.push_backtrack_point();
  env.assert_formula(clause(2, 6));
  env.assert_formula(clause(1, 7));
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(decided(), (std::vector<int>{1, 2, 5, 6, 7}));
  env.push_backtrack_point();
  env.assert_formula(clause(0, 2));
  env.assert_formula(clause(3, 4));
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(decided(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  env.pop_backtrack_point();
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(decided(), (std::vector<int>{1, 2, 5, 6, 7}));
  env.pop_backtrack_point();
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(decided(), base);
  // A clause of the base after the pops names an atom for good again.
  env.assert_formula(clause(3, 7));
  ASSERT_EQ(env.check(), 1);
  EXPECT_EQ(decided(), (std::vector<int>{1, 3, 5, 7}));
}

}  // namespace
