/*
 * Turns a network of hybrid processes into a network of discrete ones that can take steps of
 * elapsing time, and carries properties across. Symbols are copied first, then clocks, deltas and
 * flags are declared, then the processes are rebuilt, and last come the synchronizations that tie
 * them together. Each named process moves either by its own discrete transition with zero delta or
 * by a timed step that follows its discretized flow. The options choose shared or per-process
 * clocks, and a global or local notion of time. Source and destination live in separate
 * environments, joined by the symbol map of the translation base.
 */
#include "senvil/core/translate/SenvilHyb2Disc.h"

#include <map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/dynamics/SenvilDynHandler.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/translate/SenvilRelAbs.h"
#include "senvil/core/translate/SenvilTranslateBase_private.h"
#include "senvil/core/translate/SenvilTranslateFlow.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

struct SenvilHyb2Disc_TAG {
  SenvilTranslateBase_TAG parent;
  // Keyed by destination process name. It points at a map local to translate and is null outside
  // that call; declare_time fills it and translate_named takes each process's entry out.
  std::map<node_ptr, std::vector<node_ptr>>* new_vars;  // during translate only
  // Works over the source symbol table, since the dynamics are analysed before anything is ported.
  // It is owned here and destroyed in finalize.
  BroxEnc_ptr menc;
  Set_t menc_layers;  // the layers committed to menc, to remove at the end
};

namespace {

constexpr const char* kName = "SenvilHyb2Disc";
// Neither this layer nor the next one is copied into the destination. The time and delta symbols
// of this one get fresh counterparts in declare_time.
constexpr const char* kReservedLayer = "senvil_reserved_symbols_layer";
constexpr const char* kPiLayer = "____PI___LAYER___";

// The atom of the text in the environment.
node_ptr atom(KorvuEnv_ptr env, const char* text) {
  // The node manager shares equal nodes, so asking twice for one text in one environment gives the
  // same pointer, and symbols can be compared by address.
  return NodeMgr_find_node(node_env_node_mgr(env), ATOM,
                           NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(env), text)),
                           nullptr);
}
SenvilHyb2DiscOpt_ptr opts(SenvilTranslateBase_ptr self) {
  return SENVIL_HYB2DISC_OPT(self->options);
}
bool local_time(SenvilTranslateBase_ptr self) {
  return SenvilHyb2DiscOpt_get_untime_mode(opts(self)) == SENVIL_UNTIME_LOCAL;
}
// True when the processes share one global clock or delta, and the per-process names are mere
// defines over it.
bool merged(SenvilTranslateBase_ptr self) {
  return SenvilHyb2DiscOpt_is_merge_time_vars(opts(self));
}
// Local-time mode forces the clocks even if the option is off, because the synchronized-state
// define compares the clocks of the processes.
bool time_wanted(SenvilTranslateBase_ptr self) {
  return SenvilHyb2DiscOpt_is_add_time_var(opts(self)) || local_time(self);
}

// Speaks from verbosity level 2 up. The stream comes from the source environment but the printer
// from the destination, because the symbols passed here are destination nodes.
void say(SenvilTranslateBase_ptr self, const char* text, node_ptr symbol = nullptr) {
  KorvuEnv_ptr env = self->src_env;
  if (!opt_verbose_level_ge(node_env_options(env), 2)) return;
  if (symbol == nullptr)
    StreamMgr_print_error(node_env_streams(env), "%s: %s\n", kName, text);
  else
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(self->dst_env),
                           "%s: %s %N\n", kName, text, symbol);
}

// Rebuilds an expression with the destination's nodes. Nodes of the two environments must not be
// mixed in one expression, so whatever is read from the source passes through here before it is
// combined.
node_ptr port(SenvilTranslateBase_ptr self, node_ptr e) {
  return E2E_port_node(self->src_env, self->dst_env, e);
}

SymbLayer_ptr model_layer(SenvilTranslateBase_ptr self) {
  return sen_vil_utils_get_or_create_layer(compile_env_symb_table(self->dst_env), "model",
                                           SYMB_LAYER_POS_DEFAULT, nullptr);
}

SenvilNetworkAsync_ptr src_net(SenvilTranslateBase_ptr self) {
  return SENVIL_NETWORK_ASYNC(self->src_model);
}

// The named processes' destination names, in network order.
std::vector<node_ptr> named_processes(SenvilTranslateBase_ptr self) {
  // The order matters to the callers: they chain neighbours by index and take the first or the
  // last process as the representative of them all.
  std::vector<node_ptr> out;
  for (SenvilNetworkIter it =
           SenvilNetworkIter_get_first(SENVIL_NETWORK(src_net(self)), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it))
    out.push_back(port(self, SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it))));
  return out;
}

// An input has a value per transition, which suits a free delta; a state variable has a value per
// state, which suits a clock.
void declare_real(SenvilTranslateBase_ptr self, node_ptr name, bool input) {
  SymbType_ptr real = SymbTablePkg_real_type(self->dst_env);
  if (input)
    SymbLayer_declare_input_var(model_layer(self), name, real);
  else
    SymbLayer_declare_state_var(model_layer(self), name, real);
}

void declare_define(SenvilTranslateBase_ptr self, node_ptr name, node_ptr body) {
  SymbLayer_declare_define(model_layer(self), name, nullptr, body);
}

// The growth of v over one step: with v at 3 now and 5 in the next state this is 2. Because it
// mentions the next state, it has a meaning on transitions only.
node_ptr next_minus(SenvilTranslateBase_ptr self, node_ptr v) {
  ExprMgr_ptr em = wff_env_expr_mgr(self->dst_env);
  return ExprMgr_minus(em, ExprMgr_next(em, v, compile_env_symb_table(self->dst_env)), v);
}

