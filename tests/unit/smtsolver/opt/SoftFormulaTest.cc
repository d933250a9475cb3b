// Weighted soft formulas: optima of maximum resolution and of the
// lexicographic engine over the sums' encoding against brute force on
// random Boolean problems, the cases by construction, the refusals, and
// soft formulas across pops and the recovery from an interruption.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/PBManager.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;
using opt_test::message_of;

struct Soft {
  // maxres: maximum resolution under box priority; else the one-problem
  // lexicographic engine over the sums' encoding. `kind` is the sums'
  // encoding: penalties, counters or sorting networks. All-SAT needs
  // `proofs` off.
  explicit Soft(bool maxres, int kind = 0, bool proofs = true) {
    cfg.model_generation = true;
    cfg.unsat_core_generation = 1;
    cfg.proof_generation = proofs;
    cfg.preprocessor.toplevel_propagation = false;
    cfg.optimization.opt_maxsat_engine = maxres ? 1 : 0;
    cfg.optimization.priority = maxres ? 0 : 1;
    cfg.optimization.opt_lex_engine = 0;
    cfg.optimization.opt_pb_sum_kind = kind;
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
  }
  const Term_* atom(const std::string& name) {
    return m->make_constant(env->declare_function(name, m->bool_type));
  }
  const Term_* id(const std::string& name) {
    return m->make_constant(m->signature->get_symbol(name.c_str()));
  }
  OptSearch* objective(bool maximize, const Term_* t) {
    return opt_test::add_objective(*env, maximize, t);
  }
  const Term_* optimum(OptSearch* s) { return s->value_to_term(opt::optimum, nullptr, nullptr); }

  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
};

// Five atoms, random hard clauses, soft literals with weights from -2 to
// 4 (halves too), minimized or maximized: the optimum is the best total
// violated weight over the 32 assignments.
TEST(SoftFormulas, OptimaMatchBruteForce) {
  std::mt19937 rng(17);
  for (int round = 0; round < 60; ++round) {
    const bool maxres = round % 2 == 0;
    const int kind = round / 2 % 3;
    Soft f(maxres, kind);
    std::vector<const Term_*> atoms;
    for (int i = 0; i < 5; ++i) atoms.push_back(f.atom("a" + std::to_string(i)));
    const auto lit = [&](int code) {
      return code % 2 == 0 ? atoms[code / 2] : f.m->make_not(atoms[code / 2]);
    };
    const auto holds = [](int code, unsigned bits) {
      return ((bits >> (code / 2)) & 1u) != static_cast<unsigned>(code % 2);
    };
    std::vector<std::vector<int>> hard;
    for (int i = 0; i < 3; ++i) {
      hard.push_back({static_cast<int>(rng() % 10), static_cast<int>(rng() % 10)});
      f.env->assert_formula(f.m->make_or(lit(hard.back()[0]), lit(hard.back()[1])));
    }
    struct SoftLit {
      std::vector<int> codes;
      QNumber weight;
    };
    std::vector<SoftLit> softs;
    const int n = 3 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      SoftLit s;
      s.codes.push_back(static_cast<int>(rng() % 10));
      if (rng() % 3 == 0) s.codes.push_back(static_cast<int>(rng() % 10));
      const int w = static_cast<int>(rng() % 7) - 2;
      s.weight = rng() % 4 == 0 ? QNumber(w) / QNumber(2) : QNumber(w);
      const Term_* formula = lit(s.codes[0]);
      if (s.codes.size() == 2) formula = f.m->make_or(formula, lit(s.codes[1]));
      f.env->assert_soft_formula(formula, f.m->make_number(s.weight), "cost");
      softs.push_back(s);
    }
    const bool maximize = rng() % 2 == 0;
    OptSearch* s = f.objective(maximize, f.id("cost"));
    bool feasible = false;
    QNumber best(0);
    for (unsigned bits = 0; bits < 32; ++bits) {
      bool ok = true;
      for (const auto& h : hard) ok = ok && (holds(h[0], bits) || holds(h[1], bits));
      if (!ok) continue;
      QNumber cost(0);
      for (const SoftLit& sl : softs) {
        bool sat = false;
        for (int c : sl.codes) sat = sat || holds(c, bits);
        if (!sat) cost += sl.weight;
      }
      if (!feasible || (maximize ? best < cost : cost < best)) best = cost;
      feasible = true;
    }
    const std::string where = "round " + std::to_string(round) + (maxres ? " maxres" : " unilex") +
                              " kind " + std::to_string(kind);
    const int r = f.env->check();
    if (!feasible) {
      EXPECT_EQ(r, 0) << where;
      continue;
    }
    ASSERT_EQ(r, 1) << where;
    EXPECT_EQ(f.optimum(s), f.m->make_number(best)) << where;
    EXPECT_EQ(s->get_state(), opt::sat_optimal) << where;
  }
}

