#include "tesk/core/param/TeskParamCompDefiner.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskUtils.h"

namespace {

struct DefinedComponentDestroy {
  void operator()(TeskComponent_TAG* c) const { TeskComponent_destroy(c); }
};
struct BoundDestroy {
  void operator()(IterationBound_TAG* b) const { IterationBound_destroy(b); }
};
struct ListDestroy {
  void operator()(Olist_TAG* l) const { Olist_destroy(l); }
};
struct SetRelease {
  void operator()(Set_TAG* s) const { Set_ReleaseSet(s); }
};
using BoundGuard = std::unique_ptr<IterationBound_TAG, BoundDestroy>;
using ListGuard = std::unique_ptr<Olist_TAG, ListDestroy>;
using SetGuard = std::unique_ptr<Set_TAG, SetRelease>;

// The number of index combinations of the integer ranges; none without a
// range.
long long combinations(const std::vector<IterationBound_ptr>& bounds) {
  long long count = bounds.empty() ? 0 : 1;
  for (IterationBound_ptr b : bounds) {
    count *= std::max(0, IterationBound_get_upper_bound(b) - IterationBound_get_lower_bound(b));
  }
  return count;
}

// Every combination of the integer ranges, the last range varying fastest.
template <typename Visit>
void for_each_combination(const std::vector<IterationBound_ptr>& bounds, Visit&& visit) {
  const long long count = combinations(bounds);
  std::vector<int> values(bounds.size());
  for (long long x = 0; x < count; ++x) {
    long long rest = x;
    for (size_t j = bounds.size(); j-- > 0;) {
      const int size =
          IterationBound_get_upper_bound(bounds[j]) - IterationBound_get_lower_bound(bounds[j]);
      values[j] = IterationBound_get_lower_bound(bounds[j]) + static_cast<int>(rest % size);
      rest /= size;
    }
    visit(values);
  }
}

struct Definer {
  TeskInstantiator_ptr inst;
  TeskComponent_ptr d;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;

  bool is_true(node_ptr g) { return g == nullptr || ExprMgr_is_true(exprs, g); }
  bool is_false(node_ptr g) { return g != nullptr && ExprMgr_is_false(exprs, g); }
  bool is_decided(node_ptr g) { return is_true(g) || is_false(g); }
  node_ptr number(int k) { return ExprMgr_number(exprs, k); }

  node_ptr eval(node_ptr e, Set_t index_vars = Set_MakeEmpty()) {
    return TeskParamExprResolver_eval_param_expr(inst, d, e, index_vars);
  }
  node_ptr resolve(node_ptr e) {
    return TeskParamExprResolver_resolve_only_arch_params(inst, d, e);
  }
  // The bounds of the bounded temporal operators in e folded to the
  // numbers the values make. The discrete type check takes only a number
  // as a bound, so a written instance whose bound stayed 1 + 1 (F [0, m +
  // 1] at m = 1) was refused where the parametric check decided it.
  node_ptr folded_time_bounds(node_ptr e) {
    if (e == nullptr || node_is_leaf(e) || Node_is_symbol(e)) return e;
    const int kind = node_get_type(e);
    const bool bounded = ((kind == G || kind == F || kind == H || kind == O) && cdr(e) != nullptr &&
                          node_get_type(cdr(e)) == TWODOTS) ||
                         kind == BOUNDED_U || kind == BOUNDED_S;
    node_ptr left = folded_time_bounds(car(e));
    node_ptr right = bounded ? cdr(e) : folded_time_bounds(cdr(e));
    if (bounded) {
      auto fold = [&](node_ptr b) {
        if (b == nullptr || node_get_type(b) == NUMBER || node_get_type(b) == PLUS_INFINITY) {
          return b;
        }
        node_ptr value = ExprMgr_simplify(wff_env_expr_mgr(env), compile_env_symb_table(env),
                                          tesk_normalize(env, b));
        return node_get_type(value) == NUMBER ? value : b;
      };
      node_ptr lower = fold(car(right));
      node_ptr upper = fold(cdr(right));
      if (lower != car(right) || upper != cdr(right)) {
        right = NodeMgr_find_node(nodes, TWODOTS, lower, upper);
      }
    }
    if (left == car(e) && right == cdr(e)) return e;
    return NodeMgr_find_node(nodes, kind, left, right);
  }
  node_ptr expand(node_ptr e) {
    if (!TeskNode_contains_iteratives_nodes(e)) return e;
    return TeskParamExprResolver_resolve_iterative_nodes(inst, d, e);
  }

  // The formula's top node again, with the given line (leaves and names are
  // shared and keep theirs).
  node_ptr with_line(node_ptr f, int line) {
    if (f == nullptr || node_is_leaf(f) || Node_is_symbol(f)) return f;
    return NodeMgr_new_lined_node(nodes, node_get_type(f), car(f), cdr(f), line);
  }