// An array whose elements are (or hold) continuous values becomes the same
// array over reals, of the same kind; its elements are declared one by one
// as variables of their own. False when the array holds no continuous value.
bool declare_real_array(SenvilTranslateBase_ptr self, SymbLayer_ptr target, node_ptr array) {
  KorvuEnv_ptr dst = self->dst_env;
  SymbTable_ptr sst = compile_env_symb_table(self->src_env);
  NodeMgr_ptr nodes = node_env_node_mgr(dst);
  node_ptr type = SymbType_to_node(SymbTable_get_variable_array_type(sst, array), nodes);
  // Nothing has been declared at this point, so on false the caller leaves the array out of its
  // excluded set and the general table copy takes it over unchanged.
  if (!HreltlNodeSymbType_contains_continuous(nodes, type)) return false;
  // The type is rewritten in its node form and then copied. The declaration below receives that
  // copy; the path that declares nothing destroys it.
  SymbType_ptr real =
      SymbType_copy(SymbType_from_node(dst, HreltlNodeSymbType_continuous2real(nodes, type)));
  node_ptr copy = port(self, array);
  if (SymbTable_is_symbol_input_var_array(sst, array) ||
      SymbTable_is_symbol_state_var_array(sst, array) ||
      SymbTable_is_symbol_frozen_var_array(sst, array)) {
    SymbLayer_declare_variable_array(target, copy, real);
    return true;
  }
  SymbType_destroy(real);
  ErrorMgr_internal_error(node_env_error_mgr(self->src_env), "Unsupported mode instantiation type");
}

// Steps 2 to 4: continuous variables become real ones, events get the
// timed value, everything else is copied; the excluded source symbols.
Set_t copy_symbols(SenvilHyb2Disc_ptr h) {
  SenvilTranslateBase_ptr self = SENVIL_TRANSLATE_BASE(h);
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  SymbTable_ptr sst = compile_env_symb_table(src), dst_st = compile_env_symb_table(dst);
  SymbTable_set_default_layers_class_name(dst_st, SymbTable_get_default_layers_class_name(sst));
  Set_t excluded = Set_MakeEmpty();
  // A refusal below throws; the set must not go with it.
  struct Release {
    // The guard keeps the address of the set variable, not its value, because adding a member
    // assigns a new set to it. On the normal way out std::exchange hands the set to the caller and
    // leaves null for the destructor.
    Set_t* set;
    ~Release() { Set_ReleaseSet(*set); }
  } release{&excluded};
  NodeList_ptr layers = SymbTable_get_layers(sst);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    const char* name = SymbLayer_get_name(layer);
    if (strcmp(name, kPiLayer) == 0) continue;
    SymbLayer_ptr target = SymbTable_get_layer(dst_st, name);
    // A layer that already exists in the destination is reused as it is; a new one takes over the
    // insertion policy and the class of its source layer.
    if (target == nullptr) {
      target = SymbTable_create_layer(dst_st, name, SymbLayer_get_insert_policy(layer));
      const char* layer_class = SymbTable_get_class_of_layer(sst, name);
      if (layer_class != nullptr) SymbTable_layer_add_to_class(dst_st, name, layer_class);
    }
    SymbLayerIter li;
    // Visits variables and variable arrays only. Constants, defines and the rest are left to the
    // table copy further down.
    for (SymbLayer_gen_iter(layer, &li, STT_VAR | STT_VARIABLE_ARRAY);
         !SymbLayer_iter_is_end(layer, &li); SymbLayer_iter_next(layer, &li)) {
      node_ptr v = SymbLayer_iter_get_symbol(layer, &li);
      if (SymbTable_is_symbol_variable_array(sst, v)) {
        if (declare_real_array(self, target, v)) {
          excluded = Set_AddMember(excluded, v);
          SenvilTranslateMap_add_symb_bijection(self->map, v, port(self, v));
        }
        continue;
      }
      // A variable of another type is neither declared nor excluded here, so the table copy
      // declares it with its own type.
      if (!SymbType_is_continuous(SymbTable_get_var_type(sst, v))) continue;
      node_ptr copy = port(self, v);
      SymbType_ptr real = SymbTablePkg_real_type(dst);
      // The copy keeps the kind of the source variable: an input stays an input and a frozen
      // variable stays frozen. Whatever is neither becomes a state variable.
      if (SymbTable_is_symbol_input_var(sst, v))
        SymbLayer_declare_input_var(target, copy, real);
      else if (SymbTable_is_symbol_frozen_var(sst, v))
        SymbLayer_declare_frozen_var(target, copy, real);
      else
        SymbLayer_declare_state_var(target, copy, real);
      // The excluded set holds source symbols, not their copies, since it is tested against the
      // source table. Leaving one out would let the table copy declare it a second time.
      excluded = Set_AddMember(excluded, v);
      SenvilTranslateMap_add_symb_bijection(self->map, v, copy);
    }
  }
  node_ptr dst_event = sen_vil_utils_get_event_symbol(dst);
  sen_vil_translate_utils_map_events(src, dst, src_net(self), self->map, dst_event);
  Set_t events = SenvilNetworkAsync_get_event_vars(src_net(self));
  // The event variables are declared with one value more than in the source, the one for a timed
  // step. They must therefore join the excluded set, or the plain copy would bring in their old
  // type.
  sen_vil_translate_utils_declare_events(src, dst, self->map, events,
                                         sen_vil_utils_get_time_event_value(dst));
  excluded = Set_Union(excluded, events);
  Set_ReleaseSet(events);
  SymbTableIter it;
  for (SymbTable_gen_iter(sst, &it, STT_DEFINE); !SymbTable_iter_is_end(sst, &it);
       SymbTable_iter_next(sst, &it)) {
    node_ptr d = SymbTable_iter_get_symbol(sst, &it);
    // A define that uses a derivative has no meaning once the continuous variables are plain
    // reals. It is neither copied nor entered in the map, so it has no image in the destination.
    if (sen_vil_compile_utils_has_der_operator(sst, d, nullptr))
      excluded = Set_AddMember(excluded, d);
  }
  UStringMgr_ptr strings = utils_env_string_mgr(src);
  Set_t names = Set_MakeSingleton(NODE_PTR(UStringMgr_find_string(strings, kReservedLayer)));
  names = Set_AddMember(names, NODE_PTR(UStringMgr_find_string(strings, kPiLayer)));
  // Runs after the hand-made declarations, so that the excluded set is complete. The set it
  // returns is not needed and is released at once.
  Set_ReleaseSet(E2E_copy_table(sst, dst_st, names, excluded, false));
  Set_ReleaseSet(names);
  SymbLayer_ptr reserved = SymbTable_get_layer(sst, kReservedLayer);
  // Maps each copied symbol to its image. Excluded symbols were dealt with above, and the time and
  // delta of the reserved layer are mapped by record_reserved.
  for (SymbTable_gen_iter(sst, &it, STT_ALL); !SymbTable_iter_is_end(sst, &it);
       SymbTable_iter_next(sst, &it)) {
    node_ptr s = SymbTable_iter_get_symbol(sst, &it);
    if (Set_IsMember(excluded, s)) continue;
    if (reserved != nullptr && SymbLayer_is_symbol_in_layer(reserved, s)) continue;
    SenvilTranslateMap_add_symb_bijection(self->map, s, port(self, s));
  }
  return std::exchange(excluded, nullptr);
}

