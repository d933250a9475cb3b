// The Diophantine system against independent facts: every consistent answer
// comes with a model that is built from the solved form and then checked on
// the original equations; every conflict with a combination of the given
// equations whose gcd test fails; and small systems against a brute-force
// search of a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/laz/DiophantineSystem.h"
#include "smtsolver/laz/FreshVarProvider.h"

namespace brox::laz {
namespace {

class CounterProvider : public FreshVarProvider {
 public:
  explicit CounterProvider(int first) : next(first) {}
  int new_var() override {
    if (!freed.empty()) {
      const int v = freed.back();
      freed.pop_back();
      return v;
    }
    return next++;
  }
  void free_var(int v) override { freed.push_back(v); }
  int next;
  std::vector<int> freed;
};

// Rows of (coefficients of x1..xn, constant), read as sum + constant = 0.
using Row = std::vector<int64_t>;

Equation make_eq(const Row& row) {
  Equation e;
  for (size_t i = 0; i + 1 < row.size(); ++i) e.add_var(QNumber(row[i]), static_cast<int>(i + 1));
  e.add_const(QNumber(row.back()));
  return e;
}

QNumber eval(const Equation& e, const std::vector<QNumber>& values) {
  QNumber s = e.get_const();
  for (const auto& t : e.terms()) s += t.coeff * values[static_cast<size_t>(t.var)];
  return s;
}

// Builds an integer solution from the solved form (free variables, fresh
// ones included, take the given seed values) and checks every row on it.
void expect_model_solves(DiophantineSystem& d, const std::vector<Row>& rows, int num_vars,
                         int num_fresh, std::mt19937& rng) {
  d.build_model();
  std::vector<QNumber> values(static_cast<size_t>(num_vars + num_fresh + 1));
  std::uniform_int_distribution<int> free_value(-3, 3);
  for (size_t v = 1; v < values.size(); ++v) values[v] = QNumber(free_value(rng));
  for (int v = 1; v <= num_vars; ++v) {
    Equation value;
    if (!d.get_model_value(v, &value)) continue;
    QNumber s = value.get_const();
    for (const auto& t : value.terms()) {
      ASSERT_FALSE(d.has_substitution(t.var)) << "value over an eliminated variable";
      s += t.coeff * values[static_cast<size_t>(t.var)];
    }
    values[static_cast<size_t>(v)] = s;
  }
  for (size_t v = 1; v < values.size(); ++v) ASSERT_TRUE(values[v].is_integer()) << v;
  for (const Row& r : rows) EXPECT_TRUE(eval(make_eq(r), values).is_zero());
}

// The combination named by the conflict has a gcd that does not divide its
// constant, so the rows have no common integer solution.
void expect_refuted(const DiophantineSystem& d, const std::vector<Row>& rows,
                    const std::vector<int>& row_ids) {
  std::vector<int> ids;
  std::vector<QNumber> coeffs;
  d.get_unsat_proof(&ids, &coeffs);
  ASSERT_FALSE(ids.empty());
  ASSERT_EQ(ids.size(), coeffs.size());
  Equation sum;
  for (size_t i = 0; i < ids.size(); ++i) {
    size_t k = 0;
    while (k < row_ids.size() && row_ids[k] != ids[i]) ++k;
    ASSERT_LT(k, row_ids.size()) << "unknown id " << ids[i];
    sum.comb_with(make_eq(rows[k]), coeffs[i]);
  }
  QNumber g(0);
  for (const auto& t : sum.terms()) {
    ASSERT_TRUE(t.coeff.is_integer()) << sum;
    g = gcd(g, t.coeff);
  }
  ASSERT_TRUE(sum.get_const().is_integer()) << sum;
  if (g.is_zero()) {
    EXPECT_FALSE(sum.get_const().is_zero()) << sum;
  } else {
    EXPECT_FALSE((sum.get_const() / g).is_integer()) << sum;
  }
}

bool brute_force(const std::vector<Row>& rows, int num_vars, int box) {
  std::vector<QNumber> values(static_cast<size_t>(num_vars + 1));
  std::vector<int> x(static_cast<size_t>(num_vars), -box);
  for (;;) {
    for (int i = 0; i < num_vars; ++i)
      values[static_cast<size_t>(i + 1)] = QNumber(x[static_cast<size_t>(i)]);
    bool all = true;
    for (const Row& r : rows) all = all && eval(make_eq(r), values).is_zero();
    if (all) return true;
    int i = 0;
    while (i < num_vars && x[static_cast<size_t>(i)] == box) x[static_cast<size_t>(i++)] = -box;
    if (i == num_vars) return false;
    ++x[static_cast<size_t>(i)];
  }
}

TEST(DiophantineSystemTest, HandCases) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    bool consistent;
  };
  const std::vector<Case> cases = {
      {"odd constant, even coefficient", {{2, -1}}, false},
      {"gcd 3 does not divide 2", {{3, 6, -2}}, false},
      {"coprime coefficients", {{3, 5, -1}}, true},
      {"two splits", {{7, 12, 31, -17}}, true},
      {"parallel rows", {{1, 1, -1}, {1, 1, -2}}, false},
      {"2x - 2y = 1", {{2, -2, -1}}, false},
      {"combination only", {{2, 3, 0, -1}, {4, 6, 0, 0}}, false},
      {"chained", {{6, 10, 15, -1}, {1, -1, 0, 0}}, true},
      {"constant zero, no variables", {{0, 0, 0}}, true},
      {"large coprime coefficients", {{1000000007, 998244353, -5}}, true},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows[0].size()) - 1;
    for (bool incremental : {false, true}) {
      CounterProvider provider(n + 1);
      DiophantineSystem d(&provider, incremental);
      std::vector<int> ids;
      bool ok = true;
      for (size_t i = 0; i < c.rows.size() && ok; ++i) {
        ids.push_back(static_cast<int>(i) + 1);
        ok = d.add_equation(ids.back(), make_eq(c.rows[i]));
      }
      if (ok) ok = d.check();
      ASSERT_EQ(ok, c.consistent) << "incremental " << incremental;
      if (ok) {
        expect_model_solves(d, c.rows, n, provider.next - n - 1, rng);
      } else {
        expect_refuted(d, c.rows, ids);
      }
    }
  }
}

