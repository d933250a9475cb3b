#include "tesk/core/param/TeskParamUtil.h"

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/psynth/PSynth.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// The range the type walk of a declaration ends at, or null.
node_ptr walked_range(const TeskComponent_ptr component, node_ptr decl) {
  node_ptr type = TeskComponent_get_port_type(component, decl);
  while (type != nullptr && node_get_type(type) == ARRAY_TYPE) type = cdr(type);
  return type != nullptr && node_get_type(type) == TWODOTS ? type : nullptr;
}

bool range_has_name(node_ptr range) {
  return range != nullptr && TeskNode_contains_node_type(range, ATOM);
}

}  // namespace

bool TeskParamUtil_is_port_type_parametric(const TeskComponent_ptr component, node_ptr decl) {
  return range_has_name(walked_range(component, decl));
}

node_ptr TeskParamUtil_get_param_port_type(const TeskComponent_ptr component, node_ptr decl) {
  node_ptr range = walked_range(component, decl);
  return range_has_name(range) ? range : nullptr;
}

// A size that is not yet a number constant leaves the port not instantiable
// (null), as a name left in an element range does: the port must not be
// declared with an unresolved size.
node_ptr TeskParamUtil_parse_param_port(const TeskComponent_ptr component, node_ptr param_port) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr decl = ParamNodes_check_param_port_instance(param_port);
  node_ptr size = TeskComponent_get_array_port_size_node(component, decl);
  if (size != nullptr) {
    if (node_get_type(size) != NUMBER) return nullptr;
    const int value = NODE_TO_INT(car(size));
    if (value == 0) return nullptr;
    if (value < 0) {
      Tesk_warning_or_error_message(
          env, 0, "Error at line %d: cannot instantiate port array '%N' with size = %d\n",
          node_get_lineno(decl), TeskComponent_get_port_name(component, decl), value);
    }
    node_ptr type = TeskComponent_get_port_type(component, decl);
    node_ptr range = NodeMgr_find_node(nmgr, TWODOTS, car(car(type)),
                                       ExprMgr_number(wff_env_expr_mgr(env), value - 1));
    decl = TeskNode_substitute(nmgr, decl, type,
                               NodeMgr_find_node(nmgr, ARRAY_TYPE, range, cdr(type)));
  }
  return TeskParamUtil_is_port_type_parametric(component, decl) ? nullptr : decl;
}

TeskComponent_ptr TeskParamUtil_get_param_subcomp(const TeskSpec_ptr spec,
                                                  const TeskComponent_ptr component,
                                                  node_ptr instance) {
  TeskComponent_ptr type = TeskSpec_get_subcomponent(spec, component, instance);
  return type != nullptr ? type : TeskSpec_get_param_subcomponent(spec, component, instance);
}

bool TeskParamUtil_is_subcomp_parameter(const TeskSpec_ptr spec, const TeskComponent_ptr component,
                                        node_ptr expr) {
  if (expr == nullptr || node_get_type(expr) != DOT) return false;
  TeskComponent_ptr type = TeskParamUtil_get_param_subcomp(spec, component, car(expr));
  if (type == nullptr) return false;
  node_ptr name = tesk_normalize(node_env_of(component), cdr(expr));
  node_ptr resolved =
      TeskSymbTable_resolve_symbol(TeskComponent_get_symb_table(type), name, nullptr);
  return TeskComponent_is_symbol_declared(type, resolved) &&
         TeskComponent_is_symbol_parameter(type, resolved);
}

Set_t TeskParamUtil_unify_assignment_sets(KorvuEnv_ptr env, Set_t a, Set_t b, bool* product) {
  *product = false;
  if (Set_IsEmpty(a)) return b;
  if (Set_IsEmpty(b)) return a;
  *product = true;
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Set_t result = Set_MakeEmpty();
  for (Set_Iterator_t i = Set_GetFirstIter(a); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr left = static_cast<node_ptr>(Set_GetMember(a, i));
    for (Set_Iterator_t j = Set_GetFirstIter(b); !Set_IsEndIter(j); j = Set_GetNextIter(j)) {
      result = Set_AddMember(
          result, TeskNode_merge_cons(nmgr, left, static_cast<node_ptr>(Set_GetMember(b, j))));
    }
  }
  return result;
}

