#include "tesk/core/TeskSpecFlat.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hrc/SenvilHrcFlattener.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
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

// The defines an obligation of the component reads, each as its name and
// its body in the component's names.
void collect_obligation_defines(TeskSpec_ptr spec, TeskComponent_ptr component,
                                bool with_subcomponents, std::vector<node_ptr>& names,
                                std::vector<node_ptr>& bodies) {
  KorvuEnv_ptr env = node_env_of(spec);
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
}

// The formula with the given defines replaced by their bodies, through
// those the bodies name.
node_ptr expand_defines(NodeMgr_ptr nmgr, const std::vector<node_ptr>& names,
                        const std::vector<node_ptr>& bodies, node_ptr formula) {
  if (names.empty()) return formula;
  TeskNodeSubstitution* plan =
      TeskNode_substitution_create(nmgr, names.data(), bodies.data(), names.size());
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
  // The expression with every define spelled out, or none to keep them.
  std::function<node_ptr(node_ptr)> spell_out;
  // A formula is a graph (nested min, max and ?: repeat their operands):
  // each shared node is rewritten once, as walking its tree is exponential
  // in the nesting.
  std::unordered_map<node_ptr, node_ptr> readable_of;
  std::unordered_map<node_ptr, node_ptr> next_of;
  // Whether an expression is a truth value, and STEP.
  std::function<bool(node_ptr)> is_truth;
  node_ptr step = nullptr;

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
        return derivative(kind, readable(over_variables(car(e))));
      case CASE:
      case IFTHENELSE:
        return choice(e);
      case NEXT:
        return next_truth(readable(over_variables(car(e))));
      default:
        break;
    }
    if (node_is_leaf(e)) return e;
    node_ptr l = readable(car(e));
    node_ptr r = readable(cdr(e));
    if (l == car(e) && r == cdr(e)) return e;
    return n(kind, l, r);
  }

  // A derivative and a next value are pushed down to the variables, so the
  // defines below them are spelled out.
  node_ptr over_variables(node_ptr e) const { return spell_out ? spell_out(e) : e; }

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

  // The next value of a truth value holds in discrete steps only, where
  // time passes: the reader gives next(p) of a truth value p that
  // meaning, so the next values of its variables say the same under a
  // conjunction or a comparison, but under a negation, a choice or a
  // constant they would hold while time passes too (the next value of
  // !p, written !next(p)). Such a next value is written within STEP.
  node_ptr next_truth(node_ptr x) {
    node_ptr value = next_value(x);
    if (step == nullptr || !is_truth || !is_truth(x) || in_discrete_steps(x, value)) {
      return value;
    }
    return ExprMgr_and(exprs, step, value);
  }

  // Whether the next value of the truth value x, written as value, is
  // false while time passes.
  bool in_discrete_steps(node_ptr x, node_ptr value) {
    switch (node_get_type(x)) {
      case ATOM:
      case DOT:
      case ARRAY:
        return true;
      case AND:
        return in_discrete_steps(car(x), car(value)) || in_discrete_steps(cdr(x), cdr(value));
      case OR:
        return in_discrete_steps(car(x), car(value)) && in_discrete_steps(cdr(x), cdr(value));
      default:
        // A comparison holds in discrete steps only when it reads a next
        // value.
        return (node_kind_is_relational(node_get_type(x)) || node_get_type(x) == SETIN) &&
               value != x;
    }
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
    // A case without a TRUE branch ends in its last value.
    if (node_get_type(condition) == TRUE || rest == nullptr || rest == cdr(item) ||
        node_get_type(rest) == FAILURE) {
      return value;
    }
    node_ptr result = n(IFTHENELSE, n(COLON, condition, value), readable(rest));
    // An absolute value would be printed as abs(x), which the HRELTL
    // reader reads as a comparison of x with the integer 0, a type no word
    // compares with. With its negative written "x - x - x" it stays a
    // choice whose zero "x - x" has x's type (the reader negates terms
    // only, and an absolute value within another is a choice).
    const char* call = nullptr;
    node_ptr x = nullptr, y = nullptr;
    if (PrinterWffCore_choice_call(result, &call, &x, &y) && strcmp(call, "abs") == 0) {
      result = n(IFTHENELSE, n(COLON, condition, value), n(MINUS, n(MINUS, value, value), value));
    }
    return result;
  }
};

// Prepares the writing of the component's formulas (see HreltlWriting).
void add_component_arrays(HreltlWriting& writing, TeskSpec_ptr spec, TeskComponent_ptr component,
                          bool with_subcomponents) {
  KorvuEnv_ptr env = node_env_of(spec);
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
}

