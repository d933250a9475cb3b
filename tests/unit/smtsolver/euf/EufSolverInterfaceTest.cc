// The EUF theory solver as the search drives it: atom classes, queued
// assumptions, conflicts and explanations in theory literals, equalities
// exchanged with other solvers, the model and the alien-term test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using brox::EufSolverInterface;
using brox::Term_;
using brox::TheoryLit;
using brox::TheorySolver;

struct EufSolverInterfaceTest : EufFixture {
  EufSolverInterfaceTest() { tm.simplify_enabled = false; }
  TheoryLit tl(const std::string& text) {
    const Lit l = lit(text);
    return TheoryLit(l.atom, !l.positive);
  }
  brox::Configuration config;
};

struct CountingTest : brox::TerminationTest {
  bool operator()() const override {
    ++calls;
    if (stop) throw terminated();
    return false;
  }
  mutable int calls = 0;
  bool stop = false;
};

TEST_F(EufSolverInterfaceTest, AtomsAreClassifiedAndAllToldToTheEngine) {
  struct Case {
    const char* atom;
    bool owned;
    bool interested;
    bool interested_when_all_wanted;
  };
  const std::vector<Case> cases = {
      {"(p a)", true, true, true},
      {"(= a (f b))", true, true, true},
      {"(= a b)", false, true, true},
      {"(<= x y)", false, false, true},
  };
  for (bool all : {false, true}) {
    EufSolverInterface euf(&config.theory.euf, &tm);
    euf.set_want_all_atoms(all);
    for (const Case& c : cases) {
      const TheorySolver::TellAnswer a = euf.tell_atom(term(c.atom));
      EXPECT_EQ(a.owned, c.owned) << c.atom;
      EXPECT_EQ(a.interested, all ? c.interested_when_all_wanted : c.interested) << c.atom;
      EXPECT_NE(euf.get_solver()->find_node(term(c.atom)), nullptr) << c.atom;
    }
  }
  EufSolverInterface euf(&config.theory.euf, &tm);
  EXPECT_STREQ(euf.get_name(), "euf");
  EXPECT_TRUE(euf.is_euf_extension());
}

TEST_F(EufSolverInterfaceTest, AssumptionsWaitForTheCheckAndDieWithCancel) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  CountingTest test;
  euf.set_termination_test(&test);
  for (const char* a : {"(= a b)", "(= b c)"}) euf.tell_atom(term(a));
  EXPECT_TRUE(euf.check(false));
  EXPECT_EQ(test.calls, 0);  // nothing queued: no poll

  euf.new_decision_level();
  euf.assume(tl("(= a b)"));
  euf.assume(tl("(not (= a b))"));
  euf.cancel_until(0);  // both dropped before reaching the engine
  EXPECT_TRUE(euf.check(true));
  EXPECT_EQ(test.calls, 0);

  euf.new_decision_level();
  euf.assume(tl("(= a b)"));
  test.stop = true;
  EXPECT_THROW(euf.check(false), brox::TerminationTest::terminated);
  test.stop = false;
  EXPECT_TRUE(euf.check(false));  // the queued literal survived the interruption
  EXPECT_EQ(euf.get_solver()->get_representative(con("a")),
            euf.get_solver()->get_representative(con("b")));
  euf.assume(tl("(not (= b c))"));
  euf.assume(tl("(= a c)"));
  EXPECT_FALSE(euf.check(true));
  TheorySolver::LitList conflict;
  euf.get_conflict(conflict);
  ASSERT_EQ(conflict.size(), 3u);
  EXPECT_EQ(conflict[0], tl("(not (= b c))"));
  euf.cancel_until(0);
  EXPECT_TRUE(euf.check(false));
}

// An atom a search makes above the backtrack points is told again at the
// root once the search backtracks there; retracting it later takes the
// checkpoints of the levels opened since with it. A level opened after
// that must still be left when the search backtracks below it.
TEST_F(EufSolverInterfaceTest, LevelsOpenedAfterARetractionAreLeftOnBacktrack) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  euf.tell_atom(term("(= a b)"));
  euf.push_backtrack_point();
  euf.new_decision_level();  // the point's own level
  euf.new_decision_level();  // a decision
  euf.tell_atom(term("(= b c)"));  // a lemma's new atom
  euf.cancel_until(0);  // (= b c) told again at the root
  euf.new_decision_level();
  euf.retract_atom(term("(= b c)"));
  euf.new_decision_level();
  euf.assume(tl("(= a b)"));
  ASSERT_TRUE(euf.check(false));
  euf.cancel_until(1);
  euf.assume(tl("(not (= a b))"));
  EXPECT_TRUE(euf.check(false));
  EXPECT_NE(euf.get_solver()->get_representative(con("a")),
            euf.get_solver()->get_representative(con("b")));
}

