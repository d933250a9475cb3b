#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/core/IC3State.h"
#include "ic3smt/core/PushWitness.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/ic3/SmtGeneralizer.h"
#include "ic3smt/ic3/SmtPreimage.h"
#include "ic3smt/ic3smt.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/api/quendle.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "tests/unit/ic3smt/ArithSystems.h"
#include "tests/unit/ic3smt/FlatProve.h"
#include "tests/unit/ic3smt/Z3Oracle.h"

namespace brox::ic3 {
namespace {

using testing::prove_text;
using testing::vmt;

TEST(IC3Smt, VerdictsOnArithmeticSystemsKnownByConstruction) {
  for (const auto& c : testing::arithmetic_cases()) {
    EXPECT_EQ(prove_text(c.text), c.verdict) << c.text;
  }
}

// A bad state's atoms that also read an input (x <= u, x + y = u - 2) must
// stay out of its cube: blocked, they made lemmas over the input, and the
// invariant failed its check. Without core shrinking (genmodel_maxfail 0)
// the whole model went into the cube; without interpolation the cores kept
// such atoms.
TEST(IC3Smt, BadCubesKeepNoAtomsOverInputs) {
  const std::string alternating = vmt(
      "(declare-fun x () Int)(declare-fun x.n () Int)(define-fun s0 () Int (! x :next x.n))\n"
      "(declare-fun c () Bool)(declare-fun c.n () Bool)(define-fun s1 () Bool (! c :next c.n))\n"
      "(declare-fun b () Bool)(declare-fun b.n () Bool)(define-fun s2 () Bool (! b :next b.n))\n"
      "(declare-fun u () Int)\n",
      "(and (= x 2) b)",
      "(and (= x.n (ite (distinct x 4) (* (- 1) x) u)) (= c.n (> x u)) (= b.n (not b)) "
      "(<= (- 1) u) (<= u 2))",
      "(or (< (- x x) (+ x 2)) (not b))");
  const std::string three = vmt(
      "(declare-fun x () Int)(declare-fun x.n () Int)(define-fun s0 () Int (! x :next x.n))\n"
      "(declare-fun y () Int)(declare-fun y.n () Int)(define-fun s1 () Int (! y :next y.n))\n"
      "(declare-fun z () Int)(declare-fun z.n () Int)(define-fun s2 () Int (! z :next z.n))\n"
      "(declare-fun b () Bool)(declare-fun b.n () Bool)(define-fun s3 () Bool (! b :next b.n))\n"
      "(declare-fun u () Int)\n",
      "(and (= x 0) (= y 0) (and (<= 0 z) (<= z 0)) b)",
      "(and (= x.n (ite (= (+ y u) (+ z y)) u 0)) (= y.n (ite (= (+ y x) (- 1)) (- y y) z)) "
      "(= z.n (ite (distinct (* (- 1) y) 5) z (- u u))) (= b.n (= (+ y x) (+ u (- 2)))) "
      "(<= (- 1) u) (<= u 2))",
      "(or (>= (* 3 x) 0) (= (+ y y) (+ z x)))");
  EXPECT_EQ(prove_text(alternating, {{"ic3core.genmodel_maxfail", "0"}}), 0);
  EXPECT_EQ(prove_text(three, {{"ic3smt.cubegen_use_itp", "false"}}), 0);
}

// CTIGAR solves the system in its functional form: its witnesses, translated
// back, are checked against the system as it was read.
TEST(IC3Smt, WitnessesOfTheFunctionalFormAreCheckedAsRead) {
  for (const auto& c : testing::arithmetic_cases()) {
    EXPECT_EQ(prove_text(c.text, {}, 5), c.verdict) << c.text;
  }
}

// k-induction's invariant is its property, checked over the depth of the
// proof: y <= 5 with y taking x's value needs two steps. The even counter
// that never meets 7 is inductive over no depth and is left out.
TEST(IC3Smt, KInductionProofsAreCheckedOverTheirDepth) {
  std::vector<testing::KnownCase> cases;
  for (const auto& c : testing::arithmetic_cases()) {
    if (c.text.find("(not (= x 7))") == std::string::npos) cases.push_back(c);
  }
  cases.push_back({vmt(testing::kTwo, "(and (= x 0) (= y 0))",
                       "(and (= x.n (ite (< x 5) (+ x 1) x)) (= y.n x))", "(<= y 5)"),
                   0});
  for (const char* abstraction : {"false", "true"}) {
    for (const auto& c : cases) {
      EXPECT_EQ(prove_text(c.text, {{"kind.use_abstraction", abstraction}}, 6), c.verdict)
          << abstraction << " " << c.text;
    }
  }
  // x rises from 1 and never meets 0, which the states below 0 reach over
  // any number of distinct steps: proved over the abstraction only, and its
  // witness checked over it.
  const std::string rising =
      vmt(testing::kInt, "(= x 1)", "(ite (= x 0) (= x.n x) (= x.n (+ x 1)))", "(not (= x 0))");
  EXPECT_EQ(prove_text(rising, {{"kind.use_abstraction", "true"}, {"kind.max_k", "10"}}, 6), 0);
}

// A starved process: the lasso found through liveness to safety passes the
// lasso check, and a proof of a bounded counter passes as well.
TEST(IC3Smt, LivenessLassosAreCheckedAsLassos) {
  const std::string decls =
      "(declare-fun x () Int)(declare-fun x.next () Int)"
      "(define-fun sx () Int (! x :next x.next))";
  EXPECT_EQ(
      prove_text(decls + "(define-fun i () Bool (! (= x 0) :init true))"
                         "(define-fun t () Bool (! (= x.next (ite (< x 3) (+ x 1) x)) :trans true))"
                         "(define-fun p () Bool (! (= x 3) :live-property 0))",
                 {{"live.mode", "1"}}),
      0);
  EXPECT_EQ(
      prove_text(decls +
                     "(declare-fun b () Bool)(declare-fun b.next () Bool)"
                     "(define-fun sb () Bool (! b :next b.next))"
                     "(define-fun i () Bool (! (and (= x 0) (not b)) :init true))"
                     "(define-fun t () Bool (! (and (= x.next (- 1 x)) (= b.next b)) :trans true))"
                     "(define-fun p () Bool (! b :live-property 0))",
                 {{"live.mode", "1"}}),
      1);
}

// Two processes of Fischer's protocol with real clocks: a process that
// requests (l) must set id within a time units, and may enter (h and l)
// after more than b units if id is still its own. Mutual exclusion holds
// exactly when a < b. The clocks take any real value, so the predecessors
// of a bad state are regions: one state at a time never covers them.
std::string fischer(int a, int b) {
  std::string decls =
      "(declare-fun id () Real)(declare-fun id.n () Real)"
      "(define-fun sid () Real (! id :next id.n))(declare-fun delta () Real)\n";
  std::string elapse = "(and (>= delta 0) (= id.n id)";
  std::string steps;
  auto proc = [](const std::string& text, int i) {
    std::string out;
    for (char c : text) out += c == '#' ? std::to_string(i) : std::string(1, c);
    return out;
  };
  for (int i = 1; i <= 2; ++i) {
    decls += proc(
        "(declare-fun h# () Bool)(declare-fun h#.n () Bool)(define-fun sh# () Bool (! h# :next "
        "h#.n))(declare-fun l# () Bool)(declare-fun l#.n () Bool)(define-fun sl# () Bool (! l# "
        ":next l#.n))(declare-fun x# () Real)(declare-fun x#.n () Real)(define-fun sx# () Real "
        "(! x# :next x#.n))\n",
        i);
    const std::string A = std::to_string(a), B = std::to_string(b);
    elapse += proc(
        "(= h#.n h#) (= l#.n l#) (= x#.n (+ x# delta)) (=> (and (not h#) l#) (<= (+ "
        "x# delta) " +
            A + "))",
        i);
    const int j = 3 - i;
    steps += proc(
        "(and (or (and (not h#) (not l#) (= id 0) (not h#.n) l#.n (= x#.n 0) (= id.n id)) "
        "(and (not h#) l# (<= x# " +
            A +
            ") h#.n (not l#.n) (= x#.n 0) (= id.n #)) "
            "(and h# (not l#) (> x# " +
            B +
            ") (= id #) h#.n l#.n (= x#.n x#) (= id.n id)) "
            "(and h# (not l#) (> x# " +
            B +
            ") (not (= id #)) (not h#.n) (not l#.n) (= x#.n 0) "
            "(= id.n id)) (and h# l# (not h#.n) (not l#.n) (= x#.n x#) (= id.n 0)))",
        i);
    steps += proc(" (= h#.n h#) (= l#.n l#) (= x#.n x#))", j);
  }
  return vmt(decls, "(and (= id 0) (not h1) (not l1) (= x1 0) (not h2) (not l2) (= x2 0))",
             "(or " + elapse + ") " + steps + ")", "(not (and h1 l1 h2 l2))");
}

TEST(IC3Smt, FischerNeedsRegionsOfPredecessors) {
  EXPECT_EQ(prove_text(fischer(1, 2)), 0);
  EXPECT_EQ(prove_text(fischer(2, 1)), 1);
  // The same verdicts with Fourier-Motzkin projections.
  EXPECT_EQ(prove_text(fischer(1, 2), {{"ic3smt.preimage_use_vts", "false"}}), 0);
  EXPECT_EQ(prove_text(fischer(2, 1), {{"ic3smt.preimage_use_vts", "false"}}), 1);
}

// Three relations, one of them recursive, rewritten into one linear
// relation before mode 0 runs.
TEST(IC3Smt, HornProblemsOverSeveralRelations) {
  const std::string decl = testing::kThreeRelationHorn;
  EXPECT_EQ(prove_text(decl + testing::kThreeRelationSafeQuery), 0);
  EXPECT_EQ(prove_text(decl + testing::kThreeRelationUnsafeQuery), 1);
}

// An initial clause and a query over the same relation without any
// transition clause: the query fires exactly when an initial state is bad.
TEST(IC3Smt, HornInitialAndBadClausesWithoutTransition) {
  const std::string head =
      "(set-logic HORN)\n(declare-fun inv (Int) Bool)\n"
      "(assert (forall ((x Int)) (=> (= x 0) (inv x))))\n";
  const std::string bad = head + "(assert (forall ((x Int)) (=> (and (inv x) (= x 0)) false)))\n";
  const std::string good = head + "(assert (forall ((x Int)) (=> (and (inv x) (= x 1)) false)))\n";
  EXPECT_EQ(prove_text(bad), 1);
  EXPECT_EQ(prove_text(good), 0);
  // The same verdicts from z3's Horn engine, when it is installed.
  if (!testing::have_z3()) GTEST_SKIP() << "z3 not installed";
  EXPECT_EQ(testing::z3_answer(bad + "(check-sat)\n"), "unsat\n");
  EXPECT_EQ(testing::z3_answer(good + "(check-sat)\n"), "sat\n");
}

// A model over an integer, a real and a Boolean state variable, and one
// input, in a solver environment's term manager.
class Smt : public ::testing::Test {
 protected:
  Smt() : solver(config, false), tm(solver.get_term_manager()), mm(tm) {
    x = var("x", tm->int_type);
    r = var("r", tm->rat_type);
    b = var("b", tm->bool_type);
    in = var("in", tm->int_type);
    TransitionSystem ts(tm);
    ts.add_state_var(x, var("x'", tm->int_type));
    ts.add_state_var(r, var("r'", tm->rat_type));
    ts.add_state_var(b, var("b'", tm->bool_type));
    ts.set_init(tm->make_equal(x, tm->make_number(0)));
    ts.set_trans(tm->make_and(tm->make_equal(mm_next("x'"), tm->make_plus(x, in)),
                              tm->make_iff(var("b'", tm->bool_type), b)));
    ts.add_property(tm->make_leq(x, tm->make_number(10)), Property::INVARIANT);
    mm.init(ts);
    om.update_options(mm.get_features());
  }
  const Term_* var(const char* name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* mm_next(const char* name) { return var(name, tm->int_type); }
  const Term_* num(int n) { return tm->make_number(n); }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  ModelManager mm;
  OptionsManager om;
  const Term_ *x, *r, *b, *in;
};

TEST_F(Smt, PreimageWithoutEliminationIsTheConcreteState) {
  const QNumber half(1, 2);
  const Term_* h = tm->make_number(half);
  const Cube p{TheoryLit(tm->make_equal(x, num(2))), TheoryLit(b), TheoryLit(tm->make_equal(r, h))};
  const Cube t{TheoryLit(tm->make_equal(in, num(3)))};
  const Cube s{TheoryLit(tm->make_leq(var("x'", tm->int_type), num(5)))};
  Cube expected{TheoryLit(tm->make_leq(x, num(2))), TheoryLit(tm->make_leq(num(2), x)),
                TheoryLit(tm->make_leq(r, h)), TheoryLit(tm->make_leq(h, r)), TheoryLit(b)};
  std::sort(expected.begin(), expected.end(), cube_lt);
  // (The pivot limit only bounds Fourier-Motzkin, which an integer model
  // never uses: its case is with the real-valued ones.)
  OptionsManager o;
  o.update_options(mm.get_features());
  o.ic3smt.preimage_use_qelim = false;
  SmtPreimage pre(&mm, &o);
  Cube out;
  pre(p, t, s, out);
  std::sort(out.begin(), out.end(), cube_lt);
  EXPECT_EQ(out, expected);
  // Calls are independent: nothing stays asserted.
  Cube again;
  pre({TheoryLit(tm->make_equal(x, num(7))), TheoryLit(b, true), TheoryLit(tm->make_equal(r, h))},
      t, {}, again);
  EXPECT_NE(std::find(again.begin(), again.end(), TheoryLit(tm->make_leq(x, num(7)))), again.end());
}

TEST_F(Smt, DebuggerSolvesOverTheModelsTimedCopies) {
  IC3State state(1);
  state.model = &mm;
  state.options = &om;
  IC3SmtDebugger debugger;
  debugger.init(&state);
  EXPECT_EQ(debugger.get_init(), mm.init());
  EXPECT_EQ(debugger.get_trans(), mm.trans());
  EXPECT_EQ(debugger.get_factory(), IC3SolverFactory::get("quendle"));
  // One step from x = 0 reaches x = 5 with in = 5, and no other input.
  std::unique_ptr<IC3SatSolver> solver(debugger.new_satsolver());
  const TheoryLit path = solver->new_var(), five = solver->new_var(), four = solver->new_var();
  solver->add_formula(debugger.at_time(debugger.get_init(), 0), path);
  solver->add_formula(debugger.at_time(debugger.get_trans(), 0), path);
  solver->add_formula(tm->make_equal(debugger.at_time(x, 1), num(5)), path);
  solver->add_formula(tm->make_equal(debugger.at_time(in, 0), num(5)), five);
  solver->add_formula(tm->make_equal(debugger.at_time(in, 0), num(4)), four);
  EXPECT_TRUE(solver->solve({path, five}));
  EXPECT_FALSE(solver->solve({path, four}));
}

// A theory atom's value counts as irrelevant only when flipping the atom
// can falsify none of its clauses; the literal's sign must not decide it.
TEST_F(Smt, ModelValueOfANegatedAtomThatAClauseNeedsIsKept) {
  IC3State state(1);
  state.model = &mm;
  state.options = &om;
  IC3SmtDebugger debugger;
  debugger.init(&state);
  std::unique_ptr<IC3SatSolver> solver(debugger.new_satsolver());
  const TheoryLit low(tm->make_leq(x, num(3))), high(tm->make_leq(num(8), x));
  // low occurs only negated, high only positively.
  const TheoryLit other = solver->new_var();
  solver->add_clause(~low);
  solver->add_clause(high, other);
  solver->add_clause(other);
  ASSERT_TRUE(solver->solve({}));
  EXPECT_EQ(solver->get_model_value(~low), l_True);
  EXPECT_EQ(solver->get_model_value(low), l_False);
  // Whatever value high took, false is never reported as needed.
  EXPECT_NE(solver->get_model_value(high), l_False);
  EXPECT_NE(solver->get_model_value(~high), l_True);
}

TEST_F(Smt, GeneralizerKeepsCubesAndNeverWidensToADisjunction) {
  SmtGeneralizer g(&mm, &om);
  Cube out;
  // No interpolant is asked for an empty cube.
  g.begin_compute();
  g.add_init();
  EXPECT_FALSE(g.compute({}, out));
  g.end_compute();
  // x = 1 is reachable from the initial states in one step.
  g.begin_compute();
  g.add_init();
  EXPECT_FALSE(g.compute({TheoryLit(tm->make_equal(x, num(1)))}, out));
  g.end_compute();
  EXPECT_FALSE(g.term2cube(tm->make_or(tm->make_leq(x, num(1)), b), true, out));
  EXPECT_TRUE(g.term2cube(tm->make_and(tm->make_not(var("b'", tm->bool_type)),
                                       tm->make_leq(var("x'", tm->int_type), num(3))),
                          true, out));
  Cube expected{TheoryLit(b, true), TheoryLit(tm->make_leq(x, num(3)))};
  std::sort(out.begin(), out.end(), cube_lt);
  std::sort(expected.begin(), expected.end(), cube_lt);
  EXPECT_EQ(out, expected);
  // Interpolants can hold conjuncts over no variable, as the proof's
  // arithmetic left them: one that is true adds nothing to the cube, one
  // that is false leaves none.
  const bool simplify = tm->simplify_enabled;
  tm->simplify_enabled = false;
  const Term_* ground = tm->make_leq(num(0), num(-3));
  tm->simplify_enabled = simplify;
  ASSERT_NE(ground, tm->false_term);
  const Term_* x_le_3 = tm->make_leq(var("x'", tm->int_type), num(3));
  ASSERT_TRUE(g.term2cube(tm->make_and(tm->make_not(ground), x_le_3), true, out));
  EXPECT_EQ(out, Cube{TheoryLit(tm->make_leq(x, num(3)))});
  EXPECT_FALSE(g.term2cube(tm->make_and(ground, x_le_3), true, out));
  // Conjuncts that rebuild as one literal over the current variables, an
  // integer bound and its scaling (4 x' + 19 >= 0 and x' >= -4 both say
  // x >= -4), give it once: a lemma that held it twice looked longer than
  // the cubes it covers and subsumed none of them.
  tm->simplify_enabled = false;
  const Term_* xn = var("x'", tm->int_type);
  const Term_* scaled = tm->make_leq(num(-19), tm->make_times(num(4), xn));
  const Term_* plain = tm->make_leq(num(-4), xn);
  tm->simplify_enabled = simplify;
  ASSERT_NE(scaled, plain);
  const Term_* both = tm->make_and(tm->make_and(scaled, x_le_3), plain);
  ASSERT_TRUE(g.term2cube(both, true, out));
  std::sort(out.begin(), out.end(), cube_lt);
  expected = {TheoryLit(tm->make_leq(num(-4), x)), TheoryLit(tm->make_leq(x, num(3)))};
  std::sort(expected.begin(), expected.end(), cube_lt);
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(FrameCube(out).subsumes(FrameCube(expected)));
  EXPECT_TRUE(FrameCube(out).debug_check_good());
}

// b never changes and x moves by any input, so from the frame "not b" a
// cube with b is unreachable and one with not b is reached. The query
// without an interpolant must answer as the interpolating one does, and
// each query must leave nothing behind for the next.
TEST_F(Smt, GeneralizerTellsUnreachableCubesWithoutInterpolating) {
  SmtGeneralizer g(&mm, &om);
  const TheoryLit has_b(b), x_is_5(tm->make_equal(x, num(5)));
  const struct {
    const char* name;
    Cube frame;
    Cube cube;
    bool unreachable;
  } cases[] = {
      {"b stays false", {has_b}, {has_b}, true},
      {"b with x = 5", {has_b}, {has_b, x_is_5}, true},
      {"x = 5 with b false", {has_b}, {~has_b, x_is_5}, false},
      {"x = 5 from anywhere", {}, {x_is_5}, false},
  };
  for (bool interpolate : {false, true}) {
    for (const auto& c : cases) {
      g.begin_compute();
      if (!c.frame.empty()) g.add_frame_cube(c.frame);
      bool unreachable;
      if (interpolate) {
        Cube out;
        g.compute(c.cube, out);
        unreachable = g.last_unreachable();
      } else {
        unreachable = g.is_unreachable(c.cube);
      }
      g.end_compute();
      EXPECT_EQ(unreachable, c.unreachable) << c.name << (interpolate ? " (interpolating)" : "");
    }
  }
}

// A state x = 3, r = 1/2, b true (the input has no value): a clause holds
// there exactly when some literal of its cube is false; a literal the
// values cannot decide never makes it hold.
TEST_F(Smt, PushWitnessDecidesClausesOnItsValuesOnly) {
  PushWitness w;
  w.add_value(r, tm->make_number(QNumber(1, 2)));
  w.add_value(x, num(3));
  w.add_value(b, tm->true_term);
  w.finish();
  const TheoryLit x_le_2(tm->make_leq(x, num(2))), x_le_3(tm->make_leq(x, num(3)));
  const TheoryLit in_le_0(tm->make_leq(in, num(0)));
  const Term_* half_r = tm->make_divide(r, num(2));
  const struct {
    const char* name;
    Cube cube;
    bool holds;
  } cases[] = {
      {"x <= 2 is false", {x_le_2}, true},
      {"x <= 3 is true", {x_le_3}, false},
      {"not x <= 2 is true", {~x_le_2}, false},
      {"a false literal among true ones", {x_le_3, x_le_2, TheoryLit(b)}, true},
      {"b is true", {TheoryLit(b)}, false},
      {"not b is false", {TheoryLit(b, true)}, true},
      {"2r <= 1 is true", {TheoryLit(tm->make_leq(tm->make_times(num(2), r), num(1)))}, false},
      {"r/2 <= 0 is false", {TheoryLit(tm->make_leq(half_r, num(0)))}, true},
      {"x + 1 = 4 is true", {TheoryLit(tm->make_equal(tm->make_plus(x, num(1)), num(4)))}, false},
      {"x + 1 = 5 is false", {TheoryLit(tm->make_equal(tm->make_plus(x, num(1)), num(5)))}, true},
      {"ite(b, x, 0) <= 2 is false",
       {TheoryLit(tm->make_leq(tm->make_term_ite(b, x, num(0)), num(2)))},
       true},
      {"the input has no value", {in_le_0}, false},
      {"nor has its negation", {~in_le_0}, false},
      {"an undecided literal beside a false one", {in_le_0, x_le_2}, true},
      {"x / (x - 3) divides by zero",
       {TheoryLit(tm->make_leq(tm->make_divide(num(1), tm->make_plus(x, num(-3))), num(0)))},
       false},
      {"the empty clause", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(w.satisfies_clause_of(tm, c.cube), c.holds) << c.name;
}

// Formulas asserted inside a temporary group leave with it; those outside
// every group, or in a permanent section inside one, stay for every later
// query.
TEST_F(Smt, OnlyFormulasOutsideTemporaryGroupsArePermanent) {
  std::unique_ptr<IC3SatSolver> s(
      IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, false));
  const Term_* low = tm->make_leq(x, num(3));
  s->add_formula(low, TheoryLit());
  EXPECT_EQ(s->num_permanent_formulas(), 1u);
  s->begin_temp_clauses();
  s->add_formula(tm->make_leq(num(5), x), TheoryLit());
  EXPECT_FALSE(s->solve({}));
  EXPECT_EQ(s->num_permanent_formulas(), 1u);
  s->begin_perm_clauses();
  s->add_formula(tm->make_leq(num(1), x), TheoryLit());
  s->end_perm_clauses();
  EXPECT_EQ(s->num_permanent_formulas(), 2u);
  s->end_temp_clauses();
  EXPECT_TRUE(s->solve({}));
  EXPECT_FALSE(s->solve({TheoryLit(tm->make_leq(x, num(0)))}));
}

// The checks against the initial states answer what the main solver answers
// with the initial label on and the others off, but for formulas of
// temporary groups, which they never see; formulas under other labels stay
// out too.
TEST_F(Smt, InitialStateChecksSeeInitialAndPermanentFormulasOnly) {
  std::unique_ptr<IC3SatSolver> s(
      IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, false));
  const TheoryLit init = s->new_var(), trans = s->new_var();
  s->track_initial_states(init);
  s->add_formula(tm->make_equal(x, num(0)), init);
  s->add_formula(tm->make_iff(b, tm->make_leq(x, num(5))), TheoryLit());
  s->add_formula(tm->make_leq(num(1), x), trans);
  s->begin_temp_clauses();
  s->add_formula(tm->make_leq(num(1), r), TheoryLit());
  const Cube low_r{TheoryLit(tm->make_leq(r, num(0)))};
  EXPECT_TRUE(s->solve_initial(low_r));
  EXPECT_FALSE(s->solve({init, ~trans, low_r[0]}));
  s->begin_perm_clauses();
  s->add_formula(tm->make_leq(r, num(2)), TheoryLit());
  s->end_perm_clauses();
  s->end_temp_clauses();
  const struct {
    Cube cube;
    bool initial;
  } cases[] = {
      {{}, true},
      {{TheoryLit(tm->make_leq(x, num(-1)))}, false},
      {{TheoryLit(tm->make_equal(x, num(0))), TheoryLit(b)}, true},
      {{TheoryLit(b, true)}, false},
      {low_r, true},
      {{TheoryLit(tm->make_leq(num(3), r))}, false},
  };
  for (const auto& c : cases) {
    std::vector<TheoryLit> a{init, ~trans};
    a.insert(a.end(), c.cube.begin(), c.cube.end());
    EXPECT_EQ(s->solve_initial(c.cube), c.initial) << cube2str(&mm, c.cube);
    EXPECT_EQ(s->solve(a), c.initial) << cube2str(&mm, c.cube);
  }
}

// A refuted check against the initial states gives the cube's literals it
// needed, which IC3 keeps while it drops the others from a blocked cube
// without asking: a literal the initial states do not constrain (r) must
// stay out of the core, and any other answer gives none.
TEST_F(Smt, InitialStateCoresNameOnlyTheLiteralsTheRefutationNeeds) {
  std::unique_ptr<IC3SatSolver> s(
      IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, false));
  const TheoryLit init = s->new_var();
  s->track_initial_states(init);
  s->add_formula(tm->make_equal(x, num(0)), init);
  s->add_formula(tm->make_iff(b, tm->make_leq(x, num(5))), TheoryLit());
  const TheoryLit low_x(tm->make_leq(x, num(-1))), low_r(tm->make_leq(r, num(0))),
      high_r(tm->make_leq(num(3), r)), zero_x(tm->make_equal(x, num(0)));
  const struct {
    Cube cube;
    Cube core;  // empty: not refuted
  } cases[] = {
      {{low_r, low_x}, {low_x}},
      {{high_r, TheoryLit(b, true)}, {TheoryLit(b, true)}},
      {{low_r, zero_x, TheoryLit(b)}, {}},
      {{high_r, low_r, zero_x}, {high_r, low_r}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cube2str(&mm, c.cube));
    EXPECT_EQ(s->solve_initial(c.cube), c.core.empty());
    LitSet core;
    EXPECT_EQ(s->get_initial_core(core), !c.core.empty());
    Cube got, want = c.core;
    for (TheoryLit l : core) got.push_back(l);
    std::sort(got.begin(), got.end(), cube_lt);
    std::sort(want.begin(), want.end(), cube_lt);
    EXPECT_EQ(got, want);
  }
}

// An ensured atom takes part in every check, so that each model gives it
// a value, also when an earlier check made it for an assumption alone:
// the solver leaves such an atom undecided while no clause names it, and
// the model had no value for a predicate IC3 asked for (the variable is
// free, so nothing implies one).
TEST_F(Smt, AnEnsuredAtomHasAValueInEveryModel) {
  std::unique_ptr<IC3SatSolver> s(
      IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, true));
  const Term_* low = tm->make_leq(x, num(3));
  ASSERT_TRUE(s->solve({TheoryLit(low, true)}));
  s->ensure_var(low);
  ASSERT_TRUE(s->solve({}));
  EXPECT_NE(s->get_model_value(TheoryLit(low)), l_Undef);
}

// A query the solver cannot decide is no proof: read as unsatisfiable it
// let IC3 block states that exist (a violated bound on exp "held"), so the
// check ends unknown. exp(r) = 2 holds at log 2 alone, which no rational
// model meets and no lemma refutes.
TEST_F(Smt, AnUndecidedQueryEndsTheCheckUnknown) {
  std::unique_ptr<IC3SatSolver> s(
      IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, true));
  const Term_* e = tm->make_exp(r);
  const std::vector<TheoryLit> query = {TheoryLit(tm->make_leq(e, num(2))),
                                        TheoryLit(tm->make_leq(num(2), e))};
  try {
    s->solve(query);
    FAIL() << "an undecided query answered";
  } catch (const Prover::error& err) {
    EXPECT_EQ(err.code(), -4);
  }
}