// The source declares each process's time and delta in its reserved layer,
// which is not copied: the symbols made here in their place are their
// images, so that traces and properties naming them carry across.
void record_reserved(SenvilTranslateBase_ptr self, node_ptr dst_symbol) {
  // Ports backwards, from destination to source, to find the name the source would use. If the
  // source does not declare it, no map entry is made.
  node_ptr source = E2E_port_node(self->dst_env, self->src_env, dst_symbol);
  if (SymbTable_is_symbol_declared(compile_env_symb_table(self->src_env), source))
    SenvilTranslateMap_add_symb_bijection(self->map, source, dst_symbol);
}

// Steps 5 to 7: time, delta and event-is-timed symbols.
void declare_time(SenvilHyb2Disc_ptr h) {
  // With clocks, time is the variable and delta is derived from it; without them, delta is itself
  // an input. Merging puts the variable at the global level and makes the per-process names
  // defines. Per-process variables go into new_vars so that translate_named can add them to their
  // process; defines are not variables and stay out.
  SenvilTranslateBase_ptr self = SENVIL_TRANSLATE_BASE(h);
  KorvuEnv_ptr dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  std::vector<node_ptr> processes = named_processes(self);
  node_ptr global_time = sen_vil_utils_get_time_var(dst, nullptr);
  if (time_wanted(self)) {
    if (merged(self)) {
      say(self, "declaring global time var ", global_time);
      declare_real(self, global_time, false);
    }
    for (node_ptr p : processes) {
      node_ptr t = sen_vil_utils_get_time_var(dst, p);
      record_reserved(self, t);
      if (merged(self)) {
        say(self, "declaring local time define ", t);
        declare_define(self, t, global_time);
      } else {
        say(self, "declaring local time var ", t);
        declare_real(self, t, false);
        (*h->new_vars)[p].push_back(t);
      }
    }
    if (local_time(self)) {
      node_ptr sync_state = ExprMgr_true(em);
      // Chains neighbours: for processes a, b and c it builds a.time = b.time and b.time = c.time,
      // which makes all three equal. With no process or a single one the define stays true.
      for (size_t i = 1; i < processes.size(); ++i)
        sync_state =
            ExprMgr_and(em, sync_state,
                        ExprMgr_equal(em, sen_vil_utils_get_time_var(dst, processes[i - 1]),
                                      sen_vil_utils_get_time_var(dst, processes[i]), nullptr));
      node_ptr name = SenvilHyb2Disc_sync_state_symbol(dst);
      say(self, "declaring define", name);
      declare_define(self, name, sync_state);
    }
  }
  node_ptr global_delta = sen_vil_utils_get_delta_var(dst, nullptr);
  if (merged(self)) {
    // With a clock, the global delta must follow it, so it is a define; declaring it as an input
    // as well would give time two independent sources.
    if (time_wanted(self)) {
      say(self, "declaring global delta define", global_delta);
      declare_define(self, global_delta, next_minus(self, global_time));
    } else {
      say(self, "declaring global delta variable", global_delta);
      declare_real(self, global_delta, true);
    }
  }
  for (node_ptr p : processes) {
    node_ptr d = sen_vil_utils_get_delta_var(dst, p);
    record_reserved(self, d);
    // Also covers merged clocks: the local time is then a define of the global one, so each local
    // delta equals the global delta without a separate rule.
    if (time_wanted(self)) {
      say(self, "declaring local delta define ", d);
      declare_define(self, d, next_minus(self, sen_vil_utils_get_time_var(dst, p)));
    } else if (merged(self)) {
      say(self, "declaring local delta define from the global var", d);
      declare_define(self, d, global_delta);
    } else {
      say(self, "declaring delta var", d);
      declare_real(self, d, true);
      (*h->new_vars)[p].push_back(d);
    }
  }
  // The flag records whether the current step is timed, and the transition relations built later
  // use it to alternate timed and discrete steps. Global time needs one flag for the network,
  // local time needs one for each process.
  if (!SenvilHyb2DiscOpt_is_avoid_cons_timed(opts(self))) return;
  SymbType_ptr boolean = SymbTablePkg_boolean_type(dst);
  node_ptr flag = atom(dst, "event_is_timed");
  if (!local_time(self)) {
    say(self, "declaring global evt_is_timed var", flag);
    SymbLayer_declare_state_var(model_layer(self), flag, boolean);
    return;
  }
  for (node_ptr p : processes) {
    node_ptr local = CompileFlatten_concat_contexts(dst, p, flag);
    say(self, "declaring local evt_is_timed var", local);
    SymbLayer_declare_state_var(model_layer(self), local, boolean);
    (*h->new_vars)[p].push_back(local);
  }
}

[[noreturn]] void refuse_section(SenvilTranslateBase_ptr self, node_ptr where, const char* what) {
  KorvuEnv_ptr env = self->src_env;
  const char* file = get_input_file(node_env_options(env));
  ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: %s", file == nullptr ? "" : file,
                          where == nullptr ? 0 : node_get_lineno(where), kName, what);
}

bool is_true(KorvuEnv_ptr env, node_ptr e) {
  // Compares by pointer, which relies on shared nodes. The environment must be the one that owns
  // the expression: a source expression tested against the destination's true would not match.
  return e == nullptr || e == ExprMgr_true(wff_env_expr_mgr(env));
}