TEST_F(EufSolverInterfaceTest, ImpliedLiteralsAreExplainedLazily) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  for (const char* a : {"(p a)", "(p b)", "(= a b)"}) euf.tell_atom(term(a));
  euf.new_decision_level();
  euf.assume(tl("(not (p a))"));
  euf.assume(tl("(= a b)"));
  ASSERT_TRUE(euf.check(true));
  // The assumed literals come back too (the manager drops assigned ones).
  std::vector<TheoryLit> all;
  for (TheoryLit l = euf.get_next_implied(); !l.empty(); l = euf.get_next_implied()) {
    all.push_back(l);
  }
  const TheoryLit implied = tl("(not (p b))");
  EXPECT_NE(std::find(all.begin(), all.end(), implied), all.end());
  TheorySolver::LitList out{tl("(p a)")};
  EXPECT_FALSE(euf.get_explanation(implied, false, out));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(euf.get_explanation(implied, true, out));
  EXPECT_EQ(out, (TheorySolver::LitList{tl("(not (p a))"), tl("(= a b)")}));
}

// Another solver's equality, explained by one literal of its own.
struct ForeignEq : brox::TheoryEq {
  ForeignEq(const Term_* a, const Term_* b, TheoryLit why) : TheoryEq(a, b), why(why) {}
  bool explain(std::vector<TheoryLit>& out, brox::dpll::proof::TheoryProof**) override {
    out.push_back(why);
    return true;
  }
  TheoryEq* new_copy() const override { return new ForeignEq(left, right, why); }
  TheoryLit why;
};

TEST_F(EufSolverInterfaceTest, ReceivedEqualitiesAreReplacedByTheirSendersReasons) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  for (const char* a : {"(= (f a) (f b))", "(<= x y)"}) euf.tell_atom(term(a));
  euf.new_decision_level();
  ForeignEq eq(con("a"), con("b"), tl("(<= x y)"));
  EXPECT_TRUE(euf.assume(&eq));
  EXPECT_NE(euf.get_teq(tl("(= a b)")), nullptr);
  EXPECT_TRUE(euf.assume(&eq));  // known atom: ignored
  euf.assume(tl("(not (= (f a) (f b)))"));
  EXPECT_FALSE(euf.check(false));
  TheorySolver::LitList conflict;
  euf.get_conflict(conflict);
  EXPECT_EQ(conflict, (TheorySolver::LitList{tl("(not (= (f a) (f b)))"), tl("(<= x y)")}));

  // The search assuming the equality itself takes over from the copy.
  euf.assume(tl("(= a b)"));
  EXPECT_EQ(euf.get_teq(tl("(= a b)")), nullptr);
}

TEST_F(EufSolverInterfaceTest, DerivedEqualitiesReachTheOtherSolversWithTheirReasons) {
  struct Catcher : TheorySolver {
    using TheorySolver::TheorySolver;
    bool assume(brox::TheoryEq* eq) override {
      got.push_back(eq->new_copy());
      return true;
    }
    ~Catcher() override {
      for (auto* e : got) brox::destroy(e);
    }
    std::vector<brox::TheoryEq*> got;
  };
  EufSolverInterface euf(&config.theory.euf, &tm);
  Catcher other(&tm);
  brox::TheoryEqPropagator prop;
  prop.subscribe(&euf);
  prop.subscribe(&other);
  euf.set_eq_propagator(&prop);
  for (const char* a : {"(= a b)", "(p (f a))", "(p (f b))"}) euf.tell_atom(term(a));
  euf.new_decision_level();
  euf.assume(tl("(= a b)"));
  ASSERT_TRUE(euf.check(true));
  // f(a) = f(b) by congruence is passed on; the asserted a = b is not.
  ASSERT_EQ(other.got.size(), 2u);
  std::vector<TheoryLit> why;
  for (brox::TheoryEq* e : other.got) {
    why.clear();
    EXPECT_TRUE(e->explain(why, nullptr)) << e->to_str();
    EXPECT_EQ(why, (std::vector<TheoryLit>{tl("(= a b)")})) << e->to_str();
  }
  EXPECT_EQ(other.got[0]->left, term("(f a)"));
  EXPECT_EQ(other.got[0]->right, term("(f b)"));
  euf.cancel_until(0);
  why.clear();
  EXPECT_FALSE(other.got[0]->explain(why, nullptr));  // no longer one class
}

