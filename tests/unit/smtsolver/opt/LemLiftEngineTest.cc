// The lemma-lifting engine over a MaxSAT solver written here (every choice
// of satisfied soft clauses, each checked by a small propositional search):
// optima against brute force and maximum resolution on random soft
// constraints over integers and Booleans, the cases by construction, and
// the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/dpll/MaxSatInterface.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;
using opt_test::message_of;

class BruteMaxSat : public brox::dpll::MaxSatInterface {
 public:
  void add_soft_clause(const std::vector<int>& clause, int64_t weight) override {
    soft.push_back({strip(clause), weight});
  }
  void add_clause(const std::vector<int>& clause, bool) override { hard.push_back(strip(clause)); }
  // The cheapest set of satisfied soft clauses whose hard problem is
  // satisfiable.
  int64_t solve() override {
    ++solves;
    int64_t best = -1;
    for (uint64_t set = 0; set < (uint64_t{1} << soft.size()); ++set) {
      int64_t cost = 0;
      std::vector<std::vector<int>> clauses = hard;
      for (size_t i = 0; i < soft.size(); ++i) {
        if ((set >> i) & 1) {
          clauses.push_back(soft[i].first);
        } else {
          cost += soft[i].second;
        }
      }
      if (best >= 0 && cost >= best) continue;
      std::vector<int> values(variables() + 1, 0);
      if (!satisfiable(clauses, values)) continue;
      best = cost;
      model = values;
    }
    return best;
  }
  int model_value(int v) override { return v < static_cast<int>(model.size()) ? model[v] : -1; }

  int solves = 0;

 private:
  static std::vector<int> strip(const std::vector<int>& clause) {
    EXPECT_FALSE(clause.empty());
    EXPECT_EQ(clause.back(), 0);
    return {clause.begin(), clause.end() - 1};
  }
  int variables() const {
    int n = 0;
    for (const auto& c : hard) {
      for (int l : c) n = std::max(n, std::abs(l));
    }
    for (const auto& [c, w] : soft) {
      for (int l : c) n = std::max(n, std::abs(l));
    }
    return n;
  }
  // Backtracking with unit propagation; values[v] is 1, -1 or 0 (free).
  static bool satisfiable(const std::vector<std::vector<int>>& clauses, std::vector<int>& values) {
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& c : clauses) {
        int free = 0, unit = 0;
        bool sat = false;
        for (int l : c) {
          const int v = values[std::abs(l)] * (l > 0 ? 1 : -1);
          if (v > 0) sat = true;
          if (v == 0) ++free, unit = l;
        }
        if (sat) continue;
        if (free == 0) return false;
        if (free == 1) {
          values[std::abs(unit)] = unit > 0 ? 1 : -1;
          changed = true;
        }
      }
    }
    for (size_t v = 1; v < values.size(); ++v) {
      if (values[v] != 0) continue;
      for (int value : {1, -1}) {
        std::vector<int> trial = values;
        trial[v] = value;
        if (satisfiable(clauses, trial)) {
          values = trial;
          return true;
        }
      }
      return false;
    }
    return true;
  }

  std::vector<std::vector<int>> hard;
  std::vector<std::pair<std::vector<int>, int64_t>> soft;
  std::vector<int> model;
};

struct Lift {
  // engine 2 lifts lemmas into `maxsat`, 1 is maximum resolution.
  explicit Lift(int engine = 2) {
    cfg.model_generation = true;
    cfg.unsat_core_generation = 1;
    // Maximum resolution reads its cores from proofs.
    cfg.proof_generation = engine == 1;
    cfg.optimization.opt_maxsat_engine = engine;
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
    if (engine == 2) env->set_maxsat_interface(&maxsat);
  }
  const Term_* var(const std::string& name, const brox::DataType* sort) {
    return m->make_constant(env->declare_function(name, sort));
  }
  OptSearch* objective(bool maximize, const std::string& id) {
    return opt_test::add_objective(*env, maximize,
                                   m->make_constant(m->signature->get_symbol(id.c_str())));
  }
  const Term_* optimum(OptSearch* s) { return s->value_to_term(opt::optimum, nullptr, nullptr); }

  BruteMaxSat maxsat;
  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
};

