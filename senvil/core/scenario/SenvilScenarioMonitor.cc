/*
 * Builds processes that follow a chart beside the network, and the invariant whose violation is a
 * run through the whole chart. Each monitor keeps a counter that starts at 0 and rises by one per
 * step, and, if it has events, an input variable for the event it takes; synchronisations tie that
 * event to the watched process. The global form draws one counter from the steps of the chart
 * order, the local form one per named process from its sequence. In both, constants are declared
 * before the variables ranging over them, processes join the network before the synchronisations
 * naming them, and the matrix update comes last.
 */
#include "senvil/core/scenario/SenvilScenarioMonitor.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/scenario/SenvilScenarioMSCHelper.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

// Used as it is for the global monitor and appended to the process's name for a local one: a
// process printed as p gets psenvil_scenario_monitor.
constexpr const char* kMonitorName = "senvil_scenario_monitor";
constexpr const char* kStateName = "monitor_state";

class MonitorBuilder {
 public:
  MonitorBuilder(KorvuEnv_ptr env, SenvilNetworkAsync_ptr network)
      : env_(env),
        network_(network),
        em_(wff_env_expr_mgr(env)),
        st_(compile_env_symb_table(env)),
        layer_(SymbTable_get_layer(st_, "model")) {}

  // Numbers the steps 0, 1, 2 and so on across group borders and makes one implication per step;
  // the counter's value alone decides which one binds. With three steps the counter ranges over 3,
  // 2, 1, 0 and the goal is s = 3. A chart without steps gives the range 0, no event variable and
  // a goal that holds from the start.
  Prop_ptr global(SenvilMSC_ptr chart, node_ptr name, node_ptr sync_state) {
    node_ptr m = sym_intern(env_, kMonitorName);
    node_ptr s = state_var(m);
    node_ptr ev = event_var(m);
    node_ptr trans = ExprMgr_true(em_);
    std::vector<node_ptr> events;                            // the monitor's, in creation order
    std::map<std::pair<node_ptr, node_ptr>, node_ptr> seen;  // (process, event) -> monitor event
    std::vector<node_ptr> syncs;
    int steps = 0;
    SenvilScenarioMSCHelper_ptr order = SenvilScenarioMSCHelper_create(network_, chart);
    SenvilScenarioMSCIter_ptr it = SenvilScenarioMSCHelper_get_iter(order);
    for (; !SenvilScenarioMSCIter_is_end_group(it); SenvilScenarioMSCIter_next_group(it)) {
      // Tested before the inner loop moves the step position, since the answer tells the last
      // group apart only at a group's first step.
      if (is_last_group(it)) break;  // the ends of the sequences add nothing
      for (; !SenvilScenarioMSCIter_is_end_sync(it); SenvilScenarioMSCIter_next_sync(it)) {
        bool first = true;
        for (; !SenvilScenarioMSCIter_is_end_event(it); SenvilScenarioMSCIter_next_event(it)) {
          SenvilScenarioMSTuple_ptr t = SenvilScenarioMSCIter_get_event(it);
          SenvilMessageSequence_ptr ms = SenvilScenarioMSTuple_get_ms(t);
          node_ptr x = SenvilMessageSequence_get_event_i(ms, SenvilScenarioMSTuple_get_event(t));
          node_ptr p = SenvilMSC_get_proc_name_for_ms(chart, ms);
          // A reference into the map: a pair met for the first time finds null here and the
          // assignment below stores its name, so an event that comes back reuses the name and
          // enters the list once.
          node_ptr& y = seen[{p, x}];
          if (y == nullptr) {
            y = sen_vil_scenario_monitor_concat_names(env_, x, p);
            events.push_back(y);
          }
          // The other tuples of a step only get their names into the enumeration; the first one
          // alone stands for the step in the relation and in the synchronisations.
          if (!first) continue;
          first = false;
          // For the third step, with event x of process p, the conjunct reads: s = 2 implies ev =
          // xp and next(s) = 3.
          node_ptr now = ExprMgr_equal(em_, s, number(steps), st_);
          node_ptr then =
              ExprMgr_and(em_, ExprMgr_equal(em_, ev, y, st_),
                          ExprMgr_equal(em_, ExprMgr_next(em_, s, st_), number(steps + 1), st_));
          trans = ExprMgr_and(em_, trans, ExprMgr_implies(em_, now, then));
          syncs.push_back(senvil_expr_sync(env_, m, process_atom(p), y, x, nullptr));
        }
        ++steps;
      }
    }
    // The iterator walks lists the chart order owns, so it goes first.
    SenvilScenarioMSCIter_destroy(it);
    SenvilScenarioMSCHelper_destroy(order);

    declare_numbers(steps);
    declare_var(s, numbers_down_from(steps), false);
    for (node_ptr y : events) declare_constant(y);
    Set_t vars = Set_MakeSingleton(s);
    // Without events the enumeration would have no values, so the variable is left out altogether.
    if (!events.empty()) {
      declare_var(ev, list_of(events), true);
      vars = Set_AddMember(vars, ev);
    }
    add_monitor(m, vars, ExprMgr_equal(em_, s, number(0), st_), ExprMgr_true(em_), trans);
    Set_ReleaseSet(vars);
    for (node_ptr sync : syncs) SenvilNetworkAsync_add_sync(network_, sync, false);
    SenvilNetworkAsync_update_matrix(network_);
    return property(sync_state, ExprMgr_equal(em_, s, number(steps), st_), name);
  }