// An atom that a clause gives the solver directly (a blocked cube over the
// predicates of the abstraction) means what it means in the asserted
// formulas, which reach the engine normalized: there the if-then-else of a
// max is lifted out of the extract and the negation of an absolute value.
// The atom's own if-then-else terms were left undefined (their definitions,
// normalized in turn, folded to true), so a clause over the atom bound
// nothing and IC3 found the same predecessor again and again. The label
// stands for the predicate as the abstraction asserts it.
TEST(IC3Smt, AClauseAtomMeansWhatTheAssertedFormulasMean) {
  Configuration config;
  brox::Environment env(config, false);
  TermManager* tm = env.get_term_manager();
  const DataType* word = tm->get_bv_type(4);
  auto var = [&](const char* name) { return tm->make_constant(tm->make_symbol(name, word)); };
  const Term_ *c = var("c"), *d = var("d"), *j = var("j");
  TransitionSystem ts(tm);
  ts.add_state_var(c, var("c'"));
  ts.add_state_var(d, var("d'"));
  ts.add_state_var(j, var("j'"));
  ts.set_init(tm->make_equal(j, c));
  ts.set_trans(tm->true_term);
  ts.add_property(tm->make_bv_ule(j, c), Property::INVARIANT);
  ModelManager mm(tm);
  mm.init(ts);
  OptionsManager om;
  om.update_options(mm.get_features());
  auto max = [&](const Term_* x, const Term_* y) {
    return tm->make_term_ite(tm->make_bv_slt(x, y), y, x);
  };
  auto min = [&](const Term_* x, const Term_* y) {
    return tm->make_term_ite(tm->make_bv_slt(x, y), x, y);
  };
  auto negative = [&](const Term_* x) {
    return tm->make_equal(tm->make_bv_extract(3, 3, x), tm->make_bv_number(QNumber(1), 1));
  };
  auto abs = [&](const Term_* x) {
    return tm->make_term_ite(tm->make_not(negative(x)), x, tm->make_bv_neg(x));
  };
  const struct {
    const char* name;
    const Term_* atom;
  } cases[] = {
      {"j = abs(max(c, d))", tm->make_equal(j, abs(max(c, d)))},
      {"j = abs(min(max(c, d), c))", tm->make_equal(j, abs(min(max(c, d), c)))},
      {"abs(max(c, d)) < 0", negative(abs(max(c, d)))},
      {"j < abs(max(c, d))", tm->make_bv_ult(j, abs(max(c, d)))},
  };
  for (const auto& k : cases) {
    for (const bool negated : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (negated ? " false" : " true"));
      std::unique_ptr<IC3SatSolver> s(
          IC3SolverFactory::get("quendle")->new_satsolver(&mm, &om, true, false));
      const TheoryLit label = s->new_var();
      s->add_formula(tm->make_iff(label.atom(), k.atom), TheoryLit());
      s->ensure_var(k.atom);
      s->add_clause(TheoryLit(k.atom, negated));
      EXPECT_FALSE(s->solve({negated ? label : ~label}));
      EXPECT_TRUE(s->solve({negated ? ~label : label}));
    }
  }
}

