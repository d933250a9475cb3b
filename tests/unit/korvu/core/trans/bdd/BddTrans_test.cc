/*
 * Checks that a transition relation gives the same images whichever partitioning type holds it.
 * The fixture describes a 4-bit counter as one conjunct per bit and conjoins them into mono, from
 * which forward() and backward() compute reference images directly. The tests compare the images
 * of each type with these references, then the clusters printed for the two directions, and last
 * the product of two relations. BDDs are compared by pointer, which works because a diagram
 * manager keeps one node per function. A test that changes opts recreates the options object
 * before it calls make().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/opt/opt.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "unit/korvu/core/trans/bdd/trans_test_env.h"

namespace {

// A counter of n bits that counts when the input is set.
class BddTransTest : public TransTestEnv {
 protected:
  static constexpr int n = 4;

  void SetUp() override {
    TransTestEnv::SetUp();
    options = ClusterOptions_create(opts);
    S = state_cube(n);
    N = next_cube(n);
    I = cube({in(0)});
    bdd_ptr carry = in(0);
    std::vector<bdd_ptr> conjuncts;
    // Bit i flips when the input and all lower bits are set. From 3 with the input set, bits 0 and
    // 1 flip to 0 and bit 2 flips to 1, which gives 4.
    for (int i = 0; i < n; ++i) {
      conjuncts.push_back(IFF(nx(i), XOR(x(i), carry)));
      // The carry is extended after the conjunct of bit i is built, since that conjunct depends on
      // the lower bits alone.
      carry = AND(carry, x(i));
    }
    clusters = list_of(conjuncts);
    mono = keep(ClusterList_get_monolithic_bdd(clusters));
  }
  // The clusters and options go before the base tear-down, which releases the kept BDDs they were
  // built from.
  void TearDown() override {
    ClusterList_destroy(clusters);
    ClusterOptions_destroy(options);
    TransTestEnv::TearDown();
  }

  // The caller destroys the result. The clusters stay with the fixture, which destroys them in
  // TearDown even when the relation is long gone.
  BddTrans_ptr make(TransType type) {
    return BddTrans_create(dd, clusters, S, I, N, type, options);
  }

  // The reference images from the monolithic relation.
  bdd_ptr forward(bdd_ptr s, bool keep_inputs) {
    return keep(bdd_and_abstract(dd, s, mono, keep_inputs ? S : AND(S, I)));
  }
  // Here s ranges over next-state variables. These are quantified away, so the result is over the
  // current state, plus the inputs when keep_inputs is set.
  bdd_ptr backward(bdd_ptr s, bool keep_inputs) {
    return keep(bdd_and_abstract(dd, s, mono, keep_inputs ? N : AND(N, I)));
  }

  ClusterOptions_ptr options = nullptr;
  ClusterList_ptr clusters = nullptr;
  bdd_ptr S = nullptr, N = nullptr, I = nullptr, mono = nullptr;
};

TEST_F(BddTransTest, EveryMethodGivesTheSameImages) {
  set_conj_part_threshold(opts, 0);  // keep the conjuncts apart
  set_image_cluster_size(opts, 0);
  ClusterOptions_destroy(options);
  options = ClusterOptions_create(opts);
  // The sets run from everything to one that mentions the input, so an input constraint inside the
  // argument is covered too.
  const std::vector<bdd_ptr> sets = {T(), AND(x(0), NOT(x(1))), OR(x(3), AND(x(1), in(0)))};
  const std::vector<bdd_ptr> next_sets = {T(), AND(nx(0), NOT(nx(2))), OR(nx(3), in(0))};
  for (TransType type : {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95}) {
    SCOPED_TRACE(TransType_to_string(type));
    BddTrans_ptr trans = make(type);
    EXPECT_EQ(GenericTrans_get_type(GENERIC_TRANS(trans)), type);
    EXPECT_EQ(keep(BddTrans_get_monolithic_bdd(trans)), mono);
    for (bdd_ptr s : sets) {
      EXPECT_EQ(keep(BddTrans_get_forward_image_state(trans, s)), forward(s, false));
      EXPECT_EQ(keep(BddTrans_get_forward_image_state_input(trans, s)), forward(s, true));
    }
    for (bdd_ptr s : next_sets) {
      EXPECT_EQ(keep(BddTrans_get_backward_image_state(trans, s)), backward(s, false));
      EXPECT_EQ(keep(BddTrans_get_backward_image_state_input(trans, s)), backward(s, true));
    }
    // A state with the counter at 15 and the input set has one successor, 0.
    bdd_ptr all_ones = cube({x(0), x(1), x(2), x(3)});
    bdd_ptr zero_next = AND(AND(NOT(nx(0)), NOT(nx(1))), AND(NOT(nx(2)), NOT(nx(3))));
    EXPECT_EQ(keep(BddTrans_get_forward_image_state(trans, AND(all_ones, in(0)))), zero_next);
    // Every next state has exactly two predecessor state-input pairs.
    EXPECT_EQ(keep(BddTrans_get_k_forward_image_state(trans, T(), 2)), T());
    // Next value 5 comes from 5 with the input clear and from 4 with it set. There is no third
    // pair, so k = 3 leaves nothing.
    EXPECT_EQ(keep(BddTrans_get_k_forward_image_state(trans, T(), 3)), F());
    // With k = 1 one predecessor is enough, so the result equals the ordinary image.
    EXPECT_EQ(keep(BddTrans_get_k_backward_image_state(trans, zero_next, 1)),
              backward(zero_next, false));

    // The list handed out is the caller's to destroy; the relation is still used afterwards.
    ClusterList_ptr copy = BddTrans_get_clusterlist(trans);
    bdd_ptr copy_mono = keep(ClusterList_get_monolithic_bdd(copy));
    EXPECT_EQ(copy_mono, mono);
    ClusterList_destroy(copy);

    BddTrans_ptr twin = BddTrans_copy(trans);
    // The original goes before the copy is used, so the copy cannot rely on the original's
    // clusters.
    BddTrans_destroy(trans);
    EXPECT_EQ(keep(BddTrans_get_forward_image_state(twin, T())), forward(T(), false));
    BddTrans_destroy(twin);
  }
}

TEST_F(BddTransTest, ThresholdBackwardListHasItsOwnSchedule) {
  set_conj_part_threshold(opts, 0);
  ClusterOptions_destroy(options);
  options = ClusterOptions_create(opts);
  BddTrans_ptr trans = make(TRANS_TYPE_THRESHOLD);
  FILE* f = tmpfile();
  BddTrans_print_short_info(trans, f);
  fflush(f);
  rewind(f);
  std::string text;
  // An int is needed to tell EOF from a byte with the value 255.
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  fclose(f);
  const std::string forward_part = "Forward Partitioning Schedule BDD cluster size (#nodes):\n";
  const std::string backward_part = "Backward Partitioning Schedule BDD cluster size (#nodes):\n";
  // The forward heading must stand at position 0, because the substring below starts right after
  // its length.
  ASSERT_EQ(text.find(forward_part), 0u);
  const size_t split = text.find(backward_part);
  ASSERT_NE(split, std::string::npos);
  // The same clusters in both directions.
  EXPECT_EQ(text.substr(forward_part.size(), split - forward_part.size()),
            text.substr(split + backward_part.size()));
  // With a threshold of 0 the four conjuncts stay apart, so a fourth cluster must be listed.
  EXPECT_NE(text.find("cluster 4\t:\tsize"), std::string::npos);
  BddTrans_destroy(trans);
}

TEST_F(BddTransTest, SynchronousProduct) {
  BddTrans_ptr a = make(TRANS_TYPE_THRESHOLD);
  // Bit 5 lies outside the 4-bit counter, so the two relations share no variables.
  ClusterList_ptr extra = list_of({IFF(nx(5), x(5))});
  bdd_ptr S5 = cube({x(5)}), N5 = cube({nx(5)});
  // The true BDD as input cube means that this relation has no inputs to quantify.
  BddTrans_ptr b = BddTrans_create(dd, extra, S5, T(), N5, TRANS_TYPE_MONOLITHIC, options);
  BddTrans_apply_synchronous_product(a, b);
  bdd_ptr product = AND(mono, IFF(nx(5), x(5)));
  EXPECT_EQ(keep(BddTrans_get_monolithic_bdd(a)), product);
  bdd_ptr s = AND(x(5), NOT(in(0)));
  // The product must quantify x(5) along with the counter's own state variables and the input.
  EXPECT_EQ(keep(BddTrans_get_forward_image_state(a, s)),
            keep(bdd_and_abstract(dd, s, product, AND(AND(S, S5), I))));
  BddTrans_destroy(b);
  BddTrans_destroy(a);
  ClusterList_destroy(extra);
}

}  // namespace
