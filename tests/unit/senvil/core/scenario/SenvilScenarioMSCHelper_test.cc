// The order of a chart's events over a network: synchronised events in one
// step, groups in which no sequence moves twice, the ends last, and the
// sequences that cannot be ordered.
#include <string>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "korvu/core/prob/prop/Prop.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/scenario/SenvilScenarioMSCHelper.h"
#include "senvil/core/scenario/SenvilScenarioMonitor.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

// Builds a small network with one process and one message sequence per lane, then compares what
// the order, its iterator and the monitor compiler give with literal texts. A test calls build
// first, since it creates the chart and updates the network's matrix, and then either groups or
// monitor. groups returns the printed order, or "error", and leaves the iterator's walk and the
// flat event list in two members for further checks. monitor hands the chart over and clears the
// fixture's pointer, so groups cannot run after it.
struct Lane {
  const char* proc;
  std::vector<const char*> events;
};

class SenvilScenarioMSCHelperTest : public NetworkEnvTest {
 protected:
  void SetUp() override {
    NetworkEnvTest::SetUp();
    st = compile_env_symb_table(env);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    net = SENVIL_NETWORK_ASYNC(SenvilNetworkDiscAsync_create(env, atom("EVENT")));
  }
  void TearDown() override {
    // The pointer is null when monitor has passed the chart to an extended chart, which has
    // destroyed it by now; destroying it here as well would free it twice.
    if (msc != nullptr) SenvilMSC_destroy(msc);
    SenvilNetwork_destroy(SENVIL_NETWORK(net));
    NetworkEnvTest::TearDown();
  }
  // Processes over the events their sequences name (sequence "m" + the
  // process name, in the chart in the lanes' order) and the strong
  // synchronisations (p, e, q, f).
  void build(const std::vector<Lane>& lanes, const std::vector<std::vector<const char*>>& syncs) {
    msc = SenvilMSC_create(node_env_node_mgr(env), atom("C"));
    for (const Lane& lane : lanes) {
      // The list starts with the stutter value and each event goes in front, so a, b gives b, a,
      // stutter. An empty lane still has one value for its enumeration.
      node_ptr values =
          NodeMgr_cons(node_env_node_mgr(env), sen_vil_utils_get_stutter_event_value(env), nullptr);
      for (const char* e : lane.events) {
        // An event may come twice in a lane, as in a, b, a; its constant is declared at the first
        // one, while the value list takes both.
        if (!SymbTable_is_symbol_constant(st, atom(e))) SymbLayer_declare_constant(layer, atom(e));
        values = NodeMgr_cons(node_env_node_mgr(env), atom(e), values);
      }
      // For an empty lane the head is the stutter value, which an earlier empty lane may have
      // declared already; otherwise it is the last event, declared in the loop above.
      if (!SymbTable_is_symbol_constant(st, car(values))) {
        SymbLayer_declare_constant(layer, car(values));
      }
      SymbLayer_declare_state_var(layer, dot(lane.proc, "EVENT"),
                                  SymbType_create(env, SYMB_TYPE_ENUM, values));
      Set_t vars = Set_MakeSingleton(dot(lane.proc, "EVENT"));
      SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(env, proc(lane.proc), vars);
      Set_ReleaseSet(vars);
      SenvilNetwork_add_process(SENVIL_NETWORK(net), SENVIL_NETWORK_PROCESS(p));
      SenvilMessageSequence_ptr ms =
          SenvilMessageSequence_create(env, atom(std::string("m") + lane.proc), atom(lane.proc));
      // All conditions are true, so just the order of the events and the synchronisations shape
      // the result.
      for (const char* e : lane.events) {
        SenvilMessageSequence_append_event(ms, ExprMgr_true(em), atom(e), ExprMgr_true(em),
                                           ExprMgr_true(em));
      }
      // The closing invariant comes after the last event and is the sequence's end: with n events
      // it has index n in the printed order.
      SenvilMessageSequence_append_last_invariant(ms, ExprMgr_true(em));
      SenvilMSC_add_ms(msc, ms, atom(lane.proc));
    }
    for (const auto& s : syncs)
      SenvilNetworkAsync_add_sync(net, strong(s[0], s[1], s[2], s[3]), false);
    SenvilNetworkAsync_update_matrix(net);
  }
  // The chart order's groups; "error" when it stopped.
  std::string groups() {
    SenvilScenarioMSCHelper_ptr order = nullptr;
    // The protected call returns false when create leaves through the error manager; order is then
    // still null, and the messages can be read through errors.
    if (!ErrorMgr_protect(node_env_error_mgr(env),
                          [&] { order = SenvilScenarioMSCHelper_create(net, msc); })) {
      return "error";
    }
    std::string text = print(
        [&](MasterPrinter_ptr p, FILE* f) { SenvilScenarioMSTuple_print_po_groups(order, p, f); });
    // Printing the walk must leave the iterator at its start: had it moved to the end, the loop
    // below would count no last path instead of one.
    SenvilScenarioMSCIter_ptr it = SenvilScenarioMSCHelper_get_iter(order);
    walked =
        print([&](MasterPrinter_ptr p, FILE* f) { SenvilScenarioMSCIter_print_msc(it, p, f); });
    // The last step of the last group is the last local path.
    int last_paths = 0;
    for (; !SenvilScenarioMSCIter_is_end_group(it); SenvilScenarioMSCIter_next_group(it)) {
      for (; !SenvilScenarioMSCIter_is_end_sync(it); SenvilScenarioMSCIter_next_sync(it)) {
        if (SenvilScenarioMSCIter_is_last_local_path(it)) ++last_paths;
      }
    }
    EXPECT_EQ(last_paths, 1);
    EXPECT_EQ(SenvilScenarioMSCIter_get_event(it), nullptr);
    SenvilScenarioMSCIter_destroy(it);
    events = print(
        [&](MasterPrinter_ptr p, FILE* f) { SenvilScenarioMSTuple_print_event_list(order, p, f); });
    SenvilScenarioMSCHelper_destroy(order);
    return text;
  }
  template <typename Print>
  std::string print(Print&& body) {
    // The printers write to a FILE, so the text goes through a temporary file, which is removed on
    // close. The rewind is also what permits reading after writing on the same stream.
    FILE* out = tmpfile();
    body(node_env_wff_printer(env), out);
    rewind(out);
    std::string s;
    for (int c; (c = fgetc(out)) != EOF;) s.push_back(static_cast<char>(c));
    fclose(out);
    return s;
  }

