#include "tesk/core/TeskSpecFlat.h"

#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hrc/SenvilHrcFlattener.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

FlatHierarchy_ptr TeskSpec_build_flat_hierarchy(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr formula) {
  KorvuEnv_ptr env = node_env_of(spec);
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TeskComponent_get_name(component));
  HrcNode_ptr problem = nullptr;
  SymbTable_ptr st = nullptr;
  HrcFlattener_ptr flattener = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  try {
    problem = Tesk2Hrc_build_refinement_problem_hrc(translator);
    st = TeskSymbTable_create(env);
    flattener = HrcFlattener_create(env, problem, st, nullptr);
    HrcFlattener_flatten_hierarchy(flattener);
    fh = HrcFlattener_get_flat_hierarchy(flattener);
    node_ptr context = Tesk2Hrc_component_context(env, component);
    node_ptr flat = Compile_FlattenSexp(st, formula, context);
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    FlatHierarchy_set_ltlspec(
        fh, NodeMgr_cons(nmgr, NodeMgr_find_node(nmgr, LTLSPEC, flat, nullptr), nullptr));
  } catch (...) {
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    if (flattener != nullptr) HrcFlattener_destroy(flattener);
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (problem != nullptr) HrcNode_destroy_recur(problem);
    Tesk2Hrc_destroy(translator);
    throw;
  }
  HrcFlattener_destroy(flattener);
  HrcNode_destroy_recur(problem);
  Tesk2Hrc_destroy(translator);
  return fh;
}

namespace {

// The pair of the node's list whose name is the given one, or null.
node_ptr find_pair(Oiter it, node_ptr name) {
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    if (car(pair) == name) return pair;
  }
  return nullptr;
}

// The defines of type's layers, at the instance (none for the component
// itself), each as its name there and its body in the component's names:
// prefixed with the instance and with the component's connections
// substituted, as the property has them.
void collect_defines(TeskComponent_ptr component, TeskComponent_ptr type, node_ptr instance,
                     uint32_t layers, std::vector<node_ptr>& names, std::vector<node_ptr>& bodies) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  TeskCompSymbIter_ptr it = TeskCompSymbIter_create(type, layers, TESK_ITER_DEFINES);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr symbol = TeskCompSymbIter_element(it);
    if (!TeskComponent_is_symbol_define(type, symbol)) continue;
    node_ptr name = TeskNode_remove_nil_context_from_expr(env, symbol);
    node_ptr body = TeskComponent_get_define_body(type, symbol);
    if (instance != nullptr) {
      name = NodeMgr_find_node(nmgr, DOT, instance, name);
      body = TeskComponent_prefix_comp_vars(body, type, instance,
                                            TeskComponent_get_symb_table(component));
    } else {
      body = TeskNode_remove_nil_context_from_expr(env, body);
    }
    names.push_back(name);
    bodies.push_back(TeskComponent_apply_connection(component, body));
  }
  TeskCompSymbIter_destroy(it);
}

// The formula with every define replaced by its body, through the defines
// and connections the bodies name. The HRELTL reader takes only simple
// expressions in a DEFINE (no Boolean connective, no event clock), and a
// subcomponent's body must be read at its instance, so the written model
// holds no defines and the property says all.
node_ptr expand_defines(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula,
                        bool with_subcomponents) {
  KorvuEnv_ptr env = node_env_of(spec);
  std::vector<node_ptr> names, bodies;
  // The property reads the component's refinement defines (of its
  // connections and constraints) too, and only the interfaces of its
  // subcomponents.
  collect_defines(component, component, nullptr,
                  TESK_ITER_LAYER_INTERFACE | TESK_ITER_LAYER_REFINEMENT, names, bodies);
  if (with_subcomponents) {
    OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
      node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
      collect_defines(component, TeskSpec_get_subcomponent(spec, component, car(sub)),
                      TeskNode_remove_nil_context_from_expr(env, car(sub)),
                      TESK_ITER_LAYER_INTERFACE, names, bodies);
    }
  }
  if (names.empty()) return formula;
  TeskNodeSubstitution* plan = TeskNode_substitution_create(node_env_node_mgr(env), names.data(),
                                                            bodies.data(), names.size());
  // Defines are not circular, so each round reaches one level deeper and
  // as many rounds as there are defines reach the end.
  for (size_t round = 0; round <= names.size(); ++round) {
    node_ptr expanded = TeskNode_substitution_apply(plan, formula);
    if (expanded == formula) break;
    formula = expanded;
  }
  TeskNode_substitution_destroy(plan);
  return formula;
}

// The formula with each exclusive or between truth values written as the
// negated equivalence, which the HRELTL reader takes; below a comparison
// an exclusive or may be one of words and is kept.
node_ptr xor_as_iff(NodeMgr_ptr nmgr, node_ptr expr) {
  if (expr == nullptr || node_is_leaf(expr)) return expr;
  switch (node_get_type(expr)) {
    case ATOM:
    case DOT:
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
      return expr;
    default:
      break;
  }
  node_ptr left = xor_as_iff(nmgr, car(expr));
  node_ptr right = xor_as_iff(nmgr, cdr(expr));
  switch (node_get_type(expr)) {
    case XOR:
      return NodeMgr_find_node(nmgr, NOT, NodeMgr_find_node(nmgr, IFF, left, right), nullptr);
    case XNOR:
      return NodeMgr_find_node(nmgr, IFF, left, right);
    default:
      if (left == car(expr) && right == cdr(expr)) return expr;
      return NodeMgr_find_node(nmgr, node_get_type(expr), left, right);
  }
}

}  // namespace