// Two systems whose variables stay small for ever, so the property holds;
// the frame bound turns a run that never converges into a failure. In the
// first x0 would become 1 only once x2 reaches 4, but x2 is 2 from the
// first step on, so x1 (adding x0 each step) stays 0. A push there fails
// from a state that clauses added later to the same frames exclude: without
// trying that push again, each new frame keeps one clause that never moves
// and the frames never converge (past 300 frames). The second, four
// variables that all stay 0, once needed the retry as well.
TEST(IC3Smt, APushIsRetriedOnceItsStateIsExcluded) {
  auto decls = [](std::initializer_list<const char*> vars) {
    std::string text;
    for (const char* v : vars) {
      const std::string n(v);
      text += "(declare-fun " + n + " () Int)(declare-fun " + n + ".n () Int)(define-fun s" + n +
              " () Int (! " + n + " :next " + n + ".n))\n";
    }
    return text;
  };
  const std::string systems[] = {
      vmt(decls({"x0", "x1", "x2"}), "(and (= x0 0) (= x1 0) (= x2 0))",
          "(and (= x0.n (ite (>= x2 4) 1 x0)) (= x1.n (+ x1 x0)) (= x2.n 2))", "(<= x1 5)"),
      vmt(decls({"v0", "v1", "v2", "v3"}), "(and (= v0 0) (= v1 0) (= v2 0) (= v3 0))",
          "(and (= v0.n (ite (= v0 4) (+ v3 2) 0)) "
          "(= v1.n (ite (>= v1 2) 3 v3)) (= v2.n (ite (<= v1 3) (+ v1 v3) v2)) "
          "(= v3.n (+ v1 v2)))",
          "(<= v2 4)"),
  };
  for (const std::string& text : systems) {
    EXPECT_EQ(prove_text(text, {{"ic3core.max_frames", "30"}}), 0) << text;
  }
}

