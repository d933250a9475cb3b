/*
 * Rebuilds traces and verdicts of one environment in another, merges the traces of a network's
 * processes into one, and turns solver models into traces. Mapping collects the symbols of the
 * target table, finds for each the symbol that holds its values in the trace being read, and then
 * copies step by step; the functions that register a mapped trace build on it. Values are nodes of
 * one environment and have to be ported before they enter a trace of another. Two numberings meet
 * here: trace managers count from 0, while properties and the table of process traces count from
 * 1, with 0 or less in a property meaning no trace.
 */
#include "senvil/core/translate/senvilTraceUtils.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "tabri/core/abstraction/utils/e2e.h"

namespace {

// index is the manager's own 0-based one. The null options and the -1 leave the options and the
// plugin to the trace manager's defaults.
void print_trace(KorvuEnv_ptr env, int index) {
  StreamMgr_print_output(node_env_streams(env),
                         "-- as demonstrated by the following execution sequence\n");
  TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, index);
}

// The symbol of the trace's language that carries the image's values: the
// image itself, or the variable a chain of defines renames (a process's
// delta defined as the global one, say); null when there is none.
node_ptr carrier(SymbTable_ptr st, Trace_ptr trace, node_ptr image) {
  // Traces hold the values of variables: a define renaming another symbol
  // is followed to it.
  for (int hops = 0; image != nullptr && hops < 8 && SymbTable_is_symbol_define(st, image);
       ++hops) {
    // Only a body that is a bare name is a renaming. With a := b, b := c and c a variable, two
    // hops lead from a to c; with b := c + 1 the walk stops at b, whose value is computed and held
    // by no single variable. The hop limit ends the walk even if the defines form a cycle.
    node_ptr body = SymbTable_get_define_flatten_body(st, image);
    if (node_get_type(body) != ATOM && node_get_type(body) != DOT) break;
    image = body;
  }
  // The walk may end on something the trace does not record, such as a computed define, so
  // membership in the language is tested last.
  return image != nullptr && Trace_symbol_in_language(trace, image) ? image : nullptr;
}

}  // namespace

// Works in two passes: the first fixes the language of the new trace and the carrier of each
// symbol, the second copies the values. The language has to be complete before the trace is
// created, which is why the carriers are kept aside.
Trace_ptr sen_vil_trace_utils_map(KorvuEnv_ptr src, KorvuEnv_ptr dst, SenvilTranslateMap_ptr map,
                                  Trace_ptr trace, bool to_dst) {
  // The trace read from lives in `from`, the new one in `to`.
  KorvuEnv_ptr from = to_dst ? src : dst;
  KorvuEnv_ptr to = to_dst ? dst : src;
  SymbTable_ptr st = compile_env_symb_table(to);
  // This is the table of the trace being read, whichever the direction. The images are symbols of
  // that table, so carrier must look up their defines there and not in st.
  SymbTable_ptr dst_st = Trace_get_symb_table(trace);
  NodeList_ptr symbols = NodeList_create();
  std::vector<node_ptr> carriers;
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_VAR | STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    node_ptr s = SymbTable_iter_get_symbol(st, &it);
    // s belongs to the environment being written, so the map is asked for its counterpart on the
    // other side: the source symbol when writing to dst, the image when writing to src.
    node_ptr image = to_dst ? SenvilTranslateMap_get_src_symbol(map, s)
                            : SenvilTranslateMap_get_dst_symbol(map, s);
    node_ptr via = carrier(dst_st, trace, image);
    // A define stays in the language without a carrier: the printers
    // compute its values from the variables when they show defines, as
    // they do on the traces of a discrete check. Defines over derivatives
    // have no value at a step.
    const bool define = SymbTable_is_symbol_define(st, s);
    // A variable without a carrier is dropped, as nothing could ever give it a value. A define is
    // judged by its body alone, so it may be kept with a null carrier.
    if (define ? !sen_vil_trace_utils_filter_der(st, s) : via == nullptr) continue;
    NodeList_append(symbols, s);
    // Keeps carriers parallel to symbols, null entries included. The copying loop pairs the two by
    // position, so an append to one without the other would shift all later values to the wrong
    // symbols.
    carriers.push_back(via);
  }
  Trace_ptr out = Trace_create(st, Trace_get_desc(trace), Trace_get_type(trace), symbols, false);
  // A frozen lasso keeps the loop its engine chose: a thawed copy would
  // loop back to the states equal to its last one instead, and along a
  // loop whose time diverges there may be none, or one where time stands.
  if (Trace_is_frozen(trace)) Trace_freeze(out);
  // Null marks the first round, where the step the new trace starts with is used. Later rounds
  // move the cursor on and append a step when it runs off the end, so no empty step is left in
  // front.
  TraceIter target = nullptr;
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    target = target == nullptr ? Trace_first_iter(out) : TraceIter_get_next(target);
    if (TraceIter_is_end(target)) target = Trace_append_step(out);
    size_t c = 0;
    NODE_LIST_FOREACH(symbols, s) {
      node_ptr via = carriers[c++];
      // A symbol without a carrier, or with a carrier unassigned at this step, is left unassigned
      // in the new trace instead of getting a made-up value.
      node_ptr value = via != nullptr ? Trace_step_get_value(trace, step, via) : nullptr;
      if (value != nullptr)
        Trace_step_put_value(out, target, NodeList_get_elem_at(symbols, s),
                             E2E_port_node(from, to, value));
    }
    if (Trace_step_is_loopback(trace, step)) Trace_step_force_loopback(out, target);
  }
  NodeList_destroy(symbols);
  return out;
}

