/*
 * Expresses asynchronous composition in formulas through a stutter input event placed on
 * subcomponent types. Declaring that event comes first; the frame, obligation, fairness and
 * rewriting operations then refer to it by name, prefixed with an instance path where a
 * subcomponent is meant. Obligations gain constraints on who moves and on what a stuttering
 * instance leaves unchanged, while properties are rewritten so that events and next-state
 * references are read at non-stuttering steps. Formulas are built as nodes and returned, so the
 * input formula is not edited in place. The state that lasts is the declared port on each type and
 * a mark in the specification.
 */
#include "tesk/core/TeskAsync.h"

#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

static KorvuEnv_ptr env_of(const TeskComponent_ptr c) {
  return node_env_of(c);
}

static NodeMgr_ptr nodes_of(const TeskComponent_ptr c) {
  return node_env_node_mgr(env_of(c));
}

// The instance names of the component's subcomponents, in list order.
static std::vector<node_ptr> instances_of(const TeskComponent_ptr c) {
  std::vector<node_ptr> result;
  OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
    // An entry of the list is a pair: its car is the instance name and its cdr the component type.
    // The name is normalized before callers put it in front of the stutter event or look the
    // subcomponent up by it.
    result.push_back(tesk_normalize(env_of(c), car(static_cast<node_ptr>(Oiter_element(it)))));
  }
  return result;
}

void TeskAsync_tesk_declare_stutter_vars(TeskSpec_ptr spec) {
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  if (system == nullptr || TeskSpec_are_stutter_vars_declared(spec)) return;
  NodeMgr_ptr nmgr = nodes_of(system);
  // One port node, an input of event type, serves for every type below; its name is taken from the
  // system component.
  node_ptr port =
      NodeMgr_new_node(nmgr, TESK_DIRECTED_PORT, NODE_FROM_INT(TESK_DIRECTION_INPUT),
                       NodeMgr_new_node(nmgr, TESK_PORT, TeskComponent_get_stutter_var(system),
                                        Hreltl_find_event_type(nmgr)));
  // The types are collected first, so that a failing check leaves nothing
  // behind.
  std::vector<TeskComponent_ptr> types;
  // A type may be instantiated several times, or under several asynchronous components. The set
  // lets it into the vector once, so its port is declared once, and the vector keeps the order in
  // which types were met.
  std::unordered_set<TeskComponent_ptr> handled;
  auto add_type = [&](node_ptr type_name) {
    TeskComponent_ptr type = TeskSpec_get_component(spec, type_name);
    if (type != nullptr && handled.insert(type).second) types.push_back(type);
  };
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    auto* c = TESK_COMPONENT(Oiter_element(it));
    // The port goes to the types used inside an asynchronous component, not to that component
    // itself, which gets one only if it is in turn a subcomponent of another asynchronous one.
    if (!TeskComponent_is_async(c)) continue;
    OLIST_FOREACH(TeskComponent_get_sub_list(c), sub) {
      add_type(cdr(static_cast<node_ptr>(Oiter_element(sub))));
    }
    // A model not instantiated yet (the parametric refinement check) still
    // has its guarded subcomponents and subcomponent arrays apart; one that
    // an instantiation left out (a false guard, no element) is none.
    OLIST_FOREACH(TeskComponent_get_param_sub_list(c), sub) {
      auto* entry = static_cast<node_ptr>(Oiter_element(sub));
      node_ptr decl = car(entry);
      if (decl == nullptr || TeskComponent_param_sub_has_no_instance(entry)) continue;
      if (node_get_type(decl) == TESK_SUB) add_type(tesk_normalize(env_of(c), cdr(decl)));
      // cons(instance, type), ARRAY_TYPE(...)
      if (node_get_type(decl) == TESK_SUB_ARRAY && car(decl) != nullptr) {
        add_type(tesk_normalize(env_of(c), cdr(car(decl))));
      }
    }
  }
  for (TeskComponent_ptr type : types) {
    TeskComponent_declare_interface_var(type, port);
    TeskSyntacticCheck_check_for_stutter_var(type);
  }
  TeskSpec_set_stutter_vars_declared(spec);
}

bool TeskAsync_is_declared_stutter_port(const TeskComponent_ptr component, node_ptr name) {
  return TeskComponent_is_stutter_var(component, name) &&
         TeskComponent_get_var_type(
             component, TeskNode_remove_nil_context_from_expr(env_of(component), name)) == nullptr;
}