node_ptr TeskParamUtil_get_unique_assignment(TeskInstantiator_ptr inst,
                                             const TeskComponent_ptr component,
                                             node_ptr assignment) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Set_t params = TeskArchParamHandler_get_component_arch_parameters(inst, component);
  node_ptr normalized = tesk_normalize(env, assignment);
  if (Set_IsEmpty(params) || normalized == nullptr) return nullptr;
  node_ptr result = nullptr;
  for (Set_Iterator_t it = Set_GetFirstIter(params); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr param = Set_GetMember(params, it);
    for (node_ptr l = normalized; l != nullptr; l = cdr(l)) {
      node_ptr element = car(l);
      node_ptr name = car(element);
      if (node_get_type(name) == DOT && car(name) == nullptr) {
        name = cdr(name);
        element = NodeMgr_find_node(nmgr, node_get_type(element), name, cdr(element));
      }
      if (name != param) continue;
      result = NodeMgr_find_node(nmgr, CONS, element, result);
      break;
    }
  }
  return result;
}

node_ptr TeskParamUtil_assignment_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr assignment) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr conj = ExprMgr_true(exprs);
  for (node_ptr a = assignment; a != nullptr; a = cdr(a)) {
    node_ptr parameter =
        tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, car(car(a))));
    conj = ExprMgr_and(exprs, conj, ExprMgr_equal(exprs, parameter, cdr(car(a)), st));
  }
  return conj;
}

node_ptr TeskParamUtil_value_under_assignment(const TeskComponent_ptr component, node_ptr expr,
                                              node_ptr assignment) {
  KorvuEnv_ptr env = node_env_of(component);
  auto plain = [&](node_ptr name) {
    return tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
  };
  node_ptr e = TeskComponent_replace_define_in_expr(component, tesk_normalize(env, expr));
  Set_t symbols = Set_MakeEmpty();
  TeskNode_get_symbols_in_expr(e, &symbols);
  for (node_ptr symbol : tesk_set_members(symbols)) {
    for (node_ptr l = assignment; l != nullptr; l = cdr(l)) {
      if (plain(car(car(l))) != plain(symbol)) continue;
      e = TeskNode_substitute(node_env_node_mgr(env), e, symbol, cdr(car(l)));
      break;
    }
  }
  Set_ReleaseSet(symbols);
  return ExprMgr_simplify(wff_env_expr_mgr(env), compile_env_symb_table(env), e);
}

namespace {

// (x mod k) = 0 or != 0, k a positive constant.
bool is_divisibility(node_ptr e) {
  if (node_get_type(e) != EQUAL && node_get_type(e) != NOTEQUAL) return false;
  node_ptr mod = car(e), zero = cdr(e);
  if (node_get_type(mod) != MOD) std::swap(mod, zero);
  return node_get_type(mod) == MOD && node_get_type(zero) == NUMBER && node_get_int(zero) == 0 &&
         node_get_type(cdr(mod)) == NUMBER && node_get_int(cdr(mod)) > 0;
}

}  // namespace