// The verdict is copied first and unconditionally; the trace follows only if the destination
// property has one.
void sen_vil_trace_utils_env_copy_trace(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                        SenvilTranslateMap_ptr map, Prop_ptr src_prop,
                                        Prop_ptr dst_prop, bool abstract) {
  Prop_Status status = Prop_get_status(dst_prop);
  // Only False is weakened. The trace is still copied below, and sen_vil_utils_print_mc_result
  // then reports the pair of Unchecked and a trace as a candidate counterexample.
  if (status == Prop_False && abstract) status = Prop_Unchecked;
  Prop_set_status(src_prop, status);
  const int index = Prop_get_trace(dst_prop);
  if (index <= 0) return;
  // Property number 3 is manager index 2, hence the subtraction here and the matching addition
  // when the mapped trace is registered.
  Trace_ptr trace = TraceMgr_get_trace_at_index(trace_env_trace_mgr(dst), index - 1);
  if (trace == nullptr) {
    Prop_set_trace(src_prop, 0);
    return;
  }
  Trace_ptr mapped = sen_vil_trace_utils_map(src, dst, map, trace, false);
  Prop_set_trace(src_prop, TraceMgr_register_trace(trace_env_trace_mgr(src), mapped) + 1);
}

// Type and status are both checked before the first character of the report goes out, so a refused
// property leaves no half-written line on the output stream.
int sen_vil_utils_print_mc_result(KorvuEnv_ptr env, Prop_ptr prop, int bound) {
  StreamMgr_ptr streams = node_env_streams(env);
  const int type = Prop_get_type(prop);
  // Three property types share the LTL printer; a property without a type is reported as LTL too.
  const bool ltl = type == Prop_NoType || type == Prop_Ltl || type == Prop_CompId;
  if (!ltl && type != Prop_Invar && type != SENVIL_PROP_HRELTL) {
    StreamMgr_print_error(streams, "Error: no verdict report for properties of type %d\n", type);
    return 1;
  }
  const int status = Prop_get_status(prop);
  if (status != Prop_True && status != Prop_False && status != Prop_Unchecked) {
    StreamMgr_print_error(streams, "Error: no verdict report for property status %d\n", status);
    return 1;
  }
  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  const int method = get_prop_print_method(node_env_options(env));
  StreamMgr_print_output(streams, "-- ");
  if (ltl) {
    print_ltlspec(out, prop, method);
  } else if (type == Prop_Invar) {
    print_invar(out, prop, method);
  } else {
    // HRELTL properties are printed here directly: a fixed heading, then the core expression
    // through the environment's wff printer.
    StreamMgr_print_output(streams, "HRELTL specification ");
    StreamMgr_nprint_output(streams, node_env_wff_printer(env), "%N", Prop_get_expr_core(prop));
  }
  const int trace = Prop_get_trace(prop);
  const bool show = opt_counter_examples(node_env_options(env));
  // The layers of the symbol table are registered before any trace is printed, as the plugins work
  // from the layers the manager knows. Unlike in sen_vil_trace_utils_print_trace_from_layers, they
  // stay registered afterwards.
  if (show) {
    NodeList_ptr layers = SymbTable_get_layers(compile_env_symb_table(env));
    for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
         it = ListIter_get_next(it))
      TraceMgr_register_layer(
          trace_env_trace_mgr(env),
          SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it))));
  }
  switch (Prop_get_status(prop)) {
    case Prop_True:
      StreamMgr_print_output(streams, " is true\n");
      break;
    case Prop_False:
      // A false verdict without a trace is still a valid report: the text says so, and the
      // function returns 0.
      if (trace <= 0) {
        StreamMgr_print_output(streams, " is false.\nThere are no available counter-examples\n");
        break;
      }
      StreamMgr_print_output(
          streams, " is false, a counter-example of size %d exists\n",
          Trace_get_length(TraceMgr_get_trace_at_index(trace_env_trace_mgr(env), trace - 1)));
      if (show) print_trace(env, trace - 1);
      break;
    // Only Prop_Unchecked can arrive here, because other statuses were refused above. This is also
    // the only branch that uses bound.
    default:
      if (trace <= 0) {
        StreamMgr_print_output(
            streams, " is unknown\n--  no proof or counter-example found with bound %d\n", bound);
        break;
      }
      StreamMgr_print_output(
          streams, " is unknown, but a CANDIDATE counter-example of size %d exists \n",
          Trace_get_length(TraceMgr_get_trace_at_index(trace_env_trace_mgr(env), trace - 1)));
      StreamMgr_print_output(streams, "CANDIDATE counter-example (it may be spurious!)\n");
      // The plugin is called directly, not through print_trace, whose heading says that the
      // sequence demonstrates the verdict. A candidate demonstrates nothing yet.
      if (show) TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, trace - 1);
      break;
  }
  StreamMgr_flush_streams(streams);
  return 0;
}

