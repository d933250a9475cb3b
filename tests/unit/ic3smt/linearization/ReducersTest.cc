// The core reducers of the linearization refinement: what they keep is a
// subsequence of their input, in input order, that still makes the query
// unsatisfiable (checked again in a fresh solver), it holds what is needed,
// and a query that is not unsatisfiable is refused with the engine's error.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/linearization/AssignmentReducer.h"
#include "ic3smt/linearization/AxiomsReducer.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class LinReducers : public ::testing::Test {
 protected:
  LinReducers() : solver(config, false), tm(solver.get_term_manager()) {
    x = var("x");
    xn = var("x'");
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.set_init(tm->true_term);
    ts.set_trans(tm->true_term);
    ts.add_property(tm->true_term, Property::INVARIANT);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    unroller = std::make_unique<Unroller>(mm.get());
    logger.out = &log;
    logger.verbosity = 4;
    logger.enable_section("IC3");
  }

  const Term_* var(const std::string& name) {
    return tm->make_constant(tm->make_symbol(name, tm->rat_type));
  }
  const Term_* num(int n) { return tm->make_number(n); }
  const Term_* at(const Term_* t, int k) { return unroller->at_time(t, k); }

  // F with the given formulas is unsatisfiable, in a solver of its own.
  bool unsat_with(const Term_* f, const TermList& more) {
    brox::Environment env(om.quendleopts(OptionsManager::SOLVER).config, tm, false);
    env.assert_formula(f);
    for (const Term_* m : more) env.assert_formula(m);
    return env.check() == 0;
  }
  static bool is_subsequence(const TermList& part, const TermList& whole) {
    auto it = whole.begin();
    for (const Term_* t : part) {
      it = std::find(it, whole.end(), t);
      if (it == whole.end()) return false;
      ++it;
    }
    return true;
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  Logger logger;
  std::ostringstream log;
  OptionsManager om;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<Unroller> unroller;
  const Term_ *x, *xn;
};

TEST_F(LinReducers, AxiomsKeptSufficeInInputOrder) {
  // x starts at 0 and reaches 10 by step 2: only x' <= x + 1, instantiated
  // at both steps, rules that out.
  const Term_* path =
      tm->make_and(tm->make_equal(at(x, 0), num(0)), tm->make_leq(num(10), at(x, 2)));
  const Term_* step = tm->make_leq(xn, tm->make_plus(x, num(1)));
  const TermList init{tm->make_leq(x, num(100))};
  const TermList trans{tm->make_leq(x, num(1000)), step, tm->make_leq(num(-5), xn)};
  AxiomsReducer reduce(&logger, &om, tm, unroller.get());
  TermList kept_init, kept_trans;
  reduce(path, 1, init, trans, kept_init, kept_trans);
  EXPECT_TRUE(is_subsequence(kept_init, init));
  EXPECT_TRUE(is_subsequence(kept_trans, trans));
  EXPECT_NE(std::find(kept_trans.begin(), kept_trans.end(), step), kept_trans.end());
  TermList instances;
  for (const Term_* a : kept_init) instances.push_back(at(a, 0));
  for (const Term_* a : kept_trans) instances.insert(instances.end(), {at(a, 0), at(a, 1)});
  EXPECT_TRUE(unsat_with(path, instances));
  std::ostringstream expected;
  expected << "Linearization Refiner: Reduced axioms init|trans from 1|3 to " << kept_init.size()
           << "|" << kept_trans.size() << "\n";
  EXPECT_EQ(log.str(), expected.str());

  // At k = 0 the one step is not enough to reach 10 from 0 twice over.
  const Term_* one_step =
      tm->make_and(tm->make_equal(at(x, 0), num(0)), tm->make_leq(num(10), at(x, 1)));
  TermList k0_init, k0_trans;
  reduce(one_step, 0, {}, {step}, k0_init, k0_trans);
  EXPECT_EQ(k0_trans, TermList{step});

  // Not enough lemmas: refused, outputs untouched.
  TermList none_init, none_trans{step};
  try {
    reduce(path, 1, init, {tm->make_leq(x, num(1000))}, none_init, none_trans);
    ADD_FAILURE() << "a satisfiable query was reduced";
  } catch (const Prover::error& e) {
    EXPECT_EQ(e.code(), -1);
    EXPECT_STREQ(e.what(), "Linearization refinement failure: Axiom Reducer failed ");
  }
  EXPECT_TRUE(none_init.empty());
  EXPECT_EQ(none_trans, TermList{step});
}

TEST_F(LinReducers, AssignmentKeptStillImpliesTheFormula) {
  const Term_* b = tm->make_constant(tm->make_symbol("b", tm->bool_type));
  const Term_* f = tm->make_leq(x, num(3));
  const TermList assignment{b, tm->make_leq(x, num(1)), tm->make_leq(num(-4), x)};
  AssignmentReducer reduce(&logger, &om, tm);
  TermList kept;
  reduce(f, assignment, kept);
  EXPECT_TRUE(is_subsequence(kept, assignment));
  TermList with_negation = kept;
  EXPECT_TRUE(unsat_with(tm->make_not(f), with_negation));
  EXPECT_NE(std::find(kept.begin(), kept.end(), assignment[1]), kept.end());

  TermList empty;
  reduce(tm->true_term, {}, empty);
  EXPECT_TRUE(empty.empty());
  try {
    reduce(f, {tm->make_leq(x, num(5))}, empty);
    ADD_FAILURE() << "a weaker assignment was accepted";
  } catch (const Prover::error& e) {
    EXPECT_EQ(e.code(), -1);
    EXPECT_STREQ(e.what(), "Linearization refinement: Assignment Reducer failed ");
  }
  EXPECT_TRUE(empty.empty());
  EXPECT_NE(log.str().find("Linearization Refiner: Reduced boolean assignments from 3 to "),
            std::string::npos);
}

}  // namespace
}  // namespace brox::ic3
