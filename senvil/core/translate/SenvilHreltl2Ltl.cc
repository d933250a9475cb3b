#include "senvil/core/translate/SenvilHreltl2Ltl.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "senvil/core/hreltl/HreltlPreLtl.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/hrc/SenvilHrcFlattener.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilKZeno.h"
#include "senvil/core/translate/SenvilMcWrapper_private.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase_private.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "senvil/core/smt/senvilSmtUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

struct SenvilHreltl2Ltl_TAG {
  SenvilTranslateBase_TAG parent;
  SenvilTranslateComp_ptr trans_comp;  // not owned
  bool used;
};

struct SenvilHreltlNoContinuous2Ltl_TAG {
  SenvilTranslateBase_TAG parent;
  // The predicate variables of the last property's Boolean abstraction
  // with their predicates, in the destination; owned.
  std::vector<std::pair<node_ptr, node_ptr>>* preds;
};

struct SenvilHreltlWrap_TAG {
  SenvilMcWrapMono_TAG parent;
  int algorithm;
  SenvilHreltlWrapAlgOpts alg_opts;
};

namespace {

SenvilTranslateBase_ptr base_of(SenvilHreltl2Ltl_ptr self) {
  return SENVIL_TRANSLATE_BASE(self);
}

// The first process of the network that has a name: it carries the timed
// event.
node_ptr first_named_process(SenvilNetwork_ptr net) {
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(net, SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    node_ptr name = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it));
    if (name != nullptr) return name;
  }
  return nullptr;
}

// The time variables of the network's processes, which the property must
// not see: time is what the discretization of the property measures.
Set_t time_vars(KorvuEnv_ptr env, SenvilNetwork_ptr net) {
  Set_t out = Set_MakeEmpty();
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(net, SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it))
    out =
        Set_AddMember(out, sen_vil_utils_get_time_var(
                               env, SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it))));
  return out;
}

node_ptr typed(NodeMgr_ptr nm, node_ptr name, SymbType_ptr type) {
  return NodeMgr_new_node(nm, CONS, name, SymbType_to_node(type, nm));
}

// The first element of an array variable, which tells the array's kind.
node_ptr first_element(SymbTable_ptr st, node_ptr array) {
  Olist_ptr elements = Olist_create();
  sen_vil_utils_expand_array(st, array, elements);
  node_ptr first = Olist_is_empty(elements)
                       ? nullptr
                       : static_cast<node_ptr>(Oiter_element(Olist_first(elements)));
  Olist_destroy(elements);
  return first;
}

// Declares in the specification every model symbol of the source (ported
// into the auxiliary environment) but the time variables, recording the
// pairs in aux_map.
void declare_model_symbols(KorvuEnv_ptr src, KorvuEnv_ptr aux, Hreltl_ptr spec, Set_t skip,
                           SenvilTranslateMap_ptr aux_map, unsigned kinds) {
  SymbTable_ptr sst = compile_env_symb_table(src);
  SymbTable_ptr ast = compile_env_symb_table(aux);
  NodeMgr_ptr nm = node_env_node_mgr(aux);
  HrcNode_ptr module = HRC_NODE(spec);
  sen_vil_translate_utils_copy_symbols(src, aux, aux_map, skip);
  array_t* layers = SymbTable_get_class_layer_names(sst, MODEL_LAYERS_CLASS);
  for (int i = 0; i < array_n(layers); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(sst, array_fetch(const char*, layers, i));
    SymbLayerIter it;
    for (SymbLayer_gen_iter(layer, &it, kinds); !SymbLayer_iter_is_end(layer, &it);
         SymbLayer_iter_next(layer, &it)) {
      node_ptr symbol = SymbLayer_iter_get_symbol(layer, &it);
      if (Set_IsMember(skip, symbol)) continue;
      node_ptr name = SenvilTranslateMap_get_dst_symbol(aux_map, symbol);
      if (SymbTable_is_symbol_constant(ast, name)) continue;
      if (SymbTable_is_symbol_state_var(ast, name)) {
        HrcNode_add_state_variable(module, typed(nm, name, SymbTable_get_var_type(ast, name)));
      } else if (SymbTable_is_symbol_input_var(ast, name)) {
        HrcNode_add_input_variable(module, typed(nm, name, SymbTable_get_var_type(ast, name)));
      } else if (SymbTable_is_symbol_frozen_var(ast, name)) {
        HrcNode_add_frozen_variable(module, typed(nm, name, SymbTable_get_var_type(ast, name)));
      } else if (SymbTable_is_symbol_variable_array(ast, name)) {
        // An array is declared as its elements are: an array of events
        // declared as a state variable would be framed across time elapses,
        // and inputs have no next value.
        node_ptr array = typed(nm, name, SymbTable_get_variable_array_type(ast, name));
        node_ptr element = first_element(ast, name);
        if (element != nullptr && SymbTable_is_symbol_input_var(ast, element))
          HrcNode_add_input_variable(module, array);
        else if (element != nullptr && SymbTable_is_symbol_frozen_var(ast, element))
          HrcNode_add_frozen_variable(module, array);
        else
          HrcNode_add_state_variable(module, array);
      } else if (SymbTable_is_symbol_function(ast, name)) {
        HrcNode_add_frozen_function(module,
                                    typed(nm, name, SymbTable_get_function_type(ast, name)));
      } else if (SymbTable_is_symbol_define(ast, name)) {
        // A define holding an event clock is expanded in the property
        // (its clock is rewritten there); its body left here would reach
        // the discretizer unrewritten.
        node_ptr body = SymbTable_get_define_flatten_body(ast, name);
        if (hreltl_has_event_clock(body)) continue;
        HrcNode_add_define(module, NodeMgr_new_node(nm, CONS, name, body));
      } else {
        UTIL_REACHED_INVALID_CODE();
      }
    }
  }
}