SymbTable_ptr tesk_hybrid_problem_names(KorvuEnv_ptr env, HrcNode_ptr problem, node_ptr* context) {
  SymbTable_ptr st = TeskSymbTable_create(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT_ZERO);
  SenvilHrcFlattener_ptr flattener =
      SenvilHrcFlattener_create(env, false, SENVIL_HRC_NODE(problem), st, layer);
  const bool declared = ErrorMgr_protect(
      node_env_error_mgr(env), [&] { SenvilHrcFlattener_populate_symbol_table(flattener); });
  SenvilHrcFlattener_destroy(flattener);
  if (!declared) {
    TeskSymbTable_destroy(st);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // The root is an environment holding the component's instance, in the
  // old format too (a hybrid network's main node is no process).
  Siter first = Slist_first(HrcNode_get_child_hrc_nodes(problem));
  *context = Siter_is_end(first)
                 ? nullptr
                 : NodeMgr_find_node(
                       node_env_node_mgr(env), DOT, nullptr,
                       HrcNode_get_instance_name(static_cast<HrcNode_ptr>(Siter_element(first))));
  return st;
}

node_ptr TeskComponent_add_symbols_to_hreltl(TeskComponent_ptr component, HrcNode_ptr node,
                                             node_ptr context) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  TeskCompSymbIter_ptr it =
      TeskCompSymbIter_create(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr symbol = TeskCompSymbIter_element(it);
    node_ptr name = TeskNode_remove_nil_context_from_expr(env, symbol);
    if (context != nullptr) name = NodeMgr_find_node(nmgr, DOT, context, name);
    // Defines are expanded into the property (see expand_defines).
    if (TeskComponent_is_symbol_define(component, symbol)) continue;
    // The HRELTL reader has no arrays of events: such an array is declared
    // as its elements, which the property names one by one.
    const bool event = TeskEvent_is_symbol_event(component, symbol);
    SymbType_ptr symbol_type = TeskComponent_get_symbol_type(component, symbol);
    const bool array = symbol_type != nullptr && SymbType_is_array(symbol_type);
    if (TeskComponent_is_symbol_array_var_element(component, symbol) ? !event : event && array) {
      continue;
    }
    node_ptr type = event ? Hreltl_find_event_type(nmgr) : SymbType_to_node(symbol_type, nmgr);
    node_ptr pair = NodeMgr_new_node(nmgr, CONS, name, type);
    if (TeskComponent_is_symbol_parameter(component, symbol)) {
      HrcNode_add_frozen_variable(node, pair);
    } else {
      HrcNode_add_state_variable(node, pair);
    }
  }
  TeskCompSymbIter_destroy(it);
  return ExprMgr_true(wff_env_expr_mgr(env));
}

void TeskComponent_remove_connected_vars_from_hreltl(TeskComponent_ptr component,
                                                     HrcNode_ptr node) {
  KorvuEnv_ptr env = node_env_of(component);
  OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
    node_ptr target =
        TeskNode_remove_nil_context_from_expr(env, car(static_cast<node_ptr>(Oiter_element(it))));
    if (node_ptr pair = find_pair(HrcNode_get_state_variables_iter(node), target)) {
      HrcNode_remove_state_variable(node, pair);
    }
    if (node_ptr pair = find_pair(HrcNode_get_frozen_variables_iter(node), target)) {
      HrcNode_remove_frozen_variable(node, pair);
    }
  }
}

Hreltl_ptr TeskSpec_build_hybrid_reltl(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       node_ptr formula, bool with_subcomponents) {
  KorvuEnv_ptr env = node_env_of(spec);
  Hreltl_ptr problem = Hreltl_create(env);
  HrcNode_ptr node = HRC_NODE(problem);
  try {
    TeskComponent_add_symbols_to_hreltl(component, node, nullptr);
    if (with_subcomponents) {
      OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
        node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
        TeskComponent_add_symbols_to_hreltl(TeskSpec_get_subcomponent(spec, component, car(sub)),
                                            node,
                                            TeskNode_remove_nil_context_from_expr(env, car(sub)));
      }
      TeskComponent_remove_connected_vars_from_hreltl(component, node);
    }
    node_ptr property = expand_defines(
        spec, component, TeskNode_remove_nil_context_from_expr(env, formula), with_subcomponents);
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    Hreltl_add_hreltl_property_expr(
        problem, NodeMgr_find_node(nmgr, HRELTLSPEC, xor_as_iff(nmgr, property), nullptr));
  } catch (...) {
    Hreltl_destroy(problem);
    throw;
  }
  return problem;
}