// Proves the system's property through the flat interface with the default
// options, expecting the verdict; the engine's statistics by name.
std::map<std::string, int> proof_stats(
    const std::string& text, int verdict,
    const std::vector<std::pair<const char*, const char*>>& options = {}) {
  std::map<std::string, int> out;
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  bool set = brox_ic3_from_smtlib2(h, text.c_str()) == 0;
  for (const auto& [name, value] : options) set = set && brox_ic3_setopt(h, name, value) == 0;
  if (set && brox_ic3_init(h, 0) == 0) {
    EXPECT_EQ(brox_ic3_prove(h, 0), verdict) << text;
    char** stats = brox_ic3_stats(h);
    for (char** p = stats; p != nullptr && *p != nullptr; p += 2) {
      out[p[0]] = std::atoi(p[1]);
      std::free(p[0]);
      std::free(p[1]);
    }
    std::free(stats);
  }
  brox_destroy_ic3(h);
  brox_destroy_env(env);
  brox_destroy_config(cfg);
  return out;
}

// A real halved towards a fixed point that it never reaches: from r = 0,
// r' = r/2 + c visits c, 3c/2, 7c/4, ... below 2c, so r <= 2c (and r < 2c)
// holds and is inductive, while any bound below 2c is crossed after a few
// steps (r <= 15c/8 at the fifth state). Every cube widened by
// interpolation is as wide as the previous frame allows, a clause exactly
// at the bound of the states that many steps away, which never moves up a
// frame: the IC3 engine needed a lemma per frame for ever. The frame bound
// turns that into a failure; the verdicts must not depend on the widening.
TEST(IC3Smt, HalvingTowardsAFixedPointProvesWithinFewFrames) {
  const testing::KnownCase cases[] = {
      {vmt(testing::kReal, "(= r 0)", "(= r.n (+ (/ r 2) 1))", "(<= r 2)"), 0},
      {vmt(testing::kReal, "(= r 0)", "(= r.n (+ (/ r 2) (/ 1 3)))", "(< r (/ 2 3))"), 0},
      {vmt(testing::kReal, "(= r 0)", "(= r.n (+ (/ r 2) 1))", "(<= r (/ 15 8))"), 1},
      {vmt(testing::kReal, "(and (>= r 0) (<= r 1))", "(= r.n (+ (/ r 2) 1))", "(< r 2)"), 0},
  };
  for (const char* itp : {"true", "false"}) {
    for (const testing::KnownCase& c : cases) {
      EXPECT_EQ(prove_text(c.text, {{"ic3core.max_frames", "8"}, {"ic3smt.cubegen_use_itp", itp}}),
                c.verdict)
          << "cubegen_use_itp=" << itp << "\n"
          << c.text;
    }
  }
}