// The layer of the destination that receives a symbol the discretization
// introduced: one of the same name as the auxiliary one.
SymbLayer_ptr dst_layer(SymbTable_ptr ast, SymbTable_ptr dst, const char* name) {
  if (SymbTable_has_layer(dst, name)) return SymbTable_get_layer(dst, name);
  SymbLayer_ptr from = SymbTable_get_layer(ast, name);
  SymbLayer_ptr layer = SymbTable_create_layer(dst, name, SymbLayer_get_insert_policy(from));
  const char* cls = SymbTable_get_class_of_layer(ast, name);
  if (cls != nullptr && !SymbTable_layer_class_exists(dst, cls)) {
    SymbTable_create_layer_class(dst, cls);
    SymbTable_layer_add_to_class(dst, name, cls);
  }
  return layer;
}

// Auxiliary to destination: source symbols go to the translation's image
// of them, the discretization's own symbols are declared in the
// destination.
void map_aux_symbols(SenvilTranslateBase_ptr base, KorvuEnv_ptr aux, SenvilTranslateMap_ptr aux_map,
                     SenvilTranslateMap_ptr to_dst) {
  SymbTable_ptr ast = compile_env_symb_table(aux);
  SymbTable_ptr dst = compile_env_symb_table(base->dst_env);
  SymbTableIter it;
  for (SymbTable_gen_iter(ast, &it, STT_VAR | STT_DEFINE | STT_FUNCTION);
       !SymbTable_iter_is_end(ast, &it); SymbTable_iter_next(ast, &it)) {
    node_ptr symbol = SymbTable_iter_get_symbol(ast, &it);
    node_ptr source = SenvilTranslateMap_get_src_symbol(aux_map, symbol);
    if (source != nullptr) {
      node_ptr image = SenvilTranslateMap_get_dst_symbol(base->map, source);
      if (image != nullptr) SenvilTranslateMap_add_symb_bijection(to_dst, symbol, image);
      continue;
    }
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(ast, symbol);
    node_ptr ported = E2E_port_node(aux, base->dst_env, symbol);
    if (!SymbTable_is_symbol_declared(dst, ported))
      E2E_declare_from_symbol(ast, symbol, dst, dst_layer(ast, dst, SymbLayer_get_name(layer)));
    SenvilTranslateMap_add_symb_bijection(to_dst, symbol, ported);
  }
}

// time_point is the destination's. Steps that are not timed are exactly the steps from a time point
// to a time point.
void sync_time_points(SenvilHreltl2Ltl_ptr self, node_ptr time_point) {
  SenvilTranslateBase_ptr base = base_of(self);
  KorvuEnv_ptr src = base->src_env;
  KorvuEnv_ptr dst = base->dst_env;
  auto* net = SENVIL_NETWORK(base->src_model);
  node_ptr name = first_named_process(net);
  node_ptr timed = sen_vil_utils_get_time_event_value(src);
  if (name == nullptr) {
    StreamMgr_nprint_error(node_env_streams(src), node_env_wff_printer(src),
                           "The network has no named process to take the timed event %N: ", timed);
    ErrorMgr_rpterr(node_env_error_mgr(src), "the HRELTL property cannot be translated.\n");
  }
  ExprMgr_ptr sem = wff_env_expr_mgr(src);
  node_ptr event = sen_vil_utils_get_event_var_from_symbol(
      src, name, SenvilNetworkAsync_get_event_symbol(SENVIL_NETWORK_ASYNC(net)));
  node_ptr e = SenvilTranslateMap_trans_expr(
      base->map, src, dst, ExprMgr_equal(sem, event, timed, compile_env_symb_table(src)));
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  SymbTable_ptr st = compile_env_symb_table(dst);
  node_ptr tp = time_point;
  node_ptr both = ExprMgr_and(em, tp, ExprMgr_next(em, tp, st));
  node_ptr untimed = ExprMgr_not(em, e);
  auto* model = static_cast<SexpFsm_ptr>(base->dst_model);
  FlatHierarchy_ptr h = FlatHierarchy_create(st);
  FlatHierarchy_add_init(h, tp);
  FlatHierarchy_add_trans(h, ExprMgr_and(em, ExprMgr_iff(em, untimed, both),
                                         ExprMgr_implies(em, untimed, ExprMgr_next(em, tp, st))));
  SexpFsm_ptr constraint = SexpFsm_create(h, SexpFsm_get_vars(model));
  FlatHierarchy_destroy(h);
  SexpFsm_apply_synchronous_product(model, constraint);
  SexpFsm_destroy(constraint);
}

// What one translation builds in the auxiliary environment, released on
// every way out.
struct AuxState {
  KorvuEnv_ptr env = nullptr;
  cmp_struct_ptr cmps = nullptr;
  SenvilTranslateMap_ptr from_src = SenvilTranslateMap_create();
  SenvilTranslateMap_ptr to_dst = SenvilTranslateMap_create();
  Hreltl_ptr spec = nullptr;
  HreltlDiscretizer_ptr discretizer = nullptr;
  HrcNode_ptr module = nullptr;
  FlatHierarchy_ptr flat = nullptr;
  SexpFsm_ptr fsm = nullptr;
  Set_t skip = nullptr;

  ~AuxState() {
    if (fsm != nullptr) SexpFsm_destroy(fsm);
    if (flat != nullptr) FlatHierarchy_destroy(flat);
    if (module != nullptr) HrcNode_destroy(module);
    if (discretizer != nullptr) HreltlDiscretizer_destroy(discretizer);
    if (spec != nullptr) Hreltl_destroy(spec);
    if (skip != nullptr) Set_ReleaseSet(skip);
    SenvilTranslateMap_destroy(to_dst);
    SenvilTranslateMap_destroy(from_src);
    if (env != nullptr) sen_vil_env_utils_destroy(env, cmps);
  }
};

// TRUE and the module's LTL properties, carried into the destination.
node_ptr ltl_conjunction(const AuxState& aux, KorvuEnv_ptr dst) {
  ExprMgr_ptr aem = wff_env_expr_mgr(aux.env);
  node_ptr formula = ExprMgr_true(aem);
  for (Oiter it = HrcNode_get_ltl_properties_iter(aux.module); !Oiter_is_end(it);
       it = Oiter_next(it))
    formula = ExprMgr_and(aem, formula, car(static_cast<node_ptr>(Oiter_element(it))));
  return SenvilTranslateMap_trans_expr(aux.to_dst, aux.env, dst, formula);
}

