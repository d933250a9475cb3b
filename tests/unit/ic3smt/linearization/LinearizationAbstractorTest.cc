// The transcendental abstraction and the composed linearization: argument
// variables, the cos and tan rewrites, pi as an unchanging bounded state
// variable, the shifted sine twins, the way back by `conc`, the statistics
// lines, and the refusal of terms neither abstraction handles. The pi
// bounds and shift invariants must hold for the real sine and pi.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/linearization/LinearizationAbstractor.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/ic3smt/linearization/TermEval.h"

namespace brox::ic3 {
namespace {

// Fixture that runs the abstractor on a small model over two real variables, x and y. Term tests
// compare pointers, so an expected term must be built through the same `tm` and in the same shape
// as the result. `load` has to run before `fsin`, `pi` or anything else that reads `lin`, which is
// null until then.
class LinAbs : public ::testing::Test {
 protected:
  LinAbs() : solver(config, false), tm(solver.get_term_manager()) {
    x = var("x");
    xn = var("x'");
    y = var("y");
    yn = var("y'");
  }

  const Term_* var(const std::string& name) {
    return tm->make_constant(tm->make_symbol(name, tm->rat_type));
  }
  const Term_* num(const QNumber& q) { return tm->make_number(q); }
  const Term_* eq(const Term_* a, const Term_* b) { return tm->make_equal(a, b); }
  const Term_* leq(const Term_* a, const Term_* b) { return tm->make_leq(a, b); }
  std::string name(const Term_* t) { return t->get_symbol()->get_name(); }
  const Term_* app(const Symbol* f, const Term_* a) { return tm->make_term(f, {a}); }

  // Loads the model and builds its linearization for its only property.
  void load(const Term_* init, const Term_* trans, const Term_* prop) {
    // Both pairs are registered whatever the formulas mention, so y is a state variable even in a
    // model that uses only x.
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.add_state_var(y, yn);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, Property::INVARIANT);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    lin = std::make_unique<LinearizationAbstractor>(&logger, mm.get(), &om);
    lin->init(prop);
  }
  const Symbol* fsin() { return lin->get_nta().get_fsin_symbol(); }
  const Term_* pi() { return tm->make_constant(lin->get_nta().get_pi_symbol()); }

  bool has_conjunct(const Term_* f, const Term_* c) { return test::has_conjunct(tm, f, c); }

