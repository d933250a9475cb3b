#include <gtest/gtest.h>

#include <string>

#include "ic3smt/param/CardManager.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/ic3smt/param/BoolEval.h"

namespace brox::ic3 {
namespace {

using testing::eval;

class Card : public ::testing::Test {
 protected:
  Card() {
    for (int i = 0; i < 6; ++i) {
      vars.push_back(tm.make_constant(tm.make_symbol("v" + std::to_string(i), tm.bool_type)));
    }
  }
  hsh::HashMap<const Term_*, bool> valuation(uint32_t bits, size_t n) {
    hsh::HashMap<const Term_*, bool> v;
    for (size_t i = 0; i < n; ++i) v[vars[i]] = ((bits >> i) & 1) != 0;
    return v;
  }

  TermManager tm;
  TermList vars;
};

// Every k and every valuation of up to six elements, each element read
// with the sign it carries or negated as a whole.
TEST_F(Card, AtMostIsExactForEveryValuation) {
  for (size_t n = 0; n <= 6; ++n) {
    for (uint32_t signs = 0; signs < (1u << n); ++signs) {
      TermList elements;
      for (size_t i = 0; i < n; ++i) {
        elements.push_back(((signs >> i) & 1) != 0 ? tm.make_not(vars[i]) : vars[i]);
      }
      for (bool count_negated : {false, true}) {
        CardManager card(&tm, elements, count_negated);
        for (unsigned k = 0; k <= n + 1; ++k) {
          const Term_* f = card.make_atmost(k);
          for (uint32_t bits = 0; bits < (1u << n); ++bits) {
            unsigned count = 0;
            for (size_t i = 0; i < n; ++i) {
              const bool value = ((bits >> i) & 1) != 0;
              const bool negative = ((signs >> i) & 1) != 0;
              count += (count_negated || negative) ? !value : value;
            }
            ASSERT_EQ(eval(&tm, f, valuation(bits, n)), count <= k)
                << "n " << n << " k " << k << " signs " << signs << " bits " << bits;
          }
        }
      }
    }
  }
  // A bound at least the number of elements is no constraint at all.
  CardManager three(&tm, TermList(vars.begin(), vars.begin() + 3), true);
  EXPECT_EQ(three.make_atmost(3), tm.true_term);
}

// Merging two descending lists of any lengths gives a descending list of
// the counts, for every valuation of sorted inputs.
TEST_F(Card, MergesOfSortedListsAreSorted) {
  EXPECT_EQ(
      [&] {
        TermList out;
        CardManager::make_sorting(&tm, {vars[0], vars[1]}, out);
        return out;
      }(),
      (TermList{tm.make_or(vars[0], vars[1]), tm.make_and(vars[0], vars[1])}));
  for (size_t la = 0; la <= 3; ++la) {
    for (size_t lb = 0; lb <= 3; ++lb) {
      if (la + lb == 0) continue;
      // Sorted inputs: a prefix of each list true.
      const TermList a(vars.begin(), vars.begin() + static_cast<std::ptrdiff_t>(la));
      const TermList b(vars.begin() + 3, vars.begin() + 3 + static_cast<std::ptrdiff_t>(lb));
      TermList out;
      CardManager::make_merge(&tm, a, b, out);
      ASSERT_EQ(out.size(), la + lb);
      for (size_t ta = 0; ta <= la; ++ta) {
        for (size_t tb = 0; tb <= lb; ++tb) {
          hsh::HashMap<const Term_*, bool> v;
          for (size_t i = 0; i < 3; ++i) {
            v[vars[i]] = i < ta;
            v[vars[3 + i]] = i < tb;
          }
          for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(eval(&tm, out[i], v), i < ta + tb) << la << "+" << lb << " entry " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace brox::ic3
