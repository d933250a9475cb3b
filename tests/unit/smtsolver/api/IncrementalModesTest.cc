// Random push/assert/pop/check sequences over small Boolean formulas, run by
// environments in engine and in shallow backtracking mode, some interrupted
// mid-check and some collected between calls; every answer is compared with
// enumeration of all assignments of the formulas in scope.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

constexpr int kIncrementalModesVars = 5;

// A formula both as a term and as a truth table over the kIncrementalModesVars variables.
struct IncrementalModesFormula {
  const Term_* term;
  uint32_t table;  // bit i: value under assignment i
};

uint32_t incremental_modes_var_table(int v) {
  uint32_t t = 0;
  for (int i = 0; i < (1 << kIncrementalModesVars); ++i) {
    if ((i >> v) & 1) t |= 1u << i;
  }
  return t;
}

IncrementalModesFormula random_formula(brox::TermManager* m, const std::vector<const Term_*>& vars,
                                       std::mt19937& rng, int depth) {
  if (depth == 0 || rng() % 3 == 0) {
    const int v = static_cast<int>(rng() % kIncrementalModesVars);
    IncrementalModesFormula f{vars[v], incremental_modes_var_table(v)};
    if (rng() % 2 != 0) f = {m->make_not(f.term), ~f.table};
    return f;
  }
  const IncrementalModesFormula a = random_formula(m, vars, rng, depth - 1);
  const IncrementalModesFormula b = random_formula(m, vars, rng, depth - 1);
  switch (rng() % 3) {
    case 0:
      return {m->make_and(a.term, b.term), a.table & b.table};
    case 1:
      return {m->make_or(a.term, b.term), a.table | b.table};
    default:
      return {m->make_iff(a.term, b.term), ~(a.table ^ b.table)};
  }
}

// Stops the check at its n-th poll, once.
class StopAt : public brox::TerminationTest {
 public:
  bool operator()() const override {
    if (armed && --countdown <= 0) {
      armed = false;
      throw terminated();
    }
    return false;
  }
  mutable bool armed = false;
  mutable int countdown = 0;
};

struct IncrementalModesMode {
  const char* name;
  bool shallow;
  bool interrupt;
  bool collect;
  int preprocessor = 0;  // "dpll.preprocessor.mode"
  bool ghosts = false;   // ghost filtering and model minimization
  bool models = false;   // every satisfying answer's model is evaluated
  unsigned seeds = 30;
  int cores = 0;  // "unsat_core_generation"; every unsat check's core is checked
};

void PrintTo(const IncrementalModesMode& mode, std::ostream* os) {
  *os << mode.name;
}

