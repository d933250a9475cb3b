// The integer solver through the environment: refutations that need integer
// reasoning (a rational solution exists), with the technique that must find
// them counted; satisfiable cases whose model is checked on the asserted
// constraints; and the statistics names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

struct Vars {
  brox::TermManager* m;
  const Term_* x;
  const Term_* y;
  const Term_* z;
  const Term_* n(int k) const { return m->make_number(k); }
  // a·x + b·y + c·z
  const Term_* lin(int a, int b, int c) const {
    return m->make_plus(m->make_plus(m->make_times(n(a), x), m->make_times(n(b), y)),
                        m->make_times(n(c), z));
  }
};

struct Case {
  const char* name;
  std::function<std::vector<const Term_*>(const Vars&)> assertions;
  bool sat;
  // The statistic (name suffix) that must be non-zero, or null.
  const char* counted;
  // Branching alone may never end: run with equality elimination only.
  bool needs_elimination = false;
};

std::map<std::string, std::string> stats_by_suffix(const brox::Environment& env) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : env.get_stats()) {
    const size_t dash = name.find('-');
    if (name.rfind(":la-", 0) == 0 && dash != std::string::npos) out[name.substr(dash + 1)] = value;
  }
  return out;
}

// lx <= 3x - y <= ux and lz <= 3z - y <= uz, and extra when not null.
std::vector<const Term_*> strips(const Vars& v, std::pair<int, int> on_x, std::pair<int, int> on_z,
                                 const Term_* extra) {
  std::vector<const Term_*> a;
  for (const auto& [form, range] : {std::pair{v.lin(3, -1, 0), on_x}, {v.lin(0, -1, 3), on_z}}) {
    a.push_back(v.m->make_leq(v.n(range.first), form));
    a.push_back(v.m->make_leq(form, v.n(range.second)));
  }
  if (extra != nullptr) a.push_back(extra);
  return a;
}