// The hierarchy of a process finished and its machine built; releases vars.
void finish_process(SenvilTranslateBase_ptr self, SenvilNetworkProcDisc_ptr p, Set_t vars,
                    node_ptr init, node_ptr invar, node_ptr trans, node_ptr justice) {
  // A missing or true constraint adds no section to the hierarchy. The set vars belongs to this
  // function from here on and is released on success and on failure alike, so the caller must not
  // touch it afterwards.
  KorvuEnv_ptr dst = self->dst_env;
  FlatHierarchy_ptr fh = FlatHierarchy_create(compile_env_symb_table(dst));
  if (!is_true(dst, init)) FlatHierarchy_add_init(fh, init);
  if (!is_true(dst, invar)) FlatHierarchy_add_invar(fh, invar);
  if (!is_true(dst, trans)) FlatHierarchy_add_trans(fh, trans);
  if (justice != nullptr)
    FlatHierarchy_set_justice(fh, NodeMgr_cons(node_env_node_mgr(dst), justice, nullptr));
  // The walks over the sections may fail (a nesting too deep).
  try {
    // The variables have to be in the hierarchy before the machine is built, since create_fsm
    // reads them back from it.
    sen_vil_translate_utils_declare_hierarchy_vars(dst, fh, vars);
    sen_vil_translate_utils_calc_var_cons(fh);
    SenvilNetworkProcDisc_create_fsm(p, fh, FlatHierarchy_get_vars(fh));
  } catch (...) {
    FlatHierarchy_destroy(fh);
    Set_ReleaseSet(vars);
    throw;
  }
  FlatHierarchy_destroy(fh);
  Set_ReleaseSet(vars);
}

bool has_kind(Set_t kinds, int kind) {
  // The set stores small integers disguised as nodes, so a kind must be wrapped in the same way to
  // be found.
  return Set_IsMember(kinds, NODE_FROM_INT(kind));
}

// An error about the dynamics of a process names the line of the first
// flow constraint of one of the kinds at fault (of any flow constraint when
// none has a line), not the line the scanner stopped at.
[[noreturn]] void dynamics_error(KorvuEnv_ptr env, SenvilDynHandler_ptr handler,
                                 std::initializer_list<int> kinds, const char* text) {
  int line = 0;
  // The order of the list is the order of preference: {9, 8} reports the line of a constraint of
  // kind 9 if there is one, and looks at kind 8 only otherwise.
  for (int kind : kinds) {
    node_ptr c = SenvilDynHandler_get_constraint_of_kind(handler, kind);
    if (c != nullptr && node_get_lineno(c) > 0) {
      line = node_get_lineno(c);
      break;
    }
  }
  if (line > 0) korvu_yylineno = line;
  ErrorMgr_rpterr(node_env_error_mgr(env), "%s", text);
}

// The discretised flow of the process: mode condition -> its system.
node_ptr discretise_flow(SenvilHyb2Disc_ptr h, SenvilSymbolicHA_ptr ha, node_ptr src_name,
                         node_ptr dst_delta, Set_t cont_vars) {
  // The result is a conjunction with one implication per mode, in destination nodes. A handler
  // without modes leaves it true, which puts no constraint on the timed step.
  SenvilTranslateBase_ptr self = SENVIL_TRANSLATE_BASE(h);
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  const bool rel_abs = SenvilHyb2DiscOpt_is_use_rel_abs(opts(self));
  // The handler works wholly on the source side: its expressions, its continuous variables and its
  // delta are source nodes. The destination delta goes only to the flow translators below.
  SenvilDynHandler_ptr handler = SenvilDynHandler_create(
      src, h->menc, SenvilSymbolicHA_get_flow_expr(ha), SenvilSymbolicHA_get_explicit_flow_expr(ha),
      SenvilSymbolicHA_get_invar_expr(ha), cont_vars, sen_vil_utils_get_delta_var(src, src_name));
  node_ptr flow = ExprMgr_true(em);
  try {
    Set_t kinds = SenvilDynHandler_get_dynamics(handler);
    SenvilSymbolicHA_set_dynamics(ha, kinds);
    // Linear hybrid dynamics skip these refusals. Otherwise kinds 8 and 9 are refused in any case,
    // and kinds 4 and 7 only under relational abstraction; all of it happens before the flow is
    // built.
    if (!SenvilDynHandler_is_dynamic_lha(handler)) {
      if (has_kind(kinds, 8) || has_kind(kinds, 9))
        dynamics_error(src, handler, {9, 8},
                       "The system dynamic is non-linear or the explicit solution contains "
                       "transcendental functions.\nWe cannot handle this kind of dynamics.\n");
      if (rel_abs && (has_kind(kinds, 4) || has_kind(kinds, 7)))
        dynamics_error(src, handler, {4, 7},
                       "The system dynamic is linear with SYMBOLIC parameters or it has "
                       "polynomial explicit-time solutions.\nWe cannot handle this kind of "
                       "dynamics with relational abstraction.\n");
    }
    SenvilDynHandler_build_flow_expr(handler);
    for (auto it = SenvilDynHandlerIter_get_first(handler); !SenvilDynHandlerIter_is_end(it);
         it = SenvilDynHandlerIter_get_next(it)) {
      // The translator is chosen mode by mode, so one process can mix them. With relational
      // abstraction on, a linear hybrid mode still gets the LHA translation, a linear system with
      // constants is abstracted, and anything else is refused, even a polynomial one. With it off,
      // a polynomial system gets its explicit solution and the rest is refused.
      SenvilDynSys_ptr sys = SenvilDynHandlerIter_get_dyn_sys(it);
      SenvilTranslateFlowBase_ptr flow_of_mode;
      if (SenvilDynSys_is_lha(sys)) {
        flow_of_mode =
            SENVIL_TRANSLATE_FLOW_BASE(SenvilTranslateLHAFlow_create(src, dst, dst_delta));
      } else if (rel_abs && SenvilDynSys_is_lhs_with_const(sys)) {
        flow_of_mode = SENVIL_TRANSLATE_FLOW_BASE(
            SenvilRelAbs_create(src, dst, h->menc, model_layer(self), dst_delta,
                                SenvilHyb2DiscOpt_get_rel_abs_l(opts(self)),
                                SenvilHyb2DiscOpt_get_rel_abs_m(opts(self)),
                                SenvilHyb2DiscOpt_get_rel_abs_n(opts(self)),
                                SenvilHyb2DiscOpt_is_rel_abs_num_sound(opts(self))));
      } else if (rel_abs || !SenvilDynSys_is_polynomial(sys)) {
        dynamics_error(src, handler, {3, 4, 7, 9, 2, 1},
                       "Senvil cannot handle precisely the system dynamic.\n");
      } else {
        flow_of_mode =
            SENVIL_TRANSLATE_FLOW_BASE(SenvilTranslatePolyFlow_create(src, dst, dst_delta, 0));
      }
      node_ptr discretised = nullptr;
      try {
        discretised = SenvilTranslateFlowBase_discretize_sys(flow_of_mode, sys);
      } catch (...) {
        // The translator of this mode is destroyed here; the rethrow then reaches the outer
        // handler, which destroys the dynamics handler.
        SenvilTranslateFlowBase_destroy(flow_of_mode);
        throw;
      }
      SenvilTranslateFlowBase_destroy(flow_of_mode);
      // The discretized system is already in destination nodes; the mode condition still comes
      // from the source and has to be ported.
      flow = ExprMgr_and(
          em, flow,
          ExprMgr_implies(em, port(self, SenvilDynHandlerIter_get_disc_expr(it)), discretised));
    }
  } catch (...) {
    SenvilDynHandler_destroy(handler);
    throw;
  }
  SenvilDynHandler_destroy(handler);
  return flow;
}