// Declares the module's symbols, maps them into the destination and copies
// the module's machine there: the copy (the caller's), with the
// conjunction of the module's LTL properties in *ltl.
// Every variable the module declares joins the flat hierarchy's, also one no
// constraint mentions: the machine's variables are the ones its traces
// show, and an event read only by the property, or a parameter, would
// otherwise have no value in a counterexample that rests on it.
void keep_declared_vars(HrcNode_ptr module, SymbTable_ptr st, FlatHierarchy_ptr flat) {
  for (Oiter lists :
       {HrcNode_get_state_variables_iter(module), HrcNode_get_input_variables_iter(module),
        HrcNode_get_frozen_variables_iter(module)}) {
    for (Oiter it = lists; !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr name = car(static_cast<node_ptr>(Oiter_element(it)));
      if (SymbTable_is_symbol_var(st, name)) FlatHierarchy_add_var(flat, name);
    }
  }
}

SexpFsm_ptr carry_to_dst(SenvilTranslateBase_ptr base, AuxState& aux, node_ptr* ltl,
                         bool all_vars = false) {
  KorvuEnv_ptr dst = base->dst_env;
  aux.flat = hreltl_declare_symbols(aux.module, compile_env_symb_table(aux.env), true);
  if (all_vars) keep_declared_vars(aux.module, compile_env_symb_table(aux.env), aux.flat);
  map_aux_symbols(base, aux.env, aux.from_src, aux.to_dst);
  *ltl = ltl_conjunction(aux, dst);
  aux.fsm = SexpFsm_create(aux.flat, FlatHierarchy_get_vars(aux.flat));
  return sen_vil_translate_utils_copy_fsm(aux.env, dst, aux.fsm, nullptr, SexpFsm_get_vars(aux.fsm),
                                          nullptr, ExprMgr_true(wff_env_expr_mgr(dst)));
}

Prop_ptr trans_prop(SenvilTranslateBase_ptr base, Prop_ptr prop) {
  auto* self = SENVIL_HRELTL2LTL(base);
  Prop_ptr known = senvil_translate_base_known_prop(base, prop);
  if (known != nullptr) return known;
  KorvuEnv_ptr src = base->src_env;
  KorvuEnv_ptr dst = base->dst_env;
  if (self->used)
    ErrorMgr_internal_error(node_env_error_mgr(src),
                            "A single instance of SenvilHreltl2Ltl cannot be used to translate "
                            "more than one hreltl property!");
  AuxState aux;
  aux.env = sen_vil_env_utils_create(src, &aux.cmps);
  const SenvilHeldPoint aux_point(aux.env);
  const SenvilHeldPoint dst_point(dst);
  NodeMgr_ptr anm = node_env_node_mgr(aux.env);
  node_ptr negated = ExprMgr_not(
      wff_env_expr_mgr(src), hreltl_flatten_with_event_clocks(compile_env_symb_table(src),
                                                              Prop_get_expr_core(prop), nullptr));
  aux.skip = time_vars(src, SENVIL_NETWORK(base->src_model));
  aux.spec = Hreltl_compile(
      aux.env,
      NodeMgr_new_node(anm, HRELTL_CONSTRAINT, E2E_port_node(src, aux.env, negated), nullptr));
  declare_model_symbols(src, aux.env, aux.spec, aux.skip, aux.from_src,
                        STT_CONSTANT | STT_VAR | STT_DEFINE | STT_FUNCTION | STT_VARIABLE_ARRAY);
  SymbTable_ptr ast = compile_env_symb_table(aux.env);
  HrcNode_set_symbol_table(HRC_NODE(aux.spec), ast);
  node_ptr delta = sen_vil_utils_get_delta_var(aux.env, nullptr);
  // The property's steps last what the network's steps last: without one
  // delta shared by all processes its durations would be free.
  if (!SymbTable_is_symbol_declared(compile_env_symb_table(dst),
                                    E2E_port_node(aux.env, dst, delta)))
    ErrorMgr_rpterr(node_env_error_mgr(src),
                    "HRELTL properties can be checked only when the time variables are merged.\n");
  node_ptr time_point = NodeMgr_find_node(anm, ATOM,
                                          reinterpret_cast<node_ptr>(UStringMgr_find_string(
                                              utils_env_string_mgr(aux.env), "time_point")),
                                          nullptr);
  hreltl_rewrite_event_clock_operators(aux.spec, true);
  aux.discretizer = HreltlDiscretizer_create(aux.spec);
  HreltlDiscretizer_set_time_point(aux.discretizer, time_point);
  HreltlDiscretizer_set_delta_time(aux.discretizer, delta);
  aux.module = HreltlDiscretizer_discretize(aux.discretizer);
  HreltlDiscretizer_destroy(aux.discretizer);
  aux.discretizer = nullptr;
  HrcNode_set_symbol_table(aux.module, ast);
  node_ptr ltl = nullptr;
  SexpFsm_ptr copy = carry_to_dst(base, aux, &ltl);
  SexpFsm_apply_synchronous_product(static_cast<SexpFsm_ptr>(base->dst_model), copy);
  SexpFsm_destroy(copy);
  sync_time_points(self, E2E_port_node(aux.env, dst, time_point));
  Prop_ptr out = SenvilProp_create_partial(dst, ExprMgr_not(wff_env_expr_mgr(dst), ltl), Prop_Ltl);
  SenvilTranslateMap_add_prop_bijection(base->map, prop, out);
  self->used = true;
  return out;
}

bool is_dst_abstract(SenvilTranslateBase_ptr base) {
  return SenvilTranslateBase_is_dst_abstract(
      SENVIL_TRANSLATE_BASE(SENVIL_HRELTL2LTL(base)->trans_comp));
}