TEST(IntegerSolverTest, CasesAcrossOptions) {
  const std::vector<Case> cases = {
      {"tightening refutes x - 2y = 0, x <= 1, x >= 1",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -2, 0), v.n(0)),
                                          v.m->make_leq(v.x, v.n(1)), v.m->make_leq(v.n(1), v.x)};
       },
       false, nullptr},
      {"2x - 2y = 1 has no integer solution",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(2, -2, 0), v.n(1))};
       },
       false, nullptr},
      {"3x + 6y + 9z = 2 with bounds",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(3, 6, 9), v.n(2)),
                                          v.m->make_leq(v.n(-5), v.x)};
       },
       false, nullptr},
      {"3x + 5y = 1 needs a fresh variable",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(3, 5, 0), v.n(1)),
                                          v.m->make_leq(v.n(10), v.x)};
       },
       true, nullptr},
      {"thin polytope 2 <= 4x - 4y <= 3 (branching)",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_leq(v.n(2), v.lin(4, -4, 0)),
                                          v.m->make_leq(v.lin(4, -4, 0), v.n(3)),
                                          v.m->make_leq(v.n(0), v.x), v.m->make_leq(v.x, v.n(20))};
       },
       false, nullptr},
      {"knapsack 7x + 11y + 13z = 59 in a box",
       [](const Vars& v) {
         std::vector<const Term_*> a{v.m->make_equal(v.lin(7, 11, 13), v.n(59))};
         for (const Term_* t : {v.x, v.y, v.z}) {
           a.push_back(v.m->make_leq(v.n(0), t));
           a.push_back(v.m->make_leq(t, v.n(6)));
         }
         return a;
       },
       true, nullptr},
      {"knapsack 6x + 10y + 15z = 7 in a box",
       [](const Vars& v) {
         std::vector<const Term_*> a{v.m->make_equal(v.lin(6, 10, 15), v.n(7))};
         for (const Term_* t : {v.x, v.y, v.z}) {
           a.push_back(v.m->make_leq(v.n(0), t));
           a.push_back(v.m->make_leq(t, v.n(3)));
         }
         return a;
       },
       false, nullptr},
      // Strips k1 <= 3x - y <= k2 leave y some residues mod 3 and are
      // unbounded along x + 1, y + 3, z + 1: branching alone can walk that
      // way for ever; the bounds that pin a form, or keep the search to one
      // period of that direction, end it.
      {"3x - y pinned to 3 by two bounds against 1 <= 3z - y <= 2",
       [](const Vars& v) {
         return strips(v, {3, 3}, {1, 2}, nullptr);
       },
       false, nullptr, true},
      {"3x - y pinned to 3 by two bounds with 0 <= 3z - y <= 2",
       [](const Vars& v) {
         return strips(v, {3, 3}, {0, 2}, nullptr);
       },
       true, nullptr, true},
      {"residues of 1 <= 3x - y <= 2 and 2 <= 3z - y <= 3 meet where x = z, x - z >= 1",
       [](const Vars& v) {
         return strips(v, {1, 2}, {2, 3}, v.m->make_leq(v.n(1), v.lin(1, 0, -1)));
       },
       false, nullptr, true},
      {"residues of 1 <= 3x - y <= 2 and 2 <= 3z - y <= 3 meet, z <= -40",
       [](const Vars& v) {
         return strips(v, {1, 2}, {2, 3}, v.m->make_leq(v.z, v.n(-40)));
       },
       true, nullptr, true},
      // Bounds implied by a tighter one on the same form, as a walk of
      // branch and bound leaves them, before and after it: the checks read
      // only the tightest, which must stay. x = 3y with x in [8, 10] holds
      // only at x = 9; with x in [4, 5] nowhere, though y = 4/3 fits.
      {"x = 3y, x >= 4 before x >= 8 and 2x >= 16, x <= 10 after x <= 12",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -3, 0), v.n(0)),
                                          v.m->make_leq(v.n(4), v.x),
                                          v.m->make_leq(v.x, v.n(12)),
                                          v.m->make_leq(v.n(8), v.x),
                                          v.m->make_leq(v.n(16), v.lin(2, 0, 0)),
                                          v.m->make_leq(v.x, v.n(10))};
       },
       true, nullptr},
      {"x = 3y, x >= 8 before x >= 4, x <= 10 before x <= 12",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -3, 0), v.n(0)),
                                          v.m->make_leq(v.n(8), v.x), v.m->make_leq(v.x, v.n(10)),
                                          v.m->make_leq(v.n(4), v.x), v.m->make_leq(v.x, v.n(12))};
       },
       true, nullptr},
      {"x = 3y, 3 <= x <= 7 beside 4 <= x <= 5",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -3, 0), v.n(0)),
                                          v.m->make_leq(v.n(3), v.x), v.m->make_leq(v.x, v.n(7)),
                                          v.m->make_leq(v.n(4), v.x), v.m->make_leq(v.x, v.n(5))};
       },
       false, nullptr},
      // x >= 5 and x >= 6 both rewrite to y >= 2 over x = 4y: the later one
      // is covered by the earlier, which the tighter original must not drop.
      {"x = 4y, x >= 5 before x >= 6, x <= 8",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -4, 0), v.n(0)),
                                          v.m->make_leq(v.n(5), v.x), v.m->make_leq(v.n(6), v.x),
                                          v.m->make_leq(v.x, v.n(8))};
       },
       true, nullptr},
      {"x = 4y, x >= 5 before x >= 6, x <= 7",
       [](const Vars& v) {
         return std::vector<const Term_*>{v.m->make_equal(v.lin(1, -4, 0), v.n(0)),
                                          v.m->make_leq(v.n(5), v.x), v.m->make_leq(v.n(6), v.x),
                                          v.m->make_leq(v.x, v.n(7))};
       },
       false, nullptr},
  };
  struct Options {
    bool elimination;
    int cuts;
    bool internal;
    int limit;
    bool cube;
  };
  const std::vector<Options> settings = {
      {true, 3, true, 1, true},  {true, 3, false, 1, true}, {false, 0, false, 1, false},
      {true, 1, true, 0, false}, {false, 2, true, 2, true}, {true, 0, true, 5, false},
  };
  for (const Options& o : settings) {
    for (const Case& c : cases) {
      if (c.needs_elimination && !o.elimination) continue;
      SCOPED_TRACE(std::string(c.name) + " elimination " + std::to_string(o.elimination) +
                   " cuts " + std::to_string(o.cuts) + " internal " + std::to_string(o.internal) +
                   " limit " + std::to_string(o.limit) + " cube " + std::to_string(o.cube));
      brox::Configuration cfg;
      cfg.model_generation = true;
      cfg.theory.euf.enabled = false;
      cfg.theory.la.laz_equality_elimination = o.elimination;
      cfg.theory.la.laz_cuts_from_proofs_mode = o.cuts;
      cfg.theory.la.laz_internal_branch_and_bound = o.internal;
      cfg.theory.la.laz_internal_branch_and_bound_limit = o.limit;
      cfg.theory.la.laz_unit_cube_test = o.cube;
      brox::Environment env(cfg, true);
      brox::TermManager* m = env.get_term_manager();
      Vars v{m, m->make_constant(env.declare_function("x", m->int_type)),
             m->make_constant(env.declare_function("y", m->int_type)),
             m->make_constant(env.declare_function("z", m->int_type))};
      const std::vector<const Term_*> as = c.assertions(v);
      for (const Term_* a : as) env.assert_formula(a);
      ASSERT_EQ(env.check(), c.sat ? 1 : 0);
      if (!c.sat) continue;
      // Every asserted constraint holds under the integral model.
      for (const Term_* t : {v.x, v.y, v.z}) {
        const Term_* value = env.get_model_value(t);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(m->number_values.find(value->get_symbol())->second.is_integer());
      }
      for (const Term_* a : as) EXPECT_EQ(env.get_model_value(a), m->true_term);
    }
  }
}