// Returns the number of checks that were interrupted.
int run_sequences(const IncrementalModesMode& mode, unsigned seed) {
  int interrupted = 0;
  std::mt19937 rng(seed);
  brox::Configuration cfg;
  cfg.shallow_incrementality = mode.shallow;
  cfg.dpll.preprocessor.mode = mode.preprocessor;
  cfg.dpll.ghost_filtering = mode.ghosts;
  cfg.dpll.minimize_model = mode.ghosts;
  cfg.model_generation = mode.models;
  if (mode.cores != 0) {
    cfg.unsat_core_generation = mode.cores;
    cfg.preprocessor.toplevel_propagation = false;
    cfg.proof_generation = mode.cores == 1;
  }
  brox::Environment env(cfg, true);
  StopAt stop;
  env.set_termination_test(&stop);
  brox::TermManager* m = env.get_term_manager();
  std::vector<const Term_*> vars;
  for (int i = 0; i < kIncrementalModesVars; ++i) {
    vars.push_back(m->make_constant(env.declare_function("v" + std::to_string(i), m->bool_type)));
  }
  // The model's assignment must lie in the truth table.
  auto model_in = [&](uint32_t table) {
    uint32_t index = 0;
    for (int v = 0; v < kIncrementalModesVars; ++v) {
      if (env.get_model_value(vars[v]) == m->true_term) index |= 1u << v;
    }
    return ((table >> index) & 1) != 0;
  };
  // The conjunction in scope per open point, outermost first, and the
  // formulas asserted in scope with their tables.
  std::vector<uint32_t> scopes = {~0u};
  std::vector<std::vector<IncrementalModesFormula>> asserted(1);
  // A core holds only formulas in scope and is unsatisfiable by itself.
  auto check_core = [&](int step) {
    uint32_t table = ~0u;
    for (const Term_* t : env.get_unsat_core()) {
      bool found = false;
      for (const auto& scope : asserted) {
        for (const IncrementalModesFormula& f : scope) {
          if (f.term != t) continue;
          found = true;
          table &= f.table;
        }
      }
      EXPECT_TRUE(found) << mode.name << " seed " << seed << " step " << step << ": "
                         << t->to_shallow_str() << " is not in scope";
    }
    EXPECT_EQ(table, 0u) << mode.name << " seed " << seed << " step " << step
                         << ": the core is satisfiable";
  };
  for (int step = 0; step < 120; ++step) {
    const unsigned op = rng() % 10;
    if (op < 4) {
      const IncrementalModesFormula f = random_formula(m, vars, rng, 3);
      env.assert_formula(f.term);
      scopes.back() &= f.table;
      asserted.back().push_back(f);
    } else if (op < 6) {
      env.push_backtrack_point();
      scopes.push_back(scopes.back());
      asserted.emplace_back();
    } else if (op < 8) {
      if (scopes.size() == 1) continue;
      env.pop_backtrack_point();
      scopes.pop_back();
      asserted.pop_back();
    } else if (op == 8 && rng() % 2 == 0) {
      // A check under one or two literal assumptions.
      std::vector<brox::TheoryLit> lits;
      uint32_t mask = scopes.back();
      for (unsigned k = 0; k < 1 + rng() % 2; ++k) {
        const int v = static_cast<int>(rng() % kIncrementalModesVars);
        const bool negative = rng() % 2 != 0;
        lits.emplace_back(vars[v], negative);
        mask &= negative ? ~incremental_modes_var_table(v) : incremental_modes_var_table(v);
      }
      EXPECT_EQ(env.check_with_assumptions(lits), mask != 0 ? 1 : 0)
          << mode.name << " seed " << seed << " step " << step << " (assumptions)";
      if (mode.models && mask != 0) {
        EXPECT_TRUE(model_in(mask)) << mode.name << " seed " << seed << " step " << step;
      }
    } else {
      if (mode.interrupt && rng() % 3 == 0) {
        stop.armed = true;
        stop.countdown = 1 + static_cast<int>(rng() % 4);
        try {
          env.check();
        } catch (const brox::TerminationTest::terminated&) {
          ++interrupted;
        }
        stop.armed = false;
      }
      if (mode.collect && rng() % 8 == 0) {
        // The variables are the test's own handles: they must be kept.
        brox::hsh::HashSet<const Term_*> keep;
        for (const Term_* v : vars) keep.insert(v);
        env.gc(keep);
      }
      const int expected = scopes.back() != 0 ? 1 : 0;
      EXPECT_EQ(env.check(), expected) << mode.name << " seed " << seed << " step " << step;
      if (mode.cores != 0 && expected == 0) check_core(step);
      if (mode.models && expected == 1) {
        EXPECT_TRUE(model_in(scopes.back())) << mode.name << " seed " << seed << " step " << step;
      }
    }
    EXPECT_EQ(env.num_backtrack_points(), scopes.size() - 1);
  }
  return interrupted;
}

class IncrementalModes : public ::testing::TestWithParam<IncrementalModesMode> {};

