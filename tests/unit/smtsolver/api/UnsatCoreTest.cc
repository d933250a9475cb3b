// Unsat cores of the environment in the three modes (proof, external
// extractor, assumption labels): every core is a set of asserted formulas,
// each once, whose conjunction is unsatisfiable by its truth table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/UnsatCoreStore.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

// Four variables have 16 assignments, so a truth table takes the low 16 bits of a uint32_t. With 5
// variables kAll would shift by 32, which is undefined for a 32-bit type.
constexpr int kUnsatCoreVars = 4;

// Bit i of the table is the value of variable v under assignment i, namely bit v of i: 0xAAAA for
// v = 0, 0xCCCC for v = 1.
uint32_t unsat_core_var_table(int v) {
  uint32_t t = 0;
  for (int i = 0; i < (1 << kUnsatCoreVars); ++i) {
    if ((i >> v) & 1) t |= 1u << i;
  }
  return t;
}
// 0xFFFF, the table of true. Conjunction is &, disjunction is |, and 0 means no model.
constexpr uint32_t kAll = (1u << (1 << kUnsatCoreVars)) - 1;

// Deletion-based extractor over its own DPLL engine: drops every group
// whose clauses are not needed for unsatisfiability.
class DeletionExtractor : public brox::BooleanUnsatCoreExtractor {
 public:
  // groups[i] is the group of clauses[i]. Group 0 takes part in each solver call and is not
  // reported. Each other group is left out in turn and put back if the rest is satisfiable: with
  // x, not x and y as groups 1 to 3, the first two return and 3 stays out.
  bool operator()(const std::vector<std::vector<int>>& clauses, const std::vector<int>& groups,
                  std::vector<int>& core_groups) override {
    ++calls;
    // Failures on demand: kRefuse returns false, kOutOfRange claims success but names group 1000.
    if (answer != Answer::kSound) {
      if (answer == Answer::kOutOfRange) core_groups.push_back(1000);
      return answer == Answer::kOutOfRange;
    }
    std::set<int> keep(groups.begin(), groups.end());
    keep.erase(0);
    // Loops over a copy, since erasing g from keep would invalidate an iterator standing on it.
    for (int g : std::set<int>(keep)) {
      keep.erase(g);
      if (satisfiable(clauses, groups, keep)) keep.insert(g);
    }
    core_groups.assign(keep.begin(), keep.end());
    return true;
  }
  static bool satisfiable(const std::vector<std::vector<int>>& clauses,
                          const std::vector<int>& groups, const std::set<int>& keep) {
    brox::Configuration cfg;
    brox::DpllSolver s(&cfg.dpll, nullptr);
    for (size_t i = 0; i < clauses.size(); ++i) {
      if (groups[i] != 0 && keep.count(groups[i]) == 0) continue;
      std::vector<brox::dpll::Lit> lits;
      for (int d : clauses[i]) {
        // Outside numbering starts at 1 and the sign negates: -3 is variable 2, negated. Variables
        // up to v must exist before the clause is added.
        const int v = (d < 0 ? -d : d) - 1;
        while (s.next_var() <= v) s.new_var();
        lits.push_back(brox::dpll::mk_lit(v, d < 0));
      }
      s.add_clause_inplace(lits, false, true);
    }
    return s.solve();
  }
  enum class Answer { kSound, kRefuse, kOutOfRange } answer = Answer::kSound;
  int calls = 0;
};

struct CoreEnv {
  // Members are initialized in declaration order and configure writes to cfg while env is being
  // initialized, so cfg has to stay declared above env.
  explicit CoreEnv(int mode, bool shallow = false) : env(configure(cfg, mode, shallow), true) {
    m = env.get_term_manager();
    for (int i = 0; i < kUnsatCoreVars; ++i) {
      vars.push_back(m->make_constant(env.declare_function("v" + std::to_string(i), m->bool_type)));
    }
    if (mode == 2) env.set_external_core_extractor(&extractor);
  }
  // What setting the option does to the configuration.
  static const brox::Configuration& configure(brox::Configuration& c, int mode, bool shallow) {
    c.shallow_incrementality = shallow;
    c.unsat_core_generation = mode;
    // Propagation takes asserted definitions out of the formulas; it stays on just in mode 0,
    // where no core can be asked for.
    c.preprocessor.toplevel_propagation = mode == 0;
    c.proof_generation = mode == 1;
    c.dpll.store_tlemmas = mode == 2;
    return c;
  }
  // A random small clause set and its truth table.
  const Term_* random_formula(std::mt19937& rng) {
    const Term_* f = m->true_term;
    uint32_t table = kAll;
    // The bound is drawn anew before each pass: the first pass always runs, the second in about
    // half the cases, and a third cannot, as 2 < 1 + 1 is false. The literal loop works the same
    // way, so clauses have one or two literals.
    for (int c = 0; c < 1 + static_cast<int>(rng() % 2); ++c) {
      const Term_* cl = m->false_term;
      uint32_t ct = 0;
      for (int k = 0; k < 1 + static_cast<int>(rng() % 2); ++k) {
        const int v = static_cast<int>(rng() % kUnsatCoreVars);
        const bool neg = rng() % 2 != 0;
        cl = m->make_or(cl, neg ? m->make_not(vars[v]) : vars[v]);
        // The complement also sets the upper 16 bits, hence the mask: not v0 is 0x5555.
        ct |= neg ? ~unsat_core_var_table(v) & kAll : unsat_core_var_table(v);
      }
      f = m->make_and(f, cl);
      table &= ct;
    }
    // The oracle for later checks. A lookup with [] of a formula missing here would give 0, the
    // table of a contradiction.
    tables[f] = table;
    return f;
  }
  brox::Configuration cfg;
  brox::Environment env;
  brox::TermManager* m;
  std::vector<const Term_*> vars;
  std::map<const Term_*, uint32_t> tables;
  DeletionExtractor extractor;
};