TEST(IntegerSolverTest, TighteningAndEquationalConflictsAreCounted) {
  brox::Configuration cfg;
  cfg.theory.euf.enabled = false;
  cfg.theory.la.laz_cuts_from_proofs_mode = 0;
  brox::Environment env(cfg, true);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(env.declare_function("x", m->int_type));
  const Term_* y = m->make_constant(env.declare_function("y", m->int_type));
  const Term_* b = m->make_constant(env.declare_function("b", m->bool_type));
  const Term_* z = m->make_constant(env.declare_function("z", m->int_type));
  const Term_* x_is_2y = m->make_equal(x, m->make_times(m->make_number(2), y));
  // b selects x = 2y with 1 <= x <= 1 (a tightening conflict) or x = 2y and
  // x = 2z + 1 (an equational one: 2y - 2z = 1); both sides have rational
  // solutions.
  env.assert_formula(
      m->make_or(m->make_and(x_is_2y, m->make_and(m->make_leq(x, m->make_number(1)),
                                                  m->make_leq(m->make_number(1), x))),
                 b));
  env.assert_formula(m->make_or(
      m->make_not(b),
      m->make_and(x_is_2y, m->make_equal(x, m->make_plus(m->make_times(m->make_number(2), z),
                                                         m->make_number(1))))));
  ASSERT_EQ(env.check(), 0);
  std::map<std::string, std::string> s = stats_by_suffix(env);
  EXPECT_EQ(s["num-normal-branch-and-bound-lemmas"], "0");
  EXPECT_NE(s["num-equational-conflicts"], "0");
  EXPECT_NE(s["num-equality-elimination-+-tightening-conflicts"], "0");
  for (const char* name :
       {"num-internal-branch-and-bound-calls", "num-internal-branch-and-bound-timeouts",
        "num-internal-branch-and-bound-conflicts", "num-internal-branch-and-bound-branches",
        "num-extended-branch-and-bound-lemmas"}) {
    EXPECT_TRUE(s.count(name)) << name;
  }
}

// Stops a check at its n-th poll: a search that would never end fails.
struct PollBudget : brox::TerminationTest {
  bool operator()() const override {
    if (++polls > budget) throw terminated();
    return false;
  }
  int64_t budget = 0;
  mutable int64_t polls = 0;
};

// m, n, k integers and y real.
struct Mixed {
  brox::TermManager* m;
  const Term_* i;
  const Term_* n;
  const Term_* k;
  const Term_* y;
  const Term_* q(int a, int b = 1) const { return m->make_number(brox::QNumber(a, b)); }
  const Term_* sum(const Term_* a, const Term_* b) const { return m->make_plus(a, b); }
  const Term_* mul(int a, const Term_* t) const { return m->make_times(q(a), t); }
  const Term_* lt(const Term_* a, const Term_* b) const { return m->make_not(m->make_leq(b, a)); }
};

// Checks env, which holds the assertions as, within the budget of polls
// set on it: the answer must be sat's, and a model must satisfy every
// assertion.
void expect_check(brox::Environment& env, const PollBudget& budget, bool sat,
                  const std::vector<const Term_*>& as) {
  int answer = -1;
  try {
    answer = env.check();
  } catch (const brox::TerminationTest::terminated&) {
    ADD_FAILURE() << "no answer after " << budget.budget << " polls";
    return;
  }
  ASSERT_EQ(answer, sat ? 1 : 0);
  if (!sat) return;
  for (const Term_* a : as) EXPECT_EQ(env.get_model_value(a), env.get_term_manager()->true_term);
}

// Asserts what make returns under the configuration (models on) and checks
// the answer within a budget of polls, and a model against every assertion.
void expect_answer(brox::Configuration& cfg, bool sat,
                   const std::function<std::vector<const Term_*>(brox::Environment&)>& make,
                   int64_t polls = 20000) {
  cfg.model_generation = true;
  brox::Environment env(cfg, true);
  PollBudget budget;
  budget.budget = polls;
  env.set_termination_test(&budget);
  const std::vector<const Term_*> as = make(env);
  for (const Term_* a : as) env.assert_formula(a);
  expect_check(env, budget, sat, as);
}

// The same under the seed.
void expect_answer(int seed, bool sat,
                   const std::function<std::vector<const Term_*>(brox::Environment&)>& make) {
  brox::Configuration cfg;
  cfg.random_seed = seed;
  expect_answer(cfg, sat, make);
}

