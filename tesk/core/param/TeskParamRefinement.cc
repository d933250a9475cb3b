#include "tesk/core/param/TeskParamRefinement.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

KorvuEnv_ptr env_of_component(TeskComponent_ptr c) {
  return node_env_of(c);
}

SymbTable_ptr table_of(TeskComponent_ptr c) {
  return TeskComponent_get_symb_table(c);
}

// Writes "step: " and the message on the contract tool's logger when the
// verbose level is at least level.
template <typename... Args>
void log_step(KorvuEnv_ptr env, int level, const char* step, const char* fmt, Args... args) {
  if (!opt_verbose_level_ge(node_env_options(env), level)) return;
  Logger_ptr logger = tesk_logger(env);
  Logger_log(logger, "%s: ", step);
  Logger_nlog(logger, node_env_wff_printer(env), fmt, args...);
}

// Logs the step's result at level 3 and returns it.
node_ptr logged_result(KorvuEnv_ptr env, const char* step, node_ptr result) {
  log_step(env, 3, step, "Return value: '%N'\n", result);
  return result;
}

// The expression in the instance's name space, but for the constants of the
// instance's type and the index variables of its iterative operators.
node_ptr contextualize_subcomp_expr(TeskSpec_ptr spec, TeskComponent_ptr component,
                                    node_ptr instance, node_ptr f) {
  KorvuEnv_ptr env = env_of_component(component);
  TeskComponent_ptr type = TeskSpec_get_subcomponent(spec, component, instance);
  if (type == nullptr) type = TeskSpec_get_param_subcomponent(spec, component, instance);
  Set_t exempt = TeskNode_get_it_index_vars_from_formula(node_env_node_mgr(env), f);
  if (type != nullptr) {
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(f, &symbols);
    for (node_ptr s : tesk_set_members(symbols)) {
      if (TeskComponent_is_symbol_constant(type, s)) exempt = Set_AddMember(exempt, s);
    }
    Set_ReleaseSet(symbols);
  }
  node_ptr result = TeskNode_contextualize_expr(env, f, instance, exempt);
  Set_ReleaseSet(exempt);
  return result;
}

// A range node: CONS(lower relation, upper relation), or the first range
// of a for clause.
node_ptr single_range(node_ptr range) {
  while (range != nullptr && node_get_type(range) == CONS && car(range) != nullptr &&
         node_get_type(car(range)) == CONS) {
    range = car(range);
  }
  return range;
}

node_ptr range_index(node_ptr range) {
  return cdr(car(range));
}

bool is_true_or_false(ExprMgr_ptr exprs, node_ptr f) {
  return ExprMgr_is_true(exprs, f) || ExprMgr_is_false(exprs, f);
}

node_ptr iterate(NodeMgr_ptr nodes, int kind, node_ptr body, node_ptr range) {
  return NodeMgr_find_node(nodes, kind, body, range);
}

enum class Kind { guarantee, assumption };

// The form of one reference sub.c (sub possibly inst[k], c possibly c[k]).
node_ptr single_subcomp_po_of(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr reference,
                              Kind kind) {
  KorvuEnv_ptr env = env_of_component(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr instance = TeskNode_pop_context(env, reference);
  node_ptr name = TeskNode_get_uncontextualized_expr(nodes, reference);
  TeskComponent_ptr type = TeskSpec_get_subcomponent(spec, component, instance);
  if (type == nullptr) type = TeskSpec_get_param_subcomponent(spec, component, instance);
  if (type == nullptr) return ExprMgr_true(exprs);
  const bool async = TeskComponent_is_async(component);
  TeskContract_ptr plain = TeskComponent_get_contract(type, name);
  if (plain != nullptr) {
    node_ptr f = kind == Kind::guarantee ? TeskContract_get_norm_guarantee(plain)
                                         : ExprMgr_not(exprs, TeskContract_get_assumption(plain));
    if (async) f = TeskAsync_rewrite_with_stuttering(type, f);
    return contextualize_subcomp_expr(spec, component, instance, f);
  }
  for (auto* x : tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(type))) {
    node_ptr id = ParamTeskContract_get_id(x);
    const bool element = node_get_type(name) == ARRAY && car(name) == id;
    if (!element && name != id) continue;
    node_ptr f = nullptr;
    if (element && kind == Kind::assumption) {
      node_ptr guard = ParamTeskContract_get_guard(x);
      f = ExprMgr_implies(exprs, guard != nullptr ? guard : ExprMgr_true(exprs),
                          ParamTeskContract_get_assumption(x));
    } else {
      f = ParamTeskContract_get_guarded_norm_guarantee(x);
    }
    if (async) f = TeskAsync_rewrite_with_stuttering(type, f);
    f = contextualize_subcomp_expr(spec, component, instance, f);
    if (element) {
      node_ptr index = TeskNode_concat_contexts(env, instance, ParamTeskContract_get_index_var(x));
      f = TeskNode_substitute(nodes, f, index, cdr(name));
    }
    return f;
  }
  return ExprMgr_true(exprs);
}

node_ptr single_subcomp_po(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr reference,
                           Kind kind) {
  KorvuEnv_ptr env = env_of_component(component);
  const char* step = "get_single_subcomp_po";
  log_step(env, 3, step, "Getting sub proof obligation for refined element: '%N'\n", reference);
  return logged_result(env, step, single_subcomp_po_of(spec, component, reference, kind));
}

// The reference inside an element, its guard and its range.
struct Element {
  node_ptr reference;
  node_ptr guard = nullptr;
  node_ptr range = nullptr;
};

Element parts_of(node_ptr element) {
  if (node_get_type(element) != TESK_PARAM_REFINEDBY_BODY) return Element{element};
  Element e{car(element)};
  if (node_get_type(e.reference) == CONS) {
    e.guard = cdr(e.reference);
    e.reference = car(e.reference);
  }
  e.range = single_range(cdr(element));
  return e;
}