// The counter to n that fails at n: each frame's clause x <= i fails to
// move forward at every later depth, from the same state x = i. Once found,
// that state answers the later attempts, so the engine's queries grow
// linearly in n, not with its square.
TEST(IC3Smt, FailedPushesAreNotRetriedWhileTheirStateStays) {
  auto stats = [](int n) {
    const std::string bound = std::to_string(n);
    return proof_stats(vmt(testing::kInt, "(= x 0)", "(= x.n (ite (< x " + bound + ") (+ x 1) 0))",
                           "(<= x " + std::to_string(n - 1) + ")"),
                       1);
  };
  auto s16 = stats(16), s32 = stats(32);
  const int q16 = s16["num_try_blocking"], q32 = s32["num_try_blocking"];
  ASSERT_GT(q16, 0);
  EXPECT_LT(q32, 3 * q16) << q16 << " then " << q32;
  // About n * n / 2 attempts are answered by a kept state.
  const int hits16 = s16["num_push_witness_hits"], hits32 = s32["num_push_witness_hits"];
  EXPECT_GT(hits32, 3 * hits16) << hits16 << " then " << hits32;
}

// k-liveness on the counter that must reach n and stay: every spurious
// counterexample raises the bound and replaces the bad condition, which
// leaves frames and transitions alone, so the kept states of failed pushes
// answer the attempts at every later bound too (when each raise dropped
// them, the same handful of hits came at every n).
TEST(IC3Smt, KLivenessBoundRaisesKeepTheStatesOfFailedPushes) {
  auto hits = [](int n) {
    const std::string bound = std::to_string(n);
    return proof_stats(vmt(testing::kInt, "(= x 0)", "(= x.n (ite (< x " + bound + ") (+ x 1) x))",
                           "(= x " + bound + ")", ":live-property"),
                       0)["num_push_witness_hits"];
  };
  const int hits8 = hits(8), hits16 = hits(16);
  EXPECT_GT(hits16, 3 * hits8) << hits8 << " then " << hits16;
}

