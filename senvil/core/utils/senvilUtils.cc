/*
 * Collects helpers around the symbol table: configured names, fresh names, layers, types and
 * arrays. The names of the event, time and delta variables live in the options and are read anew
 * on each call, so a setter shows in the next getter; the variable getters then place the name in
 * a context. The searches for fresh names count upwards until the table has no such entry. Array
 * helpers build element nodes one dimension at a time and ask the table whether each is itself an
 * array.
 */
#include "senvil/core/utils/senvilUtils.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/senvilOpt.h"

namespace {

node_ptr option_atom(KorvuEnv_ptr env, const char* option) {
  // The option may have no text, and sym_intern is then given an empty one instead of null, so the
  // getters built on this need no null check of their own.
  const char* text = OptsHandler_get_string_option_value(node_env_options(env), option);
  return sym_intern(env, text != nullptr ? text : "");
}

// Hands back the handler's own verdict, so callers of the setters learn whether the value was
// accepted.
bool set_option(KorvuEnv_ptr env, const char* option, const char* value) {
  return OptsHandler_set_option_value(node_env_options(env), option, value);
}

}  // namespace

node_ptr sen_vil_utils_get_event_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_EVENT_SYMBOL);
}
node_ptr sen_vil_utils_get_time_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_TIME_SYMBOL);
}
node_ptr sen_vil_utils_get_delta_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_DELTA_SYMBOL);
}
node_ptr sen_vil_utils_get_global_time_symbol(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_GLOBAL_TIME);
}
node_ptr sen_vil_utils_get_not_time_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_NOT_TIME_EVENT_VALUE);
}
node_ptr sen_vil_utils_get_time_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_TIME_EVENT_VALUE);
}
node_ptr sen_vil_utils_get_stutter_event_value(KorvuEnv_ptr env) {
  return option_atom(env, SENVIL_STUTTER_EVENT_VALUE);
}

bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_STUTTER_EVENT_VALUE, value);
}
bool sen_vil_utils_set_time_symbol(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_TIME_SYMBOL, value);
}
bool sen_vil_utils_set_delta_symbol(KorvuEnv_ptr env, const char* value) {
  return set_option(env, SENVIL_DELTA_SYMBOL, value);
}

// For a name other than the configured one; sen_vil_utils_get_event_var passes the symbol held in
// the options.
node_ptr sen_vil_utils_get_event_var_from_symbol(KorvuEnv_ptr env, node_ptr context,
                                                 node_ptr name) {
  return CompileFlatten_concat_contexts(env, context, name);
}
node_ptr sen_vil_utils_get_event_var(KorvuEnv_ptr env, node_ptr context) {
  return sen_vil_utils_get_event_var_from_symbol(env, context, sen_vil_utils_get_event_symbol(env));
}
node_ptr sen_vil_utils_get_time_var(KorvuEnv_ptr env, node_ptr context) {
  return CompileFlatten_concat_contexts(env, context, sen_vil_utils_get_time_symbol(env));
}
node_ptr sen_vil_utils_get_delta_var(KorvuEnv_ptr env, node_ptr context) {
  return CompileFlatten_concat_contexts(env, context, sen_vil_utils_get_delta_symbol(env));
}

node_ptr sen_vil_utils_get_event_eq(KorvuEnv_ptr env, node_ptr context, node_ptr name,
                                    node_ptr value) {
  // A plain EQUAL node, neither simplified nor type checked; the value is used as given and is not
  // put into the context.
  return NodeMgr_find_node(node_env_node_mgr(env), EQUAL,
                           sen_vil_utils_get_event_var_from_symbol(env, context, name), value);
}

// ---------------------------------------------------------------------------
// Fresh names and layers

namespace {

KorvuEnv_ptr env_of_table(SymbTable_ptr st) {
  return node_env_of(st);
}

bool held_by_a_layer(NodeList_ptr layers, node_ptr name) {
  if (layers == nullptr) return false;
  // Layers are asked one by one because the list may hold some that the caller has filled apart
  // from the table's own lookup; a null list means that the table alone decides.
  NODE_LIST_FOREACH(layers, it) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    if (SymbLayer_is_symbol_in_layer(layer, name)) return true;
  }
  return false;
}

}  // namespace