  // The monitors of the chart (the extended chart E over it, which then
  // owns it); the property as printed.
  std::string monitor(bool global) {
    SenvilExtendedMSC_ptr x = SenvilExtendedMSC_create(atom("E"));
    SenvilExtendedMSC_append_msc(x, atom("TRUE"), msc);
    SenvilExtendedMSC_append_final_condition(x, atom("TRUE"));
    msc = nullptr;
    Prop_ptr prop = sen_vil_scenario_monitor_compile(env, net, x, atom("_sync_state_"), global);
    EXPECT_EQ(Prop_get_name(prop), atom("E"));
    EXPECT_EQ(Prop_get_type(prop), Prop_Invar);
    const std::string text = printed(Prop_get_expr(prop));
    SenvilProp_destroy(prop);
    SenvilExtendedMSC_destroy(x);
    return text;
  }
  // Gives the enumeration in its stored order, so the comparisons fix the order of the values as
  // well as the set.
  std::vector<node_ptr> values(node_ptr var) {
    std::vector<node_ptr> out;
    for (node_ptr l = SymbType_get_enum_type_values(SymbTable_get_var_type(st, var)); l != nullptr;
         l = cdr(l))
      out.push_back(car(l));
    return out;
  }
  node_ptr number(int n) { return ExprMgr_number(em, n); }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr layer = nullptr;
  SenvilNetworkAsync_ptr net = nullptr;
  SenvilMSC_ptr msc = nullptr;
  std::string walked, events;
};

// P's a meets Q's c; R moves alone in the same group; P's second event
// starts a new group.
TEST_F(SenvilScenarioMSCHelperTest, SynchronisedEventsShareAStepAndASecondMoveOpensAGroup) {
  build({{"P", {"a", "b"}}, {"Q", {"c"}}, {"R", {"x"}}}, {{"P", "a", "Q", "c"}});
  // Each number is an index into the sequence. The ends share one step and carry the index after
  // the last event: 2 for P, 1 for Q and R.
  EXPECT_EQ(groups(),
            "PO GROUP: \nEVENTS: \nmQ 0\nmP 0\nEVENTS: \nmR 0\n"
            "PO GROUP: \nEVENTS: \nmP 1\n"
            "PO GROUP: \nEVENTS: \nmP 2\nmQ 1\nmR 1\n");
  EXPECT_EQ(events, "mQ 0\nmP 0\nmR 0\nmP 1\nmP 2\nmQ 1\nmR 1\n");
  EXPECT_EQ(walked,
            "Group:\nSync:\nMS mQ\nEvent 0 c\nMS mP\nEvent 0 a\nSync:\nMS mR\nEvent 0 x\n"
            "Group:\nSync:\nMS mP\nEvent 1 b\n"
            "Group:\nSync:\nMS mP\nLast local segment 2 \nMS mQ\nLast local segment 1 \n"
            "MS mR\nLast local segment 1 \n");
}

TEST_F(SenvilScenarioMSCHelperTest, EmptySequencesGiveOnlyTheEnds) {
  // With no events each end has index 0, and the single step is also the last local path that
  // groups counts.
  build({{"P", {}}, {"Q", {}}}, {});
  EXPECT_EQ(groups(), "PO GROUP: \nEVENTS: \nmP 0\nmQ 0\n");
}

TEST_F(SenvilScenarioMSCHelperTest, SequencesThatCannotBeOrderedStop) {
  // Each waits for the other's later event.
  build({{"P", {"a", "b"}}, {"Q", {"d", "c"}}}, {{"P", "a", "Q", "c"}, {"P", "b", "Q", "d"}});
  EXPECT_EQ(groups(), "error");
  EXPECT_NE(errors().find("Inconsistent MS structure\n"), std::string::npos);
}

