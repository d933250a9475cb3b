// Array values built from congruence classes, collected reads and the other
// theories' values, and the evaluator of terms under a partial model.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "smtsolver/arr/ModelBuilder.h"
#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/euf/Solver.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::Term_;

// Values by term; the default of every array sort is the constant array of 9.
struct FakeComputer : brox::arr::ModelComputer {
  explicit FakeComputer(brox::TermManager* tm) : tm(tm) {}
  bool compute() override { return true; }
  const Term_* operator()(const Term_* t) override {
    auto it = values.find(t);
    if (it != values.end()) return it->second;
    return tm->number_values.contains(t->get_symbol()) ? t : nullptr;
  }
  void notify(const Term_*) override {}
  int32_t get_hint(const Term_*) override { return -1; }
  const Term_* get_base_array_value(const brox::DataType* sort) override {
    return tm->make_array_const(sort, tm->make_number(9));
  }
  brox::TermManager* tm;
  std::map<const Term_*, const Term_*> values;
};

struct ModelBuilderTest : SolverFixture {
  ModelBuilderTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-fun a () (Array Int Int)) (declare-fun b () (Array Int Int))"
        "(declare-fun i () Int) (declare-fun j () Int) (declare-fun x () Int)");
  }
  // Tells the atom and asserts it.
  void assert_eq(const std::string& text) {
    const Term_* atom = term(text);
    euf.tell_atom(atom);
    euf.push_constraint(atom, true);
  }
  const Term_* num(int n) { return tm.make_number(n); }
  brox::euf::Solver euf{&tm};
  FakeComputer mc{&tm};
};

TEST_F(ModelBuilderTest, ValueIsWritesOverTheClassBaseWithoutDefaultValues) {
  assert_eq("(= a ((as const (Array Int Int)) 0))");
  const Term_* r1 = term("(select a i)");
  const Term_* r2 = term("(select a j)");
  mc.values = {{con("i"), num(1)}, {con("j"), num(2)}, {r1, num(5)}, {r2, num(0)}};
  brox::arr::ModelBuilder mb(&tm, &mc, &euf);
  mb.add_read(r1, con("a"));
  mb.add_read(r2, con("a"));
  mb.build_model();
  EXPECT_EQ(text(mb.get_value(con("a"))), "(store ((as const (Array Int Int)) 0) 1 5)");
  // A non-array term and an array the model does not know have no value.
  EXPECT_EQ(mb.get_value(con("i")), nullptr);
  EXPECT_EQ(mb.get_value(con("b")), nullptr);
}

TEST_F(ModelBuilderTest, BaseComesFromWriteChainOrDefaultAndSameIndexWritesOnce) {
  assert_eq("(= a (store (store ((as const (Array Int Int)) 3) i x) j x))");
  const Term_* ra = term("(select a i)");
  const Term_* rb1 = term("(select b i)");
  const Term_* rb2 = term("(select b j)");
  mc.values = {{con("i"), num(1)}, {con("j"), num(1)}, {ra, num(4)}, {rb1, num(7)}, {rb2, num(8)}};
  brox::arr::ModelBuilder mb(&tm, &mc, &euf);
  mb.add_read(ra, con("a"));
  mb.add_read(rb1, con("b"));
  mb.add_read(rb2, con("b"));
  mb.build_model();
  EXPECT_EQ(text(mb.get_value(con("a"))), "(store ((as const (Array Int Int)) 3) 1 4)");
  // b sits only in the reads: a class of its own over the default, and the
  // two reads at index value 1 give a single write.
  const std::string vb = text(mb.get_value(con("b")));
  EXPECT_EQ(vb.find("(store ((as const (Array Int Int)) 9) 1 "), 0u) << vb;
  EXPECT_EQ(vb.find("store", 2), std::string::npos) << vb;
}

// An array of arrays equal to a constant array over one of its own reads:
// that read's class, where a user array is, has its own array value, and the
// constant array must carry that value, not the read left unevaluated.
TEST_F(ModelBuilderTest, ConstantArrayOverArrayElementTakesTheElementClassValue) {
  read("(declare-fun m () (Array Int (Array Int Int)))");
  assert_eq("(= m ((as const (Array Int (Array Int Int))) (select m i)))");
  assert_eq("(= a (select m i))");
  const Term_* r = term("(select a j)");
  mc.values = {{con("i"), num(0)}, {con("j"), num(1)}, {r, num(5)}};
  brox::arr::ModelBuilder mb(&tm, &mc, &euf);
  mb.add_read(r, con("a"));
  mb.add_read(term("(select m i)"), con("m"));
  mb.build_model();
  const std::string inner = "(store ((as const (Array Int Int)) 9) 1 5)";
  EXPECT_EQ(text(mb.get_value(con("a"))), inner);
  EXPECT_EQ(text(mb.get_value(term("(select m i)"))), inner);
  EXPECT_EQ(text(mb.get_value(con("m"))), "((as const (Array Int (Array Int Int))) " + inner + ")");
}

TEST_F(ModelBuilderTest, EvaluatorFoldsValuesAndKeepsUnknownIte) {
  const Term_* t = term("(+ (select a i) (ite (= i j) 1 2))");
  const Term_* r = term("(select a i)");
  mc.values = {{r, num(6)}};
  brox::arr::ModelEvaluator::Cache cache;
  brox::arr::ModelEvaluator ev(&tm, cache, mc);
  brox::TermVisitor<brox::arr::ModelEvaluator> walker(ev, true);
  walker.visit(t, true);
  EXPECT_EQ(text(cache[t]), "(+ 6 (ite (= i j) 1 2))");
}

}  // namespace