void sen_vil_trace_utils_copy_trace_single_step(KorvuEnv_ptr src_env, KorvuEnv_ptr dst_env,
                                                Trace_ptr src, SenvilTranslateMap_ptr map,
                                                Trace_ptr dst, TraceIter src_step,
                                                TraceIter* dst_step, NodeList_ptr symbols,
                                                bool to_dst) {
  // The new step is stored through the pointer, so the caller's cursor points at the step just
  // filled and can be advanced from there.
  if (TraceIter_is_end(*dst_step)) *dst_step = Trace_append_step(dst);
  NODE_LIST_FOREACH(symbols, it) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    // The list may be wider than the language of either trace. This test and the one on src below
    // let one list serve traces that record different symbols, as the merge of process traces
    // does.
    if (!Trace_symbol_in_language(dst, s)) continue;
    node_ptr from = s;
    if (map != nullptr) {
      from = to_dst ? SenvilTranslateMap_get_src_symbol(map, s)
                    : SenvilTranslateMap_get_dst_symbol(map, s);
    }
    if (from == nullptr || !Trace_symbol_in_language(src, from)) continue;
    node_ptr value = Trace_step_get_value(src, src_step, from);
    if (value == nullptr) continue;
    // Nodes belong to the node manager of their environment, so a value crossing over has to be
    // rebuilt there. Within one environment the node itself is reused.
    if (src_env != dst_env) value = E2E_port_node(src_env, dst_env, value);
    Trace_step_put_value(dst, *dst_step, s, value);
  }
}