TEST(UnsatCore, CoresAreUnsatisfiableSubsetsOfTheAssertionsInEveryMode) {
  for (int mode : {1, 2, 3}) {
    int cores = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::mt19937 rng(seed);
      CoreEnv e(mode);
      // Mirrors the environment's stack of backtrack points; both must be pushed and popped
      // together.
      std::vector<std::vector<const Term_*>> frames(1);
      auto assert_one = [&](const Term_* f) {
        e.env.assert_formula(f);
        frames.back().push_back(f);
      };
      for (int i = 0; i < 4; ++i) assert_one(e.random_formula(rng));
      // A formula asserted twice is in a core at most once.
      assert_one(frames[0][0]);
      e.env.push_backtrack_point();
      frames.emplace_back();
      for (int i = 0; i < 4; ++i) assert_one(e.random_formula(rng));
      for (int round = 0; round < 2; ++round) {
        // The expected answer, found without the solver. The set is rebuilt each round, so a core
        // that names a formula popped since fails.
        uint32_t table = kAll;
        std::set<const Term_*> asserted;
        for (auto& fr : frames) {
          for (const Term_* f : fr) {
            table &= e.tables[f];
            asserted.insert(f);
          }
        }
        const std::string where = "mode " + std::to_string(mode) + " seed " + std::to_string(seed) +
                                  " round " + std::to_string(round);
        ASSERT_EQ(e.env.check(), table == 0 ? 0 : 1) << where;
        if (table == 0) {
          const std::vector<const Term_*> core = e.env.get_unsat_core();
          ASSERT_FALSE(core.empty()) << where;
          uint32_t core_table = kAll;
          std::set<const Term_*> unique;
          for (const Term_* f : core) {
            EXPECT_TRUE(asserted.count(f) != 0) << where;
            EXPECT_TRUE(unique.insert(f).second) << where << ": twice in the core";
            core_table &= e.tables[f];
          }
          EXPECT_EQ(core_table, 0u) << where;
          EXPECT_EQ(e.env.get_unsat_core(), core) << where;
          std::vector<const Term_*> walked;
          for (auto it = e.env.unsat_core_begin(), end = e.env.unsat_core_end(); it != end; ++it) {
            walked.push_back(*it);
          }
          EXPECT_EQ(walked, core) << where;
          ++cores;
        }
        if (frames.size() == 1) break;
        e.env.pop_backtrack_point();
        frames.pop_back();
      }
    }
    // With too few unsatisfiable seeds the core checks above would pass without having run.
    EXPECT_GT(cores, 10) << "mode " << mode;
  }
}

// x and not x contradict each other as well, yet false alone is expected as the core. After the
// pop x remains and is satisfiable.
TEST(UnsatCore, FalseAssertedIsTheWholeCoreUntilItsPointIsPopped) {
  for (int mode : {1, 2, 3}) {
    CoreEnv e(mode);
    const Term_* x = e.vars[0];
    e.env.assert_formula(x);
    e.env.push_backtrack_point();
    e.env.assert_formula(e.m->false_term);
    e.env.assert_formula(e.m->make_not(x));
    EXPECT_EQ(e.env.check(), 0) << mode;
    EXPECT_EQ(e.env.get_unsat_core(), std::vector<const Term_*>{e.m->false_term}) << mode;
    e.env.pop_backtrack_point();
    EXPECT_EQ(e.env.check(), 1) << mode;
  }
}

