// The array theory front: which atoms it owns and which terms are alien to
// it, how it drives each engine (interpolation-local lemmas, the model
// computer, the answers of the lemmas-on-demand engine), and its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/arr/ArrSolverInterface.h"
#include "smtsolver/arr/Solver.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "unit/smtsolver/arr/arr_fixture.h"

namespace {

using brox::Term_;
using brox::TheoryLit;

// Shared setup for the front's tests: the names p, u, w and g join those that ArrFixture already
// declares, such as a, b, i, j, k, x, y and f. Tests edit config before they build a front. Fronts
// keep no state between tests, but the EUF solver interface euf is a member, so fronts built in a
// loop inside one test share it.
struct FrontTest : ArrFixture {
  FrontTest() {
    read(
        "(declare-fun p () Bool) (declare-fun u () (_ BitVec 4)) (declare-fun w () (_ BitVec 4))"
        "(declare-fun g (Int) Int)");
  }
  brox::EufSolverInterface euf{&config.theory.euf, &tm};
};

// Asks the two classification questions of each term separately, since they are not opposites. An
// owned atom is never alien in this table, but (ite p a b) and (select a i) are neither owned nor
// alien.
TEST_F(FrontTest, OwnsArrayEqualitiesAndTakesArrayTermsAsNative) {
  brox::ArrSolverInterface front(&config.theory.arr, &tm, &euf);
  struct Case {
    const char* text;
    bool owned;
    bool alien;
  };
  // The sort decides for equalities and ite terms: (= a b) is owned while (= i j) is alien, and
  // (ite p a b) over arrays is native while (ite p u w) over bit vectors is alien. Integer terms
  // are not uniform either: the constant i is native, yet 3 and (+ i j) are alien, as are
  // applications of g and f.
  const Case cases[] = {
      {"(= i j)", false, true},
      {"(= a b)", true, false},
      {"(= (store a i x) b)", true, false},
      {"p", false, true},
      {"(ite p u w)", false, true},
      {"(ite p a b)", false, false},
      {"i", false, false},
      {"a", false, false},
      {"(select a i)", false, false},
      {"(store a i x)", false, false},
      {"((as const (Array Int Int)) 0)", false, false},
      {"(g i)", false, true},
      {"(f a b)", false, true},
      {"(+ i j)", false, true},
      {"3", false, true},
  };
  for (const Case& c : cases) {
    const Term_* t = term(c.text);
    EXPECT_EQ(front.should_own(t), c.owned) << c.text;
    EXPECT_EQ(front.is_alien(t), c.alien) << c.text;
  }
}

TEST_F(FrontTest, AxiomEngineLemmasAreLocalUntilTheAbstractModelIsBuilt) {
  config.interpolation = true;
  brox::ArrSolverInterface front(&config.theory.arr, &tm, &euf);
  brox::arr::Solver* engine = front.get_axiom_solver();
  const Term_* atom = term("(= (select (store a i x) j) y)");
  std::vector<TheoryLit> lits;
  // The write lemma is queued at the tell; the check before it decides how
  // local the lemma handed out is.
  auto flags_after = [&](bool abstract_model) {
    // Retracting and telling again queues the write lemma afresh, so every call has one to fetch.
    // This needs the atom to be told already, which the first tell_atom below provides.
    front.retract_atom(atom);
    front.tell_atom(atom);
    if (abstract_model) front.build_abstract_model();
    front.check(false);
    return engine->get_lemma(lits).flags;
  };
  front.tell_atom(atom);
  front.new_decision_level();
  EXPECT_EQ(flags_after(false), 9);
  // An abstract model counts only for the level it was built at: the same steps give 9, then 1
  // once the model is built, then 9 again after the next new_decision_level.
  EXPECT_EQ(flags_after(true), 1);
  front.new_decision_level();
  EXPECT_EQ(flags_after(false), 9);
  // Approximate checks are always local.
  front.retract_atom(atom);
  front.tell_atom(atom);
  front.build_abstract_model();
  // With the abstract model built, check(false) gave 1 above; passing true brings the flags back
  // to 9.
  front.check(true);
  EXPECT_EQ(engine->get_lemma(lits).flags, 9);
}

TEST_F(FrontTest, InterpolationTakesLocalLemmasBeforeTheOthersAfterTheAbstractModel) {
  // a = store(b, k, v), i = j, a[i] = x, b[j] = y, checked once the abstract
  // model is built: the lemmas local to the groups when there are any (the
  // reads' equal neighbours stand in for reads of different groups), the
  // others only when no lemma is local.
  config.interpolation = true;
  using Lemmas = std::vector<std::vector<std::string>>;
  // Negated premises that all expected clauses share: the equality that defines a and the one that
  // joins the two indices.
  const std::vector<std::string> reasons = {"!(= a (store b k v))", "!(= i j)"};
  auto with = [&](std::vector<std::string> lits) {
    lits.insert(lits.end(), reasons.begin(), reasons.end());
    // Clauses are compared as vectors, so the expected literals must be sorted into the order that
    // clause() returns.
    std::sort(lits.begin(), lits.end());
    return lits;
  };
  // Where i differs from k, a[i] is b[i], which is b[j] because i = j. The second lemma says the
  // same with j in place of i; the order of the two lemmas is checked as well.
  const Lemmas direct = {with({"(= (select a i) (select b j))", "(= i k)"}),
                         with({"(= (select a i) (select b j))", "(= j k)"})};
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> groups;
    Lemmas lemmas;
  };
  // In the second case x and y lie in both groups, so y can stand for b[j] and x for a[i]. Its
  // first clause lists !(= i j) itself and gets it again from reasons, so that literal is expected
  // twice.
  const Case cases[] = {
      {"one group", {{"a", "b", "i", "j", "k", "v", "x", "y"}}, direct},
      {"reads apart, their values shared",
       {{"a", "i", "x", "y"}, {"b", "j", "k", "v", "x", "y"}},
       {with({"(= (select a i) y)", "!(= (select b j) y)", "(= j k)", "!(= i j)"}),
        with({"(= x (select b j))", "!(= (select a i) x)", "(= j k)"})}},
      {"nothing shared", {{"a", "i", "x"}, {"b", "j", "k", "v", "y"}}, direct},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own EUF solver, as the constraints pushed below would otherwise still hold
    // in the next case.
    brox::EufSolverInterface eq(&config.theory.euf, &tm);
    brox::ArrSolverInterface front(&config.theory.arr, &tm, &eq);
    brox::DpllSolver dpll(&config.dpll, &tm);
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    add_symbol_groups(atoms, c.groups);
    front.set_classifier(&atoms);
    for (const char* text :
         {"(= a (store b k v))", "(= i j)", "(= (select a i) x)", "(= (select b j) y)"}) {
      const Term_* atom = term(text);
      eq.get_solver()->tell_atom(atom);
      front.tell_atom(atom);
      // Only the EUF solver learns that the atom is true; the front is merely told that it exists
      // and has to find the equalities through eq.
      eq.get_solver()->push_constraint(atom, true);
    }
    // Telling the atoms queues lemmas of its own, such as the one for the store. They are drained
    // here so that got holds just what the final check finds.
    std::vector<TheoryLit> lits;
    while (front.has_lemmas()) front.get_lemma(lits);
    front.build_abstract_model();
    front.check(false);
    Lemmas got;
    while (front.has_lemmas()) {
      front.get_lemma(lits);
      got.push_back(clause(lits));
    }
    EXPECT_EQ(got, c.lemmas);
  }
}