bool TeskAsync_is_declared_stutter_symbol(const TeskSpec_ptr spec,
                                          const TeskComponent_ptr component, node_ptr symbol) {
  // The bare name is compared first, which spares the path lookup for other symbols. For
  // a.b.stutter the car is the path a.b, which leads to the owning type, and the cdr is stutter,
  // tested as a port of that type. A name without a path, or with a null one, is tested on the
  // component itself.
  if (Tesk_get_atom_from_symbol(symbol) != TeskComponent_get_stutter_var(component)) return false;
  if (node_get_type(symbol) != DOT || car(symbol) == nullptr) {
    return TeskAsync_is_declared_stutter_port(component, symbol);
  }
  TeskComponent_ptr owner = TeskSpec_get_subsubcomponent_by_symbol(spec, component, car(symbol));
  return owner != nullptr && TeskAsync_is_declared_stutter_port(owner, cdr(symbol));
}

// No element of the event occurs: an array of events is no Boolean, and
// only its elements can be negated.
static node_ptr no_element(const TeskComponent_ptr component, node_ptr event, SymbType_ptr type) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(component));
  // The recursion ends here, with a plain negation for a single event. An event e over 0..1
  // becomes !e[0] & !e[1], and an array of arrays descends once per dimension, giving terms such
  // as !e[0][1]. An empty index range leaves TRUE.
  if (type == nullptr || !SymbType_is_array(type)) return ExprMgr_not(exprs, event);
  NodeMgr_ptr nmgr = nodes_of(component);
  node_ptr none = ExprMgr_true(exprs);
  // Counted wide: the highest index may be the largest int.
  const long long upper = SymbType_get_array_upper_bound(type);
  for (long long i = SymbType_get_array_lower_bound(type); i <= upper; ++i) {
    node_ptr index = NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(static_cast<int>(i)), nullptr);
    none = ExprMgr_and(exprs, none,
                       no_element(component, NodeMgr_find_node(nmgr, ARRAY, event, index),
                                  SymbType_get_array_subtype(type)));
  }
  return none;
}

node_ptr TeskAsync_no_event(const TeskComponent_ptr component, node_ptr event) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  // The resolved name serves to find the array type in the symbol table; the formula is built over
  // the name the caller passed. A symbol that is not an input array gets a null type and so a
  // single negation.
  node_ptr resolved = TeskSymbTable_resolve_symbol(st, event, nullptr);
  SymbType_ptr type = SymbTable_is_symbol_input_var_array(st, resolved)
                          ? SymbTable_get_variable_array_type(st, resolved)
                          : nullptr;
  return no_element(component, event, type);
}

