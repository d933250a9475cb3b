/*
 * Rebuilds nodes, types, symbols, BDDs and traces of one environment inside another. Each
 * environment has its own node, string and word managers, so a pointer from one has no meaning in
 * the other and values are created anew through the target's managers. E2E_port_node is the base
 * of the rest: types port their enumeration values with it, declarations their names and bodies,
 * and traces their symbols and values. Declaring a symbol that the target already has does
 * nothing, so the declaring functions can be run over overlapping layers.
 */
#include "tabri/core/abstraction/utils/e2e.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// The layer of the predicates lives in one environment only.
const char* const kPredicatesLayer = "____PI___LAYER___";

// The word goes across as text in base 16, which carries its width and sign along with its value.
// The node keeps its signed or unsigned kind.
node_ptr port_word(KorvuEnv_ptr to, node_ptr node) {
  const bool is_signed = node_get_type(node) == NUMBER_SIGNED_WORD;
  const char* text = WordNumber_to_based_string(WORD_NUMBER(car(node)), 16, is_signed);
  auto* words = utils_env_word_number_mgr(to);
  WordNumber_ptr number = WordNumberMgr_parsed_string_to_word_number(words, text, nullptr);
  // The text was just printed from a valid word, so a parse failure can only be an internal error.
  if (number == nullptr) UTIL_REACHED_INVALID_CODE();
  return NodeMgr_find_node(node_env_node_mgr(to), node_get_type(node), NODE_PTR(number), nullptr);
}

SymbType_ptr port_type_or_null(KorvuEnv_ptr from, KorvuEnv_ptr to, SymbType_ptr type) {
  return type == nullptr ? nullptr : E2E_port_type(from, to, type);
}

KorvuEnv_ptr env_of_table(SymbTable_ptr table) {
  return node_env_of(table);
}

// The list stores layers as node pointers; the cast restores their type, and the vector lets
// callers loop over them plainly.
std::vector<SymbLayer_ptr> layers_of(SymbTable_ptr table) {
  std::vector<SymbLayer_ptr> layers;
  NodeList_ptr list = SymbTable_get_layers(table);
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    layers.push_back(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(list, it)));
  }
  return layers;
}

}  // namespace

namespace {

// Ports a node that has no node children; false for any other kind.
bool port_leaf(KorvuEnv_ptr to, node_ptr n, node_ptr* out) {
  NodeMgr_ptr nodes = node_env_node_mgr(to);
  const int kind = node_get_type(n);
  switch (kind) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case PLUS_INFINITY:
      *out = NodeMgr_find_atom(nodes, n);
      return true;
    case ATOM:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP: {
      // The left child here is an interned string and not a node. The text is interned again in
      // the target's string manager, so that equal names there share one pointer and the node
      // lookup finds them.
      const char* text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
      *out = NodeMgr_find_node(
          nodes, kind, NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(to), text)), nullptr);
      return true;
    }
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      *out = port_word(to, n);
      return true;
    default:
      return false;
  }
}

}  // namespace

