#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpWorkingIntervals.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::fp::FpValueInterval;
using brox::fp::FpWorkingIntervals;

// The search takes the deductions in the order a term-keyed chained table
// walks them, so the working intervals must list their terms exactly so
// through additions, erasures, clears and the growths of the table (up to
// 643 buckets here), whose moves reverse the entries sharing a bucket. An
// interval made from a dropped one's buffers holds just the new bounds.
TEST(WorkingIntervals, ListTheirTermsInTheOrderOfATermKeyedTable) {
  TermFixture f;
  std::vector<const Term_*> terms;
  for (int k = 0; k < 300; ++k) terms.push_back(f.var("w" + std::to_string(k)));
  std::mt19937 rng(7);
  FpWorkingIntervals working;
  brox::hsh::HashMap<const Term_*, FpValueInterval*> table;
  std::vector<const Term_*> listed, walked;
  for (int step = 0; step < 6000; ++step) {
    const Term_* t = terms[rng() % terms.size()];
    // Phases that fill the table to its next growth and drain it again.
    const bool filling = (step / 1000) % 2 == 0;
    if (rng() % 500 == 0) {
      working.clear();
      table.clear();
    } else if (!table.contains(t) && (filling || rng() % 4 == 0)) {
      const int64_t lo = -int64_t(step % 5), hi = step % 3;
      FpValueInterval& i = working.add(t, val(lo), val(hi));
      ASSERT_EQ(i.lowers.size(), 1u) << "step " << step;
      ASSERT_EQ(i.uppers.size(), 1u) << "step " << step;
      ASSERT_TRUE(same(i.lower(), val(lo)) && same(i.upper(), val(hi))) << "step " << step;
      table[t] = &i;
    } else if (table.contains(t) && (!filling || rng() % 4 == 0)) {
      working.erase(t);
      table.erase(t);
    }
    ASSERT_EQ(working.size(), table.size());
    walked.clear();
    for (const auto& [u, interval] : table) {
      walked.push_back(u);
      ASSERT_EQ(working.find(u), interval) << "step " << step;
    }
    working.in_table_order(listed);
    ASSERT_EQ(listed, walked) << "step " << step;
  }
  EXPECT_EQ(table.bucket_count(), 643u);
}

}  // namespace