void sen_vil_trace_utils_copy_trace(KorvuEnv_ptr env, Trace_ptr src, Trace_ptr dst,
                                    TraceIter* src_step, TraceIter* dst_step, int n,
                                    NodeList_ptr symbols) {
  // src_step is not tested for its end, so the caller must see to it that n steps remain. dst_step
  // may run off the end: the next single-step copy then appends. With dst_step on the last step of
  // dst and n = 3, the first copy fills that step and the other two append one each.
  for (int i = 0; i < n; ++i) {
    sen_vil_trace_utils_copy_trace_single_step(env, env, src, nullptr, dst, *src_step, dst_step,
                                               symbols, false);
    *src_step = TraceIter_get_next(*src_step);
    *dst_step = TraceIter_get_next(*dst_step);
  }
  SymbTable_ptr st = Trace_get_symb_table(dst);
  // Values of rigid functions belong to the trace as a whole and not to a step, so they are copied
  // once, after the steps.
  NodeList_ptr rigid = Trace_rigidfunctions_get_values(src);
  NODE_LIST_FOREACH(rigid, it) {
    node_ptr eq = NodeList_get_elem_at(rigid, it);
    // Each entry is an equation: car is the function application, car of that the function's name,
    // and cdr the value. Testing the name skips functions that the table of dst does not declare.
    if (SymbTable_is_symbol_declared(st, car(car(eq)))) {
      Trace_rigidfunctions_put_value(dst, car(eq), cdr(eq));
    }
  }
  NodeList_destroy(rigid);
}

bool sen_vil_trace_utils_filter_der(SymbTable_ptr st, node_ptr symbol) {
  // A symbol that is not a define has no body to search, so it passes at once. For a define, the
  // body is searched together with its context, in which its names are to be read.
  if (!SymbTable_is_symbol_define(st, symbol)) return true;
  return !sen_vil_compile_utils_has_der_operator(st, SymbTable_get_define_body(st, symbol),
                                                 SymbTable_get_define_context(st, symbol));
}

int sen_vil_trace_utils_print_unregistered_trace(KorvuEnv_ptr env, Trace_ptr trace,
                                                 TraceOpt_ptr opts, int plugin) {
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  TracePlugin_ptr p =
      TraceMgr_get_plugin_at_index(mgr, plugin < 0 ? TraceMgr_get_default_plugin(mgr) : plugin);
  TraceOpt_ptr used = opts != nullptr ? opts : TraceOpt_create_from_env(env);
  const int res = TracePlugin_action(p, trace, used);
  // Options built here are destroyed here; those handed in remain the caller's.
  if (opts == nullptr) TraceOpt_destroy(used);
  return res;
}

int sen_vil_trace_utils_map_and_register(KorvuEnv_ptr src, KorvuEnv_ptr dst, int index,
                                         SenvilTranslateMap_ptr map, bool to_dst) {
  TraceMgr_ptr from = trace_env_trace_mgr(to_dst ? src : dst);
  // index is 0-based, unlike a property's trace number. With two traces held, 0 and 1 pass, while
  // -1 and 2 are refused before the manager is asked.
  if (index < 0 || index >= TraceMgr_get_size(from)) return -1;
  Trace_ptr trace = TraceMgr_get_trace_at_index(from, index);
  if (trace == nullptr) return -1;
  return TraceMgr_register_trace(trace_env_trace_mgr(to_dst ? dst : src),
                                 sen_vil_trace_utils_map(src, dst, map, trace, to_dst));
}

namespace {

// One process of a merge: its trace, the step it is at, the events it
// performs alone.
struct MergedProcess {
  // The pointer serves as the identity of the process when the neighbours of another one are
  // matched against the merge.
  SenvilNetworkProcess_ptr process;
  node_ptr name;
  node_ptr event_var;
  Trace_ptr trace;
  // The next step of the trace still to be copied. It moves on only when the process moves, so an
  // event that could not happen in one round is offered again in the next.
  TraceIter at;
  Set_t local;
  // Set once the process has moved or stuttered in the current global step, and cleared for each
  // new one. It keeps a process from acting twice in a step.
  bool done;
};

}  // namespace