// The cases by construction: soft a (2) and b (3) with not a or not b
// cost 2 at least; a weight -3 alone gives -3; maximized, 5 with not a or
// not b and 3 with a or b; fractions stay exact.
TEST(SoftFormulas, CasesByConstruction) {
  struct Case {
    const char* what;
    bool maximize;
    int hard;  // 0 none, 1 not a or not b, 2 a or b
    QNumber wa, wb;
    QNumber optimum;
  } cases[] = {
      {"min with a conflict", false, 1, QNumber(2), QNumber(3), QNumber(2)},
      {"negative weight", false, 0, QNumber(-3), QNumber(0), QNumber(-3)},
      {"max with a conflict", true, 1, QNumber(2), QNumber(3), QNumber(5)},
      {"max with a or b", true, 2, QNumber(2), QNumber(3), QNumber(3)},
      {"fractions", false, 1, QNumber(1) / QNumber(2), QNumber(1) / QNumber(3),
       QNumber(1) / QNumber(3)},
  };
  for (bool maxres : {true, false}) {
    for (const Case& c : cases) {
      for (int kind : {0, 1, 2}) {
        Soft f(maxres, kind);
        const Term_* a = f.atom("a");
        const Term_* b = f.atom("b");
        if (c.hard == 1) f.env->assert_formula(f.m->make_or(f.m->make_not(a), f.m->make_not(b)));
        if (c.hard == 2) f.env->assert_formula(f.m->make_or(a, b));
        f.env->assert_soft_formula(a, f.m->make_number(c.wa), "goal");
        f.env->assert_soft_formula(b, f.m->make_number(c.wb), "goal");
        OptSearch* s = f.objective(c.maximize, f.id("goal"));
        const std::string where = std::string(c.what) + (maxres ? " maxres" : " unilex") +
                                  " kind " + std::to_string(kind);
        ASSERT_EQ(f.env->check(), 1) << where;
        EXPECT_EQ(f.optimum(s), f.m->make_number(c.optimum)) << where;
        EXPECT_EQ(f.env->num_backtrack_points(), 1u) << where << ": the definitions' point";
      }
    }
  }
}

TEST(SoftFormulas, RefusalsAndScopes) {
  {
    Soft f(true);
    const Term_* a = f.atom("a");
    const Term_* x = f.m->make_constant(f.env->declare_function("x", f.m->int_type));
    EXPECT_EQ(message_of([&] { f.env->assert_soft_formula(a, x, "g"); }),
              "assert_soft: weight must be a constant value");
    EXPECT_EQ(message_of([&] { f.env->assert_soft_formula(a, a, "g"); }),
              "assert_soft: all weights must be of Real or Int type");
    EXPECT_EQ(message_of([&] { f.env->assert_soft_formula(x, nullptr, "g"); }),
              "assert_soft: soft clause must be of Boolean type");
    f.env->get_configuration().unsat_core_generation = 0;
    f.env->assert_soft_formula(a, nullptr, "g");
    f.objective(false, f.id("g"));
    EXPECT_EQ(message_of([&] { f.env->check(); }),
              "maximum resolution requires`unsat_core_generation' to be enabled");
  }
  // A sum made under an open backtrack point loses its soft formulas with
  // the pop; soft formulas and objectives survive the recovery from an
  // interruption.
  Soft f(true);
  const Term_* a = f.atom("a");
  const Term_* b = f.atom("b");
  f.env->assert_formula(f.m->make_or(f.m->make_not(a), f.m->make_not(b)));
  f.env->push_obj_backtrack_point();
  f.env->push_backtrack_point();
  f.env->assert_soft_formula(a, f.m->make_number(2), "inner");
  const Term_* inner = f.id("inner");
  EXPECT_TRUE(f.env->get_pb_manager().is_tracked_pseudo_boolean(inner));
  f.env->pop_obj_backtrack_point();
  f.env->pop_backtrack_point();
  EXPECT_FALSE(f.env->get_pb_manager().is_tracked_pseudo_boolean(inner));
  f.env->assert_soft_formula(a, f.m->make_number(2), "goal");
  f.env->assert_soft_formula(b, f.m->make_number(3), "goal");
  OptSearch* s = f.objective(false, f.id("goal"));
  f.env->mark_interrupted();
  f.env->reset_after_interrupted();
  ASSERT_EQ(f.env->check(), 1);
  EXPECT_EQ(f.optimum(s), f.m->make_number(2));
}

}  // namespace