TEST(IntegerSolverTest, LostRewritesLeaveNoRowsBehind) {
  // Each check assumes its own equality 2x = k·y + 3z, which the system of
  // equalities eliminates; the bounds on x are rewritten under it into
  // forms of that check alone, and the check after it loses them. Their
  // rows stayed in the tableau until a pop, two or three more per check,
  // and every pivot went through them; with proofs (unsat cores) too.
  for (const bool proofs : {false, true}) {
    SCOPED_TRACE(proofs ? "with proofs" : "without proofs");
    brox::Configuration cfg;
    cfg.theory.euf.enabled = false;
    cfg.proof_generation = proofs;
    brox::Environment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    auto var = [&](const char* name) {
      return m->make_constant(env.declare_function(name, m->int_type));
    };
    const Vars v{m, var("x"), var("y"), var("z")};
    const Term_* w = var("w");
    auto times = [&](int a, const Term_* t) { return m->make_times(v.n(a), t); };
    env.assert_formula(m->make_leq(m->make_plus(v.x, times(2, v.z)), v.n(40)));
    env.assert_formula(m->make_leq(m->make_plus(v.x, times(3, w)), v.n(50)));
    env.assert_formula(m->make_leq(v.n(-60), m->make_plus(m->make_plus(v.x, times(5, w)), v.z)));
    env.assert_formula(m->make_leq(v.n(1), times(2, v.y)));
    env.assert_formula(m->make_leq(times(2, v.z), v.n(3)));
    env.assert_formula(m->make_leq(v.n(1), times(2, w)));
    int k = 2;
    auto checks = [&](int count) {
      for (int i = 0; i < count; ++i, ++k) {
        const Term_* eq = m->make_equal(times(2, v.x), m->make_plus(times(k, v.y), times(3, v.z)));
        // y = w = 1, z = 0 for even k and 1 for odd k, x = (k + 3z) / 2.
        ASSERT_EQ(env.check_with_assumptions({brox::TheoryLit(eq)}), 1) << "k = " << k;
      }
    };
    auto rows = [&] { return std::stoi(stats_by_suffix(env)["num-tableau-rows"]); };
    checks(10);
    const int before = rows();
    checks(20);
    // One row per check for its equality's own form, no more.
    EXPECT_LE(rows() - before, 20);
  }
}

TEST(IntegerSolverTest, RealsTiedToIntegersByEqualitiesAreRounded) {
  // A real variable that an equality ties to integer combinations takes
  // values on a lattice; branching on the integers alone walked along the
  // unbounded directions of these problems for ever.
  const struct {
    const char* name;
    std::function<std::vector<const Term_*>(const Mixed&)> assertions;
    bool sat;
  } cases[] = {
      {"y = 2n - k, 0 < y < 1",
       [](const Mixed& v) {
         return std::vector<const Term_*>{
             v.m->make_equal(v.y, v.sum(v.mul(2, v.n), v.mul(-1, v.k))), v.lt(v.q(0), v.y),
             v.lt(v.y, v.q(1))};
       },
       false},
      {"3y = 2n - k, 0 < y < 1/3",
       [](const Mixed& v) {
         return std::vector<const Term_*>{
             v.m->make_equal(v.mul(3, v.y), v.sum(v.mul(2, v.n), v.mul(-1, v.k))),
             v.lt(v.q(0), v.y), v.lt(v.y, v.q(1, 3))};
       },
       false},
      {"6y = 3n + 2k, 1/7 < y < 1/5 (y = 1/6)",
       [](const Mixed& v) {
         return std::vector<const Term_*>{
             v.m->make_equal(v.mul(6, v.y), v.sum(v.mul(3, v.n), v.mul(2, v.k))),
             v.lt(v.q(1, 7), v.y), v.lt(v.y, v.q(1, 5))};
       },
       true},
      {"y = 2n - k and y + to_int(-y) != 0",
       [](const Mixed& v) {
         const Term_* f = v.m->make_floor(v.mul(-1, v.y));
         return std::vector<const Term_*>{
             v.m->make_equal(v.y, v.sum(v.mul(2, v.n), v.mul(-1, v.k))),
             v.m->make_not(v.m->make_equal(v.sum(v.y, f), v.q(0)))};
       },
       false},
      {"i + y <= 3k, y = 2n - k, not (i - f = 3 to_int((i - f)/3) and y + f = 0 and "
       "i - 4f = 6 to_int((i - 4f)/6)) with f = to_int(-y)",
       [](const Mixed& v) {
         const Term_* f = v.m->make_floor(v.mul(-1, v.y));
         auto divides = [&](int d, const Term_* t) {
           return v.m->make_equal(t, v.mul(d, v.m->make_floor(v.m->make_times(v.q(1, d), t))));
         };
         const Term_* all = v.m->make_and(divides(3, v.sum(v.i, v.mul(-1, f))),
                                          v.m->make_and(v.m->make_equal(v.sum(v.y, f), v.q(0)),
                                                        divides(6, v.sum(v.i, v.mul(-4, f)))));
         return std::vector<const Term_*>{
             v.m->make_leq(v.sum(v.i, v.sum(v.y, v.mul(-3, v.k))), v.q(0)),
             v.m->make_equal(v.sum(v.y, v.sum(v.k, v.mul(-2, v.n))), v.q(0)), v.m->make_not(all)};
       },
       true},
  };
  for (const auto& c : cases) {
    // Whether the search met the unbounded walk depended on its seed.
    for (int seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      expect_answer(seed, c.sat, [&](brox::Environment& env) {
        brox::TermManager* m = env.get_term_manager();
        return c.assertions({m, m->make_constant(env.declare_function("i", m->int_type)),
                             m->make_constant(env.declare_function("n", m->int_type)),
                             m->make_constant(env.declare_function("k", m->int_type)),
                             m->make_constant(env.declare_function("y", m->rat_type))});
      });
    }
  }
}