// The guarantee form of a refining element.
node_ptr subcomp_po(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr element) {
  KorvuEnv_ptr env = env_of_component(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "tpr_get_subcomp_po";
  log_step(env, 3, step, "input value: '%N'\n", element);
  const Element e = parts_of(element);
  node_ptr f = single_subcomp_po(spec, component, e.reference, Kind::guarantee);
  if (e.range != nullptr && !is_true_or_false(exprs, f)) {
    f = iterate(node_env_node_mgr(env_of_component(component)), TESK_BIG_AND, f, e.range);
  }
  if (e.guard != nullptr) f = ExprMgr_implies(exprs, e.guard, f);
  return logged_result(env, step, f);
}

// The failing-assumption part of the element whose environment is checked:
// the obligation is satisfiable exactly when some instance of the element
// exists (its guard holds, its index is in range) and fails its assumption
// while the element's other instances keep their guarantees. An element the
// parameter values do not create fails nothing.
node_ptr subcomp_env_po(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr element) {
  KorvuEnv_ptr env = env_of_component(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "tpr_get_subcomp_env_ppo";
  log_step(env, 3, step, "input value: '%N'\n", element);
  const Element e = parts_of(element);
  node_ptr guard = e.guard != nullptr ? e.guard : ExprMgr_true(exprs);
  node_ptr as = single_subcomp_po(spec, component, e.reference, Kind::assumption);
  if (e.range == nullptr) return logged_result(env, step, ExprMgr_and(exprs, guard, as));
  // One instance at a time, as the check of each configuration asks: the
  // instance at the index fails, each other instance of the range holds.
  if (ExprMgr_is_false(exprs, as)) return logged_result(env, step, as);
  node_ptr index = range_index(e.range);
  node_ptr fresh = TeskParamUtil_fresh_index_name(spec, component);
  node_ptr gs = TeskNode_substitute(
      nodes, single_subcomp_po(spec, component, e.reference, Kind::guarantee), index, fresh);
  if (!is_true_or_false(exprs, gs)) {
    node_ptr distinct = ExprMgr_not(exprs, NodeMgr_find_node(nodes, EQUAL, index, fresh));
    // The same range over the fresh index, its relations kept (a range
    // written lo <= i <= hi reaches hi).
    node_ptr range = NodeMgr_find_node(
        nodes, CONS,
        NodeMgr_find_node(nodes, node_get_type(car(e.range)), car(car(e.range)), fresh),
        NodeMgr_find_node(nodes, node_get_type(cdr(e.range)), fresh, cdr(cdr(e.range))));
    gs = iterate(nodes, TESK_BIG_AND, ExprMgr_implies(exprs, distinct, gs), range);
  }
  as = iterate(nodes, TESK_BIG_OR, ExprMgr_and(exprs, as, gs), e.range);
  return logged_result(env, step, ExprMgr_and(exprs, guard, as));
}

// The refined contract's own part of a parametric obligation.
node_ptr add_int_pcontract(TeskComponent_ptr component, ParamTeskContract_ptr contract, node_ptr x,
                           Kind kind) {
  KorvuEnv_ptr env = env_of_component(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "tpr_add_int_pcontract";
  log_step(env, 3, step, "input value: '%N'\n", x);
  TeskContract_ptr as_contract = TESK_CONTRACT(contract);
  // Implementation: some instance's guarantee fails under the refiners'
  // guarantees. Environment: under some instance's own assumption, as the
  // check of a configuration asks, a refiner's assumption fails.
  node_ptr z =
      kind == Kind::guarantee
          ? ExprMgr_and(exprs, x, ExprMgr_not(exprs, TeskContract_get_norm_guarantee(as_contract)))
          : ExprMgr_and(exprs, ParamTeskContract_get_assumption(contract), x);
  // The guard may name the index: it selects the instances of the range,
  // so it is conjoined inside the disjunction over the range. The
  // refinement's header may admit fewer instances than the contract (its
  // guard is then the contract's conjoined with its own): the others are
  // not refined, so not checked.
  node_ptr header = TeskComponent_get_param_refinement_header(
      component, ParamTeskContract_get_header_node(contract));
  node_ptr guard =
      header != nullptr ? cdr(car(cdr(header))) : ParamTeskContract_get_guard(contract);
  if (guard != nullptr && !ExprMgr_is_true(exprs, guard)) z = ExprMgr_and(exprs, guard, z);
  IterationBound_ptr bound = ParamTeskContract_get_iteration_bound(contract);
  if (bound != nullptr && !is_true_or_false(exprs, z)) {
    z = iterate(node_env_node_mgr(env), TESK_BIG_OR, z, IterationBound_get_self_as_node(bound));
  }
  return logged_result(env, step, z);
}

node_ptr contract_header(void* contract, bool parametric) {
  return parametric ? ParamTeskContract_get_header_node(PARAM_TESK_CONTRACT(contract)) : nullptr;
}

}  // namespace

Set_t TeskParamRefinement_get_refinement(TeskComponent_ptr component, void* contract,
                                         bool parametric) {
  if (parametric) {
    return TeskComponent_get_param_contract_refinement(component,
                                                       contract_header(contract, parametric));
  }
  return TeskComponent_get_contract_refinement(component, TESK_CONTRACT(contract));
}

node_ptr TeskParamRefinement_get_refinement_param_assumption(TeskSpec_ptr spec,
                                                             TeskComponent_ptr component) {
  KorvuEnv_ptr env = env_of_component(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "TeskParamRefinement_get_refinement_param_assumption";
  log_step(env, 2, step, "Getting refinement assumption of component '%N'\n",
           TeskComponent_get_name(component));
  node_ptr p = TeskComponent_get_joined_parameter_assumptions(component);
  for (node_ptr instance : TeskComponent_get_sub_instances(component)) {
    TeskComponent_ptr type = TeskSpec_get_subcomponent(spec, component, instance);
    if (type == nullptr) continue;
    p = ExprMgr_and(
        exprs, p,
        contextualize_subcomp_expr(spec, component, instance,
                                   TeskComponent_get_joined_parameter_assumptions(type)));
  }
  for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
    node_ptr decl = car(entry);
    node_ptr guard = cdr(entry);
    node_ptr instance = TeskComponent_get_param_sub_name(component, entry);
    node_ptr type_name = TeskComponent_get_param_sub_type(component, instance);
    TeskComponent_ptr type = TeskSpec_get_component(spec, tesk_normalize(env, type_name));
    if (type == nullptr) continue;
    node_ptr a = TeskComponent_get_joined_parameter_assumptions(type);
    if (ExprMgr_is_true(exprs, a)) continue;
    if (ExprMgr_is_false(exprs, a)) {
      p = ExprMgr_and(exprs, p, guard != nullptr ? ExprMgr_not(exprs, guard) : a);
      continue;
    }
    node_ptr formula = nullptr;
    if (node_get_type(decl) == TESK_SUB_ARRAY) {
      node_ptr fresh = TeskParamUtil_fresh_index_name(spec, component);
      node_ptr size = cdr(car(cdr(decl)));
      node_ptr element = NodeMgr_find_node(nodes, ARRAY, instance, fresh);
      formula =
          iterate(nodes, TESK_BIG_AND, TeskNode_contextualize_expr(env, a, element, nullptr),
                  NodeMgr_find_node(nodes, CONS,
                                    NodeMgr_find_node(nodes, LE, ExprMgr_number(exprs, 0), fresh),
                                    NodeMgr_find_node(nodes, LT, fresh, size)));
    } else {
      formula = TeskNode_contextualize_expr(env, a, instance, nullptr);
    }
    if (guard != nullptr) formula = ExprMgr_implies(exprs, guard, formula);
    p = ExprMgr_and(exprs, p, formula);
  }
  return logged_result(env, step, p);
}

node_ptr TeskParamRefinement_build_imp_ppo(TeskInstantiator_ptr inst, TeskComponent_ptr component,
                                           void* contract, const TeskParamRanges& ranges,
                                           const TeskParamAssignments& assignments,
                                           bool parametric) {
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  KorvuEnv_ptr env = env_of_component(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "TeskParamRefinement_build_imp_ppo";
  log_step(env, 2, step, "Start building implementation proof obligation for contract '%N'\n",
           TeskContract_get_id(TESK_CONTRACT(contract)));
  node_ptr x = TeskParamRefinement_get_refinement_param_assumption(spec, component);
  for (node_ptr m :
       tesk_set_members(TeskParamRefinement_get_refinement(component, contract, parametric))) {
    x = ExprMgr_and(exprs, x, subcomp_po(spec, component, m));
  }
  node_ptr y =
      parametric
          ? add_int_pcontract(component, PARAM_TESK_CONTRACT(contract), x, Kind::guarantee)
          : ExprMgr_and(
                exprs, x,
                ExprMgr_not(exprs, TeskContract_get_norm_guarantee(TESK_CONTRACT(contract))));
  node_ptr ppo =
      TeskParamRefinement_transform_proof_obligation(inst, component, ranges, assignments, y);
  log_step(env, 2, step, "Implementation proof obligation is '%N'\n", ppo);
  return logged_result(env, step, ppo);
}

node_ptr TeskParamRefinement_build_env_ppo(TeskInstantiator_ptr inst, TeskComponent_ptr component,
                                           void* contract, node_ptr element,
                                           const TeskParamRanges& ranges,
                                           const TeskParamAssignments& assignments,
                                           bool parametric) {
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  KorvuEnv_ptr env = env_of_component(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "TeskParamRefinement_build_env_ppo";
  log_step(env, 2, step, "Start building environment proof obligation for refinement '%N'\n",
           element);
  node_ptr x = TeskParamRefinement_get_refinement_param_assumption(spec, component);
  for (node_ptr m :
       tesk_set_members(TeskParamRefinement_get_refinement(component, contract, parametric))) {
    x = ExprMgr_and(
        exprs, x,
        m == element ? subcomp_env_po(spec, component, m) : subcomp_po(spec, component, m));
  }
  node_ptr y =
      parametric ? add_int_pcontract(component, PARAM_TESK_CONTRACT(contract), x, Kind::assumption)
                 : ExprMgr_and(exprs, TeskContract_get_assumption(TESK_CONTRACT(contract)), x);
  node_ptr ppo =
      TeskParamRefinement_transform_proof_obligation(inst, component, ranges, assignments, y);
  log_step(env, 2, step, "Environment proof obligation is '%N'\n", ppo);
  return logged_result(env, step, ppo);
}

// ---------------------------------------------------------------------------
// Transformation

node_ptr TeskParamRefinement_resolve_bounds_with_assoc(TeskComponent_ptr component,
                                                       const TeskParamRanges& ranges, node_ptr e,
                                                       bool upper) {
  KorvuEnv_ptr env = env_of_component(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* step = "TeskParamRefinement_resolve_bounds_with_assoc";
  log_step(env, 3, step, "calculating %s of '%N'\n", upper ? "upper bound" : "lower bound", e);
  e = TeskComponent_replace_define_in_expr(component, e);
  Set_t symbols = Set_MakeEmpty();
  TeskNode_get_symbols_in_expr(e, &symbols);
  // The symbols as they occur, each with the range of its parameter.
  std::vector<std::pair<node_ptr, const TeskParamRange*>> used;
  for (const TeskParamRange& r : ranges) {
    for (node_ptr s : tesk_set_members(symbols)) {
      if (tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, s)) == r.parameter) {
        used.emplace_back(s, &r);
      }
    }
  }
  Set_ReleaseSet(symbols);
  if (used.size() >= 31) return e;
  log_step(env, 3, step, "Found %d combinations\n", 1 << used.size());
  SymbTable_ptr st = compile_env_symb_table(env);
  bool found = false;
  int best = 0;
  for (unsigned long corner = 0; corner < (1UL << used.size()); ++corner) {
    node_ptr value = e;
    for (size_t bit = 0; bit < used.size(); ++bit) {
      const TeskParamRange* range = used[bit].second;
      value = TeskNode_substitute(nodes, value, used[bit].first,
                                  (corner >> bit) & 1 ? range->greatest : range->least);
    }
    value = ExprMgr_simplify(exprs, st, value);
    if (value == nullptr || node_get_type(value) != NUMBER) continue;
    const int v = node_get_int(value);
    if (!found || (upper ? v > best : v < best)) best = v;
    found = true;
  }
  if (!found) return e;
  log_step(env, 3, step, "Found numerical %s bound for '%N': %d\n", upper ? "upper " : "lower", e,
           best);
  return ExprMgr_number(exprs, best);
}

namespace {

struct Transformation {
  TeskInstantiator_ptr inst;
  TeskComponent_ptr component;
  const TeskParamRanges& ranges;
  const TeskParamAssignments& assignments;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  SymbTable_ptr st;

  node_ptr bound(node_ptr e, bool upper) {
    return TeskParamRefinement_resolve_bounds_with_assoc(component, ranges, e, upper);
  }

  // The index of an array access.
  static node_ptr index_of(node_ptr access) { return cdr(access); }

  // The declaration of a parametric port (the table may hold it guarded).
  static node_ptr port_decl(TeskComponent_ptr owner, node_ptr port) {
    node_ptr entry = TeskComponent_get_param_port(owner, port);
    return entry != nullptr && node_get_type(entry) == TESK_PARAM_PORT ? car(entry) : entry;
  }

  // The size node of the array a range's upper bound may name: the
  // subcomponent array of the context or the port array of the local name.
  bool range_is_array_size(node_ptr left, IterationBound_ptr range) {
    node_ptr index = IterationBound_get_index_var(range);
    node_ptr upper = IterationBound_get_upper_bound_node(range);
    node_ptr context = TeskNode_pop_context(env, left);
    node_ptr local = TeskNode_get_uncontextualized_expr(nodes, left);
    if (context != nullptr && node_get_type(context) == ARRAY && index_of(context) == index) {
      node_ptr size = TeskComponent_get_sub_array_size_node(component, car(context));
      if (size != nullptr && size == upper) return true;
    }
    if (local != nullptr && node_get_type(local) == ARRAY && index_of(local) == index) {
      TeskComponent_ptr owner = component;
      if (context != nullptr) {
        owner = TeskParamUtil_get_param_subcomp(TeskInstantiator_get_tesk_spec(inst), component,
                                                context);
      }
      node_ptr decl = owner == nullptr ? nullptr : port_decl(owner, car(local));
      node_ptr size =
          decl == nullptr ? nullptr : TeskComponent_get_array_port_size_node(owner, decl);
      if (size != nullptr && size == upper) return true;
    }
    return false;
  }

  // The conjuncts of the index equality q.
  static void conjuncts(node_ptr q, std::vector<node_ptr>* out) {
    if (q == nullptr) return;
    if (node_get_type(q) == AND && car(q) != nullptr && cdr(q) != nullptr) {
      conjuncts(car(q), out);
      conjuncts(cdr(q), out);
      return;
    }
    out->push_back(q);
  }

  static bool is_index_variable(Olist_ptr bounds, node_ptr e) {
    if (bounds == nullptr) return false;
    for (auto* r : tesk_olist_items<IterationBound_ptr>(bounds)) {
      if (IterationBound_get_index_var(r) == e) return true;
    }
    return false;
  }

  // p under the parametric connections: the last connection of the list is
  // the outermost test, p itself the default.
  node_ptr connected(node_ptr p, const std::vector<ParamTeskConnection_ptr>& connections) {
    node_ptr t = p;
    for (ParamTeskConnection_ptr c : connections) {
      node_ptr left = ParamTeskConnection_get_left_side(c);
      if (!TeskNode_same_array_name(env, left, p)) continue;
      node_ptr left_context = TeskNode_pop_context(env, left);
      node_ptr left_local = TeskNode_get_uncontextualized_expr(nodes, left);
      node_ptr p_context = TeskNode_pop_context(env, p);
      node_ptr p_local = TeskNode_get_uncontextualized_expr(nodes, p);
      node_ptr q = nullptr;
      if (p_context != nullptr && node_get_type(p_context) == ARRAY && left_context != nullptr &&
          node_get_type(left_context) == ARRAY) {
        q = ExprMgr_equal(exprs, index_of(p_context), index_of(left_context), st);
      }
      if (left_local != nullptr && node_get_type(left_local) == ARRAY && p_local != nullptr &&
          node_get_type(p_local) == ARRAY) {
        node_ptr local = ExprMgr_equal(exprs, index_of(p_local), index_of(left_local), st);
        q = q == nullptr ? local : ExprMgr_and(exprs, q, local);
      }
      // The first range of each index variable that sizes its array is
      // bounded by the array itself.
      Olist_ptr left_ranges = ParamTeskConnection_get_it_bounds_from_left_side(c);
      Set_t ignored = Set_MakeEmpty();
      Set_t seen = Set_MakeEmpty();
      if (left_ranges != nullptr) {
        for (auto* r : tesk_olist_items<IterationBound_ptr>(left_ranges)) {
          node_ptr index = IterationBound_get_index_var(r);
          if (Set_IsMember(seen, index)) continue;
          seen = Set_AddMember(seen, index);
          if (range_is_array_size(left, r)) ignored = Set_AddMember(ignored, NODE_PTR(r));
        }
        Olist_destroy(left_ranges);
      }
      Set_ReleaseSet(seen);
      node_ptr condition = ExprMgr_true(exprs);
      Olist_ptr bounds = ParamTeskConnection_get_iteration_bounds(c);
      if (bounds != nullptr) {
        for (auto* r : tesk_olist_items<IterationBound_ptr>(bounds)) {
          if (!Set_IsMember(ignored, NODE_PTR(r))) {
            condition = ExprMgr_and(exprs, condition, IterationBound_get_right_side(r));
          }
          condition = ExprMgr_and(exprs, condition, IterationBound_get_left_side(r));
        }
      }
      Set_ReleaseSet(ignored);
      node_ptr guard = ParamTeskConnection_get_guard(c);
      node_ptr j = ExprMgr_and(exprs, guard != nullptr ? guard : ExprMgr_true(exprs), condition);
      node_ptr e = ParamTeskConnection_get_right_side(c);
      // An index equality x = i with i an index variable of the
      // connection picks the i that reaches p; any other one (r[n - 1],
      // r[-1], an equality of two numbers) is a condition for the
      // connection to reach p at all.
      std::vector<node_ptr> parts;
      conjuncts(q, &parts);
      auto binds = [&](node_ptr part) {
        return node_get_type(part) == EQUAL && is_index_variable(bounds, cdr(part));
      };
      std::vector<node_ptr> conditions;
      for (node_ptr part : parts) {
        if (!binds(part)) conditions.push_back(part);
      }
      for (node_ptr part : parts) {
        if (!binds(part)) continue;
        j = TeskNode_substitute(nodes, j, cdr(part), car(part));
        e = TeskNode_substitute(nodes, e, cdr(part), car(part));
        for (node_ptr& other : conditions) {
          other = TeskNode_substitute(nodes, other, cdr(part), car(part));
        }
      }
      for (node_ptr other : conditions) j = ExprMgr_and(exprs, j, other);
      t = ExprMgr_ite(exprs, j, e, t, st);
    }
    return t;
  }

  node_ptr apply_param_connections(node_ptr f) {
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(f, &symbols);
    auto connections =
        tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(component));
    std::unordered_set<node_ptr> operator_indexes;
    Set_t indexes = TeskNode_get_it_index_vars_from_formula(nodes, f);
    for (node_ptr i : tesk_set_members(indexes)) operator_indexes.insert(tesk_normalize(env, i));
    Set_ReleaseSet(indexes);
    for (node_ptr p : tesk_set_members(symbols)) {
      log_step(env, 3, "apply_param_connections", "Input symbol: '%N'\n", p);
      node_ptr t = connected_read(p, connections, operator_indexes);
      t = read_out_of_range_as_instance(p, t, connections, operator_indexes);
      if (t != p) f = TeskNode_substitute(nodes, f, p, t);
    }
    Set_ReleaseSet(symbols);
    return f;
  }

  // A variable that neither the parameter ranges nor the expansion of an
  // operator around it gives a number: a port, say.
  bool has_no_parameter_value(node_ptr v, const std::unordered_set<node_ptr>& operator_indexes) {
    node_ptr name = tesk_normalize(env, v);
    return !SymbTable_is_symbol_constant(st, name) &&
           !TeskComponent_is_symbol_define(component, name) &&
           !TeskArchParamHandler_is_an_arch_parameter(inst, component, name) &&
           operator_indexes.count(name) == 0;
  }

  bool names_variable_without_parameter_value(
      node_ptr e, const std::unordered_set<node_ptr>& operator_indexes) {
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, TeskComponent_replace_define_in_expr(component, e), &vars);
    bool names = false;
    for (node_ptr v : tesk_set_members(vars)) {
      names = names || has_no_parameter_value(v, operator_indexes);
    }
    Set_ReleaseSet(vars);
    return names;
  }

  // The indexes, in increasing order, that the connections of p's array
  // give at the position of the access (p's context or its local name);
  // false when one of them has no widest range.
  bool reached_indexes(node_ptr p, bool in_context,
                       const std::vector<ParamTeskConnection_ptr>& connections,
                       std::vector<int>* values) {
    for (ParamTeskConnection_ptr c : connections) {
      node_ptr left = ParamTeskConnection_get_left_side(c);
      if (!TeskNode_same_array_name(env, left, p)) continue;
      node_ptr access = in_context ? TeskNode_pop_context(env, left)
                                   : TeskNode_get_uncontextualized_expr(nodes, left);
      if (access == nullptr || node_get_type(access) != ARRAY) return false;
      node_ptr index = index_of(access);
      IterationBound_ptr range = nullptr;
      Olist_ptr bounds = ParamTeskConnection_get_iteration_bounds(c);
      if (bounds != nullptr) {
        for (auto* r : tesk_olist_items<IterationBound_ptr>(bounds)) {
          if (range == nullptr && IterationBound_get_index_var(r) == index) range = r;
        }
      }
      node_ptr lo =
          bound(range != nullptr ? IterationBound_get_lower_bound_node(range) : index, false);
      node_ptr hi =
          bound(range != nullptr ? IterationBound_get_upper_bound_node(range) : index, true);
      if (node_get_type(lo) != NUMBER || node_get_type(hi) != NUMBER) return false;
      int first = node_get_int(lo);
      int end = node_get_int(hi) + 1;
      if (range != nullptr) {
        first = IterationBound_first_index(range, first);
        end = IterationBound_index_end(range, node_get_int(hi));
      }
      for (int v = first; v < end; ++v) values->push_back(v);
    }
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
    return true;
  }

  // p with the index of its context (when given) or of its local name, the
  // outermost access (s[k].o, s[0].a[k]), replaced by the number.
  node_ptr element_at(node_ptr p, node_ptr context, int index) {
    node_ptr number = ExprMgr_number(exprs, index);
    if (context != nullptr) {
      return TeskNode_substitute(nodes, p, context,
                                 NodeMgr_find_node(nodes, ARRAY, car(context), number));
    }
    return node_get_type(p) == ARRAY ? NodeMgr_find_node(nodes, ARRAY, car(p), number) : p;
  }

  // An array read at an index that names a port (w[k]) would carry the
  // port into the connection's right side where its index variable stands:
  // into the bound of an operator (w[i] := count(for 0 <= j < i, ...)),
  // which then has no widest range to expand over, or into the index of a
  // subcomponent array (z[i] := s[i].o), whose elements are instances of
  // their own with no array to read at run time. Such a read is split on
  // the index first, over the elements the connections reach, each
  // connected at its number; an index that no connection reaches reads
  // the array as written.
  node_ptr connected_read(node_ptr p, const std::vector<ParamTeskConnection_ptr>& connections,
                          const std::unordered_set<node_ptr>& operator_indexes) {
    node_ptr t = connected(p, connections);
    if (t == p) return t;
    node_ptr context = TeskNode_pop_context(env, p);
    node_ptr local = TeskNode_get_uncontextualized_expr(nodes, p);
    for (node_ptr access : {context, local}) {
      if (access == nullptr || node_get_type(access) != ARRAY) continue;
      node_ptr index = index_of(access);
      if (index == nullptr || node_get_type(index) == NUMBER) continue;
      if (!names_variable_without_parameter_value(index, operator_indexes)) continue;
      std::vector<int> values;
      if (!reached_indexes(p, access == context, connections, &values)) continue;
      node_ptr result = p;
      for (int v : values) {
        node_ptr element = element_at(p, access == context ? access : nullptr, v);
        if (element == p) return t;
        node_ptr number = ExprMgr_number(exprs, v);
        result = ExprMgr_ite(exprs, ExprMgr_equal(exprs, number, index, st),
                             connected_read(element, connections, operator_indexes), result, st);
      }
      return result;
    }
    return t;
  }

  // An instance reads its port array a of size n at an index e outside
  // 0 .. n - 1 as its last element a[n - 1]: the read becomes a chain of
  // the elements whose default, the out-of-range failure, the encoding
  // reads as the innermost element. The obligation names the widest array
  // instead, whose elements past n - 1 are free there, so the read outside
  // the instance's array is made a[n - 1] explicitly, connected as the
  // instance connects it.
  node_ptr read_out_of_range_as_instance(node_ptr p, node_ptr in_range,
                                         const std::vector<ParamTeskConnection_ptr>& connections,
                                         const std::unordered_set<node_ptr>& operator_indexes) {
    if (node_get_type(p) != ARRAY || TeskNode_pop_context(env, p) != nullptr) return in_range;
    node_ptr index = index_of(p);
    if (index == nullptr || node_get_type(index) == NUMBER) return in_range;
    if (!names_variable_without_parameter_value(index, operator_indexes)) return in_range;
    node_ptr decl = port_decl(component, car(p));
    node_ptr size =
        decl == nullptr ? nullptr : TeskComponent_get_array_port_size_node(component, decl);
    if (size == nullptr || node_get_type(size) == NUMBER) return in_range;
    node_ptr inside = ExprMgr_and(exprs, ExprMgr_le(exprs, ExprMgr_number(exprs, 0), index, st),
                                  ExprMgr_lt(exprs, index, size));
    node_ptr last = NodeMgr_find_node(nodes, ARRAY, car(p),
                                      ExprMgr_minus(exprs, size, ExprMgr_number(exprs, 1)));
    return ExprMgr_ite(exprs, inside, in_range, connected_read(last, connections, operator_indexes),
                       st);
  }

  bool is_iterative(node_ptr g) {
    const int kind = node_get_type(g);
    return kind == TESK_COUNT_ITERATOR || kind == TESK_BIG_AND || kind == TESK_BIG_OR;
  }

  // A formula is a graph (nested min, max and ?: repeat their operands):
  // each shared node is rewritten once, as walking its tree is exponential
  // in the nesting.
  node_ptr remove_quantifiers_using_bounds(node_ptr g) {
    std::unordered_map<node_ptr, node_ptr> done;
    return without_quantifiers(g, done);
  }

  node_ptr without_quantifiers(node_ptr g, std::unordered_map<node_ptr, node_ptr>& done) {
    if (g == nullptr || node_is_leaf(g) || Node_is_symbol(g)) return g;
    if (auto it = done.find(g); it != done.end()) return it->second;
    node_ptr result = without_quantifiers_below(g, done);
    done.emplace(g, result);
    return result;
  }

  // A bound left without a number by the outer operators' expansion and
  // the parameter ranges names something else: a port, say, that a
  // connection's index brought in (w[k] with w[i] := count(for 0 <= j <
  // i, ...)). No widest range exists to expand over.
  void refuse_unresolved_bound(node_ptr bound) {
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, bound, &vars);
    bool resolvable = true;
    for (node_ptr v : tesk_set_members(vars)) {
      resolvable = resolvable && (SymbTable_is_symbol_constant(st, v) ||
                                  TeskComponent_is_symbol_define(component, v) ||
                                  TeskArchParamHandler_is_an_arch_parameter(inst, component, v));
    }
    Set_ReleaseSet(vars);
    if (resolvable) return;
    Tesk_warning_or_error_message(
        env, 0,
        "Error: a big_and, big_or or count operator of component '%N' is bounded by '%N', which "
        "names neither architecture parameters nor the indexes of the operators around it: the "
        "parametric check cannot expand it.\n",
        TeskComponent_get_name(component), bound);
  }

  // Outer operators first: an inner range may be bounded by an outer
  // index (j < i), which has a number only in the outer's instances.
  node_ptr without_quantifiers_below(node_ptr g, std::unordered_map<node_ptr, node_ptr>& done) {
    if (is_iterative(g)) {
      node_ptr body = car(g);
      node_ptr range = cdr(g);
      node_ptr r1 = car(range);
      node_ptr r2 = cdr(range);
      node_ptr index = cdr(r1);
      node_ptr lo = bound(car(r1), false);
      node_ptr hi = bound(cdr(r2), true);
      if (node_get_type(lo) != NUMBER) refuse_unresolved_bound(car(r1));
      if (node_get_type(hi) != NUMBER) refuse_unresolved_bound(cdr(r2));
      if (node_get_type(r2) == LE && node_get_type(hi) == NUMBER) {
        hi = ExprMgr_number(exprs, node_get_int(hi) + 1);
      }
      node_ptr b = ExprMgr_and(exprs, r1, r2);
      body = node_get_type(g) == TESK_BIG_AND ? ExprMgr_implies(exprs, b, body)
                                              : ExprMgr_and(exprs, b, body);
      node_ptr widened = NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, LE, lo, index),
                                           NodeMgr_find_node(nodes, LT, index, hi));
      node_ptr expanded = TeskParamExprResolver_resolve_iterative_node(
          inst, component, NodeMgr_find_node(nodes, node_get_type(g), body, widened));
      // A range without numbers stays as it is, its body rewritten.
      if (expanded != nullptr && is_iterative(expanded)) {
        expanded = NodeMgr_find_node(nodes, node_get_type(expanded),
                                     without_quantifiers(car(expanded), done), cdr(expanded));
      } else {
        expanded = without_quantifiers(expanded, done);
      }
      return ExprMgr_simplify(exprs, st, expanded);
    }
    node_ptr left = without_quantifiers(car(g), done);
    node_ptr right = without_quantifiers(cdr(g), done);
    if (left == car(g) && right == cdr(g)) return g;
    return NodeMgr_find_node(nodes, node_get_type(g), left, right);
  }

  // s with the index of the access a[e] replaced by each value e can take,
  // the highest tested first. The lowest value is the case's last branch,
  // taken with no condition, so values that name no element are left out:
  // those no assignment gives e (the bounds come from the corners of each
  // parameter's own range, so r[n + m - 1] with n + m >= 1 assumed has
  // bound -1) and those past the widest subcomponent array (r[n - 1] under
  // a guard n >= 1 with n = 0 allowed); the preparation has refused the
  // accesses that reach past an array where their guard holds.
  node_ptr case_distinction(node_ptr access, node_ptr s) {
    log_step(env, 3, "remove_params_from_index_var",
             "input values: array_var= '%N', orig_symb='%N'\n", access, s);
    node_ptr e = ExprMgr_simplify(exprs, st, index_of(access));
    if (e == nullptr || node_get_type(e) == NUMBER) return s;
    node_ptr lo = bound(e, false);
    node_ptr hi = bound(e, true);
    if (node_get_type(lo) != NUMBER || node_get_type(hi) != NUMBER) return s;
    std::vector<int> values;
    for (int k = node_get_int(lo); k <= node_get_int(hi); ++k) {
      node_ptr number = ExprMgr_number(exprs, k);
      if (never_holds(ExprMgr_equal(exprs, number, e, st))) continue;
      if (past_widest_array(NodeMgr_find_node(nodes, ARRAY, car(access), number))) continue;
      values.push_back(k);
    }
    if (values.empty()) {
      for (int k = node_get_int(lo); k <= node_get_int(hi); ++k) values.push_back(k);
    }
    node_ptr result = nullptr;
    for (int k : values) {
      node_ptr number = ExprMgr_number(exprs, k);
      node_ptr sk = TeskNode_substitute(nodes, s, access,
                                        NodeMgr_find_node(nodes, ARRAY, car(access), number));
      result = result == nullptr
                   ? sk
                   : ExprMgr_ite(exprs, ExprMgr_equal(exprs, number, e, st), sk, result, st);
    }
    return result;
  }

  node_ptr remove_parameters_from_index_variables(node_ptr g) {
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(g, &symbols);
    for (node_ptr s : tesk_set_members(symbols)) {
      node_ptr context = TeskNode_pop_context(env, s);
      node_ptr local = TeskNode_get_uncontextualized_expr(nodes, s);
      node_ptr replacement = s;
      if (context != nullptr && node_get_type(context) == ARRAY) {
        replacement = case_distinction(context, s);
        if (!Node_is_symbol(replacement)) {
          replacement = remove_parameters_from_index_variables(replacement);
        } else if (local != nullptr && node_get_type(local) == ARRAY) {
          replacement = case_distinction(local, replacement);
        }
      } else if (context == nullptr && node_get_type(s) == ARRAY) {
        replacement = case_distinction(s, s);
      }
      if (replacement != s) g = TeskNode_substitute(nodes, g, s, replacement);
    }
    Set_ReleaseSet(symbols);
    return g;
  }

  // The symbol names an element of a subcomponent array past the widest
  // array the parameter ranges declare.
  bool past_widest_array(node_ptr symbol) {
    for (node_ptr n = symbol; n != nullptr && !node_is_leaf(n); n = car(n)) {
      const int kind = node_get_type(n);
      if (kind != DOT && kind != ARRAY) return false;
      if (kind != ARRAY) continue;
      node_ptr size = TeskComponent_get_sub_array_size_node(component, car(n));
      if (size == nullptr) continue;
      node_ptr widest = bound(size, true);
      node_ptr k = index_of(n);
      if (widest == nullptr || node_get_type(widest) != NUMBER || k == nullptr ||
          node_get_type(k) != NUMBER) {
        return false;
      }
      return node_get_int(k) < 0 || node_get_int(k) >= node_get_int(widest);
    }
    return false;
  }

  bool reaches_past_widest(node_ptr g, std::unordered_map<node_ptr, bool>& seen) {
    if (g == nullptr || node_is_leaf(g)) return false;
    if (Node_is_symbol(g)) return past_widest_array(g);
    auto it = seen.find(g);
    if (it != seen.end()) return it->second;
    const bool past = reaches_past_widest(car(g), seen) || reaches_past_widest(cdr(g), seen);
    seen.emplace(g, past);
    return past;
  }

  // The condition is false under every candidate assignment.
  bool never_holds(node_ptr condition) {
    if (assignments.empty()) {
      return ExprMgr_is_false(exprs,
                              TeskParamUtil_value_under_assignment(component, condition, nullptr));
    }
    for (node_ptr a : assignments) {
      if (!ExprMgr_is_false(exprs, TeskParamUtil_value_under_assignment(component, condition, a))) {
        return false;
      }
    }
    return true;
  }

  // A connection may name an element past the widest array under values
  // the parameter assumptions rule out (the preparation reports the
  // others): the branch of its case that names the element is left out
  // when no assignment makes its condition hold, innermost first.
  node_ptr drop_unreached_elements(node_ptr g, std::unordered_map<node_ptr, node_ptr>& done,
                                   std::unordered_map<node_ptr, bool>& seen) {
    if (g == nullptr || node_is_leaf(g) || Node_is_symbol(g)) return g;
    auto it = done.find(g);
    if (it != done.end()) return it->second;
    node_ptr result = g;
    const int kind = node_get_type(g);
    if ((kind == CASE || kind == IFTHENELSE) && car(g) != nullptr &&
        node_get_type(car(g)) == COLON) {
      node_ptr then_branch = drop_unreached_elements(cdr(car(g)), done, seen);
      node_ptr else_branch = drop_unreached_elements(cdr(g), done, seen);
      if (reaches_past_widest(then_branch, seen) && never_holds(car(car(g)))) {
        result = else_branch;
      } else if (then_branch != cdr(car(g)) || else_branch != cdr(g)) {
        result = NodeMgr_find_node(
            nodes, kind, NodeMgr_find_node(nodes, COLON, car(car(g)), then_branch), else_branch);
      }
    } else {
      node_ptr left = drop_unreached_elements(car(g), done, seen);
      node_ptr right = drop_unreached_elements(cdr(g), done, seen);
      if (left != car(g) || right != cdr(g)) result = NodeMgr_find_node(nodes, kind, left, right);
    }
    done.emplace(g, result);
    return result;
  }

  node_ptr drop_unreached_elements(node_ptr g) {
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(g, &symbols);
    bool past = false;
    for (node_ptr s : tesk_set_members(symbols)) past = past || past_widest_array(s);
    Set_ReleaseSet(symbols);
    if (!past) return g;
    std::unordered_map<node_ptr, node_ptr> done;
    std::unordered_map<node_ptr, bool> seen;
    return drop_unreached_elements(g, done, seen);
  }

  node_ptr port_constraint(TeskComponent_ptr owner, node_ptr port) {
    log_step(env, 3, "get_param_port_constraints",
             "collecting constraints from param_port '%N' owned by component '%N'\n", port,
             TeskComponent_get_name(owner));
    node_ptr decl = port_decl(owner, port);
    node_ptr type = TeskParamUtil_get_param_port_type(owner, decl);
    if (type == nullptr) return ExprMgr_true(exprs);
    return ExprMgr_and(exprs, ExprMgr_ge(exprs, port, car(type), st),
                       ExprMgr_le(exprs, port, cdr(type), st));
  }

  node_ptr found_constraint(node_ptr n, node_ptr port, node_ptr constraint) {
    log_step(env, 2, "apply_param_ports_constraints",
             "Found new constraint from param port `%N`.\nConstraint = '%N'", port, constraint);
    return ExprMgr_and(exprs, n, constraint);
  }

  node_ptr apply_param_ports_constraints(node_ptr f) {
    TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(f, &symbols);
    node_ptr n = ExprMgr_true(exprs);
    for (node_ptr v : tesk_set_members(symbols)) {
      node_ptr context = TeskNode_pop_context(env, v);
      node_ptr local = TeskNode_get_uncontextualized_expr(nodes, v);
      if (context == nullptr) {
        node_ptr decl =
            TeskComponent_is_param_port(component, v) ? port_decl(component, v) : nullptr;
        if (decl != nullptr && TeskParamUtil_is_port_type_parametric(component, decl)) {
          n = found_constraint(n, v, port_constraint(component, v));
        }
        continue;
      }
      TeskComponent_ptr type = TeskParamUtil_get_param_subcomp(spec, component, context);
      if (type == nullptr || !TeskComponent_is_param_port(type, local)) continue;
      node_ptr decl = port_decl(type, local);
      if (decl == nullptr || !TeskParamUtil_is_port_type_parametric(type, decl)) continue;
      n = found_constraint(
          n, v, TeskNode_contextualize_expr(env, port_constraint(type, local), context, nullptr));
    }
    Set_ReleaseSet(symbols);
    return ExprMgr_and(exprs, f, n);
  }

  // The stuttering lets some declared subcomponent instance move in every
  // step, but the subcomponent arrays are declared as large as any
  // candidate asks for, and guarded subcomponents always: an instance that
  // a candidate does not have would move while every real one stutters.
  // The real instances are those within the array's size and under the
  // guard for the candidate's values; one of them must move.
  node_ptr some_existing_instance_moves() {
    node_ptr stutter = TeskComponent_get_stutter_var(component);
    hash_ptr parametric = TeskComponent_get_param_sub_assoc(component);
    auto moves = [&](node_ptr instance) {
      return ExprMgr_not(exprs, TeskNode_concat_contexts(env, instance, stutter));
    };
    node_ptr some = ExprMgr_false(exprs);
    for (node_ptr instance : TeskComponent_get_sub_instances(component)) {
      node_ptr name = node_get_type(instance) == ARRAY ? car(instance) : instance;
      if (find_assoc(parametric, tesk_normalize(env, name)) != nullptr) continue;
      some = ExprMgr_or(exprs, some, moves(instance));
    }
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
      node_ptr decl = car(entry);
      node_ptr guard = cdr(entry);
      node_ptr instance = TeskComponent_get_param_sub_name(component, entry);
      node_ptr move = nullptr;
      if (node_get_type(decl) == TESK_SUB_ARRAY) {
        node_ptr fresh =
            TeskParamUtil_fresh_index_name(TeskInstantiator_get_tesk_spec(inst), component);
        node_ptr size = cdr(car(cdr(decl)));
        move =
            iterate(nodes, TESK_BIG_OR, moves(NodeMgr_find_node(nodes, ARRAY, instance, fresh)),
                    NodeMgr_find_node(nodes, CONS,
                                      NodeMgr_find_node(nodes, LE, ExprMgr_number(exprs, 0), fresh),
                                      NodeMgr_find_node(nodes, LT, fresh, size)));
      } else {
        move = moves(instance);
      }
      if (guard != nullptr) move = ExprMgr_and(exprs, guard, move);
      some = ExprMgr_or(exprs, some, move);
    }
    return NodeMgr_find_node(nodes, G, some, nullptr);
  }

  // A bounded temporal operator whose bound names parameters. The
  // discrete engines expand bounded operators into chains of next or
  // previous steps and read a bound that is not a number as no bound at
  // all (F [0, m] p as F p), which would check an obligation weaker or
  // stronger than every instance's. The operator becomes instead a case
  // distinction over the bounds the candidate assignments give, each
  // branch the operator with the numbers its instances have; the bounds
  // of the first candidate are the final default.
  static bool is_bounded_temporal(node_ptr g) {
    const int kind = node_get_type(g);
    if (kind == BOUNDED_U || kind == BOUNDED_S) return true;
    return (kind == G || kind == F || kind == H || kind == O) && cdr(g) != nullptr &&
           node_get_type(cdr(g)) == TWODOTS;
  }

  static bool is_fixed_bound(node_ptr b) {
    return b == nullptr || node_get_type(b) == NUMBER || node_get_type(b) == PLUS_INFINITY;
  }

  node_ptr valued_time_bounds(node_ptr g, std::unordered_map<node_ptr, node_ptr>& done) {
    if (g == nullptr || node_is_leaf(g) || Node_is_symbol(g)) return g;
    auto it = done.find(g);
    if (it != done.end()) return it->second;
    node_ptr result = g;
    if (is_bounded_temporal(g)) {
      node_ptr operand = valued_time_bounds(car(g), done);
      node_ptr range = cdr(g);
      node_ptr lower = car(range);
      node_ptr upper = cdr(range);
      if (is_fixed_bound(lower) && is_fixed_bound(upper)) {
        if (operand != car(g)) result = NodeMgr_find_node(nodes, node_get_type(g), operand, range);
      } else {
        result = bounds_case(g, operand, lower, upper);
      }
    } else {
      node_ptr left = valued_time_bounds(car(g), done);
      node_ptr right = valued_time_bounds(cdr(g), done);
      if (left != car(g) || right != cdr(g)) {
        result = NodeMgr_find_node(nodes, node_get_type(g), left, right);
      }
    }
    done.emplace(g, result);
    return result;
  }

  node_ptr bound_under(node_ptr b, node_ptr assignment) {
    if (is_fixed_bound(b)) return b;
    node_ptr value = TeskParamUtil_value_under_assignment(component, b, assignment);
    if (value == nullptr || node_get_type(value) != NUMBER) {
      Tesk_warning_or_error_message(
          env, 0,
          "Error: the time bound '%N' of a temporal operator in component '%N' has no integer "
          "value for the parameter values '%N' the assumptions allow: a bound names parameters "
          "and numbers only.\n",
          b, TeskComponent_get_name(component),
          TeskParamUtil_assignment_formula(env, st, assignment));
    }
    return value;
  }

  // In discrete time a configuration whose values make a bounded operator's
  // range negative or empty is refused, as the type check of that
  // configuration refuses its written range: valued in the obligation, it
  // would decide a configuration that has no model.
  void refuse_invalid_time_ranges(node_ptr g, std::unordered_set<node_ptr>& done) {
    if (g == nullptr || node_is_leaf(g) || Node_is_symbol(g) || !done.insert(g).second) return;
    if (!is_bounded_temporal(g)) {
      refuse_invalid_time_ranges(car(g), done);
      refuse_invalid_time_ranges(cdr(g), done);
      return;
    }
    refuse_invalid_time_ranges(car(g), done);
    node_ptr lower = car(cdr(g));
    node_ptr upper = cdr(cdr(g));
    if (is_fixed_bound(lower) && is_fixed_bound(upper)) return;
    for (node_ptr a : assignments) {
      node_ptr l =
          is_fixed_bound(lower) ? lower : TeskParamUtil_value_under_assignment(component, lower, a);
      node_ptr u =
          is_fixed_bound(upper) ? upper : TeskParamUtil_value_under_assignment(component, upper, a);
      if (l == nullptr || node_get_type(l) != NUMBER) continue;
      const bool negative = node_get_int(l) < 0;
      const bool empty =
          u != nullptr && node_get_type(u) == NUMBER && node_get_int(u) < node_get_int(l);
      if (!negative && !empty) continue;
      Tesk_warning_or_error_message(
          env, 0,
          "Error: the time bounds [%N, %N] of a temporal operator in component '%N' make the "
          "%s range [%N, %N] for the parameter values '%N' the assumptions allow.\n",
          lower, upper, TeskComponent_get_name(component), negative ? "negative" : "empty", l, u,
          TeskParamUtil_assignment_formula(env, st, a));
    }
  }

  // Whether the candidate has no instance of the subcomponent the symbol
  // belongs to: an element at or past its array's size under the
  // candidate's values, or an instance whose guard those values make false.
  bool instance_absent(node_ptr symbol, node_ptr assignment) {
    for (node_ptr n = symbol; n != nullptr && !node_is_leaf(n); n = car(n)) {
      const int kind = node_get_type(n);
      if (kind != DOT && kind != ARRAY) return false;
      node_ptr instance = car(n);
      if (instance == nullptr) continue;
      node_ptr size =
          kind == ARRAY ? TeskComponent_get_sub_array_size_node(component, instance) : nullptr;
      node_ptr k = index_of(n);
      if (size != nullptr && k != nullptr && node_get_type(k) == NUMBER) {
        node_ptr s = TeskParamUtil_value_under_assignment(component, size, assignment);
        if (s != nullptr && node_get_type(s) == NUMBER &&
            (node_get_int(k) < 0 || node_get_int(k) >= node_get_int(s))) {
          return true;
        }
      }
      // The guard of an instance, or of the array an element belongs to.
      node_ptr entry = static_cast<node_ptr>(
          find_assoc(TeskComponent_get_param_sub_assoc(component), tesk_normalize(env, instance)));
      node_ptr guard = entry != nullptr ? cdr(entry) : nullptr;
      if (guard != nullptr && ExprMgr_is_false(exprs, TeskParamUtil_value_under_assignment(
                                                          component, guard, assignment))) {
        return true;
      }
    }
    return false;
  }

  // A bound in a contract of a subcomponent instance names the instance's
  // parameter, which the connections give a value only where the instance
  // exists: under a candidate without the instance the bound keeps the
  // parameter itself. The contract is not in force there, so the
  // candidate decides no branch of the operator.
  bool bound_of_absent_instance(node_ptr b, node_ptr assignment) {
    if (is_fixed_bound(b) || assignment == nullptr) return false;
    node_ptr value = TeskParamUtil_value_under_assignment(component, b, assignment);
    if (value == nullptr || node_get_type(value) == NUMBER) return false;
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(value, &symbols);
    bool absent = !Set_IsEmpty(symbols);
    for (node_ptr s : tesk_set_members(symbols)) absent = absent && instance_absent(s, assignment);
    Set_ReleaseSet(symbols);
    return absent;
  }

  node_ptr bounds_case(node_ptr g, node_ptr operand, node_ptr lower, node_ptr upper) {
    // Without candidates a bound has its value as it is (a define, say).
    const TeskParamAssignments valued =
        assignments.empty() ? TeskParamAssignments{nullptr} : assignments;
    std::vector<std::pair<node_ptr, node_ptr>> pairs;
    for (node_ptr a : valued) {
      if (bound_of_absent_instance(lower, a) || bound_of_absent_instance(upper, a)) continue;
      std::pair<node_ptr, node_ptr> p{bound_under(lower, a), bound_under(upper, a)};
      if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
    }
    // No candidate has the instance, so none has the operator in force:
    // it stays as written.
    if (pairs.empty()) return NodeMgr_find_node(nodes, node_get_type(g), operand, cdr(g));
    node_ptr result = nullptr;
    for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) {
      node_ptr branch = NodeMgr_find_node(nodes, node_get_type(g), operand,
                                          NodeMgr_find_node(nodes, TWODOTS, p->first, p->second));
      if (result == nullptr) {
        result = branch;
        continue;
      }
      node_ptr condition = ExprMgr_true(exprs);
      if (!is_fixed_bound(lower)) {
        condition = ExprMgr_and(exprs, condition, ExprMgr_equal(exprs, lower, p->first, st));
      }
      if (!is_fixed_bound(upper)) {
        condition = ExprMgr_and(exprs, condition, ExprMgr_equal(exprs, upper, p->second, st));
      }
      // Connectives, not a choice: the LTL encodings read a choice as an
      // expression of one state.
      result = ExprMgr_or(exprs, ExprMgr_and(exprs, condition, branch),
                          ExprMgr_and(exprs, ExprMgr_not(exprs, condition), result));
    }
    return result;
  }

  // The three rewriting steps log, at level 3, the formula each one is
  // given and the one it returns, around their own level-2 lines; the
  // stuttering and the final application of the connections are not
  // steps of their own.
  node_ptr run(node_ptr f) {
    TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
    if (TeskComponent_is_async(component)) {
      f = TeskAsync_apply_stuttering(spec, component, f);
      f = ExprMgr_and(exprs, f, some_existing_instance_moves());
    }
    const char* connections = "apply_param_connections";
    log_step(env, 3, connections, "input value: '%N'\n", f);
    log_step(env, 2, connections, "Applying parametrized connections to proof obligation '%N'\n",
             f);
    f = apply_param_connections(f);
    log_step(env, 2, connections,
             "Parametrized connections applied to proof obligation. Result: '%N'\n", f);
    f = logged_result(env, connections, f);
    const char* quantifiers = "remove_quantifiers";
    log_step(env, 3, quantifiers, "input value: '%N'\n", f);
    log_step(env, 2, quantifiers, "removing quantifiers from ppo: '%N'\n", f);
    node_ptr quantified = f;
    f = tesk_normalize(env, f);
    f = remove_quantifiers_using_bounds(f);
    f = remove_parameters_from_index_variables(f);
    f = ExprMgr_simplify(exprs, st, f);
    f = drop_unreached_elements(f);
    log_step(env, 2, quantifiers, "removed quantifiers from '%N', result = '%N'\n", quantified, f);
    f = logged_result(env, quantifiers, f);
    const char* ports = "apply_param_ports_constraints";
    log_step(env, 3, ports, "input value: '%N'\n", f);
    log_step(env, 2, ports, "Applying parametrized ranges to proof obligation '%N'\n", f);
    f = apply_param_ports_constraints(f);
    log_step(env, 2, ports, "Parametrized port ranges applied to proof obligation. Result = '%N'\n",
             f);
    f = logged_result(env, ports, f);
    f = TeskComponent_apply_connection(
        component, ExprMgr_and(exprs, TeskComponent_get_constraint(component), f));
    // Last, once the connections have put the component's parameters in
    // place of the subcomponents' ones. Timed checks take a bound that
    // names a frozen value as it is, and read an upper bound below 0 as 0,
    // as they read a written one.
    if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE) {
      std::unordered_set<node_ptr> checked;
      refuse_invalid_time_ranges(f, checked);
      std::unordered_map<node_ptr, node_ptr> done;
      f = valued_time_bounds(f, done);
    }
    return f;
  }
};

