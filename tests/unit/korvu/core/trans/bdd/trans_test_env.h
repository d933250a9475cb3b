// A decision-diagram environment with a small variable layout for the
// transition-relation tests: current-state variable i at index 2i+1, its
// next-state variable at 2i+2, input variable j at index 100+j.
#ifndef TESTS_UNIT_KORVU_CORE_TRANS_BDD_TRANS_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_TRANS_BDD_TRANS_TEST_ENV_H

#include <initializer_list>
#include <vector>

#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "unit/korvu/core/dd/dd_test_env.h"

// Helpers can be nested freely in expressions, because each intermediate BDD is recorded in owned
// and released at tear-down.
class TransTestEnv : public DdTestEnv {
 protected:
  void TearDown() override {
    // The BDDs are freed while dd still exists, so this has to come before the base tear-down.
    for (bdd_ptr b : owned) bdd_free(dd, b);
    owned.clear();
    DdTestEnv::TearDown();
  }

  // BDDs made through these helpers are released at tear-down.
  bdd_ptr keep(bdd_ptr b) {
    // One entry stands for one reference to release, so the same BDD may be listed more than once.
    owned.push_back(b);
    return b;
  }
  bdd_ptr x(int i) { return keep(var(2 * i + 1)); }
  // From i = 49 the indices reach those of the inputs: nx(49) and in(0) are both 100. A test that
  // uses inputs has to stay below that.
  bdd_ptr nx(int i) { return keep(var(2 * i + 2)); }
  bdd_ptr in(int j) { return keep(var(100 + j)); }
  bdd_ptr T() { return keep(bdd_true(dd)); }
  bdd_ptr F() { return keep(bdd_false(dd)); }
  bdd_ptr AND(bdd_ptr a, bdd_ptr b) { return keep(bdd_and(dd, a, b)); }
  bdd_ptr OR(bdd_ptr a, bdd_ptr b) { return keep(bdd_or(dd, a, b)); }
  bdd_ptr NOT(bdd_ptr a) { return keep(bdd_not(dd, a)); }
  bdd_ptr IFF(bdd_ptr a, bdd_ptr b) { return keep(bdd_iff(dd, a, b)); }
  bdd_ptr XOR(bdd_ptr a, bdd_ptr b) { return keep(bdd_xor(dd, a, b)); }
  bdd_ptr cube(std::initializer_list<bdd_ptr> vars) {
    // Starting from true makes the cube of no variables the true BDD.
    bdd_ptr c = bdd_true(dd);
    for (bdd_ptr v : vars) bdd_and_accumulate(dd, &c, v);
    return keep(c);
  }
  bdd_ptr state_cube(int n) {
    bdd_ptr c = bdd_true(dd);
    for (int i = 0; i < n; ++i) bdd_and_accumulate(dd, &c, x(i));
    return keep(c);
  }
  bdd_ptr next_cube(int n) {
    bdd_ptr c = bdd_true(dd);
    for (int i = 0; i < n; ++i) bdd_and_accumulate(dd, &c, nx(i));
    return keep(c);
  }

  ClusterList_ptr list_of(const std::vector<bdd_ptr>& relations) {
    ClusterList_ptr list = ClusterList_create(dd);
    for (bdd_ptr r : relations) {
      Cluster_ptr c = Cluster_create(dd);
      Cluster_set_trans(c, dd, r);
      // The list takes over the cluster, so destroying the list is enough. The relations stay in
      // owned.
      ClusterList_append_cluster(list, c);
    }
    return list;
  }

  // The relations of a list, in order (borrowed: kept until tear-down).
  std::vector<bdd_ptr> relations(ClusterList_ptr list) {
    std::vector<bdd_ptr> result;
    for (ClusterListIterator_ptr it = ClusterList_begin(list); !ClusterListIterator_is_end(it);
         it = ClusterListIterator_next(it)) {
      result.push_back(keep(Cluster_get_trans(ClusterList_get_cluster(list, it))));
    }
    return result;
  }

  bdd_ptr substitute_next_by_current(bdd_ptr b, int n) {
    // The table starts as the identity over 200 indices, and then next-state entries are pointed
    // at their current-state partners, so nx(3) goes from 8 to 7. The largest n that fits is 99,
    // whose last entry is 198.
    std::vector<int> perm(200);
    for (int i = 0; i < 200; ++i) perm[static_cast<size_t>(i)] = i;
    for (int i = 0; i < n; ++i) perm[static_cast<size_t>(2 * i + 2)] = 2 * i + 1;
    return keep(bdd_permute(dd, b, perm.data()));
  }

  std::vector<bdd_ptr> owned;
};

#endif