// The integer solver's trace at a verbosity for one problem over x, y, z.
std::string trace_of(int verbosity, const std::function<void(brox::Configuration&)>& options,
                     const std::function<std::vector<const Term_*>(const Vars&)>& assertions,
                     int answer) {
  brox::Configuration cfg;
  cfg.theory.euf.enabled = false;
  options(cfg);
  brox::Environment env(cfg, true);
  std::ostringstream text;
  brox::Logger& logger = env.get_logger();
  logger.out = &text;
  logger.enable_all_sections(false);
  logger.enable_section("LAZ");
  logger.verbosity = verbosity;
  brox::TermManager* m = env.get_term_manager();
  Vars v{m, m->make_constant(env.declare_function("x", m->int_type)),
         m->make_constant(env.declare_function("y", m->int_type)),
         m->make_constant(env.declare_function("z", m->int_type))};
  for (const Term_* a : assertions(v)) env.assert_formula(a);
  EXPECT_EQ(env.check(), answer);
  return text.str();
}

// The integer solver's lines of a trace, and whether one matches a pattern.
std::vector<std::string> laz_lines(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("LAZ - ", 0) == 0) out.push_back(line);
  }
  return out;
}

void expect_lines(const std::vector<std::string>& lines, const std::vector<const char*>& patterns) {
  for (const char* p : patterns) {
    const std::regex re(p);
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return std::regex_match(l, re); });
    EXPECT_TRUE(found) << p;
  }
}

// 1 <= 3x - 2y + 7z <= 2, 5 <= 2x + 3y - 5z <= 6, 5x + y + z = 3 as two
// inequalities: rationally feasible, no integer point.
std::vector<const Term_*> no_integer_point(const Vars& v) {
  return {v.m->make_leq(v.n(1), v.lin(3, -2, 7)), v.m->make_leq(v.lin(3, -2, 7), v.n(2)),
          v.m->make_leq(v.n(5), v.lin(2, 3, -5)), v.m->make_leq(v.lin(2, 3, -5), v.n(6)),
          v.m->make_leq(v.n(3), v.lin(5, 1, 1)),  v.m->make_leq(v.lin(5, 1, 1), v.n(3))};
}