  // Declaration order matters: `solver` is built from `config` and `tm` is taken from `solver`.
  // Destruction runs backwards, so `lin` goes before the model manager, options and logger it was
  // given pointers to.
  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  Logger logger;
  OptionsManager om;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<LinearizationAbstractor> lin;
  const Term_ *x, *xn, *y, *yn;
};

TEST_F(LinAbs, TranscendentalTermsAndArgumentVariables) {
  load(eq(x, num(0)), eq(xn, tm->make_sin(x)), leq(tm->make_exp(x), num(3)));
  NtaAbstractor& nta = lin->get_nta();
  EXPECT_EQ(nta.abstract(tm->make_sin(x)), app(fsin(), x));
  // A sine inside a sine gets a variable as its argument, while the nested logarithm below keeps
  // its inner application in place.
  const Term_* ss = nta.abstract(tm->make_sin(tm->make_sin(x)));
  ASSERT_EQ(ss->get_symbol(), fsin());
  EXPECT_EQ(name(ss->get_child(0)), "tran_fun_arg");
  const Symbol* flog = nta.get_flog_symbol();
  EXPECT_EQ(nta.abstract(tm->make_log(tm->make_log(x))), app(flog, app(flog, x)));
  // The product pi * x is also replaced by a variable; with "tran_fun_arg" already taken above,
  // this one carries the suffix _0.
  const Term_* ep = nta.abstract(tm->make_exp(tm->make_times(tm->make_pi(), x)));
  EXPECT_EQ(ep->get_symbol(), nta.get_fexp_symbol());
  EXPECT_EQ(name(ep->get_child(0)), "tran_fun_arg_0");
  EXPECT_EQ(nta.abstract(tm->make_pi()), pi());
  // cos(x) = sin(x + pi/2).
  const Term_* cos = app(mm->get_cos_symbol(), x);
  const Term_* axiom = nta.get_rewrite_axioms(leq(cos, num(1)));
  EXPECT_EQ(axiom,
            tm->make_and(
                tm->true_term,
                eq(cos, app(fsin(), tm->make_plus(x, tm->make_times(pi(), num(QNumber(1, 2))))))));
  EXPECT_EQ(nta.conc(app(fsin(), x)), tm->make_sin(x));
  const Term_* mixed = tm->make_term(lin->get_nra().get_fmul_symbol(), {app(fsin(), x), y});
  // `nta.conc` leaves a term headed by the product symbol as it is, even with a sine inside.
  // `lin->conc` restores the product but keeps the abstract sine under it.
  EXPECT_EQ(nta.conc(mixed), mixed);
  EXPECT_EQ(lin->conc(mixed), tm->make_times(app(fsin(), x), y));
}

TEST_F(LinAbs, SineGetsPiAndAShiftedTwin) {
  load(eq(x, tm->make_sin(y)), eq(xn, x), leq(x, num(1)));
  const TransitionSystem* a = lin->get_abstract_ts();
  const Term_* p = pi();
  const Term_* pn = tm->make_constant(tm->make_symbol(".{next}.{pi}", tm->rat_type));
  bool pi_state = false;
  const Term_* shift = nullptr;
  for (const auto& [c, n] : a->statevars) {
    // Current and next must match in the same pair; finding pi alone would not show that it has
    // the expected next-state variable.
    pi_state = pi_state || (c == p && n == pn);
    if (name(c) == ".sin_shift_v_0") shift = c;
  }
  EXPECT_TRUE(pi_state);
  ASSERT_NE(shift, nullptr);
  EXPECT_TRUE(has_conjunct(a->trans, eq(p, pn)));
  // 355/113 is about 3.1415929, just above pi, so the negated <= makes it a strict upper bound.
  EXPECT_TRUE(has_conjunct(a->init, tm->make_not(leq(num(QNumber(355, 113)), p))));
  const auto& shifts = lin->get_nta().get_sin_shift_map();
  // The map goes from the abstract sine of the original argument to the sine of its shifted
  // variable.
  const auto it = shifts.find(app(fsin(), y));
  ASSERT_NE(it, shifts.end());
  EXPECT_EQ(it->second, app(fsin(), shift));
  // The initial formula holds for the real sine and pi, with the twin's
  // argument y moved into [-pi, pi).
  test::TermEval e(tm);
  for (double vy : {-7.0, -1.0, 0.5, 3.0, 10.0}) {
    // k counts the full turns to remove. For y = 10, (10 + pi) / (2 pi) is about 2.09, so k = 2
    // and the twin's argument is 10 - 4 pi, about -2.57. For y = -7, floor gives k = -1 and the
    // argument is about -0.72.
    const double k = std::floor((vy + std::numbers::pi) / (2 * std::numbers::pi));
    e.values[y] = vy;
    // The loaded initial formula is x = sin(y), so x must take this value for it to hold.
    e.values[x] = std::sin(vy);
    e.values[p] = std::numbers::pi;
    e.values[shift] = vy - 2 * k * std::numbers::pi;
    // sin of the moved argument equals sin(y) only up to rounding.
    e.functions[fsin()] = [&](const std::vector<double>& v) {
      // The lambda holds `vy` by reference, which lives for one pass of the loop, so it is
      // installed anew in each pass.
      return v[0] == e.values[shift] ? std::sin(vy) : std::sin(v[0]);
    };
    EXPECT_TRUE(e.holds(a->init)) << vy;
  }
}

TEST_F(LinAbs, LinearModelAndStatistics) {
  load(eq(x, num(0)), eq(xn, tm->make_plus(x, num(1))), leq(num(0), x));
  const TransitionSystem* a = lin->get_abstract_ts();
  // With nothing to linearize, the initial formula is the very same term, and the state variables
  // are just x and y, with no pi or shift variable added.
  EXPECT_EQ(a->init, mm->init());
  EXPECT_EQ(a->statevars.size(), 2u);
  // After a linear model is loaded, even a product passed in later comes back unchanged.
  EXPECT_EQ(lin->abstract(tm->make_times(x, y)), tm->make_times(x, y));
  std::ostringstream out;
  logger.out = &out;
  logger.verbosity = 3;
  logger.enable_section("IC3");
  lin->print_ts_stats();
  EXPECT_EQ(out.str(),
            "non-linear multiplications (init|trans|prop) = 0|0|0\n"
            "exponentials (init|trans|prop) = 0|0|0\n"
            "sin (init|trans|prop) = 0|0|0\n");
}

TEST_F(LinAbs, ProductsInsideSinesAndCounts) {
  const Term_* sxy = tm->make_sin(tm->make_times(x, y));
  load(eq(x, tm->make_times(y, y)), eq(xn, tm->make_plus(sxy, tm->make_times(x, y))),
       leq(tm->make_exp(x), num(3)));
  const Term_* image = lin->abstract(sxy);
  const Symbol* fmul = lin->get_nra().get_fmul_symbol();
  ASSERT_EQ(image->get_symbol(), fsin());
  // The product becomes an application of the abstract multiplication directly under the sine,
  // with no argument variable in between.
  EXPECT_EQ(image->get_child(0)->get_symbol(), fmul);
  // Only y * y occurs in the initial formula; the x * y of the transition is not counted here.
  EXPECT_EQ(lin->get_fmuls(lin->get_abstract_ts()->init).size(), 1u);
  std::ostringstream out;
  logger.out = &out;
  logger.verbosity = 3;
  logger.enable_section("IC3");
  lin->print_ts_stats();
  // The one exponential is in the property, hence 0|0|1. The other statistics lines are not
  // checked.
  EXPECT_NE(out.str().find("exponentials (init|trans|prop) = 0|0|1\n"), std::string::npos)
      << out.str();
}

TEST_F(LinAbs, UnhandledTermsAreRefused) {
  const Symbol* f = tm->make_symbol("f", tm->get_function_type({tm->rat_type}, tm->rat_type));
  try {
    // The error is raised while `load` builds the abstraction, so no separate call is needed. The
    // product in the initial formula keeps this model from being linear apart from f.
    load(eq(x, tm->make_times(y, y)), eq(xn, tm->make_term(f, {x})), leq(x, num(1)));
    ADD_FAILURE() << "an uninterpreted real function was linearized";
  } catch (const Prover::error& e) {
    EXPECT_EQ(e.code(), -1);
    EXPECT_STREQ(e.what(), "Linearization abstraction failure: unsupported term (f x)");
  }
}

}  // namespace
}  // namespace brox::ic3
