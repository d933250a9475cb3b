// The model store: values of open classes, evaluation under the model and
// the replay of eliminated terms.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::ModelStore;
using brox::Term_;

struct ModelStoreTest : SolverFixture {
  ModelStoreTest() {
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun f (U) U) (declare-fun x () Int) (declare-fun y () Int)"
        "(declare-fun z () Int) (declare-fun p () Bool) (declare-fun g (U) Bool)");
  }
  brox::Configuration config;
  brox::TheoryManager theory{&config.theory, &tm, nullptr};
};

// Gives a, b, c (of an uninterpreted sort) and x, y, z (Int) distinct
// values in turn; the abstract names start at `first`.
void expect_distinct_values(ModelStoreTest& t, int first) {
  ModelStore store(&t.tm, nullptr, nullptr, nullptr, &t.theory, nullptr, nullptr);
  store.test_init_aux_structures();
  brox::euf::Solver* e = store.get_engine();
  int32_t m = 0;
  int32_t k = 0;
  for (const char* n : {"a", "b", "c"}) {
    e->tell_atom(t.con(n));
    m = store.set_abstract_model_value(t.con(n), m, true);
  }
  for (const char* n : {"x", "y", "z"}) {
    e->tell_atom(t.con(n));
    k = store.set_abstract_model_value(t.con(n), k, true);
  }
  const char* names[] = {"a", "b", "c"};
  const char* ints[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    const std::string at = "@" + std::to_string(first + i);
    EXPECT_EQ(store.get_normalized(t.con(names[i]), false), t.con(at.c_str())) << names[i];
    EXPECT_EQ(store.get_normalized(t.con(ints[i]), false), t.tm.make_number(i)) << ints[i];
  }
  // An open term's value is one constant per sort.
  const Term_* open = store.get_abstract_model_value(t.term("(f a)"));
  EXPECT_EQ(store.get_abstract_model_value(t.con("b")), open);
  EXPECT_EQ(store.get_abstract_model_value(t.con("p")), t.tm.true_term);
  EXPECT_EQ(store.get_abstract_model_value(t.con("x")), t.tm.make_number(0));
}

TEST_F(ModelStoreTest, OpenClassesGetDistinctValuesOfTheirSort) {
  expect_distinct_values(*this, 0);
}

TEST_F(ModelStoreTest, AbstractNamesUsedByAnotherSortAreSkipped) {
  read("(declare-fun @0 () Int)");
  expect_distinct_values(*this, 1);
}

TEST_F(ModelStoreTest, EvaluationFollowsTheClassesAndRejectsContradictions) {
  ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
  store.test_init_aux_structures();
  store.add_model_constraint(term("(= (f a) b)"), true);
  store.add_model_constraint(term("(= a c)"), true);
  store.set_abstract_model_value(con("b"), 0, true);
  // f(c) is f(a) through a = c, and f(a) is b.
  EXPECT_EQ(store.get_normalized(term("(f c)"), false), con("@0"));
  // An unconstrained application of a predicate is true once its class is
  // given a value.
  const Term_* ga = store.get_normalized(term("(g a)"), false);
  store.set_abstract_model_value(ga, 0, true);
  EXPECT_EQ(store.get_normalized(term("(g c)"), false), tm.true_term);

  int32_t k = 0;
  for (const char* n : {"x", "y"}) {
    store.get_normalized(con(n), false);
    k = store.set_abstract_model_value(con(n), k, true);
  }
  EXPECT_TRUE(store.unmergeable_terms(con("x"), con("y")));
  EXPECT_FALSE(store.unmergeable_terms(con("x"), tm.make_number(0)));
  EXPECT_TRUE(store.get_engine()->check());  // the probe left nothing behind
  EXPECT_THROW(store.add_model_constraint(term("(= x y)"), true), ModelStore::error);
}