TEST(IntegerSolverTrace, LemmaLinesAtLevelFourCandidateEquationsAtThree) {
  const struct {
    int cuts;
    std::vector<const char*> patterns;
  } cases[] = {
      {0,
       {"LAZ - non-integral solution found, determining constraints for B&B",
        "LAZ - building B&B clause from violated int var",
        "LAZ - found violated var: \\d+, term: [xyz]",
        "LAZ - B&B clause is: \\(<= .+\\) \\| \\(<= .+\\)", "LAZ - CANDIDATE EQUATION: \\d+"}},
      {1,
       {"LAZ - found defining constraint: \\d+, eq: .+ = 0",
        "LAZ - alpha = \\d+ \\(on \\d+ constraints\\)",
        "LAZ - defining constraints infeasible, conflict of size \\d+",
        "LAZ - def_unsat_proof: .+ = 0", "LAZ - threshold: \\d+",
        "LAZ - building B&B clause from unsat proof: .+ = 0"}},
      {3,
       {"LAZ - building extended B&B clause from defining constraint",
        "LAZ - B&B clause is: \\(not .+\\) \\| \\(= .+\\) \\| \\(<= .+\\)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cuts);
    auto options = [&](brox::Configuration& cfg) {
      // Elimination would read the equality written as two bounds and
      // refute the problem before the lemmas traced here.
      cfg.theory.la.laz_equality_elimination = false;
      cfg.theory.la.laz_internal_branch_and_bound = false;
      cfg.theory.la.laz_cuts_from_proofs_mode = c.cuts;
    };
    expect_lines(laz_lines(trace_of(4, options, no_integer_point, 0)), c.patterns);
    // Level 3 keeps the candidate equations only.
    const std::vector<std::string> brief = laz_lines(trace_of(3, options, no_integer_point, 0));
    ASSERT_FALSE(brief.empty());
    for (const std::string& l : brief) EXPECT_EQ(l.rfind("LAZ - CANDIDATE EQUATION: ", 0), 0u) << l;
  }
}

TEST(IntegerSolverTrace, EliminationLinesShowRewrittenConstraints) {
  auto knapsack = [](const Vars& v) {
    std::vector<const Term_*> a{v.m->make_equal(v.lin(7, 11, 13), v.n(59))};
    for (const Term_* t : {v.x, v.y, v.z}) {
      a.push_back(v.m->make_leq(v.n(0), t));
      a.push_back(v.m->make_leq(t, v.n(6)));
    }
    return a;
  };
  auto external = [](brox::Configuration& cfg) {
    cfg.theory.la.laz_internal_branch_and_bound = false;
  };
  // x <= 6 over x = -4z + 13s + 14 (s fresh) is -4z + 13s >= -8 negated.
  expect_lines(laz_lines(trace_of(4, external, knapsack, 1)),
               {"LAZ - substitution: 1\\*x1 \\+ -6 = 0 --> 4\\*x3 \\+ -13\\*x5 \\+ 8 = 0",
                "LAZ - substitution found in cache: 1\\*x1 <= 6 --> 4\\*x3 \\+ -13\\*x5 <= -8"});
}

// A bound whose rewrite is no tighter than an earlier one on the same form
// pushes nothing; the answer and the model are those without it.
TEST(IntegerSolverTrace, WeakerRewritesAreCoveredByTighterOnes) {
  for (const int weaker : {-3, -1}) {
    SCOPED_TRACE(weaker);
    brox::Configuration cfg;
    cfg.theory.euf.enabled = false;
    cfg.theory.la.laz_internal_branch_and_bound = false;
    cfg.model_generation = true;
    brox::Environment env(cfg, true);
    std::ostringstream text;
    brox::Logger& logger = env.get_logger();
    logger.out = &text;
    logger.enable_all_sections(false);
    logger.enable_section("LAZ");
    logger.verbosity = 4;
    brox::TermManager* m = env.get_term_manager();
    Vars v{m, m->make_constant(env.declare_function("x", m->int_type)),
           m->make_constant(env.declare_function("y", m->int_type)),
           m->make_constant(env.declare_function("z", m->int_type))};
    // 7x + 11y + 13z = 59 with 0 <= x, y, z <= 6, then x >= 1 and x >=
    // weaker: the points (5, 1, 1) and (1, 0, 4).
    env.assert_formula(m->make_equal(v.lin(7, 11, 13), v.n(59)));
    for (const Term_* t : {v.x, v.y, v.z}) {
      env.assert_formula(m->make_leq(v.n(0), t));
      env.assert_formula(m->make_leq(t, v.n(6)));
    }
    env.assert_formula(m->make_leq(v.n(1), v.x));
    env.assert_formula(m->make_leq(v.n(weaker), v.x));
    ASSERT_EQ(env.check(), 1);
    auto value = [&](const Term_* t) {
      return m->number_values.find(env.get_model_value(t)->get_symbol())->second;
    };
    const brox::QNumber x = value(v.x), y = value(v.y), z = value(v.z);
    EXPECT_EQ(brox::QNumber(7) * x + brox::QNumber(11) * y + brox::QNumber(13) * z,
              brox::QNumber(59));
    for (const brox::QNumber& q : {x, y, z}) {
      EXPECT_TRUE(q.is_integer() && !(q < brox::QNumber(0)) && !(brox::QNumber(6) < q)) << q;
    }
    EXPECT_FALSE(x < brox::QNumber(1));
    expect_lines(laz_lines(text.str()), {"LAZ - substitution covered: .*"});
  }
}

// A bound implied by a later, tighter one on the same form, as a walk of
// branch and bound leaves them: the internal search copies the rewrite of
// the tighter only. Over 7x + 11y + 13z = 59 (x = -4z + 13s + 14, s
// fresh) x >= 0 rewrites to -4z + 13s <= 14 and x >= 1 to <= 13.
TEST(IntegerSolverTrace, InternalSearchCopiesOnlyTheTightestBounds) {
  auto bounds = [](const Vars& v) {
    std::vector<const Term_*> a{v.m->make_equal(v.lin(7, 11, 13), v.n(59))};
    for (const Term_* t : {v.x, v.y, v.z}) {
      a.push_back(v.m->make_leq(v.n(0), t));
      a.push_back(v.m->make_leq(t, v.n(6)));
    }
    a.push_back(v.m->make_leq(v.n(1), v.x));
    return a;
  };
  std::vector<std::string> copied;
  for (const std::string& l : laz_lines(trace_of(
           4, [](brox::Configuration&) {}, bounds, 1))) {
    static const std::regex added("LAZ - adding simplified constraint: .*, linear: (.*)");
    std::smatch m;
    if (std::regex_match(l, m, added)) copied.push_back(m[1]);
  }
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied,
            (std::vector<std::string>{"-1*x3 <= 0", "-3*x3 + 7*x5 <= 9", "-4*x3 + 13*x5 <= 13",
                                      "1*x3 <= 6", "3*x3 + -7*x5 <= -3", "4*x3 + -13*x5 <= -8"}));
}

TEST(IntegerSolverTrace, InternalSearchLinesFollowItsFrames) {
  auto with_proofs = [](brox::Configuration& cfg) { cfg.proof_generation = true; };
  expect_lines(
      laz_lines(trace_of(4, with_proofs, no_integer_point, 0)),
      {"LAZ - initializing internal Branch&Bound",
       "LAZ - adding simplified constraint: (\\d+) \\(original: \\1\\), linear: .+ <= -?\\d+",
       "LAZ - internal BB: tot_redundant: 0",
       "LAZ - internal BB: non-integral solution found, determining constraints for B&B",
       "LAZ - internal BB: building BBFrame",
       "LAZ - internal BB: going left, constraint: \\d+, 1\\*x\\d+ <= -?\\d+",
       "LAZ - internal BB: conflict left!", "LAZ - internal BB: attached proof to constraint: \\d+",
       "LAZ - internal BB: going right, constraint: \\d+, 1\\*x\\d+ >= -?\\d+",
       "LAZ - internal BB: conflict right!", "LAZ - internal BB: backtracking",
       "LAZ - internal BB: final conflict!", "LAZ -  BB: constr: \\d+"});
  auto one_branch = [](brox::Configuration& cfg) {
    cfg.theory.la.laz_internal_branch_and_bound_limit = 2;
  };
  expect_lines(laz_lines(trace_of(4, one_branch, no_integer_point, 0)),
               {"LAZ - internal BB: reached limit on branches"});
}

}  // namespace

