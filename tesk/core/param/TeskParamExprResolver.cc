#include "tesk/core/param/TeskParamExprResolver.h"

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskUtils.h"

namespace {

struct SetReleaser {
  void operator()(Set_TAG* set) const { Set_ReleaseSet(set); }
};
using SetGuard = std::unique_ptr<Set_TAG, SetReleaser>;

bool is_constant(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == NUMBER || kind == TRUE || kind == FALSE || kind == BOOLEAN;
}

bool is_number(node_ptr n) {
  return n != nullptr && node_get_type(n) == NUMBER;
}

// Rebuilds n over new children; n itself when neither changed.
node_ptr rebuild(NodeMgr_ptr nodes, node_ptr n, node_ptr left, node_ptr right) {
  if (left == car(n) && right == cdr(n)) return n;
  return NodeMgr_find_node(nodes, node_get_type(n), left, right);
}

// Replaces the plain names of an expression (ATOMs and names with an empty
// context) for which fn answers a node. The name of a dotted symbol and an
// array's own name are not plain names; the contexts and indexes inside a
// symbol are walked. Each node is replaced once: max, min, abs and ?: name
// their operands twice, and nested ones are walked per path otherwise (fn
// answers a name the same each time it is asked).
template <typename Fn>
class NameSubstitution {
 public:
  NameSubstitution(NodeMgr_ptr nodes, Fn& fn) : nodes_(nodes), fn_(fn) {}

  node_ptr operator()(node_ptr e) {
    if (e == nullptr || node_is_leaf(e)) return e;
    auto known = done_.find(e);
    if (known != done_.end()) return known->second;
    node_ptr result = replaced(e);
    done_.emplace(e, result);
    return result;
  }

 private:
  node_ptr named(node_ptr e) {
    node_ptr r = fn_(e);
    return r != nullptr ? r : e;
  }

  node_ptr replaced(node_ptr e) {
    auto& self = *this;
    switch (node_get_type(e)) {
      case ATOM:
        return named(e);
      case DOT:
        if (car(e) == nullptr) return named(e);
        return rebuild(nodes_, e, self(car(e)), cdr(e));
      case ARRAY: {
        node_ptr base = node_get_type(car(e)) == ATOM ? car(e) : self(car(e));
        return rebuild(nodes_, e, base, self(cdr(e)));
      }
      case TESK_DIRECTED_PORT:
        return rebuild(nodes_, e, car(e), self(cdr(e)));
      case BIT:
        return rebuild(nodes_, e, self(car(e)), cdr(e));
      default:
        return rebuild(nodes_, e, self(car(e)), self(cdr(e)));
    }
  }

  NodeMgr_ptr nodes_;
  Fn& fn_;
  std::unordered_map<node_ptr, node_ptr> done_;
};

template <typename Fn>
node_ptr substitute_names(NodeMgr_ptr nodes, node_ptr e, Fn&& fn) {
  return NameSubstitution<std::remove_reference_t<Fn>>(nodes, fn)(e);
}

bool set_has_name(KorvuEnv_ptr env, Set_t set, node_ptr name) {
  for (node_ptr member : tesk_set_members(set)) {
    if (sym_names_are_equal(env, member, name)) return true;
  }
  return false;
}

// Defines being evaluated, so that a definition that reaches itself ends.
thread_local std::unordered_set<node_ptr> defines_in_progress;

// Marks a define as being evaluated for as long as it lives: a refused
// value unwinds through it, and a mark left behind would make every later
// check take the define as already under way and skip its body.
class DefineInProgress {
 public:
  explicit DefineInProgress(node_ptr key)
      : key_(key), entered_(defines_in_progress.insert(key).second) {}
  ~DefineInProgress() {
    if (entered_) defines_in_progress.erase(key_);
  }
  DefineInProgress(const DefineInProgress&) = delete;
  DefineInProgress& operator=(const DefineInProgress&) = delete;