  // Compares nodes by identity, not by structure; an empty sequence names nothing.
  static bool names_event(SenvilMessageSequence_ptr ms, node_ptr event) {
    for (int k = 0; k < SenvilMessageSequence_get_length(ms); ++k)
      if (SenvilMessageSequence_get_event_i(ms, k) == event) return true;
    return false;
  }

  // Gives each named process a counter over its own sequence, so the order between processes is
  // left to the network's synchronisations. The goal joins the counters: with sequences of lengths
  // 2 and 3, one must stand at 2 and the other at 3 in the same state.
  Prop_ptr local(SenvilMSC_ptr chart, node_ptr name, node_ptr sync_state) {
    struct Monitor {
      node_ptr name;
      // Held until add_monitor has run and released once there; the expressions beside it belong
      // to the node manager and are not released.
      Set_t vars;
      node_ptr init, invar, trans;
      std::vector<node_ptr> syncs;
    };
    // Gathered here and added after the loop, so that the network does not grow while it is
    // iterated and no monitor is itself asked for a sequence.
    std::vector<Monitor> monitors;
    node_ptr final_cond = ExprMgr_true(em_);
    SenvilNetwork_ptr base = SENVIL_NETWORK(network_);
    for (SenvilNetworkIter i = SenvilNetworkIter_get_first(base, SENVIL_NET_NAMED);
         !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
      SenvilNetworkProcess_ptr process = SenvilNetworkIter_get_proc(i);
      node_ptr p = SenvilNetworkProcess_get_name(process);
      SenvilMessageSequence_ptr ms = SenvilMSC_get_ms(chart, p);
      // Does not return, so the length below is read from a sequence that exists. The global form
      // leaves this check to the chart order.
      if (ms == nullptr) missing_sequence(chart, p);
      const int length = SenvilMessageSequence_get_length(ms);
      Monitor mon;
      mon.name = sen_vil_scenario_monitor_concat_names(env_, p, sym_intern(env_, kMonitorName));
      node_ptr s = state_var(mon.name);
      node_ptr ev = event_var(mon.name);
      declare_numbers(length);
      declare_var(s, numbers_down_from(length), false);
      mon.vars = Set_MakeSingleton(s);
      if (length > 0) {
        declare_var(ev, distinct_events(ms), true);
        mon.vars = Set_AddMember(mon.vars, ev);
      }
      mon.init = ExprMgr_equal(em_, s, number(0), st_);
      // Starts from false because the steps are alternatives: once s = length, or with no events
      // at all, no disjunct can hold and the monitor has no transition.
      mon.trans = ExprMgr_false(em_);
      for (int k = 0; k < length; ++k) {
        // For the sequence a, b and k = 1 this reads: s = 1, ev = b, both conditions of event 1
        // and next(s) = 2.
        node_ptr step = ExprMgr_and(
            em_, ExprMgr_equal(em_, s, number(k), st_),
            ExprMgr_and(
                em_, ExprMgr_equal(em_, SenvilMessageSequence_get_event_i(ms, k), ev, st_),
                ExprMgr_and(
                    em_, SenvilMessageSequence_get_event_condition_i(ms, k),
                    ExprMgr_and(
                        em_, SenvilMessageSequence_get_event_next_condition_i(ms, k),
                        ExprMgr_equal(em_, ExprMgr_next(em_, s, st_), number(k + 1), st_)))));
        mon.trans = ExprMgr_or(em_, mon.trans, step);
      }
      mon.invar = ExprMgr_true(em_);
      // There is one more invariant than there are events, hence the inclusive bound: with length
      // 2, the counter values 0 and 1 stand before an event and 2 stands for the end.
      for (int k = 0; k <= length; ++k) {
        mon.invar = ExprMgr_and(em_, mon.invar,
                                ExprMgr_implies(em_, ExprMgr_equal(em_, s, number(k), st_),
                                                SenvilMessageSequence_get_invariant_i(ms, k)));
      }
      final_cond = ExprMgr_and(em_, final_cond, ExprMgr_equal(em_, s, number(length), st_));
      Set_t all = SenvilNetworkAsync_get_proc_alphabet(network_, process);
      Set_t own = SenvilNetworkAsync_get_local_alphabet(network_, process);
      for (Set_Iterator_t e = Set_GetFirstIter(all); !Set_IsEndIter(e); e = Set_GetNextIter(e)) {
        // With the alphabet a, b, c, of which b and c are local, and a sequence that names only b,
        // the events a and b are synchronised and c is not.
        node_ptr a = static_cast<node_ptr>(Set_GetMember(all, e));
        // A local event the sequence names is watched as well: unwatched,
        // the monitor could take it while the process never does.
        if (Set_IsMember(own, a) && !names_event(ms, a)) continue;
        mon.syncs.push_back(
            senvil_expr_sync(env_, process_atom(p), mon.name, a, a, ExprMgr_true(em_)));
      }
      Set_ReleaseSet(all);
      Set_ReleaseSet(own);
      monitors.push_back(mon);
    }
    for (Monitor& mon : monitors) {
      add_monitor(mon.name, mon.vars, mon.init, mon.invar, mon.trans);
      Set_ReleaseSet(mon.vars);
      for (node_ptr sync : mon.syncs) SenvilNetworkAsync_add_sync(network_, sync, false);
    }
    SenvilNetworkAsync_update_matrix(network_);
    return property(sync_state, final_cond, name);
  }