TEST(DiophantineSystemTest, ConflictNamesBothEquationsWithOppositeMultipliers) {
  CounterProvider provider(3);
  DiophantineSystem d(&provider, true);
  ASSERT_TRUE(d.add_equation(1, make_eq({1, 1, -1})));
  ASSERT_FALSE(d.add_equation(2, make_eq({1, 1, -2})));
  std::vector<int> ids;
  std::vector<QNumber> coeffs;
  d.get_unsat_proof(&ids, &coeffs);
  EXPECT_EQ(ids, (std::vector<int>{2, 1}));
  EXPECT_EQ(coeffs, (std::vector<QNumber>{QNumber(1), QNumber(-1)}));
}

TEST(DiophantineSystemTest, PopFreesFreshVariablesNewestFirst) {
  CounterProvider provider(4);
  DiophantineSystem d(&provider, true);
  EXPECT_EQ(d.get_last_added_equation(), 0);
  ASSERT_TRUE(d.add_equation(5, make_eq({7, 12, 31, -17})));
  EXPECT_EQ(d.get_last_added_equation(), 5);
  const int made = provider.next - 4;
  ASSERT_GE(made, 2);
  EXPECT_TRUE(d.is_artificial_var(4, false));
  EXPECT_EQ(d.pop_equation(), 5);
  EXPECT_FALSE(d.is_artificial_var(4, false));
  EXPECT_FALSE(d.has_substitution(1) || d.has_substitution(2) || d.has_substitution(3));
  EXPECT_EQ(d.size(), 0u);
  EXPECT_EQ(d.get_last_added_equation(), 0);
  // Freed newest first, so the oldest comes back first.
  EXPECT_EQ(provider.new_var(), 4);
}

// Fresh numbers share the mapper's number space: one recycled while the
// mapper took its range back and handed it out anew belongs to the mapper.
TEST(DiophantineSystemTest, RecycledFreshNumberTakenBackByTheMapperStaysItsOwn) {
  la::LinearTermMapper mapper(nullptr);
  mapper.next_var() = 10;
  TermMapperFreshVarProvider provider(&mapper);
  const int slack = mapper.next_var()++;
  const int fresh = provider.new_var();
  provider.free_var(fresh);
  // A retracted constraint gives its variable and every later number back.
  mapper.free_vars_upto(slack);
  EXPECT_EQ(mapper.next_var()++, slack);
  EXPECT_EQ(mapper.next_var()++, fresh);
  EXPECT_EQ(provider.new_var(), fresh + 1);
}

