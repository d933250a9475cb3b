/*
 * Generates small SMV models as text, builds BDD machines from them and compares the results with
 * counts that can be worked out by hand. read() has to come before machine(), which builds with
 * the partition options in force at that moment. The monolithic machine is the reference for the
 * partitioned ones; all share one BDD manager, where equal functions are the same node, so sets
 * are compared as pointers. The later tests look at the clusters themselves, at an order file that
 * cannot be opened and at a scalar machine limited to some variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// N processes pass a token; only its holder may enter its critical section
// and leaves it when the token moves on.
std::string token_ring(int n) {
  std::string vars = "VAR tok : 0.." + std::to_string(n - 1) + ";";
  std::string init = "INIT tok = 0";
  // The modulo keeps the token inside its declared range: with n = 3, a pass at tok = 2 gives (2 +
  // 1) mod 3 = 0.
  std::string trans = "TRANS next(tok) = (pass ? (tok + 1) mod " + std::to_string(n) + " : tok)";
  for (int i = 0; i < n; ++i) {
    const std::string c = "c" + std::to_string(i), is = "tok = " + std::to_string(i);
    vars += " " + c + " : boolean;";
    init += " & !" + c;
    // While process i holds the token without passing it, its flag flips; a pass clears the flag;
    // without the token the flag keeps its value. As all flags start false, only the holder's can
    // be set, which leaves 2 * n reachable states.
    trans += "\n  & next(" + c + ") = (" + is + " ? (!pass & !" + c + ") : " + c + ")";
  }
  return "MODULE main\n" + vars + "\nIVAR pass : boolean;\n" + init + "\n" + trans +
         "\nJUSTICE pass\nJUSTICE c0\n";
}

// An n-bit shift register fed by an input.
std::string shift_register(int n) {
  // TRUE gives the loop a first operand to append its conjuncts to. Bit 0 takes the input, so its
  // transition is written here and the loop adds one only for i > 0.
  std::string vars = "VAR", init = "INIT TRUE", trans = "TRANS next(b0) = inp";
  for (int i = 0; i < n; ++i) {
    vars += " b" + std::to_string(i) + " : boolean;";
    init += " & !b" + std::to_string(i);
    if (i > 0) {
      trans += "\n  & next(b" + std::to_string(i) + ") = b" + std::to_string(i - 1);
    }
  }
  return "MODULE main\n" + vars + "\nIVAR inp : boolean;\n" + init + "\n" + trans + "\n";
}

// x climbs from 0 to 6 and stays there, so x = 7 is never reached; it is the dead end, as no
// transition leaves it. y is free until x = 6, where it flips at each step and so keeps meeting
// the justice constraint.
const char* const kCounterWithDeadEnd =
    "MODULE main\n"
    "VAR x : 0..7; y : boolean;\n"
    "IVAR go : boolean;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x = 6 : 6; go : x + 1; TRUE : x; esac\n"
    "TRANS x = 6 -> next(y) = !y\n"
    "TRANS x = 7 -> FALSE\n"
    "JUSTICE y\n";

// One parameter of the suite. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. The diameter counts the rings of the search, the
// initial states included.
struct Model {
  const char* name;
  std::string text;
  double reachable;
  int diameter;
};

// The parameter interface is mixed in, so TEST_F can use this fixture too, provided such a test
// does not call GetParam(), which needs a parameter.
class FsmBuilderTest : public BddFsmTestEnv, public testing::WithParamInterface<Model> {};

// Every partition method gives the same reachable states, rings, fair
// states and deadlocks.
TEST_P(FsmBuilderTest, PartitionMethodsAgree) {
  const Model& m = GetParam();
  // Low limits keep these small relations from simply being merged under a large bound; they must
  // be set before machine() builds.
  set_conj_part_threshold(opts, 12);
  set_image_cluster_size(opts, 12);
  read(m.text);
  BddFsm_ptr mono = machine(TRANS_TYPE_MONOLITHIC);
  bdd_ptr reachable = keep(BddFsm_get_reachable_states(mono));
  EXPECT_EQ(states(reachable), m.reachable);
  EXPECT_EQ(BddFsm_get_diameter(mono), m.diameter);
  bdd_ptr fair = keep(BddFsm_get_fair_states(mono));
  bdd_ptr deadlocks = keep(BddFsm_get_deadlock_states(mono));
  bdd_ptr relation = keep(BddFsm_get_monolithic_trans_bdd(mono));
  for (TransType type : {TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95}) {
    SCOPED_TRACE(TransType_to_string(type));
    BddFsm_ptr fsm = machine(type);
    // The conjunction of the clusters has to be the very node of the monolithic relation, whatever
    // the grouping.
    EXPECT_EQ(keep(BddFsm_get_monolithic_trans_bdd(fsm)), relation);
    EXPECT_EQ(keep(BddFsm_get_reachable_states(fsm)), reachable);
    EXPECT_EQ(BddFsm_get_diameter(fsm), m.diameter);
    EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), fair);
    EXPECT_EQ(keep(BddFsm_get_deadlock_states(fsm)), deadlocks);
    ClusterList_ptr clusters = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
    EXPECT_GE(ClusterList_length(clusters), 1);
    // The list is handed over to the caller, so it is destroyed here while the machine lives on.
    ClusterList_destroy(clusters);
  }
}

// The expected numbers follow from the models. A ring of 3 has 3 token positions times 2 holder
// states, 6 in all, and needs 3 steps to reach the last one, hence 4 rings. The register has 2^6 =
// 64 states and 6 steps plus the initial ring make 7. The counter has 7 values of x times 2 of y,
// and one ring for each x.
INSTANTIATE_TEST_SUITE_P(
    Models, FsmBuilderTest,
    testing::Values(Model{"token_ring_3", token_ring(3), 6, 4},
                    Model{"token_ring_5", token_ring(5), 10, 6},
                    Model{"shift_register_6", shift_register(6), 64, 7},
                    Model{"counter_with_dead_end", kCounterWithDeadEnd, 14, 7}),
    [](const testing::TestParamInfo<Model>& info) { return std::string(info.param.name); });

// A reordering between two bounded expansions changes nothing of the result.
TEST_F(FsmBuilderTest, ReorderingMidway) {
  set_conj_part_threshold(opts, 12);
  read(token_ring(6));
  BddFsm_ptr fsm = machine(TRANS_TYPE_IWLS95);
  int diameter = 0;
  // Three steps are too few: the last state, tok = 5 with c5 set, is 6 steps away, so the search
  // reports that it is incomplete.
  EXPECT_FALSE(BddFsm_compute_reachable(fsm, 3, -1, &diameter));
  EXPECT_NE(dd_reorder(dd, StringConvertToDynOrderType("sift"), 0), 0);
  // From here reordering may also start by itself during the remaining expansion; it is switched
  // off again at the end of the test.
  dd_autodyn_enable(dd, StringConvertToDynOrderType("sift"));
  EXPECT_TRUE(BddFsm_compute_reachable(fsm, -1, -1, &diameter));
  // Six steps plus the initial ring, the same as for an uninterrupted search.
  EXPECT_EQ(diameter, 7);
  EXPECT_EQ(states(keep(BddFsm_get_reachable_states(fsm))), 12);
  // From any reachable state the token can go round and process 0 can enter its section again, so
  // both justice constraints can be met forever.
  EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), keep(BddFsm_get_reachable_states(fsm)));
  dd_autodyn_disable(dd);
}

class FsmBuilderClusters : public BddFsmTestEnv {
 protected:
  int cluster_count(BddFsm_ptr fsm) {
    ClusterList_ptr clusters = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
    const int n = ClusterList_length(clusters);
    ClusterList_destroy(clusters);
    return n;
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
  node_ptr parse(const char* text) {
    return Compile_FlattenSexp(st(), Compile_compile_nextwff_from_string(env, st(), text), nullptr);
  }
};

// With a zero threshold and no affinity each conjunct is a cluster; with
// the default threshold the small conjuncts are grouped into one.
TEST_F(FsmBuilderClusters, ThresholdDecides) {
  set_conj_part_threshold(opts, 0);
  // Affinity is turned off as well, so that only the threshold decides on merging.
  unset_affinity(opts);
  read(shift_register(6));
  // The register has one conjunct for each of its 6 bits.
  EXPECT_EQ(cluster_count(machine(TRANS_TYPE_THRESHOLD)), 6);
  EXPECT_EQ(cluster_count(machine(TRANS_TYPE_MONOLITHIC)), 1);
  // No new read() is needed: the next machine is built from the same model with the changed
  // options.
  set_conj_part_threshold(opts, 1000);
  set_affinity(opts);
  EXPECT_EQ(cluster_count(machine(TRANS_TYPE_THRESHOLD)), 1);
}

TEST_F(FsmBuilderClusters, NoTransIsOneTrueCluster) {
  read("MODULE main\nVAR x : boolean;\n");
  BddFsm_ptr fsm = machine(TRANS_TYPE_THRESHOLD);
  ClusterList_ptr clusters = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
  ASSERT_EQ(ClusterList_length(clusters), 1);
  bdd_ptr relation =
      keep(Cluster_get_trans(ClusterList_get_cluster(clusters, ClusterList_begin(clusters))));
  EXPECT_TRUE(bdd_is_true(dd, relation));
  ClusterList_destroy(clusters);
  // Without INIT both values of x are initial, so the first ring already holds everything.
  EXPECT_EQ(BddFsm_get_diameter(fsm), 1);
}

TEST_F(FsmBuilderClusters, RepeatedAndEquivalentConjunctsMakeOneCluster) {
  read("MODULE main\nVAR x : boolean;\n");
  node_ptr a = parse("next(x) = !x");
  // A different expression with the same relation: for x = 0 both ask for next(x) = 1, for x = 1
  // both ask for 0. Only the comparison as BDDs can tell that they are equal.
  node_ptr b = parse("!next(x) = x");
  node_ptr repeated = ExprMgr_and(exprs(), ExprMgr_and(exprs(), a, a), ExprMgr_true(exprs()));
  auto* nodes = node_env_node_mgr(env);
  // The AND nodes are made directly, not through ExprMgr_and, so the repeated conjunct and the
  // TRUE are really in the tree that the builder gets.
  node_ptr twice =
      NodeMgr_find_node(nodes, AND, NodeMgr_find_node(nodes, AND, a, a), ExprMgr_true(exprs()));
  for (node_ptr e : {repeated, twice, NodeMgr_find_node(nodes, AND, a, b)}) {
    ClusterList_ptr clusters = FsmBuilder_clusterize_expr(builder, enc, e);
    EXPECT_EQ(ClusterList_length(clusters), 1);
    ClusterList_destroy(clusters);
  }
}

TEST_F(FsmBuilderClusters, MissingTransOrderFile) {
  read("MODULE main\nVAR x : boolean;\nTRANS next(x) = !x\n");
  set_trans_order_file(opts, "/nonexistent/trans.ord");
  BddFsm_ptr fsm = nullptr;
  // The file is opened only while the machine is built, so the call to protect is machine(). On
  // the error the assignment does not happen and fsm stays null.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { fsm = machine(TRANS_TYPE_THRESHOLD); }));
  EXPECT_EQ(fsm, nullptr);
  EXPECT_NE(errors().find("While opening the specified trans ordering file:\n"), std::string::npos);
  EXPECT_NE(errors().find("Error: file '/nonexistent/trans.ord' not found.\n"), std::string::npos)
      << errors();
  machines.clear();
}

// A machine of some variables keeps their constraints and the
// variable-free ones, not those of the other variables.
TEST_F(FsmBuilderClusters, ScalarMachineOfSomeVariables) {
  // The first INIT mixes a conjunct on x with one that has no variable. They have to be separated:
  // k < 3 is kept and x dropped.
  read(
      "MODULE main\n"
      "VAR x : boolean; y : boolean;\n"
      "DEFINE k := 2;\n"
      "INIT x & k < 3\n"
      "INIT y\n");
  Set_t only_y = Set_MakeSingleton(name("y"));
  SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, fh(), only_y);
  const std::string init = print(SexpFsm_get_init(fsm));
  EXPECT_NE(init.find("y"), std::string::npos) << init;
  EXPECT_NE(init.find("k < 3"), std::string::npos) << init;
  // A search for the bare letter works because no other name or operator in the expected text
  // contains an x.
  EXPECT_EQ(init.find("x"), std::string::npos) << init;
  EXPECT_EQ(SexpFsm_get_input(fsm), nullptr);
  SexpFsm_destroy(fsm);
  // The set still belongs to the test after the builder has used it.
  Set_ReleaseSet(only_y);
}

}  // namespace
