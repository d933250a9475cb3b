/*
 * Checks at-most and at-least constraints built as AIG literals by evaluating them on every input
 * assignment and comparing with a plain count. A small recursive evaluator reads the graph; in it
 * bit 0 of the assignment is variable 1. Further tests pin down counter widths, bounds that fold
 * to constants and bounds supplied as literals.
 */
#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "quorvex/Cardinality.h"
#include "quorvex/Model.h"

namespace quorvex {
namespace {

// Evaluates a literal with variable i (from 1) set to bit i - 1 of bits.
bool cardinality_eval(literal l, uint64_t bits, std::unordered_map<uint64_t, bool>& memo,
                      const AigManager& m) {
  // The memo holds values of unsigned nodes, so a literal and its complement share one entry and
  // the sign is applied only on return.
  const literal n = aig_plain(l);
  bool v;
  auto it = memo.find(aig_id(n));
  if (it != memo.end()) {
    v = it->second;
  } else {
    // The constant comes first because it is not an AND either and would otherwise be read as a
    // variable.
    if (n == m.aig_true())
      v = true;
    else if (!aig_is_and(n))
      v = (bits >> (aig_var_index(n) - 1)) & 1;
    else
      v = cardinality_eval(aig_node(n)->left, bits, memo, m) &&
          cardinality_eval(aig_node(n)->right, bits, memo, m);
    memo[aig_id(n)] = v;
  }
  return aig_sign(l) ? !v : v;
}

bool cardinality_eval(literal l, uint64_t bits, const AigManager& m) {
  std::unordered_map<uint64_t, bool> memo;
  return cardinality_eval(l, bits, memo, m);
}

TEST(Cardinality, CounterWidth) {
  Model model(nullptr);
  const literal x = model.aigmgr()->aig_var(1);
  // The width needed to write n itself, with at least one bit: n = 0 gives 1, 4 gives 3 and 8
  // gives 4.
  const unsigned widths[] = {1, 1, 2, 2, 3, 3, 3, 3, 4};
  for (size_t n = 0; n < 9; ++n)
    EXPECT_EQ(get_atmost_num_bits(std::vector<literal>(n, x)), widths[n]);
  std::vector<literal> num(3);
  // 0xd is 1101 in binary; three places keep 101 and drop the top bit.
  make_number(model.aigmgr(), 0xd, num);
  const literal t = model.aigmgr()->aig_true(), f = model.aigmgr()->aig_false();
  EXPECT_EQ(num, (std::vector<literal>{t, f, t}));
}

// Both constructions against counting, for every assignment of up to eight
// literals and every bound, including literals repeated or negated.
TEST(Cardinality, AgreesWithCountingOnEveryAssignment) {
  for (size_t n = 1; n <= 8; ++n) {
    Model model(nullptr);
    AigManager& m = *model.aigmgr();
    std::vector<literal> lits;
    for (size_t i = 0; i < n; ++i) lits.push_back(m.aig_var(int32_t(i + 1)));
    if (n == 7) {  // a negated literal and a repeated one
      lits[5] = AigManager::aig_not(lits[5]);
      lits[6] = lits[0];
    }
    // With seven literals variable 7 is unused. Setting only variable 1 then counts 3: two for the
    // repeated literal, one for the negated variable 6.
    const uint64_t vars = n == 7 ? 6 : n;
    for (uint64_t k = 0; k <= n + 1; ++k) {
      for (bool adder : {false, true}) {
        const literal most = make_atmost(&model, lits, k, adder);
        const literal least = make_atleast(&model, lits, k, adder);
        for (uint64_t bits = 0; bits < (uint64_t(1) << vars); ++bits) {
          uint64_t count = 0;
          for (literal l : lits) count += cardinality_eval(l, bits, m);
          ASSERT_EQ(cardinality_eval(most, bits, m), count <= k)
              << n << " " << k << " " << adder << " " << bits;
          ASSERT_EQ(cardinality_eval(least, bits, m), count >= k)
              << n << " " << k << " " << adder << " " << bits;
        }
      }
    }
  }
}

TEST(Cardinality, ConstantAnswers) {
  Model model(nullptr);
  AigManager& m = *model.aigmgr();
  const std::vector<literal> lits{m.aig_var(1), m.aig_var(2), m.aig_var(3)};
  // Comparing literals demands the constant itself, not merely an equivalent circuit.
  for (bool adder : {false, true}) {
    EXPECT_EQ(make_atmost(&model, lits, 3, adder), m.aig_true());
    EXPECT_EQ(make_atmost(&model, lits, 9, adder), m.aig_true());
    EXPECT_EQ(make_atleast(&model, lits, 0, adder), m.aig_true());
    EXPECT_EQ(make_atleast(&model, lits, 4, adder), m.aig_false());
  }
}

// A bound of fresh variables, tied to a number afterwards.
TEST(Cardinality, BoundGivenAsLiterals) {
  Model model(nullptr);
  AigManager& m = *model.aigmgr();
  const size_t n = 5;
  std::vector<literal> lits;
  for (size_t i = 0; i < n; ++i) lits.push_back(m.aig_var(int32_t(i + 1)));
  std::vector<literal> bound;
  for (unsigned i = 0; i < get_atmost_num_bits(lits); ++i)
    bound.push_back(m.aig_var(int32_t(n + 1 + i)));
  const literal r = make_atmost(&model, lits, bound);
  for (uint64_t b = 0; b < (uint64_t(1) << bound.size()); ++b) {
    for (uint64_t bits = 0; bits < (uint64_t(1) << n); ++bits) {
      const uint64_t count = uint64_t(__builtin_popcountll(bits));
      // Bound bit i is variable 6 + i, lowest first, so b = 2 sets variable 7. The values of b run
      // to 7, past the five literals.
      ASSERT_EQ(cardinality_eval(r, bits | (b << n), m), count <= b) << b << " " << bits;
    }
  }
  std::vector<literal> two(bound.size());
  make_number(&m, 2, two);
  AigMap tie;
  for (size_t i = 0; i < bound.size(); ++i) tie[bound[i]] = two[i];
  // After the substitution the bound variables are gone, so the assignment needs only the input
  // bits; left in place they would read as 0.
  const literal at_most_two = m.apply_subst(r, tie);
  for (uint64_t bits = 0; bits < (uint64_t(1) << n); ++bits)
    EXPECT_EQ(cardinality_eval(at_most_two, bits, m), __builtin_popcountll(bits) <= 2) << bits;
}

}  // namespace
}  // namespace quorvex