// A formula asserted outside a point and again inside it keeps its outer
// clauses when the inner one is popped; in shallow mode a core found inside
// a point is not handed out after its pop.
TEST(UnsatCore, PopsKeepTheOuterFormulaAndForgetTheInnerCore) {
  for (int mode : {1, 2, 3}) {
    for (bool shallow : {false, true}) {
      const std::string where = "mode " + std::to_string(mode) + (shallow ? " shallow" : "");
      CoreEnv e(mode, shallow);
      const Term_* x = e.vars[0];
      const Term_* y = e.vars[1];
      e.env.assert_formula(x);
      e.env.push_backtrack_point();
      e.env.assert_formula(x);
      e.env.assert_formula(e.m->make_not(x));
      EXPECT_EQ(e.env.check(), 0) << where;
      // Makes sure a core has been computed before the pop, so that a stale one would show up
      // below.
      e.env.get_unsat_core();
      e.env.pop_backtrack_point();
      e.env.push_backtrack_point();
      // Unsatisfiable only with the outer x.
      e.env.assert_formula(e.m->make_iff(e.m->make_not(x), e.m->make_or(x, y)));
      // With x true, not x is false and x or y is true, so the equivalence fails; with x false and
      // y true it holds. The core needs both formulas.
      EXPECT_EQ(e.env.check(), 0) << where;
      std::vector<const Term_*> core = e.env.get_unsat_core();
      std::sort(core.begin(), core.end());
      std::vector<const Term_*> expected{x, e.m->make_iff(e.m->make_not(x), e.m->make_or(x, y))};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(core, expected) << where;
    }
  }
}

TEST(UnsatCore, ErrorsAreReportedAgainNeverAnEmptyCore) {
  // A call that throws nothing gives "no error", which matches none of the messages expected
  // below.
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const brox::Exception& ex) {
      return std::string(ex.what());
    }
    return std::string("no error");
  };
  {
    CoreEnv e(0);
    EXPECT_EQ(message([&] { e.env.get_unsat_core(); }), "unsat core generation not enabled");
    EXPECT_EQ(message([&] { e.env.unsat_core_begin(); }), "unsat core generation not enabled");
    EXPECT_EQ(message([&] { e.env.unsat_core_end(); }), "unsat core generation not enabled");
    EXPECT_EQ(message([&] { e.env.set_external_core_extractor(nullptr); }),
              "unsat core generation not enabled");
  }
  {
    CoreEnv e(1);
    e.env.assert_formula(e.vars[0]);
    EXPECT_EQ(e.env.check(), 1);
    // Asked twice, since the first failure must not leave an empty core for the second request.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(message([&] { e.env.get_unsat_core(); }),
                "no unsatisfiability proof, impossible to compute unsat core");
    }
  }
  for (auto answer : {DeletionExtractor::Answer::kRefuse, DeletionExtractor::Answer::kOutOfRange}) {
    CoreEnv e(2);
    e.extractor.answer = answer;
    e.env.assert_formula(e.vars[0]);
    e.env.assert_formula(e.m->make_not(e.vars[0]));
    EXPECT_EQ(e.env.check(), 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(message([&] { e.env.get_unsat_core(); }),
                "failure in computing unsat core with external extractor");
    }
    // One extractor run per failed request and none from check(). A sound answer then succeeds
    // without another check.
    EXPECT_EQ(e.extractor.calls, 2);
    e.extractor.answer = DeletionExtractor::Answer::kSound;
    EXPECT_EQ(e.env.get_unsat_core().size(), 2u);
  }
}

TEST(UnsatCore, DimacsFormAndOrderOfTheExtractorsClauses) {
  using brox::UnsatCoreStore;
  using brox::dpll::mk_lit;
  auto clause = [](int32_t id, std::vector<brox::dpll::Lit> lits) {
    return brox::dpll::Clause_new(false, id, lits.data(), lits.size(), false, false);
  };
  // Literals of the variables in points are left out of the converted clause: {0, not 4, not 7}
  // becomes {-5, 1}, each variable shifted by one.
  brox::hsh::HashSet<int> points;
  points.insert(7);
  std::vector<int> out;
  brox::dpll::Clause* a = clause(3, {mk_lit(0), mk_lit(4, true), mk_lit(7, true)});
  UnsatCoreStore::clause_to_dimacs(a, points, out);
  EXPECT_EQ(out, (std::vector<int>{-5, 1}));
  brox::dpll::Clause* guard_only = clause(7, {mk_lit(7, true)});
  // out still holds the previous clause, so the conversion has to empty it first.
  UnsatCoreStore::clause_to_dimacs(guard_only, points, out);
  EXPECT_TRUE(out.empty());
  brox::dpll::Clause* short0 = clause(0, {mk_lit(5)});
  brox::dpll::Clause* long0 = clause(0, {mk_lit(1), mk_lit(2)});
  brox::dpll::Clause* long0b = clause(0, {mk_lit(1), mk_lit(3)});
  struct Case {
    brox::dpll::Clause *x, *y;
    bool lt;
  };
  // Id first, then length, then literals: a precedes guard_only by 3 < 7 although it is longer,
  // short0 precedes long0 with one literal against two, and long0 precedes long0b by its second
  // literal. No clause precedes itself, as sorting requires.
  for (const Case& c : std::vector<Case>{{a, guard_only, true},
                                         {guard_only, a, false},
                                         {short0, long0, true},
                                         {long0, long0b, true},
                                         {long0b, long0, false},
                                         {long0, long0, false},
                                         {short0, a, true}}) {
    EXPECT_EQ(UnsatCoreStore::DimacsClause_lt(c.x, c.y), c.lt) << *c.x << " " << *c.y;
  }
  for (auto* c : {a, guard_only, short0, long0, long0b}) c->release();
}

}  // namespace