// A define's body, written by HreltlWriting, in the HRELTL reader's syntax
// of define bodies, which has no Boolean connective: there a body is a
// term, or a term compared with arithmetic over terms, and a term is a
// name, a constant, a cast or a case whose conditions are bodies and whose
// values are terms. A connective of truth values, a choice and a
// comparison standing as a value are written as cases; a body with a part
// no term holds (arithmetic as a value, an event clock, a connective of
// words) has none. Nor has a body that reads an event, a next value or a
// derivative: the reader gives those their meaning where they stand in
// the property (an event compared holds in discrete steps only), which a
// define's name would hide.
struct DefineBodyWriting {
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;
  // The ports and parameters of truth values (events among them), arrays
  // of them by their names, the events and their arrays, and the defines
  // by their names.
  std::unordered_set<node_ptr> truth_names, truth_arrays, events, event_arrays;
  std::unordered_map<node_ptr, node_ptr> define_body;
  // Each shared node once.
  std::unordered_map<node_ptr, bool> truth_of;
  std::unordered_map<node_ptr, node_ptr> term_of, condition_of, operand_of;

  node_ptr n(int kind, node_ptr l, node_ptr r = nullptr) const {
    return NodeMgr_find_node(nmgr, kind, l, r);
  }

  void add_names(TeskComponent_ptr owner, node_ptr context) {
    KorvuEnv_ptr env = node_env_of(owner);
    TeskCompSymbIter_ptr it =
        TeskCompSymbIter_create(owner, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL);
    for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
      node_ptr symbol = TeskCompSymbIter_element(it);
      if (TeskComponent_is_symbol_define(owner, symbol)) continue;
      node_ptr name = TeskNode_remove_nil_context_from_expr(env, symbol);
      if (context != nullptr) name = n(DOT, context, name);
      SymbType_ptr type = TeskComponent_get_symbol_type(owner, symbol);
      if (TeskEvent_is_symbol_event(owner, symbol)) {
        const bool array = type != nullptr && SymbType_is_array(type);
        (array ? truth_arrays : truth_names).insert(name);
        (array ? event_arrays : events).insert(name);
      } else if (type != nullptr && SymbType_is_boolean(type)) {
        truth_names.insert(name);
      } else if (type != nullptr && SymbType_is_array(type) &&
                 SymbType_get_array_subtype(type) != nullptr &&
                 SymbType_is_boolean(SymbType_get_array_subtype(type))) {
        truth_arrays.insert(name);
      }
    }
    TeskCompSymbIter_destroy(it);
  }

  // Whether the expression is plainly a truth value: the connectives are
  // those of words too.
  bool is_truth(node_ptr e) {
    if (e == nullptr) return false;
    if (auto it = truth_of.find(e); it != truth_of.end()) return it->second;
    truth_of.emplace(e, false);  // defines are not circular
    bool truth = false;
    const int kind = node_get_type(e);
    switch (kind) {
      case TRUE:
      case FALSE:
      case SETIN:
      case CAST_BOOL:
        truth = true;
        break;
      case ATOM:
      case DOT:
        if (truth_names.count(e) != 0) {
          truth = true;
        } else if (auto body = define_body.find(e); body != define_body.end()) {
          truth = is_truth(body->second);
        }
        break;
      case ARRAY:
        truth = truth_names.count(e) != 0 || truth_arrays.count(car(e)) != 0;
        break;
      case NOT:
      case NEXT:
        truth = is_truth(car(e));
        break;
      case AND:
      case OR:
      case IMPLIES:
      case IFF:
      case XOR:
      case XNOR:
        truth = is_truth(car(e)) || is_truth(cdr(e));
        break;
      case IFTHENELSE:
        truth = is_truth(cdar(e)) || is_truth(cdr(e));
        break;
      default:
        truth = node_kind_is_relational(kind);
        break;
    }
    truth_of[e] = truth;
    return truth;
  }

  // case c : v; TRUE : otherwise; esac, when all three are written.
  node_ptr choice(node_ptr c, node_ptr v, node_ptr otherwise) const {
    if (c == nullptr || v == nullptr || otherwise == nullptr) return nullptr;
    return n(CASE, n(COLON, c, v), otherwise);
  }

  node_ptr memo(std::unordered_map<node_ptr, node_ptr>& table, node_ptr e,
                node_ptr (DefineBodyWriting::*write)(node_ptr)) {
    if (auto it = table.find(e); it != table.end()) return it->second;
    node_ptr result = (this->*write)(e);
    table.emplace(e, result);
    return result;
  }

  node_ptr condition(node_ptr e) {
    return memo(condition_of, e, &DefineBodyWriting::write_condition);
  }
  node_ptr term(node_ptr e) { return memo(term_of, e, &DefineBodyWriting::write_term); }
  node_ptr operand(node_ptr e) { return memo(operand_of, e, &DefineBodyWriting::write_operand); }

  // A body, or the condition of a case.
  node_ptr write_condition(node_ptr e) {
    const int kind = node_get_type(e);
    if (!node_kind_is_relational(kind)) return term(e);
    // The left side of a comparison is a term, the right one arithmetic.
    node_ptr left = term(car(e));
    node_ptr right = operand(cdr(e));
    if (left != nullptr && right != nullptr) return n(kind, left, right);
    left = term(cdr(e));
    right = operand(car(e));
    if (left == nullptr || right == nullptr) return nullptr;
    const int mirrored = kind == LT   ? GT
                         : kind == GT ? LT
                         : kind == LE ? GE
                         : kind == GE ? LE
                                      : kind;
    return n(mirrored, left, right);
  }

  // The right side of a comparison: arithmetic over terms.
  node_ptr write_operand(node_ptr e) {
    switch (node_get_type(e)) {
      case PLUS:
      case MINUS:
        if (cdr(e) == nullptr) break;
        [[fallthrough]];
      case TIMES:
      case DIVIDE:
      case MOD:
      case LSHIFT:
      case RSHIFT:
      case CONCATENATION: {
        node_ptr l = operand(car(e));
        node_ptr r = operand(cdr(e));
        if (l == nullptr || r == nullptr) return nullptr;
        return n(node_get_type(e), l, r);
      }
      default:
        break;
    }
    return term(e);
  }

  node_ptr write_term(node_ptr e) {
    node_ptr yes = ExprMgr_true(exprs);
    node_ptr no = ExprMgr_false(exprs);
    const int kind = node_get_type(e);
    switch (kind) {
      case ATOM:
      case DOT:
        return events.count(e) != 0 ? nullptr : e;
      case TRUE:
      case FALSE:
      case NUMBER:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        return e;
      case ARRAY: {
        if (events.count(e) != 0 || event_arrays.count(car(e)) != 0) return nullptr;
        node_ptr base = term(car(e));
        node_ptr index = term(cdr(e));
        if (base == nullptr || index == nullptr) return nullptr;
        return n(ARRAY, base, index);
      }
      case PLUS:
      case MINUS:
        // A negation is a term, a sum is not, nor a unary plus.
        if (cdr(e) != nullptr || kind == PLUS) return nullptr;
        [[fallthrough]];
      case UMINUS:
      case CAST_BOOL:
      case CAST_WORD1:
      case CAST_SIGNED:
      case CAST_UNSIGNED: {
        node_ptr x = term(car(e));
        return x == nullptr ? nullptr : n(kind, x, cdr(e));
      }
      case IFTHENELSE:
        return choice(condition(caar(e)), term(cdar(e)), term(cdr(e)));
      default:
        break;
    }
    if (node_kind_is_relational(kind)) return choice(condition(e), yes, no);
    if (!is_truth(e)) return nullptr;
    switch (kind) {
      case NOT:
        return choice(condition(car(e)), no, yes);
      case AND:
        return choice(condition(car(e)), term(cdr(e)), no);
      case OR:
        return choice(condition(car(e)), yes, term(cdr(e)));
      case IMPLIES:
        return choice(condition(car(e)), term(cdr(e)), yes);
      case IFF:
        return choice(condition(car(e)), term(cdr(e)), choice(condition(cdr(e)), no, yes));
      default:
        return nullptr;
    }
  }
};