// Integers x, y in 0..3 and atoms a, b under random hard constraints; soft
// formulas on comparisons of x, y and x + y with constants, and on the
// atoms, weights -2 to 4; minimized or maximized. The optimum is the best
// total violated weight over the 64 assignments, and maximum resolution
// finds the same.
TEST(LemLiftEngine, OptimaMatchBruteForceAndMaximumResolution) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    struct Row {
      int kind;  // 0 x <= c, 1 y <= c, 2 x + y <= c, 3 a, 4 b
      int c;
      bool negated;
    };
    const auto random_row = [&rng] {
      return Row{static_cast<int>(rng() % 5), static_cast<int>(rng() % 6), rng() % 2 == 0};
    };
    const auto holds = [](const Row& r, int x, int y, bool a, bool b) {
      const bool v = r.kind == 0   ? x <= r.c
                     : r.kind == 1 ? y <= r.c
                     : r.kind == 2 ? x + y <= r.c
                     : r.kind == 3 ? a
                                   : b;
      return v != r.negated;
    };
    std::vector<Row> hard(1 + rng() % 2);
    for (Row& r : hard) r = random_row();
    struct SoftRow {
      Row row;
      int weight;
    };
    std::vector<SoftRow> softs(2 + rng() % 4);
    for (SoftRow& s : softs) s = {random_row(), static_cast<int>(rng() % 7) - 2};
    const bool maximize = rng() % 3 == 0;
    bool feasible = false;
    int best = 0;
    for (int x = 0; x <= 3; ++x) {
      for (int y = 0; y <= 3; ++y) {
        for (int ab = 0; ab < 4; ++ab) {
          bool ok = true;
          for (const Row& r : hard) ok = ok && holds(r, x, y, ab & 1, ab & 2);
          if (!ok) continue;
          int cost = 0;
          for (const SoftRow& s : softs) cost += holds(s.row, x, y, ab & 1, ab & 2) ? 0 : s.weight;
          if (!feasible || (maximize ? cost > best : cost < best)) best = cost;
          feasible = true;
        }
      }
    }
    for (int engine : {2, 1}) {
      Lift f(engine);
      const Term_* x = f.var("x", f.m->int_type);
      const Term_* y = f.var("y", f.m->int_type);
      const Term_* a = f.var("a", f.m->bool_type);
      const Term_* b = f.var("b", f.m->bool_type);
      const auto formula = [&](const Row& r) {
        const Term_* c = f.m->make_number(r.c);
        const Term_* t = r.kind == 0   ? f.m->make_leq(x, c)
                         : r.kind == 1 ? f.m->make_leq(y, c)
                         : r.kind == 2 ? f.m->make_leq(f.m->make_plus(x, y), c)
                         : r.kind == 3 ? a
                                       : b;
        return r.negated ? f.m->make_not(t) : t;
      };
      for (const Term_* v : {x, y}) {
        f.env->assert_formula(f.m->make_leq(f.m->make_number(0), v));
        f.env->assert_formula(f.m->make_leq(v, f.m->make_number(3)));
      }
      for (const Row& r : hard) f.env->assert_formula(formula(r));
      for (const SoftRow& s : softs) {
        f.env->assert_soft_formula(formula(s.row), f.m->make_number(s.weight), "cost");
      }
      OptSearch* s = f.objective(maximize, "cost");
      const std::string where =
          "round " + std::to_string(round) + " engine " + std::to_string(engine);
      const int r = f.env->check();
      if (!feasible) {
        EXPECT_EQ(r, 0) << where;
        continue;
      }
      ASSERT_EQ(r, 1) << where;
      EXPECT_EQ(f.optimum(s), f.m->make_number(best)) << where;
      // The model pays the optimum.
      int paid = 0;
      for (const SoftRow& sr : softs) {
        if (f.env->get_model_value(formula(sr.row)) != f.m->true_term) paid += sr.weight;
      }
      EXPECT_EQ(paid, best) << where;
    }
  }
}

// Soft a (2) and b (3) with not a or not b: 2, the first SMT call refuted
// and one MaxSAT call; without conflict no MaxSAT call at all.
TEST(LemLiftEngine, CasesByConstruction) {
  for (bool conflict : {true, false}) {
    Lift f;
    const Term_* a = f.var("a", f.m->bool_type);
    const Term_* b = f.var("b", f.m->bool_type);
    if (conflict) f.env->assert_formula(f.m->make_or(f.m->make_not(a), f.m->make_not(b)));
    f.env->assert_soft_formula(a, f.m->make_number(2), "goal");
    f.env->assert_soft_formula(b, f.m->make_number(3), "goal");
    OptSearch* s = f.objective(false, "goal");
    ASSERT_EQ(f.env->check(), 1);
    EXPECT_EQ(f.optimum(s), f.m->make_number(conflict ? 2 : 0));
    EXPECT_EQ(f.maxsat.solves, conflict ? 1 : 0);
    EXPECT_EQ(s->get_state(), opt::sat_optimal);
  }
}

TEST(LemLiftEngine, Refusals) {
  {
    Lift f(1);
    f.cfg.optimization.opt_maxsat_engine = 2;
    f.env->get_configuration().optimization.opt_maxsat_engine = 2;
    const Term_* a = f.var("a", f.m->bool_type);
    f.env->assert_soft_formula(a, f.m->make_number(1), "goal");
    f.objective(false, "goal");
    EXPECT_EQ(message_of([&] { f.env->check(); }), "external maxsat engine not set");
    BruteMaxSat other;
    EXPECT_EQ(message_of([&] { f.env->set_maxsat_interface(&other); }),
              "can't set maxsat assistent, assertion stack is not empty");
  }
  {
    Lift f;
    const Term_* a = f.var("a", f.m->bool_type);
    f.env->assert_soft_formula(a, f.m->make_number(QNumber(1, 2)), "goal");
    f.objective(false, "goal");
    EXPECT_EQ(message_of([&] { f.env->check(); }),
              "external maxsat engine requires weights that can be represented with a long "
              "variable.");
  }
  {
    // The solver's clauses of the first check's points cannot be taken
    // back: a second check on the same solver is refused.
    Lift f;
    const Term_* a = f.var("a", f.m->bool_type);
    f.env->assert_formula(f.m->make_not(a));
    f.env->assert_soft_formula(a, f.m->make_number(4), "goal");
    OptSearch* s = f.objective(false, "goal");
    ASSERT_EQ(f.env->check(), 1);
    EXPECT_EQ(f.optimum(s), f.m->make_number(4));
    EXPECT_EQ(message_of([&] { f.env->check(); }),
              "external maxsat engine: the solver holds clauses of a popped backtrack point; set "
              "a new one");
  }
}

}  // namespace