  // The normalised expression with each index variable replaced by its
  // value.
  node_ptr substitute_indexes(node_ptr e, const std::vector<IterationBound_ptr>& bounds,
                              const std::vector<int>& values) {
    if (e == nullptr) return nullptr;
    node_ptr result = tesk_normalize(env, e);
    for (size_t j = 0; j < bounds.size(); ++j) {
      result = TeskNode_substitute(nodes, result, IterationBound_get_index_var(bounds[j]),
                                   number(values[j]));
    }
    return result;
  }

  // 1. Guarded and array-sized ports.
  void ports() {
    hash_ptr table = TeskComponent_get_param_port_assoc(d);
    OLIST_FOREACH(TeskComponent_get_param_ports(d), it) {
      auto* port = static_cast<node_ptr>(Oiter_element(it));
      // A port an earlier instantiation declared is not declared twice.
      if (TeskComponent_is_param_port_instantiated(d, port)) continue;
      node_ptr resolved = TeskParamExprResolver_resolve_param_port(inst, d, port);
      Oiter_set_element(it, resolved);
      node_ptr decl = car(resolved);
      node_ptr guard = cdr(resolved);
      node_ptr name = TeskComponent_get_port_name(d, decl);
      if (name != nullptr) {
        insert_assoc(table, NodeMgr_find_atom(nodes, Tesk_get_atom_from_symbol(name)), resolved);
      }
      node_ptr size = TeskComponent_get_array_port_size_node(d, decl);
      const bool sized = size != nullptr && node_get_type(size) == NUMBER;
      const int value = sized ? node_get_int(size) : 0;
      TeskParamUtil_refuse_large_array(env, "port", name, size, node_get_lineno(decl));
      if (sized && value == 0) {
        Tesk_warning_or_error_message(
            env, 1, "Warning at line %d:\nparam port array '%N' has size 0, it will be removed\n",
            node_get_lineno(decl), name);
      } else if (sized && value < 0) {
        Tesk_warning_or_error_message(
            env, 0,
            "Error at line %d: cannot instantiate port array '%N' with size=%d, that is < 0\n",
            node_get_lineno(decl), name, value);
      }
      if (!is_decided(guard) || (size != nullptr && !sized)) continue;
      if (is_false(guard) || (sized && value == 0)) {
        TeskComponent_add_instantiated_param_port(d, resolved);
        continue;
      }
      // A range type whose bound still names a parameter leaves the port
      // parametric: recording it as instantiated would lose it.
      node_ptr declaration = TeskParamUtil_parse_param_port(d, resolved);
      if (declaration == nullptr) continue;
      TeskComponent_declare_interface_var(d, declaration);
      TeskComponent_add_instantiated_param_port(d, resolved);
    }
  }

  // 2. Guarded subcomponents and subcomponent arrays.
  void subcomponents() {
    hash_ptr table = TeskComponent_get_param_sub_assoc(d);
    OLIST_FOREACH(TeskComponent_get_param_sub_list(d), it) {
      auto* entry = static_cast<node_ptr>(Oiter_element(it));
      node_ptr resolved = TeskParamExprResolver_resolve_param_sub(inst, d, entry);
      Oiter_set_element(it, resolved);
      node_ptr name = TeskComponent_get_param_sub_name(d, resolved);
      insert_assoc(table, name, resolved);
      node_ptr decl = car(resolved);
      if (!is_true(cdr(resolved)) || TeskComponent_is_sub_declared(d, name)) continue;
      if (node_get_type(decl) == TESK_SUB) {
        TeskComponent_declare_sub(d, decl);
        continue;
      }
      const int line = node_get_lineno(entry) > 0 ? node_get_lineno(entry) : node_get_lineno(decl);
      TeskParamUtil_refuse_large_array(env, "subcomponent", name,
                                       TeskComponent_get_sub_array_size_node(d, name), line);
      const int size = TeskComponent_get_sub_array_size(d, name);
      if (size != -1) TeskComponent_define_array_var(d, name, cdr(car(decl)), size);
    }
  }

  node_ptr rebuilt_assertion(node_ptr assertion, node_ptr formula) {
    node_ptr definition = car(assertion);
    return NodeMgr_new_lined_node(
        nodes, node_get_type(assertion),
        NodeMgr_new_lined_node(nodes, node_get_type(definition), car(definition), formula,
                               node_get_lineno(definition)),
        cdr(assertion), node_get_lineno(assertion));
  }