void finalize(Object_ptr object, void*) {
  auto* base = SENVIL_TRANSLATE_BASE(object);
  // The machine the SMT engines were given is the translation's.
  if (KorvuEnv_has_value(base->dst_env, ENV_SEXP_FSM))
    KorvuEnv_remove_value(base->dst_env, ENV_SEXP_FSM);
  senvil_translate_base_deinit(base);
  FREE(object);
}

}  // namespace

SenvilHreltl2Ltl_ptr SenvilHreltl2Ltl_create(SenvilTranslateComp_ptr composition) {
  SenvilHreltl2Ltl_ptr self = ALLOC(SenvilHreltl2Ltl_TAG, 1);
  SenvilTranslateBase_ptr base = base_of(self);
  auto* comp = SENVIL_TRANSLATE_BASE(composition);
  senvil_translate_base_init(base, SenvilTranslateBase_get_src_env(comp),
                             SenvilTranslateBase_get_src_model(comp), nullptr, true);
  OBJECT(self)->finalize = finalize;
  self->trans_comp = composition;
  self->used = false;
  KorvuEnv_ptr from = SenvilTranslateBase_get_dst_env(comp);
  SenvilTranslateMap_ptr copied = SenvilTranslateMap_create();
  sen_vil_translate_utils_copy_symbols(from, base->dst_env, copied, nullptr);
  auto* model = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(comp));
  base->dst_model =
      sen_vil_translate_utils_copy_fsm(from, base->dst_env, model, nullptr, SexpFsm_get_vars(model),
                                       nullptr, ExprMgr_true(wff_env_expr_mgr(base->dst_env)));
  // Symbols only: the composition's properties belong to its members.
  SenvilTranslateMap_ptr comp_map = SenvilTranslateBase_get_map(comp);
  SenvilTranslateCompMap_update(SENVIL_TRANSLATE_COMP_MAP(comp_map));
  Vector_ptr symbols = SenvilTranslateMap_get_obj_vec(comp_map, SENVIL_MAP_SYMBOL, false);
  for (uint64_t i = 0; i < symbols->size; ++i) {
    auto* s = static_cast<node_ptr>(symbols->data[i]);
    node_ptr mid = SenvilTranslateMap_get_dst_symbol(comp_map, s);
    node_ptr image = mid == nullptr ? nullptr : SenvilTranslateMap_get_dst_symbol(copied, mid);
    if (image != nullptr) SenvilTranslateMap_add_symb_bijection(base->map, s, image);
  }
  Vector_destroy(symbols);
  SenvilTranslateMap_destroy(copied);
  base->trans_prop = trans_prop;
  base->is_dst_abstract = is_dst_abstract;
  return self;
}

void SenvilHreltl2Ltl_destroy(SenvilHreltl2Ltl_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilTranslateComp_ptr SenvilHreltl2Ltl_get_trans_comp(SenvilHreltl2Ltl_ptr self) {
  return self->trans_comp;
}

// ---- HRELTL over a model without continuous variables

namespace {

bool relates_two_steps(node_ptr e) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == NEXT) return true;
  if (hreltl_is_name(kind) || hreltl_is_constant(kind)) return false;
  return relates_two_steps(car(e)) || relates_two_steps(cdr(e));
}

// What a predicate reads of the variables: an integer or real parameter
// (a frozen variable outside the Boolean model), and a variable whose value
// may change from step to step.
struct ReadVars {
  bool parameter = false;
  bool varying = false;
};

void read_vars(SymbTable_ptr st, node_ptr e, ReadVars& out) {
  if (e == nullptr) return;
  const int kind = node_get_type(e);
  if (hreltl_is_constant(kind)) return;
  // An element of an array (pa[0]) is a variable of its own, as a name is.
  if (hreltl_is_name(kind) || (kind == ARRAY && SymbTable_is_symbol_var(st, e))) {
    if (!SymbTable_is_symbol_var(st, e)) return;
    if (!SymbTable_is_symbol_frozen_var(st, e))
      out.varying = true;
    else if (!SymbType_is_boolean(SymbTable_get_var_type(st, e)))
      out.parameter = true;
    return;
  }
  read_vars(st, car(e), out);
  read_vars(st, cdr(e), out);
}

// What a formula reads of a run: one state, one step (a state and the
// inputs of its transition), or more.
enum class Reach { state, step, more };