node_ptr TeskParamUtil_find_integer_mod(KorvuEnv_ptr env, TypeChecker_ptr checker, node_ptr expr) {
  static const int mod[] = {MOD};
  static const int tests[] = {EQUAL, NOTEQUAL};
  if (expr == nullptr) return nullptr;
  // Each divisibility test stands for its dividend in the search, so that
  // a remainder inside the dividend is still found.
  std::vector<node_ptr> olds, repls;
  Set_t comparisons = TeskNode_get_nodes_by_types(expr, 2, tests);
  for (node_ptr e : tesk_set_members(comparisons)) {
    if (!is_divisibility(e)) continue;
    olds.push_back(e);
    repls.push_back(car(node_get_type(car(e)) == MOD ? car(e) : cdr(e)));
  }
  Set_ReleaseSet(comparisons);
  node_ptr searched = olds.empty()
                          ? expr
                          : TeskNode_substitute_in_order(node_env_node_mgr(env), expr, olds.data(),
                                                         repls.data(), olds.size());
  node_ptr found = nullptr;
  Set_t remainders = TeskNode_get_nodes_by_types(searched, 1, mod);
  for (node_ptr e : tesk_set_members(remainders)) {
    if (SymbType_is_word(TypeChecker_get_expression_type(checker, car(e), nullptr))) continue;
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(e, &symbols);
    if (!Set_IsEmpty(symbols)) found = e;
    Set_ReleaseSet(symbols);
    if (found != nullptr) break;
  }
  Set_ReleaseSet(remainders);
  return found;
}

bool TeskParamUtil_is_real_size(node_ptr size) {
  if (!TeskNode_contains_real_constant(size)) return false;
  Set_t symbols = Set_MakeEmpty();
  TeskNode_get_symbols_in_expr(size, &symbols);
  const bool named = !Set_IsEmpty(symbols);
  Set_ReleaseSet(symbols);
  return !named;
}

void TeskParamUtil_refuse_large_array(KorvuEnv_ptr env, const char* kind, node_ptr array,
                                      node_ptr size, int line) {
  if (size == nullptr || node_get_type(size) != NUMBER) return;
  if (node_get_int(size) <= COMPILE_MAX_RANGE_VALUES) return;
  Tesk_warning_or_error_message(
      env, 0,
      "Error at line %d: %s array '%N' too large: %d elements\nMaximum allowed is %d elements\n",
      line, kind, array, node_get_int(size), COMPILE_MAX_RANGE_VALUES);
}

node_ptr TeskParamUtil_create_parameter(SymbTable_ptr st, NodeList_ptr* list) {
  node_ptr name = SymbTable_get_fresh_symbol_name(st, "__param_");
  if (*list == nullptr) *list = NodeList_create();
  NodeList_append(*list, name);
  return name;
}

namespace {

SymbLayer_ptr model_layer(SymbTable_ptr st, const char* name) {
  SymbLayer_ptr layer = SymbTable_create_layer(st, name, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, name, MODEL_LAYERS_CLASS);
  return layer;
}

void declare_fresh_copy(KorvuEnv_ptr env, SymbTable_ptr copy, SymbLayer_ptr layer, node_ptr var,
                        node_ptr fresh) {
  SymbType_ptr type = SymbType_copy(SymbTable_get_var_type(copy, var));
  if (SymbType_is_enum(type)) {
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
      node_ptr value = car(l);
      value = node_get_type(value) == DOT ? TeskSymbTable_resolve_symbol(copy, value, nullptr)
                                          : NodeMgr_find_atom(nmgr, value);
      if (SymbLayer_can_declare_constant(layer, value)) SymbLayer_declare_constant(layer, value);
    }
  }
  if (SymbTable_is_symbol_state_var(copy, var)) {
    SymbLayer_declare_state_var(layer, fresh, type);
  } else if (SymbTable_is_symbol_frozen_var(copy, var)) {
    SymbLayer_declare_frozen_var(layer, fresh, type);
  } else {
    SymbLayer_declare_input_var(layer, fresh, type);
  }
}

}  // namespace