TEST_F(SenvilScenarioMSCHelperTest, APartnerWithoutEventsLeftStops) {
  build({{"P", {"a"}}, {"Q", {}}}, {{"P", "a", "Q", "c"}});
  EXPECT_EQ(groups(), "error");
  const std::string text = errors();
  EXPECT_NE(text.find("The MS for the process Pmove on the event awhich synchronize with process "
                      "Qon event c, but there is no MS or the MS is incomplete for Q\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Inconsistent MS structure\n"), std::string::npos);
}

TEST_F(SenvilScenarioMSCHelperTest, AProcessWithoutASequenceStops) {
  build({{"P", {"a"}}}, {});
  // Q joins after build, so the chart has no sequence for it; the matrix is updated again because
  // the network has changed.
  SenvilNetworkProcDisc_ptr q = SenvilNetworkProcDisc_create(env, proc("Q"), nullptr);
  SenvilNetwork_add_process(SENVIL_NETWORK(net), SENVIL_NETWORK_PROCESS(q));
  SenvilNetworkAsync_update_matrix(net);
  EXPECT_EQ(groups(), "error");
  EXPECT_NE(errors().find("The MSC C has no MS for the process Q\n"), std::string::npos);
}

// One monitor steps through the chart's steps, each on a monitor event
// that synchronises with the step's first event.
TEST_F(SenvilScenarioMSCHelperTest, TheGlobalMonitorFollowsTheSteps) {
  build({{"P", {"a", "b"}}, {"Q", {"c"}}, {"R", {"x"}}}, {{"P", "a", "Q", "c"}});
  // Three steps count: c with a, then x, then b; the ends add none. The invariant is false exactly
  // where _sync_state_ holds in state 3, so a violation is a run that has followed the whole
  // chart.
  EXPECT_EQ(monitor(true), "(!_sync_state_ | !(senvil_scenario_monitor.monitor_state = 3))");
  node_ptr m = proc("senvil_scenario_monitor");
  EXPECT_NE(SenvilNetwork_find_process_by_name(SENVIL_NETWORK(net), m), nullptr);
  // A monitor event is named after the step's first event and that event's process. The shared
  // step of a and c lists Q first, hence cQ.
  const std::pair<const char*, node_ptr> partners[] = {
      {"cQ", proc("Q")}, {"xR", proc("R")}, {"bP", proc("P")}};
  for (auto& [y, p] : partners) {
    // The lookup gives the partner's own event, so cQ leads to c; the assertion stops the test
    // before a null could be printed.
    node_ptr x = SenvilNetworkAsync_lookup_shared_event(net, m, atom(y), p);
    ASSERT_NE(x, nullptr) << y;
    EXPECT_EQ(std::string(y).substr(0, 1), printed(x));
  }
  node_ptr s = dot("senvil_scenario_monitor", "monitor_state");
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, s));
  EXPECT_EQ(values(s), (std::vector<node_ptr>{number(3), number(2), number(1), number(0)}));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st, dot("senvil_scenario_monitor", "EVENT")));
}

TEST_F(SenvilScenarioMSCHelperTest, AChartOfEmptySequencesGivesASingleMonitorState) {
  build({{"P", {}}}, {});
  // The ends alone leave no step to follow, so the start state 0 is also the final one.
  EXPECT_EQ(monitor(true), "(!_sync_state_ | !(senvil_scenario_monitor.monitor_state = 0))");
  EXPECT_EQ(values(dot("senvil_scenario_monitor", "monitor_state")),
            (std::vector<node_ptr>{number(0)}));
}

// A monitor per process, named after it, over its sequence's events once
// each, the latest first occurrence first.
TEST_F(SenvilScenarioMSCHelperTest, LocalMonitorsFollowTheirSequence) {
  build({{"P", {"a", "b", "a"}}, {"Q", {"c"}}}, {{"P", "b", "Q", "c"}});
  // The final state counts each occurrence, so a, b, a ends at 3 although the monitor's event has
  // just two values; Q with one event ends at 1.
  EXPECT_EQ(monitor(false),
            "(!_sync_state_ | !(Psenvil_scenario_monitor.monitor_state = 3 & "
            "Qsenvil_scenario_monitor.monitor_state = 1))");
  EXPECT_EQ(values(dot("Psenvil_scenario_monitor", "EVENT")),
            (std::vector<node_ptr>{atom("b"), atom("a")}));
  EXPECT_NE(SenvilNetworkAsync_lookup_shared_event(net, proc("P"), atom("b"),
                                                   proc("Psenvil_scenario_monitor")),
            nullptr);
  // a is P's own event, yet the sequence names it: the monitor may take it
  // only together with P.
  EXPECT_NE(SenvilNetworkAsync_lookup_shared_event(net, proc("P"), atom("a"),
                                                   proc("Psenvil_scenario_monitor")),
            nullptr);
}

}  // namespace
