/*
 * Exercises cluster lists, the partitioned form of a transition relation, from plain list
 * operations to grouping, ordering and image computation. The tests build a list from hand-made
 * BDDs with list_of, apply an operation and compare the resulting relations by pointer, in order
 * where order matters. Grouping and ordering return a new list and leave the source usable, so
 * both must be destroyed. Images need quantification cubes, so ClusterList_build_schedule runs
 * before any image is asked for. Settings travel from opts into the options object, which
 * reload_options() rebuilds after a change.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/opt/opt.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "unit/korvu/core/trans/bdd/trans_test_env.h"

namespace {

// Returns the whole content of a stream that was just written, reading from its start. The stream
// stays open for the caller to close.
std::string read_all(FILE* f) {
  fflush(f);
  rewind(f);
  std::string text;
  // An int is needed so that EOF differs from every byte value.
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

// Adds an options object to the BDD environment, created after the base set-up and destroyed
// before the base tear-down.
class ClusterListTest : public TransTestEnv {
 protected:
  void SetUp() override {
    TransTestEnv::SetUp();
    options = ClusterOptions_create(opts);
  }
  void TearDown() override {
    ClusterOptions_destroy(options);
    TransTestEnv::TearDown();
  }
  // Call this after changing opts; the tests rely on it to bring the new settings into options.
  void reload_options() {
    ClusterOptions_destroy(options);
    options = ClusterOptions_create(opts);
  }
  // Returns the state and input variables quantified at the cluster in the given position, counted
  // from 0. The walk has no end check, so position must be below the list's length.
  bdd_ptr si_cube(ClusterList_ptr list, int position) {
    ClusterListIterator_ptr it = ClusterList_begin(list);
    for (int i = 0; i < position; ++i) it = ClusterListIterator_next(it);
    return keep(Cluster_get_quantification_state_input(ClusterList_get_cluster(list, it)));
  }
  // Works like si_cube, but for the cube used when the inputs stay in the image.
  bdd_ptr s_cube(ClusterList_ptr list, int position) {
    ClusterListIterator_ptr it = ClusterList_begin(list);
    for (int i = 0; i < position; ++i) it = ClusterListIterator_next(it);
    return keep(Cluster_get_quantification_state(ClusterList_get_cluster(list, it)));
  }

  ClusterOptions_ptr options = nullptr;
};

TEST_F(ClusterListTest, TransTypeNames) {
  EXPECT_EQ(TransType_from_string("Monolithic"), TRANS_TYPE_MONOLITHIC);
  EXPECT_EQ(TransType_from_string("Threshold"), TRANS_TYPE_THRESHOLD);
  EXPECT_EQ(TransType_from_string("Iwls95CP"), TRANS_TYPE_IWLS95);
  // Names are matched with their case, so the lower-case spelling is invalid.
  EXPECT_EQ(TransType_from_string("threshold"), TRANS_TYPE_INVALID);
  EXPECT_STREQ(TransType_to_string(2), "Iwls95CP");
  // Numbers just outside the range on either side give a printable name too.
  EXPECT_STREQ(TransType_to_string(3), "Unknown");
  EXPECT_STREQ(TransType_to_string(-1), "Unknown");
}

TEST_F(ClusterListTest, EmptyListIsTrueAndImageIsIdentity) {
  ClusterList_ptr list = ClusterList_create(dd);
  ClusterList_build_schedule(list, state_cube(2), cube({in(0)}));
  EXPECT_EQ(keep(ClusterList_get_monolithic_bdd(list)), T());
  bdd_ptr s = AND(x(0), in(0));
  // The image is s itself, although state and input cubes were given. A cube is applied together
  // with a cluster, and here there is none, so x0 and the input stay in the result.
  EXPECT_EQ(keep(ClusterList_get_image_state(list, s)), s);
  EXPECT_EQ(keep(ClusterList_get_image_state_input(list, s)), s);
  EXPECT_EQ(ClusterList_length(list), 0);
  EXPECT_TRUE(ClusterListIterator_is_end(ClusterList_begin(list)));
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, Schedule) {
  bdd_ptr S = state_cube(3), I = cube({in(0)});
  // One cluster: both cubes are the whole cubes.
  ClusterList_ptr one = list_of({IFF(nx(0), x(1))});
  ClusterList_build_schedule(one, S, I);
  EXPECT_EQ(si_cube(one, 0), AND(S, I));
  EXPECT_EQ(s_cube(one, 0), S);
  ClusterList_destroy(one);

  // x1 only in the first, x0 and the input in the last, x2 nowhere.
  ClusterList_ptr list = list_of({IFF(nx(0), x(1)), IFF(nx(1), AND(x(0), in(0)))});
  ClusterList_build_schedule(list, S, I);
  // A cube holds the variables that no later cluster mentions. The last cluster reads x0 and the
  // input, so the first one gets x1 and x2, the latter because it occurs nowhere.
  EXPECT_EQ(si_cube(list, 0), cube({x(1), x(2)}));
  EXPECT_EQ(s_cube(list, 0), cube({x(1), x(2)}));
  // Nothing follows the last cluster, so its cube is the full one, including variables that were
  // already quantified before it.
  EXPECT_EQ(si_cube(list, 1), cube({x(0), x(1), x(2), in(0)}));
  EXPECT_EQ(s_cube(list, 1), S);
  EXPECT_TRUE(ClusterList_check_schedule(list));
  // Quantifying x0 before the cluster that reads it breaks the schedule.
  Cluster_set_quantification_state_input(ClusterList_get_cluster(list, ClusterList_begin(list)), dd,
                                         S);
  EXPECT_FALSE(ClusterList_check_schedule(list));
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, RemoveReverseAndSetCluster) {
  bdd_ptr a = x(0), b = x(1);
  ClusterList_ptr list = list_of({a, b, a, a});
  // The probe is a separate object with the same relation as three of the clusters. Removal
  // matches by equality, not by identity.
  Cluster_ptr probe = Cluster_create(dd);
  Cluster_set_trans(probe, dd, a);
  // The removed clusters are unlinked, not destroyed: collect them first.
  std::vector<Cluster_ptr> removed;
  for (ClusterListIterator_ptr it = ClusterList_begin(list); !ClusterListIterator_is_end(it);
       it = ClusterListIterator_next(it)) {
    Cluster_ptr c = ClusterList_get_cluster(list, it);
    if (Cluster_is_equal(c, probe)) removed.push_back(c);
  }
  // The matches stand at the head and twice at the tail, so both ends of the list have to be
  // relinked. The result is the number removed.
  EXPECT_EQ(ClusterList_remove_cluster(list, probe), 3);
  EXPECT_EQ(ClusterList_length(list), 1);
  // The list no longer reaches these clusters, so the test has to release them.
  for (Cluster_ptr c : removed) Object_destroy(OBJECT(c), dd);
  // Appending after a removal at the tail still links at the end.
  ClusterList_append_cluster(list, probe);
  EXPECT_EQ(relations(list), (std::vector<bdd_ptr>{b, a}));
  ClusterList_reverse(list);
  EXPECT_EQ(relations(list), (std::vector<bdd_ptr>{a, b}));
  Cluster_ptr c = Cluster_create(dd);
  Cluster_set_trans(c, dd, x(2));
  ClusterListIterator_ptr first = ClusterList_begin(list);
  Cluster_ptr old = ClusterList_get_cluster(list, first);
  // Replacing a cluster does not destroy the previous one, which is why old was fetched first and
  // is released next.
  ClusterList_set_cluster(list, first, c);
  Object_destroy(OBJECT(old), dd);
  // A new cluster without a relation counts as true, as the last element of the expected list
  // shows.
  ClusterList_append_cluster(list, Cluster_create(dd));
  EXPECT_EQ(relations(list), (std::vector<bdd_ptr>{x(2), b, T()}));
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, MonolithicCubeCopyAndEquality) {
  ClusterList_ptr list = list_of({IFF(nx(0), x(1)), OR(x(0), in(0))});
  bdd_ptr mono = AND(IFF(nx(0), x(1)), OR(x(0), in(0)));
  EXPECT_EQ(keep(ClusterList_get_monolithic_bdd(list)), mono);
  // The cube gathers the variables of all clusters, whether current, next or input.
  EXPECT_EQ(keep(ClusterList_get_clusters_cube(list)), cube({x(0), nx(0), x(1), in(0)}));
  ClusterList_ptr single = ClusterList_apply_monolithic(list);
  EXPECT_EQ(relations(single), (std::vector<bdd_ptr>{mono}));
  // Equality compares the conjunctions, so a list of two clusters equals a list of one.
  EXPECT_TRUE(ClusterList_check_equality(list, single));
  ClusterList_ptr copy = ClusterList_copy(list);
  EXPECT_EQ(relations(copy), relations(list));
  ClusterList_destroy(list);
  EXPECT_EQ(relations(copy).size(), 2u);  // the copy owns its own clusters
  ClusterList_destroy(copy);
  ClusterList_destroy(single);
}

TEST_F(ClusterListTest, ThresholdGrouping) {
  // With a limit of 0 no cluster is small enough to take in another, so the conjuncts stay
  // separate and the order of the result can be observed.
  set_conj_part_threshold(opts, 0);
  unset_affinity(opts);
  reload_options();
  ClusterList_ptr list = list_of({x(0), x(1), x(2)});
  ClusterList_ptr grouped = ClusterList_apply_threshold(list, options);
  EXPECT_EQ(relations(grouped), (std::vector<bdd_ptr>{x(0), x(1), x(2)}));
  ClusterList_destroy(grouped);

  // Without appending, each finished cluster goes to the front, so the result comes out reversed.
  unset_append_clusters(opts);
  reload_options();
  grouped = ClusterList_apply_threshold(list, options);
  EXPECT_EQ(relations(grouped), (std::vector<bdd_ptr>{x(2), x(1), x(0)}));
  ClusterList_destroy(grouped);
  ClusterList_destroy(list);

  // A single cluster comes back unchanged, and an empty list gives an empty list.
  ClusterList_ptr single = list_of({IFF(nx(0), x(3))});
  grouped = ClusterList_apply_threshold(single, options);
  EXPECT_EQ(relations(grouped), relations(single));
  ClusterList_destroy(grouped);
  ClusterList_destroy(single);

  ClusterList_ptr empty = ClusterList_create(dd);
  grouped = ClusterList_apply_threshold(empty, options);
  EXPECT_EQ(ClusterList_length(grouped), 0);
  ClusterList_destroy(grouped);
  ClusterList_destroy(empty);
}

// Sizes are compared before conjoining: with a limit of 3 nodes, single
// variables (2 nodes) group by three.
TEST_F(ClusterListTest, LongListsGoThroughThresholdEvenWithAffinity) {
  set_conj_part_threshold(opts, 3);
  reload_options();
  // Affinity is on, yet the groups expected below are consecutive runs, which is what plain
  // threshold grouping yields for these 101 clusters.
  ASSERT_TRUE(ClusterOptions_is_affinity(options));
  std::vector<bdd_ptr> vars;
  for (int i = 0; i < 101; ++i) vars.push_back(x(i));
  ClusterList_ptr list = list_of(vars);
  ClusterList_ptr grouped = ClusterList_apply_threshold(list, options);
  std::vector<bdd_ptr> groups = relations(grouped);
  // A group of one variable has 2 nodes and one of two has 3, both within the limit, so a third
  // joins. The 4 nodes reached then close the group. That makes 33 groups of three and one last
  // group with the 2 variables left of 101.
  ASSERT_EQ(groups.size(), 34u);
  for (size_t g = 0; g < 33; ++g) {
    EXPECT_EQ(groups[g], AND(vars[3 * g], AND(vars[3 * g + 1], vars[3 * g + 2]))) << g;
  }
  EXPECT_EQ(groups[33], AND(vars[99], vars[100]));
  ClusterList_destroy(grouped);
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, AffinityGrouping) {
  set_conj_part_threshold(opts, 10);
  reload_options();
  // Two small clusters with disjoint supports are conjoined.
  ClusterList_ptr list = list_of({x(0), x(1)});
  ClusterList_ptr grouped = ClusterList_apply_threshold(list, options);
  EXPECT_EQ(relations(grouped), (std::vector<bdd_ptr>{AND(x(0), x(1))}));
  ClusterList_destroy(grouped);
  ClusterList_destroy(list);

  // A relation above the limit is emitted at once; the pair sharing its
  // support is merged first, then the rest joins it.
  bdd_ptr big = T();
  // The parity of twelve variables depends on all of them and so needs at least twelve nodes, well
  // above the limit of 4 set below.
  for (int i = 10; i < 22; ++i) big = XOR(big, x(i));
  ASSERT_GT(bdd_size(dd, big), 10);
  set_conj_part_threshold(opts, 4);
  reload_options();
  list = list_of({x(0), OR(x(1), x(2)), big, AND(x(1), x(2))});
  grouped = ClusterList_apply_threshold(list, options);
  // The second and fourth relations share x1 and x2. Their conjunction is just AND(x1, x2), since
  // that implies the OR, and x0 joins it afterwards. The big relation comes first because it is
  // emitted without waiting for the others.
  EXPECT_EQ(relations(grouped), (std::vector<bdd_ptr>{big, AND(x(0), AND(x(1), x(2)))}));
  EXPECT_TRUE(ClusterList_check_equality(list, grouped));
  ClusterList_destroy(grouped);
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, Iwls95Benefit) {
  // With the default weights 6, 1, 1 and 2 the terms are 3 + 0.5 - 0.2 + 1, so the benefit is 4.3.
  ClusterIwls95_ptr c = ClusterIwls95_create(dd, options, 2, 4, 8, 1, 5, 3, 6);
  EXPECT_DOUBLE_EQ(ClusterIwls95_get_benefit(c),
                   6.0 * 2 / 4 + 1.0 * 4 / 8 - 1.0 * 1 / 5 + 2.0 * 3 / 6);
  Object_destroy(OBJECT(c), dd);
  // No present-state or input variable: the first term is 0, not a division.
  c = ClusterIwls95_create(dd, options, -1, 0, 1, 0, 1, 0, 0);
  EXPECT_DOUBLE_EQ(ClusterIwls95_get_benefit(c), 0.0);
  ClusterIwls95_ptr copy = CLUSTER_IWLS95(Object_copy(OBJECT(c)));
  EXPECT_DOUBLE_EQ(ClusterIwls95_get_benefit(copy), 0.0);
  Object_destroy(OBJECT(copy), dd);
  Object_destroy(OBJECT(c), dd);
}

TEST_F(ClusterListTest, OptionsFromHandler) {
  EXPECT_EQ(ClusterOptions_get_threshold(options), 1000);
  EXPECT_EQ(ClusterOptions_get_cluster_size(options), 1000);
  EXPECT_TRUE(ClusterOptions_clusters_appended(options));
  EXPECT_FALSE(ClusterOptions_is_iwls95_preorder(options));
  EXPECT_EQ(ClusterOptions_get_w1(options), 6);
  EXPECT_EQ(ClusterOptions_get_w4(options), 2);
  OptsHandler_register_user_option(opts, "image_W1", "12");
  // A weight that is not a number is read as 0, as the check on W3 shows.
  OptsHandler_register_user_option(opts, "image_W3", "abc");
  reload_options();
  EXPECT_EQ(ClusterOptions_get_w1(options), 12);
  EXPECT_EQ(ClusterOptions_get_w3(options), 0);
  FILE* f = tmpfile();
  ClusterOptions_print(options, f);
  // The printed text is compared as a whole, so a change in wording or order shows up here.
  EXPECT_EQ(read_all(f),
            "Printing cluster options:\n"
            "   Threshold Value of Bdd Size For Creating Clusters = 1000\n"
            "   Affinity = enabled\n"
            "   Preorder = disabled\n"
            "   W1 = 12\n"
            "   W2 = 1\n"
            "   W3 = 0\n"
            "   W4 = 2\n"
            "Use \"set image_cluster_size value\" to set this to desired value.\n"
            "Use \"set image_verbosity value\" to set this to desired value.\n"
            "Use \"set image_W? value\" to set these to the desired values.\n");
  fclose(f);
}

// The IWLS95 order puts first the cluster after which most variables can be
// quantified.
TEST_F(ClusterListTest, Iwls95Ordering) {
  set_image_cluster_size(opts, 0);  // no grouping: order the conjuncts themselves
  unset_affinity(opts);
  reload_options();
  bdd_ptr S = state_cube(3), I = cube({in(0)}), N = next_cube(3);
  // c0 shares x1 with c1, so just x0 is private to it. c1 has no private variable, while c2 has
  // two.
  bdd_ptr c0 = IFF(nx(0), AND(x(0), x(1)));
  bdd_ptr c1 = IFF(nx(1), x(1));
  bdd_ptr c2 = IFF(nx(2), AND(x(2), in(0)));
  ClusterList_ptr list = list_of({c0, c1, c2});
  ClusterList_ptr ordered = ClusterList_apply_iwls95_partition(list, S, I, N, options);
  std::vector<bdd_ptr> order = relations(ordered);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], c2);  // x2 and the input are private to it
  EXPECT_TRUE(ClusterList_check_equality(list, ordered));
  ClusterList_destroy(ordered);
  ClusterList_destroy(list);

  // Equal benefits (no weight for the variable levels): the earlier wins.
  OptsHandler_register_user_option(opts, "image_W4", "0");
  reload_options();
  // The two conjuncts have the same shape, one private state variable each, and differ just in
  // variable index. With that weight at 0 they tie.
  ClusterList_ptr twins = list_of({IFF(nx(0), x(0)), IFF(nx(1), x(1))});
  ordered = ClusterList_apply_iwls95_partition(twins, S, I, N, options);
  EXPECT_EQ(relations(ordered), relations(twins));
  ClusterList_destroy(ordered);
  ClusterList_destroy(twins);
}

TEST_F(ClusterListTest, Iwls95PreorderKeepsTheRelation) {
  set_image_cluster_size(opts, 3);
  set_iwls95_preorder(opts);
  reload_options();
  bdd_ptr S = state_cube(4), I = cube({in(0)}), N = next_cube(4);
  std::vector<bdd_ptr> conjuncts;
  // The conjuncts form a ring: conjunct 3 reads x(3) and, by the modulo, x(0) again, so neighbours
  // share a variable.
  for (int i = 0; i < 4; ++i) conjuncts.push_back(IFF(nx(i), AND(x(i), x((i + 1) % 4))));
  // This second conjunct on nx(0) makes two conjuncts constrain one next-state variable.
  conjuncts.push_back(IFF(nx(0), OR(x(0), in(0))));
  ClusterList_ptr list = list_of(conjuncts);
  ClusterList_ptr ordered = ClusterList_apply_iwls95_partition(list, S, I, N, options);
  // The order is left open. What has to hold is that the conjunction is unchanged, that more than
  // one cluster remains, and that a valid schedule can be built.
  EXPECT_TRUE(ClusterList_check_equality(list, ordered));
  EXPECT_GT(ClusterList_length(ordered), 1);
  ClusterList_build_schedule(ordered, S, I);
  EXPECT_TRUE(ClusterList_check_schedule(ordered));
  ClusterList_destroy(ordered);
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, KImageCountsPredecessors) {
  // a' = a | b, b' = false: (a', !b') has three predecessors, (!a', !b') one.
  bdd_ptr a = x(0), b = x(1), a1 = nx(0), b1 = nx(1);
  ClusterList_ptr list = list_of({IFF(a1, OR(a, b)), NOT(b1)});
  ClusterList_build_schedule(list, state_cube(2), T());
  // The image for k holds the next states with at least k predecessors. Only four current states
  // exist and three of them lead to (a', !b'), so k = 2 and 3 keep that state and k = 4 keeps
  // none.
  EXPECT_EQ(keep(ClusterList_get_k_image_state(list, T(), 1)), NOT(b1));
  EXPECT_EQ(keep(ClusterList_get_k_image_state(list, T(), 2)), AND(a1, NOT(b1)));
  EXPECT_EQ(keep(ClusterList_get_k_image_state(list, T(), 3)), AND(a1, NOT(b1)));
  EXPECT_EQ(keep(ClusterList_get_k_image_state(list, T(), 4)), F());
  EXPECT_EQ(keep(ClusterList_get_image_state(list, T())), NOT(b1));
  ClusterList_destroy(list);
}

TEST_F(ClusterListTest, SynchronousProductReschedules) {
  ClusterList_ptr left = list_of({IFF(nx(0), x(1))});
  ClusterList_build_schedule(left, cube({x(0), x(1)}), T());
  ClusterList_ptr right = list_of({IFF(nx(1), AND(x(0), in(0)))});
  ClusterList_build_schedule(right, cube({x(0)}), cube({in(0)}));
  ClusterList_apply_synchronous_product(left, right);
  ASSERT_EQ(ClusterList_length(left), 2);
  // Before the product this cube also held x0, since no other cluster existed. The appended
  // cluster reads x0, so it has to leave the first cube.
  EXPECT_EQ(si_cube(left, 0), cube({x(1)}));
  EXPECT_EQ(si_cube(left, 1), cube({x(0), x(1), in(0)}));
  EXPECT_TRUE(ClusterList_check_schedule(left));
  // The right-hand list keeps its cluster and is still the caller's to destroy.
  EXPECT_EQ(ClusterList_length(right), 1);
  ClusterList_destroy(left);
  ClusterList_destroy(right);
}

TEST_F(ClusterListTest, PrintShortInfo) {
  ClusterList_ptr list = list_of({x(0), AND(x(0), x(1))});
  FILE* f = tmpfile();
  ClusterList_print_short_info(list, f);
  // Clusters are numbered from 1. A lone variable counts 2 nodes, itself and the terminal; a
  // conjunction of two counts 3.
  EXPECT_EQ(read_all(f), "cluster 1\t:\tsize 2\ncluster 2\t:\tsize 3\n");
  fclose(f);
  ClusterList_destroy(list);
}

}  // namespace