// Folds the assignments of one kind into e as equalities, so the rest of the translation sees a
// single formula. An initial assignment of 0 to x adds x = 0, while a next assignment of x + 1
// adds next(x) = x + 1.
node_ptr conj_assigns(SenvilTranslateBase_ptr self, SenvilSymbolicHA_ptr ha, int kind, node_ptr e) {
  KorvuEnv_ptr dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  for (auto it = SenvilSymbolicHAAssignIter_get_first(ha, kind);
       !SenvilSymbolicHAAssignIter_is_end(it); it = SenvilSymbolicHAAssignIter_get_next(it)) {
    Pair_ptr a = SenvilSymbolicHAAssignIter_elem(it);
    node_ptr var = port(self, static_cast<node_ptr>(Pair_get_first(a)));
    if (kind == SENVIL_HA_NEXT_ASSIGN) var = ExprMgr_next(em, var, compile_env_symb_table(dst));
    e = ExprMgr_and(
        em, e,
        ExprMgr_equal(em, var, port(self, static_cast<node_ptr>(Pair_get_second(a))), nullptr));
  }
  return e;
}

// Builds the process as a choice on its event: a timed event implies the timed step, any other
// event implies the discrete transition. Both halves constrain delta, so time cannot elapse during
// a discrete step.
void translate_named(SenvilHyb2Disc_ptr h, SenvilNetworkProcHybrid_ptr proc,
                     SenvilNetworkDiscAsync_ptr out) {
  SenvilTranslateBase_ptr self = SENVIL_TRANSLATE_BASE(h);
  KorvuEnv_ptr dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  SymbTable_ptr dst_st = compile_env_symb_table(dst);
  node_ptr src_name = SenvilNetworkProcess_get_name(SENVIL_NETWORK_PROCESS(proc));
  node_ptr name = port(self, src_name);
  say(self, "translate process", name);
  Set_t vars = E2E_port_node_set(self->src_env, dst,
                                 SenvilNetworkProcess_get_proc_vars(SENVIL_NETWORK_PROCESS(proc)));
  // Adds the clock, delta or flag made for this process, which the source process did not have.
  // Indexing the map creates an empty entry if there was none, and the entry is erased once used.
  for (node_ptr v : (*h->new_vars)[name]) vars = Set_AddMember(vars, v);
  h->new_vars->erase(name);
  SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(dst, name, vars);
  SenvilNetwork_add_process(SENVIL_NETWORK(out), SENVIL_NETWORK_PROCESS(p));
  say(self, "added process", name);
  SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(proc);
  node_ptr zero = ExprMgr_number(em, 0);
  node_ptr init =
      conj_assigns(self, ha, SENVIL_HA_INIT_ASSIGN, port(self, SenvilSymbolicHA_get_init_expr(ha)));
  // The clocks start at zero, so in local-time mode all processes begin in a synchronized state.
  if (time_wanted(self))
    init = ExprMgr_and(em, init,
                       ExprMgr_equal(em, sen_vil_utils_get_time_var(dst, name), zero, nullptr));
  node_ptr invar = conj_assigns(self, ha, SENVIL_HA_INVAR_ASSIGN,
                                port(self, SenvilSymbolicHA_get_invar_expr(ha)));
  node_ptr delta = sen_vil_utils_get_delta_var(dst, name);
  node_ptr discrete = conj_assigns(self, ha, SENVIL_HA_NEXT_ASSIGN,
                                   port(self, SenvilSymbolicHA_get_trans_expr(ha)));
  // When there is a clock, delta is next(time) - time, so this equation also freezes the clock
  // during a discrete step.
  discrete = ExprMgr_and(em, discrete, ExprMgr_equal(em, delta, zero, nullptr));
  Set_t cont = SenvilNetworkProcHybrid_get_cont_vars(proc);
  node_ptr flow = nullptr;
  try {
    flow = discretise_flow(h, ha, src_name, delta, cont);
  } catch (...) {
    // finish_process is not reached on this path, so vars has to be released here together with
    // the continuous variables.
    Set_ReleaseSet(cont);
    Set_ReleaseSet(vars);
    throw;
  }
  Set_ReleaseSet(cont);
  // In an urgent state a timed step is still possible, but with delta zero, so no time passes
  // there.
  node_ptr timed_step =
      ExprMgr_and(em, flow,
                  ExprMgr_implies(em, port(self, SenvilSymbolicHA_get_urgent_expr(ha)),
                                  ExprMgr_equal(em, delta, zero, nullptr)));
  // Keeps time from running backwards, whether delta is a free input or the difference of two
  // clock values.
  timed_step = ExprMgr_and(em, timed_step, ExprMgr_ge(em, delta, zero, nullptr));
  // Discrete variables keep their values over a timed step; continuous
  // ones (real in the destination) move with the flow, and the process's
  // own clock moves by delta (its definition): a frame on it would let no
  // time elapse.
  SymbTable_ptr src_st = compile_env_symb_table(self->src_env);
  node_ptr clock = time_wanted(self) ? sen_vil_utils_get_time_var(dst, name) : nullptr;
  for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    auto* v = static_cast<node_ptr>(Set_GetMember(vars, i));
    if (v == clock || !sen_vil_utils_var_needs_fc(dst_st, v)) continue;
    // In the destination a former continuous variable is an ordinary real, so its type no longer
    // tells the two apart and the source type is consulted. The innermost type is taken so that
    // array types are seen through. A variable without a source symbol was made by this
    // translation and is not treated as continuous.
    node_ptr source = SenvilTranslateMap_get_src_symbol(self->map, v);
    SymbType_ptr inner =
        source == nullptr ? nullptr : sen_vil_utils_get_innermost_type(src_st, source);
    if (inner != nullptr && SymbType_is_continuous(inner)) continue;
    timed_step = ExprMgr_and(em, timed_step, sen_vil_utils_create_fc(v, nullptr, false, dst_st));
  }
  node_ptr justice = port(self, SenvilSymbolicHA_get_justice_expr(ha));
  // Tested on the source expression with the source environment, before any porting, because
  // is_true compares pointers.
  if (!is_true(self->src_env, SenvilSymbolicHA_get_compassion_expr(ha)))
    refuse_section(self, SenvilSymbolicHA_get_compassion_expr(ha),
                   "Compassion constraints are not handled in the discretization!\n");
  if (!SenvilSymbolicHAPredIter_is_end(SenvilSymbolicHAPredIter_get_first(ha)))
    refuse_section(self, nullptr, "Predicates are not handled in the discretization!\n");
  if (!SenvilSymbolicHAMirrorsIter_is_end(SenvilSymbolicHAMirrorsIter_get_first(ha)))
    refuse_section(self, nullptr, "Mirrors are not handled in the discretization!\n");
  node_ptr timed = sen_vil_utils_get_event_eq(dst, name, sen_vil_utils_get_event_symbol(dst),
                                              sen_vil_utils_get_time_event_value(dst));
  node_ptr alternate = ExprMgr_true(em);
  // Under local time each process alternates by itself with its own flag. Under global time the
  // main process carries the one shared constraint instead.
  if (SenvilHyb2DiscOpt_is_avoid_cons_timed(opts(self)) && local_time(self)) {
    node_ptr flag = CompileFlatten_concat_contexts(dst, name, atom(dst, "event_is_timed"));
    alternate = ExprMgr_and(em, ExprMgr_iff(em, flag, timed),
                            ExprMgr_iff(em, ExprMgr_next(em, flag, dst_st), ExprMgr_not(em, flag)));
  }
  node_ptr trans =
      ExprMgr_and(em, alternate,
                  ExprMgr_and(em, ExprMgr_implies(em, ExprMgr_not(em, timed), discrete),
                              ExprMgr_implies(em, timed, timed_step)));
  finish_process(self, p, vars, init, invar, trans, is_true(dst, justice) ? nullptr : justice);
}

