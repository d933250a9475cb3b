// The non-linear abstraction: which products become ".{fmul_nra}"
// applications, the integer product variables and their definitions, the
// division axioms, the way back by `conc`, and the abstract system of a
// model with and without products. The abstract formulas, read with F as
// multiplication and each integer product variable as its product, must say
// what the concrete ones say.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/linearization/NraAbstractor.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/ic3smt/linearization/TermEval.h"

namespace brox::ic3 {
namespace {

class NraAbs : public ::testing::Test {
 protected:
  NraAbs() : solver(config, false), tm(solver.get_term_manager()) {
    x = var("x", tm->rat_type);
    xn = var("x'", tm->rat_type);
    y = var("y", tm->rat_type);
    yn = var("y'", tm->rat_type);
    i = var("i", tm->int_type);
    in = var("i'", tm->int_type);
    j = var("j", tm->int_type);
    jn = var("j'", tm->int_type);
  }

  const Term_* var(const std::string& name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* num(int n) { return tm->make_number(n); }
  const Term_* times(const Term_* a, const Term_* b) { return tm->make_times(a, b); }
  const Term_* eq(const Term_* a, const Term_* b) { return tm->make_equal(a, b); }
  const std::string name(const Term_* t) { return t->get_symbol()->get_name(); }

  void load(const Term_* init, const Term_* trans, const Term_* prop) {
    ts = std::make_unique<TransitionSystem>(tm);
    ts->add_state_var(x, xn);
    ts->add_state_var(y, yn);
    ts->add_state_var(i, in);
    ts->add_state_var(j, jn);
    ts->set_init(init);
    ts->set_trans(trans);
    ts->add_property(prop, Property::INVARIANT);
    ts->add_predicate(tm->make_leq(times(x, y), num(1)));
    mm = std::make_unique<ModelManager>(tm);
    mm->init(*ts);
    nra = std::make_unique<NraAbstractor>(&logger, &om, mm.get());
    nra->init(ts.get(), mm.get());
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  Logger logger;
  OptionsManager om;
  std::unique_ptr<TransitionSystem> ts;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<NraAbstractor> nra;
  const Term_ *x, *xn, *y, *yn, *i, *in, *j, *jn;
};

TEST_F(NraAbs, ProductsAndDivisions) {
  load(tm->true_term, tm->true_term, tm->true_term);
  const Symbol* F = nra->get_fmul_symbol();
  const Term_* three = num(3);
  EXPECT_EQ(nra->abstract(times(x, three)), times(x, three));
  EXPECT_EQ(nra->abstract(times(three, x)), times(three, x));
  const Term_* fxy = nra->abstract(times(x, y));
  EXPECT_EQ(fxy->get_symbol(), F);
  EXPECT_EQ(nra->abstract(times(y, x)), fxy);
  EXPECT_LT(fxy->get_child(0)->get_id(), fxy->get_child(1)->get_id());
  EXPECT_EQ(nra->abstract(times(x, x)), tm->make_term(F, {x, x}));
  const Term_* x2 = times(x, num(2));
  const Term_* nested = nra->abstract(times(x2, y));
  EXPECT_EQ(nested->get_symbol(), F);
  EXPECT_TRUE((nested->get_child(0) == x2 && nested->get_child(1) == y) ||
              (nested->get_child(0) == y && nested->get_child(1) == x2));
  EXPECT_EQ(nra->conc(fxy), times(x, y));

  const Term_* vij = nra->abstract(times(i, j));
  EXPECT_EQ(name(vij), ".{fmul_nia}_v_");
  EXPECT_EQ(name(nra->abstract(times(i, i))), ".{fmul_nia}_v__0");
  EXPECT_EQ(nra->abstract(times(j, i)), vij);

  const Term_* div = tm->make_divide(x, y);
  const Term_* fdiv = nra->abstract(div);
  EXPECT_EQ(fdiv, tm->make_term(nra->get_fdiv_symbol(), {x, y}));
  EXPECT_EQ(nra->conc(fdiv), fdiv);
  // y = 0 ∨ y·(x/y) = x, and y = 0 → x/y = f(x).
  const Term_* axioms = nra->get_div_axioms(div);
  EXPECT_NE(axioms, tm->true_term);
  test::TermEval e(tm);
  e.values[x] = 3;
  e.values[y] = 4;
  e.values[div] = 0.75;
  e.functions[tm->make_symbol(".uf." + SymbolTag::to_str(SymbolTag::DIVIDE),
                              tm->get_function_type({tm->rat_type}, tm->rat_type))] =
      [](const std::vector<double>&) { return 0.0; };
  EXPECT_TRUE(e.holds(axioms));
  e.values[div] = 0.5;
  EXPECT_FALSE(e.holds(axioms));
  EXPECT_EQ(nra->get_div_axioms(times(x, y)), tm->true_term);

  EXPECT_TRUE(get_fterms(tm, tm->make_leq(x, y), F).empty());
  const Term_* twice = tm->make_plus(fxy, tm->make_term(F, {fxy, fxy}));
  EXPECT_EQ(get_fterms(tm, twice, F).size(), 2u);
  EXPECT_TRUE(contains_fun(tm, twice, F));
  EXPECT_TRUE(contains_var(tm, twice, x->get_symbol()));
  EXPECT_FALSE(contains_var(tm, twice, i->get_symbol()));
}

TEST_F(NraAbs, LinearModelIsCopied) {
  load(eq(x, num(0)), eq(xn, tm->make_plus(x, num(1))), tm->make_leq(num(0), x));
  const TransitionSystem* a = nra->get_abstract_ts();
  EXPECT_EQ(a->init, ts->init);
  EXPECT_EQ(a->trans, ts->trans);
  ASSERT_EQ(a->properties.size(), 1u);
  EXPECT_EQ(a->properties[0].formula, ts->properties[0].formula);
  EXPECT_EQ(a->predicates, ts->predicates);
  EXPECT_EQ(a->statevars.size(), 4u);
}

TEST_F(NraAbs, IntegerProductsBecomeDefinedVariables) {
  // i·j in init is a state variable defined now and in the next state; j·j
  // met only in trans is an input tied to its definition.
  load(eq(times(i, j), num(6)), eq(in, tm->make_plus(times(j, j), num(1))),
       tm->make_leq(times(x, y), num(5)));
  const TransitionSystem* a = nra->get_abstract_ts();
  ASSERT_EQ(a->statevars.size(), 5u);
  const auto [v, vn] = a->statevars[4];
  EXPECT_EQ(name(v), ".{fmul_nia}_v_");
  EXPECT_EQ(name(vn), ".{fmul_nia}_v_.next");
  const Term_* def = eq(v, tm->make_term(nra->get_fmul_symbol(), {i, j}));
  const Term_* next_def = eq(vn, tm->make_term(nra->get_fmul_symbol(), {in, jn}));
  test::TermEval e(tm);
  e.functions[nra->get_fmul_symbol()] = [](const std::vector<double>& a) { return a[0] * a[1]; };
  // The abstract system, with F read as multiplication and the variables as
  // their products, is the concrete one.
  for (double vi : {2.0, 3.0, -1.0}) {
    for (double vj : {3.0, 2.0, 0.0}) {
      for (double vin : {10.0, 5.0}) {
        e.values[i] = vi;
        e.values[j] = vj;
        e.values[in] = vin;
        e.values[jn] = vj;
        e.values[v] = vi * vj;
        e.values[vn] = vin * vj;
        EXPECT_EQ(e.holds(a->init), e.holds(ts->init)) << vi << " " << vj;
        EXPECT_TRUE(e.holds(def));
        EXPECT_TRUE(e.holds(next_def));
      }
    }
  }
  // The definitions are conjuncts of init and trans.
  const auto has_conjunct = [&](const Term_* f, const Term_* c) {
    return test::has_conjunct(tm, f, c);
  };
  EXPECT_TRUE(has_conjunct(a->init, def));
  EXPECT_TRUE(has_conjunct(a->trans, def));
  EXPECT_TRUE(has_conjunct(a->trans, next_def));
  ASSERT_EQ(a->properties.size(), 1u);
  EXPECT_EQ(a->properties[0].formula, nra->abstract(ts->properties[0].formula));
  // A second init rebuilds the system with variables defined in it.
  nra->init(ts.get(), mm.get());
  const TransitionSystem* b = nra->get_abstract_ts();
  ASSERT_EQ(b->statevars.size(), 5u);
  EXPECT_NE(b->statevars[4].first, v);
  EXPECT_TRUE(has_conjunct(
      b->init, eq(b->statevars[4].first, tm->make_term(nra->get_fmul_symbol(), {i, j}))));
}

}  // namespace
}  // namespace brox::ic3