namespace {

TEST(IntegerSolverTest, FloorsOfTiedRealsArePinnedBesideTheEqualities) {
  // f = to_int(3y) with y = 3n - k is pinned to 9n - 3k by its two rounded
  // bounds, so it is a multiple of 3 and its remainder modulo 6 is 0 or 3.
  // The equality the pair makes must meet the remainder's (f = 6q + r):
  // without it, branching walked along n and k for ever.
  const struct {
    int remainder;
    bool sat;
  } cases[] = {{1, false}, {2, false}, {3, true}, {0, true}};
  for (const auto& c : cases) {
    for (int seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("remainder " + std::to_string(c.remainder) + ", seed " + std::to_string(seed));
      expect_answer(seed, c.sat, [&](brox::Environment& env) {
        brox::SmtLib2Parser reader(env.get_term_manager());
        std::istringstream in(
            "(declare-fun n () Int) (declare-fun k () Int) (declare-fun y () Real)"
            "(assert (= y (to_real (- (* 3 n) k))))"
            "(assert (= (- (to_int (* 3.0 y)) (* 6 (to_int (/ (to_real (to_int (* 3.0 y))) "
            "6.0)))) " +
            std::to_string(c.remainder) + "))");
        return reader.parse_list(in);
      });
    }
  }
}

TEST(IntegerSolverTest, CongruencesPinnedByTwoBoundsReachTheirNextSolution) {
  // 1 <= 65535n - 65536q <= 1, as the floor encoding of a quotient by a
  // large constant leaves it, holds only where n = 65535 (mod 65536). From
  // n >= 885 the relaxation moves n one unit per branch: the search must
  // take the congruence from the pinned form and jump to n = 65535.
  const struct {
    const char* extra;
    bool sat;
  } cases[] = {{"(assert (>= n 885))", true},
               {"(assert (>= n 885)) (assert (<= n 65535))", true},
               {"(assert (>= n 885)) (assert (<= n 65534))", false},
               {"(assert (>= q 885))", true},
               {"(assert (>= q 885)) (assert (<= q 65533))", false}};
  for (const auto& c : cases) {
    for (int cuts : {0, 1, 2, 3}) {
      for (int limit : {1, 100}) {
        SCOPED_TRACE(std::string(c.extra) + " cuts " + std::to_string(cuts) + " limit " +
                     std::to_string(limit));
        brox::Configuration cfg;
        cfg.theory.la.laz_cuts_from_proofs_mode = cuts;
        cfg.theory.la.laz_internal_branch_and_bound_limit = limit;
        expect_answer(cfg, c.sat, [&](brox::Environment& env) {
          brox::SmtLib2Parser reader(env.get_term_manager());
          std::istringstream in(std::string("(declare-fun n () Int) (declare-fun q () Int)"
                                            "(assert (<= (- (* 65535 n) (* 65536 q)) 1))"
                                            "(assert (>= (- (* 65535 n) (* 65536 q)) 1))") +
                                c.extra);
          return reader.parse_list(in);
        });
      }
    }
  }
}

}  // namespace

namespace {

TEST(IntegerSolverTest, QuotientsPinnedToOneNumberLeaveTheSearchAsItWas) {
  // The quotient of x3 + x4 by 99991, bounded below by 30, is pinned to 30
  // once branching bounds it above: a form of one variable, whose pair of
  // bounds the search copies anyway. Held as an equality, it had every
  // inequality over the quotient copied as a rewrite and kept the
  // variables of those rewrites from being dropped as one-sided: the
  // search gave up at every call, and branch and bound walked without end
  // where it finds a model within a few hundred lemmas otherwise.
  brox::Configuration cfg;
  expect_answer(
      cfg, true,
      [](brox::Environment& env) {
        brox::SmtLib2Parser reader(env.get_term_manager());
        std::istringstream in(
            "(declare-fun x0 () Int) (declare-fun x1 () Int) (declare-fun x2 () Int)"
            "(declare-fun x3 () Int) (declare-fun x4 () Int)"
            "(assert (>= x0 (- 669)))"
            "(assert (>= x3 1131))"
            "(assert (and (>= (div (+ (* 3 x1) (* (- 1048576) x3) 731) 10007) 9)"
            "             (or (= (mod (+ x3 (* (- 1) x0)) 255) 120)"
            "                 (>= (div (+ x0 x3 (- 359)) 256) 1))))"
            "(assert (>= (div (+ x3 x4) 99991) 30))"
            "(assert (= (div (+ (* 3 x4) 418) 255) (- 11)))"
            "(assert (and (= (mod (+ (* (- 10007) x1) x4) 65536) 60659)"
            "             (= (mod (+ x2 (* 3 x3)) 99991) 53377)))");
        return reader.parse_list(in);
      },
      1000000);
}

}  // namespace