TEST_F(EufSolverInterfaceTest, ModelValuesPreferPreferredTermsThenConstants) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  const Term_* fa = term("(f a)");
  const Term_* b = con("b");
  euf.tell_atom(term("(= (f a) b)"));
  euf.tell_atom(term("(= c d)"));
  euf.new_decision_level();
  euf.assume(tl("(= (f a) b)"));
  ASSERT_TRUE(euf.check(false));
  EufSolverInterface::TermSet none;
  euf.build_model(none);
  EXPECT_EQ(euf.get_model_value(fa), b);
  EXPECT_EQ(euf.get_model_value(b), b);
  EXPECT_EQ(euf.get_model_value(con("e")), nullptr);
  EufSolverInterface::TermSet preferred;
  preferred.insert(fa);
  euf.build_model(preferred);
  EXPECT_EQ(euf.get_model_value(b), fa);
  const brox::TermList* cls = euf.get_model_congruence_class(euf.get_representative(b));
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->size(), 2u);
  EXPECT_EQ(euf.get_model_congruence_class(con("e")), nullptr);

  EXPECT_EQ(euf.equal_in_model(fa, b), 0);
  EXPECT_EQ(euf.equal_in_model(con("c"), b), 1);
  EXPECT_EQ(euf.equal_in_model(con("e"), b), 2);
  EXPECT_EQ(euf.get_representative(con("e")), con("e"));
}

TEST_F(EufSolverInterfaceTest, AlienTerms) {
  read(
      "(declare-fun z () Real) (declare-fun r () Real) (declare-fun s () Real)"
      "(declare-fun h (Real) Real)");
  EufSolverInterface euf(&config.theory.euf, &tm);
  struct Case {
    const char* term;
    bool alien;
  };
  for (const Case& c :
       {Case{"(h z)", false}, Case{"(+ z 1.0)", true}, Case{"(/ r s)", false},
        Case{"(= z (/ r s))", true}, Case{"(= z (h r))", false}, Case{"a", false}, Case{"q", true},
        Case{"(ite q a b)", false}, Case{"(ite q q (p a))", true}, Case{"2", true}}) {
    EXPECT_EQ(euf.is_alien(term(c.term)), c.alien) << c.term;
  }
}

TEST_F(EufSolverInterfaceTest, StatisticsAreTheEngineCounters) {
  EufSolverInterface euf(&config.theory.euf, &tm);
  euf.tell_atom(term("(= a b)"));
  euf.assume(tl("(= a b)"));
  euf.check(false);
  const TheorySolver::Stats st = euf.get_stats();
  ASSERT_EQ(st.size(), 7u);
  EXPECT_EQ(st[0].first, "egraph nodes created");
  EXPECT_EQ(st[2], (std::pair<std::string, std::string>{"num asserted equalities", "2"}));
  EXPECT_EQ(st[4].first, "num merges");
  EXPECT_EQ(st[6].first, "num atoms retold");
}

// A conflict along a = b = c = d against a != d gives the equalities derived
// from a along the path as atoms of lemmas of their own, once per path step.
TEST_F(EufSolverInterfaceTest, PathConflictsGiveTransitivityLemmasOverTheDerivedEqualities) {
  auto conflict_on = [&](EufSolverInterface& euf, std::vector<const char*> path) {
    euf.tell_atom(term("(= a d)"));
    for (const char* a : path) euf.tell_atom(term(a));
    euf.new_decision_level();
    euf.assume(tl("(not (= a d))"));
    for (const char* a : path) euf.assume(tl(a));
    EXPECT_FALSE(euf.check(true));
    TheorySolver::LitList conflict;
    euf.get_conflict(conflict);
    EXPECT_EQ(conflict.size(), path.size() + 1);
    euf.cancel_until(0);
  };
  auto take_lemmas = [](EufSolverInterface& euf, std::vector<void*>* ids = nullptr) {
    std::vector<TheorySolver::LitList> out;
    while (euf.has_lemmas()) {
      TheorySolver::LitList l;
      const TheorySolver::LemmaInfo info = euf.get_lemma(l);
      if (ids != nullptr) ids->push_back(info.handle);
      out.push_back(l);
    }
    return out;
  };
  const std::vector<const char*> path = {"(= a b)", "(= b c)", "(= c d)"};
  EufSolverInterface euf(&config.theory.euf, &tm);
  conflict_on(euf, path);
  std::vector<void*> ids;
  const std::vector<TheorySolver::LitList> lemmas = take_lemmas(euf, &ids);
  EXPECT_EQ(lemmas, (std::vector<TheorySolver::LitList>{
                        {tl("(not (= a b))"), tl("(not (= b c))"), tl("(= a c)")},
                        {tl("(not (= a c))"), tl("(not (= c d))"), tl("(= a d)")}}));
  conflict_on(euf, path);  // the same path again: nothing new
  EXPECT_TRUE(take_lemmas(euf).empty());
  euf.retract_lemma(ids[1]);  // the search deleted that clause: it may come back
  conflict_on(euf, path);
  EXPECT_EQ(take_lemmas(euf), (std::vector<TheorySolver::LitList>{lemmas[1]}));

  // Two edges give back the conflict itself; a congruence is no literal.
  EufSolverInterface other(&config.theory.euf, &tm);
  conflict_on(other, {"(= a b)", "(= b d)"});
  conflict_on(other, {"(= a (f b))", "(= b c)", "(= (f c) d)"});
  EXPECT_FALSE(other.has_lemmas());

  // With proofs on the lemmas would have no equality proof.
  config.proof_generation = true;
  EufSolverInterface proving(&config.theory.euf, &tm);
  conflict_on(proving, path);
  EXPECT_FALSE(proving.has_lemmas());
}