// fp.min and fp.max of two zeros under the model take the zero the
// configuration names, and a floating-point value of the model is a numeral
// of its format (both read the format table, which a lookup by the whole
// sort missed).
TEST_F(ModelStoreTest, MinAndMaxOfZerosFollowTheConfiguredMode) {
  const Term_* pos = tm.make_fp_bits_number(brox::QNumber(0), 5, 10);
  const Term_* neg = tm.make_fp_bits_number(brox::QNumber(1 << 15), 5, 10);
  struct Case {
    int mode;
    const Term_* min_pn;  // fp.min(+0, -0)
    const Term_* min_np;  // fp.min(-0, +0)
    const Term_* max_pn;
    const Term_* max_np;
  };
  const Case cases[] = {
      {0, neg, neg, pos, pos},
      {1, pos, pos, pos, pos},
      {2, pos, neg, pos, neg},
      {3, neg, pos, neg, pos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    config.theory.fp.minmax_zero_mode = c.mode;
    ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
    store.test_init_aux_structures();
    EXPECT_EQ(store.get_normalized(tm.make_fp_min(pos, neg), false), c.min_pn);
    EXPECT_EQ(store.get_normalized(tm.make_fp_min(neg, pos), false), c.min_np);
    EXPECT_EQ(store.get_normalized(tm.make_fp_max(pos, neg), false), c.max_pn);
    EXPECT_EQ(store.get_normalized(tm.make_fp_max(neg, pos), false), c.max_np);
  }
  ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
  EXPECT_EQ(store.make_number(brox::QNumber(1 << 15), neg->get_type()), neg);
}

// Array values written in different ways name one array exactly when they
// agree at every index, so that function tables see equal arguments.
TEST_F(ModelStoreTest, EqualArrayValuesHaveOneCanonicalForm) {
  read("(declare-fun m () (Array Int Int))");
  tm.simplify_enabled = false;
  const std::string c = "((as const (Array Int Int)) 0)";
  const std::string n = "((as const (Array Int (Array Int Int))) " + c + ")";
  struct Case {
    std::string x, y;
    bool equal;
  };
  const Case cases[] = {
      {"(store (store " + c + " 1 5) 2 6)", "(store (store " + c + " 2 6) 1 5)", true},
      {"(store " + c + " 3 0)", c, true},
      {"(store (store (store " + c + " 1 5) 2 6) 1 7)", "(store (store " + c + " 2 6) 1 7)", true},
      {"(store (store " + c + " 1 5) 1 0)", c, true},
      {"(store " + n + " 4 (store (store " + c + " 1 5) 2 6))",
       "(store " + n + " 4 (store (store " + c + " 2 6) 1 5))", true},
      {"(store " + n + " 4 (store " + c + " 1 0))", n, true},
      {"(store " + c + " 1 5)", "(store " + c + " 1 6)", false},
      {"(store " + c + " 1 5)", "(store " + c + " 2 5)", false},
      {"(store " + c + " 1 5)", "((as const (Array Int Int)) 5)", false},
  };
  for (const Case& k : cases) {
    const Term_* x = brox::canonical_array_value(&tm, term(k.x));
    const Term_* y = brox::canonical_array_value(&tm, term(k.y));
    EXPECT_EQ(x == y, k.equal) << k.x << " / " << k.y << ": " << text(x) << " / " << text(y);
    EXPECT_EQ(brox::canonical_array_value(&tm, x), x) << k.x;
  }
  // A write over an array that is not a value is left alone.
  const Term_* open = term("(store (store m 2 6) 1 5)");
  EXPECT_EQ(brox::canonical_array_value(&tm, open), open);
}

// Evaluated bottom-up, each write of a chain lands on the array value the
// writes below it gave: writes in any order, overwrites and writes of the
// constant's element give the one canonical form.
TEST_F(ModelStoreTest, WriteChainsInAnyOrderEvaluateToOneForm) {
  read("(declare-fun m () (Array Int Int))");
  tm.simplify_enabled = false;
  const std::string c = "((as const (Array Int Int)) 0)";
  auto chain = [&c](std::initializer_list<std::pair<int, int>> cells) {
    std::string t = c;
    for (auto [i, v] : cells) {
      t = "(store " + t + " " + std::to_string(i) + " " + std::to_string(v) + ")";
    }
    return t;
  };
  struct Case {
    std::string chain;
    int array;  // chains of one number denote one array
  };
  const Case cases[] = {
      {chain({{1, 5}, {2, 6}, {3, 7}, {4, 8}}), 0},
      {chain({{4, 8}, {3, 7}, {2, 6}, {1, 5}}), 0},
      {chain({{3, 7}, {1, 5}, {4, 8}, {2, 6}}), 0},
      {chain({{2, 9}, {4, 8}, {1, 5}, {3, 7}, {2, 6}}), 0},
      {chain({{4, 8}, {5, 1}, {3, 7}, {2, 6}, {5, 0}, {1, 5}}), 0},
      {chain({{6, 0}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}), 0},
      {chain({{1, 5}, {2, 6}, {3, 7}}), 1},
      {chain({{3, 7}, {2, 6}, {4, 8}, {1, 5}, {4, 0}}), 1},
      {chain({{4, 8}, {2, 6}, {3, 7}, {1, 5}, {2, 5}}), 2},
  };
  std::vector<const Term_*> parsed;
  for (const Case& k : cases) parsed.push_back(term(k.chain));
  std::vector<const Term_*> forms;
  tm.simplify_enabled = true;
  for (const Term_* t : parsed) {
    // A store of its own: a class would name an equal chain met earlier.
    ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
    store.test_init_aux_structures();
    forms.push_back(store.get_normalized(t, false));
  }
  tm.simplify_enabled = false;
  for (size_t i = 0; i < forms.size(); ++i) {
    // The form is the one an array value made canonical on its own has, in
    // the store's order, and turns into the printed one.
    EXPECT_EQ(forms[i],
              brox::canonical_array_value(&tm, parsed[i], nullptr, brox::ArrayOrder::store))
        << cases[i].chain << ": " << text(forms[i]);
    EXPECT_EQ(brox::canonical_array_value(&tm, forms[i]),
              brox::canonical_array_value(&tm, parsed[i]))
        << cases[i].chain;
    for (size_t j = 0; j < i; ++j) {
      EXPECT_EQ(forms[i] == forms[j], cases[i].array == cases[j].array)
          << cases[i].chain << " / " << cases[j].chain;
    }
  }
  // Three cells and a constant: three writes, whatever the order of writing.
  int writes = 0;
  for (const Term_* t = forms[6]; tm.is_array_write(t->get_symbol()); t = t->get_child(0)) {
    ++writes;
  }
  EXPECT_EQ(writes, 3);
  // Indices met in order of creation: the longer chain's value is one write
  // over the shorter one's, not a chain rebuilt under a new outermost write.
  EXPECT_EQ(forms[0]->get_child(0), forms[6]) << text(forms[0]) << " / " << text(forms[6]);
}

// Over a finite index sort writes may hide the constant array: every chain
// of writes over 1-bit and 2-bit indices up to a length is read at
// every index, and chains of one function must have one form, in both
// orders and as the store evaluates them write by write, and chains of
// different functions different forms.
TEST_F(ModelStoreTest, ArraysOverFiniteIndicesHaveOneFormPerFunction) {
  tm.simplify_enabled = false;
  struct Sort {
    const char* index;
    std::vector<const Term_*> values;
    size_t max_writes;
    size_t evaluated_writes;  // chains evaluated through a store
  };
  Sort sorts[] = {
      {"(_ BitVec 1)", {tm.make_bv_number(0, 1), tm.make_bv_number(1, 1)}, 4, 3},
      {"(_ BitVec 2)",
       {tm.make_bv_number(0, 2), tm.make_bv_number(1, 2), tm.make_bv_number(2, 2),
        tm.make_bv_number(3, 2)},
       3,
       2},
  };
  const Term_* elements[] = {tm.make_bv_number(0, 2), tm.make_bv_number(1, 2),
                             tm.make_bv_number(2, 2)};
  for (const Sort& sort : sorts) {
    SCOPED_TRACE(sort.index);
    const std::string array = std::string("(Array ") + sort.index + " (_ BitVec 2))";
    const brox::DataType* type = term("((as const " + array + ") #b00)")->get_type();
    struct Chain {
      const Term_* term;
      std::vector<const Term_*> function;  // the element at each index value
      size_t writes;
    };
    std::vector<Chain> chains;
    for (const Term_* e : elements) {
      chains.push_back(
          {tm.make_array_const(type, e), std::vector<const Term_*>(sort.values.size(), e), 0});
    }
    for (size_t k = 0; k < chains.size(); ++k) {
      if (chains[k].writes == sort.max_writes) continue;
      for (size_t i = 0; i < sort.values.size(); ++i) {
        for (const Term_* e : elements) {
          Chain next{tm.make_array_write(chains[k].term, sort.values[i], e), chains[k].function,
                     chains[k].writes + 1};
          next.function[i] = e;
          chains.push_back(std::move(next));
        }
      }
    }
    for (brox::ArrayOrder order : {brox::ArrayOrder::printed, brox::ArrayOrder::store}) {
      std::map<std::vector<const Term_*>, const Term_*> form_of;
      std::map<const Term_*, std::vector<const Term_*>> function_of;
      for (const Chain& c : chains) {
        const Term_* form = brox::canonical_array_value(&tm, c.term, nullptr, order);
        ASSERT_EQ(brox::canonical_array_value(&tm, form, nullptr, order), form) << text(c.term);
        const auto [f, fresh] = form_of.insert({c.function, form});
        ASSERT_EQ(f->second, form)
            << text(c.term) << ": " << text(form) << " / " << text(f->second);
        const auto [g, new_form] = function_of.insert({form, c.function});
        ASSERT_EQ(g->second, c.function) << text(c.term) << ": " << text(form);
      }
    }
    tm.simplify_enabled = true;
    for (const Chain& c : chains) {
      if (c.writes > sort.evaluated_writes) continue;
      ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
      store.test_init_aux_structures();
      ASSERT_EQ(store.get_normalized(c.term, false),
                brox::canonical_array_value(&tm, c.term, nullptr, brox::ArrayOrder::store))
          << text(c.term);
    }
    tm.simplify_enabled = false;
  }
}

TEST_F(ModelStoreTest, FreeConstantsTakeTheirSortsDefault) {
  ModelStore store(&tm, nullptr, nullptr, nullptr, &theory, nullptr, nullptr);
  store.test_init_aux_structures();
  EXPECT_EQ(store.assign_free_constants(con("p"), nullptr), tm.false_term);
  EXPECT_EQ(store.assign_free_constants(con("x"), nullptr), tm.make_number(0));
}

// x was eliminated by top-level propagation in favour of (f a).
struct Elimination : brox::RewriteStep {
  Elimination(const Term_* s, const Term_* d) : s(s), d(d) {}
  void undo() override {}
  const Term_* src() const override { return s; }
  const Term_* dst() const override { return d; }
  RewriteStep* new_copy() const override { return new Elimination(s, d); }
  bool is_adhoc() const override { return false; }
  const Term_* s;
  const Term_* d;
};

TEST_F(ModelStoreTest, AnEliminatedConstantTakesItsReplacementsValue) {
  read("(declare-fun u () U)");
  brox::DpllSolver dpll(&config.dpll, &tm);
  brox::TheoryManager mgr(&config.theory, &tm, &dpll);
  // The search runs without the theory: the test tells the atoms itself.
  // The search saw (= (f a) b) true and p false.
  for (auto [text, positive] : {std::pair{"(= (f a) b)", true}, std::pair{"p", false}}) {
    int32_t v;
    const Term_* atom = term(text);
    if (dpll.make_proxy(atom, v)) mgr.tell_atom(atom, v);
    dpll.set_problem_var(v, true);
    brox::DpllSolver::LitVec unit{2 * v + (positive ? 0 : 1)};
    dpll.add_clause_inplace(unit, false, true);
  }
  ASSERT_TRUE(dpll.solve());
  mgr.build_model();
  brox::RewriteStack rewrites;
  rewrites.push_rewrite(Elimination(con("u"), term("(f a)")));
  ModelStore store(&tm, &rewrites, nullptr, &dpll, &mgr, nullptr, nullptr);
  store.add_formula(term("(= (f a) b)"));
  // Choice: a query before compute computes first.
  const Term_* vu = store.get_value(con("u"));
  EXPECT_EQ(store.get_state(), 2);
  EXPECT_EQ(vu, store.get_value(con("b")));
  EXPECT_EQ(vu, store.get_value(term("(f a)")));
  EXPECT_EQ(vu, con("@0"));
  EXPECT_EQ(store.get_value(con("p")), tm.false_term);
  EXPECT_TRUE(store.debug_check());
  // The unconstrained a gets the next abstract value.
  EXPECT_EQ(store.get_value(con("a")), con("@1"));
}

TEST_F(ModelStoreTest, ABooleanOnlyStoreAnswersTheSearchsAtoms) {
  brox::DpllSolver dpll(&config.dpll, &tm);
  int32_t v;
  dpll.make_proxy(con("p"), v);
  dpll.set_problem_var(v, true);
  brox::DpllSolver::LitVec unit{2 * v};
  dpll.add_clause_inplace(unit, false, true);
  ASSERT_TRUE(dpll.solve());
  ModelStore store(&tm, nullptr, nullptr, &dpll, nullptr, nullptr, nullptr);
  store.compute();
  EXPECT_EQ(store.get_value(con("p")), tm.true_term);
  EXPECT_EQ(store.get_value(con("a")), con("a"));  // not the search's: itself
}

}  // namespace