Reach widest(Reach a, Reach b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// Boolean connectives and relations over names and constants read one
// step, one state when every name is a state or frozen variable; the
// module's defines are followed. Anything else reads more. The formulas
// share subformulas (the all-SAT constraint is a DAG), hence the memo.
Reach reach_of(HrcNode_ptr module, node_ptr e, std::unordered_map<node_ptr, Reach>& memo) {
  if (e == nullptr) return Reach::state;
  auto known = memo.find(e);
  if (known != memo.end()) return known->second;
  const int kind = node_get_type(e);
  Reach reach = Reach::more;
  if (hreltl_is_constant(kind)) {
    reach = Reach::state;
  } else if (hreltl_is_name(kind)) {
    node_ptr define = HrcNode_find_define(module, e);
    if (define != nullptr)
      reach = reach_of(module, cdr(define), memo);
    else
      reach = HrcNode_find_var(module, e, VAR) != nullptr ||
                      HrcNode_find_var(module, e, FROZENVAR) != nullptr
                  ? Reach::state
                  : Reach::step;
  } else {
    bool connective = kind == NOT || node_kind_is_binary_boolean(kind);
    if (!connective && hreltl_is_relation(kind)) {
      connective = true;
      for (node_ptr side : {car(e), cdr(e)}) {
        const int k = side == nullptr ? TRUE : node_get_type(side);
        connective = connective && (hreltl_is_constant(k) || hreltl_is_name(k));
      }
    }
    if (connective) reach = widest(reach_of(module, car(e), memo), reach_of(module, cdr(e), memo));
  }
  memo.emplace(e, reach);
  return reach;
}

// The property is the conjunction of the module's LTL properties, checked
// over infinite runs. A conjunct G p with p over one state holds exactly on
// the runs whose every state meets p, an invariant of the machine; with p
// over one step, on the runs whose every transition meets it (every
// position is a transition's source), a transition constraint. As a
// temporal conjunct p would be a define of the tableau, restated over the
// next-state variables in every image, where its BDD multiplies with the
// reached states (the all-SAT constraint of the predicates, the frames of
// Boolean variables). The module is returned.
HrcNode_ptr invariants_on_transitions(HrcNode_ptr module) {
  NodeMgr_ptr nm = node_env_node_mgr(node_env_of(module));
  Olist_ptr temporal = Olist_create();
  std::vector<std::pair<node_ptr, Reach>> moved;
  std::unordered_map<node_ptr, Reach> memo;
  for (Oiter it = HrcNode_get_ltl_properties_iter(module); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    node_ptr f = car(p);
    const Reach reach = node_get_type(f) == G ? reach_of(module, car(f), memo) : Reach::more;
    if (reach == Reach::more)
      Olist_append(temporal, NodeMgr_new_node(nm, LTLSPEC, f, cdr(p)));
    else
      moved.emplace_back(car(f), reach);
  }
  HrcNode_replace_ltl_properties(module, temporal);
  for (const auto& [p, reach] : moved) {
    if (reach == Reach::state)
      HrcNode_add_invar_expr(module, p);
    else
      HrcNode_add_trans_expr(module, p);
  }
  return module;
}

// The LTL module of the specification for the BDD engine: the discrete
// steps marked so that the properties see time progress, every state
// variable keeping its value while time passes; over theory predicates
// then a Boolean abstraction (its predicate variables with their
// predicates in *preds). module is consumed.
HrcNode_ptr finish_for_bdd(Hreltl_ptr spec, HrcNode_ptr module,
                           std::vector<std::pair<node_ptr, node_ptr>>* preds) {
  if (Hreltl_get_language_fragment(spec) != HRELTL_FRAGMENT_LTL_SMT)
    return invariants_on_transitions(hreltl_preltl_add_progress_constraint(module, true, true));
  KorvuEnv_ptr env = node_env_of(module);
  if (!KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) Enc_init_bool_encoding(env);
  if (!KorvuEnv_has_value(env, ENV_BDD_ENCODER)) Enc_init_bdd_encoding(env, nullptr);
  if (!KorvuEnv_has_value(env, ENV_BROX_ENCODER)) Brox_init_brox_encoding(env);
  // The abstraction reads no value across two steps, so the frame of an
  // integer or real variable is stated on the predicates instead: while time
  // passes each predicate over state variables keeps its truth. Equal
  // assignments get equal values when a counterexample is completed, so the
  // values keep theirs too. The frame constrains every transition, so it is
  // part of the machine: as a temporal conjunct of the property each
  // predicate's next value would become a variable of the tableau, and the
  // BDDs of the fair states grow with them.
  HrcNode_ptr boolean = Hreltl_Sat_translate_ltl_smt_to_bool_ltl(
      hreltl_preltl_add_progress_constraint(module, false, true), preds);
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr kept = ExprMgr_true(em);
  for (const auto& [var, pred] : *preds) {
    if (!SymbTable_is_symbol_state_var(st, var)) continue;
    kept = ExprMgr_and(em, kept, ExprMgr_iff(em, var, NodeMgr_find_node(nm, NEXT, var, nullptr)));
  }
  if (kept != ExprMgr_true(em))
    HrcNode_add_trans_expr(boolean,
                           ExprMgr_implies(em, ExprMgr_not(em, hreltl_step_var(env)), kept));
  return invariants_on_transitions(boolean);
}

Prop_ptr no_continuous_trans_prop(SenvilTranslateBase_ptr base, Prop_ptr prop) {
  Prop_ptr known = senvil_translate_base_known_prop(base, prop);
  if (known != nullptr) return known;
  KorvuEnv_ptr src = base->src_env;
  KorvuEnv_ptr dst = base->dst_env;
  AuxState aux;
  aux.env = sen_vil_env_utils_create(src, &aux.cmps);
  node_ptr negated =
      ExprMgr_not(wff_env_expr_mgr(src),
                  Compile_FlattenSexp(compile_env_symb_table(src), Prop_get_expr(prop), nullptr));
  aux.skip = Set_MakeEmpty();
  aux.spec =
      Hreltl_compile(aux.env, NodeMgr_new_node(node_env_node_mgr(aux.env), HRELTL_CONSTRAINT,
                                               E2E_port_node(src, aux.env, negated), nullptr));
  declare_model_symbols(src, aux.env, aux.spec, aux.skip, aux.from_src,
                        STT_CONSTANT | STT_VAR | STT_DEFINE | STT_FUNCTION);
  SymbTable_ptr ast = compile_env_symb_table(aux.env);
  HrcNode_set_symbol_table(HRC_NODE(aux.spec), ast);
  if (hreltl_decide_fragment(aux.spec) > HRELTL_FRAGMENT_LTL_SMT) {
    StreamMgr_print_error(node_env_streams(src),
                          "Error: the BDD engine does not check HRELTL requirements over "
                          "continuous variables or with event-clock operators\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(src), 1);
  }
  // An ill-typed formula (an enumeration compared with a number that a
  // connection wrote) is reported as the other engines report it: the
  // predicate abstraction below met it in the SMT encoder and stopped with
  // an internal error.
  if (!TypeChecker_check_property_expr(SymbTable_get_type_checker(compile_env_symb_table(src)),
                                       TC_PROP_LTL, negated))
    ErrorMgr_korvu_exit(node_env_error_mgr(src), 1);
  aux.discretizer = HreltlDiscretizer_create(aux.spec);
  aux.module = HreltlDiscretizer_discretize(aux.discretizer);
  HreltlDiscretizer_destroy(aux.discretizer);
  aux.discretizer = nullptr;
  HrcNode_set_symbol_table(aux.module, ast);
  HrcNode_ptr discretized = aux.module;
  aux.module = nullptr;
  std::vector<std::pair<node_ptr, node_ptr>> preds;
  // The abstraction reports in the discretized module's environment, where
  // no command waits for its errors: a formula the SMT encoder refuses there
  // (a remainder over integers) ended the program instead of the check.
  HrcNode_ptr finished = nullptr;
  if (!ErrorMgr_protect(node_env_error_mgr(node_env_of(discretized)),
                        [&] { finished = finish_for_bdd(aux.spec, discretized, &preds); })) {
    ErrorMgr_korvu_exit(node_env_error_mgr(src), 1);
  }
  aux.module = finished;
  HrcNode_set_symbol_table(aux.module, ast);
  // The abstraction is exact only for predicates over one step: it keeps
  // each step's predicates consistent, but nothing ties a value to the next
  // step's, so a predicate over two steps would let the engine find
  // counterexamples no trace has.
  // A predicate that reads an integer or real parameter beside a value that
  // changes is the same case: the parameter has one value in every step, but
  // each step's predicates are made consistent alone, so the parameter could
  // take another value at each step (an inconsistent assumption over pn < n
  // at one time and n < pn at another was found consistent).
  for (const auto& [var, pred] : preds) {
    ReadVars read;
    read_vars(ast, pred, read);
    if (!relates_two_steps(pred) && !(read.parameter && read.varying)) continue;
    StreamMgr_print_error(node_env_streams(src),
                          "Error: the BDD engine does not check HRELTL requirements relating "
                          "integer or real values of two steps\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(src), 1);
  }
  node_ptr ltl = nullptr;
  SexpFsm_ptr model = carry_to_dst(base, aux, &ltl, true);
  // Each property brings its own model; the engines must not keep the old.
  if (base->dst_model != nullptr) {
    if (KorvuEnv_has_value(dst, ENV_SEXP_FSM) &&
        KorvuEnv_get_value(dst, ENV_SEXP_FSM) == base->dst_model)
      KorvuEnv_set_or_replace_value(dst, ENV_SEXP_FSM, model);
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(base->dst_model));
  }
  base->dst_model = model;
  auto* self = reinterpret_cast<SenvilHreltlNoContinuous2Ltl_ptr>(base);
  self->preds->clear();
  for (const auto& [var, pred] : preds) {
    self->preds->emplace_back(E2E_port_node(aux.env, dst, var), E2E_port_node(aux.env, dst, pred));
  }
  Prop_ptr out = SenvilProp_create_partial(dst, ExprMgr_not(wff_env_expr_mgr(dst), ltl), Prop_Ltl);
  SenvilTranslateMap_add_prop_bijection(base->map, prop, out);
  return out;
}

bool never_abstract(SenvilTranslateBase_ptr) {
  return false;
}

void no_continuous_finalize(Object_ptr object, void* arg) {
  delete reinterpret_cast<SenvilHreltlNoContinuous2Ltl_ptr>(object)->preds;
  finalize(object, arg);
}

// The theory values of a counterexample of the Boolean abstraction: each
// step's predicate variables give an assignment of the predicates, which
// the all-SAT constraint made satisfiable, and a model of that assignment
// the step's integer and real values. Steps with one assignment get the
// same values, so that a loop stays a loop. The completed trace replaces
// the abstract one as the property's.
void add_theory_values(SenvilMcWrapper_ptr wrapper, Prop_ptr dst_prop) {
  auto* self = reinterpret_cast<SenvilHreltlNoContinuous2Ltl_ptr>(wrapper->translation);
  if (self->preds->empty() || Prop_get_status(dst_prop) != Prop_False) return;
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(wrapper->translation);
  TraceMgr_ptr traces = trace_env_trace_mgr(dst);
  const int index = Prop_get_trace(dst_prop);
  Trace_ptr abstract = index > 0 ? TraceMgr_get_trace_at_index(traces, index - 1) : nullptr;
  if (abstract == nullptr) return;
  SymbTable_ptr st = compile_env_symb_table(dst);
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  Set_t leaves = Set_MakeEmpty();
  for (const auto& [var, pred] : *self->preds) {
    leaves = hreltl_collect_possible_vars_from_expr_rec(
        Compile_FlattenSexpExpandDefine(st, pred, nullptr), leaves);
  }
  NodeList_ptr symbols = Trace_get_symbols(abstract);
  NodeList_ptr language = NodeList_copy(symbols);
  std::vector<node_ptr> theory;
  for (Set_Iterator_t i = Set_GetFirstIter(leaves); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr v = Set_GetMember(leaves, i);
    if (!SymbTable_is_symbol_var(st, v) || Trace_symbol_in_language(abstract, v)) continue;
    NodeList_append(language, v);
    theory.push_back(v);
  }
  Set_ReleaseSet(leaves);
  if (theory.empty()) {
    NodeList_destroy(language);
    return;
  }
  Trace_ptr concrete =
      Trace_create(st, Trace_get_desc(abstract), Trace_get_type(abstract), language, false);
  NodeList_destroy(language);
  BroxEnc_ptr enc = sen_vil_utils_create_all_enc(st, false, false, false, nullptr);
  try {
    std::map<std::vector<node_ptr>, std::vector<node_ptr>> solved;
    TraceIter to = nullptr;
    for (TraceIter from = Trace_first_iter(abstract); !TraceIter_is_end(from);
         from = TraceIter_get_next(from)) {
      to = to == nullptr ? Trace_first_iter(concrete) : Trace_append_step(concrete);
      NODE_LIST_FOREACH(symbols, it) {
        node_ptr s = NodeList_get_elem_at(symbols, it);
        node_ptr value = Trace_step_get_value(abstract, from, s);
        if (value != nullptr) Trace_step_put_value(concrete, to, s, value);
      }
      std::vector<node_ptr> assignment;
      node_ptr holds = ExprMgr_true(em);
      for (const auto& [var, pred] : *self->preds) {
        node_ptr value = Trace_symbol_in_language(abstract, var)
                             ? Trace_step_get_value(abstract, from, var)
                             : nullptr;
        assignment.push_back(value);
        if (value == nullptr) continue;
        holds = ExprMgr_and(em, holds, value == ExprMgr_true(em) ? pred : ExprMgr_not(em, pred));
      }
      auto found = solved.find(assignment);
      if (found == solved.end()) {
        std::vector<node_ptr> values;
        BroxEnc_reset_assertions(enc);
        if (BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, holds, 0)) == 0 &&
            BroxEnc_solve(enc) == 1) {
          for (node_ptr v : theory) values.push_back(Brox_get_timed_var_value(enc, v, 0));
        }
        found = solved.emplace(assignment, std::move(values)).first;
      }
      for (size_t i = 0; i < found->second.size(); ++i) {
        if (found->second[i] != nullptr)
          Trace_step_put_value(concrete, to, theory[i], found->second[i]);
      }
      if (Trace_step_is_loopback(abstract, from)) Trace_step_force_loopback(concrete, to);
    }
  } catch (...) {
    sen_vil_utils_destroy_all_enc(enc);
    Trace_destroy(concrete);
    throw;
  }
  sen_vil_utils_destroy_all_enc(enc);
  Prop_set_trace(dst_prop, TraceMgr_register_trace(traces, concrete) + 1);
}

