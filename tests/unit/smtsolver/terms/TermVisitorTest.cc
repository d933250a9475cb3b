/*
 * Runs TermVisitor and the TermManager queries on small terms and compares the exact call traces,
 * free-variable sets and texts they give. The fixture owns the one TermManager through which a
 * test builds its terms. In the traversal tests a Recorder is the visitor's callback: it logs pre
 * and post calls, and its answer to a pre call steers the walk. Marks of visited terms can be kept
 * in a vector the test passes in, and the second argument of visit decides whether they are
 * cleared at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace {

using brox::DataType;
using brox::Symbol;
using brox::Term_;
using brox::TermManager;
using brox::TermVisitor;
using brox::VisitResult;

struct Recorder {
  std::vector<std::string> calls;
  VisitResult pre_answer = brox::PROCEED;
  const Term_* throw_at = nullptr;
  // The throw comes before the logging, so the failing call leaves no entry. pre_answer affects
  // pre calls alone; a post call answers PROCEED.
  VisitResult visit(const Term_* t, bool pre) {
    if (t == throw_at) throw std::runtime_error("stop");
    calls.push_back(std::string(pre ? "pre " : "post ") + t->get_symbol()->get_name());
    return pre ? pre_answer : brox::PROCEED;
  }
};

struct TermVisitorTest : ::testing::Test {
  TermManager tm;
  // Members are initialized in declaration order, so tm must stay first and u must come before the
  // constants and f.
  const DataType* u = tm.get_simple_type("U", false);
  const Term_* a = tm.make_constant(tm.make_symbol("a", u));
  const Term_* b = tm.make_constant(tm.make_symbol("b", u));
  const Symbol* f = tm.make_symbol("f", tm.get_function_type({u, u}, u));
  const Term_* app(const Term_* x, const Term_* y) {
    return tm.make_uninterpreted_function(f, {x, y});
  }

  std::set<std::string> names(const brox::hsh::HashSet<const Symbol*>& s) {
    std::set<std::string> out;
    for (const Symbol* v : s) out.insert(v->get_name());
    return out;
  }
  // A term missing from the map also gives the empty set, so a test for absence has to ask the map
  // itself.
  std::set<std::string> free_of(const brox::FreeVariableVisitorCallback::Map& m, const Term_* t) {
    auto it = m.find(t);
    return it == m.end() ? std::set<std::string>{} : names(it->second);
  }
};

TEST_F(TermVisitorTest, OrderAndSharing) {
  Recorder rec;
  TermVisitor<Recorder> v(rec, true);
  v.visit(app(a, b), true);
  // Arguments are walked last to first, b before a, and post f waits for both.
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"pre f", "pre b", "post b", "pre a", "post a", "post f"}));
  rec.calls.clear();
  // The previous call cleared its marks, so a is walked again, but once for its two occurrences.
  v.visit(app(a, a), true);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"pre f", "pre a", "post a", "post f"}));

  rec.calls.clear();
  TermVisitor<Recorder> every(rec, false);
  every.visit(app(a, a), true);
  // Without sharing, a is walked per occurrence: 2 calls for f plus 2 * 2 for a.
  EXPECT_EQ(rec.calls.size(), 6u);
}

TEST_F(TermVisitorTest, MarksPersistUntilCleared) {
  Recorder rec;
  std::vector<bool> marks;
  TermVisitor<Recorder> v(rec, true, &marks);
  const Term_* fab = app(a, b);
  v.visit(fab, false);
  rec.calls.clear();
  v.visit(app(fab, a), false);
  // fab and a are still marked from the first call, so just the new outer f is reported.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"pre f", "post f"}));
  rec.calls.clear();
  v.visit(fab, true);
  // fab is already marked and gives no call, yet passing true still clears what the earlier calls
  // left.
  EXPECT_TRUE(rec.calls.empty());
  // Two bits per term id: id n needs at least 2 * n + 2 entries. Clearing resets the bits and
  // keeps the length.
  EXPECT_GE(marks.size(), 2 * app(fab, a)->get_id() + 2);
  for (bool bit : marks) EXPECT_FALSE(bit);
}

TEST_F(TermVisitorTest, StopAndExceptionsClearTheirMarks) {
  Recorder rec;
  rec.pre_answer = brox::STOP;
  std::vector<bool> marks;
  TermVisitor<Recorder> v(rec, true, &marks);
  v.visit(app(a, b), true);
  // STOP at pre f ends the whole walk, without the arguments and without post f.
  EXPECT_EQ(rec.calls.size(), 1u);
  for (bool bit : marks) EXPECT_FALSE(bit);

  Recorder thrower;
  thrower.throw_at = a;
  TermVisitor<Recorder> w(thrower, true, &marks);
  // f and b are walked before a throws, so marks are set by then; left behind, they would make a
  // later walk over the shared vector pass over those terms.
  EXPECT_THROW(w.visit(app(a, b), true), std::runtime_error);
  for (bool bit : marks) EXPECT_FALSE(bit);

  rec.pre_answer = brox::SKIP;
  rec.calls.clear();
  TermVisitor<Recorder> s(rec, true);
  s.visit(app(a, b), true);
  // Unlike STOP, SKIP leaves out the arguments but keeps the post call.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"pre f", "post f"}));
}

TEST_F(TermVisitorTest, DeepTermsNeedNoRecursion) {
  const Symbol* g = tm.make_symbol("g", tm.get_function_type({u}, u));
  const Term_* t = a;
  for (int i = 0; i < 200000; ++i) t = tm.make_uninterpreted_function(g, {t});
  Recorder rec;
  TermVisitor<Recorder> v(rec, true);
  v.visit(t, true);
  // 200000 applications of g and the constant a, two calls each.
  EXPECT_EQ(rec.calls.size(), 400002u);
}

TEST_F(TermVisitorTest, FreeVariables) {
  const Term_* x = tm.make_named_variable("x", tm.int_type);
  const Term_* y = tm.make_named_variable("y", tm.int_type);
  EXPECT_TRUE(
      tm.get_free_variable_set_map(tm.make_leq(tm.make_number(1), tm.make_number(2))).empty());

  const Term_* pxy = tm.make_leq(x, y);
  const Term_* q = tm.make_forall(x, pxy);
  auto m = tm.get_free_variable_set_map(q);
  // One entry each for x, y, x <= y and q; the quantifier removes x from its own set, not from
  // those below it.
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(free_of(m, x), (std::set<std::string>{"'x"}));
  EXPECT_EQ(free_of(m, y), (std::set<std::string>{"'y"}));
  EXPECT_EQ(free_of(m, pxy), (std::set<std::string>{"'x", "'y"}));
  EXPECT_EQ(free_of(m, q), (std::set<std::string>{"'y"}));

  const Term_* closed = tm.make_exists(x, tm.make_leq(x, x));
  // A term without free variables has no entry at all, rather than an empty one.
  EXPECT_FALSE(tm.get_free_variable_set_map(closed).contains(closed));

  // x bound on one side, free on the other.
  const Term_* mixed = tm.make_and(closed, tm.make_leq(x, tm.make_number(0)));
  auto mm = tm.get_free_variable_map(mixed);
  ASSERT_TRUE(mm.contains(mixed));
  EXPECT_EQ(mm.find(mixed)->second, (std::vector<const Symbol*>{x->get_symbol()}));
  EXPECT_FALSE(mm.contains(closed));
}

TEST_F(TermVisitorTest, LiteralTextsAndLookupById) {
  const Term_* x = tm.make_constant(tm.make_symbol("x", tm.int_type));
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  const Term_* atom = tm.make_leq(x, tm.make_number(3));
  EXPECT_EQ(tm.to_shallow_str_literal(x), "x");
  EXPECT_EQ(tm.to_shallow_str_literal(tm.make_not(atom)), "(`not` (`<=_int` x 3))");
  EXPECT_EQ(tm.to_shallow_str_literal(tm.make_and(p, atom)), "(`and` _ _)");
  const Term_* ite = tm.make_term_ite(p, x, tm.make_number(1));
  EXPECT_EQ(tm.to_shallow_str_literal(tm.make_leq(ite, x)),
            "(`<=_int` (`ite_int`<" + std::to_string(ite->get_id()) + "> _ _ _) x)");

  const Symbol* g = tm.make_symbol("g", tm.get_function_type({tm.int_type}, tm.int_type));
  const Term_* deep = x;
  for (int i = 0; i < 12; ++i) deep = tm.make_uninterpreted_function(g, {deep});
  // Eleven of the twelve applications are printed, ten by the loop and one as "(g _)"; the twelfth
  // is cut to "_".
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "(g ";
  expected += "(g _)";
  for (int i = 0; i < 10; ++i) expected += ")";
  EXPECT_EQ(tm.to_shallow_str_literal(deep), expected);

  EXPECT_EQ(tm.debug_get_term(atom->get_id()), atom);
  EXPECT_EQ(tm.debug_get_term(1000000), nullptr);
}

}  // namespace