  bool entered() const { return entered_; }

 private:
  node_ptr key_;
  bool entered_;
};

struct Resolver {
  Resolver(TeskInstantiator_ptr i, TeskComponent_ptr c)
      : inst(i),
        component(c),
        env(node_env_of(c)),
        nodes(node_env_node_mgr(env)),
        exprs(wff_env_expr_mgr(env)) {}

  TeskInstantiator_ptr inst;
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  std::unordered_set<node_ptr> defines_resolved;
  // While the instances of an expanded operator are walked, the line of the
  // written operator they come from.
  int expansion_line = 0;

  node_ptr normalized(node_ptr e) {
    return tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, e));
  }

  int line_of(node_ptr e) { return e != nullptr ? node_get_lineno(e) : 0; }

  // A node like n (same kind) over new children, stamped with n's line.
  node_ptr relined(node_ptr n, node_ptr left, node_ptr right) {
    return NodeMgr_new_lined_node(nodes, node_get_type(n), left, right, node_get_lineno(n));
  }

  // The value of a define of the component, evaluated; in strict mode its
  // body is replaced by the result.
  node_ptr define_value(node_ptr name, bool strict) {
    const DefineInProgress in_progress(normalized(name));
    if (!in_progress.entered()) return nullptr;
    node_ptr body = TeskComponent_get_define_body(component, name);
    node_ptr value =
        strict ? evaluate(body, Set_MakeEmpty(), true) : evaluate(body, nullptr, false);
    if (strict && value != body) TeskComponent_set_define_body(component, name, value);
    return is_constant(value) ? value : nullptr;
  }

  // Strict: the rules of parameter expressions, errors included; the index
  // set is taken over. Lenient: every symbol allowed, none an error. An
  // error names the given line, or else the expression's.
  node_ptr evaluate(node_ptr expr, Set_t index_vars, bool strict, int at_line = 0) {
    SetGuard allowed(index_vars);
    if (expr == nullptr) return nullptr;
    auto line_of = [&](node_ptr e) { return at_line > 0 ? at_line : this->line_of(e); };
    node_ptr e = normalized(expr);
    if (strict && TeskNode_contains_node_type(e, DOT)) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error at line %d: \nexpression '%N' contains symbols that are "
                                    "not architectural parameters of component '%N'.\n",
                                    line_of(expr), e, TeskComponent_get_name(component));
    }
    if (Set_IsEmpty(allowed.get())) {
      allowed.reset(TeskNode_get_it_index_vars_from_formula(nodes, e));
    }
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, e, &vars);
    SetGuard vars_guard(vars);
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    std::unordered_map<node_ptr, node_ptr> values;
    std::unordered_map<node_ptr, node_ptr> symbolic;
    for (node_ptr v : tesk_set_members(vars)) {
      if (SymbTable_is_symbol_constant(st, v)) continue;
      node_ptr value = TeskComponent_get_arch_parameter_value(component, v);
      const bool is_define = TeskComponent_is_symbol_define(component, v);
      if (is_define) {
        node_ptr defined = define_value(v, strict);
        if (defined != nullptr) value = defined;
      }
      if (value != nullptr) {
        values[v] = value;
      } else {
        symbolic[v] = v;
      }
      if (strict && !is_define && !set_has_name(env, allowed.get(), v) &&
          !TeskArchParamHandler_is_an_arch_parameter(inst, component, v)) {
        Tesk_warning_or_error_message(env, 0, "Error: line %d, '%N' is not an arch parameter.\n",
                                      line_of(expr), v);
      }
    }
    node_ptr substituted = substitute_names(nodes, e, [&](node_ptr name) -> node_ptr {
      auto it = values.find(name);
      return it != values.end() ? it->second : nullptr;
    });
    // Whole symbols (array elements, dotted names) without a value stay as
    // they are.
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(substituted, &symbols);
    for (node_ptr s : tesk_set_members(symbols)) symbolic.emplace(s, s);
    Set_ReleaseSet(symbols);
    // A simplified expression is a shared node whose line may be another
    // occurrence's.
    return TeskNode_evaluate_expression(env, st, substituted, &symbolic, e,
                                        strict ? line_of(expr) : 0);
  }

  // The values of the parameters in place of their names. The parametric
  // check reads the arithmetic they reach over unbounded integers, the
  // check of the configuration folds it at 32 bits: where the two differ,
  // the configuration is refused.
  node_ptr resolve_only(node_ptr expr) {
    node_ptr resolved = substitute_values(expr);
    TeskNode_refuse_wrapped_substitution(env, expr, resolved, line_of(expr));
    return resolved;
  }

  node_ptr substitute_values(node_ptr expr) {
    return substitute_names(nodes, expr, [&](node_ptr name) -> node_ptr {
      if (TeskComponent_is_symbol_define(component, name)) {
        node_ptr key = normalized(name);
        // Once resolved, a body holds no parameter to replace: a chain of
        // defines naming the previous one twice is walked once per define.
        if (!defines_resolved.insert(key).second) return nullptr;
        const DefineInProgress in_progress(key);
        if (in_progress.entered()) {
          node_ptr body = TeskComponent_get_define_body(component, name);
          node_ptr resolved = resolve_only(body);
          if (resolved != body) TeskComponent_set_define_body(component, name, resolved);
        }
        return nullptr;
      }
      return TeskComponent_get_arch_parameter_value(component, name);
    });
  }

  // Array indexes are simplified, not strictly evaluated: an index may be a
  // port (a[sel]), which keeps its place, while parameters and constants
  // fold to a number.
  // Each node is rewritten once (max, min, abs and ?: name their operands
  // twice): the values the indexes evaluate to stay what they are during
  // one rewriting.
  std::unordered_map<node_ptr, node_ptr> indexed{};

  node_ptr array_indexes(node_ptr e) {
    if (e == nullptr || node_is_leaf(e) || node_get_type(e) == ATOM) return e;
    if (node_get_type(e) == TESK_DIRECTED_PORT) return e;
    if (auto it = indexed.find(e); it != indexed.end()) return it->second;
    node_ptr result = nullptr;
    if (node_get_type(e) == ARRAY) {
      node_ptr index = cdr(e);
      node_ptr value =
          index != nullptr && !node_is_leaf(index) ? evaluate(index, nullptr, false) : index;
      result = rebuild(nodes, e, array_indexes(car(e)), value);
    } else if (node_get_type(e) == BIT) {
      result = rebuild(nodes, e, array_indexes(car(e)), cdr(e));
    } else {
      result = rebuild(nodes, e, array_indexes(car(e)), array_indexes(cdr(e)));
    }
    indexed.emplace(e, result);
    return result;
  }

  node_ptr resolve_type(node_ptr type) {
    if (type == nullptr) return nullptr;
    if (node_get_type(type) == ARRAY_TYPE) {
      node_ptr element = resolve_type(cdr(type));
      return element == cdr(type) ? type : relined(type, car(type), element);
    }
    if (node_get_type(type) != TWODOTS) return type;
    return relined(type, evaluate(car(type), Set_MakeEmpty(), true),
                   evaluate(cdr(type), Set_MakeEmpty(), true));
  }

  // The size n of an array type over TWODOTS(lo, n), evaluated, keeping
  // the size's line.
  node_ptr resolve_array_size(node_ptr type) {
    if (type == nullptr || node_get_type(type) != ARRAY_TYPE) return type;
    node_ptr range = car(type);
    if (range == nullptr || node_get_type(range) != TWODOTS || cdr(range) == nullptr) return type;
    node_ptr size = cdr(range);
    node_ptr value = evaluate(size, Set_MakeEmpty(), true);
    node_ptr lined = NodeMgr_new_lined_node(nodes, node_get_type(value), car(value), cdr(value),
                                            node_get_lineno(size));
    return relined(type, relined(range, car(range), lined), cdr(type));
  }

  node_ptr eval_guard(node_ptr guard, Set_t index_vars) {
    if (guard == nullptr) {
      Set_ReleaseSet(index_vars);
      return nullptr;
    }
    return evaluate(guard, index_vars, true);
  }

  void resolve_bound(IterationBound_ptr bound) {
    node_ptr lower_rel = IterationBound_get_left_side(bound);
    node_ptr upper_rel = IterationBound_get_right_side(bound);
    node_ptr lo = evaluate(car(lower_rel), Set_MakeEmpty(), true);
    node_ptr hi = evaluate(cdr(upper_rel), Set_MakeEmpty(), true);
    const int lower = is_number(lo) ? IterationBound_first_index(bound, node_get_int(lo)) : -1;
    const int upper = is_number(hi) ? IterationBound_index_end(bound, node_get_int(hi)) : -1;
    const int line = node_get_lineno(lower_rel);
    IterationBound_set_left_side(
        bound, NodeMgr_new_lined_node(nodes, node_get_type(lower_rel), lo, cdr(lower_rel), line));
    IterationBound_set_right_side(
        bound, NodeMgr_new_lined_node(nodes, node_get_type(upper_rel), car(upper_rel), hi, line));
    IterationBound_set_lower_bound(bound, lower);
    IterationBound_set_upper_bound(bound, upper);
    if (IterationBound_is_instantiated(bound)) IterationBound_check_instantiation(bound);
  }

  node_ptr resolve_range_node(node_ptr range, bool* instantiated) {
    if (ParamNodes_is_for_clause(range)) {
      std::vector<node_ptr> resolved;
      for (node_ptr l = car(range); l != nullptr; l = cdr(l)) {
        resolved.push_back(resolve_range_node(car(l), instantiated));
      }
      node_ptr list = nullptr;
      for (auto it = resolved.rbegin(); it != resolved.rend(); ++it) {
        list = NodeMgr_cons(nodes, *it, list);
      }
      return NodeMgr_cons(nodes, list, nullptr);
    }
    IterationBound_ptr bound = IterationBound_create(env, range);
    struct Destroy {
      IterationBound_ptr b;
      ~Destroy() { IterationBound_destroy(b); }
    } destroy{bound};
    resolve_bound(bound);
    if (!IterationBound_is_instantiated(bound)) *instantiated = false;
    return IterationBound_get_self_as_node(bound);
  }

  // Expansion of one iterative node; *expanded tells whether the range
  // allowed it.
  node_ptr iterative_node(node_ptr n, Set_t scope, bool* expanded) {
    ParamNodes_check_iterative_node_instance(n);
    *expanded = false;
    node_ptr body = car(n);
    node_ptr range = cdr(n);
    node_ptr lower_rel = car(range);
    node_ptr upper_rel = cdr(range);
    node_ptr index = cdr(lower_rel);
    node_ptr lo = car(lower_rel);
    node_ptr hi = cdr(upper_rel);
    // Built, not folded: the evaluation refuses a bound past the integers.
    node_ptr one = ExprMgr_number(exprs, 1);
    if (node_get_type(lower_rel) == LT) lo = NodeMgr_find_node(nodes, PLUS, lo, one);
    if (node_get_type(upper_rel) == LE) hi = NodeMgr_find_node(nodes, PLUS, hi, one);
    // A bound that is a bare name (n, m) is a shared node carrying the line
    // of its first occurrence: an error names the operator's line.
    const int line = expansion_line > 0 ? expansion_line : node_get_lineno(n);
    lo = evaluate(lo, Set_Copy(scope), true, line);
    hi = evaluate(hi, Set_Copy(scope), true, line);
    node_ptr half_open =
        NodeMgr_find_node(nodes, node_get_type(n), body,
                          NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, LE, lo, index),
                                            NodeMgr_find_node(nodes, LT, index, hi)));
    if (!ExprMgr_is_true(exprs, body) && !ExprMgr_is_false(exprs, body) &&
        !body_uses_index(body, index)) {
      Tesk_warning_or_error_message(
          env, 0, "Error: invalid %s formula at line %d where expr '%N' has not index var '%N'.\n",
          TeskNode_get_iterative_node_type_name(n), line, body, index);
    }
    half_open = tesk_normalize(env, half_open);
    if (!is_number(lo) || !is_number(hi)) return half_open;
    *expanded = true;
    return expand(half_open, node_get_int(lo), node_get_int(hi));
  }

  bool body_uses_index(node_ptr body, node_ptr index) {
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, body, &vars);
    const bool found = set_has_name(env, vars, index);
    Set_ReleaseSet(vars);
    return found;
  }

  // The instances of the body over lo <= i < hi folded by the operator; a
  // count body is a list of expressions, whose instances join one list.
  node_ptr expand(node_ptr n, int lo, int hi) {
    node_ptr body = car(n);
    node_ptr index = cdr(car(cdr(n)));
    const int kind = node_get_type(n);
    node_ptr result = nullptr;
    for (int k = lo; k < hi; ++k) {
      node_ptr instance = TeskNode_substitute(nodes, body, index, ExprMgr_number(exprs, k));
      switch (kind) {
        case TESK_BIG_AND:
        case TESK_BIG_OR:
          result =
              k == lo ? instance
                      : NodeMgr_find_node(nodes, kind == TESK_BIG_AND ? AND : OR, result, instance);
          break;
        case TESK_COUNT_ITERATOR:
          if (instance != nullptr && node_get_type(instance) == CONS) {
            std::vector<node_ptr> items;
            for (node_ptr l = instance; l != nullptr; l = cdr(l)) items.push_back(car(l));
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
              result = NodeMgr_cons(nodes, *it, result);
            }
          } else {
            result = NodeMgr_cons(nodes, instance, result);
          }
          break;
        default:
          UTIL_REACHED_INVALID_CODE();
      }
    }
    switch (kind) {
      case TESK_BIG_AND:
        return lo < hi ? result : ExprMgr_true(exprs);
      case TESK_BIG_OR:
        return lo < hi ? result : ExprMgr_false(exprs);
      case TESK_COUNT_ITERATOR:
        return lo < hi ? NodeMgr_find_node(nodes, COUNT, result, nullptr)
                       : ExprMgr_number(exprs, 0);
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }

  // Outer operators first: once an outer range is expanded, the bounds of
  // the inner ones hold numbers. The index variable of an operator left
  // unexpanded is in scope for those inside it.
  node_ptr iteratives(node_ptr f, Set_t scope) {
    if (f == nullptr || node_is_leaf(f) || Node_is_symbol(f)) return f;
    if (TeskNode_is_iterative_formula(f)) {
      bool expanded = false;
      node_ptr n = iterative_node(f, scope, &expanded);
      if (expanded) {
        // The instances are built anew, without the lines of the written
        // operators inside: those are the written operator's.
        const int outer = expansion_line;
        if (outer == 0) expansion_line = node_get_lineno(f);
        node_ptr result = iteratives(n, scope);
        expansion_line = outer;
        return result;
      }
      Set_t inner =
          Set_AddMember(Set_Copy(scope), TeskNode_get_iterative_formula_index_var(nodes, n));
      node_ptr body = iteratives(car(n), inner);
      Set_ReleaseSet(inner);
      return rebuild(nodes, n, body, cdr(n));
    }
    return rebuild(nodes, f, iteratives(car(f), scope), iteratives(cdr(f), scope));
  }
};