// The define names the expression reaches, without going into their
// bodies.
void add_named_defines(node_ptr e, const std::unordered_map<node_ptr, size_t>& index,
                       std::unordered_set<node_ptr>& seen, std::vector<size_t>& found) {
  if (e == nullptr || node_is_leaf(e) || !seen.insert(e).second) return;
  if (auto it = index.find(e); it != index.end()) {
    found.push_back(it->second);
    return;
  }
  if (node_get_type(e) == ATOM) return;
  add_named_defines(car(e), index, seen, found);
  // The index of a bit is a number.
  if (node_get_type(e) != BIT) add_named_defines(cdr(e), index, seen, found);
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
    // The defines are added with the property, in the reader's syntax or
    // spelled out (see add_readable_property).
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

namespace {

// Adds to the problem the formula as its HRELTL property, and the defines
// it reads as the problem's defines where the reader takes their bodies:
// a define that refers to another twice, in a chain, is a graph whose
// tree doubles with each define, so that spelled out in the property it
// would be written without end. The others (with an event clock, or
// arithmetic as their value), and those that read them, are spelled out
// in the property.
void add_readable_property(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula,
                           bool with_subcomponents, node_ptr step, Hreltl_ptr problem) {
  KorvuEnv_ptr env = node_env_of(spec);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  std::vector<node_ptr> names, bodies;
  collect_obligation_defines(spec, component, with_subcomponents, names, bodies);
  HreltlWriting writing{component, nmgr, wff_env_expr_mgr(env), {}, {}, {}, {}, {}, nullptr};
  add_component_arrays(writing, spec, component, with_subcomponents);
  writing.spell_out = [&](node_ptr e) { return expand_defines(nmgr, names, bodies, e); };
  DefineBodyWriting defines{nmgr, wff_env_expr_mgr(env), {}, {}, {}, {}, {}, {}, {}, {}, {}};
  defines.add_names(component, nullptr);
  if (with_subcomponents) {
    OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
      node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
      defines.add_names(TeskSpec_get_subcomponent(spec, component, car(sub)),
                        TeskNode_remove_nil_context_from_expr(env, car(sub)));
    }
  }
  writing.is_truth = [&](node_ptr e) { return defines.is_truth(e); };
  writing.step = step;
  std::unordered_map<node_ptr, size_t> index;
  std::vector<node_ptr> readable(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    index.emplace(names[i], i);
    readable[i] = xor_as_iff(nmgr, writing.readable(bodies[i]));
    defines.define_body.emplace(names[i], readable[i]);
  }
  // A define is written when its body is and every define it names is.
  std::vector<node_ptr> written(names.size());
  std::vector<int> state(names.size(), 0);  // 0 unknown, 1 written, 2 spelled out
  std::function<bool(size_t)> is_written = [&](size_t i) {
    if (state[i] == 0) {
      state[i] = 2;  // defines are not circular
      written[i] = defines.condition(readable[i]);
      bool all = written[i] != nullptr;
      std::unordered_set<node_ptr> seen;
      std::vector<size_t> named;
      if (all) add_named_defines(readable[i], index, seen, named);
      for (size_t j : named) all = is_written(j) && all;
      state[i] = all ? 1 : 2;
    }
    return state[i] == 1;
  };
  std::vector<node_ptr> spelled_names, spelled_bodies;
  for (size_t i = 0; i < names.size(); ++i) {
    if (is_written(i)) continue;
    spelled_names.push_back(names[i]);
    spelled_bodies.push_back(bodies[i]);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (state[i] != 1) continue;
    HrcNode_add_define(HRC_NODE(problem), NodeMgr_new_node(nmgr, CONS, names[i], written[i]));
  }
  node_ptr property = expand_defines(nmgr, spelled_names, spelled_bodies, formula);
  Hreltl_add_hreltl_property_expr(
      problem,
      NodeMgr_find_node(nmgr, HRELTLSPEC, xor_as_iff(nmgr, writing.readable(property)), nullptr));
}

// Whether the HRELTL reader lets time pass in the written model as it
// stands: only with a continuous variable or an event clock. The
// property's event clocks are those of the formula and of the defines it
// reaches: the defines kept in the model hold none.
bool time_passes(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula,
                 bool with_subcomponents, HrcNode_ptr node) {
  // An array of continuous values declares continuous variables too.
  std::function<bool(node_ptr)> continuous_type = [&](node_ptr type) {
    if (type == nullptr) return false;
    if (node_get_type(type) == CONTINUOUS) return true;
    return node_get_type(type) == ARRAY_TYPE && continuous_type(cdr(type));
  };
  auto has_continuous = [&](HrcNode_ptr declared) {
    for (Oiter it = HrcNode_get_state_variables_iter(declared); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      if (continuous_type(cdr(static_cast<node_ptr>(Oiter_element(it))))) return true;
    }
    return false;
  };
  if (has_continuous(node)) return true;
  if (TeskComponent_has_behaviour(component) &&
      has_continuous(TeskComponent_get_behaviour(component))) {
    return true;
  }
  std::vector<node_ptr> names, bodies;
  collect_obligation_defines(spec, component, with_subcomponents, names, bodies);
  std::unordered_map<node_ptr, size_t> index;
  for (size_t i = 0; i < names.size(); ++i) index.emplace(names[i], i);
  std::vector<int> clocked(names.size(), -1);
  std::function<bool(node_ptr)> reaches_clock = [&](node_ptr e) {
    if (hreltl_has_event_clock(e)) return true;
    std::unordered_set<node_ptr> seen;
    std::vector<size_t> named;
    add_named_defines(e, index, seen, named);
    for (size_t j : named) {
      if (clocked[j] < 0) {
        clocked[j] = 0;  // defines are not circular
        clocked[j] = reaches_clock(bodies[j]) ? 1 : 0;
      }
      if (clocked[j] == 1) return true;
    }
    return false;
  };
  return reaches_clock(formula);
}

// The refinement's behaviour as a formula over the component's names, its
// variables declared in the problem: the HRELTL reader has no INIT, TRANS
// or INVAR sections, and an obligation that reads a behaviour variable
// asks about it as the check does, which holds the behaviour. The
// transitions constrain the discrete steps only (step), while time passes
// the variables keep their values, as in the check's model.
node_ptr add_behaviour(TeskComponent_ptr component, HrcNode_ptr node, node_ptr step) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr formula = ExprMgr_true(exprs);
  if (!TeskComponent_has_behaviour(component)) return formula;
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
  auto placed = [&](node_ptr e) {
    return TeskComponent_apply_connection(component, TeskNode_remove_nil_context_from_expr(env, e));
  };
  for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_state_variable(
        node, NodeMgr_new_node(nmgr, CONS, TeskNode_remove_nil_context_from_expr(env, car(pair)),
                               cdr(pair)));
  }
  for (Oiter it = HrcNode_get_init_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    formula = ExprMgr_and(exprs, formula, placed(static_cast<node_ptr>(Oiter_element(it))));
  }
  for (Oiter it = HrcNode_get_invar_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    formula = ExprMgr_and(
        exprs, formula,
        NodeMgr_find_node(nmgr, G, placed(static_cast<node_ptr>(Oiter_element(it))), nullptr));
  }
  for (Oiter it = HrcNode_get_trans_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr trans = placed(static_cast<node_ptr>(Oiter_element(it)));
    formula = ExprMgr_and(exprs, formula,
                          NodeMgr_find_node(nmgr, G, ExprMgr_implies(exprs, step, trans), nullptr));
  }
  for (Oiter it = HrcNode_get_justice_exprs_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr just = placed(static_cast<node_ptr>(Oiter_element(it)));
    formula =
        ExprMgr_and(exprs, formula,
                    NodeMgr_find_node(nmgr, G, NodeMgr_find_node(nmgr, F, just, nullptr), nullptr));
  }
  return formula;
}

