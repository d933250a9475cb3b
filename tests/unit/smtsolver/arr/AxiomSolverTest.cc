// The axiom-instantiation array engine: its counted registry of array terms,
// write, read-over-write and extensionality lemmas over an EUF congruence
// solver, and lemma retraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/arr/Solver.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "unit/smtsolver/arr/arr_fixture.h"

namespace {

using brox::Term_;
using brox::TheoryLit;

struct AxiomSolverTest : ArrFixture {
  // Tells the atom to both solvers and asserts it with the polarity.
  const Term_* assert_atom(const std::string& text, bool positive = true) {
    const Term_* atom = term(text);
    tell(atom);
    euf.push_constraint(atom, positive);
    return atom;
  }
  void tell(const Term_* atom) {
    euf.tell_atom(atom);
    solver.tell_atom(atom);
  }
  // Every queued lemma, drained.
  std::vector<std::vector<std::string>> drain() {
    std::vector<std::vector<std::string>> out;
    std::vector<TheoryLit> lits;
    while (solver.has_lemmas()) {
      solver.get_lemma(lits);
      out.push_back(clause(lits));
    }
    return out;
  }
  brox::euf::Solver euf{&tm};
  brox::arr::Solver solver{&config.theory.arr, &tm, &euf};
};

TEST_F(AxiomSolverTest, RegistryCountsTellsAndDropsConstBaseWithLastWrite) {
  const Term_* atom = term("(= b (store (store ((as const (Array Int Int)) 0) i x) j y))");
  const Term_* cst = term("((as const (Array Int Int)) 0)");
  const Term_* w1 = term("(store ((as const (Array Int Int)) 0) i x)");
  const Term_* w2 = term("(store (store ((as const (Array Int Int)) 0) i x) j y)");
  solver.tell_atom(atom);
  solver.tell_atom(atom);
  EXPECT_EQ(solver.get_const_base().find(w1)->second, cst);
  EXPECT_EQ(solver.get_const_base().find(w2)->second, cst);
  EXPECT_EQ(solver.get_array_terms().find(w2)->second, 2u);
  solver.retract_atom(atom);
  EXPECT_EQ(solver.get_const_base().size(), 3u);
  EXPECT_EQ(solver.get_array_terms().find(w2)->second, 1u);
  solver.retract_atom(atom);
  EXPECT_TRUE(solver.get_const_base().empty());
  EXPECT_TRUE(solver.get_array_terms().empty());
}

TEST_F(AxiomSolverTest, FunctionArgumentArraysKeepTheLastPosition) {
  const Term_* app = term("(f a a)");
  solver.tell_atom(term("(= (f a a) x)"));
  EXPECT_EQ(solver.get_fun_arg_arrays().find(con("a"))->second.find(app)->second, 1);
}

TEST_F(AxiomSolverTest, WriteLemmaQueuedAtTellAndAgainAfterRetraction) {
  tell(term("(= (select (store a i x) j) y)"));
  const std::vector<std::string> write = {"(= (select (store a i x) i) x)"};
  std::vector<TheoryLit> lits{TheoryLit(con("x"))};
  ASSERT_TRUE(solver.has_lemmas());
  const brox::TheorySolver::LemmaInfo info = solver.get_lemma(lits);
  EXPECT_EQ(clause(lits), write);
  EXPECT_FALSE(solver.has_lemmas());
  solver.set_ready(true);
  solver.check(false);
  // Still instantiated: the reads of one class are left to congruence.
  for (const auto& l : drain()) EXPECT_NE(l, write);
  solver.retract_lemma(static_cast<const Term_*>(info.handle));
  solver.check(false);
  EXPECT_EQ(drain(), std::vector<std::vector<std::string>>{write});
}

TEST_F(AxiomSolverTest, ReadOverWriteLemmaExplainsPathUnlessIndicesMeet) {
  for (bool meet : {false, true}) {
    SCOPED_TRACE(meet);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    std::vector<const Term_*> atoms = {term("(= a (store b k v))"), term("(= i j)"),
                                       term("(= (select a i) x)"), term("(= (select b j) y)")};
    if (meet) atoms.push_back(term("(= k i)"));
    for (const Term_* at : atoms) {
      cc.tell_atom(at);
      s.tell_atom(at);
      cc.push_constraint(at, true);
    }
    std::vector<TheoryLit> lits;
    while (s.has_lemmas()) s.get_lemma(lits);
    s.set_ready(true);
    s.check(false);
    std::vector<std::vector<std::string>> lemmas;
    while (s.has_lemmas()) {
      s.get_lemma(lits);
      lemmas.push_back(clause(lits));
    }
    const std::vector<std::string> row = {"!(= a (store b k v))", "!(= i j)",
                                          "(= (select b j) (select a i))", "(= j k)"};
    // Each of the two reads meets the other: a lemma from each side.
    const std::vector<std::string> other = {"!(= a (store b k v))", "!(= i j)",
                                            "(= (select a i) (select b j))", "(= i k)"};
    if (meet) {
      EXPECT_TRUE(lemmas.empty()) << ::testing::PrintToString(lemmas);
    } else {
      EXPECT_EQ(lemmas, (std::vector<std::vector<std::string>>{row, other}));
    }
  }
}

TEST_F(AxiomSolverTest, DisequalArraysGetOneExtensionalityLemma) {
  // Without a model computer, arrays of an infinite index sort in different
  // bowtie classes are never paired: they can always differ.
  const Term_* eq = assert_atom("(= a b)", false);
  solver.set_ready(true);
  solver.check(false);
  EXPECT_TRUE(drain().empty());
  solver.set_model_computer(&mc);
  solver.set_ready(true);
  solver.check(false);
  const std::string k = ".idx" + std::to_string(eq->get_id());
  const std::vector<std::vector<std::string>> ext = {
      {"!(= (select a " + k + ") (select b " + k + "))", "(= a b)"}};
  EXPECT_EQ(drain(), ext);
  solver.check(false);
  EXPECT_TRUE(drain().empty());
}

TEST_F(AxiomSolverTest, LocalReadOverWriteLemmasUseTheGroupsOfTheClassifier) {
  // a = store(b, k, v), i = j, a[i] = x, b[j] = y: the lemma relating the two
  // reads when every term shares a group, the reads' equal neighbours in
  // their place when only those share one, none when no pair does.
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> groups;
    std::vector<std::vector<std::string>> lemmas;
  };
  const std::vector<std::string> reasons = {"!(= a (store b k v))", "!(= i j)"};
  auto with = [&](std::vector<std::string> lits) {
    lits.insert(lits.end(), reasons.begin(), reasons.end());
    std::sort(lits.begin(), lits.end());
    return lits;
  };
  const Case cases[] = {
      {"one group",
       {{"a", "b", "i", "j", "k", "v", "x", "y"}},
       {with({"(= (select b j) (select a i))", "(= j k)"}),
        with({"(= (select a i) (select b j))", "(= i k)"})}},
      {"reads apart, their values shared",
       {{"a", "i", "x", "y"}, {"b", "j", "k", "v", "x", "y"}},
       // i and k share no group: j stands for i, explained once more.
       {with({"(= (select b j) x)", "!(= (select a i) x)", "(= j k)"}),
        with({"(= (select a i) y)", "!(= (select b j) y)", "(= j k)", "!(= i j)"})}},
      {"nothing shared", {{"a", "i", "x"}, {"b", "j", "k", "v", "y"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    brox::DpllSolver dpll(&config.dpll, &tm);
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    for (const auto& names : c.groups) {
      atoms.groups.emplace_back();
      for (const char* n : names) atoms.groups.back().symbols[tm.signature->get_symbol(n)] = 1;
    }
    s.set_classifier(&atoms);
    s.set_only_local_lemmas(true);
    for (const char* text :
         {"(= a (store b k v))", "(= i j)", "(= (select a i) x)", "(= (select b j) y)"}) {
      const Term_* at = term(text);
      cc.tell_atom(at);
      s.tell_atom(at);
      cc.push_constraint(at, true);
    }
    std::vector<TheoryLit> lits;
    while (s.has_lemmas()) s.get_lemma(lits);
    s.set_ready(true);
    s.check(false);
    std::vector<std::vector<std::string>> lemmas;
    while (s.has_lemmas()) {
      EXPECT_EQ(s.get_lemma(lits).flags, 9);
      lemmas.push_back(clause(lits));
    }
    EXPECT_EQ(lemmas, c.lemmas);
  }
}

}  // namespace