node_ptr parse_bound_index(node_ptr bound) {
  return TeskParamUtil_parse_iter_bound(ITERATION_BOUND(bound));
}

}  // namespace

node_ptr TeskParamExprResolver_eval_param_expr(TeskInstantiator_ptr inst,
                                               TeskComponent_ptr component, node_ptr expr,
                                               Set_t index_vars) {
  return Resolver(inst, component).evaluate(expr, index_vars, true);
}

node_ptr TeskParamExprResolver_simplify_expression(TeskInstantiator_ptr inst,
                                                   TeskComponent_ptr component, node_ptr expr) {
  return Resolver(inst, component).evaluate(expr, nullptr, false);
}

node_ptr TeskParamExprResolver_resolve_only_arch_params(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr component,
                                                        node_ptr expr) {
  return Resolver(inst, component).resolve_only(expr);
}

node_ptr TeskParamExprResolver_eval_array_indexes_in_expr(TeskInstantiator_ptr inst,
                                                          TeskComponent_ptr component,
                                                          node_ptr expr) {
  Resolver r(inst, component);
  return r.array_indexes(r.normalized(expr));
}

node_ptr TeskParamExprResolver_resolve_param_port(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component, node_ptr port) {
  Resolver r(inst, component);
  node_ptr decl = ParamNodes_check_param_port_instance(port);
  node_ptr resolved = decl;
  node_ptr type = TeskComponent_get_port_type(component, decl);
  if (type != nullptr) {
    node_ptr new_type = type;
    if (TeskParamUtil_get_param_port_type(component, decl) != nullptr) {
      new_type = r.resolve_type(new_type);
    }
    new_type = r.resolve_array_size(new_type);
    if (new_type != type) {
      if (node_get_type(decl) == TESK_DIRECTED_PORT) {
        node_ptr inner = cdr(decl);
        resolved = r.relined(decl, car(decl), r.relined(inner, car(inner), new_type));
      } else {
        resolved = r.relined(decl, car(decl), new_type);
      }
    }
  }
  return ParamNodes_create_param_port(r.nodes, resolved, r.eval_guard(cdr(port), Set_MakeEmpty()));
}

