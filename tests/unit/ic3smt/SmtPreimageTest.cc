#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/ic3/SmtPreimage.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/ic3smt/Z3Oracle.h"

namespace brox::ic3 {
namespace {

// The conjunction of a cube's literals.
const Term_* conjunction(TermManager* tm, const Cube& c) {
  const Term_* f = tm->true_term;
  for (TheoryLit l : c) f = tm->make_and(f, lit_term(tm, l));
  return f;
}

// Whether a fresh solver finds the formula satisfiable.
bool satisfiable(TermManager* tm, const Term_* f) {
  Configuration c;
  brox::Environment e(c, tm, false);
  e.assert_formula(f);
  return e.check() == 1;
}

// A clocked system over the reals: r grows by a step d in [0, 1], q falls
// by it, and while b holds q' must differ from r. The step taken below goes
// from a state with b, with d in [0, 1] and q' != r, into r' >= 2, q' <= 0.
class RealStep : public ::testing::Test {
 protected:
  RealStep() : solver(config, false), tm(solver.get_term_manager()), mm(tm) {
    r = var("r", tm->rat_type);
    q = var("q", tm->rat_type);
    b = var("b", tm->bool_type);
    d = var("d", tm->rat_type);
    rn = var("r.n", tm->rat_type);
    qn = var("q.n", tm->rat_type);
    bn = var("b.n", tm->bool_type);
    const Term_* step_in = tm->make_and(tm->make_leq(num(0), d), tm->make_leq(d, num(1)));
    const Term_* moves =
        tm->make_and(tm->make_equal(rn, tm->make_plus(r, d)),
                     tm->make_equal(qn, tm->make_plus(q, tm->make_times(num(-1), d))));
    const Term_* apart = tm->make_or(tm->make_not(b), tm->make_not(tm->make_equal(qn, r)));
    trans = tm->make_and(tm->make_and(step_in, moves), tm->make_and(apart, tm->make_iff(bn, b)));
    TransitionSystem ts(tm);
    ts.add_state_var(r, rn);
    ts.add_state_var(q, qn);
    ts.add_state_var(b, bn);
    ts.set_init(tm->make_and(tm->make_equal(r, num(0)), tm->make_equal(q, num(0))));
    ts.set_trans(trans);
    ts.add_property(tm->make_leq(q, num(1)), Property::INVARIANT);
    mm.init(ts);
    // The cubes the model extractor gives for that step: state atoms in p,
    // the others in t.
    p = {TheoryLit(b)};
    t = {TheoryLit(tm->make_leq(num(0), d)),
         TheoryLit(tm->make_leq(d, num(1))),
         TheoryLit(tm->make_equal(rn, tm->make_plus(r, d))),
         TheoryLit(tm->make_equal(qn, tm->make_plus(q, tm->make_times(num(-1), d)))),
         TheoryLit(tm->make_equal(qn, r), true),
         TheoryLit(bn)};
    succ = {TheoryLit(tm->make_leq(num(2), rn)), TheoryLit(tm->make_leq(qn, num(0)))};
  }
  const Term_* var(const char* name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* num(int n) { return tm->make_number(n); }
  const Term_* conj(const Cube& c) { return conjunction(tm, c); }
  bool sat(const Term_* f) { return satisfiable(tm, f); }
  // Whether the cube allows one value of r and q only.
  bool one_state(const Term_* cube) {
    Configuration c;
    c.model_generation = true;
    brox::Environment e(c, tm, false);
    e.assert_formula(cube);
    if (e.check() != 1) return false;
    const Term_* other = tm->make_or(tm->make_not(tm->make_equal(r, e.get_model_value(r))),
                                     tm->make_not(tm->make_equal(q, e.get_model_value(q))));
    return !sat(tm->make_and(cube, other));
  }
  std::string smt2(const Term_* f) {
    SmtLib2TermPrinter printer(tm, nullptr, "", "", false);
    std::ostringstream out;
    printer.print_atom(out, f, false);
    return out.str();
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  ModelManager mm;
  const Term_ *r, *q, *b, *d, *rn, *qn, *bn, *trans;
  Cube p, t, succ;
};

// Every setting gives a cube over the state variables that shares a state
// with the step taken and whose states all reach the successor cube
// (checked against the global elimination of the transition, and against
// z3's quantifiers when it is installed); the eliminating ones give more
// than one state, the others one state's values, two bounds per real.
TEST_F(RealStep, PreimageTakesTheStepAndImpliesTheProjection) {
  enum Shape { REGION, POINT, EITHER };
  const struct {
    const char* name;
    bool qelim, vts;
    int diseq_mode, pivots;
    Shape shape;
  } cases[] = {
      {"virtual term substitution", true, true, 0, 1000, REGION},
      {"Fourier-Motzkin, split disequalities", true, false, 0, 1000, REGION},
      {"Fourier-Motzkin, pinned disequalities", true, false, 1, 1000, REGION},
      {"Fourier-Motzkin, disequalities left to it", true, false, 2, 1000, EITHER},
      {"pivot limit 0", true, false, 0, 0, POINT},
      {"no elimination", false, true, 0, 1000, POINT},
  };
  const TermList hidden{d, rn, qn, bn};
  const Term_* reach = tm->make_and(trans, conj(succ));
  const Term_* projection =
      existelim::exist_elim(tm, nullptr, reach, hidden, existelim::FOURIER_MOTZKIN, {});
  const Term_* step = tm->make_and(conj(p), tm->make_and(conj(t), conj(succ)));
  for (const auto& c : cases) {
    OptionsManager om;
    om.update_options(mm.get_features());
    om.ic3smt.preimage_use_qelim = c.qelim;
    om.ic3smt.preimage_use_vts = c.vts;
    om.ic3smt.preimage_diseq_mode = c.diseq_mode;
    om.ic3smt.preimage_qelim_maxpivots = c.pivots;
    SmtPreimage pre(&mm, &om);
    Cube out;
    pre(p, t, succ, out);
    for (TheoryLit l : out) EXPECT_TRUE(mm.is_state_predicate(l.atom(), false)) << c.name;
    const Term_* cube = conj(out);
    EXPECT_TRUE(sat(tm->make_and(cube, step))) << c.name;
    EXPECT_FALSE(sat(tm->make_and(cube, tm->make_not(projection)))) << c.name;
    if (c.shape == POINT) {
      EXPECT_TRUE(one_state(cube)) << c.name;
      EXPECT_EQ(out.size(), 5u) << c.name;
    } else if (c.shape == REGION) {
      EXPECT_FALSE(one_state(cube)) << c.name;
    }
    // The same call again: nothing of the first one stayed asserted.
    Cube again;
    pre(p, t, succ, again);
    std::sort(out.begin(), out.end(), cube_lt);
    std::sort(again.begin(), again.end(), cube_lt);
    EXPECT_EQ(again, out) << c.name;
    if (!testing::have_z3()) continue;
    const std::string query =
        "(declare-fun r () Real)\n(declare-fun q () Real)\n(declare-fun b () Bool)\n(assert " +
        smt2(cube) + ")\n(assert (not (exists ((d Real) (r.n Real) (q.n Real) (b.n Bool)) " +
        smt2(reach) + ")))\n(check-sat)\n";
    EXPECT_EQ(testing::z3_answer(query), "unsat\n") << c.name << "\n" << query;
  }
}

// p holds a literal for each lemma the frame met, here twelve relations
// r + k q <= 1000 on as many forms, and the projection keeps them all: the
// cube, more than twice the concrete state's five literals, comes back as
// that state, which still takes the step into the successor cube.
TEST_F(RealStep, AnOverlongProjectionGivesTheConcreteState) {
  Cube lemmas = p;
  for (int k = 1; k <= 12; ++k) {
    lemmas.emplace_back(tm->make_leq(tm->make_plus(r, tm->make_times(num(k), q)), num(1000)));
  }
  const Term_* step = tm->make_and(conj(lemmas), tm->make_and(conj(t), conj(succ)));
  for (bool vts : {true, false}) {
    OptionsManager om;
    om.update_options(mm.get_features());
    om.ic3smt.preimage_use_vts = vts;
    SmtPreimage pre(&mm, &om);
    Cube out;
    pre(lemmas, t, succ, out);
    const Term_* cube = conj(out);
    EXPECT_EQ(out.size(), 5u) << vts;
    EXPECT_TRUE(one_state(cube)) << vts;
    EXPECT_TRUE(sat(tm->make_and(cube, step))) << vts;
  }
}

// With r <= 0 and d <= 1, r' = r + d stays below 2: p, t and the successor
// have no model together, as when the caller's model and the preimage's
// solver disagree. There is no model to read a state from, and every
// setting gives p back instead of failing on the missing model.
TEST_F(RealStep, AStepWithoutAModelGivesThePredecessor) {
  const struct {
    const char* name;
    bool qelim, vts;
    int diseq_mode;
  } cases[] = {
      {"virtual term substitution", true, true, 0},
      {"Fourier-Motzkin, split disequalities", true, false, 0},
      {"Fourier-Motzkin, pinned disequalities", true, false, 1},
      {"no elimination", false, true, 0},
  };
  Cube below = p;
  below.emplace_back(tm->make_leq(r, num(0)));
  ASSERT_FALSE(sat(tm->make_and(conj(below), tm->make_and(conj(t), conj(succ)))));
  std::sort(below.begin(), below.end(), cube_lt);
  for (const auto& c : cases) {
    OptionsManager om;
    om.update_options(mm.get_features());
    om.ic3smt.preimage_use_qelim = c.qelim;
    om.ic3smt.preimage_use_vts = c.vts;
    om.ic3smt.preimage_diseq_mode = c.diseq_mode;
    SmtPreimage pre(&mm, &om);
    Cube out;
    pre(below, t, succ, out);
    std::sort(out.begin(), out.end(), cube_lt);
    EXPECT_EQ(out, below) << c.name;
    // The object still works for a step that has a model.
    pre(p, t, succ, out);
    EXPECT_TRUE(sat(tm->make_and(conj(out), tm->make_and(conj(t), conj(succ))))) << c.name;
  }
}

// p holds a literal for every state atom known, bounds that others imply
// among them: only the tightest ones come back, and nothing of p is lost.
TEST_F(RealStep, ImpliedBoundsOfThePredecessorAreDropped) {
  const TheoryLit loose_upper(tm->make_leq(r, num(7)));
  const TheoryLit loose_lower(tm->make_leq(r, num(0)), true);
  Cube bounded = p;
  for (TheoryLit l : {TheoryLit(tm->make_leq(r, num(5))), loose_upper,
                      TheoryLit(tm->make_leq(r, num(1)), true), loose_lower}) {
    bounded.push_back(l);
  }
  OptionsManager om;
  om.update_options(mm.get_features());
  SmtPreimage pre(&mm, &om);
  Cube out;
  pre(bounded, t, succ, out);
  for (TheoryLit l : {loose_upper, loose_lower}) {
    EXPECT_EQ(std::find(out.begin(), out.end(), l), out.end()) << l.atom()->to_str();
  }
  const Term_* cube = conj(out);
  EXPECT_FALSE(sat(tm->make_and(cube, tm->make_not(conj(bounded)))));
  EXPECT_TRUE(
      sat(tm->make_and(cube, tm->make_and(conj(bounded), tm->make_and(conj(t), conj(succ))))));
}

// Runs the preimage on a step whose successors are known to come from the
// states of `from`: every literal of the result is over the state, the
// result lies inside `from` and shares a state with p. Gives the result.
// With atoms, the preimage knows the atoms of the system's formulas (for
// a lemma's line and an overlong projection, or with every false for an
// overlong one only).
Cube checked_preimage(TermManager* tm, ModelManager& mm, bool vts, const Cube& p, const Cube& t,
                      const Cube& succ, const Term_* from, const std::string& name,
                      const hsh::HashSet<const Term_*>* atoms = nullptr, bool every = true) {
  OptionsManager om;
  om.update_options(mm.get_features());
  om.ic3smt.preimage_use_vts = vts;
  SmtPreimage pre(&mm, &om);
  pre.set_formula_atoms(atoms, every);
  Cube out;
  pre(p, t, succ, out);
  auto conj = [&](const Cube& c) { return conjunction(tm, c); };
  auto sat = [&](const Term_* f) { return satisfiable(tm, f); };
  for (TheoryLit l : out) EXPECT_TRUE(mm.is_state_predicate(l.atom(), false)) << name;
  EXPECT_FALSE(sat(tm->make_and(conj(out), tm->make_not(from)))) << name;
  EXPECT_TRUE(sat(tm->make_and(conj(out), conj(p)))) << name;
  return out;
}

// A counter that wraps at 5: x' = x + 1 while x < 5, else x' = 0. From a
// state with 4 <= x < 5 (x = 4 over the integers) the step reaches
// x' >= 5, from no other. The predecessor cube carries, as the model
// extractor gives it, the value of every bound atom known, in either
// order, the guard among them: whatever the preimage keeps of them must
// still rule out every state whose step wraps.
TEST(SmtPreimageBounds, ManyBoundsOfThePredecessorStillDecideTheGuard) {
  for (const bool real : {false, true}) {
    for (const bool vts : {true, false}) {
      for (const bool reversed : {false, true}) {
        Configuration config;
        brox::Environment solver(config, false);
        TermManager* tm = solver.get_term_manager();
        const DataType* sort = real ? tm->rat_type : tm->int_type;
        const Term_* x = tm->make_constant(tm->make_symbol("x", sort));
        const Term_* xn = tm->make_constant(tm->make_symbol("x.n", sort));
        auto num = [&](int n) { return tm->make_number(n); };
        const Term_* guard = tm->make_not(tm->make_leq(num(5), x));
        const Term_* counts = tm->make_equal(xn, tm->make_plus(x, num(1)));
        const Term_* wraps = tm->make_equal(xn, num(0));
        TransitionSystem ts(tm);
        ts.add_state_var(x, xn);
        ts.set_init(tm->make_equal(x, num(0)));
        ts.set_trans(
            tm->make_and(tm->make_or(tm->make_not(guard), counts), tm->make_or(guard, wraps)));
        ts.add_property(tm->make_leq(x, num(5)), Property::INVARIANT);
        ModelManager mm(tm);
        mm.init(ts);
        // The model's state: x = 4 (4.5 over the reals). Upper bounds
        // x <= k hold for k >= 5 (and k = 4 over the integers); lower
        // bounds, written -x <= -k, hold for k <= 4; the guard holds.
        const int lowest_upper = real ? 5 : 4;
        Cube p{TheoryLit(tm->make_leq(num(5), x), true)};
        for (int k = 0; k <= 9; ++k) {
          p.emplace_back(tm->make_leq(x, num(k)), k < lowest_upper);
          p.emplace_back(tm->make_leq(tm->make_times(num(-1), x), num(-k)), k > 4);
        }
        if (reversed) std::reverse(p.begin(), p.end());
        const Cube t{TheoryLit(counts), TheoryLit(wraps, true)};
        const Cube succ{TheoryLit(tm->make_leq(num(5), xn))};
        const std::string name = std::string(real ? "real" : "int") + (vts ? " vts" : " fm") +
                                 (reversed ? " reversed" : "");
        const Cube out = checked_preimage(tm, mm, vts, p, t, succ,
                                          tm->make_and(tm->make_leq(num(4), x), guard), name);
        // Of the 21 literals of p only the guard or the tightest bounds
        // are needed.
        EXPECT_LE(out.size(), 3u) << name;
      }
    }
  }
}

// x' = x + 1 while y > 0, else x' = 2 x, and y' = y. The model of the step
// from x = 1, y = 1 into x' >= 2 also makes the branch not taken true
// (x' = 2 = 2 x), and the model extractor gives that literal too: projected
// with it, x + 1 = 2 x leaves the single state x = 1. Given the atoms of
// the solver's other constraints (here none), the preimage takes only the
// literals the transition needs and gives y > 0, x >= 1; an atom another
// constraint reads stays, and so does every literal without the set.
TEST(SmtPreimageStep, TheAtomsOfBranchesNotTakenAreLeftOut) {
  Configuration config;
  brox::Environment solver(config, false);
  TermManager* tm = solver.get_term_manager();
  auto var = [&](const char* name) {
    return tm->make_constant(tm->make_symbol(name, tm->rat_type));
  };
  auto num = [&](int n) { return tm->make_number(n); };
  const Term_* x = var("x");
  const Term_* y = var("y");
  const Term_* xn = var("x.n");
  const Term_* yn = var("y.n");
  const Term_* off = tm->make_leq(y, num(0));
  const Term_* counts = tm->make_equal(xn, tm->make_plus(x, num(1)));
  const Term_* doubles = tm->make_equal(xn, tm->make_times(num(2), x));
  const Term_* keeps = tm->make_equal(yn, y);
  TransitionSystem ts(tm);
  ts.add_state_var(x, xn);
  ts.add_state_var(y, yn);
  ts.set_init(tm->make_and(tm->make_equal(x, num(1)), tm->make_equal(y, num(1))));
  ts.set_trans(tm->make_and(
      tm->make_and(tm->make_or(off, counts), tm->make_or(tm->make_not(off), doubles)), keeps));
  ts.add_property(tm->make_leq(x, num(9)), Property::INVARIANT);
  ModelManager mm(tm);
  mm.init(ts);
  const Cube p{TheoryLit(off, true)};
  const Cube t{TheoryLit(counts), TheoryLit(doubles), TheoryLit(keeps)};
  const Cube succ{TheoryLit(tm->make_leq(num(2), xn))};
  const hsh::HashSet<const Term_*> none;
  hsh::HashSet<const Term_*> other;
  other.insert(doubles);
  const struct {
    const char* name;
    const hsh::HashSet<const Term_*>* kept;
    bool region;
  } cases[] = {{"no set", nullptr, false},
               {"no other constraint", &none, true},
               {"the branch read elsewhere", &other, false}};
  auto conj = [&](const Cube& c) { return conjunction(tm, c); };
  auto sat = [&](const Term_* f) { return satisfiable(tm, f); };
  // The states that reach x' >= 2: y > 0 and x >= 1, or y <= 0 and x >= 1.
  const Term_* reach = tm->make_leq(num(1), x);
  for (const auto& c : cases) {
    OptionsManager om;
    om.update_options(mm.get_features());
    SmtPreimage pre(&mm, &om);
    pre.set_kept_atoms(c.kept);
    Cube out;
    pre(p, t, succ, out);
    const Term_* cube = conj(out);
    EXPECT_FALSE(sat(tm->make_and(cube, tm->make_not(reach)))) << c.name;
    EXPECT_TRUE(sat(tm->make_and(cube, tm->make_and(conj(p), tm->make_equal(x, num(1))))))
        << c.name;
    EXPECT_EQ(sat(tm->make_and(cube, tm->make_equal(x, num(3)))), c.region) << c.name;
  }
}

// x' = x + y while x < 5, else x' = 0, and y' = y: from a state such as
// x = 2, y = 9 the step reaches x' >= 10, and exactly the states with
// x < 5 and x + y >= 10 do. p holds the guard beside lemma bounds, one of
// which (x <= 3) implies it, and either relations x + k y <= 1000 that
// make the projection longer than twice the concrete state, or both bounds
// of one lemma relation x + 2 y = 22 (a model on a lemma's boundary), a
// short cube that the cap leaves alone. Over the reals, knowing the atoms
// of the system's formulas, the preimage projects from the guard alone: a
// region that still keeps the guard the lemma bound had implied
// (checked_preimage: inside the states that reach x' >= 10), never the
// line; asked for overlong projections only (as under liveness to safety)
// it still does so over the cap but keeps the short line. Without the
// atoms, and over the integers, the lemma literals stay (the concrete state
// when over the cap).
// Three shapes more, over the reals with the atoms. With a third variable
// z' = z, a successor that holds twelve bounds on y' + z' beside the
// relations of p: the projection from the guard keeps only the tightest
// and so stays a region under the cap (all twelve would pass it); asked
// for overlong projections only, with eight bounds, it gives the concrete
// state (its eleven literals are under the cap but more than half as long
// again as that state). A successor on the line x' + 2 y' = 31 with a
// short p: its preimage is a line whatever it is projected from, and it
// keeps the lemma bound x <= 3. And p holding x <= 0 and 0 <= x, the two
// bounds of the initial x = 0, which are no lemma's line and stay.
TEST(SmtPreimageBounds, ARealProjectionIsTakenFromTheAtomsOfTheFormulas) {
  enum Shape { relations, lemma_line, many_bounds, successor_line, initial_value };
  const struct {
    bool real, know_atoms;
    Shape shape;
    bool every, region;
  } cases[] = {{true, true, relations, true, true},     {true, true, relations, false, true},
               {true, false, relations, true, false},   {false, true, relations, true, false},
               {false, false, relations, true, false},  {true, true, lemma_line, true, true},
               {true, true, lemma_line, false, false},  {true, false, lemma_line, true, false},
               {false, true, lemma_line, true, false},  {true, true, many_bounds, true, true},
               {true, true, many_bounds, false, false}, {true, true, successor_line, true, false},
               {true, true, initial_value, true, false}};
  for (const auto& c : cases) {
    Configuration config;
    brox::Environment solver(config, false);
    TermManager* tm = solver.get_term_manager();
    const DataType* sort = c.real ? tm->rat_type : tm->int_type;
    auto var = [&](const char* name) { return tm->make_constant(tm->make_symbol(name, sort)); };
    auto num = [&](int n) { return tm->make_number(n); };
    const Term_ *x = var("x"), *y = var("y"), *xn = var("x.n"), *yn = var("y.n");
    const Term_ *z = var("z"), *zn = var("z.n");
    const Term_* guard = tm->make_not(tm->make_leq(num(5), x));
    const Term_* adds = tm->make_equal(xn, tm->make_plus(x, y));
    const Term_* resets = tm->make_equal(xn, num(0));
    const Term_* keeps = tm->make_equal(yn, y);
    const bool with_z = c.shape == many_bounds;
    if (with_z) keeps = tm->make_and(keeps, tm->make_equal(zn, z));
    const Term_* trans = tm->make_and(
        tm->make_and(tm->make_or(tm->make_not(guard), adds), tm->make_or(guard, resets)), keeps);
    const Term_* init = tm->make_and(tm->make_equal(x, num(0)), tm->make_equal(y, num(0)));
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.add_state_var(y, yn);
    if (with_z) ts.add_state_var(z, zn);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(tm->make_leq(x, num(20)), Property::INVARIANT);
    ModelManager mm(tm);
    mm.init(ts);
    hsh::HashSet<const Term_*> atoms;
    TermList found;
    collect_atoms(tm, tm->make_and(init, trans), atoms, found);
    Cube p{TheoryLit(tm->make_leq(num(5), x), true)};
    if (c.shape == initial_value) {
      p.emplace_back(tm->make_leq(x, num(0)));
      p.emplace_back(tm->make_leq(num(0), x));
    } else {
      p.emplace_back(tm->make_leq(x, num(3)));
      p.emplace_back(tm->make_leq(num(0), x));
    }
    if (c.shape == lemma_line) {
      const Term_* form = tm->make_plus(x, tm->make_times(num(2), y));
      p.emplace_back(tm->make_leq(form, num(22)));
      p.emplace_back(tm->make_leq(num(22), form));
    } else if (c.shape == relations || c.shape == many_bounds) {
      for (int k = 1; k <= 6; ++k) {
        p.emplace_back(tm->make_leq(tm->make_plus(x, tm->make_times(num(k), y)), num(1000)));
      }
    }
    Cube t{TheoryLit(adds), TheoryLit(resets, true), TheoryLit(tm->make_equal(yn, y))};
    if (with_z) t.emplace_back(tm->make_equal(zn, z));
    Cube succ{TheoryLit(tm->make_leq(num(10), xn))};
    // from: the states that step into succ.
    const Term_* from = tm->make_and(guard, tm->make_leq(num(10), tm->make_plus(x, y)));
    const Term_* image = tm->make_plus(xn, tm->make_times(num(2), yn));
    const Term_* form = tm->make_plus(x, tm->make_times(num(3), y));
    if (c.shape == many_bounds) {
      const Term_* yz = tm->make_plus(y, z);
      for (int k = 40; k < (c.every ? 52 : 48); ++k) {
        succ.emplace_back(tm->make_leq(tm->make_plus(yn, zn), num(k)));
      }
      from = tm->make_and(from, tm->make_leq(yz, num(40)));
    } else if (c.shape == successor_line) {
      succ.emplace_back(tm->make_leq(image, num(31)));
      succ.emplace_back(tm->make_leq(num(31), image));
      from = tm->make_and(from, tm->make_equal(form, num(31)));
    }
    const char* shapes[] = {"", ", on a lemma line", ", bounds on one form",
                            ", the successor on a line", ", the initial value"};
    const std::string name = std::string(c.real ? "real" : "int") +
                             (c.know_atoms ? " with the atoms" : " without the atoms") +
                             shapes[c.shape] + (c.every ? "" : ", overlong only");
    const Cube out = checked_preimage(tm, mm, true, p, t, succ, from, name,
                                      c.know_atoms ? &atoms : nullptr, c.every);
    // x = 4, y = 9 lies outside p but steps into succ: a region taken from
    // the guard holds it; x <= 3 (or x = 0) of p, or the concrete state,
    // does not. The projection of the twelve bounds is taken at a model on
    // the boundary x + y = 10, so there a region is any cube of more than
    // one state.
    Configuration check;
    check.model_generation = true;
    brox::Environment e(check, tm, false);
    for (TheoryLit l : out) e.assert_formula(lit_term(tm, l));
    if (c.shape == many_bounds) {
      ASSERT_EQ(e.check(), 1) << name;
      e.assert_formula(
          tm->make_not(tm->make_and(tm->make_and(tm->make_equal(x, e.get_model_value(x)),
                                                 tm->make_equal(y, e.get_model_value(y))),
                                    tm->make_equal(z, e.get_model_value(z)))));
    } else {
      e.assert_formula(tm->make_and(tm->make_equal(x, num(4)), tm->make_equal(y, num(9))));
    }
    EXPECT_EQ(e.check() == 1, c.region) << name;
    if (!c.region && c.shape == relations) {
      EXPECT_EQ(out.size(), 4u) << name;
    }
  }
}

// Two variables x and y of one sort with their next-state copies and
// their difference d = x - y; init gives the system that starts at
// x = y = 0, steps by trans and must keep d <= 5.
struct Difference {
  explicit Difference(bool real) : solver(config, false), tm(solver.get_term_manager()), mm(tm) {
    const DataType* sort = real ? tm->rat_type : tm->int_type;
    auto var = [&](const char* name) { return tm->make_constant(tm->make_symbol(name, sort)); };
    x = var("x");
    y = var("y");
    xn = var("x.n");
    yn = var("y.n");
    diff = minus(x, y);
  }
  const Term_* minus(const Term_* a, const Term_* b) {
    return tm->make_plus(a, tm->make_times(tm->make_number(-1), b));
  }
  void init(const Term_* trans) {
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.add_state_var(y, yn);
    ts.set_init(
        tm->make_and(tm->make_equal(x, tm->make_number(0)), tm->make_equal(y, tm->make_number(0))));
    ts.set_trans(trans);
    ts.add_property(tm->make_leq(diff, tm->make_number(5)), Property::INVARIANT);
    mm.init(ts);
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  ModelManager mm;
  const Term_ *x, *y, *xn, *yn, *diff;
};

// The same over the difference d = x - y of two reals: x' = x + 1 while
// d < 5 and 4·d != 17, else x' = 0, and y' = y; from 4 < d < 5 with
// d != 4.25 the step reaches x' - y' >= 5. The model's state has d = 4.5
// and y = 2; p bounds d in several scalings and signs, says it differs
// from every whole number, and bounds y beside y = 2. Whatever the preimage
// drops must follow from what it keeps.
TEST(SmtPreimageBounds, BoundsOnOneLinearFormStillDecideTheGuard) {
  for (const bool vts : {true, false}) {
    Difference s(true);
    TermManager* tm = s.tm;
    const Term_ *x = s.x, *y = s.y, *xn = s.xn, *yn = s.yn, *diff = s.diff;
    auto num = [&](int n) { return tm->make_number(n); };
    auto minus = [&](const Term_* a, const Term_* b) { return s.minus(a, b); };
    const Term_* apart = tm->make_equal(tm->make_times(num(4), diff), num(17));
    const Term_* guard =
        tm->make_and(tm->make_not(tm->make_leq(num(5), diff)), tm->make_not(apart));
    const Term_* counts = tm->make_equal(xn, tm->make_plus(x, num(1)));
    const Term_* wraps = tm->make_equal(xn, num(0));
    const Term_* stays = tm->make_equal(yn, y);
    s.init(tm->make_and(
        stays, tm->make_and(tm->make_or(tm->make_not(guard), counts), tm->make_or(guard, wraps))));
    ModelManager& mm = s.mm;
    Cube p{TheoryLit(tm->make_leq(num(5), diff), true), TheoryLit(apart, true),
           TheoryLit(tm->make_equal(y, num(2)))};
    for (int k = 0; k <= 9; ++k) {
      p.emplace_back(tm->make_leq(diff, num(k)), k < 5);
      // 2·y - 2·x <= -2·k, that is d >= k.
      p.emplace_back(tm->make_leq(tm->make_times(num(2), minus(y, x)), num(-2 * k)), k > 4);
      p.emplace_back(tm->make_equal(diff, num(k)), true);
      p.emplace_back(tm->make_leq(y, num(k)), k < 2);
    }
    const Cube t{TheoryLit(counts), TheoryLit(wraps, true), TheoryLit(stays)};
    const Cube succ{TheoryLit(tm->make_leq(num(5), minus(xn, yn)))};
    const Term_* from = tm->make_and(tm->make_not(tm->make_leq(diff, num(4))), guard);
    const Cube out = checked_preimage(tm, mm, vts, p, t, succ, from, vts ? "vts" : "fm");
    // Of p's 43 literals the bounds on d, 4·d != 17 and y = 2 come
    // through, with a few bounds the projection adds.
    EXPECT_LE(out.size(), 7u) << vts;
  }
}

// Over the integers the loosest bounds of p on a difference stay beside
// the tightest: the core widens cubes by dropping literals one at a time,
// and only the loosest may be what it can keep. x' = x + 1, y' = y; from
// x - y >= 4 the step reaches x' - y' >= 5; the model's state has
// x - y = 6.
TEST(SmtPreimageBounds, LoosestIntegerBoundsOnADifferenceStay) {
  for (const bool vts : {true, false}) {
    Difference s(false);
    TermManager* tm = s.tm;
    const Term_ *x = s.x, *y = s.y, *xn = s.xn, *yn = s.yn, *diff = s.diff;
    auto num = [&](int n) { return tm->make_number(n); };
    auto minus = [&](const Term_* a, const Term_* b) { return s.minus(a, b); };
    const Term_* counts = tm->make_equal(xn, tm->make_plus(x, num(1)));
    const Term_* stays = tm->make_equal(yn, y);
    s.init(tm->make_and(counts, stays));
    ModelManager& mm = s.mm;
    Cube p;
    // d <= k for k = 6..9, and d >= k for k = 0..6, the last written d > 5.
    for (int k = 6; k <= 9; ++k) p.emplace_back(tm->make_leq(diff, num(k)));
    for (int k = 0; k <= 5; ++k) p.emplace_back(tm->make_leq(num(k), diff));
    p.emplace_back(tm->make_leq(diff, num(5)), true);
    const Cube t{TheoryLit(counts), TheoryLit(stays)};
    const Cube succ{TheoryLit(tm->make_leq(num(5), minus(xn, yn)))};
    const Cube out =
        checked_preimage(tm, mm, vts, p, t, succ, tm->make_leq(num(4), diff), vts ? "vts" : "fm");
    for (const TheoryLit loosest :
         {TheoryLit(tm->make_leq(diff, num(9))), TheoryLit(tm->make_leq(num(0), diff))}) {
      EXPECT_NE(std::find(out.begin(), out.end(), loosest), out.end())
          << vts << " " << loosest.atom()->to_str();
    }
    // Between them, only the tightest bounds of each direction.
    for (const TheoryLit implied :
         {TheoryLit(tm->make_leq(diff, num(8))), TheoryLit(tm->make_leq(num(3), diff))}) {
      EXPECT_EQ(std::find(out.begin(), out.end(), implied), out.end())
          << vts << " " << implied.atom()->to_str();
    }
  }
}

TEST_F(RealStep, VariablesOfDisequalitiesThatTouchTheState) {
  OptionsManager om;
  SmtPreimage pre(&mm, &om);
  const struct {
    Cube lits;
    TermList expected;
  } cases[] = {
      // Next-state and input leaves of a negated equality with a state
      // variable, each occurrence.
      {{TheoryLit(tm->make_equal(qn, tm->make_plus(r, d)), true)}, {qn, d}},
      {{TheoryLit(tm->make_equal(qn, r), true), TheoryLit(tm->make_equal(qn, q), true)}, {qn, qn}},
      // None without a state variable, and none from a positive equality or
      // another atom.
      {{TheoryLit(tm->make_equal(qn, d), true)}, {}},
      {{TheoryLit(tm->make_equal(qn, r))}, {}},
      {{TheoryLit(tm->make_leq(qn, r), true)}, {}},
      {{TheoryLit(tm->make_equal(qn, d), true), TheoryLit(tm->make_equal(rn, q), true)}, {rn}},
  };
  for (const auto& c : cases) {
    TermList got;
    pre.collect_vars_in_disequalities(c.lits, got);
    std::sort(got.begin(), got.end(), term_lt);
    TermList expected = c.expected;
    std::sort(expected.begin(), expected.end(), term_lt);
    EXPECT_EQ(got, expected) << c.lits.front().atom()->to_str();
  }
}

// x' = x / 2 over the integers, from x = 4, with 0 <= x to keep: a step
// whose projection needs divisibility.
struct Halving {
  Configuration config;
  brox::Environment solver{config, false};
  TermManager* tm = solver.get_term_manager();
  const Term_* x = var("x");
  const Term_* xn = var("x.n");
  const Term_* halve = tm->make_equal(tm->make_times(tm->make_number(2), xn), x);
  TransitionSystem ts{tm};
  ModelManager mm{tm};
  OptionsManager om;

  Halving() {
    ts.add_state_var(x, xn);
    ts.set_init(tm->make_equal(x, tm->make_number(4)));
    ts.set_trans(halve);
    ts.add_property(tm->make_leq(tm->make_number(0), x), Property::INVARIANT);
    mm.init(ts);
    om.update_options(mm.get_features());
  }
  const Term_* var(const char* name) {
    return tm->make_constant(tm->make_symbol(name, tm->int_type));
  }
  // Whether the cube holds at x = v.
  bool holds_at(const Cube& cube, int v) {
    const Term_* f = tm->make_equal(x, tm->make_number(v));
    for (TheoryLit l : cube) f = tm->make_and(f, lit_term(tm, l));
    Configuration c;
    brox::Environment e(c, tm, false);
    e.assert_formula(f);
    return e.check() == 1;
  }
};

// Over the integers the projection needs what Fourier-Motzkin cannot say:
// exactly the even x have a successor x' with 2·x' = x. Virtual term
// substitution is used even when Fourier-Motzkin is asked for.
TEST(SmtPreimageInt, IntegerModelsAreProjectedByVirtualTermSubstitution) {
  Halving h;
  TermManager* tm = h.tm;
  h.om.ic3smt.preimage_use_vts = false;
  h.om.ic3smt.preimage_qelim_maxpivots = 0;
  SmtPreimage pre(&h.mm, &h.om);
  Cube out;
  pre({TheoryLit(tm->make_leq(tm->make_number(0), h.x))}, {TheoryLit(h.halve)},
      {TheoryLit(tm->make_leq(h.xn, tm->make_number(2)))}, out);
  // The step's predecessor was some even x in [0, 4]; 0, 2 and 4 all
  // qualify, odd numbers and numbers above 4 never.
  int inside = 0;
  for (int v = -2; v <= 7; ++v) {
    const bool ok = h.holds_at(out, v);
    if (ok) ++inside;
    if (v < 0 || v > 4 || v % 2 != 0) {
      EXPECT_FALSE(ok) << v;
    }
  }
  EXPECT_GE(inside, 2);
}

// A congruence of the successor comes back from the step with its modulus
// multiplied (x = 2·x' with x' even: 4 divides x); left in the cube it
// would reach the main solver and every later cube, and along a chain of
// steps the moduli multiply. The cube holds no congruence but p's, and
// still holds the step's state and only predecessors of the successor.
TEST(SmtPreimageInt, CongruencesOfTheSuccessorDoNotCompound) {
  Halving h;
  TermManager* tm = h.tm;
  SmtPreimage pre(&h.mm, &h.om);
  const Term_* even = tm->make_int_modular_congruence(2, h.x, tm->make_number(0));
  const Term_* even_next = tm->make_int_modular_congruence(2, h.xn, tm->make_number(0));
  const Cube p{TheoryLit(tm->make_leq(tm->make_number(0), h.x)), TheoryLit(even)};
  const Cube s{TheoryLit(tm->make_leq(h.xn, tm->make_number(2))), TheoryLit(even_next)};
  Cube out;
  pre(p, {TheoryLit(h.halve)}, s, out);
  for (TheoryLit l : out) {
    if (tm->is_int_modular_congruence(l.atom()->get_symbol())) {
      EXPECT_EQ(l.atom(), even) << l.atom()->to_str();
    }
  }
  // The predecessors are 0 and 4; the step came from one of them.
  int inside = 0;
  for (int v = -8; v <= 12; ++v) {
    const bool ok = h.holds_at(out, v);
    if (ok) ++inside;
    if (v != 0 && v != 4) {
      EXPECT_FALSE(ok) << v;
    }
  }
  EXPECT_GE(inside, 1);
}

}  // namespace
}  // namespace brox::ic3