node_ptr TeskAsync_compute_frame_condition(const TeskComponent_ptr component) {
  KorvuEnv_ptr env = env_of(component);
  NodeMgr_ptr nmgr = nodes_of(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr stutter = TeskComponent_get_stutter_var(component);
  node_ptr frame = ExprMgr_true(exprs);
  TeskCompSymbIter_ptr it =
      TeskCompSymbIter_create(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr port = TeskNode_remove_nil_context_from_expr(env, TeskCompSymbIter_element(it));
    // The event test precedes the output test, so an output event is required to be absent rather
    // than to keep its value. Input data ports match neither branch and stay unconstrained. With
    // event e, output o and input i the result is G (stutter -> (!e & o = next(o))).
    if (TeskEvent_is_symbol_event(component, port)) {
      // An element of an array of events is silenced with its array.
      if (Tesk_get_atom_from_symbol(port) != stutter && node_get_type(port) != ARRAY) {
        frame = ExprMgr_and(exprs, frame, TeskAsync_no_event(component, port));
      }
    } else if (TeskComponent_is_output_symbol(component, port)) {
      node_ptr keep =
          NodeMgr_find_node(nmgr, EQUAL, port, NodeMgr_find_node(nmgr, NEXT, port, nullptr));
      frame = ExprMgr_and(exprs, frame, keep);
    }
  }
  TeskCompSymbIter_destroy(it);
  return NodeMgr_find_node(nmgr, G, ExprMgr_implies(exprs, stutter, frame), nullptr);
}

node_ptr TeskAsync_apply_stuttering(TeskSpec_ptr spec, const TeskComponent_ptr component,
                                    node_ptr obligation) {
  KorvuEnv_ptr env = env_of(component);
  NodeMgr_ptr nmgr = nodes_of(component);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (ExprMgr_is_false(exprs, obligation)) return obligation;
  Logger_ptr log = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  const char* tag = "TeskAsync_apply_stuttering";
  Logger_vnlog(log, printer, opts, 3, "%s: \n", tag);
  Logger_vnlog(log, printer, opts, 3, "%s: Input Proof Obligation:\n%N\n", tag, obligation);
  node_ptr stutter = TeskComponent_get_stutter_var(component);
  // The disjunction starts from FALSE and grows by one negation per instance: for a and b it ends
  // as G (!a.stutter | !b.stutter), which rules out steps where both stand still. With no instance
  // it stays G FALSE.
  node_ptr some_moves = ExprMgr_false(exprs);
  for (node_ptr instance : instances_of(component)) {
    some_moves = ExprMgr_or(exprs, some_moves,
                            ExprMgr_not(exprs, TeskNode_concat_contexts(env, instance, stutter)));
  }
  some_moves = NodeMgr_find_node(nmgr, G, some_moves, nullptr);
  Logger_vnlog(log, printer, opts, 2, "%s: One sub-component must not stutter:\n%N\n", tag,
               some_moves);
  obligation = ExprMgr_and(exprs, obligation, some_moves);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  for (node_ptr instance : instances_of(component)) {
    TeskComponent_ptr sub = TeskSpec_get_subcomponent(spec, component, instance);
    if (sub == nullptr) continue;
    // The frame condition is written in the subcomponent's own names, so it must be prefixed
    // before it is conjoined: stutter becomes a.stutter and a port o becomes a.o. Two instances of
    // one type thus get separate constraints.
    node_ptr frame =
        TeskComponent_prefix_comp_vars(TeskAsync_compute_frame_condition(sub), sub, instance, st);
    Logger_vnlog(log, printer, opts, 2, "%s: Joining frame condition of subcomponent %N:\n%N\n",
                 tag, instance, frame);
    obligation = ExprMgr_and(exprs, obligation, frame);
  }
  Logger_vnlog(log, printer, opts, 2, "%s: %s: Output Proof Obligation:\n%N\n", tag, tag,
               obligation);
  return obligation;
}

node_ptr TeskAsync_add_gf_not_stutter(const TeskComponent_ptr component, node_ptr formula) {
  KorvuEnv_ptr env = env_of(component);
  // The formula comes back untouched unless the option is on and the component is an asynchronous
  // composite. Otherwise, for instances a and b, it is conjoined with G F !a.stutter and G F
  // !b.stutter, which is stronger than asking that some instance moves at each step: neither one
  // may stutter forever.
  if (!tesk_bool_option(env, TESK_ASYNC_FAIRNESS) || !TeskComponent_is_async(component) ||
      TeskComponent_is_leaf(component)) {
    return formula;
  }
  NodeMgr_ptr nmgr = nodes_of(component);
  Logger_ptr log = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  const char* tag = "TeskAsync_add_gf_not_stutter";
  Logger_vnlog(log, printer, opts, 3,
               "%s: Adding constraint: each subcomponent will infinetely often not stutter\n", tag);
  // The name is spelled out here instead of being read from the component, so it has to match the
  // name under which the stutter port is declared.
  node_ptr stutter = sym_intern(env, "stutter");
  node_ptr fairness = Wff_make_truth(nmgr);
  for (node_ptr instance : instances_of(component)) {
    node_ptr moves = Wff_make_not(nmgr, TeskNode_concat_contexts(env, instance, stutter));
    fairness =
        Wff_make_and(nmgr, fairness, Wff_make_globally(nmgr, Wff_make_eventually(nmgr, moves)));
  }
  Logger_vnlog(log, printer, opts, 3, "%s: Added:\n%N\n", tag, fairness);
  Logger_vnlog(log, printer, opts, 3, "%s: END\n", tag);
  return Wff_make_and(nmgr, formula, fairness);
}

node_ptr TeskAsync_add_gf_not_stutter_nested(TeskSpec_ptr spec, node_ptr formula) {
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  KorvuEnv_ptr env = env_of(system);
  // Hybrid runs are fair already: the hierarchy adds nothing there.
  if (!tesk_bool_option(env, TESK_ASYNC_FAIRNESS) ||
      TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    return formula;
  }
  NodeMgr_ptr nmgr = nodes_of(system);
  node_ptr stutter = sym_intern(env, "stutter");
  // Null means that no nested instance was found, in which case the formula is returned as it is,
  // without a conjoined TRUE.
  node_ptr fairness = nullptr;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    TeskComponent_ptr type = TESK_COMPONENT(Oiter_element(it));
    // The system is skipped because its direct subcomponents are the business of
    // TeskAsync_add_gf_not_stutter. Of the other types, those that are asynchronous, composite and
    // refined contribute.
    if (type == system || !TeskComponent_is_async(type) || TeskComponent_is_leaf(type) ||
        !TeskComponent_is_refined(type)) {
      continue;
    }
    // A type may occur at several places, and each occurrence needs its own constraints. If a type
    // with subcomponents x and y sits at a.b, the terms are G F !a.b.x.stutter and G F
    // !a.b.y.stutter. The list of paths is released after use.
    Olist_ptr paths = TeskSpec_get_all_component_instances(spec, type);
    OLIST_FOREACH(paths, p) {
      node_ptr path = static_cast<node_ptr>(Oiter_element(p));
      for (node_ptr instance : instances_of(type)) {
        node_ptr moves = Wff_make_not(
            nmgr,
            TeskNode_concat_contexts(env, TeskNode_concat_contexts(env, path, instance), stutter));
        node_ptr often = Wff_make_globally(nmgr, Wff_make_eventually(nmgr, moves));
        fairness = fairness == nullptr ? often : Wff_make_and(nmgr, fairness, often);
      }
    }
    Olist_destroy(paths);
  }
  return fairness == nullptr ? formula : Wff_make_and(nmgr, formula, fairness);
}

