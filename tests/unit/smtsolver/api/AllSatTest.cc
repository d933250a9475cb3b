// All-SAT enumeration against enumeration of every assignment: the reported
// projections are exactly the projections of the models, each once.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TheoryLit;

constexpr int kVars = 5;

struct Formula {
  const Term_* term;
  uint32_t table;  // bit i: value under assignment i of the kVars variables
};

uint32_t var_table(int v) {
  uint32_t t = 0;
  for (int i = 0; i < (1 << kVars); ++i) {
    if ((i >> v) & 1) t |= 1u << i;
  }
  return t;
}

Formula random_clause_set(brox::TermManager* m, const std::vector<const Term_*>& vars,
                          std::mt19937& rng) {
  Formula f{m->true_term, ~0u};
  const int clauses = 1 + static_cast<int>(rng() % 5);
  for (int c = 0; c < clauses; ++c) {
    Formula cl{m->false_term, 0};
    for (int k = 0; k < 2 + static_cast<int>(rng() % 2); ++k) {
      const int v = static_cast<int>(rng() % kVars);
      const bool neg = rng() % 2 != 0;
      cl.term = m->make_or(cl.term, neg ? m->make_not(vars[v]) : vars[v]);
      cl.table |= neg ? ~var_table(v) : var_table(v);
    }
    f = {m->make_and(f.term, cl.term), f.table & cl.table};
  }
  return f;
}

// Records each model as the set of (variable index, value) it fixes.
class Recorder : public brox::AllSatModelFoundHook {
 public:
  Recorder(std::vector<const Term_*> vars, int stop_after)
      : vars(std::move(vars)), stop_after(stop_after) {}
  bool operator()(const std::vector<TheoryLit>& model) const override {
    std::vector<std::pair<int, bool>> m;
    for (const TheoryLit& l : model) {
      for (size_t v = 0; v < vars.size(); ++v) {
        if (vars[v] == l.atom()) m.emplace_back(static_cast<int>(v), !l.negative());
      }
    }
    models.push_back(m);
    return static_cast<int>(models.size()) != stop_after;
  }
  std::vector<const Term_*> vars;
  int stop_after;
  mutable std::vector<std::vector<std::pair<int, bool>>> models;
};

// The distinct projections on `proj` of the assignments in `table`.
std::set<std::vector<std::pair<int, bool>>> projections(uint32_t table,
                                                        const std::vector<int>& proj) {
  std::set<std::vector<std::pair<int, bool>>> out;
  for (int i = 0; i < (1 << kVars); ++i) {
    if (((table >> i) & 1) == 0) continue;
    std::vector<std::pair<int, bool>> p;
    for (int v : proj) p.emplace_back(v, ((i >> v) & 1) != 0);
    out.insert(p);
  }
  return out;
}

TEST(AllSat, ProjectionsMatchEnumerationAndBlockingClausesGoWithThePop) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    brox::Configuration cfg;
    brox::Environment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    std::vector<const Term_*> vars;
    for (int i = 0; i < kVars; ++i) {
      vars.push_back(m->make_constant(env.declare_function("v" + std::to_string(i), m->bool_type)));
    }
    const Formula f = random_clause_set(m, vars, rng);
    std::vector<int> proj;
    std::vector<const Term_*> important;
    for (int v = 0; v < kVars; ++v) {
      if (rng() % 2 != 0) {
        proj.push_back(v);
        important.push_back(vars[v]);
      }
    }
    if (important.empty()) continue;
    env.assert_formula(f.term);
    env.push_backtrack_point();
    Recorder hook(vars, -1);
    const int n = env.allsat(&hook, important);
    const auto expected = projections(f.table, proj);
    ASSERT_EQ(n, static_cast<int>(expected.size())) << "seed " << seed;
    // Each reported model fixes every projected variable (free ones too,
    // the search assigns them) and comes once.
    std::set<std::vector<std::pair<int, bool>>> seen;
    for (auto model : hook.models) {
      std::sort(model.begin(), model.end());
      EXPECT_TRUE(expected.contains(model)) << "seed " << seed;
      EXPECT_TRUE(seen.insert(model).second) << "seed " << seed << ": reported twice";
    }
    EXPECT_EQ(env.check(), 0) << "seed " << seed;
    env.pop_backtrack_point();
    EXPECT_EQ(env.check(), f.table != 0 ? 1 : 0) << "seed " << seed;
  }
}

TEST(AllSat, AllAtomsWhenNothingIsImportantAndTheErrors) {
  brox::Configuration cfg;
  brox::Environment env(cfg, true);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(env.declare_function("x", m->bool_type));
  const Term_* y = m->make_constant(env.declare_function("y", m->bool_type));
  env.assert_formula(m->make_or(x, y));
  env.push_backtrack_point();
  std::vector<const Term_*> none;
  Recorder all({x, y}, -1);
  EXPECT_EQ(env.allsat(&all, none), 3);
  env.pop_backtrack_point();

  env.push_backtrack_point();
  Recorder stop({x, y}, 2);
  EXPECT_THROW(
      {
        try {
          env.allsat(&stop, {x, y});
        } catch (const brox::Exception& e) {
          EXPECT_STREQ(e.what(), "AllSat hook returned false, aborting");
          throw;
        }
      },
      brox::DpllSolver::interrupted);
  EXPECT_EQ(stop.models.size(), 2u);
  env.pop_backtrack_point();
  EXPECT_EQ(env.check(), 1);

  const Term_* both = m->make_and(x, y);
  EXPECT_THROW(env.allsat(&all, {both}), brox::Environment::error);

  // A constant the problem does not mention is free: both of its values.
  const Term_* z = m->make_constant(env.declare_function("z", m->bool_type));
  env.push_backtrack_point();
  env.assert_formula(x);
  Recorder free_z({x, y, z}, -1);
  EXPECT_EQ(env.allsat(&free_z, {z}), 2);
}

TEST(AllSat, NothingToEnumerateAndRefusedModes) {
  brox::Configuration cfg;
  brox::Environment empty(cfg, true);
  Recorder hook({}, -1);
  EXPECT_EQ(empty.allsat(&hook, {}), -2);
  EXPECT_TRUE(hook.models.empty());
  EXPECT_EQ(empty.get_status(), 1);

  brox::Configuration proofs;
  proofs.proof_generation = true;
  brox::Environment with_proofs(proofs, true);
  try {
    with_proofs.allsat(&hook, {});
    ADD_FAILURE() << "allsat ran with proofs on";
  } catch (const brox::Environment::error& e) {
    EXPECT_STREQ(e.what(), "allsat is not compatible with proof generation");
  }
}

}  // namespace