Transformation transformation(TeskInstantiator_ptr inst, TeskComponent_ptr component,
                              const TeskParamRanges& ranges,
                              const TeskParamAssignments& assignments) {
  KorvuEnv_ptr env = env_of_component(component);
  return Transformation{inst,
                        component,
                        ranges,
                        assignments,
                        env,
                        node_env_node_mgr(env),
                        wff_env_expr_mgr(env),
                        table_of(component)};
}

}  // namespace

node_ptr TeskParamRefinement_expand_iteratives(TeskInstantiator_ptr inst,
                                               TeskComponent_ptr component,
                                               const TeskParamRanges& ranges,
                                               const TeskParamAssignments& assignments,
                                               node_ptr e) {
  Transformation t = transformation(inst, component, ranges, assignments);
  node_ptr f = t.remove_quantifiers_using_bounds(tesk_normalize(t.env, e));
  f = t.remove_parameters_from_index_variables(f);
  return ExprMgr_simplify(t.exprs, t.st, f);
}

node_ptr TeskParamRefinement_transform_proof_obligation(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr component,
                                                        const TeskParamRanges& ranges,
                                                        const TeskParamAssignments& assignments,
                                                        node_ptr formula) {
  Transformation t = transformation(inst, component, ranges, assignments);
  return t.run(formula);
}