// The name is only found, not declared, so a second call before the caller declares it returns the
// same one.
node_ptr sen_vil_utils_get_fresh_symbol_layers(SymbTable_ptr st, NodeList_ptr layers,
                                               node_ptr context, const char* base) {
  KorvuEnv_ptr env = env_of_table(st);
  for (int counter = 0;; ++counter) {
    // The first try is the base itself and the number is added from 1 on: with t and t1 taken,
    // base t gives t2.
    const std::string text = counter == 0 ? base : base + std::to_string(counter);
    node_ptr name = CompileFlatten_concat_contexts(env, context, sym_intern(env, text.c_str()));
    // Tested after the context is joined on, so a name taken in another context does not count as
    // a clash.
    if (!SymbTable_is_symbol_declared(st, name) && !held_by_a_layer(layers, name)) return name;
  }
}

node_ptr sen_vil_utils_get_fresh_symbol(SymbTable_ptr st, node_ptr context, const char* base) {
  return sen_vil_utils_get_fresh_symbol_layers(st, nullptr, context, base);
}

// Unlike a fresh symbol, the layer is created at once, so the next call moves on to another name.
// The suffix is there from the start: base tmp gives tmp_0, then tmp_1.
SymbLayer_ptr sen_vil_utils_get_new_layer(SymbTable_ptr st, const char* base,
                                          SymbLayerInsertPolicy policy) {
  for (int counter = 0;; ++counter) {
    const std::string name = std::string(base) + "_" + std::to_string(counter);
    if (SymbTable_get_layer(st, name.c_str()) == nullptr) {
      return SymbTable_create_layer(st, name.c_str(), policy);
    }
  }
}

SymbLayer_ptr sen_vil_utils_get_or_create_layer(SymbTable_ptr st, const char* name,
                                                SymbLayerInsertPolicy policy,
                                                const char* class_name) {
  SymbLayer_ptr layer = SymbTable_get_layer(st, name);
  // An existing layer is returned as it is; policy and class_name matter only when the layer is
  // created here.
  if (layer != nullptr) return layer;
  layer = SymbTable_create_layer(st, name, policy);
  if (class_name != nullptr) SymbTable_layer_add_to_class(st, name, class_name);
  return layer;
}

void sen_vil_utils_commit_all_st_layers(BaseEnc_ptr enc, SymbTable_ptr st, bool only_missing) {
  NodeList_ptr layers = SymbTable_get_layers(st);
  NODE_LIST_FOREACH(layers, it) {
    const char* name =
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
    // Layers that BoolEnc recognises by name as its own are left out whatever the flag says.
    if (BoolEnc_is_bool_layer(name)) continue;
    // Without only_missing, layers the encoder already holds are committed again, so set the flag
    // when some may be there.
    if (only_missing && BaseEnc_layer_occurs(enc, name)) continue;
    BaseEnc_commit_layer(enc, name);
  }
}

void sen_vil_utils_remove_all_st_layers(BaseEnc_ptr enc, SymbTable_ptr st, bool only_present) {
  NodeList_ptr layers = SymbTable_get_layers(st);
  NODE_LIST_FOREACH(layers, it) {
    const char* name =
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
    // The names come from the table and not from the encoder, so with only_present the layers it
    // does not hold are skipped. Boolean layers are not exempt here, unlike in the commit.
    if (only_present && !BaseEnc_layer_occurs(enc, name)) continue;
    BaseEnc_remove_layer(enc, name);
  }
}

// ---------------------------------------------------------------------------
// Types and symbols

SymbType_ptr sen_vil_utils_create_scalar_type(SymbTable_ptr st, node_ptr literal) {
  KorvuEnv_ptr env = env_of_table(st);
  SymbLayer_ptr model = SymbTable_get_layer(st, "model");
  // The literal holds its list of values in car. Those the table already knows as constants are
  // kept, the rest are declared in the layer named model; that layer may be absent as long as
  // nothing has to be declared.
  for (node_ptr l = car(literal); l != nullptr; l = cdr(l)) {
    node_ptr value = car(l);
    if (SymbTable_is_symbol_constant(st, value)) continue;
    // The error leaves in the middle of the list, so values declared before the failing one stay
    // declared.
    if (model == nullptr || !SymbLayer_can_declare_constant(model, value)) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "Cannot declare constant value!");
    }
    SymbLayer_declare_constant(model, value);
  }
  return SymbType_create(env, SYMB_TYPE_ENUM, car(literal));
}

bool sen_vil_utils_type_check(SymbTable_ptr st, node_ptr expr, node_ptr context, int kind) {
  // Flattening resolves names against the context first; the checker then sees the flat expression
  // wrapped in a node of the wanted specification kind.
  node_ptr flat = Compile_FlattenSexp(st, expr, context);
  node_ptr spec = NodeMgr_find_node(node_env_node_mgr(env_of_table(st)), kind, flat, nullptr);
  return TypeChecker_is_specification_wellformed(SymbTable_get_type_checker(st), spec);
}