// An event occurs only at an instant: both translations read a Boolean
// input of the model as false in a step that lets time pass, whatever value
// the engine left it there. The counterexample is made to say so, so that
// the trace shown and a formula checked on it later read every event as the
// check did. `elapses` tells, for two consecutive steps, whether the
// transition into the second lets time pass; the inputs of a transition are
// those of the step it leads to.
template <typename Elapses>
void clear_events_on_elapses(SenvilMcWrapper_ptr wrapper, Prop_ptr dst_prop, Elapses elapses) {
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(wrapper->translation);
  const int index = Prop_get_trace(dst_prop);
  Trace_ptr trace =
      index > 0 ? TraceMgr_get_trace_at_index(trace_env_trace_mgr(dst), index - 1) : nullptr;
  if (trace == nullptr) return;
  SymbTable_ptr st = compile_env_symb_table(dst);
  SenvilTranslateMap_ptr map = SenvilTranslateBase_get_map(wrapper->translation);
  // The model's own Boolean inputs: those the translations introduce (the
  // frames of the BDD translation, say) are no events.
  std::vector<node_ptr> events;
  NodeList_ptr symbols = Trace_get_symbols(trace);
  NODE_LIST_FOREACH(symbols, it) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    if (SymbTable_is_symbol_input_var(st, s) &&
        SymbType_is_boolean(SymbTable_get_var_type(st, s)) &&
        SenvilTranslateMap_get_src_symbol(map, s) != nullptr)
      events.push_back(s);
  }
  if (events.empty()) return;
  node_ptr no = ExprMgr_false(wff_env_expr_mgr(dst));
  TraceIter from = Trace_first_iter(trace);
  for (TraceIter to = TraceIter_get_next(from); !TraceIter_is_end(to);
       from = to, to = TraceIter_get_next(to)) {
    if (!elapses(trace, from, to)) continue;
    for (node_ptr e : events)
      if (Trace_step_get_value(trace, to, e) != nullptr) Trace_step_put_value(trace, to, e, no);
  }
}