 private:
  node_ptr number(int n) { return ExprMgr_number(em_, n); }
  // The name in an empty context: the process and its variables are registered under this form,
  // while synchronisations are given the bare m.
  node_ptr instance(node_ptr m) { return CompileFlatten_concat_contexts(env_, nullptr, m); }
  node_ptr state_var(node_ptr m) {
    return CompileFlatten_concat_contexts(env_, instance(m), sym_intern(env_, kStateName));
  }
  node_ptr event_var(node_ptr m) {
    // The last part comes from the network's event symbol, unlike the state variable's, which is
    // fixed above.
    return sen_vil_utils_get_event_var_from_symbol(env_, instance(m),
                                                   SenvilNetworkAsync_get_event_symbol(network_));
  }
  // Synchronisations name processes as written: the process's own name.
  static node_ptr process_atom(node_ptr p) {
    return p != nullptr && node_get_type(p) == DOT && car(p) == nullptr ? cdr(p) : p;
  }
  // At a group's first step: only the final group (the sequences' ends,
  // one step) is the last local path there.
  static bool is_last_group(SenvilScenarioMSCIter_ptr it) {
    return SenvilScenarioMSCIter_is_last_local_path(it);
  }

  // Quietly does nothing for a known constant, so monitors can share numbers: lengths 2 and 3 both
  // ask for 0, 1 and 2, and the second request has no effect.
  void declare_constant(node_ptr c) {
    if (layer_ == nullptr || SymbTable_is_symbol_constant(st_, c)) return;
    if (SymbLayer_can_declare_constant(layer_, c)) SymbLayer_declare_constant(layer_, c);
  }
  void declare_numbers(int up_to) {
    for (int n = 0; n <= up_to; ++n) declare_constant(number(n));
  }
  node_ptr numbers_down_from(int top) {
    std::vector<node_ptr> values;
    for (int n = top; n >= 0; --n) values.push_back(number(n));
    return list_of(values);
  }
  node_ptr list_of(const std::vector<node_ptr>& values) {
    // Built from the back, so the list keeps the vector's order; an empty vector gives null.
    node_ptr list = nullptr;
    for (auto v = values.rbegin(); v != values.rend(); ++v) {
      list = NodeMgr_cons(node_env_node_mgr(env_), *v, list);
    }
    return list;
  }
  // The sequence's events once each, the latest first occurrence first.
  node_ptr distinct_events(SenvilMessageSequence_ptr ms) {
    std::vector<node_ptr> order;
    for (int k = 0; k < SenvilMessageSequence_get_length(ms); ++k) {
      node_ptr e = SenvilMessageSequence_get_event_i(ms, k);
      bool known = false;
      for (node_ptr o : order) known = known || o == e;
      // A new event goes to the front: the sequence a, b, a, c gives c, b, a.
      if (!known) order.insert(order.begin(), e);
    }
    // Declares the values as well, so the local form needs no step of its own for them; the global
    // form declares its event names itself.
    for (node_ptr e : order) declare_constant(e);
    return list_of(order);
  }
  // Unlike a constant, a variable must be new to the layer. An input variable is chosen afresh at
  // each transition, which suits the event; the counter has to be remembered and is a state
  // variable.
  void declare_var(node_ptr var, node_ptr values, bool input) {
    if (layer_ == nullptr || !SymbLayer_can_declare_var(layer_, var)) {
      ErrorMgr_internal_error(node_env_error_mgr(env_),
                              "Cannot declare the state variable in the monitor!");
    }
    SymbType_ptr type = SymbType_create(env_, SYMB_TYPE_ENUM, values);
    if (input) {
      SymbLayer_declare_input_var(layer_, var, type);
    } else {
      SymbLayer_declare_state_var(layer_, var, type);
    }
  }
  [[noreturn]] void missing_sequence(SenvilMSC_ptr chart, node_ptr p) {
    StreamMgr_nprint_error(node_env_streams(env_), node_env_wff_printer(env_),
                           "The MSC %N has no MS for the process %N\n", SenvilMSC_get_name(chart),
                           p);
    ErrorMgr_korvu_exit(node_env_error_mgr(env_), 1);
  }

