#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "error_text.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DataType;
using brox::Symbol;
using brox::Term_;
using brox::TermList;
using brox::TermManager;
using Map = brox::hsh::HashMap<const Term_*, const Term_*>;

// Counts the rebuilds that reach the creation entry, and can fail one symbol.
class CountingManager : public TermManager {
 public:
  const Term_* make_term(const Symbol* symbol, const TermList& args) override {
    ++built;
    if (symbol == fail_on) throw error("refused");
    return TermManager::make_term(symbol, args);
  }
  int built = 0;
  const Symbol* fail_on = nullptr;
};

bool all_clear(const std::vector<bool>& marks) {
  return std::none_of(marks.begin(), marks.end(), [](bool b) { return b; });
}

struct SubstitutionTest : ::testing::Test {
  CountingManager tm;
  const DataType* u = tm.get_simple_type("U", false);
  const Symbol* f_sym = tm.make_symbol("f", tm.get_function_type({u, u}, u));
  const Symbol* g_sym = tm.make_symbol("g", tm.get_function_type({u}, u));
  const Term_* x = con("x", u);
  const Term_* y = con("y", u);
  const Term_* a = con("a", u);
  const Term_* b = con("b", u);

  const Term_* con(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  const Term_* f(const Term_* p, const Term_* q) {
    return tm.make_uninterpreted_function(f_sym, {p, q});
  }
  const Term_* g(const Term_* p) { return tm.make_uninterpreted_function(g_sym, {p}); }
};

TEST_F(SubstitutionTest, ListForm) {
  const Term_* gx = g(x);
  struct Case {
    const char* what;
    const Term_* term;
    TermList from, to;
    const Term_* expected;
  };
  const Case cases[] = {
      {"outermost key wins", f(gx, y), {gx, x}, {a, b}, f(a, y)},
      {"simultaneous swap", f(x, y), {x, y}, {y, x}, f(y, x)},
      {"root is a key", f(gx, x), {f(gx, x), x}, {a, b}, a},
      {"empty lists", f(gx, x), {}, {}, f(gx, x)},
      {"no key occurs", f(gx, x), {a}, {b}, f(gx, x)},
      {"last partner of a repeated key", g(x), {x, x}, {a, b}, g(b)},
      {"shared subterm", f(gx, gx), {x}, {y}, f(g(y), g(y))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tm.substitute(c.term, c.from, c.to), c.expected) << c.what;
    EXPECT_TRUE(all_clear(tm.subst_bits)) << c.what;
  }
}

TEST_F(SubstitutionTest, ListErrors) {
  const std::string incompatible = "Incompatible arguments to substitute";
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.substitute(x, {x}, {}); }), incompatible);
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.substitute(x, {}, {y}); }), incompatible);
  Map caller;
  std::vector<bool> marks;
  EXPECT_EQ(error_of([&] { tm.substitute(x, {x, y}, {a}, caller, marks); }), incompatible);
  EXPECT_TRUE(caller.empty());

  const Term_* i = con("i", tm.int_type);
  const Term_* r = con("r", tm.rat_type);
  const Term_* one = tm.make_number(1);
  const Term_* eq = tm.make_equal(i, one);
  const std::string types = "substitution between terms of incompatible types";
  EXPECT_EQ(error_of<TermManager::error>([&] { tm.substitute(eq, {i}, {r}); }), types);
  // An Int term may stand for a Real one.
  // The rebuilt term keeps its symbol: the equality stays the rational one.
  const Term_* req = tm.make_equal(r, one);
  const Term_* ieq = tm.substitute(req, {r}, {i});
  EXPECT_EQ(ieq->get_symbol(), tm.rat_equal_symbol);
  EXPECT_EQ(ieq->get_child(0), i);

  // The pairs before the offending one are already in the caller's map.
  EXPECT_EQ(error_of([&] { tm.substitute(eq, {x, i}, {y, r}, caller, marks); }), types);
  EXPECT_EQ(caller.size(), 1u);
  EXPECT_EQ(caller.find(x)->second, y);

  // With type checking off neither the pair nor the rebuilt term is checked,
  // and the switch stays off afterwards.
  tm.typecheck_enabled = false;
  const Term_* rebuilt = tm.substitute(eq, {i}, {r});
  EXPECT_EQ(rebuilt->get_symbol(), eq->get_symbol());
  EXPECT_EQ(rebuilt->get_child(0), r);
  EXPECT_FALSE(tm.typecheck_enabled);
}

