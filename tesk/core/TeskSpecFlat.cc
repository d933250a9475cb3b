#include "tesk/core/TeskSpecFlat.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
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
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskAsync.h"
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

// The value of an integer expression of numbers, when it is one and fits.
bool constant_integer(node_ptr e, int& value) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == NUMBER) {
    value = NODE_TO_INT(car(e));
    return true;
  }
  int l = 0, r = 0;
  if (kind == UMINUS) {
    if (!constant_integer(car(e), l) || l == INT32_MIN) return false;
    value = -l;
    return true;
  }
  if (kind != PLUS && kind != MINUS && kind != TIMES) return false;
  if (!constant_integer(car(e), l) || !constant_integer(cdr(e), r)) return false;
  const long long v = kind == PLUS    ? static_cast<long long>(l) + r
                      : kind == MINUS ? static_cast<long long>(l) - r
                                      : static_cast<long long>(l) * r;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Whether the expression is made of numbers only, so that it never changes.
bool is_constant(node_ptr e) {
  if (e == nullptr) return false;
  switch (node_get_type(e)) {
    case NUMBER:
    case NUMBER_REAL:
    case NUMBER_FRAC:
    case NUMBER_EXP:
      return true;
    case UMINUS:
      return is_constant(car(e));
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
      return is_constant(car(e)) && is_constant(cdr(e));
    default:
      return false;
  }
}

// Rewrites a property into the smaller syntax the HRELTL reader takes,
// meaning the same: there an array index, the operand of a derivative and
// the values of a case must be names or constants, and the elements of an
// array of events, or of an array whose elements are connected, are
// declared (or substituted) one by one.
struct HreltlWriting {
  TeskComponent_ptr component;
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;
  // Index range of each array variable the model declares, by its name,
  // and whether it is declared or substituted element by element.
  struct Range {
    int lower, upper;
    bool spread;
  };
  std::unordered_map<node_ptr, Range> arrays;
  // A formula is a graph (nested min, max and ?: repeat their operands):
  // each shared node is rewritten once, as walking its tree is exponential
  // in the nesting.
  std::unordered_map<node_ptr, node_ptr> readable_of;
  std::unordered_map<node_ptr, node_ptr> next_of;

  node_ptr n(int kind, node_ptr l, node_ptr r = nullptr) const {
    return NodeMgr_find_node(nmgr, kind, l, r);
  }

  void add_arrays(TeskComponent_ptr owner, node_ptr context,
                  const std::unordered_set<node_ptr>& connected) {
    KorvuEnv_ptr env = node_env_of(owner);
    TeskCompSymbIter_ptr it =
        TeskCompSymbIter_create(owner, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL);
    for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
      node_ptr symbol = TeskCompSymbIter_element(it);
      if (TeskComponent_is_symbol_define(owner, symbol) ||
          TeskComponent_is_symbol_array_var_element(owner, symbol)) {
        continue;
      }
      SymbType_ptr type = TeskComponent_get_symbol_type(owner, symbol);
      if (type == nullptr || !SymbType_is_array(type)) continue;
      node_ptr name = TeskNode_remove_nil_context_from_expr(env, symbol);
      if (context != nullptr) name = n(DOT, context, name);
      arrays[name] = {SymbType_get_array_lower_bound(type), SymbType_get_array_upper_bound(type),
                      TeskEvent_is_symbol_event(owner, symbol) || connected.count(name) != 0};
    }
    TeskCompSymbIter_destroy(it);
  }

  node_ptr readable(node_ptr e) {
    if (e == nullptr) return e;
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT || kind == FAILURE) return e;
    if (auto it = readable_of.find(e); it != readable_of.end()) return it->second;
    node_ptr result = rewritten(e, kind);
    readable_of.emplace(e, result);
    return result;
  }

  node_ptr rewritten(node_ptr e, int kind) {
    switch (kind) {
      case ARRAY:
        return element(car(e), readable(cdr(e)), e);
      case HRELTL_DER:
      case DER:
        return derivative(kind, readable(car(e)));
      case CASE:
      case IFTHENELSE:
        return choice(e);
      case NEXT:
        return next_value(readable(car(e)));
      default:
        break;
    }
    if (node_is_leaf(e)) return e;
    node_ptr l = readable(car(e));
    node_ptr r = readable(cdr(e));
    if (l == car(e) && r == cdr(e)) return e;
    return n(kind, l, r);
  }

  // base[index]: a constant index folded into a number; a variable one, on
  // an array declared element by element, a choice among the elements.
  node_ptr element(node_ptr base, node_ptr index, node_ptr original) {
    int value = 0;
    if (constant_integer(index, value)) {
      node_ptr folded = n(ARRAY, base, ExprMgr_number(exprs, value));
      return folded == original ? original : TeskComponent_apply_connection(component, folded);
    }
    auto found = arrays.find(base);
    const bool term = node_get_type(index) == ATOM || node_get_type(index) == DOT ||
                      node_get_type(index) == ARRAY;
    if (found == arrays.end() || (term && !found->second.spread)) {
      return index == cdr(original) ? original : n(ARRAY, base, index);
    }
    const Range range = found->second;
    node_ptr chain = TeskComponent_apply_connection(
        component, n(ARRAY, base, ExprMgr_number(exprs, range.upper)));
    for (int i = range.upper - 1; i >= range.lower; --i) {
      node_ptr at = ExprMgr_number(exprs, i);
      node_ptr item = TeskComponent_apply_connection(component, n(ARRAY, base, at));
      chain = n(IFTHENELSE, n(COLON, n(EQUAL, index, at), item), chain);
    }
    return chain;
  }

  // The derivative is linear: it goes through sums, differences, negations
  // and constant factors down to the variables, and a constant has none.
  node_ptr derivative(int kind, node_ptr x) {
    if (is_constant(x)) return ExprMgr_number(exprs, 0);
    switch (node_get_type(x)) {
      case PLUS:
      case MINUS:
        return n(node_get_type(x), derivative(kind, car(x)), derivative(kind, cdr(x)));
      case UMINUS:
        return n(UMINUS, derivative(kind, car(x)));
      case TIMES:
        if (is_constant(car(x))) return n(TIMES, car(x), derivative(kind, cdr(x)));
        if (is_constant(cdr(x))) return n(TIMES, derivative(kind, car(x)), cdr(x));
        break;
      case DIVIDE:
        if (is_constant(cdr(x))) return n(DIVIDE, derivative(kind, car(x)), cdr(x));
        break;
      default:
        break;
    }
    return n(kind, x);
  }

  // The next value of an expression is the expression over the next
  // values of its variables; constants keep theirs.
  node_ptr next_value(node_ptr x) {
    if (x == nullptr) return x;
    switch (node_get_type(x)) {
      case NUMBER:
      case NUMBER_REAL:
      case NUMBER_FRAC:
      case NUMBER_EXP:
      case TRUE:
      case FALSE:
        return x;
      case ATOM:
      case DOT:
      case ARRAY:
      case NEXT:
      case HRELTL_DER:
      case DER:
        return n(NEXT, x);
      default:
        break;
    }
    if (node_is_leaf(x)) return n(NEXT, x);
    if (auto it = next_of.find(x); it != next_of.end()) return it->second;
    node_ptr result = n(node_get_type(x), next_value(car(x)), next_value(cdr(x)));
    next_of.emplace(x, result);
    return result;
  }

  // A case as nested choices "c ? v : rest", whose parts may be any
  // expression; the last item, or one under TRUE, is the default.
  node_ptr choice(node_ptr e) {
    node_ptr item = car(e);
    node_ptr condition = readable(car(item));
    node_ptr value = readable(cdr(item));
    node_ptr rest = cdr(e);
    if (node_get_type(condition) == TRUE || rest == nullptr || node_get_type(rest) == FAILURE) {
      return value;
    }
    return n(IFTHENELSE, n(COLON, condition, value), readable(rest));
  }
};