  // A part that is the constant true is left out of the hierarchy; the global form passes true as
  // its invariant and so adds none. The set vars stays with the caller, who releases it after the
  // call.
  void add_monitor(node_ptr m, Set_t vars, node_ptr init, node_ptr invar, node_ptr trans) {
    FlatHierarchy_ptr h = FlatHierarchy_create(st_);
    if (init != ExprMgr_true(em_)) FlatHierarchy_add_init(h, init);
    if (invar != ExprMgr_true(em_)) FlatHierarchy_add_invar(h, invar);
    if (trans != ExprMgr_true(em_)) FlatHierarchy_add_trans(h, trans);
    // The hierarchy must hold its variables before the machine is built from it below; only then
    // can it be destroyed.
    sen_vil_translate_utils_declare_hierarchy_vars(env_, h, vars);
    sen_vil_translate_utils_calc_var_cons(h);
    SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(env_, instance(m), vars);
    SenvilNetworkProcDisc_create_fsm(p, h, FlatHierarchy_get_vars(h));
    FlatHierarchy_destroy(h);
    SenvilNetwork_add_process(SENVIL_NETWORK(network_), SENVIL_NETWORK_PROCESS(p));
  }

  // Reads: in a synchronised state the goal is not reached. A counterexample therefore ends where
  // sync_state and final_cond both hold, which is the witness of the scenario; if the invariant
  // holds, there is no such run.
  Prop_ptr property(node_ptr sync_state, node_ptr final_cond, node_ptr name) {
    Prop_ptr prop = SenvilProp_create_partial(
        env_, ExprMgr_implies(em_, sync_state, ExprMgr_not(em_, final_cond)), Prop_Invar);
    Prop_set_name(prop, name);
    return prop;
  }

  KorvuEnv_ptr env_;
  SenvilNetworkAsync_ptr network_;
  ExprMgr_ptr em_;
  SymbTable_ptr st_;
  // Declared after st_, because the constructor looks the layer up in the table and members are
  // initialised in declaration order. If it is null, constants are skipped and the first variable
  // stops with an internal error.
  SymbLayer_ptr layer_;
};

}  // namespace

// The order of the arguments matters to callers: the global form puts the event before the
// process, the local form the process before the monitor's name. The printed strings are
// allocated, so they are copied into name and then freed.
node_ptr sen_vil_scenario_monitor_concat_names(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  auto* printer = node_env_wff_printer(env);
  char* left = sprint_node(printer, a);
  char* right = sprint_node(printer, b);
  const std::string name = std::string(left) + right;
  FREE(left);
  FREE(right);
  return sym_intern(env, name.c_str());
}

Prop_ptr sen_vil_scenario_monitor_compile(KorvuEnv_ptr env, SenvilNetworkAsync_ptr network,
                                          SenvilExtendedMSC_ptr chart, node_ptr sync_state,
                                          bool global) {
  MonitorBuilder builder(env, network);
  // Only the chart at index 0 is followed, while the property carries the name of the extended
  // chart.
  SenvilMSC_ptr first = SenvilExtendedMSC_get_msc_i(chart, 0);
  node_ptr name = SenvilExtendedMSC_get_name(chart);
  return global ? builder.global(first, name, sync_state) : builder.local(first, name, sync_state);
}