TEST_F(SubstitutionTest, MapFormMemoisesEveryVisitedSubterm) {
  Map subst;
  std::vector<bool> marks;
  subst[x] = a;
  const Term_* gx = g(x);
  const Term_* t = f(gx, gx);
  tm.built = 0;
  EXPECT_EQ(tm.substitute(t, subst, marks, true), f(g(a), g(a)));
  tm.built = 0;
  // The call rebuilt g(x), f(..) and nothing else: the key x is not rebuilt.
  subst.clear();
  subst[x] = a;
  tm.substitute(t, subst, marks, true);
  EXPECT_EQ(tm.built, 2);
  EXPECT_EQ(subst.size(), 3u);
  EXPECT_EQ(subst.find(gx)->second, g(a));
  EXPECT_EQ(subst.find(t)->second, f(g(a), g(a)));
  EXPECT_TRUE(all_clear(marks));

  // A second call on the same map reuses the images it holds: only y and
  // the new root are rebuilt.
  const Term_* t2 = f(gx, y);
  const Term_* expected = f(g(a), y);
  tm.built = 0;
  EXPECT_EQ(tm.substitute(t2, subst, marks, true), expected);
  EXPECT_EQ(tm.built, 2);

  // A bad pair is found before anything changes.
  const Term_* i = con("i", tm.int_type);
  Map bad;
  bad[i] = con("r", tm.rat_type);
  EXPECT_EQ(error_of([&] { tm.substitute(f(x, x), bad, marks, true); }),
            "substitution between terms of incompatible types");
  EXPECT_EQ(bad.size(), 1u);
  EXPECT_TRUE(tm.typecheck_enabled);
}

TEST_F(SubstitutionTest, SharedDagIsRebuiltOncePerNode) {
  // 2^40 paths, 41 distinct nodes.
  const Term_* t = x;
  for (int i = 0; i < 40; ++i) t = f(t, t);
  tm.built = 0;
  const Term_* image = tm.substitute(t, {x}, {y});
  EXPECT_EQ(tm.built, 40);
  const Term_* expected = y;
  for (int i = 0; i < 40; ++i) expected = f(expected, expected);
  EXPECT_EQ(image, expected);
}

TEST_F(SubstitutionTest, FailedRebuildLeavesMarksClearAndSwitchRestored) {
  const Term_* t = f(g(g(x)), g(y));
  Map subst;
  subst[x] = a;
  std::vector<bool> marks;
  tm.fail_on = f_sym;
  EXPECT_EQ(error_of([&] { tm.substitute(t, subst, marks, false); }), "refused");
  EXPECT_TRUE(all_clear(marks));
  EXPECT_TRUE(tm.typecheck_enabled);
  // The images made before the failure stay in the map.
  EXPECT_EQ(subst.find(g(g(x)))->second, g(g(a)));
  tm.fail_on = nullptr;
  EXPECT_EQ(tm.substitute(t, subst, marks, false), f(g(g(a)), g(y)));
}

TEST_F(SubstitutionTest, BindersGetNoSpecialTreatment) {
  const Term_* v = tm.make_named_variable("v", u);
  const Term_* w = tm.make_named_variable("w", u);
  const Term_* body = tm.make_equal(v, x);
  const Term_* q = tm.make_forall(v, body);
  // A free constant under a binder is replaced like anywhere else.
  EXPECT_EQ(tm.substitute(q, {x}, {a}), tm.make_forall(v, tm.make_equal(v, a)));
  // The bound variable itself is replaced in the binder and the body alike,
  // and nothing is renamed: mapping x to the bound v captures it.
  EXPECT_EQ(tm.substitute(q, {v}, {w}), tm.make_forall(w, tm.make_equal(w, x)));
  EXPECT_EQ(tm.substitute(q, {x}, {v}), tm.make_forall(v, tm.make_equal(v, v)));
}

TEST_F(SubstitutionTest, DeepTermNeedsNoRecursion) {
  const int depth = 100000;
  const Term_* t = x;
  for (int i = 0; i < depth; ++i) t = g(t);
  const Term_* image = tm.substitute(t, {x}, {y});
  const Term_* expected = y;
  for (int i = 0; i < depth; ++i) expected = g(expected);
  EXPECT_EQ(image, expected);
  EXPECT_TRUE(all_clear(tm.subst_bits));
}

TEST_F(SubstitutionTest, ExistentialClosure) {
  const Term_* i = con("i", tm.int_type);
  const Term_* j = con("j", tm.int_type);
  const Term_* phi = tm.make_and(tm.make_leq(i, j), tm.make_equal(x, y));
  EXPECT_EQ(tm.existentially_quantify(phi, {}), phi);

  const Term_* closed = tm.existentially_quantify(phi, {i, x});
  ASSERT_TRUE(tm.is_exists(closed->get_symbol()));
  const Term_* vi = closed->get_child(0);
  EXPECT_STREQ(vi->get_symbol()->get_name(), "'i");
  EXPECT_EQ(vi->get_type(), tm.int_type);
  const Term_* inner = closed->get_child(1);
  ASSERT_TRUE(tm.is_exists(inner->get_symbol()));
  const Term_* vx = inner->get_child(0);
  EXPECT_STREQ(vx->get_symbol()->get_name(), "'x");
  EXPECT_EQ(vx->get_type(), u);
  EXPECT_EQ(inner->get_child(1), tm.make_and(tm.make_leq(vi, j), tm.make_equal(vx, y)));
  EXPECT_FALSE(tm.get_free_variable_set_map(closed).contains(closed));

  // The variable names are made unique.
  const Term_* again = tm.existentially_quantify(phi, {i});
  EXPECT_NE(again->get_child(0), vi);

  EXPECT_EQ(error_of([&] {
              tm.existentially_quantify(phi, {j, tm.make_number(5)});
            }),
            "Variable names can't start with a number");
}

}  // namespace