namespace {

TEST(IntegerSolverTest, PinnedFormsOverFreshVariablesReachTheirNextSolution) {
  // The remainders of the second check are equalities that elimination
  // solves with fresh variables; the floor encoding of the quotient by
  // 65537 then pins a form over such a fresh variable. Left out of the
  // search, that congruence was walked one unit a branch, past the
  // search's limit at every call, and branch and bound walked on after it.
  // Both checks are sat: x0 = -3124594, x1 = 68256375873 satisfies every
  // assertion (z3 checked it), and each model is checked against them.
  brox::Configuration cfg;
  cfg.model_generation = true;
  brox::Environment env(cfg, true);
  PollBudget budget;
  budget.budget = 200000;
  env.set_termination_test(&budget);
  brox::SmtLib2Parser reader(env.get_term_manager());
  std::istringstream first(
      "(declare-fun x0 () Int) (declare-fun x1 () Int)"
      "(assert (<= x0 45143))"
      "(assert (>= x1 88203))"
      "(assert (and (or (distinct (* 1000 x0) 14886) (= (mod (* (- 3) x1) 99991) 2266))"
      "             (or (<= (* 65537 x1) (- 30573))"
      "                 (= (mod (+ (* 3 x1) (* 65535 x0) (- 450)) 10007) 177))))"
      "(assert (distinct (+ (* 3 x0) (* (- 65535) x1)) 7739))");
  std::istringstream second(
      "(assert (<= (div (+ x1 (* 65535 x0)) 65537) (- 21)))"
      "(assert (= (mod (* 65537 x1) 1048576) 435265))");
  std::vector<const Term_*> as;
  for (std::istringstream* in : {&first, &second}) {
    const std::vector<const Term_*> more = reader.parse_list(*in);
    for (const Term_* a : more) env.assert_formula(a);
    as.insert(as.end(), more.begin(), more.end());
    expect_check(env, budget, true, as);
  }
}

}  // namespace

namespace {

TEST(IntegerSolverTest, VariablesOfHeldPinnedFormsKeepTheirBoundsInTheModel) {
  // a + b is pinned to 2 by its two bounds, and e, f need the internal
  // search (their relaxation is not integral). The search holds the pinned
  // form, which eliminates b over a; a is bounded on one side only (by c),
  // so it was dropped as one-sided and moved in the model while b kept the
  // search's value: the model broke a + b = 2.
  for (const bool a_below_c : {true, false}) {
    for (int seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(a_below_c ? "a < c" : "c < a") + ", seed " + std::to_string(seed));
      brox::Configuration cfg;
      cfg.random_seed = seed;
      cfg.model_generation = true;
      brox::Environment env(cfg, true);
      brox::TermManager* m = env.get_term_manager();
      auto var = [&](const char* name) {
        return m->make_constant(env.declare_function(name, m->int_type));
      };
      const Term_* a = var("a");
      const Term_* b = var("b");
      const Term_* c = var("c");
      const Term_* e = var("e");
      const Term_* f = var("f");
      auto lt = [&](const Term_* x, const Term_* y) { return m->make_not(m->make_leq(y, x)); };
      env.assert_formula(m->make_leq(m->make_number(2), m->make_plus(a, b)));
      env.assert_formula(m->make_leq(m->make_plus(a, b), m->make_number(2)));
      env.assert_formula(a_below_c ? lt(a, c) : lt(c, a));
      env.assert_formula(lt(f, e));
      env.assert_formula(m->make_leq(m->make_number(4), m->make_plus(e, f)));
      ASSERT_EQ(env.check(), 1);
      auto value = [&](const Term_* t) {
        return m->number_values.find(env.get_model_value(t)->get_symbol())->second;
      };
      const brox::QNumber va = value(a), vb = value(b), vc = value(c), ve = value(e), vf = value(f);
      EXPECT_EQ(va + vb, brox::QNumber(2)) << va << " + " << vb;
      EXPECT_TRUE(a_below_c ? va < vc : vc < va) << va << ", " << vc;
      EXPECT_TRUE(vf < ve && !(ve + vf < brox::QNumber(4))) << ve << ", " << vf;
    }
  }
}

}  // namespace