namespace {

// One rewriting: the component, and the specification in architecture mode.
struct Rewriter {
  TeskSpec_ptr spec;  // null: component mode
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;

  // The stutter event that governs a symbol, or none.
  node_ptr stutter_of_symbol(node_ptr symbol) const {
    node_ptr own = TeskComponent_get_stutter_var(component);
    // In component mode, and for the component's own interface, the component's event governs.
    // Other symbols are resolved along their path. For a.b.e the contexts are collected as a.b, a
    // and walked backwards, from the outside in.
    if (spec == nullptr || TeskComponent_is_interface_symbol(component, symbol)) return own;
    std::vector<node_ptr> paths;  // the contexts of the symbol, innermost first
    for (node_ptr ctx =
             TeskNode_pop_context(env, TeskNode_remove_nil_context_from_expr(env, symbol));
         ctx != nullptr; ctx = TeskNode_pop_context(env, ctx)) {
      paths.push_back(ctx);
    }
    node_ptr candidate = nullptr;
    TeskComponent_ptr current = component;
    for (auto path = paths.rbegin(); path != paths.rend() && current != nullptr; ++path) {
      node_ptr instance = last_part(*path);
      TeskComponent_ptr next = TeskSpec_get_subcomponent(spec, current, instance);
      // A deeper asynchronous level overwrites the candidate of an outer one. For a.b.e, an
      // asynchronous component yields a.stutter; if the type of a is asynchronous too, a.b.stutter
      // replaces it, otherwise a.stutter stands. When no level is asynchronous the result is null,
      // meaning that nothing governs the symbol.
      if (TeskComponent_is_async(current) && next != nullptr) {
        candidate = TeskNode_concat_contexts(env, *path, TeskComponent_get_stutter_var(next));
      }
      current = next;
    }
    return candidate;
  }

  // The instance a path ends with: b of a.b, b[2] of a.b[2].
  node_ptr last_part(node_ptr path) const {
    if (node_get_type(path) == DOT) return cdr(path);
    if (node_get_type(path) == ARRAY) {
      // In a.b[2] the index node encloses the dotted path, so the last part is taken from the base
      // and the index put back around it.
      return NodeMgr_find_node(nmgr, ARRAY, last_part(car(path)), cdr(path));
    }
    return path;
  }

  // The first name along the left operands.
  static node_ptr first_symbol(node_ptr e) {
    while (e != nullptr && !node_is_leaf(e) && !Node_is_symbol(e)) e = car(e);
    return e != nullptr && Node_is_symbol(e) ? e : nullptr;
  }

  node_ptr or_maybe(node_ptr a, node_ptr b) const {
    // Null stands for "no governing event" and acts as the neutral element of the disjunction.
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    return ExprMgr_or(exprs, a, b);
  }

  // The stutter formula that governs an expression, or none.
  node_ptr stutter_of_expr(node_ptr e) const {
    if (spec == nullptr) return TeskComponent_get_stutter_var(component);
    if (e == nullptr || node_is_leaf(e)) return nullptr;
    if (Node_is_symbol(e)) return stutter_of_symbol(e);
    node_ptr right = first_symbol(cdr(e));
    // In architecture mode an expression may touch several instances, and their events are joined
    // by "or". For next(a.x) = b.y with an asynchronous component, the left side gives a.stutter
    // and the right side b.stutter, so the relation is governed by a.stutter | b.stutter. The
    // right operand contributes the symbol at its left end.
    return or_maybe(stutter_of_expr(car(e)), right != nullptr ? stutter_of_symbol(right) : nullptr);
  }