// A variable missing from a map has no fresh copy to declare: it is skipped.
SymbTable_ptr TeskParamUtil_declare_params_and_fresh_vars(KorvuEnv_ptr env, SymbTable_ptr st,
                                                          NodeList_ptr selectors, Olist_ptr maps) {
  SymbTable_ptr copy = SymbTable_copy(st, nullptr);
  if (maps != nullptr) {
    SymbLayer_ptr fresh_layer = model_layer(copy, "_fresh_vars_layer_");
    NodeList_ptr layers = SymbTable_get_layers(st);
    NODE_LIST_FOREACH(layers, l) {
      SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(layers, l));
      SymbLayerIter iter;
      for (SymbLayer_gen_iter(layer, &iter, STT_ALL); !SymbLayer_iter_is_end(layer, &iter);
           SymbLayer_iter_next(layer, &iter)) {
        // The maps are keyed by names without empty contexts; the table
        // answers for the name as declared.
        node_ptr declared = SymbLayer_iter_get_symbol(layer, &iter);
        if (!SymbTable_is_symbol_var(copy, declared)) continue;
        node_ptr key = TeskNode_remove_nil_context_from_expr(env, declared);
        OLIST_FOREACH(maps, m) {
          hash_ptr map = static_cast<hash_ptr>(Oiter_element(m));
          node_ptr fresh = map != nullptr ? static_cast<node_ptr>(find_assoc(map, key)) : nullptr;
          if (fresh != nullptr) declare_fresh_copy(env, copy, fresh_layer, declared, fresh);
        }
      }
    }
  }
  SymbLayer_ptr params = model_layer(copy, "_tighten_param_layer_");
  if (selectors != nullptr) {
    NODE_LIST_FOREACH(selectors, it) {
      SymbLayer_declare_frozen_var(params, NodeList_get_elem_at(selectors, it),
                                   SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    }
  }
  return copy;
}

// The layers of the table's default class, else of the model class that the
// selector layers join; null when there are none.
static array_t* encoded_layers(SymbTable_ptr st) {
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  if (layers == nullptr && SymbTable_layer_class_exists(st, MODEL_LAYERS_CLASS)) {
    layers = SymbTable_get_class_layer_names(st, MODEL_LAYERS_CLASS);
  }
  return layers;
}

// The encodings are built over the given table alone; any encodings the
// environment already holds are set aside meanwhile and put back, so that
// the model's own encodings survive the computation.
Set_t TeskParamUtil_generate_minimal_params_set(KorvuEnv_ptr env, node_ptr region,
                                                SymbTable_ptr st) {
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  void* own_st = KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, st);
  void* own_bool = KorvuEnv_remove_value(env, ENV_BOOL_ENCODER);
  void* own_bdd = KorvuEnv_remove_value(env, ENV_BDD_ENCODER);
  Set_t result = Set_MakeEmpty();
  const bool fine = ErrorMgr_protect(errmgr, [&] {
    set_dynamic_reorder(opts);
    Enc_init_bool_encoding(env);
    set_bdd_static_order_heuristics(opts, 0);
    Enc_init_bdd_encoding(env, get_input_order_file(opts));
    BaseEnc_ptr bool_enc = BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
    BddEnc_ptr bdd_enc = enc_env_bdd_encoder(env);
    array_t* layers = encoded_layers(st);
    for (int i = 0; layers != nullptr && i < array_n(layers); ++i) {
      BaseEnc_commit_layer(bool_enc, array_fetch(const char*, layers, i));
      BaseEnc_commit_layer(BASE_ENC(bdd_enc), array_fetch(const char*, layers, i));
    }
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
    bdd_ptr bdd = BddEnc_expr_to_bdd(bdd_enc, region, nullptr);
    array_t* primes = bdd_compute_primes(dd, bdd);
    for (int i = 0; i < array_n(primes); ++i) {
      bdd_ptr prime = array_fetch(bdd_ptr, primes, i);
      add_ptr add = bdd_to_add(dd, prime);
      result = Set_AddMember(result, BddEnc_add_to_expr(bdd_enc, add, nullptr));
      add_free(dd, add);
      bdd_free(dd, prime);
    }
    array_free(primes);
    bdd_free(dd, bdd);
  });
  // Only the layers committed before an error are removed.
  array_t* layers = encoded_layers(st);
  for (const char* key : {ENV_BDD_ENCODER, ENV_BOOL_ENCODER}) {
    if (layers != nullptr && KorvuEnv_has_value(env, key))
      BaseEnc_remove_layers(BASE_ENC(KorvuEnv_get_value(env, key)), layers);
  }
  Enc_quit_encodings(env);
  if (own_bool != nullptr) KorvuEnv_set_value(env, ENV_BOOL_ENCODER, own_bool);
  if (own_bdd != nullptr) KorvuEnv_set_value(env, ENV_BDD_ENCODER, own_bdd);
  KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, own_st);
  SymbTable_destroy(st);
  if (!fine) {
    Set_ReleaseSet(result);
    ErrorMgr_korvu_exit(errmgr, 1);
  }
  return result;
}