TEST_P(IncrementalModes, AnswersMatchEnumeration) {
  const IncrementalModesMode& mode = GetParam();
  int interrupted = 0;
  for (unsigned seed = 1; seed <= mode.seeds && !HasFailure(); ++seed) {
    interrupted += run_sequences(mode, seed);
  }
  // The interrupted runs must really have stopped checks half-way.
  if (mode.interrupt) {
    EXPECT_GT(interrupted, static_cast<int>(mode.seeds) * 2 / 3) << mode.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, IncrementalModes,
    ::testing::Values(
        IncrementalModesMode{"engine", false, false, false},
        IncrementalModesMode{"shallow", true, false, false},
        IncrementalModesMode{"engine_interrupted", false, true, false},
        IncrementalModesMode{"shallow_interrupted", true, true, false},
        IncrementalModesMode{"engine_collected", false, false, true},
        IncrementalModesMode{"shallow_collected", true, false, true},
        IncrementalModesMode{"engine_preprocessing", false, false, false, 1, false, true, 12},
        IncrementalModesMode{"engine_inprocessing", false, false, false, 2, false, true, 12},
        IncrementalModesMode{"interrupted_inprocessing", false, true, false, 2, false, false, 12},
        IncrementalModesMode{"engine_ghosts", false, false, false, 0, true, true, 12},
        IncrementalModesMode{"inprocessing_ghosts", false, false, false, 2, true, true, 12},
        IncrementalModesMode{"engine_proof_cores", false, false, false, 0, false, false, 20, 1},
        IncrementalModesMode{"shallow_proof_cores", true, false, false, 0, false, false, 20, 1},
        IncrementalModesMode{"engine_label_cores", false, false, false, 0, false, true, 20, 3},
        IncrementalModesMode{"shallow_label_cores", true, false, false, 0, false, true, 20, 3},
        IncrementalModesMode{"interrupted_label_cores", false, true, false, 0, false, false, 20,
                             3}),
    [](const ::testing::TestParamInfo<IncrementalModesMode>& info) {
      return std::string(info.param.name);
    });

// A check stopped while it hands the engine the stack (encoding the
// if-then-else polls), then a pop before the next check: the point is gone
// and the checks after it answer as before.
TEST(InterruptedCheck, PopBeforeTheNextCheckTakesThePointAway) {
  for (int countdown = 1; countdown <= 3; ++countdown) {
    brox::Configuration cfg;
    brox::Environment env(cfg, true);
    StopAt stop;
    env.set_termination_test(&stop);
    brox::TermManager* m = env.get_term_manager();
    const Term_* x = m->make_constant(env.declare_function("x", m->int_type));
    const Term_* zero = m->make_number(0);
    const Term_* negative = m->make_not(m->make_leq(zero, x));
    const Term_* minus_x = m->make_times(m->make_number(-1), x);
    // (|x| <= 5 and x <= 3) or x = 100: the conjunction needs a definition
    // in the clauses, whose making polls too.
    const Term_* small =
        m->make_and(m->make_leq(m->make_term_ite(negative, minus_x, x), m->make_number(5)),
                    m->make_leq(x, m->make_number(3)));
    env.assert_formula(m->make_or(small, m->make_equal(x, m->make_number(100))));
    // The first stop leaves the engine to be rebuilt by the next check,
    // which the second stops as it replays the stack.
    for (int stops = 0; stops < 2; ++stops) {
      if (stops == 1) {
        env.push_backtrack_point();
        env.assert_formula(m->make_leq(x, m->make_number(-1)));
      }
      stop.armed = true;
      stop.countdown = countdown;
      EXPECT_THROW(env.check(), brox::TerminationTest::terminated) << countdown;
      stop.armed = false;
    }
    env.pop_backtrack_point();
    EXPECT_EQ(env.num_backtrack_points(), 0u) << countdown;
    EXPECT_EQ(env.check(), 1) << countdown;
    env.push_backtrack_point();
    env.assert_formula(m->make_equal(x, m->make_number(-7)));
    EXPECT_EQ(env.check(), 0) << countdown;
    env.pop_backtrack_point();
    EXPECT_EQ(env.check(), 1) << countdown;
  }
}

TEST(ShallowBacktracking, LabelsAreNamedInOrderAndPopsLeaveTheEngineAlone) {
  brox::Configuration cfg;
  cfg.shallow_incrementality = true;
  brox::Environment env(cfg, true);
  brox::TermManager* m = env.get_term_manager();
  const Term_* p = m->make_constant(env.declare_function("p", m->bool_type));
  env.push_backtrack_point();
  env.assert_formula(p);
  env.push_backtrack_point();
  env.assert_formula(m->make_not(p));
  EXPECT_EQ(env.check(), 0);
  EXPECT_NE(env.get_symbol(".btlabel1"), nullptr);
  EXPECT_NE(env.get_symbol(".btlabel2"), nullptr);
  EXPECT_EQ(env.get_dpll()->num_backtrack_points(), 0);
  env.pop_backtrack_point();
  EXPECT_EQ(env.check(), 1);
  EXPECT_EQ(env.get_dpll()->num_backtrack_points(), 0);
  env.pop_backtrack_point();
  env.assert_formula(m->make_not(p));
  EXPECT_EQ(env.check(), 1);
}

}  // namespace