node_ptr TeskParamExprResolver_resolve_param_type(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component, node_ptr type) {
  return Resolver(inst, component).resolve_type(type);
}

// TESK_SUB_ARRAY(CONS(instance, type), ARRAY_TYPE(TWODOTS(0, size), BOOLEAN)).
node_ptr TeskParamExprResolver_resolve_param_sub(TeskInstantiator_ptr inst,
                                                 TeskComponent_ptr component, node_ptr sub) {
  Resolver r(inst, component);
  node_ptr decl = car(sub);
  if (decl != nullptr && node_get_type(decl) == TESK_SUB_ARRAY) {
    decl = r.relined(decl, car(decl), r.resolve_array_size(cdr(decl)));
  }
  return r.relined(sub, decl, r.eval_guard(cdr(sub), Set_MakeEmpty()));
}

void TeskParamExprResolver_resolve_param_connection(TeskInstantiator_ptr inst,
                                                    TeskComponent_ptr component,
                                                    ParamTeskConnection_ptr connection) {
  Resolver r(inst, component);
  Olist_ptr bounds = ParamTeskConnection_get_iteration_bounds(connection);
  node_ptr guard = ParamTeskConnection_get_guard(connection);
  if (guard != nullptr) {
    Set_t indexes = TeskUtils_olist_to_set_and_modify(bounds, parse_bound_index);
    ParamTeskConnection_set_guard(connection, r.eval_guard(guard, indexes));
  }
  if (!ParamTeskConnection_is_guard_false(connection)) {
    OLIST_FOREACH(bounds, it) r.resolve_bound(ITERATION_BOUND(Oiter_element(it)));
  }
  ParamTeskConnection_set_left_side(connection,
                                    r.resolve_only(ParamTeskConnection_get_left_side(connection)));
  ParamTeskConnection_set_right_side(
      connection, r.resolve_only(ParamTeskConnection_get_right_side(connection)));
}