  // Applies fn to the formula of every assertion of the list, storing the
  // changed ones back under their names.
  template <typename Fn>
  void rewrite_assertions(Olist_ptr assertions, bool interface, Fn&& fn) {
    OLIST_FOREACH(assertions, it) {
      auto* assertion = static_cast<node_ptr>(Oiter_element(it));
      node_ptr definition = car(assertion);
      if (definition == nullptr) continue;
      node_ptr formula = fn(cdr(definition));
      if (formula == cdr(definition)) continue;
      node_ptr rebuilt = rebuilt_assertion(assertion, formula);
      Oiter_set_element(it, rebuilt);
      TeskComponent_set_assertion(d, car(definition), rebuilt, interface);
    }
  }

  template <typename Fn>
  void rewrite_contract(TeskContract_ptr contract, Fn&& fn) {
    if (!TeskContract_is_assumption_assertion(contract)) {
      node_ptr a = TeskContract_get_assumption(contract);
      node_ptr changed = fn(a);
      if (changed != a) TeskContract_set_assumption(contract, changed);
    }
    if (!TeskContract_is_guarantee_assertion(contract)) {
      node_ptr g = TeskContract_get_guarantee(contract);
      node_ptr changed = fn(g);
      if (changed != g) TeskContract_set_guarantee(contract, changed);
    }
  }

  Set_t connection_indexes(ParamTeskConnection_ptr connection) {
    Set_t set = Set_MakeEmpty();
    OLIST_FOREACH(ParamTeskConnection_get_iteration_bounds(connection), it) {
      set = Set_AddMember(set, TeskParamUtil_parse_iter_bound(ITERATION_BOUND(Oiter_element(it))));
    }
    return set;
  }

