/*
 * Exercises the substitution of top-level definitions and the RewriteStack that records them. A
 * ToplevelPropagator takes a formula, finds conjuncts such as (= x t) through recognisers,
 * replaces x elsewhere, and pushes a step on the stack so that a pop can undo the substitution.
 * The tests go from the bare stack, driven by logging steps, to whole formulas, then to limits,
 * protected constants, interruption and partial functions. The last one calls the recognisers
 * directly. A propagator remembers the constants it has met, so results depend on the order of
 * calls made on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/preprocessing/ToplevelSubstitutions.h"
#include "solver_fixture.h"

namespace {

using brox::RewriteStack;
using brox::RewriteStep;
using brox::Term_;
using brox::ToplevelPropagator;

// A step that logs what happens to it.
class LoggingStep : public RewriteStep {
 public:
  // The log is borrowed and has to outlive the step and all its copies, which append to the same
  // string.
  LoggingStep(std::string name, std::string* log) : name(std::move(name)), log(log) {}
  void undo() override { *log += "undo " + name + ";"; }
  const Term_* src() const override { return nullptr; }
  const Term_* dst() const override { return nullptr; }
  RewriteStep* new_copy() const override { return new LoggingStep(*this); }
  // Deletes the object itself, so it may be called just once and on a heap object, such as one
  // from new_copy.
  void destroy() override {
    *log += "destroy " + name + ";";
    delete this;
  }
  bool is_adhoc() const override { return false; }
  // The name decides the answer, which lets the stack test check that iteration also visits an
  // inactive step.
  bool is_active() const override { return name != "inactive"; }

 private:
  std::string name;
  std::string* log;
};

// Lists the names of the steps in iteration order. RewriteStep has no accessor for a name, so each
// step is copied and the copy is undone and destroyed, which writes the name to the shared log.
// The stored steps are untouched, and the log is cut back to its former length. The steps must all
// write to the log passed in.
std::vector<std::string> names(const RewriteStack& s, std::string* log) {
  std::vector<std::string> out;
  const size_t before = log->size();
  for (auto it = s.begin(); it != s.end(); ++it) {
    RewriteStep* copy = (*it)->new_copy();
    copy->undo();
    copy->destroy();
  }
  // Each visit logged "undo X;destroy X;": keep the names.
  std::string visited = log->substr(before);
  log->resize(before);
  // "undo " is five characters long, so the name starts at p + 5 and ends before the next
  // semicolon. For "undo a;destroy a;" p is 0, the semicolon is at 6 and the length is 1.
  for (size_t p = 0; (p = visited.find("undo ", p)) != std::string::npos; p += 5) {
    out.push_back(visited.substr(p + 5, visited.find(';', p) - p - 5));
  }
  return out;
}

TEST(RewriteStackTest, MarkersPopsAndIteration) {
  std::string log;
  {
    RewriteStack s;
    EXPECT_TRUE(s.begin() == s.end());
    s.push_backtrack_point();
    s.push_backtrack_point();
    // Iteration skips markers, so a stack holding nothing else looks empty.
    EXPECT_TRUE(s.begin() == s.end());
    // The argument is a temporary that dies with this statement; the stack has to keep a copy of
    // its own.
    s.push_rewrite(LoggingStep("a", &log));
    s.push_backtrack_point();
    s.push_rewrite(LoggingStep("inactive", &log));
    s.push_backtrack_point();
    s.push_backtrack_point();
    s.push_rewrite(LoggingStep("c", &log));
    EXPECT_EQ(names(s, &log), (std::vector<std::string>{"a", "inactive", "c"}));
    // From the bottom the stack holds two markers, a, a marker, inactive, two markers and c. This
    // pop removes c with the marker below it, the next one finds a bare marker, and the third
    // reaches inactive. That leaves a for the destructor.
    s.pop_backtrack_point();
    EXPECT_EQ(log, "undo c;destroy c;");
    log.clear();
    s.pop_backtrack_point();  // a marker alone: nothing undone
    EXPECT_EQ(log, "");
    s.pop_backtrack_point();
    EXPECT_EQ(log, "undo inactive;destroy inactive;");
    log.clear();
  }
  // Destruction destroys what is left and undoes nothing.
  EXPECT_EQ(log, "destroy a;");
  log.clear();
  RewriteStack s;
  s.push_rewrite(LoggingStep("x", &log));
  s.push_rewrite(LoggingStep("y", &log));
  s.pop_backtrack_point();  // no marker: everything goes
  EXPECT_EQ(log, "undo y;destroy y;undo x;destroy x;");
  EXPECT_EQ(s.size(), 0u);
}

struct PropagatorTest : SolverFixture {
  PropagatorTest() {
    read(
        "(declare-fun x () Int)(declare-fun y () Int)(declare-fun z () Int)"
        "(declare-fun a () Int)(declare-fun b () Int)(declare-fun c () Int)"
        "(declare-fun f (Int) Int)(declare-fun g (Int) Int)(declare-fun p (Int) Bool)"
        "(declare-fun r () Real)(declare-fun s () Real)(declare-fun q () Bool)"
        "(declare-fun u () Bool)");
  }
  // Declared before the propagator, which is given its address and is destroyed first.
  RewriteStack stack;
  // The third argument is false here and in the other tests, except where partial functions have
  // to keep their defining equation.
  ToplevelPropagator prop{&tm, &stack, false, true};
};

TEST_F(PropagatorTest, SubstitutesDefinitionsAndRecordsSteps) {
  // The conjunct x = 3 is used up as a definition, so p 3 is left and one step from x to 3 is
  // recorded.
  const Term_* result = prop(term("(and (= x 3) (p x))"), 0);
  EXPECT_EQ(text(result), "(p 3)");
  auto it = stack.begin();
  ASSERT_FALSE(it == stack.end());
  EXPECT_EQ((*it)->src(), con("x"));
  EXPECT_EQ((*it)->dst(), tm.make_number(3));
  EXPECT_TRUE(++it == stack.end());
  EXPECT_TRUE(prop.is_substituted(con("x")));
  // A later formula sees the substitution; a pop undoes it.
  stack.push_backtrack_point();
  EXPECT_EQ(text(prop(term("(and (= y (f x)) (p y))"), 0)), "(p (f 3))");
  // The stored definition is already rewritten with x = 3, so it reads f 3 and not f x.
  EXPECT_EQ(prop.get_substitution(con("y")), term("(f 3)"));
  stack.pop_backtrack_point();
  EXPECT_FALSE(prop.is_substituted(con("y")));
  EXPECT_EQ(prop.get_substitution(con("y")), nullptr);
  EXPECT_TRUE(prop.is_substituted(con("x")));
  // The search keeps the atoms of the popped formula over y: substituted
  // again, y keeps its definition beside the substituted formula, while z,
  // never met before, is removed.
  EXPECT_EQ(text(prop(term("(and (= y (g a)) (= z (g b)) (p y) (p z))"), 0)),
            "(and (= y (g a)) (and (p (g a)) (p (g b))))");
}

TEST_F(PropagatorTest, Cases) {
  struct Case {
    const char* formula;
    const char* result;
  };
  // In the Boolean cases an atom at top level defines itself as true and a negated one as false,
  // so (and q (not u)) leaves nothing. From 2y + x = 5 the unit coefficient gives x = -2y + 5. For
  // r = x the real r is replaced by the integer x.
  const Case cases[] = {
      // A self-reference substitutes nothing.
      {"(= x (f x))", "(= x (f x))"},
      // Two definitions of x: the second becomes an equation of the values.
      {"(and (= x (f a)) (= x (g b)))", "(= (f a) (g b))"},
      // Circular definitions: one of them is kept.
      {"(and (= x (f y)) (= y (g x)))", "(= y (g (f y)))"},
      // Chains are ordered by their dependencies.
      {"(and (= x (f y)) (= y (g z)) (p x))", "(p (f (g z)))"},
      {"(and q (not u))", "true"},
      {"(and (= q (p a)) q)", "(p a)"},
      {"(and (not (= q (p a))) (p a) q)", "false"},
      // An integer constant is never replaced by a real term.
      {"(and (= r x) (<= r 1))", "(<= x 1)"},
      {"(and (= (+ (* 2 y) x) 5) (p x))", "(p (+ (* (- 2) y) 5))"},
  };
  for (const Case& c : cases) {
    // Every case needs its own propagator: definitions of x from an earlier case would still be in
    // force, and constants already met would keep their equations. The null stack means that no
    // steps are recorded.
    ToplevelPropagator fresh(&tm, nullptr, false, true);
    EXPECT_EQ(text(fresh(term(c.formula), 0)), c.result) << c.formula;
  }
}

TEST_F(PropagatorTest, LimitsProtectionAndEarlierConstants) {
  const Term_* chain = term("(and (= x (f y)) (= y 2) (p x))");
  ToplevelPropagator one(&tm, nullptr, false, true);
  // The first iteration substitutes both (in dependency order).
  EXPECT_EQ(text(one(chain, 1)), "(p (f 2))");
  // Here x is defined through y, whose value comes last in the conjunction. One iteration still
  // carries 3 through to x, so limits 1 and -1 agree.
  const Term_* later = term("(and (= x y) (p (f x)) (= y 3))");
  ToplevelPropagator limited(&tm, nullptr, false, true);
  ToplevelPropagator unlimited(&tm, nullptr, false, true);
  EXPECT_EQ(text(limited(later, 1)), "(p (f 3))");
  EXPECT_EQ(text(unlimited(later, -1)), "(p (f 3))");

  ToplevelPropagator guarded(&tm, nullptr, false, true);
  // A protected constant may not be eliminated: the definition of x stays as an equation and p x
  // is left alone.
  guarded.set_protected(con("x"));
  EXPECT_EQ(text(guarded(term("(and (= x (f a)) (p x))"), 0)), "(and (p x) (= x (f a)))");
  // Now both sides of x = a are protected, so the equation cannot be used in the other direction
  // either.
  guarded.set_protected(con("a"));
  EXPECT_EQ(text(guarded(term("(and (= x a) (p x))"), 0)), "(and (p x) (= x a))");

  // A constant of an earlier formula keeps its definition as a conjunct.
  RewriteStack steps;
  ToplevelPropagator env(&tm, &steps, false, true);
  // This call makes z known to the propagator. The next formula can still replace z, but its
  // equation must survive because the formula returned here mentions z.
  EXPECT_EQ(text(env(term("(p z)"), 0)), "(p z)");
  EXPECT_EQ(text(env(term("(and (= z (f c)) (p (g z)))"), 0)), "(and (= z (f c)) (p (g (f c))))");
  ASSERT_FALSE(steps.begin() == steps.end());
  EXPECT_EQ((*steps.begin())->src(), con("z"));
}

// Stops after a number of polls.
class StopAfter : public brox::TerminationTest {
 public:
  // With polls equal to 2 the first two polls return false and the third throws; with 0 the first
  // one throws.
  explicit StopAfter(int polls) : polls(polls) {}
  bool operator()() const override {
    if (--polls < 0) throw terminated();
    return false;
  }

 private:
  // Mutable because the polling operator is const in the base class, yet has to count down.
  mutable int polls;
};

TEST_F(PropagatorTest, InterruptedCallRecordsNoStepOfItsIteration) {
  const Term_* f = term("(and (= x (f y)) (= z (g x)) (p z) (p (f (g (f y)))))");
  // Moves the interruption one poll later each time, so that it strikes at different points of the
  // same run. The loop ends early once a run completes without being stopped.
  for (int polls = 0; polls < 12; ++polls) {
    RewriteStack steps;
    ToplevelPropagator interrupted(&tm, &steps, false, true);
    StopAfter stop(polls);
    interrupted.set_termination_test(&stop);
    bool stopped = false;
    try {
      interrupted(f, 0);
    } catch (const brox::TerminationTest::terminated&) {
      stopped = true;
    }
    // The term manager is shared by all rounds, so a flag left off by an interrupted call would
    // carry over into the next one.
    EXPECT_TRUE(tm.typecheck_enabled);
    // Every recorded step names a substitution in force.
    for (auto it = steps.begin(); it != steps.end(); ++it) {
      // A step without its substitution would mean that the stack had been written before the
      // iteration was complete.
      EXPECT_TRUE(interrupted.is_substituted((*it)->src())) << polls;
    }
    if (!stopped) break;
  }
}

TEST_F(PropagatorTest, PartialFunctionsStayWithModels) {
  RewriteStack steps;
  ToplevelPropagator models(&tm, &steps, true, true);
  const Term_* result = models(term("(and (= r (/ s r)) (<= r 1))"), 0);
  EXPECT_EQ(text(result), "(and (= r (/ s r)) (<= r (to_real 1)))") << "self-reference stays";
  // r is replaced by the quotient in the inequality, but its equation stays in the result. Since r
  // is not eliminated, it becomes protected and no step is recorded.
  const Term_* kept = models(term("(and (= r (/ s (to_real a))) (<= r 1))"), 0);
  EXPECT_EQ(text(kept), "(and (= r (/ s (to_real a))) (<= (/ s (to_real a)) (to_real 1)))");
  EXPECT_TRUE(models.is_protected(con("r")));
  EXPECT_TRUE(steps.begin() == steps.end());
}

TEST_F(PropagatorTest, Recognisers) {
  namespace tp = brox::tpsubst;
  read(
      "(declare-fun v () (_ BitVec 8))(declare-fun w () (_ BitVec 16))"
      "(declare-fun o () (_ BitVec 1))(declare-fun o2 () (_ BitVec 1))");
  // Each recogniser looks at one atom and, on success, returns true and fills in the variable, its
  // value and the keep flag. They are locals here, and the table below points at them.
  tp::EqSubst eq_subst;
  tp::IffSubst iff;
  tp::NotIffSubst not_iff;
  tp::BoolConstSubst bool_const;
  tp::NegBoolConstSubst neg_bool_const;
  tp::BVZextEqSubst zext;
  tp::BVSextEqSubst sext;
  tp::BVSelectEqSubst select;
  tp::BVDiseqOneSubst diseq;
  const Term_* v = con("v");
  const Term_* w = con("w");
  const Term_* o = con("o");
  auto bv = [&](long value, uint64_t width) { return tm.make_bv_number(value, width); };
  auto eq = [&](const Term_* a, const Term_* b) { return tm.make_equal(a, b); };
  // A whole-width extraction is simplified away as it is built.
  auto plain = [&](auto make) {
    tm.simplify_enabled = false;
    const Term_* t = make();
    tm.simplify_enabled = true;
    return t;
  };
  struct Case {
    ToplevelPropagator::subst_check_fun* rec;
    const Term_* atom;
    const char* lhs;  // null: declined
    const char* rhs;
  };
  // A variable is found on either side of the equation. The sign-extension case holds because #xf0
  // has its top bit set, so eight more ones give #xfff0. A one-bit variable has two values: being
  // different from 0 makes it 1, but a disequality between two variables fixes neither.
  const Case cases[] = {
      {&eq_subst, term("(= x y)"), "x", "y"},
      {&eq_subst, term("(= (+ x y) 0)"), nullptr, nullptr},
      {&eq_subst, term("(= r x)"), "r", "x"},
      {&eq_subst, term("(= x r)"), "r", "x"},
      {&eq_subst, term("(= (f x) y)"), "y", "(f x)"},
      {&iff, term("(= q (p x))"), "q", "(p x)"},
      {&iff, term("(= (p x) q)"), "q", "(p x)"},
      {&not_iff, term("(not (= q (p x)))"), "q", "(not (p x))"},
      {&not_iff, term("(not (p x))"), nullptr, nullptr},
      {&bool_const, term("q"), "q", "true"},
      {&bool_const, term("(p x)"), nullptr, nullptr},
      {&neg_bool_const, term("(not q)"), "q", "false"},
      {&zext, eq(tm.make_bv_zero_extend(8, v), bv(0xF0, 16)), "v", "#xf0"},
      {&zext, eq(tm.make_bv_zero_extend(8, v), bv(0x1F0, 16)), "v", "#xf0"},
      {&zext, eq(tm.make_bv_zero_extend(8, v), w), nullptr, nullptr},
      {&sext, eq(bv(0xFFF0, 16), tm.make_bv_sign_extend(8, v)), "v", "#xf0"},
      {&select, plain([&] { return eq(tm.make_bv_extract(15, 0, w), bv(0x1234, 16)); }), "w",
       "#x1234"},
      {&diseq, tm.make_not(eq(o, bv(0, 1))), "o", "#b1"},
      {&diseq, tm.make_not(eq(bv(1, 1), o)), "o", "#b0"},
      {&diseq, tm.make_not(eq(o, con("o2"))), nullptr, nullptr},
  };
  brox::Configuration::Printer hex;
  // With this format the eight and sixteen bit values print as #x and the one-bit values as #b,
  // which is what the table expects.
  hex.bv_number_format = 2;
  brox::SmtLib2TermPrinter printer(&tm, &hex, "", "", true);
  auto show = [&](const Term_* t) {
    std::ostringstream out;
    printer.print_atom(out, t, false);
    return out.str();
  };
  for (const Case& c : cases) {
    const Term_* atom = c.atom;
    const Term_* lhs = nullptr;
    const Term_* rhs = nullptr;
    // Starts out true, so the check below proves that the recogniser cleared it.
    bool keep = true;
    const bool accepted = (*c.rec)(&prop, &tm, atom, &lhs, &rhs, &keep);
    EXPECT_EQ(accepted, c.lhs != nullptr) << show(atom);
    // The outputs are meaningful on success only.
    if (!accepted) continue;
    EXPECT_FALSE(keep) << show(atom);
    EXPECT_EQ(show(lhs), c.lhs) << show(atom);
    EXPECT_EQ(show(rhs), c.rhs) << show(atom);
  }

  // A protected variable is declined; the other side may still be defined.
  prop.set_protected(con("x"));
  prop(tm.true_term, 0);  // takes the snapshot
  const Term_* lhs = nullptr;
  const Term_* rhs = nullptr;
  bool keep = false;
  // The same atom gave x in the table above; with x protected the recogniser turns to y.
  ASSERT_TRUE(eq_subst(&prop, &tm, term("(= x y)"), &lhs, &rhs, &keep));
  EXPECT_EQ(lhs, con("y"));

  // An extract of part of a variable fills the rest with fresh parts named
  // after the extract, the same ones each time.
  const Term_* part = tm.make_bv_extract(11, 4, w);
  const Term_* atom = eq(part, bv(0x12, 8));
  ASSERT_TRUE(select(&prop, &tm, atom, &lhs, &rhs, &keep));
  const std::string id = std::to_string(part->get_id());
  EXPECT_EQ(show(rhs), "(concat (concat .ruw" + id + "_15_12 #x12) .ruw" + id + "_3_0)");
  const Term_* again = nullptr;
  ASSERT_TRUE(select(&prop, &tm, atom, &lhs, &again, &keep));
  // Pointer equality shows that the fresh parts are reused; new ones on each call would give w
  // several unrelated definitions.
  EXPECT_EQ(again, rhs);

  // Linear equalities solved for a unit coefficient, built as they come.
  tm.simplify_enabled = false;
  const Term_* xr = tm.make_constant(tm.make_symbol("xr", tm.rat_type));
  const Term_* yr = tm.make_constant(tm.make_symbol("yr", tm.rat_type));
  const Term_* two = tm.make_number(2);
  const Term_* minus_one = tm.make_number(-1);
  const Term_* five = tm.make_number(5);
  tp::RatPolyEqSubst poly;
  struct Poly {
    const Term_* atom;
    const Term_* var;
    const char* value;
  };
  // Only a summand with coefficient 1 or -1 can be solved for, and in the accepted cases it is the
  // last one. 2yr + xr = 5 gives xr = -1 * (2yr) + 5, and yr - xr = 3 gives xr = yr + -1 * 3.
  // Coefficients 2 and 4 are declined, as is an integer sum equal to 1/2, which no integer
  // definition could satisfy.
  const Poly polys[] = {
      {tm.make_equal(tm.make_plus(tm.make_times(two, yr), xr), five), xr,
       "(+ (* (to_real (- 1)) (* (to_real 2) yr)) (to_real 5))"},
      {tm.make_equal(tm.make_plus(tm.make_times(two, xr), tm.make_times(tm.make_number(4), yr)),
                     tm.make_number(6)),
       nullptr, ""},
      {tm.make_equal(tm.make_plus(yr, tm.make_times(minus_one, xr)), tm.make_number(3)), xr,
       "(+ yr (to_real (* (- 1) 3)))"},
      {tm.make_equal(tm.make_plus(tm.make_times(minus_one, xr), yr), tm.make_number(3)), yr,
       "(+ (* (to_real (- 1)) (* (to_real (- 1)) xr)) (to_real 3))"},
      {tm.make_equal(tm.make_plus(con("x"), con("y")), tm.make_number(brox::QNumber(1, 2))),
       nullptr, ""},
  };
  for (const Poly& c : polys) {
    const bool accepted = poly(&prop, &tm, c.atom, &lhs, &rhs, &keep);
    EXPECT_EQ(accepted, c.var != nullptr) << c.value;
    if (!accepted) continue;
    EXPECT_EQ(lhs, c.var);
    // The values print with their products unevaluated because the simplifier is off while they
    // are built.
    EXPECT_EQ(show(rhs), c.value);
  }
  // The recogniser must leave the flag as it found it, even when that was off.
  EXPECT_FALSE(tm.simplify_enabled);
}

}  // namespace