node_ptr E2E_port_node([[maybe_unused]] KorvuEnv_ptr from, KorvuEnv_ptr to, node_ptr node) {
  if (node == nullptr) return nullptr;
  // Most symbols are leaves (every value of an enumeration is a constant
  // of its own): they need no walk.
  node_ptr leaf = nullptr;
  if (port_leaf(to, node, &leaf)) return leaf;
  NodeMgr_ptr nodes = node_env_node_mgr(to);
  // Expressions are shared graphs, often deep (long conjunctions of
  // abstract cubes): each node is ported once, without recursion.
  std::unordered_map<node_ptr, node_ptr> ported;
  // A null child stays null. For others the lookup throws if the child was not ported yet, which
  // the order of the stack rules out.
  auto result_of = [&](node_ptr n) { return n == nullptr ? nullptr : ported.at(n); };
  // Each entry is a node and a flag telling whether its children have been pushed. A node is seen
  // twice: first to push its children, then, once they are done, to build its copy.
  std::vector<std::pair<node_ptr, bool>> stack{{node, false}};
  while (!stack.empty()) {
    // The pair is copied out of the stack. That matters because the pushes below may move the
    // stack's storage, and n is used after the first of them.
    auto [n, children_done] = stack.back();
    // In AND(x, x) the node x is pushed twice; the second entry finds it in the map and is
    // dropped.
    if (n == nullptr || ported.count(n) > 0) {
      stack.pop_back();
      continue;
    }
    if (port_leaf(to, n, &leaf)) {
      ported[n] = leaf;
      stack.pop_back();
      continue;
    }
    const int kind = node_get_type(n);
    if (!children_done) {
      // The flag is set before the children go on top, while this entry is still the last one.
      stack.back().second = true;
      stack.emplace_back(car(n), false);
      // A bit's right child is its index, not a node.
      if (kind != BIT) stack.emplace_back(cdr(n), false);
      continue;
    }
    stack.pop_back();
    // Both children are in the map by now. A bit's index was never pushed, so it is passed on
    // unchanged and must not be looked up.
    ported[n] =
        NodeMgr_find_node(nodes, kind, result_of(car(n)), kind == BIT ? cdr(n) : result_of(cdr(n)));
  }
  return ported.at(node);
}

// Gives a new set and leaves the source as it is. Adding returns the set to go on with, so the
// result is reassigned at each step.
Set_t E2E_port_node_set(KorvuEnv_ptr from, KorvuEnv_ptr to, Set_t set) {
  Set_t result = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    result = Set_AddMember(result, E2E_port_node(from, to, Set_GetMember(set, it)));
  }
  return result;
}

// Returns a type made for the target environment. Compound types recurse through their element
// types, and function types through E2E_port_nfunction, which calls back here for arguments and
// result. The type must not be null; port_type_or_null covers that case.
SymbType_ptr E2E_port_type(KorvuEnv_ptr from, KorvuEnv_ptr to, SymbType_ptr type) {
  const SymbTypeTag tag = SymbType_get_tag(type);
  ExprMgr_ptr exprs = wff_env_expr_mgr(to);
  switch (tag) {
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
      return SymbType_create(to, tag, nullptr);
    case SYMB_TYPE_ENUM: {
      // A memory-shared enumeration is ported with its values too: the
      // values are what the type says.
      auto* normalizer = node_env_normalizer(from);
      // The values are normalised in the source environment before porting, so the walk starts
      // from nodes that the source's manager shares.
      node_ptr values =
          MasterNormalizer_normalize_node(normalizer, SymbType_get_enum_type_values(type));
      return SymbType_create(to, SYMB_TYPE_ENUM, E2E_port_node(from, to, values));
    }
    case SYMB_TYPE_NFUNCTION:
      return SymbType_create_nfunction(
          to, E2E_port_nfunction(from, to, SymbType_get_nfunction_type(type)));
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
      // The width is a plain integer and is wrapped in a number node of the target.
      return SymbType_create(to, tag, ExprMgr_number(exprs, SymbType_get_word_width(type)));
    case SYMB_TYPE_WORDARRAY:
      // The body is a pair of address width and element type, the latter stored as a node pointer.
      // It is no expression, so E2E_port_node must not be applied to such a pair.
      return SymbType_create(
          to, tag,
          NodeMgr_new_node(
              node_env_node_mgr(to), CONS,
              ExprMgr_number(exprs, SymbType_get_wordarray_awidth(type)),
              NODE_PTR(E2E_port_type(from, to, SymbType_get_wordarray_subtype(type)))));
    case SYMB_TYPE_ARRAY:
      // The bounds are plain integers, and negative ones need no special care: an array -1..2
      // keeps both limits.
      return SymbType_create_array(E2E_port_type(from, to, SymbType_get_array_subtype(type)),
                                   SymbType_get_array_lower_bound(type),
                                   SymbType_get_array_upper_bound(type));
    case SYMB_TYPE_INTARRAY:
      // An integer-indexed array has no address width, so its pair holds the element type on the
      // left and nothing on the right.
      return SymbType_create(
          to, tag,
          NodeMgr_new_node(node_env_node_mgr(to), CONS,
                           NODE_PTR(E2E_port_type(from, to, SymbType_get_intarray_subtype(type))),
                           nullptr));
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return nullptr;
}

// Argument order is kept, as the signature is positional. A function without arguments gives an
// empty vector and a count of 0.
NFunction_ptr E2E_port_nfunction(KorvuEnv_ptr from, KorvuEnv_ptr to, NFunction_ptr fun) {
  NodeList_ptr args = NFunction_get_args(fun);
  std::vector<SymbType_ptr> ported;
  for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    ported.push_back(E2E_port_type(from, to, SYMB_TYPE(NodeList_get_elem_at(args, it))));
  }
  SymbType_ptr result = E2E_port_type(from, to, NFunction_get_return_type(fun));
  // The signature keeps copies of the types it is given.
  NFunction_ptr ported_fun =
      NFunction_create_uninterpreted(static_cast<int>(ported.size()), ported.data(), result);
  // The types made above therefore remain this function's own and are destroyed here.
  for (SymbType_ptr t : ported) SymbType_destroy(t);
  SymbType_destroy(result);
  return ported_fun;
}