namespace {

// The environment's values a region computation replaces: set aside
// before, the computation's own destroyed and the old ones put back after,
// so the caller's model, encodings and machines survive.
constexpr const char* kRegionKeys[] = {ENV_FLAT_HIERARCHY, ENV_SEXP_FSM,   ENV_BOOL_FSM,
                                       ENV_BDD_FSM,        ENV_BE_FSM,     ENV_BOOL_ENCODER,
                                       ENV_BDD_ENCODER,    ENV_BE_ENCODER, ENV_BROX_ENCODER};

struct SetAside {
  KorvuEnv_ptr env;
  void* values[sizeof(kRegionKeys) / sizeof(kRegionKeys[0])];
  void* symb_table;

  SetAside(KorvuEnv_ptr e, SymbTable_ptr st) : env(e) {
    for (size_t i = 0; i < std::size(kRegionKeys); ++i)
      values[i] = KorvuEnv_has_value(env, kRegionKeys[i])
                      ? KorvuEnv_remove_value(env, kRegionKeys[i])
                      : nullptr;
    symb_table = KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, st);
  }
  void restore() {
    for (size_t i = 0; i < std::size(kRegionKeys); ++i)
      if (values[i] != nullptr) KorvuEnv_set_value(env, kRegionKeys[i], values[i]);
    KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, symb_table);
  }
};

template <typename Ptr>
Ptr take(KorvuEnv_ptr env, const char* key) {
  return KorvuEnv_has_value(env, key) ? static_cast<Ptr>(KorvuEnv_remove_value(env, key)) : nullptr;
}

// The scalar machine of the flat hierarchy over the copy, which the SMT
// region engines read from the environment.
void build_region_machines(KorvuEnv_ptr env, FlatHierarchy_ptr fh) {
  KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh, FlatHierarchy_get_vars(fh)));
}

void destroy_region_machines(KorvuEnv_ptr env) {
  if (auto* fsm = take<SexpFsm_ptr>(env, ENV_SEXP_FSM)) SexpFsm_destroy(fsm);
  if (auto* fh = take<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY)) FlatHierarchy_destroy(fh);
}

// The region under which the LTL formula holds on every path, by the SMT
// BMC route with the IC3 completeness check (so that integer and real
// variables take part), monotonic in the negative direction: a
// counterexample stands for every valuation with at least its false
// selectors false, so the formula may only lose validity as selectors are
// dropped.
node_ptr solve_region(KorvuEnv_ptr env, node_ptr flat, NodeList_ptr selectors) {
  Prop_ptr prop = Prop_create_partial(env, flat, Prop_Ltl);
  Prop_set_environment_fsms(env, prop);
  Olist_ptr params = Olist_create();
  NODE_LIST_FOREACH(selectors, s) Olist_append(params, NodeList_get_elem_at(selectors, s));
  PSynthOptions options;
  PSynth_init_options(&options);
  options.engine = PSYNTH_ENGINE_SMT_BMC_IC3;
  options.allow_bmc = true;
  options.rewrite_property = false;
  node_ptr region = nullptr;
  try {
    region =
        PSynth_resolve_universal_region(env, prop, params, PARAM_MONOTONICITY_NEGATIVE, &options);
  } catch (...) {
    Olist_destroy(params);
    throw;
  }
  Olist_destroy(params);
  if (region == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: the parameter region could not be computed\n");
  }
  return Wff2Nnf(env, region);
}

}  // namespace