// The property in the HRELTL reader's syntax (see HreltlWriting).
node_ptr hreltl_readable(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr property,
                         bool with_subcomponents) {
  KorvuEnv_ptr env = node_env_of(spec);
  HreltlWriting writing{component, node_env_node_mgr(env), wff_env_expr_mgr(env), {}, {}, {}};
  std::unordered_set<node_ptr> connected;
  if (with_subcomponents) {
    OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
      node_ptr target =
          TeskNode_remove_nil_context_from_expr(env, car(static_cast<node_ptr>(Oiter_element(it))));
      if (node_get_type(target) == ARRAY) connected.insert(car(target));
    }
  }
  writing.add_arrays(component, nullptr, connected);
  if (with_subcomponents) {
    OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
      node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
      writing.add_arrays(TeskSpec_get_subcomponent(spec, component, car(sub)),
                         TeskNode_remove_nil_context_from_expr(env, car(sub)), connected);
    }
  }
  return xor_as_iff(writing.nmgr, writing.readable(property));
}

}  // namespace

namespace {

// Whether the formula of the component reads a continuous variable: over
// discrete values only, the model's monitor of the constraint is exact.
bool reads_continuous(TeskComponent_ptr component, node_ptr formula) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  Set_t deps = Formula_GetDependencies(st, formula, nullptr);
  const bool continuous = sen_vil_utils_set_has_vars_of_type(st, deps, SymbType_is_continuous);
  Set_ReleaseSet(deps);
  return continuous;
}

}  // namespace

void TeskSpec_for_each_continuous_constraint(
    TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr context,
    const std::function<void(TeskComponent_ptr who, node_ptr constraint, node_ptr context)>&
        visit) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (TeskComponent_is_leaf(component)) return;
  node_ptr constraint = TeskComponent_get_constraint(component);
  if (!ExprMgr_is_true(wff_env_expr_mgr(env), constraint)) {
    if (TeskComponent_is_async(component) && !TeskSpec_is_component_system(spec, component)) {
      constraint = TeskAsync_rewrite_with_stuttering(component, constraint);
    }
    constraint = TeskComponent_apply_connection(component, constraint);
    if (reads_continuous(component, constraint)) visit(component, constraint, context);
  }
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskSpec_for_each_continuous_constraint(
        spec, TeskSpec_get_subcomponent(spec, component, instance),
        CompileFlatten_concat_contexts(env, context, instance), visit);
  }
}

node_ptr TeskSpec_continuous_constraints_over_system(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  SymbTable_ptr names = TeskComponent_get_symb_table(system);
  node_ptr premises = ExprMgr_true(exprs);
  TeskSpec_for_each_continuous_constraint(
      spec, system, nullptr, [&](TeskComponent_ptr who, node_ptr constraint, node_ptr at) {
        // Placed as an obligation of the component in that instance is: its
        // refinement layer, which the system's table does not hold, spelled
        // out under the instance.
        if (at != nullptr) {
          constraint =
              TeskComponent_prefix_comp_and_refinement_vars(constraint, who, system, at, names);
        }
        premises = ExprMgr_and(exprs, premises, constraint);
      });
  return premises;
}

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
        problem,
        NodeMgr_find_node(nmgr, HRELTLSPEC,
                          hreltl_readable(spec, component, property, with_subcomponents), nullptr));
  } catch (...) {
    Hreltl_destroy(problem);
    throw;
  }
  return problem;
}