void TeskParamExprResolver_resolve_iteration_bound(TeskInstantiator_ptr inst,
                                                   TeskComponent_ptr component,
                                                   IterationBound_ptr bound) {
  Resolver(inst, component).resolve_bound(bound);
}

void TeskParamExprResolver_resolve_param_contract(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component,
                                                  ParamTeskContract_ptr contract) {
  Resolver r(inst, component);
  IterationBound_ptr bound = ParamTeskContract_get_iteration_bound(contract);
  if (bound != nullptr) r.resolve_bound(bound);
  node_ptr guard = ParamTeskContract_get_guard(contract);
  if (guard == nullptr) return;
  Set_t indexes = Set_MakeEmpty();
  if (bound != nullptr) {
    indexes = Set_AddMember(indexes, TeskParamUtil_parse_iter_bound(bound));
  }
  ParamTeskContract_set_guard(contract, r.eval_guard(guard, indexes));
}

node_ptr TeskParamExprResolver_resolve_it_bound_node(TeskInstantiator_ptr inst,
                                                     TeskComponent_ptr component, node_ptr body,
                                                     bool* instantiated) {
  Resolver r(inst, component);
  ParamNodes_check_param_refinedby_body_instance(body);
  *instantiated = true;
  if (cdr(body) == nullptr) return body;
  return NodeMgr_find_node(r.nodes, node_get_type(body), car(body),
                           r.resolve_range_node(cdr(body), instantiated));
}