// Node pointers of a BDD mean nothing to another manager, so the BDD is turned into an expression,
// ported and encoded again. The variables it mentions must already be encoded in the target. The
// variable orders of the two environments may differ.
bdd_ptr E2E_port_bdd(KorvuEnv_ptr from, KorvuEnv_ptr to, bdd_ptr bdd) {
  auto* from_enc = enc_env_bdd_encoder(from);
  auto* to_enc = enc_env_bdd_encoder(to);
  node_ptr expr = E2E_port_node(from, to, BddEnc_bdd_to_expr(from_enc, bdd));
  return BddEnc_expr_to_bdd(to_enc, expr, nullptr);
}

void E2E_declare_from_symbol(SymbTable_ptr from, node_ptr symbol, SymbTable_ptr to,
                             SymbLayer_ptr layer) {
  KorvuEnv_ptr src = env_of_table(from);
  KorvuEnv_ptr dst = env_of_table(to);
  // A missing context is null and is ported as null, so the declarations below can pass it through
  // without a test.
  auto port = [&](node_ptr n) { return E2E_port_node(src, dst, n); };
  node_ptr name = port(symbol);
  // The first declaration wins, whatever its kind or layer. This is what lets a constant shared by
  // several layers be met more than once.
  if (SymbTable_is_symbol_declared(to, name)) return;
  if (SymbTable_is_var_non_continuous(from, symbol)) SymbTable_mark_var_as_non_continuous(to, name);

  // The kind decides which declaration is made, and bodies, contexts and types are ported along.
  // Types are handed to the layer and not destroyed here, unlike in E2E_port_nfunction.
  if (SymbTable_is_symbol_define(from, symbol)) {
    SymbLayer_declare_define(layer, name, port(SymbTable_get_define_context(from, symbol)),
                             port(SymbTable_get_define_body(from, symbol)));
  } else if (SymbTable_is_symbol_constant(from, symbol)) {
    SymbLayer_declare_constant(layer, name);
  } else if (SymbTable_is_symbol_frozen_var(from, symbol)) {
    SymbLayer_declare_frozen_var(layer, name,
                                 E2E_port_type(src, dst, SymbTable_get_var_type(from, symbol)));
  } else if (SymbTable_is_symbol_state_var(from, symbol)) {
    SymbLayer_declare_state_var(layer, name,
                                E2E_port_type(src, dst, SymbTable_get_var_type(from, symbol)));
  } else if (SymbTable_is_symbol_input_var(from, symbol)) {
    SymbLayer_declare_input_var(layer, name,
                                E2E_port_type(src, dst, SymbTable_get_var_type(from, symbol)));
  } else if (SymbTable_is_symbol_function(from, symbol)) {
    SymbLayer_declare_function(
        layer, name, port(SymbTable_get_function_context(from, symbol)),
        port_type_or_null(src, dst, SymbTable_get_function_type(from, symbol)));
  } else if (SymbTable_is_symbol_parameter(from, symbol)) {
    SymbLayer_declare_parameter(layer, name,
                                port(SymbTable_get_actual_parameter_context(from, symbol)),
                                port(SymbTable_get_actual_parameter(from, symbol)));
  } else if (SymbTable_is_symbol_array_define(from, symbol)) {
    SymbLayer_declare_array_define(layer, name,
                                   port(SymbTable_get_array_define_context(from, symbol)),
                                   port(SymbTable_get_array_define_body(from, symbol)));
  } else if (SymbTable_is_symbol_variable_array(from, symbol)) {
    SymbLayer_declare_variable_array(
        layer, name, E2E_port_type(src, dst, SymbTable_get_variable_array_type(from, symbol)));
  } else {
    // A symbol of a kind not listed above cannot be copied and is treated as an internal error.
    UTIL_REACHED_INVALID_CODE();
  }
}

