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
#include "smtsolver/api/ModelFoundHook.h"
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

// The environment's own assumptions (labels of open shallow points, labels
// of label-mode cores) must hold during the enumeration as in a check.
struct Mode {
  const char* name;
  bool shallow;
  int cores;
};
const Mode kModes[] = {{"plain", false, 0},
                       {"shallow", true, 0},
                       {"label cores", false, 3},
                       {"shallow with cores", true, 3}};

TEST(AllSat, ProjectionsMatchEnumerationAndBlockingClausesGoWithThePop) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    const Mode& mode = kModes[seed % 4];
    brox::Configuration cfg;
    cfg.shallow_incrementality = mode.shallow;
    cfg.unsat_core_generation = mode.cores;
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
    // The formula sits inside the outer point, so in shallow mode it holds
    // only while that point's label is assumed.
    env.push_backtrack_point();
    env.assert_formula(f.term);
    env.push_backtrack_point();
    Recorder hook(vars, -1);
    const int n = env.allsat(&hook, important);
    const auto expected = projections(f.table, proj);
    ASSERT_EQ(n, static_cast<int>(expected.size())) << "seed " << seed << " " << mode.name;
    // Each reported model fixes every projected variable (free ones too,
    // the search assigns them) and comes once.
    std::set<std::vector<std::pair<int, bool>>> seen;
    for (auto model : hook.models) {
      std::sort(model.begin(), model.end());
      EXPECT_TRUE(expected.contains(model)) << "seed " << seed;
      EXPECT_TRUE(seen.insert(model).second) << "seed " << seed << ": reported twice";
    }
    EXPECT_EQ(env.check(), 0) << "seed " << seed << " " << mode.name;
    env.pop_backtrack_point();
    EXPECT_EQ(env.check(), f.table != 0 ? 1 : 0) << "seed " << seed << " " << mode.name;
    env.pop_backtrack_point();
    EXPECT_EQ(env.check(), 1) << "seed " << seed << " " << mode.name;
  }
}

// A constant assumed by an earlier check and named by no clause is left
// undecided by later checks; projected, it is enumerated like any free one,
// with or without the list of important symbols.
TEST(AllSat, ConstantsOfEarlierAssumptionsAreEnumerated) {
  for (const bool listed : {true, false}) {
    brox::Environment env(brox::Configuration(), true);
    brox::TermManager* m = env.get_term_manager();
    const Term_* a = m->make_constant(env.declare_function("a", m->bool_type));
    const Term_* c = m->make_constant(env.declare_function("c", m->bool_type));
    env.assert_formula(a);
    ASSERT_EQ(env.check_with_assumptions({TheoryLit(c)}), 1);
    Recorder hook({a, c}, -1);
    EXPECT_EQ(env.allsat(&hook, listed ? std::vector<const Term_*>{a, c}
                                       : std::vector<const Term_*>{}),
              2)
        << listed;
  }
}

// Counts diversified models and records each value of the terms.
class Collector : public brox::ModelFoundHook {
 public:
  explicit Collector(int stop_after) : stop_after(stop_after) {}
  bool operator()(brox::ModelStore::ModelIterator, brox::ModelStore::ModelIterator) const override {
    return ++count != stop_after;
  }
  int stop_after;
  mutable int count = 0;
};

TEST(Diversify, TwoValuesTwoModelsAndTheBlockingFormulasStay) {
  for (const Mode& mode : kModes) {
    brox::Configuration cfg;
    cfg.model_generation = true;
    cfg.shallow_incrementality = mode.shallow;
    cfg.unsat_core_generation = mode.cores;
    // Pure arithmetic, as the driver runs it: with the equality solver on,
    // the model of a bounded integer can lie outside its bounds.
    cfg.theory.euf.enabled = false;
    brox::Environment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    const Term_* n = m->make_constant(env.declare_function("n", m->int_type));
    const Term_* b = m->make_constant(env.declare_function("b", m->bool_type));
    env.push_backtrack_point();
    env.assert_formula(m->make_leq(m->make_number(0), n));
    env.assert_formula(m->make_leq(n, m->make_number(1)));
    Collector all(-1);
    EXPECT_EQ(env.diversify(&all, {n}), 2) << mode.name;
    EXPECT_EQ(all.count, 2) << mode.name;
    std::vector<const Term_*> asserted;
    env.get_asserted_formulas(asserted);
    EXPECT_EQ(asserted.size(), 4u) << mode.name;
    EXPECT_EQ(env.get_status(), 0);
    EXPECT_EQ(env.check(), 0) << mode.name;
    // A Boolean term with the integer: four models.
    env.pop_backtrack_point();
    env.push_backtrack_point();
    env.assert_formula(m->make_leq(m->make_number(0), n));
    env.assert_formula(m->make_leq(n, m->make_number(1)));
    Collector both(-1);
    EXPECT_EQ(env.diversify(&both, {n, b}), 4) << mode.name;
    env.pop_backtrack_point();
    // A hook that stops at once: one model, nothing asserted.
    env.push_backtrack_point();
    env.assert_formula(m->make_leq(n, m->make_number(1)));
    Collector first(1);
    EXPECT_EQ(env.diversify(&first, {n}), 1) << mode.name;
    env.get_asserted_formulas(asserted);
    EXPECT_EQ(asserted.size(), 1u) << mode.name;
    EXPECT_EQ(env.check(), 1) << mode.name;
  }
}

TEST(Diversify, RefusedModesAndBadValues) {
  brox::Configuration plain;
  brox::Environment no_models(plain, true);
  Collector hook(-1);
  try {
    no_models.diversify(&hook, {});
    ADD_FAILURE() << "diversified without models";
  } catch (const brox::Environment::error& e) {
    EXPECT_STREQ(e.what(), "model generation must be enabled for diversification");
  }
  brox::Configuration proofs;
  proofs.model_generation = true;
  proofs.proof_generation = true;
  brox::Environment with_proofs(proofs, true);
  try {
    with_proofs.diversify(&hook, {});
    ADD_FAILURE() << "diversified with proofs";
  } catch (const brox::Environment::error& e) {
    EXPECT_STREQ(e.what(), "diversification is not compatible with proof generation");
  }
  brox::Configuration models;
  models.model_generation = true;
  brox::Environment env(models, true);
  brox::TermManager* m = env.get_term_manager();
  const brox::DataType* u = m->get_simple_type("U", false);
  const Term_* a = m->make_constant(env.declare_function("a", u));
  const Term_* b = m->make_constant(env.declare_function("b", u));
  env.assert_formula(m->make_not(m->make_equal(a, b)));
  // A value of an uninterpreted sort is no built-in constant.
  Collector once(-1);
  try {
    env.diversify(&once, {a});
    ADD_FAILURE() << "diversified on an uninterpreted value";
  } catch (const brox::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("bad model value for diversifier: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(once.count, 1);
  std::vector<const Term_*> asserted;
  env.get_asserted_formulas(asserted);
  EXPECT_EQ(asserted.size(), 1u);
}

}  // namespace