namespace {

// Logs the formula before and after flattening at verbose level 3.
node_ptr logged_flattening(KorvuEnv_ptr env, const char* caller, node_ptr formula,
                           const std::function<node_ptr()>& flatten) {
  Logger_ptr logger = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  const bool verbose = opt_verbose_level_ge(node_env_options(env), 3);
  if (verbose) {
    Logger_log(logger, "%s: ", caller);
    Logger_nlog(logger, printer, "Before flattening:\n%N\n", formula);
  }
  node_ptr flat = flatten();
  if (verbose) {
    Logger_log(logger, "%s: ", caller);
    Logger_nlog(logger, printer, "After flattening:\n%N\n", flat);
  }
  return flat;
}

// The region of a formula in a copy of st, the environment's own table,
// machines, encodings and the options the computation changes put back on
// every way out. model, given the copy, stores the flat hierarchy of the
// model as the environment's and returns the flattened formula.
node_ptr region_in_copy(KorvuEnv_ptr env, SymbTable_ptr st, NodeList_ptr selectors,
                        const std::function<node_ptr(SymbTable_ptr)>& model) {
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  const bool reorder = opt_dynamic_reorder(opts);
  const int heuristics = get_bdd_static_order_heuristics(opts);
  SymbTable_ptr copy = SymbTable_copy(st, nullptr);
  SetAside aside(env, copy);
  // The engines hash their tableau modules in the flattener's tables, which
  // are started again from the parsed model afterwards.
  const bool flattener = CompileFlatten_is_flattener_initialized(env);
  CompileFlatten_init_flattener(env);
  node_ptr region = nullptr;
  const bool fine = ErrorMgr_protect(errmgr, [&] {
    set_dynamic_reorder(opts);
    node_ptr flat = model(copy);
    // The obligations may compare ports of types the specification's own
    // check lets through (an enumerated port connected to a real constant):
    // that is the user's type error, which the encoders would only report
    // as an internal one.
    if (!TypeChecker_check_property_expr(SymbTable_get_type_checker(copy), TC_PROP_LTL, flat)) {
      ErrorMgr_error_type_system_violation(errmgr);
    }
    Enc_init_bool_encoding(env);
    set_bdd_static_order_heuristics(opts, 0);
    Enc_init_bdd_encoding(env, get_input_order_file(opts));
    Enc_init_be_encoding(env);
    array_t* layers = encoded_layers(copy);
    for (int i = 0; layers != nullptr && i < array_n(layers); ++i) {
      for (const char* key : {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BE_ENCODER})
        BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, key)),
                             array_fetch(const char*, layers, i));
    }
    Brox_init_brox_encoding(env);
    build_region_machines(env, compile_env_flat_hierarchy(env));
    region = solve_region(env, flat, selectors);
  });
  destroy_region_machines(env);
  Brox_quit_encodings(env);
  Enc_quit_encodings(env);
  CompileFlatten_quit_flattener(env);
  if (flattener) CompileFlatten_init_flattener(env);
  aside.restore();
  SymbTable_destroy(copy);
  if (!reorder) unset_dynamic_reorder(opts);
  set_bdd_static_order_heuristics(opts, heuristics);
  if (!fine) ErrorMgr_korvu_exit(errmgr, 1);
  StreamMgr_flush_streams(node_env_streams(env));
  return region;
}

}  // namespace

// The formula is over the table's variables with no model around them:
// every variable is free.
node_ptr TeskParamUtil_compute_param_region(KorvuEnv_ptr env, TeskSpec_ptr spec, node_ptr formula,
                                            NodeList_ptr selectors, SymbTable_ptr st) {
  (void)spec;
  return region_in_copy(env, st, selectors, [&](SymbTable_ptr copy) {
    KorvuEnv_set_value(env, ENV_FLAT_HIERARCHY, ts_create_flat_hierarchy_with_language(env, copy));
    return logged_flattening(env, "TeskParamUtil_compute_param_region", formula,
                             [&] { return Compile_FlattenSexp(copy, formula, nullptr); });
  });
}