// The same while a system still holds the fresh number: the mapper takes it
// back with its range and hands it out anew, another system's request reads
// the take-back, and only then the first system gives the number back (the
// defining constraints' system does so at its next use). Recycled, it would
// name the mapper's variable a second time.
TEST(DiophantineSystemTest, FreshNumberHeldWhileTheMapperTookItBackIsNotRecycled) {
  la::LinearTermMapper mapper(nullptr);
  mapper.next_var() = 10;
  TermMapperFreshVarProvider provider(&mapper);
  const int slack = mapper.next_var()++;
  const int held = provider.new_var();
  mapper.free_vars_upto(slack);
  EXPECT_EQ(mapper.next_var()++, slack);
  EXPECT_EQ(mapper.next_var()++, held);
  const int other = provider.new_var();
  EXPECT_EQ(other, held + 1);
  provider.free_var(held);
  EXPECT_EQ(provider.new_var(), held + 2);
  // A number handed out after the take-back is recycled as before.
  provider.free_var(other);
  EXPECT_EQ(provider.new_var(), other);
}

// The mapper takes a held fresh number back without handing it out again,
// so the next request takes it from the counter for a second holder. The
// first give-back (either holder's) must leave it taken: recycled then, it
// went to the other holder's system a second time while that one used it.
TEST(DiophantineSystemTest, FreshNumberWithTwoHoldersIsRecycledOnlyOnceBothGaveItBack) {
  la::LinearTermMapper mapper(nullptr);
  mapper.next_var() = 10;
  TermMapperFreshVarProvider provider(&mapper);
  const int slack = mapper.next_var()++;
  const int held = provider.new_var();
  mapper.free_vars_upto(slack);
  EXPECT_EQ(mapper.next_var()++, slack);
  ASSERT_EQ(provider.new_var(), held);
  provider.free_var(held);
  const int next = provider.new_var();
  EXPECT_EQ(next, held + 1);
  provider.free_var(next);
  provider.free_var(held);
  // Both gave it back: the newest freed number comes back first.
  EXPECT_EQ(provider.new_var(), held);
  EXPECT_EQ(provider.new_var(), next);
}

TEST(DiophantineSystemTest, ApplySubstitutionDividesByTheGcd) {
  CounterProvider provider(4);
  DiophantineSystem d(&provider, true);
  ASSERT_TRUE(d.add_equation(1, make_eq({1, -2, 0, 0})));  // x1 = 2·x2
  Equation in = make_eq({2, 2, 0, -3});                    // 2·x1 + 2·x2 - 3
  Equation out;
  std::vector<int> ids;
  QNumber divisor;
  std::vector<QNumber> coeffs;
  ASSERT_TRUE(d.apply_substitution(in, &out, &ids, &divisor, &coeffs));
  // 6·x2 - 3 divided by 6.
  EXPECT_EQ(divisor, QNumber(6));
  EXPECT_EQ(out.to_str(), "1*x2 + -1/2 = 0");
  EXPECT_EQ(ids, std::vector<int>{1});
  Equation untouched;
  EXPECT_FALSE(d.apply_substitution(make_eq({0, 0, 4, 2}), &untouched, &ids, &divisor, nullptr));
  EXPECT_TRUE(ids.empty());
}

TEST(DiophantineSystemTest, TextForms) {
  Equation e;
  EXPECT_EQ(e.to_str(), "EMPTY");
  e.add_var(QNumber(1), 3).add_var(QNumber(-2), 5).add_const(QNumber(7));
  EXPECT_EQ(e.to_str(), "1*x3 + -2*x5 + 7 = 0");
  std::ostringstream dump;
  CounterProvider provider(2);
  DiophantineSystem d(&provider, true);
  d.dump_tableau(dump);
  EXPECT_EQ(dump.str(),
            "BEGIN DIOPHANTINE TABLEAU\nequations:\n\nsubstituted_vars:\n\nsubstituted_eqs:\n"
            "\nvar_queue:\n\nequations_stack:\nEND DIOPHANTINE TABLEAU\n");
}

// Random systems: answers against a box search, models and refutations
// checked, and the incremental system (with pops) against a fresh
// non-incremental one on every prefix.
TEST(DiophantineSystemTest, RandomSystems) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> coeff(-6, 6), rows_count(1, 3), vars_count(1, 3);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const int n = vars_count(rng);
    std::vector<Row> rows(static_cast<size_t>(rows_count(rng)));
    for (Row& r : rows) {
      for (int i = 0; i <= n; ++i) r.push_back(coeff(rng));
    }
    CounterProvider inc_provider(n + 1);
    DiophantineSystem inc(&inc_provider, true);
    for (size_t k = 1; k <= rows.size(); ++k) {
      const std::vector<Row> prefix(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(k));
      std::vector<int> ids;
      for (size_t i = 1; i <= k; ++i) ids.push_back(static_cast<int>(i));
      CounterProvider provider(n + 1);
      DiophantineSystem batch(&provider, false);
      bool ok = true;
      for (size_t i = 0; i < k && ok; ++i) ok = batch.add_equation(ids[i], make_eq(prefix[i]));
      if (ok) ok = batch.check();
      const bool inc_ok = inc.add_equation(static_cast<int>(k), make_eq(rows[k - 1]));
      ASSERT_EQ(inc_ok, ok);
      if (brute_force(prefix, n, 4)) {
        ASSERT_TRUE(ok) << "a solution exists in the box";
      }
      if (ok) {
        expect_model_solves(batch, prefix, n, provider.next - n - 1, rng);
        expect_model_solves(inc, prefix, n, inc_provider.next - n - 1, rng);
      } else {
        expect_refuted(batch, prefix, ids);
        expect_refuted(inc, prefix, ids);
        ASSERT_EQ(inc.pop_equation(), static_cast<int>(k));
        break;
      }
    }
  }
}