// Merges greedily, one global step per round, taking the processes in the order of the network.
// Say p has a local event and then one shared with q, and q starts with its side of the shared
// one. In the first round p moves alone, and q stutters because p has already acted. In the
// second, p finds q offering the matching event, and both move.
int sen_vil_trace_utils_construct_global_trace(BroxEnc_ptr enc, SenvilNetworkAsync_ptr net,
                                               hash_ptr process_traces) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(net));
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  node_ptr stutter = sen_vil_utils_get_stutter_event_value(env);
  std::vector<MergedProcess> procs;
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    SenvilNetworkProcess_ptr p = SenvilNetworkIter_get_proc(it);
    node_ptr name = SenvilNetworkProcess_get_name(p);
    // Every named process needs an entry in the table. The number is 1-based, so an entry of 1
    // fetches the trace at index 0.
    const int index = NODE_TO_INT(static_cast<node_ptr>(find_assoc(process_traces, name)));
    Trace_ptr trace = TraceMgr_get_trace_at_index(mgr, index - 1);
    procs.push_back({p, name, SenvilNetworkAsync_get_proc_event_var(net, p), trace,
                     Trace_first_iter(trace), SenvilNetworkAsync_get_local_alphabet(net, p),
                     false});
  }
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  NodeList_ptr language = SymbTable_get_layers_sf_i_symbols(
      compile_env_symb_table(env), BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
  Trace_ptr global = Trace_create(st, "SCENARIO FEASIBILITY Counterexample", TRACE_TYPE_CNTEXAMPLE,
                                  language, false);
  // Rigid functions have no step, so they are gathered from the process traces once, before the
  // merging starts.
  for (const MergedProcess& p : procs) {
    NodeList_ptr rigid = Trace_rigidfunctions_get_values(p.trace);
    NODE_LIST_FOREACH(rigid, it) {
      node_ptr eq = NodeList_get_elem_at(rigid, it);
      if (SymbTable_is_symbol_declared(st, car(car(eq))))
        Trace_rigidfunctions_put_value(global, car(eq), cdr(eq));
    }
    NodeList_destroy(rigid);
  }
  TraceIter g = Trace_first_iter(global);
  // Writes into the current global step, which g holds by reference. The whole language is passed
  // each time, and the single-step copy picks out what this process's trace records.
  auto move = [&](MergedProcess& p) {
    sen_vil_trace_utils_copy_trace_single_step(env, env, p.trace, nullptr, global, p.at, &g,
                                               language, false);
    p.at = TraceIter_get_next(p.at);
    p.done = true;
  };
  // Only the event variable is written, and the process's cursor stays where it is. The process's
  // other variables get no value from it in this step.
  auto stutters = [&](MergedProcess& p) {
    Trace_step_put_value(global, g, p.event_var, stutter);
    p.done = true;
  };
  // The first step of each trace is its start, reached without an event, so all of them go into
  // the first global step without any matching.
  for (MergedProcess& p : procs) move(p);
  // Gives null for a process that takes no part in the merge; the partner search then ignores it.
  auto merged = [&](Set_Element_t process) -> MergedProcess* {
    for (MergedProcess& p : procs)
      if (reinterpret_cast<Set_Element_t>(p.process) == process) return &p;
    return nullptr;
  };
  bool finished = false;
  while (!finished) {
    g = Trace_append_step(global);
    for (MergedProcess& p : procs) p.done = false;
    finished = true;
    for (MergedProcess& k : procs) {
      if (k.done) continue;
      // A process whose trace has ended stutters while others go on, so its event variable still
      // has a value in this step.
      if (TraceIter_is_end(k.at)) {
        stutters(k);
        continue;
      }
      node_ptr event = Trace_step_get_value(k.trace, k.at, k.event_var);
      if (Set_IsMember(k.local, event)) {
        move(k);
      } else {
        // A shared event: every partner must offer its side of it now.
        std::vector<MergedProcess*> partners;
        bool ok = true;
        // Neighbours count as partners only if they are in the merge and have a side in this
        // particular event; others put no restriction on the step.
        Set_t neighbours = SenvilNetworkAsync_get_neighbor_processes(net, k.name);
        for (Set_Iterator_t i = Set_GetFirstIter(neighbours); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
          MergedProcess* q = merged(Set_GetMember(neighbours, i));
          if (q == nullptr) continue;
          node_ptr joins = SenvilNetworkAsync_lookup_shared_event(net, k.name, event, q->name);
          if (joins == nullptr) continue;
          partners.push_back(q);
          // Three things keep a partner from joining: it has already acted in this round, its
          // trace has ended, or its next event is not the matching one. Events are compared as
          // nodes, which works because the traces share one environment.
          if (q->done || TraceIter_is_end(q->at) ||
              Trace_step_get_value(q->trace, q->at, q->event_var) != joins)
            ok = false;
        }
        Set_ReleaseSet(neighbours);
        // Without partners ok stays true, so an event outside the local alphabet that no merged
        // process shares lets k move alone.
        if (ok) {
          move(k);
          for (auto it = partners.rbegin(); it != partners.rend(); ++it) move(**it);
        } else {
          stutters(k);
        }
      }
      finished = finished && TraceIter_is_end(k.at);
    }
  }
  NodeList_destroy(language);
  // The local alphabets were fetched once per process when the list was built, and are released
  // only now because each round consults them.
  for (MergedProcess& p : procs) Set_ReleaseSet(p.local);
  return TraceMgr_register_trace(mgr, global);
}