// The BDD translation marks the discrete steps with its step variable, true
// in the state a discrete transition leaves.
void complete_bdd_trace(SenvilMcWrapper_ptr wrapper, Prop_ptr dst_prop) {
  add_theory_values(wrapper, dst_prop);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(wrapper->translation);
  node_ptr step = CompileFlatten_concat_contexts(dst, nullptr, hreltl_step_var(dst));
  node_ptr no = ExprMgr_false(wff_env_expr_mgr(dst));
  clear_events_on_elapses(wrapper, dst_prop, [&](Trace_ptr trace, TraceIter from, TraceIter) {
    return Trace_symbol_in_language(trace, step) && Trace_step_get_value(trace, from, step) == no;
  });
}

}  // namespace

SenvilHreltlNoContinuous2Ltl_ptr SenvilHreltlNoContinuous2Ltl_create(KorvuEnv_ptr env,
                                                                     HrcNode_ptr model) {
  SenvilHreltlNoContinuous2Ltl_ptr self = ALLOC(SenvilHreltlNoContinuous2Ltl_TAG, 1);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  senvil_translate_base_init(base, env, model, nullptr, true);
  self->preds = new std::vector<std::pair<node_ptr, node_ptr>>();
  OBJECT(self)->finalize = no_continuous_finalize;
  base->trans_prop = no_continuous_trans_prop;
  base->is_dst_abstract = never_abstract;
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
  SymbLayer_ptr layer =
      sen_vil_utils_get_or_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT, MODEL_LAYERS_CLASS);
  SenvilHrcFlattener_ptr flattener =
      SenvilHrcFlattener_create(env, false, SENVIL_HRC_NODE(model), st, layer);
  const bool declared = SenvilHrcFlattener_populate_symbol_table(flattener);
  SenvilHrcFlattener_destroy(flattener);
  if (!declared) {
    SenvilHreltlNoContinuous2Ltl_destroy(self);
    ErrorMgr_rpterr(node_env_error_mgr(env), "The symbols of the model could not be declared.\n");
  }
  sen_vil_translate_utils_copy_symbols(env, base->dst_env, base->map, nullptr);
  return self;
}

