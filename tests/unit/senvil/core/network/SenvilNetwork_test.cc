// Process networks: iteration and lookup, alphabets, shared behaviours,
// the joint events of discrete networks and the simplified transitions.
#include "senvil/core/network/SenvilNetwork.h"

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

// Assembles small process networks over a real symbol table and checks what the network reports
// about them. A test creates net, declares event and state variables through the fixture's layer,
// adds processes and syncs, and updates the matrix where joint events or matrix membership are
// queried. The fixture owns net, and TearDown destroys it unless the test has already done so and
// nulled it. Variable sets returned by declare pass to the add helpers, which release them.
class SenvilNetworkTest : public NetworkEnvTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the symbol table is taken from env.
    NetworkEnvTest::SetUp();
    st = compile_env_symb_table(env);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  }
  void TearDown() override {
    if (net != nullptr) SenvilNetwork_destroy(SENVIL_NETWORK(net));
    NetworkEnvTest::TearDown();
  }
  // A process P with event variable P.EVENT over the given values and the
  // stutter value, and state variables P.<vars>.
  Set_t declare(const std::string& p, const std::vector<std::string>& events,
                const std::vector<std::string>& vars = {}) {
    node_ptr values = nullptr;
    // Each value goes to the front, so the events a and b end up as stutter, b, a.
    for (const std::string& e : events)
      values = NodeMgr_cons(node_env_node_mgr(env), atom(e), values);
    values =
        NodeMgr_cons(node_env_node_mgr(env), sen_vil_utils_get_stutter_event_value(env), values);
    // Enumeration values are global constants while several processes share some of them, the
    // stutter value at least. Those already declared are skipped.
    for (node_ptr l = values; l != nullptr; l = cdr(l))
      if (!SymbTable_is_symbol_constant(st, car(l))) SymbLayer_declare_constant(layer, car(l));
    SymbLayer_declare_state_var(layer, dot(p, "EVENT"),
                                SymbType_create(env, SYMB_TYPE_ENUM, values));
    // The returned set holds the event variable and the state variables. The caller has to release
    // it or hand it to an add helper.
    Set_t own = Set_MakeSingleton(dot(p, "EVENT"));
    for (const std::string& v : vars) {
      SymbLayer_declare_state_var(layer, dot(p, v),
                                  SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
      own = Set_AddMember(own, dot(p, v));
    }
    return own;
  }
  SenvilNetworkProcHybrid_ptr add_hybrid(const char* name, Set_t vars = nullptr) {
    // A null name creates the main process, and a null set a process without variables.
    SenvilNetworkProcHybrid_ptr p =
        SenvilNetworkProcHybrid_create(env, name == nullptr ? nullptr : proc(name), vars);
    SenvilNetwork_add_process(SENVIL_NETWORK(net), SENVIL_NETWORK_PROCESS(p));
    // The caller's reference is given up here, so a set that is needed after this call must be
    // passed as a copy.
    Set_ReleaseSet(vars);
    return p;
  }
  SenvilNetworkProcDisc_ptr add_disc(const std::string& name, Set_t vars) {
    SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(env, proc(name), vars);
    SenvilNetwork_add_process(SENVIL_NETWORK(net), SENVIL_NETWORK_PROCESS(p));
    Set_ReleaseSet(vars);
    return p;
  }
  std::vector<node_ptr> names(int filter) {
    std::vector<node_ptr> out;
    // Names come in iteration order, with nullptr standing for the main process.
    for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), filter);
         !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i))
      out.push_back(SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(i)));
    return out;
  }
  std::vector<Vector> disj_events() {
    return read_vectors(SenvilNetworkDiscAsync_get_disj_events(SENVIL_NETWORK_DISC_ASYNC(net)));
  }
  // The vector of an event that one process performs alone: the other processes do not appear in
  // it at all.
  static Vector one(node_ptr p, node_ptr condition) {
    Vector v;
    v[p] = {condition};
    return v;
  }
  node_ptr eq_st(node_ptr p, const std::string& e) {
    return ExprMgr_equal(em, sen_vil_utils_get_event_var(env, p), atom(e), st);
  }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr layer = nullptr;
  // Each test creates the kind of network it needs, hybrid or discrete; this stays null until
  // then.
  SenvilNetworkAsync_ptr net = nullptr;
};