  // 3. Iterative operators in contracts, assertions and connections.
  void iteratives() {
    auto fn = [&](node_ptr f) { return expand(f); };
    for (auto* contract : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(d))) {
      rewrite_contract(contract, fn);
    }
    rewrite_assertions(TeskComponent_get_ltlspec_list(d), true, fn);
    rewrite_assertions(TeskComponent_get_ltlspec_ref_list(d), false, fn);
    for (node_ptr connection : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(d))) {
      if (!TeskNode_contains_iteratives_nodes(cdr(connection))) continue;
      TeskComponent_update_connection(d, car(connection), expand(cdr(connection)));
    }
    // A DEFINE's body and the refinement's formulas too: their index
    // variables are declared nowhere, so an operator left in them made the
    // instance fail the type check (and the written instance unreadable).
    TeskUtils_map_refinement_formulas(d, fn);
    for (node_ptr name : TeskCompSymbIter_symbols(
             d, TESK_ITER_LAYER_INTERFACE | TESK_ITER_LAYER_REFINEMENT, TESK_ITER_DEFINES)) {
      node_ptr body = TeskComponent_get_define_body(d, name);
      node_ptr expanded = expand(body);
      if (expanded != body) TeskComponent_set_define_body(d, name, expanded);
    }
    // An operator whose range uses the connection's own index variables is
    // expanded once those are replaced by numbers (step 4).
    for (auto* connection :
         tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(d))) {
      node_ptr right = ParamTeskConnection_get_right_side(connection);
      if (!TeskNode_contains_iteratives_nodes(right)) continue;
      SetGuard scope(connection_indexes(connection));
      ParamTeskConnection_set_right_side(
          connection,
          TeskParamExprResolver_resolve_iterative_nodes_in_scope(inst, d, right, scope.get()));
    }
  }

  ParamTeskConnection_ptr parametric_copy(node_ptr left, node_ptr right, node_ptr guard,
                                          const std::vector<IterationBound_ptr>& open) {
    ParamTeskConnection_ptr c = ParamTeskConnection_create(env, left, right, guard, nullptr);
    Olist_ptr copies = Olist_create();
    for (IterationBound_ptr b : open) Olist_append(copies, IterationBound_copy(b));
    Olist_destroy(ParamTeskConnection_get_iteration_bounds(c));
    ParamTeskConnection_set_iteration_bounds(c, copies);
    return c;
  }

  // 4. Connections replicated over ranges and switched by guards.
  void param_connections() {
    std::unordered_set<node_ptr> targets;
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(d))) {
      targets.insert(tesk_normalize(env, car(c)));
    }
    auto connect = [&](node_ptr left, node_ptr right, int line) {
      node_ptr node = NodeMgr_new_lined_node(nodes, TESK_CONNECTION, left, right, line);
      if (targets.insert(tesk_normalize(env, left)).second) {
        TeskComponent_add_connection(d, node);
      } else {
        Olist_append(TeskComponent_get_connection_list(d), node);
      }
    };
    for (auto* c :
         tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(d))) {
      if (TeskComponent_is_param_connection_instantiated(d, c)) continue;
      TeskParamExprResolver_resolve_param_connection(inst, d, c);
      node_ptr left_before = ParamTeskConnection_get_left_side(c);
      const int line = left_before != nullptr ? node_get_lineno(left_before) : 0;
      if (!ParamTeskConnection_has_iterators(c)) {
        node_ptr guard = ParamTeskConnection_get_guard(c);
        if (!is_decided(guard)) continue;
        if (is_true(guard)) {
          targets.insert(tesk_normalize(env, left_before));
          TeskComponent_add_connection(
              d, NodeMgr_new_lined_node(nodes, TESK_CONNECTION, left_before,
                                        ParamTeskConnection_get_right_side(c), line));
        }
        TeskComponent_add_instantiated_param_connection(d, c);
        continue;
      }
      ListGuard open_list(ParamTeskConnection_get_non_instantiable_iter_bounds(c));
      ParamTeskConnection_normalize(c);
      ListGuard closed_list(ParamTeskConnection_get_instantiable_iter_bounds(c));
      const auto open = tesk_olist_items<IterationBound_ptr>(open_list.get());
      const auto closed = tesk_olist_items<IterationBound_ptr>(closed_list.get());
      bool decided = open.empty() || ParamTeskConnection_is_guard_false(c);
      if (!ParamTeskConnection_is_guard_false(c)) {
        for_each_combination(closed, [&](const std::vector<int>& values) {
          node_ptr left = substitute_indexes(ParamTeskConnection_get_left_side(c), closed, values);
          node_ptr right =
              expand(substitute_indexes(ParamTeskConnection_get_right_side(c), closed, values));
          node_ptr guard = ParamTeskConnection_get_guard(c);
          if (guard != nullptr) {
            guard = TeskParamExprResolver_simplify_expression(
                inst, d, substitute_indexes(guard, closed, values));
          }
          if (decided && is_false(guard)) return;
          if (decided && is_true(guard)) {
            connect(left, right, line);
            return;
          }
          // From the first undecided guard on, every combination stays
          // parametric.
          decided = false;
          TeskComponent_add_param_connection(d, parametric_copy(left, right, guard, open));
        });
      }
      // A false guard leaves its ranges unresolved, but no value can make
      // such a connection hold.
      if (ParamTeskConnection_is_guard_false(c) || combinations(closed) > 0 || open.empty()) {
        TeskComponent_add_instantiated_param_connection(d, c);
      }
    }
  }

  // A plain contract for one index value (or none) of a parametric one.
  TeskContract_ptr contract_instance(ParamTeskContract_ptr pc, node_ptr name,
                                     const std::vector<IterationBound_ptr>& bounds,
                                     const std::vector<int>& values) {
    TeskSyntacticCheck_check_for_double_definition_inst_contract(
        env, TeskComponent_get_contract_assoc(d), name);
    TeskContract_ptr contract = TeskContract_copy(TESK_CONTRACT(pc));
    TeskContract_set_id(contract, name);
    rewrite_contract(contract, [&](node_ptr f) {
      node_ptr replaced = substitute_indexes(f, bounds, values);
      // An index computed from the range's variable is folded, so that an
      // element outside its array is the undefined name it is.
      if (!bounds.empty()) replaced = unless_same(replaced, eval_indexes(replaced));
      return with_line(expand(replaced), node_get_lineno(f));
    });
    return contract;
  }

  // 5. Contracts replicated over a range and switched by a guard.
  void param_contracts() {
    for (auto* pc : tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(d))) {
      node_ptr name = ParamTeskContract_get_id(pc);
      if (TeskComponent_is_param_contract_instantiated(d, name)) continue;
      IterationBound_ptr bound = ParamTeskContract_get_iteration_bound(pc);
      TeskParamExprResolver_resolve_param_contract(inst, d, pc);
      node_ptr guard = ParamTeskContract_get_guard(pc);
      const bool bound_known = bound == nullptr || IterationBound_is_instantiated(bound);
      if (bound != nullptr && bound_known && !is_decided(guard)) {
        // A guard naming the index selects instances of the range.
        const std::vector<IterationBound_ptr> bounds{bound};
        std::vector<int> admitted;
        if (!admitted_indexes(guard, bounds, admitted)) continue;
        for (int k : admitted) {
          node_ptr instance_name =
              NodeMgr_new_lined_node(nodes, ARRAY, name, number(k), node_get_lineno(name));
          TeskComponent_add_contract(d, contract_instance(pc, instance_name, bounds, {k}));
        }
        TeskComponent_add_instantiated_param_contract(d, name);
        continue;
      }
      if (!is_false(guard) && !(bound_known && is_true(guard))) continue;
      if (is_true(guard) && bound != nullptr) {
        const std::vector<IterationBound_ptr> bounds{bound};
        for_each_combination(bounds, [&](const std::vector<int>& values) {
          node_ptr instance_name =
              NodeMgr_new_lined_node(nodes, ARRAY, name, number(values[0]), node_get_lineno(name));
          TeskComponent_add_contract(d, contract_instance(pc, instance_name, bounds, values));
        });
      } else if (is_true(guard)) {
        TeskComponent_add_contract(d, contract_instance(pc, name, {}, {}));
      }
      TeskComponent_add_instantiated_param_contract(d, name);
    }
  }

  // The values of the instantiated range whose guard, with the index
  // replaced by the value, is TRUE; false when the values leave some guard
  // undecided.
  bool admitted_indexes(node_ptr guard, const std::vector<IterationBound_ptr>& bounds,
                        std::vector<int>& admitted) {
    bool decided = true;
    for_each_combination(bounds, [&](const std::vector<int>& values) {
      if (!decided) return;
      node_ptr g = eval(substitute_indexes(guard, bounds, values));
      if (is_true(g)) {
        admitted.push_back(values[0]);
      } else if (!is_false(g)) {
        decided = false;
      }
    });
    return decided;
  }

  // A refinement entry; one already there is replaced and its set released.
  void put_refinement(node_ptr contract, Set_t refiners) {
    node_ptr key = tesk_normalize(env, contract);
    auto* old = static_cast<Set_t>(find_assoc(TeskComponent_get_refine_assoc(d), key));
    TeskComponent_update_refinedby(d, key, refiners);
    if (old != nullptr && old != refiners) Set_ReleaseSet(old);
  }

  std::vector<BoundGuard> bounds_of_ranges(node_ptr ranges) {
    std::vector<BoundGuard> bounds;
    if (ranges == nullptr) return bounds;
    if (ParamNodes_is_for_clause(ranges)) {
      for (node_ptr l = car(ranges); l != nullptr; l = cdr(l)) {
        bounds.emplace_back(IterationBound_create(env, car(l)));
      }
    } else {
      bounds.emplace_back(IterationBound_create(env, ranges));
    }
    for (auto& b : bounds) TeskParamExprResolver_resolve_iteration_bound(inst, d, b.get());
    return bounds;
  }

  static std::vector<IterationBound_ptr> raw(const std::vector<BoundGuard>& bounds) {
    std::vector<IterationBound_ptr> result;
    for (const auto& b : bounds) result.push_back(b.get());
    return result;
  }

  Set_t indexes_of(const std::vector<IterationBound_ptr>& bounds) {
    Set_t set = Set_MakeEmpty();
    for (IterationBound_ptr b : bounds) set = Set_AddMember(set, TeskParamUtil_parse_iter_bound(b));
    return set;
  }

  // The resolved range node: the range itself, or a for clause of them.
  node_ptr range_node(node_ptr ranges, const std::vector<IterationBound_ptr>& bounds) {
    if (!ParamNodes_is_for_clause(ranges)) return IterationBound_get_self_as_node(bounds[0]);
    node_ptr list = nullptr;
    for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
      list = NodeMgr_cons(nodes, IterationBound_get_self_as_node(*it), list);
    }
    return NodeMgr_cons(nodes, list, nullptr);
  }

  // A plain refining element with the values of the parameters its indexes
  // name, each such index folded to a number (r[1 - n] is r[0] for n = 1),
  // as the indexes of connections are: the element then names an instance
  // of the defined architecture and no longer a parameter.
  node_ptr settled_element(node_ptr m) {
    if (m == nullptr || node_get_type(m) == TESK_PARAM_REFINEDBY_BODY) return m;
    node_ptr resolved = resolve(m);
    return resolved == m ? m : eval_indexes(resolved);
  }

  // The instance a ranged refining element picks for the values of its
  // index variables: an index computed from them (r[i + 1]) is folded to
  // the number it names, as a parameter's is.
  node_ptr picked_element(node_ptr m, const std::vector<IterationBound_ptr>& bounds,
                          const std::vector<int>& values) {
    node_ptr substituted = substitute_indexes(m, bounds, values);
    if (substituted == nullptr || node_get_type(substituted) == TESK_PARAM_REFINEDBY_BODY) {
      return substituted;
    }
    return eval_indexes(resolve(substituted));
  }

  Set_t settled_elements(Set_t refiners) {
    Set_t result = Set_MakeEmpty();
    for (node_ptr m : tesk_set_members(refiners)) {
      result = Set_AddMember(result, settled_element(m));
    }
    return result;
  }

  // The refining elements with their ranges expanded and guards decided as
  // far as the values allow.
  Set_t get_refinedby_body_defined(Set_t refiners) {
    Set_t result = Set_MakeEmpty();
    // A range or guard in error leaves through an exception: the set built
    // so far goes with it.
    try {
      for (node_ptr m : tesk_set_members(refiners)) {
        if (m == nullptr || node_get_type(m) != TESK_PARAM_REFINEDBY_BODY) {
          result = Set_AddMember(result, settled_element(m));
          continue;
        }
        ParamNodes_check_param_refinedby_body_instance(m);
        const bool guarded = car(m) != nullptr && node_get_type(car(m)) == CONS;
        node_ptr reference = guarded ? car(car(m)) : car(m);
        node_ptr guard = guarded ? cdr(car(m)) : nullptr;
        const auto owned = bounds_of_ranges(cdr(m));
        const auto bounds = raw(owned);
        guard = guard != nullptr ? eval(guard, indexes_of(bounds)) : nullptr;
        if (is_false(guard)) continue;
        if (bounds.empty()) {
          // A decided element is a plain reference, as in a refinement
          // written without a guard.
          result = Set_AddMember(result, is_true(guard) ? settled_element(reference)
                                                        : ParamNodes_create_refinedby_body(
                                                              nodes, reference, nullptr, guard));
          continue;
        }
        bool instantiated = true;
        for (IterationBound_ptr b : bounds) instantiated &= IterationBound_is_instantiated(b);
        if (!instantiated) {
          result = Set_AddMember(result, ParamNodes_create_refinedby_body(
                                             nodes, reference, range_node(cdr(m), bounds), guard));
          continue;
        }
        for_each_combination(bounds, [&](const std::vector<int>& values) {
          node_ptr r = picked_element(reference, bounds, values);
          if (is_true(guard)) {
            result = Set_AddMember(result, r);
            return;
          }
          node_ptr g = eval(substitute_indexes(guard, bounds, values));
          if (is_false(g)) return;
          result = Set_AddMember(
              result, is_true(g)
                          ? r
                          : NodeMgr_find_node(nodes, TESK_PARAM_REFINEDBY_BODY,
                                              NodeMgr_find_node(nodes, CONS, r, g), nullptr));
        });
      }
    } catch (...) {
      Set_ReleaseSet(result);
      throw;
    }
    return result;
  }

  // 6. Refinements of parametric contracts.
  void param_refinements() {
    hash_ptr table = TeskComponent_get_param_refine_assoc(d);
    for (node_ptr head : tesk_assoc_keys(table)) {
      if (TeskComponent_is_param_refinedby_instantiated(d, head)) continue;
      auto* refiners = static_cast<Set_t>(find_assoc(table, head));
      ParamNodes_check_param_contract_header_instance(head);
      node_ptr name = car(head);
      node_ptr index = car(car(cdr(head)));
      node_ptr guard = cdr(car(cdr(head)));
      node_ptr range = cdr(cdr(head));
      BoundGuard bound(range != nullptr ? IterationBound_create(env, range) : nullptr);
      // The guard may speak of the contract's index variable, as the
      // contract's own guard may.
      if (guard != nullptr) {
        Set_t allowed = Set_MakeEmpty();
        if (index != nullptr) allowed = Set_AddMember(allowed, NodeMgr_find_atom(nodes, index));
        guard = eval(guard, allowed);
        if (is_false(guard)) {
          TeskComponent_add_instantiated_param_refinedby(d, head);
          continue;
        }
      }
      bool bound_known = true;
      if (bound != nullptr) {
        TeskParamExprResolver_resolve_iteration_bound(inst, d, bound.get());
        bound_known = IterationBound_is_instantiated(bound.get());
      }
      if (bound != nullptr && bound_known && !is_decided(guard)) {
        const std::vector<IterationBound_ptr> bounds{bound.get()};
        std::vector<int> admitted;
        if (admitted_indexes(guard, bounds, admitted)) {
          for (int k : admitted) {
            Set_t instances = Set_MakeEmpty();
            for (node_ptr m : tesk_set_members(refiners)) {
              instances = Set_AddMember(instances, picked_element(m, bounds, {k}));
            }
            put_refinement(NodeMgr_find_node(nodes, ARRAY, name, number(k)), instances);
          }
          TeskComponent_add_instantiated_param_refinedby(d, head);
          continue;
        }
      }
      if (bound_known && is_true(guard)) {
        if (bound == nullptr) {
          put_refinement(name, settled_elements(refiners));
        } else {
          const std::vector<IterationBound_ptr> bounds{bound.get()};
          for_each_combination(bounds, [&](const std::vector<int>& values) {
            Set_t instances = Set_MakeEmpty();
            for (node_ptr m : tesk_set_members(refiners)) {
              instances = Set_AddMember(instances, picked_element(m, bounds, values));
            }
            put_refinement(NodeMgr_find_node(nodes, ARRAY, name, number(values[0])), instances);
          });
        }
        TeskComponent_add_instantiated_param_refinedby(d, head);
        continue;
      }
      node_ptr new_head = NodeMgr_find_node(
          nodes, CONS, name,
          NodeMgr_find_node(
              nodes, CONS, NodeMgr_find_node(nodes, CONS, index, guard),
              bound != nullptr ? IterationBound_get_self_as_node(bound.get()) : nullptr));
      Set_t defined = get_refinedby_body_defined(refiners);
      TeskComponent_remove_param_refinedby(d, head);
      if (Set_IsEmpty(defined)) {
        Set_ReleaseSet(defined);
      } else {
        TeskComponent_add_param_refinedby(d, new_head, defined);
      }
    }
  }

  // 7. Ordinary refinements.
  void refinements() {
    hash_ptr table = TeskComponent_get_refine_assoc(d);
    for (node_ptr contract : tesk_assoc_keys(table)) {
      auto* refiners = static_cast<Set_t>(find_assoc(table, contract));
      Set_t defined = get_refinedby_body_defined(refiners);
      if (Set_IsEmpty(defined)) {
        // Every refiner's guard is false: the contract is no longer refined,
        // as in the written instance, which has no REFINEDBY line for it.
        remove_assoc(table, contract);
        Set_ReleaseSet(defined);
      } else {
        TeskComponent_update_refinedby(d, contract, defined);
      }
      Set_ReleaseSet(refiners);
    }
  }

  // 8. Connections into subcomponent arrays of known size.
  void sub_array_connections() {
    for (auto* c :
         tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(d))) {
      if (TeskComponent_is_param_connection_instantiated(d, c) ||
          !ParamTeskConnection_has_iterators(c)) {
        continue;
      }
      node_ptr left = ParamTeskConnection_get_left_side(c);
      if (left == nullptr || node_get_type(left) != DOT) continue;
      node_ptr context = car(left);
      if (context == nullptr || node_get_type(context) != ARRAY ||
          !ParamTeskConnection_has_index_var(c, cdr(context))) {
        continue;
      }
      const int size = TeskComponent_get_sub_array_size(d, car(context));
      if (size <= 0) continue;
      ListGuard expanded(ParamTeskConnection_expand_for_to_if(c, size));
      for (auto* e : tesk_olist_items<ParamTeskConnection_ptr>(expanded.get())) {
        TeskComponent_add_param_connection(d, e);
      }
      TeskComponent_add_instantiated_param_connection(d, c);
    }
  }

  // 9. Connections: array indexes evaluated, values of subcomponent
  // parameters evaluated (or resolved when not architectural).
  void connections(TeskSpec_ptr spec) {
    hash_ptr table = TeskComponent_get_connection_assoc(d);
    OLIST_FOREACH(TeskComponent_get_connection_list(d), it) {
      auto* connection = static_cast<node_ptr>(Oiter_element(it));
      node_ptr left = car(connection);
      remove_assoc(table, left);
      node_ptr new_left = unless_same(left, eval_indexes(left));
      node_ptr new_right = unless_same(cdr(connection), eval_indexes(cdr(connection)));
      node_ptr node = new_left == left && new_right == cdr(connection)
                          ? connection
                          : NodeMgr_new_lined_node(nodes, node_get_type(connection), new_left,
                                                   new_right, node_get_lineno(connection));
      if (TeskParamUtil_is_subcomp_parameter(spec, d, new_left)) {
        TeskComponent_ptr sub = TeskParamUtil_get_param_subcomp(spec, d, car(new_left));
        node_ptr param = TeskNode_get_uncontextualized_expr(nodes, new_left);
        node_ptr value = TeskArchParamHandler_is_an_arch_parameter(inst, sub, param)
                             ? eval(lined(new_right, node_get_lineno(connection)))
                             : resolve(new_right);
        if (value != new_right) {
          node = NodeMgr_new_lined_node(nodes, TESK_CONNECTION, new_left, value,
                                        node_get_lineno(left));
        }
      }
      Oiter_set_element(it, node);
      insert_assoc(table, car(node), cdr(node));
    }
  }

  // The arithmetic at the top of e on a node of the line: a shared
  // expression carries the line of its first occurrence, which a refused
  // value would name.
  node_ptr lined(node_ptr e, int line) {
    if (e == nullptr || line <= 0) return e;
    switch (node_get_type(e)) {
      case PLUS:
      case MINUS:
      case TIMES:
      case DIVIDE:
      case MOD:
      case UMINUS:
        return NodeMgr_new_lined_node(nodes, node_get_type(e), car(e), cdr(e), line);
      default:
        return e;
    }
  }

  node_ptr eval_indexes(node_ptr e) {
    return TeskParamExprResolver_eval_array_indexes_in_expr(inst, d, e);
  }
  // The original expression (with its lines) when evaluation changed
  // nothing but its normal form.
  node_ptr unless_same(node_ptr original, node_ptr evaluated) {
    return evaluated == tesk_normalize(env, original) ? original : evaluated;
  }

  // 10. Parameter assumptions.
  void assumptions() {
    OLIST_FOREACH(TeskComponent_get_parameter_assumptions(d), it) {
      auto* assumption = static_cast<node_ptr>(Oiter_element(it));
      node_ptr value = eval(assumption);
      if (is_false(value)) {
        Tesk_warning_or_error_message(
            env, 0,
            "Error: component instantiation does not respect parameter assumption '%N' at line "
            "%d\n",
            assumption, node_get_lineno(assumption));
      }
      Oiter_set_element(it, value);
    }
  }

  // 11. Values substituted everywhere else.
  void substitute_values() {
    // Only a formula the values changed: a written bound keeps its text and
    // line for the type check's own message.
    auto fn = [&](node_ptr f) {
      node_ptr resolved = resolve(f);
      return resolved == f ? f : folded_time_bounds(resolved);
    };
    // The refinement's formulas and assertions, the behaviour's as the
    // constraint: the behaviour once kept the parameters, so that
    // r[n - 1].outp named a subcomponent no instance has. An index is folded
    // to the number it names, as a connection's is: r[3 - 2].outp names no
    // subcomponent either, and the written instance did not read back.
    auto valued = [&](node_ptr f) {
      node_ptr resolved = resolve(f);
      return unless_same(resolved, eval_indexes(resolved));
    };
    for (auto* contract : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(d))) {
      rewrite_contract(contract, fn);
    }
    for (auto* pc : tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(d))) {
      rewrite_contract(TESK_CONTRACT(pc), fn);
    }
    rewrite_assertions(TeskComponent_get_ltlspec_list(d), true, fn);
    rewrite_assertions(TeskComponent_get_ltlspec_ref_list(d), false, valued);
    for (auto* c :
         tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(d))) {
      if (TeskComponent_is_param_connection_instantiated(d, c)) continue;
      ParamTeskConnection_set_left_side(c, resolve(ParamTeskConnection_get_left_side(c)));
      ParamTeskConnection_set_right_side(c, resolve(ParamTeskConnection_get_right_side(c)));
    }
    TeskUtils_map_refinement_formulas(d, valued);
    validation_props();
  }

  // The formula of a validation property as the others: without the values
  // and expansions, it named parameters the instance no longer has (and
  // index variables it never had), so that the validation check refused
  // the instance and the written instance did not read back. The records
  // are shared by the copies of the type, so a changed one is replaced.
  void validation_props() {
    hash_ptr table = TeskComponent_get_validation_props_assoc(d);
    for (node_ptr key : TeskComponent_get_validation_prop_keys(d)) {
      auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(table, key));
      node_ptr assertion = TeskValidationProp_get_assertion(prop);
      if (assertion == nullptr) continue;
      node_ptr changed = resolve(expand(assertion));
      if (changed == assertion) continue;
      TeskComponent_add_validation_prop(
          d, TeskValidationProp_create(env, TeskValidationProp_get_prop_id(prop),
                                       TeskValidationProp_get_comp_id(prop),
                                       Olist_copy(TeskValidationProp_get_props(prop)), changed,
                                       TeskValidationProp_get_validation_type(prop)));
    }
  }
};