namespace {

// The number of true atoms of each model, by model.
class TrueCounts : public brox::AllSatModelFoundHook {
 public:
  bool operator()(const std::vector<brox::TheoryLit>& model) const override {
    int n = 0;
    for (const brox::TheoryLit& l : model) n += l.negative() ? 0 : 1;
    counts.push_back(n);
    return true;
  }
  mutable std::vector<int> counts;
};

// With at least one of a, b, c true and every true one costing 1, the
// optimal models are the three with exactly one true atom; the pin on the
// optimum stays for later checks. Several objectives under box priority
// are refused.
TEST(SoftFormulas, AllSatEnumeratesTheOptimalModels) {
  for (int kind : {0, 1, 2}) {
    Soft f(false, kind, false);
    const std::vector<const Term_*> atoms{f.atom("a"), f.atom("b"), f.atom("c")};
    f.env->assert_formula(f.m->make_or(atoms[0], f.m->make_or(atoms[1], atoms[2])));
    for (const Term_* t : atoms) f.env->assert_soft_formula(f.m->make_not(t), nullptr, "cost");
    f.objective(false, f.id("cost"));
    TrueCounts hook;
    EXPECT_EQ(f.env->allsat(&hook, atoms), 3) << "kind " << kind;
    EXPECT_EQ(hook.counts, (std::vector<int>{1, 1, 1})) << "kind " << kind;
    f.env->push_backtrack_point();
    f.env->assert_formula(f.m->make_and(atoms[0], atoms[1]));
    EXPECT_EQ(f.env->check(), 0) << "kind " << kind << ": two true atoms cost more";
    f.env->pop_backtrack_point();
  }
  Soft f(true, 0, false);
  const Term_* a = f.atom("a");
  f.env->assert_soft_formula(a, nullptr, "g");
  f.env->assert_soft_formula(a, nullptr, "h");
  f.objective(false, f.id("g"));
  f.objective(false, f.id("h"));
  TrueCounts hook;
  EXPECT_EQ(message_of([&] { f.env->allsat(&hook, {a}); }),
            "allsat: multiple objectives only supported in lexicographic optimization mode");
}

}  // namespace

// A collection between the optimization commands keeps the objectives and
// the soft formulas with the assertions: the optima are those without it.
TEST(SoftFormulas, CollectionBetweenCommandsKeepsTheAnswers) {
  for (bool maxres : {false, true}) {
    Soft f(maxres);
    const Term_* a = f.atom("a");
    const Term_* b = f.atom("b");
    f.env->assert_formula(f.m->make_or(f.m->make_not(a), f.m->make_not(b)));
    f.env->assert_soft_formula(a, f.m->make_number(2), "goal");
    f.env->gc({});
    f.env->assert_soft_formula(b, f.m->make_number(3), "goal");
    OptSearch* s = f.objective(false, f.id("goal"));
    f.env->gc({});
    ASSERT_EQ(f.env->optsearch_end() - f.env->optsearch_begin(), 1) << maxres;
    ASSERT_EQ(f.env->check(), 1) << maxres;
    EXPECT_EQ(f.optimum(s), f.m->make_number(2)) << maxres;
    f.env->gc({});
    ASSERT_EQ(f.env->check(), 1) << maxres;
    EXPECT_EQ(f.optimum(s), f.m->make_number(2)) << maxres;
    EXPECT_EQ(f.env->get_model_value(a), f.m->false_term) << maxres;
  }
}