// The main process has no name, no event and no flow of its own. Besides its discrete part it
// holds the constraints that concern the whole network: the shared alternation flag and the merged
// clock.
void translate_main(SenvilHyb2Disc_ptr h, SenvilNetworkProcHybrid_ptr proc,
                    SenvilNetworkDiscAsync_ptr out) {
  SenvilTranslateBase_ptr self = SENVIL_TRANSLATE_BASE(h);
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  SymbTable_ptr dst_st = compile_env_symb_table(dst);
  Set_t vars =
      E2E_port_node_set(src, dst, SenvilNetworkProcess_get_proc_vars(SENVIL_NETWORK_PROCESS(proc)));
  SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(dst, nullptr, vars);
  SenvilNetwork_add_process(SENVIL_NETWORK(out), SENVIL_NETWORK_PROCESS(p));
  SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(proc);
  node_ptr init =
      conj_assigns(self, ha, SENVIL_HA_INIT_ASSIGN, port(self, SenvilSymbolicHA_get_init_expr(ha)));
  node_ptr invar = conj_assigns(self, ha, SENVIL_HA_INVAR_ASSIGN,
                                port(self, SenvilSymbolicHA_get_invar_expr(ha)));
  node_ptr trans = conj_assigns(self, ha, SENVIL_HA_NEXT_ASSIGN,
                                port(self, SenvilSymbolicHA_get_trans_expr(ha)));
  node_ptr timed_value = sen_vil_utils_get_time_event_value(dst);
  std::vector<node_ptr> processes = named_processes(self);
  if (SenvilHyb2DiscOpt_is_avoid_cons_timed(opts(self)) && !local_time(self) &&
      !processes.empty()) {
    node_ptr flag = atom(dst, "event_is_timed");
    // Any process would do as the representative, since under global time the timed events are
    // chained together in translate.
    node_ptr first = sen_vil_utils_get_event_eq(dst, processes.front(),
                                                sen_vil_utils_get_event_symbol(dst), timed_value);
    // The flag equals "this step is timed" and flips at each step, so the steps go timed,
    // discrete, timed, discrete; two timed steps in a row are impossible.
    trans = ExprMgr_and(
        em, trans,
        ExprMgr_and(em, ExprMgr_iff(em, flag, first),
                    ExprMgr_iff(em, ExprMgr_next(em, flag, dst_st), ExprMgr_not(em, flag))));
  }
  // The merged clock is not among the variables of any named process, so it has to be constrained
  // here. From time 4, a timed step may go to 4 or more, and any other step must stay at 4.
  if (merged(self) && SenvilHyb2DiscOpt_is_add_time_var(opts(self)) && !processes.empty()) {
    node_ptr time = sen_vil_utils_get_time_var(dst, nullptr);
    node_ptr g = sen_vil_utils_get_event_eq(dst, processes.back(),
                                            sen_vil_utils_get_event_symbol(dst), timed_value);
    node_ptr zero = ExprMgr_number(em, 0);
    trans = ExprMgr_and(
        em, trans,
        ExprMgr_and(
            em, ExprMgr_implies(em, g, ExprMgr_ge(em, next_minus(self, time), zero, nullptr)),
            ExprMgr_implies(em, ExprMgr_not(em, g),
                            ExprMgr_equal(em, ExprMgr_next(em, time, dst_st), time, nullptr))));
  }
  // The refusal does not return, so vars has to be released first; finish_process takes it over
  // only after the last check has passed.
  auto check = [&](bool ok, node_ptr where, const char* what) {
    if (!ok) {
      Set_ReleaseSet(vars);
      refuse_section(self, where, what);
    }
  };
  node_ptr flow = SenvilSymbolicHA_get_flow_expr(ha);
  node_ptr urgent = SenvilSymbolicHA_get_urgent_expr(ha);
  check(is_true(src, flow), flow, "FLOW expression are not allowed in the main node!");
  // The neutral value of urgency is false, not true, since a true urgent condition would hold time
  // still everywhere. That is why is_true is not used here.
  check(urgent == nullptr || urgent == ExprMgr_false(wff_env_expr_mgr(src)), urgent,
        "URGENT expr are not allowed in main!");
  check(is_true(src, SenvilSymbolicHA_get_justice_expr(ha)), SenvilSymbolicHA_get_justice_expr(ha),
        "Justice constraints are not handled in the discretization!");
  check(is_true(src, SenvilSymbolicHA_get_compassion_expr(ha)),
        SenvilSymbolicHA_get_compassion_expr(ha),
        "Compassion constraints are not handled in the discretization!");
  check(SenvilSymbolicHAPredIter_is_end(SenvilSymbolicHAPredIter_get_first(ha)), nullptr,
        "Predicates are not handled in the discretization!\n");
  check(SenvilSymbolicHAMirrorsIter_is_end(SenvilSymbolicHAMirrorsIter_get_first(ha)), nullptr,
        "Mirrors are not handled in the discretization!\n");
  finish_process(self, p, vars, init, invar, trans, nullptr);
}