node_ptr TeskParamExprResolver_resolve_iterative_nodes(TeskInstantiator_ptr inst,
                                                       TeskComponent_ptr component,
                                                       node_ptr formula) {
  return Resolver(inst, component).iteratives(formula, Set_MakeEmpty());
}

node_ptr TeskParamExprResolver_resolve_iterative_nodes_in_scope(TeskInstantiator_ptr inst,
                                                                TeskComponent_ptr component,
                                                                node_ptr formula, Set_t scope) {
  return Resolver(inst, component).iteratives(formula, scope);
}

node_ptr TeskParamExprResolver_resolve_iterative_node(TeskInstantiator_ptr inst,
                                                      TeskComponent_ptr component,
                                                      node_ptr iterative) {
  bool expanded = false;
  return Resolver(inst, component).iterative_node(iterative, Set_MakeEmpty(), &expanded);
}

namespace {

struct Renamer {
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  NodeMgr_ptr nodes;
  NodeList_ptr list;
  hash_ptr originals;

  node_ptr fresh_name(node_ptr original) {
    node_ptr name = TeskParamUtil_fresh_index_name(spec, component);
    NodeList_append(list, name);
    if (originals != nullptr) insert_assoc(originals, name, original);
    return name;
  }

  // Bottom up, so that an inner operator reusing the outer index name is
  // renamed first and the outer renaming reaches only its own occurrences.
  node_ptr rename(node_ptr expr) {
    if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
    // A directed port keeps its direction, a number, on the left.
    node_ptr left = node_get_type(expr) == TESK_DIRECTED_PORT ? car(expr) : rename(car(expr));
    node_ptr right = rename(cdr(expr));
    node_ptr result = (left == car(expr) && right == cdr(expr))
                          ? expr
                          : NodeMgr_find_node(nodes, node_get_type(expr), left, right);
    if (!TeskNode_is_iterative_formula(result)) return result;
    node_ptr index = TeskNode_get_iterative_formula_index_var(nodes, result);
    if (index == nullptr) return result;
    return TeskNode_substitute(nodes, result, index, fresh_name(index));
  }
};

}  // namespace

node_ptr TeskParamExprResolver_rename_iterative_nodes(TeskSpec_ptr spec,
                                                      TeskComponent_ptr component, node_ptr formula,
                                                      NodeList_ptr list, hash_ptr originals) {
  KorvuEnv_ptr env = node_env_of(component);
  Renamer renamer{spec, component, node_env_node_mgr(env), list, originals};
  return renamer.rename(tesk_normalize(env, formula));
}