void sen_vil_trace_utils_print_trace_from_layers(BroxEnc_ptr enc, int bound,
                                                 const array_t* layers) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  // The layers must be known to the manager before the trace is printed. The test avoids
  // registering one twice.
  for (int i = 0; i < array_n(layers); ++i) {
    const char* layer = array_fetch(const char*, const_cast<array_t*>(layers), i);
    if (!TraceMgr_is_layer_registered(mgr, layer)) TraceMgr_register_layer(mgr, layer);
  }
  NodeList_ptr vars = SymbTable_get_layers_sf_i_vars(BaseEnc_get_symb_table(BASE_ENC(enc)), layers);
  const int last = BroxEnc_get_max_time(enc);
  // A bound beyond the encoder's times is cut back: with bound 10 and a last time of 4, the trace
  // runs to 4.
  Trace_ptr trace = Brox_create_trace_from_brox_model(
      enc, vars, TRACE_TYPE_CNTEXAMPLE, "BROX BMC Counterexample", bound < last ? bound : last);
  NodeList_destroy(vars);
  // Without a trace nothing is printed, but control still reaches the loop below, so the layers
  // are taken out in either case.
  if (trace != nullptr) print_trace(env, TraceMgr_register_trace(mgr, trace));
  for (int i = 0; i < array_n(layers); ++i) {
    const char* layer = array_fetch(const char*, const_cast<array_t*>(layers), i);
    if (TraceMgr_is_layer_registered(mgr, layer)) TraceMgr_unregister_layer(mgr, layer);
  }
}

void sen_vil_trace_utils_print_trace(BroxEnc_ptr enc, int bound) {
  sen_vil_trace_utils_print_trace_from_layers(enc, bound,
                                              BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
}

// The symbols are looked up in st while the trace is created over the encoder's table, so both
// tables must know the committed layers' symbols.
Trace_ptr sen_vil_trace_utils_extract_trace(BroxEnc_ptr enc, SymbTable_ptr st, const char* desc) {
  NodeList_ptr symbols =
      SymbTable_get_layers_sf_i_symbols(st, BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
  Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(enc)), desc, TRACE_TYPE_CNTEXAMPLE,
                                 symbols, false);
  NodeList_destroy(symbols);
  return Brox_fill_trace_from_brox_model(enc, BroxEnc_get_max_time(enc), trace);
}
