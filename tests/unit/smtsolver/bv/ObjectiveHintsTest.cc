// Both bit-vector engines hint an optimization objective to the solver that
// decides its bits: phases set to the objective's value, and with its switch
// the bits branched on first, most significant first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/opt/BvOptSearch.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DpllSolver;
using brox::QNumber;
using brox::Term_;
using brox::bv::WordClausifierInterface;

// An engine with the solver its hints go to and the clausifier of its bits.
struct Engine {
  brox::TheorySolver* solver;
  DpllSolver* dpll;
  WordClausifierInterface* clausifier;
};

struct ObjectiveHints : ::testing::TestWithParam<bool> {
  const Term_* var(const char* name, uint64_t width) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(width)));
  }
  Engine engine() {
    if (GetParam()) {
      if (lazy == nullptr) {
        lazy = std::make_unique<brox::bv::lazy::LazyBVSolverInterface>(&config.theory.bv, &tm);
      }
      return {lazy.get(), lazy->get_inner_solver(), lazy->get_clausifier()};
    }
    if (eager == nullptr) {
      eager =
          std::make_unique<brox::bv::eager::EagerBVSolverInterface>(&config.theory.bv, &tm, &dpll);
    }
    return {eager.get(), &dpll, eager->get_clausifier()};
  }
  // The variables of t's bits, most significant first.
  std::vector<int32_t> bit_vars(const Term_* t) {
    Engine e = engine();
    e.solver->notify_interface_term(t);
    brox::bv::Word bits;
    EXPECT_TRUE(e.clausifier->get_bits(t, bits));
    std::vector<int32_t> vars;
    for (size_t i = bits.size(); i-- > 0;) vars.push_back(bits[i].var());
    return vars;
  }
  static brox::opt::BvOptSearch search(const Term_* t, uint64_t width, QNumber value) {
    return brox::opt::BvOptSearch(
        nullptr, std::make_unique<brox::opt::BvObjective>(brox::opt::maximize, t, t, nullptr, false,
                                                          width, QNumber(-1), QNumber(0), value));
  }

  brox::TermManager tm;
  brox::Configuration config;
  DpllSolver dpll{&config.dpll, &tm};
  std::unique_ptr<brox::bv::eager::EagerBVSolverInterface> eager;
  std::unique_ptr<brox::bv::lazy::LazyBVSolverInterface> lazy;
};

// The best values of 4-bit objectives (unsigned maximum, signed maximum,
// signed minimum, unsigned minimum) and of 70-bit ones, one held as a big
// number and one as a machine integer.
TEST_P(ObjectiveHints, PhasesTakeTheObjectivesBits) {
  struct Case {
    uint64_t width;
    QNumber value;
    std::string bits;  // most significant first
  };
  const QNumber all_ones_70 = QNumber(mpz_class(1) << 70, mpz_class(1)) - 1;
  const std::vector<Case> cases = {
      {4, 15, "1111"},
      {4, 7, "0111"},
      {4, 8, "1000"},
      {4, 0, "0000"},
      {70, all_ones_70, std::string(70, '1')},
      {70, 5, std::string(67, '0') + "101"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const Term_* x = var(("x" + std::to_string(n++)).c_str(), c.width);
    const std::vector<int32_t> vars = bit_vars(x);
    ASSERT_EQ(vars.size(), c.width);
    brox::opt::BvOptSearch s = search(x, c.width, c.value);
    Engine e = engine();
    EXPECT_TRUE(e.solver->optimization_set(&s));
    EXPECT_TRUE(e.solver->optimization_unset());
    // Read after the unset: the hints stay.
    for (size_t i = 0; i < vars.size(); ++i) {
      const bool one = c.bits[i] == '1';
      EXPECT_EQ(e.dpll->preferred_phase_of(vars[i]), one ? brox::l_True : brox::l_False)
          << c.value.to_str() << " bit " << vars.size() - 1 - i;
      // The saved phase: 0 the positive literal, 1 the negative one.
      EXPECT_EQ(e.dpll->polarity_of(vars[i]), one ? 0 : 1);
    }
    EXPECT_TRUE(e.dpll->preferred_for_branching().empty());
  }
}

TEST_P(ObjectiveHints, BranchingPreferenceOnlyWithItsSwitch) {
  const Term_* x = var("x", 4);
  const std::vector<int32_t> vars = bit_vars(x);
  brox::opt::BvOptSearch s = search(x, 4, 15);
  config.theory.bv.opt_set_phase = false;
  config.theory.bv.opt_prefer_branching = true;
  Engine e = engine();
  EXPECT_TRUE(e.solver->optimization_set(&s));
  EXPECT_EQ(e.dpll->preferred_for_branching(), vars);
  for (const int32_t v : vars) EXPECT_EQ(e.dpll->preferred_phase_of(v), brox::l_Undef);
  // The first decision is the most significant bit.
  EXPECT_EQ(brox::dpll::lit_var(e.dpll->pick_branch_lit()), vars[0]);
}

// Nothing to hint: no search, a search over another domain, both switches
// off, an objective term without bits.
TEST_P(ObjectiveHints, OtherSearchesChangeNothing) {
  const Term_* x = var("x", 4);
  const std::vector<int32_t> vars = bit_vars(x);
  Engine e = engine();
  auto phases = [&] {
    std::vector<int> out;
    for (const int32_t v : vars) {
      out.push_back(e.dpll->preferred_phase_of(v));
      out.push_back(e.dpll->polarity_of(v));
    }
    return out;
  };
  const std::vector<int> before = phases();
  const Term_* n = tm.make_constant(tm.make_symbol("n", tm.int_type));
  brox::opt::LaOptSearch other(
      nullptr, std::make_unique<brox::opt::LaObjective>(brox::opt::maximize, n, n, nullptr));
  EXPECT_TRUE(e.solver->optimization_set(nullptr));
  EXPECT_TRUE(e.solver->optimization_set(&other));
  brox::opt::BvOptSearch unblasted = search(var("y", 4), 4, 15);
  EXPECT_TRUE(e.solver->optimization_set(&unblasted));
  brox::opt::BvOptSearch s = search(x, 4, 15);
  config.theory.bv.opt_set_phase = false;
  EXPECT_TRUE(e.solver->optimization_set(&s));
  EXPECT_EQ(phases(), before);
  EXPECT_TRUE(e.dpll->preferred_for_branching().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ObjectiveHints, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Lazy" : "Eager";
                         });

}  // namespace