void SenvilHreltlNoContinuous2Ltl_destroy(SenvilHreltlNoContinuous2Ltl_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// ---- the HRELTL wrapper

namespace {

// The BDD tableau check on the translation the wrapper was given, which
// keeps its destination for later properties.
int bdd_wrap_call_mc(SenvilMcWrapper_ptr base, Prop_ptr prop) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  SenvilTranslateBase_ptr q = base->translation;
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(q);
  // The machine is built in the destination: the warnings the caller
  // silenced stay silent there.
  const char* const init_empty = "fsm_init_empty";
  if (!ErrorMgr_is_tag_enabled(node_env_error_mgr(SenvilTranslateBase_get_src_env(q)), init_empty))
    ErrorMgr_disable_tag(node_env_error_mgr(dst), init_empty);
  SenvilMcWrapper_ptr inner = nullptr;
  auto release = [&] {
    hreltl_remove_layer_named(dst, HRELTL_PROBLEM_LAYER);
    if (inner != nullptr) SenvilMcWrapper_destroy(inner);
  };
  int res = 1;
  try {
    SenvilTranslateBase_trans_prop(q, prop);
    hreltl_commit_layer_named(dst, HRELTL_PROBLEM_LAYER);
    inner = SENVIL_MC_WRAPPER(SenvilLtlBddWrap_create_from_translation(q, base->model_type));
    inner->complete_dst_trace = complete_bdd_trace;
    if (SenvilMcWrapper_is_initialized(inner)) res = SenvilMcWrapper_call_mc(inner, prop);
  } catch (...) {
    release();
    throw;
  }
  release();
  return res;
}

// The discretized property reads a step as discrete exactly when it leads
// from a time point to a time point; every other step lets time pass.
void complete_discretized_trace(SenvilMcWrapper_ptr wrapper, Prop_ptr dst_prop) {
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(wrapper->translation);
  node_ptr point = CompileFlatten_concat_contexts(dst, nullptr, sym_intern(dst, "time_point"));
  node_ptr yes = ExprMgr_true(wff_env_expr_mgr(dst));
  clear_events_on_elapses(wrapper, dst_prop, [&](Trace_ptr trace, TraceIter from, TraceIter to) {
    if (!Trace_symbol_in_language(trace, point)) return false;
    node_ptr left = Trace_step_get_value(trace, from, point);
    node_ptr right = Trace_step_get_value(trace, to, point);
    return left != nullptr && right != nullptr && !(left == yes && right == yes);
  });
}

int wrap_call_mc(SenvilMcWrapper_ptr base, Prop_ptr prop) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  auto* self = reinterpret_cast<SenvilHreltlWrap_ptr>(base);
  const SenvilHreltlWrapAlgOpts& o = self->alg_opts;
  SenvilHreltl2Ltl_ptr q = SenvilHreltl2Ltl_create(SENVIL_TRANSLATE_COMP(base->translation));
  SenvilTranslateBase_ptr qb = SENVIL_TRANSLATE_BASE(q);
  SenvilMcWrapper_ptr inner = nullptr;
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(qb);
  int res = 1;
  auto release = [&] {
    if (KorvuEnv_has_value(dst, ENV_BROX_ENCODER))
      hreltl_remove_layer_named(dst, HRELTL_PROBLEM_LAYER);
    if (inner != nullptr) SenvilMcWrapper_destroy(inner);
    SenvilHreltl2Ltl_destroy(q);
  };
  try {
    SenvilTranslateBase_trans_prop(qb, prop);
    if (SenvilTranslate_go_brox(dst, SenvilTranslateBase_get_dst_cmps(qb),
                                static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(qb))) !=
        0) {
      StreamMgr_print_error(node_env_streams(EnvObject_get_environment(ENV_OBJECT(base))),
                            "The translated HRELTL problem could not be encoded.\n");
      release();
      return 1;
    }
    hreltl_commit_layer_named(dst, HRELTL_PROBLEM_LAYER);
    switch (self->algorithm) {
      case SENVIL_HRELTL_KZENO: {
        // A counterexample is built only when the user wants to see one.
        const bool counterexample =
            opt_counter_examples(node_env_options(EnvObject_get_environment(ENV_OBJECT(base))));
        inner = SENVIL_MC_WRAPPER(
            SenvilKZenoWrap_create_from_hreltl(q, base->model_type, o.kzeno_bound_mode,
                                               counterexample, true, o.bound, o.klive_max_k, 0, 1));
        break;
      }
      case SENVIL_HRELTL_BMC:
      case SENVIL_HRELTL_SBMC:
        inner = SENVIL_MC_WRAPPER(SenvilLtlBmcWrap_create_from_hreltl(
            q, base->model_type, o.bound,
            self->algorithm == SENVIL_HRELTL_BMC ? SENVIL_LTL_BMC : SENVIL_LTL_SBMC));
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
    inner->complete_dst_trace = complete_discretized_trace;
    inner->reason = base->reason;
    // A wrapper whose set-up failed has said why; running it would end in
    // an internal error.
    if (SenvilMcWrapper_is_initialized(inner)) res = SenvilMcWrapper_call_mc(inner, prop);
  } catch (...) {
    release();
    throw;
  }
  release();
  return res;
}

}  // namespace

void SenvilHreltlWrapAlgOpts_init(SenvilHreltlWrapAlgOpts* self) {
  *self = SenvilHreltlWrapAlgOpts{0, 0, 0};
}

SenvilHreltlWrap_ptr SenvilHreltlWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                             int algorithm, const SenvilHreltlWrapAlgOpts* opts) {
  SenvilHreltlWrap_ptr self = ALLOC(SenvilHreltlWrap_TAG, 1);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrap_mono_init(reinterpret_cast<SenvilMcWrapMono_ptr>(self),
                            SENVIL_TRANSLATE_BASE(composition), model_type);
  self->algorithm = algorithm;
  if (opts == nullptr)
    SenvilHreltlWrapAlgOpts_init(&self->alg_opts);
  else
    self->alg_opts = *opts;
  base->call_mc = wrap_call_mc;
  return self;
}

SenvilHreltlWrap_ptr SenvilHreltlWrap_create_bdd(SenvilHreltlNoContinuous2Ltl_ptr translation,
                                                 int model_type) {
  SenvilHreltlWrap_ptr self = ALLOC(SenvilHreltlWrap_TAG, 1);
  SenvilMcWrapper_ptr base = SENVIL_MC_WRAPPER(self);
  sen_vil_mc_wrap_mono_init(reinterpret_cast<SenvilMcWrapMono_ptr>(self),
                            SENVIL_TRANSLATE_BASE(translation), model_type);
  self->algorithm = SENVIL_HRELTL_BDD;
  SenvilHreltlWrapAlgOpts_init(&self->alg_opts);
  base->call_mc = bdd_wrap_call_mc;
  return self;
}

void SenvilHreltlWrap_destroy(SenvilHreltlWrap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