  // f U (!f & body).
  node_ptr until_moves(node_ptr f, node_ptr body) const {
    // Skips the steps where f holds and evaluates body at the first step where it does not: with f
    // true at steps 0 and 1 and false at 2, body is read at 2. The until is strong, so the formula
    // is false if f holds forever.
    return NodeMgr_find_node(nmgr, U, f, ExprMgr_and(exprs, ExprMgr_not(exprs, f), body));
  }

  node_ptr rewrite(node_ptr e) const {
    if (e == nullptr || node_is_leaf(e)) return e;
    if (Node_is_symbol(e)) {
      SymbTable_ptr st = TeskComponent_get_symb_table(component);
      node_ptr resolved = TeskSymbTable_resolve_symbol(st, e, nullptr);
      // Data symbols stay as they are; events are moved. The stutter event is excluded because in
      // component mode it would turn into !(s U !s), that is G s, instead of speaking about the
      // current step.
      if (!SymbTable_is_symbol_declared(st, resolved) || !TeskEvent_is_symbol_event(component, e) ||
          TeskComponent_is_stutter_var(component, e)) {
        return e;
      }
      node_ptr s = stutter_of_symbol(e);
      // The double negation gives the weak form: the event must occur at the first non-stuttering
      // step, but if s holds forever the result is true. Using until_moves(s, e) directly would
      // make it false there.
      return s == nullptr ? e : ExprMgr_not(exprs, until_moves(s, ExprMgr_not(exprs, e)));
    }
    const int kind = node_get_type(e);
    // The range test relies on the relational operators being numbered contiguously from EQUAL to
    // GE. A relation containing next is moved as a whole, so that both sides are read at the same
    // step; descending into it would put an until, which is a formula, between the terms of a
    // comparison. One without next is returned unchanged.
    if (kind >= EQUAL && kind <= GE) {
      if (!TeskNode_expr_contains_next_op(e)) return e;
      node_ptr f = stutter_of_expr(e);
      return f == nullptr ? e : ExprMgr_not(exprs, until_moves(f, ExprMgr_not(exprs, e)));
    }
    if (kind == NEXT) {
      node_ptr f = stutter_of_expr(e);
      // A next outside a relation takes the strong form, unlike events and relations: it is false
      // if the governing event holds forever.
      return f == nullptr ? e : until_moves(f, e);
    }
    if (kind == X) {
      // The operand stays in this rewriting's mode. In architecture mode the
      // component's own stutter variable governs none of the dotted symbols
      // (and the system has none at all), so each of them keeps the one of
      // its own path, as outside the X.
      node_ptr f = stutter_of_expr(e);
      // Both the step and its operand skip stuttering. In component mode X e becomes s U (!s & X
      // !(s U (!s & !e))). With s true, false, true, false at steps 0 to 3, the outer until stops
      // at 1, X leads to 2, and the inner until reads e at 3.
      node_ptr step = NodeMgr_find_node(nmgr, X, rewrite(car(e)), nullptr);
      return f == nullptr ? step : until_moves(f, step);
    }
    // Other operators keep their kind and have both operands rewritten; a missing operand of a
    // unary operator passes through as null.
    return NodeMgr_find_node(nmgr, kind, rewrite(car(e)), rewrite(cdr(e)));
  }
};

node_ptr rewrite_with_stuttering(TeskSpec_ptr spec, const TeskComponent_ptr component,
                                 node_ptr formula) {
  KorvuEnv_ptr env = env_of(component);
  Logger_ptr log = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  const char* tag = "tesk_async_rewrite_with_stuttering";
  Logger_inc_indent_size(log);
  Logger_vnlog(log, printer, opts, 3, "%s: Input formula:\n%N\n", tag, formula);
  // The initializers are positional and must follow the order of the fields in Rewriter. The
  // specification may be null here, which selects component mode.
  const Rewriter rewriter{spec, component, env, nodes_of(component), wff_env_expr_mgr(env)};
  node_ptr result = rewriter.rewrite(formula);
  Logger_vnlog(log, printer, opts, 3, "%s: Output formula:\n%N\n", tag, result);
  Logger_dec_indent_size(log);
  return result;
}

}  // namespace

node_ptr TeskAsync_rewrite_with_stuttering(const TeskComponent_ptr component, node_ptr formula) {
  return rewrite_with_stuttering(nullptr, component, formula);
}

node_ptr TeskAsync_rewrite_with_stuttering_whole_arch(TeskSpec_ptr spec,
                                                      const TeskComponent_ptr component,
                                                      node_ptr formula) {
  return rewrite_with_stuttering(spec, component, formula);
}
