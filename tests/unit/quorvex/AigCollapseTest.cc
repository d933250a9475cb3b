#include "quorvex/AigCollapse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvex {
namespace {

constexpr int kVars = 7;

// The value of f when variable i (1 ... kVars) is bit i - 1 of bits.
bool eval(literal f, unsigned bits) {
  std::unordered_map<literal, bool> memo;
  std::function<bool(literal)> value = [&](literal n) -> bool {
    const literal p = aig_plain(n);
    auto it = memo.find(p);
    bool v;
    if (it != memo.end()) {
      v = it->second;
    } else if (aig_is_and(p)) {
      v = value(aig_node(p)->left) && value(aig_node(p)->right);
      memo.emplace(p, v);
    } else if (aig_var_index(p) == 0) {
      v = true;  // the constant node
    } else {
      v = (bits >> (aig_var_index(p) - 1)) & 1;
    }
    return aig_sign(n) ? !v : v;
  };
  return value(f);
}

literal xor2(AigManager& m, literal a, literal b) {
  return AigManager::aig_not(m.aig_iff(a, b));
}

struct Case {
  std::string name;
  // The roots, and whether collapsing must make their cone smaller.
  std::function<std::vector<literal>(AigManager&, const std::vector<literal>&)> build;
  bool shrinks;
};

// Each case is rebuilt, collapsed and compared with the original on every
// assignment of the variables.
TEST(AigCollapse, EquivalentAndNeverLarger) {
  const std::vector<Case> cases = {
      // The same parity built twice along different bracketings, and the two
      // copies joined so that only the diagram sees they are one function.
      {"parity built twice",
       [](AigManager& m, const std::vector<literal>& x) {
         literal left = x[0], right = x[kVars - 1];
         for (int i = 1; i < kVars; ++i) left = xor2(m, left, x[size_t(i)]);
         for (int i = kVars - 2; i >= 0; --i) right = xor2(m, x[size_t(i)], right);
         return std::vector<literal>{m.aig_and(left, right)};
       },
       true},
      // A formula and its negation built in the other order: false.
      {"hidden contradiction",
       [](AigManager& m, const std::vector<literal>& x) {
         literal f = m.aig_true();
         for (int i = 0; i + 1 < kVars; ++i)
           f = m.aig_and(f, m.aig_or(x[size_t(i)], x[size_t(i + 1)]));
         literal g = m.aig_false();
         for (int i = kVars - 2; i >= 0; --i)
           g = m.aig_or(g, m.aig_and(AigManager::aig_not(x[size_t(i)]),
                                     AigManager::aig_not(x[size_t(i + 1)])));
         return std::vector<literal>{m.aig_and(f, g)};
       },
       true},
      // Parity once: its diagram's formula is no smaller than the graph.
      {"parity once",
       [](AigManager& m, const std::vector<literal>& x) {
         literal f = x[0];
         for (int i = 1; i < kVars; ++i) f = xor2(m, f, x[size_t(i)]);
         return std::vector<literal>{f};
       },
       false},
      // Several roots sharing sub-formulas, collapsed together.
      {"shared roots",
       [](AigManager& m, const std::vector<literal>& x) {
         std::vector<literal> roots;
         literal acc = x[0];
         for (int i = 1; i < kVars; ++i) {
           acc = m.aig_or(m.aig_and(acc, x[size_t(i)]),
                          m.aig_and(acc, AigManager::aig_not(x[size_t(i)])));
           roots.push_back(m.aig_and(acc, xor2(m, x[size_t(i)], x[size_t(i - 1)])));
         }
         return roots;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AigManager m;
    std::vector<literal> x;
    for (int i = 1; i <= kVars; ++i) x.push_back(m.aig_var(i));
    const std::vector<literal> before = c.build(m, x);
    std::vector<literal> after = before;
    AigCollapse collapse(&m);
    collapse.collapse(after);
    ASSERT_EQ(after.size(), before.size());
    for (unsigned bits = 0; bits < (1u << kVars); ++bits)
      for (size_t r = 0; r < before.size(); ++r)
        ASSERT_EQ(eval(after[r], bits), eval(before[r], bits)) << "root " << r << " at " << bits;
    const uint64_t in = AigCollapse::cone_ands(before), out = AigCollapse::cone_ands(after);
    EXPECT_EQ(collapse.nodes_in, in);
    EXPECT_EQ(collapse.nodes_out, out);
    if (c.shrinks)
      EXPECT_LT(out, in);
    else
      EXPECT_EQ(after, before);
  }
}

// One collapser reused over formulas of very different sizes (its tables
// grow for the large ones and are kept for the next) gives each formula the
// literal a fresh collapser gives it; so does one whose conjunction cache
// is far too small for the larger formulas and forgets it again and again.
TEST(AigCollapse, ReusedCollapserGivesWhatAFreshOneGives) {
  AigManager m;
  std::vector<literal> x;
  for (int i = 1; i <= 40; ++i) x.push_back(m.aig_var(i));
  // A parity of the first n variables bracketed two ways and joined, a
  // chain of disjunctions over n variables and its hidden contradiction.
  auto formula = [&](int kind, int n) {
    if (kind == 0) {
      literal left = x[0], right = x[size_t(n - 1)];
      for (int i = 1; i < n; ++i) left = xor2(m, left, x[size_t(i)]);
      for (int i = n - 2; i >= 0; --i) right = xor2(m, x[size_t(i)], right);
      return m.aig_and(left, right);
    }
    literal f = m.aig_true(), g = m.aig_false();
    for (int i = 0; i + 1 < n; ++i) {
      f = m.aig_and(f, m.aig_or(x[size_t(i)], x[size_t(i + 1)]));
      g = m.aig_or(
          g, m.aig_and(AigManager::aig_not(x[size_t(i)]), AigManager::aig_not(x[size_t(i + 1)])));
    }
    return kind == 1 ? m.aig_and(f, m.aig_or(g, x[size_t(n / 2)])) : m.aig_and(f, g);
  };
  AigCollapse reused(&m);
  AigCollapse forgetful(&m, 64);
  for (int n : {4, 40, 6, 24, 3, 40, 8}) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << n << " variables");
      const literal f = formula(kind, n);
      AigCollapse fresh(&m);
      const literal expected = fresh.collapse(f);
      EXPECT_EQ(reused.collapse(f), expected);
      EXPECT_EQ(forgetful.collapse(f), expected);
      if (kind == 2) {
        EXPECT_EQ(expected, m.aig_false());
      }
    }
  }
}

}  // namespace
}  // namespace quorvex