// A path longer than one diamond's three edges makes lemmas only for an
// anchor that a disequality at the base level made (a root); a conflict on
// a root's conclusion is read from the root, whichever side the atom names
// it on. Otherwise every passing disequality with a detour behind it would
// start an anchor with a lemma per node of the detour.
TEST_F(EufSolverInterfaceTest, LongPathsMakeLemmasOnlyFromAnchorsOfBaseLevelDisequalities) {
  auto conflict_on = [&](EufSolverInterface& euf, const char* diseq, std::vector<const char*> path,
                         bool diseq_at_base) {
    euf.tell_atom(term(diseq));
    for (const char* a : path) euf.tell_atom(term(a));
    const std::string negated = std::string("(not ") + diseq + ")";
    if (diseq_at_base) {
      euf.assume(tl(negated));
      EXPECT_TRUE(euf.check(true));
    }
    euf.new_decision_level();
    if (!diseq_at_base) euf.assume(tl(negated));
    for (const char* a : path) euf.assume(tl(a));
    EXPECT_FALSE(euf.check(true));
    TheorySolver::LitList conflict;
    euf.get_conflict(conflict);
    euf.cancel_until(0);
  };
  auto take_lemmas = [](EufSolverInterface& euf) {
    std::vector<TheorySolver::LitList> out;
    while (euf.has_lemmas()) {
      TheorySolver::LitList l;
      euf.get_lemma(l);
      out.push_back(l);
    }
    return out;
  };
  const std::vector<const char*> path = {"(= a b)", "(= b c)", "(= c d)", "(= d e)"};
  const std::vector<TheorySolver::LitList> from_a = {
      {tl("(not (= a b))"), tl("(not (= b c))"), tl("(= a c)")},
      {tl("(not (= a c))"), tl("(not (= c d))"), tl("(= a d)")},
      {tl("(not (= a d))"), tl("(not (= d e))"), tl("(= a e)")}};

  EufSolverInterface passing(&config.theory.euf, &tm);
  conflict_on(passing, "(= a e)", path, false);
  EXPECT_TRUE(take_lemmas(passing).empty());

  EufSolverInterface rooted(&config.theory.euf, &tm);
  conflict_on(rooted, "(= a e)", path, true);
  EXPECT_EQ(take_lemmas(rooted), from_a);
  // The same disequality on the way now finds its lemmas made.
  conflict_on(rooted, "(= a e)", path, false);
  EXPECT_TRUE(take_lemmas(rooted).empty());
  // A root's conclusion named from its other side, on a path of its own:
  // read from the root a, not from c.
  conflict_on(rooted, "(= c a)",
              {"(= c (f b))", "(= (f b) (g b b))", "(= (g b b) (f d))", "(= (f d) a)"}, false);
  EXPECT_EQ(take_lemmas(rooted),
            (std::vector<TheorySolver::LitList>{
                {tl("(not (= (f d) a))"), tl("(not (= (g b b) (f d)))"), tl("(= a (g b b))")},
                {tl("(not (= a (g b b)))"), tl("(not (= (f b) (g b b)))"), tl("(= a (f b))")},
                {tl("(not (= a (f b)))"), tl("(not (= c (f b)))"), tl("(= a c)")}}));
}

}  // namespace
