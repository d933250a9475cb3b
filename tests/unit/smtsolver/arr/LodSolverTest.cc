// The lemmas-on-demand array engine: registration by context, witnesses of
// array equalities, the lemma order, the read order and refinement lemmas
// found under a table of model values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/arr/ArraySolverLOD.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "unit/smtsolver/arr/arr_fixture.h"

namespace brox::arr {

// Calls the conflict explanation of an engine directly, under a classifier
// that no symbol groups give: the write's index j lies outside the group of
// the two reads, so its literal must be replaced by a model value.
struct LodConflictProbe {
  static std::vector<TheoryLit> index_step(ArraySolverLOD& s, const Term_* x, const Term_* y,
                                           const Term_* j, const Term_* i, const Term_* i2,
                                           int* status) {
    s.conflict_clause.clear();
    s.conflict_init_status(x, y);
    s.conflict_add_index_disequality(j, i, i2);
    *status = s.local_status;
    return s.conflict_clause;
  }
};

}  // namespace brox::arr

namespace {

using brox::Term_;
using brox::TheoryLit;

struct LodSolverTest : ArrFixture {
  LodSolverTest() { solver.set_model_computer(&mc); }
  std::vector<std::vector<std::string>> drain() {
    std::vector<std::vector<std::string>> out;
    std::vector<TheoryLit> lits;
    while (solver.has_lemmas()) {
      solver.get_lemma(lits);
      out.push_back(clause(lits));
    }
    return out;
  }
  brox::EufSolverInterface euf{&config.theory.euf, &tm};
  brox::arr::ArraySolverLOD solver{&config.theory.arr, &tm, &euf};
};

TEST_F(LodSolverTest, WriteRegisteredByFirstContextAndPendingLemmasFollowRetraction) {
  const Term_* a1 = term("(= (select (store a i x) j) y)");
  const Term_* a2 = term("(= (store a i x) b)");
  const Term_* w = term("(store a i x)");
  solver.tell_atom(a1);
  solver.push_backtrack_point();
  solver.tell_atom(a2);
  EXPECT_EQ(solver.num_pending_write_lemmas(), 1u);
  EXPECT_EQ(solver.num_pending_ext_lemmas(), 1u);
  solver.retract_atom(a2);
  EXPECT_TRUE(solver.is_write_registered(w));
  solver.pop_backtrack_point();
  EXPECT_EQ(solver.num_pending_ext_lemmas(), 0u);
  solver.retract_atom(a1);
  EXPECT_FALSE(solver.is_write_registered(w));
  solver.pop_backtrack_point();
  EXPECT_EQ(solver.num_pending_write_lemmas(), 0u);
}

TEST_F(LodSolverTest, RetractedLemmasComeBackWhileTheirTermsAreRegistered) {
  const Term_* eq = term("(= (store a i x) b)");
  solver.tell_atom(eq);
  std::vector<TheoryLit> lits;
  void* write_lemma = solver.get_lemma(lits).handle;
  const std::vector<std::string> write = clause(lits);
  void* ext_lemma = solver.get_lemma(lits).handle;
  const std::vector<std::string> ext = clause(lits);
  EXPECT_EQ(write, std::vector<std::string>{"(= (select (store a i x) i) x)"});
  EXPECT_FALSE(solver.has_lemmas());
  solver.retract_lemma(write_lemma);
  solver.retract_lemma(ext_lemma);
  solver.retract_lemma(write_lemma);
  EXPECT_EQ(solver.num_pending_write_lemmas(), 1u);
  EXPECT_EQ(solver.num_pending_ext_lemmas(), 1u);
  void* write_again = solver.get_lemma(lits).handle;
  EXPECT_EQ(clause(lits), write);
  void* ext_again = solver.get_lemma(lits).handle;
  EXPECT_EQ(clause(lits), ext);
  // Lemmas of terms no longer told stay retracted.
  solver.retract_atom(eq);
  solver.retract_lemma(write_again);
  solver.retract_lemma(ext_again);
  EXPECT_FALSE(solver.has_lemmas());
}

TEST_F(LodSolverTest, LemmasComeWritesThenExtensionalityNewestFirst) {
  const Term_* eq = term("(= a b)");
  solver.tell_atom(term("(= (select (store a i x) j) (select (store b j y) i))"));
  solver.tell_atom(eq);
  const std::string w = ".array_witness" + std::to_string(eq->get_id());
  // The constant stays the same when the equality is told again.
  EXPECT_EQ(solver.make_witness_index(tm.int_type, eq), con(w.c_str()));
  // Arguments are registered last to first, so the write over b is older.
  const std::vector<std::vector<std::string>> expected = {
      {"(= (select (store a i x) i) x)"},
      {"(= (select (store b j y) j) y)"},
      {"!(= (select b " + w + ") (select a " + w + "))", "(= a b)"}};
  EXPECT_EQ(drain(), expected);
}

TEST_F(LodSolverTest, ReadOrderIsStrictWeakWithUnlevelledReadsLast) {
  // Levels: two reads at -1 (no context assigned), one at 0, one at 2.
  const Term_* c0 = term("(= (select a i) x)");
  const Term_* c2 = term("(= (select a j) y)");
  const Term_* cu = term("(= (select a k) z)");
  const Term_* cv = term("(= (select b k) z)");
  for (const Term_* c : {c0, c2, cu, cv}) solver.tell_atom(c);
  solver.assume(TheoryLit(c0));
  solver.new_decision_level();
  solver.new_decision_level();
  solver.assume(TheoryLit(c2));
  brox::TermList reads = {term("(select b k)"), term("(select a j)"), term("(select a k)"),
                          term("(select a i)")};
  solver.assign_term_levels(reads);
  for (const Term_* x : reads) {
    EXPECT_FALSE(solver.term_level_lt(x, x));
    for (const Term_* y : reads) {
      if (x == y) continue;
      EXPECT_NE(solver.term_level_lt(x, y), solver.term_level_lt(y, x));
      for (const Term_* z : reads) {
        if (solver.term_level_lt(x, y) && solver.term_level_lt(y, z)) {
          EXPECT_TRUE(solver.term_level_lt(x, z));
        }
      }
    }
  }
  std::sort(reads.begin(), reads.end(),
            [&](const Term_* x, const Term_* y) { return solver.term_level_lt(x, y); });
  EXPECT_EQ(reads[0], term("(select a i)"));
  EXPECT_EQ(reads[1], term("(select a j)"));
  // cancel_until(0) drops the levels and keeps the literal assumed first.
  solver.cancel_until(0);
  EXPECT_EQ(solver.get_trail(), std::vector<TheoryLit>{TheoryLit(c0)});
}

// A read crossing the write down to its base clashes with a base read; each
// refinement lemma must carry the index literal of the write it crossed,
// also when an earlier lemma chose the same literal.
TEST_F(LodSolverTest, EveryReadLemmaKeepsTheIndexLiteralOfItsWriteStep) {
  const Term_* r = term("(select (store b k v) i)");
  const Term_* s = term("(select b i)");
  const Term_* t = term("(select b j)");
  const Term_* at_s = term("(= (select b i) y)");
  solver.tell_atom(term("(= (select (store b k v) i) x)"));
  solver.tell_atom(at_s);
  solver.tell_atom(term("(= (select b j) z)"));
  drain();
  mc.values = {{con("i"), num(1)}, {con("j"), num(1)}, {con("k"), num(0)},
               {r, num(5)},        {s, num(7)},        {t, num(7)}};
  // The positive literals that equate the write's index with a read index.
  auto index_literals = [](const std::vector<std::string>& lemma) {
    return std::count_if(lemma.begin(), lemma.end(), [](const std::string& l) {
      return l[0] != '!' && l.find("select") == std::string::npos &&
             l.find(" k") != std::string::npos;
    });
  };
  solver.check(false);
  auto got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(index_literals(got[0]), 1) << ::testing::PrintToString(got[0]);
  EXPECT_NE(std::find(got[0].begin(), got[0].end(), "(= (select b i) (select (store b k v) i))"),
            got[0].end());
  solver.retract_atom(at_s);
  solver.check(false);
  got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(index_literals(got[0]), 1) << ::testing::PrintToString(got[0]);
  EXPECT_NE(std::find(got[0].begin(), got[0].end(), "(= (select b j) (select (store b k v) i))"),
            got[0].end());
  EXPECT_NE(std::find(got[0].begin(), got[0].end(), "!(= j i)"), got[0].end());
}

// Applications of f whose values differ need their array arguments told
// apart or joined: the equality of the differing pair gets its
// extensionality lemma, the shared argument none.
TEST_F(LodSolverTest, FunctionValuesThatDifferRegisterTheirArgumentsEquality) {
  const Term_* fa = term("(f a c)");
  const Term_* fb = term("(f b c)");
  solver.tell_atom(term("(= (f a c) x)"));
  solver.tell_atom(term("(= (f b c) y)"));
  const Term_* eq = tm.make_equal(con("a"), con("b"));
  const std::string w = ".array_witness" + std::to_string(eq->get_id());
  struct Case {
    int fb_value;
    std::vector<std::vector<std::string>> lemmas;
  };
  const Case cases[] = {
      {1, {}},
      {2, {{"!(= (select b " + w + ") (select a " + w + "))", "(= a b)"}}},
  };
  for (const Case& k : cases) {
    mc.values = {{fa, num(1)}, {fb, num(k.fb_value)}};
    solver.check(false);
    EXPECT_EQ(drain(), k.lemmas) << k.fb_value;
  }
}

TEST_F(LodSolverTest, ConstantArrayReadClashEndsInElementEquality) {
  const Term_* r = term("(select ((as const (Array Int Int)) 0) i)");
  solver.tell_atom(term("(= (select ((as const (Array Int Int)) 0) i) x)"));
  mc.values = {{con("i"), num(1)}, {r, num(3)}};
  solver.check(false);
  EXPECT_EQ(
      drain(),
      (std::vector<std::vector<std::string>>{{"(= 0 (select ((as const (Array Int Int)) 0) i))"}}));
}

// (g i) and (g j) are one array once i = j, joined only by congruence in
// the EUF solver: reads of the two must meet, and their clash is explained
// by the EUF reasons of the step.
TEST_F(LodSolverTest, ReadsMeetAcrossArraysJoinedByCongruence) {
  read("(declare-fun g (Int) (Array Int Int))");
  const Term_* ij = term("(= i j)");
  const Term_* r = term("(select (g i) k)");
  const Term_* s = term("(select (g j) z)");
  for (const Term_* atom : {ij, term("(= (select (g i) k) x)"), term("(= (select (g j) z) y)")}) {
    euf.tell_atom(atom);
    solver.tell_atom(atom);
  }
  euf.assume(TheoryLit(ij));
  ASSERT_TRUE(euf.check(false));
  drain();
  mc.values = {{con("k"), num(0)}, {con("z"), num(0)}, {r, num(1)}, {s, num(2)}};
  solver.check(false);
  EXPECT_EQ(drain(), (std::vector<std::vector<std::string>>{
                         {"!(= i j)", "!(= z k)", "(= (select (g j) z) (select (g i) k))"}}));
}

// (g i), (g j) and (g k) are one class of the EUF solver, (g k) equal to
// const(0): a read of (g i) of another value than 0 meets the constant
// array straight from (g i) and again by way of (g j), both explained by the
// same three literals. The second copy is no lemma of its own; a later
// check hands the clause out again.
TEST_F(LodSolverTest, ReadClashMetAlongTwoPathsOfOneExplanationIsOneLemma) {
  read("(declare-fun g (Int) (Array Int Int))");
  const Term_* ij = term("(= i j)");
  const Term_* jk = term("(= j k)");
  const Term_* gk = term("(= (g k) ((as const (Array Int Int)) 0))");
  const Term_* at_r = term("(= (select (g i) z) x)");
  const Term_* at_s = term("(= (select b z) y)");
  const Term_* r = term("(select (g i) z)");
  for (const Term_* atom : {ij, jk, gk, term("(= (g j) (g j))"), at_r, at_s}) {
    euf.tell_atom(atom);
    solver.tell_atom(atom);
  }
  for (const Term_* atom : {ij, jk, gk}) euf.assume(TheoryLit(atom));
  ASSERT_TRUE(euf.check(false));
  solver.assume(TheoryLit(gk));
  // The two reads at two levels: the clash found in the first level's
  // drain leaves the second path queued for the next one.
  solver.new_decision_level();
  solver.assume(TheoryLit(at_r));
  solver.new_decision_level();
  solver.assume(TheoryLit(at_s));
  drain();
  mc.values = {{con("z"), num(0)}, {r, num(3)}, {term("(select b z)"), num(5)}};
  const std::vector<std::vector<std::string>> once = {{"!(= (g k) ((as const (Array Int Int)) 0))",
                                                       "!(= i j)", "!(= j k)",
                                                       "(= 0 (select (g i) z))"}};
  for (int round = 0; round < 2; ++round) {
    solver.check(false);
    EXPECT_EQ(drain(), once) << round;
  }
}

// Two reads of one index with different values meet through asserted
// equalities between arrays. Under interpolation a read lemma is kept only
// when one group holds both reads and every equality of its explanation.
TEST_F(LodSolverTest, LocalChecksKeepOnlyReadLemmasOfOneGroup) {
  using Groups = std::vector<std::vector<const char*>>;
  using Lemmas = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    bool only_local;
    bool classified;
    Groups groups;
    std::vector<const char*> equalities;
    const char* other_read;
    Lemmas lemmas;
  };
  const Lemmas through_b = {{"!(= a b)", "!(= i i)", "(= (select b i) (select a i))"}};
  const Lemmas through_b_and_c = {
      {"!(= a b)", "!(= b c)", "!(= i i)", "(= (select c i) (select a i))"}};
  const Case cases[] = {
      {"one group holds the conflict",
       true,
       true,
       {{"a", "b", "i"}},
       {"(= a b)"},
       "(select b i)",
       through_b},
      {"the equalities narrow the groups to one",
       true,
       true,
       {{"a", "b", "c", "i"}, {"a", "c", "i"}},
       {"(= a b)", "(= b c)"},
       "(select c i)",
       through_b_and_c},
      {"the reads share no group",
       true,
       true,
       {{"a", "b", "i"}, {"b", "c", "i"}},
       {"(= a b)", "(= b c)"},
       "(select c i)",
       {}},
      {"the equalities lie outside the reads' group",
       true,
       true,
       {{"a", "c", "i"}, {"a", "b"}, {"b", "c"}},
       {"(= a b)", "(= b c)"},
       "(select c i)",
       {}},
      {"without local lemmas the groups do not matter",
       false,
       true,
       {{"a", "c", "i"}, {"a", "b"}, {"b", "c"}},
       {"(= a b)", "(= b c)"},
       "(select c i)",
       through_b_and_c},
      {"local lemmas without a classifier", true, false, {}, {"(= a b)"}, "(select b i)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::DpllSolver dpll(&config.dpll, &tm);
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    add_symbol_groups(atoms, c.groups);
    brox::arr::ArraySolverLOD s{&config.theory.arr, &tm, &euf};
    s.set_model_computer(&mc);
    if (c.classified) s.set_classifier(&atoms);
    s.set_only_local_lemmas(c.only_local);
    const Term_* r = term("(select a i)");
    const Term_* other = term(c.other_read);
    s.tell_atom(term("(= (select a i) x)"));
    s.tell_atom(tm.make_equal(other, con("y")));
    for (const char* e : c.equalities) {
      s.tell_atom(term(e));
      s.assume(TheoryLit(term(e)));
    }
    std::vector<TheoryLit> lits;
    while (s.has_lemmas()) s.get_lemma(lits);
    mc.values = {{con("i"), num(1)}, {r, num(5)}, {other, num(7)}};
    s.check(false);
    Lemmas got;
    while (s.has_lemmas()) {
      s.get_lemma(lits);
      got.push_back(clause(lits));
    }
    EXPECT_EQ(got, c.lemmas);
  }
}

// j = v explains the step only where the read's index i has the value v:
// the clause says so with not(i = v), else it would be false wherever i
// takes another value.
TEST_F(LodSolverTest, IndexLiteralReplacedByModelValueKeepsItsPremise) {
  struct Case {
    const char* name;
    const char* second_index;
    std::vector<std::string> clause;
  };
  const Case cases[] = {
      {"one read's index", nullptr, {"!(= i 1)", "(= j 1)"}},
      {"the other read's index of a clash", "k", {"!(= k 1)", "(= j 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::DpllSolver dpll(&config.dpll, &tm);
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    add_symbol_groups(atoms, {{"a", "b", "i", "k"}, {"j"}});
    brox::arr::ArraySolverLOD s{&config.theory.arr, &tm, &euf};
    s.set_model_computer(&mc);
    s.set_classifier(&atoms);
    s.set_only_local_lemmas(true);
    mc.values = {{con("i"), num(1)}, {con("k"), num(1)}};
    int status = -1;
    const std::vector<TheoryLit> lits = brox::arr::LodConflictProbe::index_step(
        s, term("(select a i)"), term("(select b k)"), con("j"), con("i"),
        c.second_index == nullptr ? nullptr : con(c.second_index), &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(clause(lits), c.clause);
  }
}

}  // namespace