// The order is fixed: the processes refer to the copied symbols and to the clocks and deltas, the
// synchronizations refer to the processes, and the matrix is updated after the last
// synchronization.
void translate(SenvilTranslateBase_ptr self) {
  auto* h = SENVIL_HYB2DISC(self);
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  std::map<node_ptr, std::vector<node_ptr>> new_vars;
  h->new_vars = &new_vars;
  say(self, "starting translation\n");
  say(self, "Populate symbol table\n");
  Set_t excluded = copy_symbols(h);
  Set_ReleaseSet(excluded);
  // Must come before the processes are translated, as it fills new_vars and declares the symbols
  // their formulas use.
  declare_time(h);
  node_ptr dst_event = sen_vil_utils_get_event_symbol(dst);
  SenvilNetworkDiscAsync_ptr out = SenvilNetworkDiscAsync_create(dst, dst_event);
  self->dst_model = out;
  say(self, "Translate processes\n");
  for (SenvilNetworkIter it =
           SenvilNetworkIter_get_first(SENVIL_NETWORK(src_net(self)), SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    auto* proc = SENVIL_NETWORK_PROC_HYBRID(SenvilNetworkIter_get_proc(it));
    if (SenvilNetworkProcess_get_name(SENVIL_NETWORK_PROCESS(proc)) == nullptr)
      translate_main(h, proc, out);
    else
      translate_named(h, proc, out);
  }
  sen_vil_translate_utils_copy_sync(src, dst, src_net(self), SENVIL_NETWORK_ASYNC(out),
                                    local_time(self));
  // Makes time global by tying the timed event of each process to that of its neighbour: with
  // three processes, 2 with 1 and 3 with 2, so all three take timed steps together. Local time
  // adds no such ties and lets the processes advance independently.
  if (!local_time(self)) {
    std::vector<node_ptr> processes = named_processes(self);
    node_ptr timed = sen_vil_utils_get_time_event_value(dst);
    for (size_t i = 1; i < processes.size(); ++i) {
      node_ptr q = processes[i], r = processes[i - 1];
      node_ptr condition =
          merged(self) ? nullptr
                       : NodeMgr_cons(node_env_node_mgr(dst), sen_vil_utils_get_delta_var(dst, q),
                                      sen_vil_utils_get_delta_var(dst, r));
      SenvilNetworkAsync_add_sync(SENVIL_NETWORK_ASYNC(out),
                                  senvil_expr_sync(dst, q, r, timed, timed, condition), false);
    }
  }
  SenvilNetworkAsync_update_matrix(SENVIL_NETWORK_ASYNC(out));
  // The map dies with this call, so the pointer to it is cleared.
  h->new_vars = nullptr;
}

void print_prop(KorvuEnv_ptr env, Prop_ptr prop) {
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "%N",
                         Prop_get_expr(prop));
}