// The hierarchy's variables are declared under their full names in a table
// of their own beside the selectors: the component's table would declare
// the system's ports a second time.
node_ptr TeskParamUtil_TeskParamUtil_compute_param_region_imp(KorvuEnv_ptr env, TeskSpec_ptr spec,
                                                              HrcNode_ptr hierarchy,
                                                              node_ptr formula,
                                                              NodeList_ptr selectors,
                                                              node_ptr context) {
  (void)spec;
  SymbTable_ptr empty = TeskSymbTable_create(env);
  SymbTable_ptr st = TeskParamUtil_declare_params_and_fresh_vars(env, empty, selectors, nullptr);
  TeskSymbTable_destroy(empty);
  SymbTable_ptr own = HrcNode_get_symbol_table(hierarchy);
  node_ptr region = nullptr;
  try {
    region = region_in_copy(env, st, selectors, [&](SymbTable_ptr copy) {
      HrcNode_set_symbol_table(hierarchy, copy);
      KorvuEnv_set_value(env, ENV_FLAT_HIERARCHY,
                         HrcToFlatHierarchy(env, hierarchy, copy, nullptr));
      Set_t exempt = Set_MakeEmpty();
      NODE_LIST_FOREACH(selectors, it) {
        exempt = Set_AddMember(exempt, NodeList_get_elem_at(selectors, it));
      }
      node_ptr placed = TeskNode_contextualize_expr(
          env, formula, TeskNode_remove_nil_context_from_expr(env, context), exempt);
      Set_ReleaseSet(exempt);
      return logged_flattening(env, "TeskParamUtil_TeskParamUtil_compute_param_region_imp", formula,
                               [&] { return Compile_FlattenSexp(copy, placed, nullptr); });
    });
  } catch (...) {
    HrcNode_set_symbol_table(hierarchy, own);
    SymbTable_destroy(st);
    throw;
  }
  HrcNode_set_symbol_table(hierarchy, own);
  SymbTable_destroy(st);
  return region;
}

void TeskParamUtil_min_params_formula_to_list(KorvuEnv_ptr env, node_ptr min_params,
                                              NodeList_ptr* list) {
  if (min_params == nullptr) return;
  if (*list == nullptr) *list = NodeList_create();
  if (Node_is_symbol(min_params)) {
    NodeList_append(*list, min_params);
    return;
  }
  if (car(min_params) != nullptr)
    TeskParamUtil_min_params_formula_to_list(env, car(min_params), list);
  if (cdr(min_params) != nullptr)
    TeskParamUtil_min_params_formula_to_list(env, cdr(min_params), list);
}

namespace {

struct Selectors {
  KorvuEnv_ptr env;
  NodeList_ptr chosen;
  NodeList_ptr all;
  SymbTable_ptr st;
  // Whether a dropped part reads TRUE in its place (the formula's value under
  // the selectors) rather than being cut out of the printed formula.
  bool as_true;

  static bool in(KorvuEnv_ptr env, NodeList_ptr list, node_ptr name) {
    if (list == nullptr || name == nullptr) return false;
    NODE_LIST_FOREACH(list, it) {
      if (sym_names_are_equal(env, NodeList_get_elem_at(list, it), name)) return true;
    }
    return false;
  }
  bool chosen_has(node_ptr s) const { return in(env, chosen, s); }
  bool all_has(node_ptr s) const { return in(env, all, s); }

  node_ptr rebuild(node_ptr n, node_ptr left, node_ptr right) const {
    if (left == car(n) && right == cdr(n)) return n;
    return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(n), left, right);
  }