TEST_F(SenvilNetworkTest, IterationAndLookupByName) {
  net = SENVIL_NETWORK_ASYNC(SenvilNetworkHybridAsync_create(env, atom("EVENT")));
  SenvilNetwork_ptr base = SENVIL_NETWORK(net);
  // Before a main process exists, the null name finds nothing; once it is added, the same lookup
  // returns it.
  EXPECT_EQ(SenvilNetwork_find_process_by_name(base, nullptr), nullptr);
  SenvilNetworkProcHybrid_ptr main = add_hybrid(nullptr);
  EXPECT_TRUE(SenvilNetwork_has_main(base));
  // The main process counts as a process but not as a child, and the named filter leaves it out.
  EXPECT_EQ(SenvilNetwork_get_children_count(base), 0);
  EXPECT_TRUE(names(SENVIL_NET_NAMED).empty());
  SenvilNetworkAsync_update_matrix(net);
  // The matrix covers named processes only, even right after an update with main present.
  EXPECT_FALSE(SenvilNetworkMatrix_has_process(SenvilNetworkAsync_get_matrix(net), nullptr));
  add_hybrid("P");
  // A second process of the same name is accepted. Iteration yields both, while lookup by name
  // returns the one added last.
  SenvilNetworkProcHybrid_ptr later = add_hybrid("P");
  EXPECT_EQ(names(SENVIL_NET_ALL), (std::vector<node_ptr>{nullptr, proc("P"), proc("P")}));
  EXPECT_EQ(names(SENVIL_NET_MAIN), (std::vector<node_ptr>{nullptr}));
  EXPECT_EQ(SenvilNetwork_find_process_by_name(base, atom("P")), SENVIL_NETWORK_PROCESS(later));
  EXPECT_EQ(SenvilNetwork_find_process_by_name(base, nullptr), SENVIL_NETWORK_PROCESS(main));
  EXPECT_EQ(SenvilNetwork_get_proc_count(base), 3);
  EXPECT_EQ(SenvilNetwork_get_children_count(base), 2);
  // A filter that selects nothing is a programming error and ends the program. The death test runs
  // it in a child process, so net stays usable here.
  EXPECT_EXIT(SenvilNetworkIter_get_first(base, 0), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

TEST_F(SenvilNetworkTest, AlphabetsAndSynchronisationFilters) {
  net = SENVIL_NETWORK_ASYNC(SenvilNetworkHybridAsync_create(env, atom("EVENT")));
  SenvilNetworkProcHybrid_ptr p = add_hybrid("P", declare("P", {"a", "b"}));
  add_hybrid("Q", declare("Q", {"c"}));
  SenvilNetworkProcHybrid_ptr r = add_hybrid("R");  // no event variable
  node_ptr s = strong("P", "a", "Q", "c");
  node_ptr w = weak("P", "b", atom("g"), "R", "d", atom("h"));
  SenvilNetworkAsync_add_sync(net, s, false);
  SenvilNetworkAsync_add_sync(net, w, true);
  Set_t all = SenvilNetworkAsync_get_proc_alphabet(net, SENVIL_NETWORK_PROCESS(p));
  Set_t local = SenvilNetworkAsync_get_local_alphabet(net, SENVIL_NETWORK_PROCESS(p));
  // The full alphabet of P is a, b and the stutter value. Both a and b take part in a sync, the
  // weak one included, so the local alphabet keeps the stutter value alone.
  EXPECT_EQ(Set_GiveCardinality(all), 3);
  EXPECT_EQ(Set_GiveCardinality(local), 1);
  EXPECT_TRUE(Set_IsMember(local, sen_vil_utils_get_stutter_event_value(env)));
  Set_ReleaseSet(all);
  Set_ReleaseSet(local);
  all = SenvilNetworkAsync_get_proc_alphabet(net, SENVIL_NETWORK_PROCESS(r));
  // Without an event variable the alphabet is empty, although a sync names an event d of R.
  EXPECT_TRUE(Set_IsEmpty(all));
  Set_ReleaseSet(all);
  struct Case {
    int filter;
    std::vector<node_ptr> syncs;
  } cases[] = {{SENVIL_SYNC_STRONG, {s}}, {SENVIL_SYNC_WEAK, {w}}, {SENVIL_SYNC_ALL, {s, w}}};
  // Strong syncs come before weak ones when both kinds are asked for.
  for (const Case& c : cases) {
    std::vector<node_ptr> got;
    for (SenvilSyncIter i = SenvilSyncIter_get_first(net, c.filter); !SenvilSyncIter_is_end(i);
         i = SenvilSyncIter_get_next(i))
      got.push_back(SenvilSyncIter_get_sync(i));
    EXPECT_EQ(got, c.syncs) << c.filter;
  }
  Set_t neighbours = SenvilNetworkAsync_get_neighbor_processes(net, atom("P"));
  // Q is a neighbour by the strong sync and R by the weak one; the strength makes no difference.
  EXPECT_EQ(Set_GiveCardinality(neighbours), 2);
  Set_ReleaseSet(neighbours);
}

TEST_F(SenvilNetworkTest, SharedBehavioursIgnoreTrueAndFrozenVariables) {
  net = SENVIL_NETWORK_ASYNC(SenvilNetworkHybridAsync_create(env, atom("EVENT")));
  Set_t pvars = declare("P", {}, {"x"});
  SymbLayer_declare_frozen_var(layer, dot("Q", "k"),
                               SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
  Set_t qvars = declare("Q", {}, {"y"});
  // The frozen variable belongs to Q like y does, so the checks below differ by the kind of
  // variable and not by its owner.
  qvars = Set_AddMember(qvars, dot("Q", "k"));
  SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(add_hybrid("P", pvars));
  add_hybrid("Q", qvars);
  // Expressions pile up in the same automaton, so each check covers all those added so far and the
  // last one must be what turns the answer to true.
  SenvilSymbolicHA_add_trans_expr(ha, ExprMgr_true(em));
  EXPECT_FALSE(SenvilNetwork_has_shared_behaviors(SENVIL_NETWORK(net)));
  SenvilSymbolicHA_add_invar_expr(ha, ExprMgr_equal(em, dot("P", "x"), dot("Q", "k"), nullptr));
  EXPECT_FALSE(SenvilNetwork_has_shared_behaviors(SENVIL_NETWORK(net)));
  // Initial conditions are never tested.
  SenvilSymbolicHA_add_init_expr(ha, ExprMgr_equal(em, dot("P", "x"), dot("Q", "y"), nullptr));
  EXPECT_FALSE(SenvilNetwork_has_shared_behaviors(SENVIL_NETWORK(net)));
  // The next value of P.x now reads Q.y, a state variable of another process, which is a shared
  // behaviour.
  SenvilSymbolicHA_add_next_assign(ha, dot("P", "x"), dot("Q", "y"));
  EXPECT_TRUE(SenvilNetwork_has_shared_behaviors(SENVIL_NETWORK(net)));
}

TEST_F(SenvilNetworkTest, JointEventsOfDiscreteNetworks) {
  struct Case {
    bool synchronised;
    // Without a sync, a, x and b each happen alone, giving 3 vectors. With P.a tied to Q.b these
    // two become one joint vector, leaving 2. Stuttering alone is not an event.
    size_t vectors;
  } cases[] = {{false, 3}, {true, 2}};
  // The symbols are declared once for both cases, since a second declaration in the same table
  // would clash. The sets are not needed, as the processes are added without variables.
  Set_ReleaseSet(declare("P", {"a", "x"}));
  Set_ReleaseSet(declare("Q", {"b"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.synchronised);
    net = SENVIL_NETWORK_ASYNC(SenvilNetworkDiscAsync_create(env, atom("EVENT")));
    add_disc("P", nullptr);
    add_disc("Q", nullptr);
    if (c.synchronised) SenvilNetworkAsync_add_sync(net, strong("P", "a", "Q", "b"), false);
    // The joint events are derived from the matrix, so it has to be brought up to date after the
    // last process and sync are added.
    SenvilNetworkAsync_update_matrix(net);
    std::vector<Vector> got = disj_events();
    EXPECT_EQ(got.size(), c.vectors);
    node_ptr P = proc("P"), Q = proc("Q");
    // The event x takes part in no sync, so its vector is expected in both cases.
    std::set<Vector> want = {one(P, eq_st(P, "x"))};
    if (c.synchronised) {
      Vector both = one(P, eq_st(P, "a"));
      both[Q] = {eq_st(Q, "b")};
      want.insert(both);
    } else {
      want.insert(one(P, eq_st(P, "a")));
      want.insert(one(Q, eq_st(Q, "b")));
    }
    EXPECT_EQ(std::set<Vector>(got.begin(), got.end()), want);
    SenvilNetwork_destroy(SENVIL_NETWORK(net));
    net = nullptr;
  }
}

TEST_F(SenvilNetworkTest, SimplifiedTransitionsAreCachedPerCondition) {
  net = SENVIL_NETWORK_ASYNC(SenvilNetworkDiscAsync_create(env, atom("EVENT")));
  Set_t vars = declare("P", {"a"}, {"x"});
  // add_disc releases the set it receives, and vars is still needed to create the machine, so a
  // copy is handed over.
  SenvilNetworkProcDisc_ptr p = add_disc("P", Set_Copy(vars));
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  node_ptr x = dot("P", "x");
  FlatHierarchy_set_trans(fh, ExprMgr_equal(em, ExprMgr_next(em, x, st), x, nullptr));
  SenvilNetworkProcDisc_create_fsm(p, fh, vars);
  Set_ReleaseSet(vars);
  node_ptr first =
      SenvilNetworkDiscAsync_get_simpl_trans(SENVIL_NETWORK_DISC_ASYNC(net), p, atom("a"));
  node_ptr again =
      SenvilNetworkDiscAsync_get_simpl_trans(SENVIL_NETWORK_DISC_ASYNC(net), p, atom("a"));
  // Asking again for the same process and event must return the very same node.
  EXPECT_EQ(first, again);
  // The result keeps the transition of P and fixes its event to a, so both parts must appear in
  // the printed text.
  EXPECT_NE(printed(first).find("next(P.x) = P.x"), std::string::npos) << printed(first);
  EXPECT_NE(printed(first).find("P.EVENT = a"), std::string::npos) << printed(first);
  // The hierarchy is still the test's to destroy after the machine was created from it, and it is
  // kept until the last use of the transitions.
  FlatHierarchy_destroy(fh);
}

}  // namespace