Prop_ptr trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  // A property already translated gives its stored result, so asking again does not create a
  // second copy.
  Prop_ptr known = senvil_translate_base_known_prop(self, prop);
  if (known != nullptr) return known;
  KorvuEnv_ptr src = self->src_env;
  StreamMgr_ptr streams = node_env_streams(src);
  switch (Prop_get_type(prop)) {
    case Prop_Ltl:
      // Under local time the processes interleave their timed steps, so a path of the destination
      // does not follow one common time line. Temporal properties are refused, while invariants
      // can still be guarded below.
      if (local_time(self)) {
        StreamMgr_print_error(streams,
                              "\nLTL properties are not supported when using the local-time "
                              "semantic.\nThe property that cannot be translated is:\n");
        print_prop(src, prop);
        ErrorMgr_rpterr(node_env_error_mgr(src), "Unhandled property type\n");
      }
      return senvil_translate_base_copy_prop(self, prop);
    case Prop_Invar: {
      Prop_ptr copy = senvil_translate_base_copy_prop(self, prop);
      // Under local time a state counts only if all clocks agree. With clocks at 3 and 5 the guard
      // is false and the implication holds whatever the invariant says; once both are at 5 the
      // invariant itself is checked.
      if (!local_time(self)) return copy;
      KorvuEnv_ptr dst = self->dst_env;
      node_ptr sync_state = SenvilHyb2Disc_sync_state_symbol(dst);
      Prop_ptr guarded = Prop_create_partial(
          dst, ExprMgr_implies(wff_env_expr_mgr(dst), sync_state, Prop_get_expr(copy)), Prop_Invar);
      // The name has to be read before the copy is destroyed, and the map must name the guarded
      // property, not the copy, as the image.
      Prop_set_name(guarded, Prop_get_name(copy));
      Prop_destroy(copy);
      SenvilTranslateMap_add_prop_bijection(self->map, prop, guarded);
      return guarded;
    }
    default:
      StreamMgr_print_error(streams,
                            "\nThe following property is not currently supported by the "
                            "discretization process: \n");
      print_prop(src, prop);
      StreamMgr_print_error(streams,
                            "\nRecall that the tool currently handles INVARPSEC  and LTLSPEC "
                            "properties (the latter only with global-time semantic.\n");
      ErrorMgr_rpterr(node_env_error_mgr(src), "Unhandled property type\n");
  }
}

bool is_dst_abstract(SenvilTranslateBase_ptr self) {
  // Relational abstraction over-approximates the flow, so a counterexample in the destination may
  // have no match in the source. The answer follows the option alone, even if no mode ended up
  // being abstracted.
  return SenvilHyb2DiscOpt_is_use_rel_abs(opts(self));
}

void finalize(Object_ptr object, void*) {
  // The layers are taken out of the encoder before it is destroyed, and the record is freed last.
  // The boolean and BDD encoders beneath it belong to the environment and are left in place.
  auto* self = SENVIL_HYB2DISC(object);
  for (Set_Iterator_t i = Set_GetFirstIter(self->menc_layers); !Set_IsEndIter(i);
       i = Set_GetNextIter(i))
    BaseEnc_remove_layer(BASE_ENC(self->menc),
                         UStringMgr_get_string_text(
                             reinterpret_cast<string_ptr>(Set_GetMember(self->menc_layers, i))));
  Set_ReleaseSet(self->menc_layers);
  BroxEnc_destroy(self->menc);
  senvil_translate_base_deinit(SENVIL_TRANSLATE_BASE(self));
  FREE(self);
}

// An SMT encoder over the source table for the dynamics analysis, on the
// environment's BDD encoding (made when there is none).
void create_menc(SenvilHyb2Disc_ptr self, KorvuEnv_ptr env) {
  // The boolean encoder is set up before the BDD one, and both get the layers of the table before
  // the SMT encoder is created on top of them.
  if (!KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) Enc_init_bool_encoding(env);
  if (!KorvuEnv_has_value(env, ENV_BDD_ENCODER)) Enc_init_bdd_encoding(env, nullptr);
  auto* bool_enc = enc_env_bool_encoder(env);
  auto* bdd = enc_env_bdd_encoder(env);
  sen_vil_utils_commit_all_st_layers(BASE_ENC(bool_enc), compile_env_symb_table(env), true);
  sen_vil_utils_commit_all_st_layers(BASE_ENC(bdd), compile_env_symb_table(env), true);
  self->menc = BroxEnc_create(bdd, false);
  self->menc_layers = Set_MakeEmpty();
  NodeList_ptr layers = SymbTable_get_layers(compile_env_symb_table(env));
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    const char* name = SymbLayer_get_name(layer);
    // Commits only the layers that one of the two lower encoders knows. Their names are recorded
    // so that finalize removes exactly what was committed here.
    if (!BaseEnc_layer_occurs(BASE_ENC(bool_enc), name) &&
        !BaseEnc_layer_occurs(BASE_ENC(bdd), name))
      continue;
    BaseEnc_commit_layer(BASE_ENC(self->menc), name);
    self->menc_layers =
        Set_AddMember(self->menc_layers, NODE_PTR(UStringMgr_find_string(strings, name)));
  }
}

}  // namespace

SenvilHyb2Disc_ptr SenvilHyb2Disc_create(KorvuEnv_ptr src_env, SenvilNetworkHybridAsync_ptr net,
                                         SenvilHyb2DiscOpt_ptr options) {
  SenvilHyb2Disc_ptr self = ALLOC(SenvilHyb2Disc_TAG, 1);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  senvil_translate_base_init(base, src_env, net, SENVIL_TRANSLATE_OPT(options), true);
  // These hooks replace the base's behaviour and are set once the base has been initialised; the
  // base calls back through them.
  OBJECT(self)->finalize = finalize;
  base->translate = translate;
  base->trans_prop = trans_prop;
  base->is_dst_abstract = is_dst_abstract;
  self->new_vars = nullptr;
  // Has a side effect on the caller's environment: encoders may be created there and layers
  // committed to them, and destroying the translation does not undo that.
  create_menc(self, src_env);
  return self;
}

// Returns the same shared node at each call for one environment, so the define made in
// declare_time and the guard used for invariants refer to one symbol.
node_ptr SenvilHyb2Disc_sync_state_symbol(KorvuEnv_ptr env) {
  // A flat name, as the flattener resolves it: an atom in the empty context.
  return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, atom(env, "_sync_state_"));
}

void SenvilHyb2Disc_destroy(SenvilHyb2Disc_ptr self) {
  // Goes through the finalize hook set at creation, which frees the encoder, the base and the
  // record.
  Object_destroy(OBJECT(self), nullptr);
}

SenvilNetworkHybridAsync_ptr SenvilHyb2Disc_get_src_net(SenvilHyb2Disc_ptr self) {
  return SENVIL_NETWORK_HYBRID_ASYNC(SENVIL_TRANSLATE_BASE(self)->src_model);
}

// The encoder stays owned by the translation and must not be used after SenvilHyb2Disc_destroy.
BroxEnc_ptr SenvilHyb2Disc_get_menc(SenvilHyb2Disc_ptr self) {
  return self->menc;
}