// Chains of definitions (x1 defined over x2, x2 over x3, ...), grown, cut
// back and grown again: every rewrite is over free variables, the untracked
// rewrite agrees with the tracked one, and the tracked one is the input
// plus the combination of given rows it names (times the divisor).
TEST(DiophantineSystemTest, RewritesAlongChainsOfDefinitions) {
  std::mt19937 rng(56);
  std::uniform_int_distribution<int> small(-3, 3), unit(0, 1);
  const int n = 24;
  int combinations = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    CounterProvider provider(n + 1);
    DiophantineSystem d(&provider, true);
    std::vector<Row> rows;
    std::vector<int> ids;
    // Row i links x_(i+1) to x_(i+2): unit coefficients keep the chain,
    // others make fresh variables.
    auto chain_row = [&](int i) {
      Row r(static_cast<size_t>(n + 1), 0);
      r[static_cast<size_t>(i)] = unit(rng) != 0 || round % 2 == 0 ? 1 : 2;
      r[static_cast<size_t>(i + 1)] = unit(rng) != 0 ? -1 : 3;
      r[static_cast<size_t>(n)] = small(rng);
      return r;
    };
    auto check_rewrites = [&] {
      for (int probe = 0; probe < 6; ++probe) {
        Row in_row(static_cast<size_t>(n + 1), 0);
        for (const int v : {0, 1, probe, n / 2}) in_row[static_cast<size_t>(v)] = small(rng);
        in_row[static_cast<size_t>(n)] = small(rng);
        const Equation in = make_eq(in_row);
        Equation tracked, untracked;
        std::vector<int> used;
        std::vector<QNumber> multipliers;
        QNumber divisor, untracked_divisor;
        const bool changed = d.apply_substitution(in, &tracked, &used, &divisor, &multipliers);
        ASSERT_EQ(d.apply_substitution(in, &untracked, nullptr, &untracked_divisor, nullptr),
                  changed);
        ASSERT_EQ(untracked.to_str(), tracked.to_str());
        ASSERT_EQ(untracked_divisor, divisor);
        for (const auto& t : tracked.terms()) ASSERT_FALSE(d.has_substitution(t.var)) << tracked;
        Equation sum = in;
        for (size_t i = 0; i < used.size(); ++i) {
          const size_t k =
              static_cast<size_t>(std::find(ids.begin(), ids.end(), used[i]) - ids.begin());
          ASSERT_LT(k, rows.size()) << "unknown id " << used[i];
          sum.comb_with(make_eq(rows[k]), multipliers[i]);
        }
        // Over fresh variables the rewrite is no combination of the rows.
        const bool over_given = std::all_of(tracked.terms().begin(), tracked.terms().end(),
                                            [&](const auto& t) { return t.var <= n; });
        Equation scaled = tracked;
        if (!divisor.is_zero()) scaled.mult(divisor);
        if (changed && over_given) {
          ++combinations;
          ASSERT_EQ(sum.to_str(), scaled.to_str());
        }
      }
    };
    bool ok = true;
    for (int i = 0; i + 1 < n && ok; ++i) {
      rows.push_back(chain_row(i));
      ids.push_back(i + 1);
      ok = d.add_equation(ids.back(), make_eq(rows.back()));
      if (!ok) {
        d.pop_equation();
        rows.pop_back();
        ids.pop_back();
        ok = true;
        continue;
      }
      if (i % 5 == 4) check_rewrites();
      if (i == n / 2) {
        // Cut the chain back and let it grow again with other rows.
        for (int k = 0; k < 4 && !ids.empty(); ++k) {
          ASSERT_EQ(d.pop_equation(), ids.back());
          rows.pop_back();
          ids.pop_back();
        }
        check_rewrites();
      }
    }
    check_rewrites();
    expect_model_solves(d, rows, n, provider.next - n - 1, rng);
  }
  EXPECT_GT(combinations, 100);
}

}  // namespace
}  // namespace brox::laz