// Integer systems whose steps compound a form: x' = x - y + n + 2 turns a
// successor's x - k y into x - (k + 1) y, so each preimage brings a form
// with a wider coefficient over atoms newer than the rest. Where the
// refutations leaned on the newest atoms, every lemma was one such form
// and frame 1 took one more for ever; a bound on one variable of the same
// cubes blocks them all. Each holds by construction: from x = 3, y = -2
// the first keeps x = 3 and lowers y; from x = -2, y = 0 the second keeps
// x and lowers y by 2; the third keeps x = 0, z = -2 and raises y by 2;
// in the fourth y falls from 2 to 0 and stays there while x grows from 5
// on. The run is a child with an alarm: a regression does not end.
TEST(IC3Smt, CompoundedFormsLeaveBoundsOnOneVariableToBlock) {
  const char* cases[][4] = {
      {"(and (= x0 3) (= x1 (- 2)))",
       "(and (ite (>= x1 3) (= x0.next (+ x0 (* (- 1) x1) n0 2)) (ite (>= x1 5) (= x0.next (+ n0 "
       "0)) (= x0.next x0))) (ite (< x0 4) (= x1.next (+ x1 (- 1))) (ite (< x0 3) (= x1.next (+ (* "
       "2 x0) n0 1)) (= x1.next x1))) (<= 1 n0 2))",
       "(<= (+ (* (- 1) x0) x1 0) 2)", "(declare-fun n0 () Int)"},
      {"(and (= x0 (- 2)) (= x1 0) (not f0))",
       "(and (= f0.next b0) (ite (< x1 2) (= x0.next (+ x0 0)) (= x0.next x0)) (ite (< x0 3) (= "
       "x1.next (+ x0 x1 0)) (ite (< x0 (- 1)) (= x1.next (+ x1 (- 2))) (= x1.next x1))))",
       "(>= (+ (* (- 1) x0) (* (- 1) x1) 0) (- 3))",
       "(declare-fun f0 () Bool)(declare-fun f0.next () Bool)(define-fun sf0 () Bool (! f0 :next "
       "f0.next))(declare-fun b0 () Bool)"},
      {"(and (= x0 0) (= x1 3) (= x2 (- 2)))",
       "(and (ite (>= x2 3) (= x0.next (+ x0 (* 2 x2) 2)) (= x0.next x0)) (ite (< x0 1) (= x1.next "
       "(+ x0 x1 2)) (ite (< x0 (- 1)) (= x1.next (+ (* (- 1) x1) (* (- 1) x2) (- 2))) (= x1.next "
       "x1))) (ite (< x1 2) (= x2.next (+ (* 2 x0) x1 2)) (= x2.next x2)))",
       "(>= (+ x1 (* (- 1) x2) 0) 1)", ""},
      {"(and (= x0 1) (= x1 2))",
       "(and (ite (>= x1 2) (= x0.next (+ (* 2 x0) (* (- 1) x1) 2)) (ite (< x1 4) (= x0.next (+ x0 "
       "(* 2 x1) 1)) (= x0.next x0))) (ite (< x0 3) (= x1.next (+ x1 (- 1))) (= x1.next x1)))",
       "(<= (+ (* (- 1) x0) x1 0) 7)", ""},
  };
  for (const auto& c : cases) {
    std::string decls;
    for (const std::string v : {"x0", "x1", "x2"}) {
      if (std::string(c[1]).find(v) == std::string::npos) continue;
      decls += "(declare-fun " + v + " () Int)(declare-fun " + v + ".next () Int)(define-fun s" +
               v + " () Int (! " + v + " :next " + v + ".next))\n";
    }
    const std::string text = vmt(decls + c[3] + "\n", c[0], c[1], c[2]);
    EXPECT_EXIT(
        {
          alarm(60);
          _exit(prove_text(text) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << text;
  }
}

// Real bounds approached by halving steps: x' = 2 x - 2 pushes every
// x < 2 further down, so the states that reach x < 1 are x < 2 - 2^-k for
// every k, and each lemma cut off one more such sliver (x <= 2 - 2^-k)
// while the limit itself, x < 2, blocks them all: one build took 128
// lemmas, another never ended. The verdicts hold by construction: x = 2
// (and x = -2 under x' = 2 x + 2) are fixed points, with y only ever -3/2
// or -1 beside x = 2, so x - y >= 3; from x = 2 - 2^-9 the doubling
// reaches x = 0 after ten steps. Constants are left alone up to a
// denominator of 128, which costs the first lemmas. The run is a child
// with an alarm: a regression does not end.
TEST(IC3Smt, HalvingRealBoundsWidenToTheirLimit) {
  const std::string one =
      "(declare-fun x () Real)(declare-fun x.n () Real)(declare-fun b () Bool)"
      "(define-fun s0 () Real (! x :next x.n))\n";
  const std::string two = one +
                          "(declare-fun y () Real)(declare-fun y.n () Real)"
                          "(define-fun s1 () Real (! y :next y.n))\n";
  const std::string halving = "(ite b (= x.n (- (* 2 x) 2)) (= x.n x))";
  const testing::KnownCase cases[] = {
      {vmt(one, "(= x 2)", halving, "(>= x 1)"), 0},
      {vmt(one, "(= x (- 2))", "(ite b (= x.n (+ (* 2 x) 2)) (= x.n x))", "(<= x (- 1))"), 0},
      {vmt(two, "(and (= x 2) (= y (- (/ 3 2))))", "(and " + halving + " (= y.n (- 1)))",
           "(>= (- x y) (/ 5 2))"),
       0},
      {vmt(one, "(= x (/ 1023 512))", halving, "(>= x 1)"), 1},
  };
  for (const char* itp : {"true", "false"}) {
    for (const testing::KnownCase& c : cases) {
      EXPECT_EXIT(
          {
            alarm(60);
            const int lemmas = proof_stats(c.text, c.verdict,
                                           {{"ic3smt.cubegen_use_itp", itp}})["num_added_cubes"];
            _exit(!::testing::Test::HasFailure() && lemmas < 40 ? 0 : 1);
          },
          ::testing::ExitedWithCode(0), "")
          << "cubegen_use_itp=" << itp << "\n"
          << c.text;
    }
  }
}

// Preimages that lie on lines: three reals from x0 = 1/2, x1 = -3/2,
// x2 = 0, where x0 stays 1/2 while x1 and x2 fall for ever (x0 = 1/2,
// x2 <= 0, x1 <= -3/2 and x1 <= x2 is inductive and implies the
// property). Read back from our own Horn translation, the predecessors of
// one obligation at frame 2 were segments, two equalities written as two
// bounds each beside bounds on x0 + 2 x1 + x2, and each was refuted on one
// half of an equality: frame 1 took one lemma per segment, the lines'
// coefficients growing fivefold a step, and the run never ended. A bound
// that the segments hold blocks them all. The run is a child with an
// alarm: a regression does not end.
TEST(IC3Smt, PreimagesOnLinesAreBlockedByTheirBounds) {
  std::string decls;
  for (const char* v : {"x0", "x1", "x2"}) {
    decls += std::string("(declare-fun ") + v + " () Real)(declare-fun " + v +
             ".next () Real)(define-fun s" + v + " () Real (! " + v + " :next " + v + ".next))\n";
  }
  const std::string text =
      vmt(decls, "(and (= x0 (/ 1 2)) (= x1 (- (/ 3 2))) (= x2 0))",
          "(and (ite (>= x2 1) (= x0.next (+ (* (/ 3 2) x0) (* (- 1) x1) x2 (/ 1 2))) (ite (< (- "
          "x0 x1) (- 2)) (= x0.next (+ (* 2 x0) x1 (/ 5 2))) (= x0.next x0))) (ite (< (- x2 x0) "
          "3) (= x1.next (+ x0 (* 2 x1) x2 (- 2))) (= x1.next x1)) (ite (>= (- x0 x2) (- 2)) (= "
          "x2.next (+ (* (- (/ 3 2)) x0) x1 (* (- (/ 1 2)) x2) (/ 1 2))) (= x2.next x2)))",
          "(or (>= (+ (* (- 1) x0) (* (- 1) x1) x2 0) 1) (<= (+ (* 2 x0) x1 (* 2 x2) 0) (/ 9 2)))");
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  std::string horn;
  if (brox_ic3_from_smtlib2(h, text.c_str()) == 0) {
    char* out = brox_ic3_to_smtlib2_horn(h);
    if (out != nullptr) horn = out;
    std::free(out);
  }
  brox_destroy_ic3(h);
  brox_destroy_env(env);
  brox_destroy_config(cfg);
  ASSERT_NE(horn, "") << text;
  EXPECT_EXIT(
      {
        alarm(60);
        _exit(prove_text(horn) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << horn;
}

// Relations whose direction is approached by halving steps, such as
// (1 - 2^-k) x0 - x1 <= c, come back with rounder coefficients. Every
// candidate must contain the cube it replaces a relation of (asked of a
// solver: the cube and the candidate's negation are unsatisfiable), which
// holds by construction only when each coefficient moves the way the
// cube's bound on its variable allows and the constant follows; the
// roundest candidate drops the fine part altogether. A relation whose fine
// coefficient has no bound in the cube, or with coarse coefficients, has
// none.
TEST_F(Smt, FineRelationsOfACubeRoundOutwards) {
  const Term_* x0 = var("x0", tm->rat_type);
  const Term_* x1 = var("x1", tm->rat_type);
  auto q = [&](int64_t n, int64_t d) { return tm->make_number(QNumber(n, d)); };
  auto times = [&](int64_t n, int64_t d, const Term_* v) { return tm->make_times(q(n, d), v); };
  const TheoryLit x0_nonneg(tm->make_leq(q(0, 1), x0)), x0_le_5(tm->make_leq(x0, q(5, 1)));
  // x1 - (1023/1024) x0 <= 3/2, and its mirror (1023/1024) x0 - x1 > -3/2
  // over x0 <= 5.
  const Term_* fine = tm->make_plus(x1, times(-1023, 1024, x0));
  const TheoryLit upper(tm->make_leq(fine, q(3, 2)));
  const TheoryLit lower(
      tm->make_leq(tm->make_plus(times(1023, 1024, x0), tm->make_times(q(-1, 1), x1)), q(-3, 2)),
      true);
  const TheoryLit coarse(tm->make_leq(tm->make_plus(x1, times(-3, 4, x0)), q(1, 1)));
  const Term_* roundest_upper =
      tm->make_leq(tm->make_plus(x1, tm->make_times(q(-1, 1), x0)), q(2, 1));
  const struct {
    const char* name;
    Cube cube;
    size_t index;
    bool some;
    const Term_* roundest;  // the first candidate, when given
  } cases[] = {
      {"x0 >= 0, upper", {x0_nonneg, upper}, 1, true, roundest_upper},
      {"x0 <= 5, strict lower", {x0_le_5, lower}, 1, true, nullptr},
      {"x0 unbounded", {upper}, 0, false, nullptr},
      {"coarse", {x0_nonneg, coarse}, 1, false, nullptr},
  };
  la::LinearTermMapper mapper(tm);
  for (const auto& c : cases) {
    const std::vector<TheoryLit> cands =
        rounder_relations(tm, mapper, c.cube, c.index, IC3SmtCubeGeneralizer::min_coefficient_den);
    const bool expect_some =
        c.roundest != nullptr || std::string(c.name) == "x0 <= 5, strict lower";
    EXPECT_EQ(!cands.empty(), expect_some) << c.name;
    const Term_* cube = tm->true_term;
    for (TheoryLit l : c.cube)
      cube = tm->make_and(cube, l.negative() ? tm->make_not(l.atom()) : l.atom());
    for (TheoryLit cand : cands) {
      const Term_* t = cand.negative() ? tm->make_not(cand.atom()) : cand.atom();
      brox::Environment check(config, tm, false);
      check.assert_formula(tm->make_and(cube, tm->make_not(t)));
      EXPECT_EQ(check.check(), 0) << c.name << ": " << outterm(tm, t);
    }
    if (c.roundest != nullptr && !cands.empty()) {
      const TheoryLit first = cands.front();
      const Term_* t = first.negative() ? tm->make_not(first.atom()) : first.atom();
      brox::Environment check(config, tm, false);
      check.assert_formula(tm->make_not(tm->make_iff(t, c.roundest)));
      EXPECT_EQ(check.check(), 0) << c.name << ": " << outterm(tm, t);
    }
  }
}

// A chain of obligations is a trace only when a run of the model follows
// it: x starts at 0 and moves by the input, so x = 0 then x = 5 is a run
// with in = 5 and none with in = 1, and x = 3 is no initial state. A chain
// that is no run has no trace (and no model to read one from).
TEST_F(Smt, CexHandlerGivesATraceOnlyForAChainThatIsARun) {
  IC3State state(1);
  state.model = &mm;
  state.options = &om;
  IC3SmtCexHandler handler(IC3SolverFactory::get(&om));
  handler.init(&state);
  const TheoryLit x0(tm->make_equal(x, num(0))), x5(tm->make_equal(x, num(5)));
  const struct {
    const char* name;
    CubeList chain;
    int answer;
  } cases[] = {
      {"run", {{x0, TheoryLit(tm->make_equal(in, num(5)))}, {x5}}, -1},
      {"wrong input", {{x0, TheoryLit(tm->make_equal(in, num(1)))}, {x5}}, -2},
      {"not initial", {{TheoryLit(tm->make_equal(x, num(3)))}}, -2},
  };
  for (const auto& c : cases) {
    state.cex_trace = c.chain;
    CubeList trace;
    EXPECT_EQ(handler(trace), c.answer) << c.name;
    if (c.answer == -2) {
      EXPECT_TRUE(trace.empty()) << c.name;
    } else {
      ASSERT_EQ(trace.size(), c.chain.size()) << c.name;
      const TheoryLit five = handler.make_model_equal(x, num(5));
      EXPECT_NE(std::find(trace[1].begin(), trace[1].end(), five), trace[1].end()) << c.name;
    }
  }
}

// The SMT IC3 modules with an extractor that may give, for the initial
// states that break the property, a state that is not initial: the chain
// the search then ends on is no run.
class ProverOverExtractor : public IC3CoreProver {
 public:
  class Extractor : public IC3SmtModelExtractor {
   public:
    bool operator()(int frame, Cube& state_cube, Cube& others) override {
      IC3SmtModelExtractor::operator()(frame, state_cube, others);
      if (wrong != nullptr) state_cube = {TheoryLit(wrong)};
      return true;
    }
    const Term_* wrong = nullptr;
  };

  ProverOverExtractor(Logger* logger, ModelManager* mm, OptionsManager* om, const Term_* wrong)
      : IC3CoreProver(mm, "SMT IC3", false, true),
        factory(IC3SolverFactory::get(om)),
        initializer(factory),
        cube_generalizer(false),
        cex_handler(factory),
        cube_blocker(false) {
    extractor.wrong = wrong;
    extractor.initializer = &initializer;
    model_generalizer.initializer = &initializer;
    cube_generalizer.initializer = &initializer;
    core = std::make_unique<IC3Core>(logger, mm, om, &initializer, &extractor, &model_generalizer,
                                     &cube_generalizer, &cex_handler, &cube_blocker, nullptr,
                                     nullptr, nullptr, nullptr);
  }
  ~ProverOverExtractor() override { core.reset(); }

 private:
  IC3SolverFactory* factory;
  IC3SmtInitializer initializer;
  Extractor extractor;
  IC3SmtModelGeneralizer model_generalizer;
  IC3SmtCubeGeneralizer cube_generalizer;
  IC3SmtCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
};

// x <= -1 fails at once (x starts at 0). The violation is reported only
// with its trace confirmed: a chain that does not replay is refused by the
// proof itself, before any verdict, not when the trace is asked for.
TEST_F(Smt, AViolationIsReportedOnlyOnceItsTraceReplays) {
  TransitionSystem ts(tm);
  ts.add_state_var(x, var("x'", tm->int_type));
  ts.set_init(tm->make_equal(x, num(0)));
  ts.set_trans(tm->make_equal(mm_next("x'"), tm->make_plus(x, in)));
  ts.add_property(tm->make_leq(x, num(-1)), Property::INVARIANT);
  Logger logger;
  for (const Term_* wrong : {static_cast<const Term_*>(nullptr), tm->make_equal(x, num(5))}) {
    ModelManager model(tm);
    model.init(ts);
    OptionsManager options;
    options.update_options(model.get_features());
    ProverOverExtractor prover(&logger, &model, &options, wrong);
    if (wrong != nullptr) {
      EXPECT_THROW(prover.prove(0), Prover::error);
      continue;
    }
    EXPECT_EQ(prover.prove(0), l_False);
    CubeList trace;
    EXPECT_EQ(prover.get_counterexample_trace(trace), -1);
    EXPECT_EQ(trace.size(), 1u);
  }
}

}  // namespace
}  // namespace brox::ic3