void E2E_declare_from_table(SymbTable_ptr from, SymbTable_ptr to, SymbLayer_ptr layer) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(from, &iter, STT_ALL); !SymbTable_iter_is_end(from, &iter);
       SymbTable_iter_next(from, &iter)) {
    E2E_declare_from_symbol(from, SymbTable_iter_get_symbol(from, &iter), to, layer);
  }
}

void E2E_declare_from_layer_filtering(SymbTable_ptr from, SymbLayer_ptr from_layer,
                                      SymbTable_ptr to, SymbLayer_ptr layer, Set_t excluded) {
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(from_layer, &iter, STT_ALL); !SymbLayer_iter_is_end(from_layer, &iter);
       SymbLayer_iter_next(from_layer, &iter)) {
    node_ptr symbol = SymbLayer_iter_get_symbol(from_layer, &iter);
    // The excluded set holds symbols of the source environment, so membership is tested before the
    // symbol is ported.
    if (!Set_IsMember(excluded, symbol)) E2E_declare_from_symbol(from, symbol, to, layer);
  }
}

void E2E_declare_from_layer(SymbTable_ptr from, SymbLayer_ptr from_layer, SymbTable_ptr to,
                            SymbLayer_ptr layer) {
  E2E_declare_from_layer_filtering(from, from_layer, to, layer, nullptr);
}

void E2E_declare_from_layer_class(SymbTable_ptr from, const char* class_name, SymbTable_ptr to,
                                  SymbLayer_ptr layer) {
  array_t* names = SymbTable_get_class_layer_names(from, class_name);
  // A null array means there are no layers to copy. The layers of the class all end up in the one
  // target layer, so their division is not kept.
  for (int i = 0; names != nullptr && i < array_n(names); ++i) {
    const char* name = array_fetch(const char*, names, i);
    E2E_declare_from_layer(from, SymbTable_get_layer(from, name), to, layer);
  }
}

Set_t E2E_copy_table(SymbTable_ptr from, SymbTable_ptr to, Set_t excluded_names,
                     Set_t excluded_symbols, bool always_create) {
  UStringMgr_ptr strings = utils_env_string_mgr(env_of_table(from));
  node_ptr predicates = NODE_PTR(UStringMgr_find_string(strings, kPredicatesLayer));
  // Remembered before the name is added, since afterwards the two cases could not be told apart.
  const bool had_predicates = Set_IsMember(excluded_names, predicates);
  // The name is added to a copy, so the caller's own set is not changed.
  Set_t names = Set_AddMember(Set_Copy(excluded_names), predicates);
  for (SymbLayer_ptr source : layers_of(from)) {
    const char* name = SymbLayer_get_name(source);
    // Membership compares interned string pointers. The excluded names must therefore come from
    // the source environment's string manager, not from the target's.
    if (Set_IsMember(names, NODE_PTR(UStringMgr_find_string(strings, name)))) continue;
    // With always_create a layer is made for each source layer kept; otherwise a target layer of
    // the same name is reused and filled with the symbols it lacks.
    SymbLayer_ptr target = always_create ? nullptr : SymbTable_get_layer(to, name);
    if (target == nullptr) {
      target = SymbTable_create_layer(to, name, SymbLayer_get_insert_policy(source));
      // Only a new layer is put in the source layer's class; a reused one keeps the class it has.
      const char* layer_class = SymbTable_get_class_of_layer(from, name);
      if (layer_class != nullptr) SymbTable_layer_add_to_class(to, name, layer_class);
    }
    E2E_declare_from_layer_filtering(from, source, to, target, excluded_symbols);
  }
  // The extra name is taken out again unless the caller had excluded it too, so the set handed
  // back shows only the caller's own choice.
  if (!had_predicates) names = Set_RemoveMember(names, predicates);
  return names;
}