TEST_F(FrontTest, AxiomEngineGetsTheModelComputerOnlyWithModelGeneration) {
  for (bool models : {false, true}) {
    SCOPED_TRACE(models);
    config.model_generation = models;
    TableComputer computer(&tm);
    brox::ArrSolverInterface front(&config.theory.arr, &tm, &euf);
    front.set_model_computer(&computer);
    front.tell_atom(term("(= (store a i x) b)"));
    // Tests only whether the computer was notified at all, not with which terms.
    EXPECT_EQ(computer.notified.empty(), !models);
  }
}

// Mode 1 selects the lemmas-on-demand engine, leaving the axiom engine null. The answer 2 is
// expected even when a is compared with itself, so callers cannot read it as a plain yes or no.
TEST_F(FrontTest, LemmasOnDemandLeaveModelEqualityOpenAndAssumeNeverFails) {
  config.theory.arr.mode = 1;
  brox::ArrSolverInterface front(&config.theory.arr, &tm, &euf);
  ASSERT_EQ(front.get_axiom_solver(), nullptr);
  ASSERT_NE(front.get_lod_solver(), nullptr);
  const Term_* eq = term("(= a b)");
  front.tell_atom(eq);
  EXPECT_TRUE(front.assume(TheoryLit(eq, true)));
  front.build_abstract_model();
  EXPECT_EQ(front.equal_in_model(con("a"), con("a")), 2);
}

TEST_F(FrontTest, TraceNamesEveryToldAtomAndEveryClassifiedTerm) {
  std::ostringstream out;
  brox::Logger logger;
  logger.verbosity = 4;
  logger.out = &out;
  logger.enable_section("ARR");
  brox::ArrSolverInterface front(&config.theory.arr, &tm, &euf);
  front.set_logger(&logger);
  front.tell_atom(term("(= a b)"));
  front.tell_atom(term("(= i j)"));
  front.is_alien(con("a"));
  front.is_alien(term("(+ i j)"));
  // The whole text is compared, so one extra trace line fails the test. Each tell_atom writes two
  // lines, the atom and then the verdict; is_alien writes one, labelled is_native when its answer
  // is false.
  EXPECT_EQ(out.str(),
            "ARR - tell_atom: (= a b)\n"
            "ARR - tell_atom: (= a b): owned/handled\n"
            "ARR - tell_atom: (= i j)\n"
            "ARR - tell_atom: (= i j): pass\n"
            "ARR - is_native: a\n"
            "ARR - is_alien: (+ i j)\n");
}

}  // namespace