TeskComponent_ptr define_param_component(TeskInstantiator_ptr inst, TeskComponent_ptr type,
                                         node_ptr assignment) {
  KorvuEnv_ptr env = node_env_of(type);
  std::unique_ptr<TeskComponent_TAG, DefinedComponentDestroy> defined(TeskComponent_copy(type));
  TeskComponent_add_arch_parameters_from_cons(defined.get(), assignment);
  Definer definer{inst, defined.get(), env, node_env_node_mgr(env), wff_env_expr_mgr(env)};
  definer.ports();
  definer.subcomponents();
  definer.iteratives();
  definer.param_connections();
  definer.param_contracts();
  definer.param_refinements();
  definer.refinements();
  definer.sub_array_connections();
  definer.connections(TeskInstantiator_get_tesk_spec(inst));
  definer.assumptions();
  definer.substitute_values();
  return defined.release();
}

}  // namespace

TeskComponent_ptr TeskParamCompDefiner_define_component(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr type,
                                                        node_ptr assignment) {
  KorvuEnv_ptr env = node_env_of(type);
  node_ptr unique = TeskParamUtil_get_unique_assignment(inst, type, assignment);
  node_ptr key =
      NodeMgr_find_node(node_env_node_mgr(env), CONS, TeskComponent_get_name(type), unique);
  hash_ptr cache = TeskInstantiator_get_partial_comp_cache(inst);
  auto* cached = static_cast<TeskComponent_ptr>(find_assoc(cache, key));
  if (cached != nullptr) return cached;
  TeskComponent_ptr defined = define_param_component(inst, type, unique);
  insert_assoc(cache, key, defined);
  return defined;
}

TeskComponent_ptr TeskParamCompDefiner_define_component_once(TeskInstantiator_ptr inst,
                                                             TeskComponent_ptr type,
                                                             node_ptr assignment) {
  return define_param_component(inst, type,
                                TeskParamUtil_get_unique_assignment(inst, type, assignment));
}