Trace_ptr E2E_port_trace(KorvuEnv_ptr from, KorvuEnv_ptr to, SymbTable_ptr to_table,
                         Trace_ptr trace) {
  NodeList_ptr symbols = NodeList_create();
  SymbTableIter iter;
  // The new trace speaks the language of the target table, not that of the old trace: symbols
  // found only in the source are dropped.
  for (SymbTable_gen_iter(to_table, &iter, STT_VAR | STT_DEFINE | STT_FUNCTION);
       !SymbTable_iter_is_end(to_table, &iter); SymbTable_iter_next(to_table, &iter)) {
    NodeList_append(symbols, SymbTable_iter_get_symbol(to_table, &iter));
  }
  Trace_ptr result =
      Trace_create(to_table, Trace_get_desc(trace), Trace_get_type(trace), symbols, false);
  NodeList_destroy(symbols);
  Trace_Eval_evaluate_defines(trace);
  // A frozen trace records its loop-backs: without them the lasso would
  // read as another path. A thawed one finds them from its states. Each is
  // set while its step is the last, as a lasso whose time diverges has no
  // loop state equal to its final one.
  const bool frozen = Trace_is_frozen(trace);
  // Must happen before the steps are filled, because the loop-backs are forced on a frozen trace
  // while the walk goes on.
  if (frozen) Trace_freeze(result);

  // Read back from the new trace, as the list used to create it has been destroyed.
  NodeList_ptr language = Trace_get_symbols(result);
  TraceIter target = nullptr;
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    // The two traces advance in step. A first source step goes to the first target step, and a new
    // step is appended whenever the target has run out. If the target starts with one step, a
    // trace of three steps appends two.
    target = target == nullptr ? Trace_first_iter(result) : TraceIter_get_next(target);
    if (TraceIter_is_end(target)) target = Trace_append_step(result);
    for (ListIter_ptr it = NodeList_get_first_iter(language); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr symbol = NodeList_get_elem_at(language, it);
      // Functions are not step values and are handled after the loop; defines are left out of the
      // copying as well.
      if (SymbTable_is_symbol_function(to_table, symbol) ||
          SymbTable_is_symbol_define(to_table, symbol)) {
        continue;
      }
      // The direction is reversed here: the symbol belongs to the target and must be turned into a
      // source node before the old trace can be asked about it. The value then travels the usual
      // way.
      node_ptr source = E2E_port_node(to, from, symbol);
      if (!Trace_symbol_in_language(trace, source)) continue;
      node_ptr value = Trace_step_get_value(trace, step, source);
      // A value the source trace does not give stays unset in the copy and is not replaced by a
      // default.
      if (value != nullptr)
        Trace_step_put_value(result, target, symbol, E2E_port_node(from, to, value));
    }
    // Comes after the values of the step and before the next one is appended.
    if (frozen && Trace_step_is_loopback(trace, step)) Trace_step_force_loopback(result, target);
  }

  // Each rigid value comes as the equality of an application and its value.
  NodeList_ptr rigid = Trace_rigidfunctions_get_values(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(rigid); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr pair = NodeList_get_elem_at(rigid, it);
    // For f(1) = 3 the left side is the application f(1) and the right side its value 3. Entries
    // of another shape are passed over.
    if (node_get_type(pair) != EQUAL) continue;
    node_ptr application = E2E_port_node(from, to, car(pair));
    // The left child of the application is the function's name. A function that the target table
    // does not declare is dropped, like the unknown symbols above.
    if (SymbTable_is_symbol_function(to_table, car(application))) {
      Trace_rigidfunctions_put_value(result, application, E2E_port_node(from, to, cdr(pair)));
    }
  }
  NodeList_destroy(rigid);
  return result;
}
