// Shared helpers of the decision-diagram tests: a tiny fake leaf type, a
// manager fixture, evaluation of diagrams on assignments and random
// functions from truth tables.
#ifndef TESTS_UNIT_BDDPKG_BDP_FIXTURE_H
#define TESTS_UNIT_BDDPKG_BDP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bddpkg/BdpInt.h"

// A leaf value: the package compares leaves by identity only.
struct FakeLeaf {
  long value;
  bool failure;
};

inline node_ptr leaf_ptr(FakeLeaf* l) {
  return reinterpret_cast<node_ptr>(l);
}
inline FakeLeaf* leaf_of(node_ptr p) {
  return reinterpret_cast<FakeLeaf*>(p);
}

struct LeafPool {
  std::vector<FakeLeaf*> leaves;
  ~LeafPool() {
    for (FakeLeaf* l : leaves) delete l;
  }
  node_ptr make(long v, bool failure = false) {
    leaves.push_back(new FakeLeaf{v, failure});
    return leaf_ptr(leaves.back());
  }
};

struct CallbackLog {
  int typeErrors = 0;
  int fatalErrors = 0;
  std::string lastFatal;
};

inline int fake_print(BdpManager*, FILE* fp, node_ptr value, void*) {
  if (value == Bdp_addUndefinedValue()) return fprintf(fp, "undef");
  return fprintf(fp, "%ld", leaf_of(value)->value);
}
inline void fake_type_error(BdpManager*, FILE*, node_ptr, void* env) {
  static_cast<CallbackLog*>(env)->typeErrors++;
}
inline void fake_fatal(BdpManager*, FILE*, const char* msg, void* env) {
  static_cast<CallbackLog*>(env)->fatalErrors++;
  static_cast<CallbackLog*>(env)->lastFatal = msg;
}
inline int fake_is_failure(node_ptr value) {
  return value != Bdp_addUndefinedValue() && leaf_of(value)->failure;
}

class BdpTest : public ::testing::Test {
 protected:
  LeafPool pool;
  CallbackLog log;
  node_ptr zeroV, oneV, falseV, trueV;
  BdpManager* dd = nullptr;

  void SetUp() override { make_manager(0); }
  void TearDown() override { Bdp_Quit(dd); }

  void make_manager(unsigned nvars, unsigned long maxMemory = 0, unsigned numSlots = 256) {
    if (dd != nullptr) Bdp_Quit(dd);
    zeroV = pool.make(0);
    oneV = pool.make(1);
    falseV = pool.make(100);
    trueV = pool.make(101);
    dd = Bdp_Init(nvars, 0, numSlots, 262144, maxMemory, zeroV, oneV, falseV, trueV, fake_print,
                  nullptr, fake_type_error, fake_fatal, &log);
    ASSERT_NE(dd, nullptr);
    Bdp_SetIsFailureFun(dd, fake_is_failure);
  }

  BdpNode* T() { return Bdp_ReadTrue(dd); }
  BdpNode* F() { return Bdp_ReadLogicFalse(dd); }
  BdpNode* var(int i) { return Bdp_bddIthVar(dd, i); }

  // Keeps a result referenced until the end of the test.
  std::vector<BdpNode*> held;
  BdpNode* keep(BdpNode* f) {
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      Bdp_Ref(f);
      held.push_back(f);
    }
    return f;
  }
  void release_all() {
    for (BdpNode* f : held) Bdp_RecursiveDeref(dd, f);
    held.clear();
  }
  // After releasing everything: no error, nothing referenced.
  void expect_clean() {
    release_all();
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
  }
};

// The value of a BDD (or a Boolean ADD) under an assignment of variable
// indices (bit i of a = value of index i).
inline bool bdd_eval(BdpManager* dd, BdpNode* f, uint64_t a) {
  bool c = false;
  for (;;) {
    c ^= bdpIsComplement(f);
    BdpNode* r = bdpRegular(f);
    if (r->index == BDP_CONST_INDEX) return (r == dd->trueLeaf) != c;
    f = ((a >> r->index) & 1) ? r->thenChild : r->elseChild;
  }
}

inline BdpNode* add_leaf_at(BdpNode* f, uint64_t a) {
  while (!bdpIsConstant(f)) f = ((a >> f->index) & 1) ? f->thenChild : f->elseChild;
  return f;
}

// Truth table over the first n <= 6 variable indices.
inline uint64_t truth(BdpManager* dd, BdpNode* f, int n) {
  uint64_t t = 0;
  for (uint64_t a = 0; a < (uint64_t(1) << n); a++)
    if (bdd_eval(dd, f, a)) t |= uint64_t(1) << a;
  return t;
}

inline uint64_t table_mask(int n) {
  return n == 6 ? ~uint64_t(0) : (uint64_t(1) << (1 << n)) - 1;
}

// Builds the BDD of a truth table over variables 0..n-1 (not referenced).
inline BdpNode* from_truth(BdpManager* dd, uint64_t t, int n, int var = 0, uint64_t a = 0) {
  if (var == n) return ((t >> a) & 1) ? Bdp_ReadTrue(dd) : Bdp_ReadLogicFalse(dd);
  BdpNode* hi = from_truth(dd, t, n, var + 1, a | (uint64_t(1) << var));
  Bdp_Ref(hi);
  BdpNode* lo = from_truth(dd, t, n, var + 1, a);
  Bdp_Ref(lo);
  BdpNode* r = Bdp_bddIte(dd, Bdp_bddIthVar(dd, var), hi, lo);
  Bdp_Ref(r);
  Bdp_RecursiveDeref(dd, hi);
  Bdp_RecursiveDeref(dd, lo);
  Bdp_Deref(r);
  return r;
}

inline BdpNode* cube_of(BdpManager* dd, std::initializer_list<int> indices) {
  std::vector<int> v(indices);
  return Bdp_IndicesToCube(dd, v.data(), static_cast<int>(v.size()));
}

#endif