// The check lets time pass in every hybrid model and asks that it pass
// again and again. The HRELTL reader does both in a model with a
// continuous variable or an event clock, but reads any other in discrete
// time, where time never passes: such a model is given a continuous
// variable that nothing reads, named apart from the model's names.
void declare_unread_continuous(KorvuEnv_ptr env, HrcNode_ptr node) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  std::unordered_set<std::string> taken;
  auto take = [&](Oiter it) {
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr name = car(static_cast<node_ptr>(Oiter_element(it)));
      if (node_get_type(name) != ATOM) continue;
      taken.insert(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(name))));
    }
  };
  take(HrcNode_get_state_variables_iter(node));
  take(HrcNode_get_input_variables_iter(node));
  take(HrcNode_get_frozen_variables_iter(node));
  take(HrcNode_get_defines_iter(node));
  std::string name = "hybrid_time";
  for (int n = 1; taken.count(name) != 0; ++n) name = "hybrid_time_" + std::to_string(n);
  node_ptr atom = NodeMgr_find_node(
      nmgr, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
      nullptr);
  HrcNode_add_state_variable(node,
                             NodeMgr_new_node(nmgr, CONS, atom, Hreltl_find_continuous_type(nmgr)));
}

}  // namespace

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
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    node_ptr obligation = TeskNode_remove_nil_context_from_expr(env, formula);
    const bool passes = time_passes(spec, component, obligation, with_subcomponents, node);
    node_ptr step = NodeMgr_find_node(nmgr, HRELTL_STEP, nullptr, nullptr);
    node_ptr behaviour = add_behaviour(component, node, step);
    add_readable_property(spec, component, ExprMgr_and(exprs, behaviour, obligation),
                          with_subcomponents, step, problem);
    if (!passes) declare_unread_continuous(env, node);
  } catch (...) {
    Hreltl_destroy(problem);
    throw;
  }
  return problem;
}
