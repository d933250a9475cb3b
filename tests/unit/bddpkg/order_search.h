// Helpers of the reordering-method tests: the live size a reordering
// minimizes, the smallest size over every order of a range of levels, and
// a white-box frame for running one method on a range.
#ifndef TESTS_UNIT_BDDPKG_ORDER_SEARCH_H
#define TESTS_UNIT_BDDPKG_ORDER_SEARCH_H

#include <algorithm>
#include <random>
#include <vector>

#include "bdp_fixture.h"
#include "korvu/core/utils/util.h"

// A fixture whose managers have a small computed cache: the exhaustive
// searches flush it at every order they try.
class SmallCacheTest : public BdpTest {
 protected:
  void SetUp() override { make_small_manager(0); }
  void make_small_manager(unsigned nvars) {
    if (dd != nullptr) Bdp_Quit(dd);
    zeroV = pool.make(0);
    oneV = pool.make(1);
    falseV = pool.make(100);
    trueV = pool.make(101);
    dd = Bdp_Init(nvars, 0, 64, 1024, 0, zeroV, oneV, falseV, trueV, fake_print, nullptr,
                  fake_type_error, fake_fatal, &log);
    ASSERT_NE(dd, nullptr);
    Bdp_SetIsFailureFun(dd, fake_is_failure);
  }
};

// A sum of products of two literals over variables drawn from support,
// whose size depends much on the order; returned referenced.
inline BdpNode* random_pair_sum(BdpManager* dd, std::mt19937_64& r, const std::vector<int>& support,
                                int terms) {
  BdpNode* f = Bdp_ReadLogicFalse(dd);
  Bdp_Ref(f);
  size_t m = support.size();
  for (int i = 0; i < terms; i++) {
    BdpNode* a = Bdp_bddIthVar(dd, support[r() % m]);
    BdpNode* b = Bdp_bddIthVar(dd, support[r() % m]);
    BdpNode* t = Bdp_bddAnd(dd, a, (r() & 1) ? b : Bdp_Not(b));
    Bdp_Ref(t);
    BdpNode* g = Bdp_bddOr(dd, f, t);
    Bdp_Ref(g);
    Bdp_RecursiveDeref(dd, t);
    Bdp_RecursiveDeref(dd, f);
    f = g;
  }
  return f;
}

// Nodes alive after a collection, without isolated projection functions.
inline int live_size(BdpManager* dd) {
  (void)bdpGarbageCollect(dd, 1);
  return static_cast<int>(dd->keys) - bdpCountIsolated(dd);
}

inline std::vector<int> current_order(BdpManager* dd) {
  return std::vector<int>(dd->invPerm, dd->invPerm + dd->size);
}

// The smallest live size over all orders of levels lo..hi, the other
// levels kept; the manager is left in its starting order.
inline int brute_force_min(BdpManager* dd, int lo, int hi) {
  std::vector<int> start = current_order(dd);
  std::vector<int> order = start;
  std::sort(order.begin() + lo, order.begin() + hi + 1);
  int best = -1;
  do {
    EXPECT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
    int s = live_size(dd);
    if (best < 0 || s < best) best = s;
  } while (std::next_permutation(order.begin() + lo, order.begin() + hi + 1));
  EXPECT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
  return best;
}

// Runs a method's range step as the reordering driver would: caches
// flushed, garbage collected, interaction matrix built, every level its
// own group.
template <typename F>
int run_on_range(BdpManager* dd, F step) {
  bdpCacheFlush(dd);
  (void)bdpGarbageCollect(dd, 0);
  dd->isolated = bdpCountIsolated(dd);
  EXPECT_EQ(bdpInitInteract(dd), 1);
  for (int i = 0; i < dd->size; i++) dd->subtables[i].groupNext = static_cast<unsigned>(i);
  int result = step();
  MMfree(dd->interact);
  dd->interact = nullptr;
  return result;
}

#endif