void sen_vil_utils_copy_functions(SymbTable_ptr from, SymbLayer_ptr to) {
  SymbTableIter it;
  for (SymbTable_gen_iter(from, &it, STT_FUNCTION); !SymbTable_iter_is_end(from, &it);
       SymbTable_iter_next(from, &it)) {
    node_ptr name = SymbTable_iter_get_symbol(from, &it);
    SymbType_ptr type = NFunction_get_main_type(SymbTable_get_function(from, name));
    // The type is copied so that the target layer gets its own and does not share the one of the
    // source table.
    SymbLayer_declare_function(to, name, SymbTable_get_function_context(from, name),
                               SymbType_copy(type));
  }
}

void sen_vil_utils_add_cont_var_hash(KorvuEnv_ptr env, hash_ptr hash, node_ptr vars) {
  auto* normalizer = node_env_normalizer(env);
  for (node_ptr l = vars; l != nullptr; l = cdr(l)) {
    // The table serves as a set: the 1 only marks presence. Keys are normalised nodes, so a lookup
    // has to normalise its key in the same way.
    insert_assoc(hash, MasterNormalizer_normalize_node(normalizer, car(l)), NODE_FROM_INT(1));
  }
}

bool sen_vil_utils_set_has_vars_of_type(SymbTable_ptr st, Set_t symbols,
                                        bool (*predicate)(SymbType_ptr type)) {
  for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    auto symbol = static_cast<node_ptr>(Set_GetMember(symbols, it));
    // The variable test comes first because a set may also hold symbols that are not variables,
    // for which no variable type is asked. The search stops at the first match, and an empty set
    // gives false.
    if (SymbTable_is_symbol_var(st, symbol) && predicate(SymbTable_get_var_type(st, symbol))) {
      return true;
    }
  }
  return false;
}

namespace {

node_ptr element_at(SymbTable_ptr st, node_ptr array, int index) {
  NodeMgr_ptr nm = node_env_node_mgr(env_of_table(st));
  // An element is an ARRAY node over the array and its index, so elements of nested arrays nest
  // too: m[0][2] is ARRAY(ARRAY(m, 0), 2).
  return NodeMgr_find_node(nm, ARRAY, array,
                           NodeMgr_find_node(nm, NUMBER, NODE_FROM_INT(index), nullptr));
}

// The first scalar element of an array variable; the symbol itself when it
// is none.
node_ptr first_scalar(SymbTable_ptr st, node_ptr symbol) {
  while (SymbTable_is_symbol_variable_array(st, symbol)) {
    SymbType_ptr type = SymbTable_get_variable_array_type(st, symbol);
    // Each pass removes one dimension and starts from the declared lower bound, which need not be
    // 0: for m with bounds 0..1 and then 2..3 the result is m[0][2].
    symbol = element_at(st, symbol, SymbType_get_array_lower_bound(type));
  }
  return symbol;
}

}  // namespace

// An explicit stack of the arrays still to expand keeps the row-major
// order without recursing.
void sen_vil_utils_expand_array(SymbTable_ptr st, node_ptr array, Olist_ptr out) {
  std::vector<node_ptr> pending{array};
  while (!pending.empty()) {
    node_ptr a = pending.back();
    pending.pop_back();
    // A symbol that is no array is appended as it is, so a scalar argument yields just itself.
    if (!SymbTable_is_symbol_variable_array(st, a)) {
      Olist_append(out, a);
      continue;
    }
    SymbType_ptr type = SymbTable_get_variable_array_type(st, a);
    // Counted wide: the lowest index may be the smallest int.
    const long long low = SymbType_get_array_lower_bound(type);
    // Pushed from the highest index down, because the stack returns the last one first: m with
    // bounds 0..1 and 2..3 comes out as m[0][2], m[0][3], m[1][2], m[1][3]. Counting upwards would
    // reverse the order.
    for (long long i = SymbType_get_array_upper_bound(type); i >= low; --i) {
      pending.push_back(element_at(st, a, static_cast<int>(i)));
    }
  }
}

SymbType_ptr sen_vil_utils_get_innermost_type(SymbTable_ptr st, node_ptr symbol) {
  // The elements of an array share one type, so the first scalar element answers for the whole
  // array.
  return SymbTable_get_symbol_type(st, first_scalar(st, symbol));
}

bool sen_vil_utils_var_needs_fc(SymbTable_ptr st, node_ptr symbol) {
  // An array is judged by its first scalar element and any other symbol by itself; what is not a
  // state variable gives false.
  return SymbTable_is_symbol_state_var(st, first_scalar(st, symbol));
}