  // Guard forms s -> f, (s1 & s2) -> f and !s -> f; null for any other.
  // *keep tells whether f stays (the guard holds under the chosen set).
  bool guarded(node_ptr guard, bool* keep) const {
    if (Node_is_symbol(guard)) {
      if (!SymbTable_is_symbol_var(st, guard) || !all_has(guard)) return false;
      *keep = chosen_has(guard);
      return true;
    }
    if (node_get_type(guard) == AND && all_has(car(guard)) && all_has(cdr(guard))) {
      *keep = chosen_has(car(guard)) && chosen_has(cdr(guard));
      return true;
    }
    if (node_get_type(guard) == NOT && all_has(car(guard))) {
      *keep = !chosen_has(car(guard));
      return true;
    }
    return false;
  }

  node_ptr remove(node_ptr n) const {
    if (n == nullptr || node_is_leaf(n) || Node_is_symbol(n)) return n;
    switch (node_get_type(n)) {
      case CASE:
      case IFTHENELSE:
      case UMINUS:
      case NEXT:
      case COUNT:
      case X:
      case Y:
      case H:
      case O:
        return n;
      case IMPLIES: {
        bool keep = false;
        if (car(n) != nullptr && guarded(car(n), &keep)) return keep ? remove(cdr(n)) : nullptr;
        return as_true ? unless_right_dropped(n) : both(n);
      }
      case S:
      case U: {
        if (!as_true) return both(n);
        // TRUE U b is F b, TRUE S b is O b.
        node_ptr right = remove(cdr(n));
        if (right == nullptr || remove(car(n)) != nullptr) return unless_right_dropped(n);
        return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(n) == U ? F : O, right,
                                 nullptr);
      }
      case OR:
        if (as_true) return both(n);
        return either(n);
      case V:
        if (as_true) return unless_right_dropped(n);
        return either(n);
      case NOT: {
        node_ptr a = remove(car(n));
        if (a == nullptr && as_true) return ExprMgr_false(wff_env_expr_mgr(env));
        return a == nullptr ? nullptr : rebuild(n, a, cdr(n));
      }
      case G:
      case F: {
        node_ptr a = remove(car(n));
        return a == nullptr ? nullptr : rebuild(n, a, cdr(n));
      }
      default:
        return either(n);
    }
  }

  // What stays of both operands, or the one that stays.
  node_ptr either(node_ptr n) const {
    node_ptr left = remove(car(n));
    // A node of one operand keeps its operator, and the last cell of a list
    // (the arguments of a function call) stays a cell: returning the operand
    // alone dropped the operator, and the call's last argument.
    if (cdr(n) == nullptr) return left == nullptr ? nullptr : rebuild(n, left, nullptr);
    node_ptr right = remove(cdr(n));
    if (left != nullptr && right != nullptr) return rebuild(n, left, right);
    return left != nullptr ? left : right;
  }

  // a -> TRUE and a V TRUE are TRUE; TRUE -> b and TRUE V b are b.
  node_ptr unless_right_dropped(node_ptr n) const {
    node_ptr right = remove(cdr(n));
    if (right == nullptr) return nullptr;
    node_ptr left = remove(car(n));
    return left == nullptr ? right : rebuild(n, left, right);
  }

  node_ptr both(node_ptr n) const {
    node_ptr left = remove(car(n));
    node_ptr right = remove(cdr(n));
    if (left == nullptr || right == nullptr) return nullptr;
    return rebuild(n, left, right);
  }
};

}  // namespace

node_ptr TeskParamUtil_remove_parameters(KorvuEnv_ptr env, node_ptr formula, NodeList_ptr chosen,
                                         NodeList_ptr all, SymbTable_ptr st) {
  const Selectors selectors{env, chosen, all, st, false};
  return selectors.remove(formula);
}

node_ptr TeskParamUtil_instantiate_parameters(KorvuEnv_ptr env, node_ptr formula,
                                              NodeList_ptr chosen, NodeList_ptr all,
                                              SymbTable_ptr st) {
  const Selectors selectors{env, chosen, all, st, true};
  return selectors.remove(formula);
}
