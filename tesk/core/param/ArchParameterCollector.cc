/*
 * Walks the component types of a contract model and gathers the parameters its structure depends
 * on. One Collector serves the whole model: collect_component sets the current component, then
 * sends guards, sizes, bounds and ranges to collect, which picks out the parameters and follows
 * definitions into their bodies. Results pile up in one shared set across components, while the
 * record of entered definitions starts afresh for each. In contract and assertion formulas only
 * the ranges of iterative nodes count, not the other operands.
 */
#include "tesk/core/param/ArchParameterCollector.h"

#include <cstdio>
#include <unordered_set>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

// Tells a single range from a list of ranges by the head's kind. CONS(0 <= i, i < n) has a
// relation as its head and is a range; CONS(CONS(0 <= i, i < n), nil) has a CONS there and is not.
bool is_range(node_ptr n) {
  return n != nullptr && node_get_type(n) == CONS && car(n) != nullptr &&
         (node_get_type(car(n)) == LT || node_get_type(car(n)) == LE);
}

// Working state of one collection run. The collect methods resolve names against the current
// component, so they work only after collect_component has set it.
struct Collector {
  Collector(KorvuEnv_ptr e, NodeMgr_ptr n) : env(e), nodes(n) {}
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  TeskComponent_ptr component = nullptr;
  // Grows over all components and is never cleared; the caller of the run receives this very set.
  Set_t params = Set_MakeEmpty();
  // Definitions already entered for this component: a definition that
  // reaches itself must not loop.
  std::unordered_set<node_ptr> defines;

  // Adds the parameters in expr to params, directly or through definitions. Names that the current
  // component does not declare are passed over, and a null expression adds nothing, so callers may
  // hand over absent guards and bounds unchecked.
  void collect(node_ptr expr) {
    if (expr == nullptr) return;
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, expr, &vars);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr var = static_cast<node_ptr>(Set_GetMember(vars, it));
      if (var == nullptr || !TeskComponent_is_symbol_declared(component, var)) continue;
      if (TeskComponent_is_symbol_parameter(component, var)) {
        // A parameter may appear as a bare atom or as a larger symbol. Both are brought down to
        // the shared atom, so that the DOT node built below is the same node for each mention and
        // the set holds it once.
        node_ptr atom = node_get_type(var) == ATOM ? NodeMgr_find_atom(nodes, var)
                                                   : Tesk_get_atom_from_symbol(var);
        if (atom == nullptr) continue;
        atom = NodeMgr_find_atom(nodes, atom);
        params = Set_AddMember(
            params, NodeMgr_find_node(nodes, DOT, TeskComponent_get_name(component), atom));
      } else if (TeskComponent_is_symbol_define(component, var) &&
                 defines.insert(tesk_normalize(env, var)).second) {
        // Reached only when the insert above was new. With a := b + n and b := a, collecting a
        // enters a, then b, and stops when a turns up again. Skipping a definition on later visits
        // loses nothing, since what its body gave is already in params.
        collect(TeskComponent_get_define_body(component, var));
      }
    }
    Set_ReleaseSet(vars);
  }

  // The bounds of a range CONS(lo rel i, i rel hi), or of each range of a
  // for clause CONS(list of ranges, nil).
  void collect_ranges(node_ptr ranges) {
    if (ranges == nullptr) return;
    if (!is_range(ranges)) {
      // In a for clause the list is the car, so the walk starts there and each element comes back
      // through this method as a range of its own.
      for (node_ptr l = car(ranges); l != nullptr; l = cdr(l)) collect_ranges(car(l));
      return;
    }
    // The index sits on the inner side of both relations. For 0 <= i and i < n this collects 0 and
    // n and leaves i out.
    collect(car(car(ranges)));
    collect(cdr(cdr(ranges)));
  }

  void collect_bound(IterationBound_ptr bound) {
    if (bound == nullptr) return;
    collect(IterationBound_get_lower_bound_node(bound));
    collect(IterationBound_get_upper_bound_node(bound));
  }

  // Only the cdr of each iterative node, its range, is searched. A parameter that the formula
  // merely compares or adds elsewhere does not change how often anything is replicated, so it is
  // not collected here.
  void collect_iteratives(node_ptr formula) {
    if (!TeskNode_contains_iteratives_nodes(formula)) return;
    Set_t iteratives = TeskNode_get_iterative_nodes(formula);
    for (Set_Iterator_t it = Set_GetFirstIter(iteratives); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      collect_ranges(cdr(static_cast<node_ptr>(Set_GetMember(iteratives, it))));
    }
    Set_ReleaseSet(iteratives);
  }

  // TESK_PARAM_REFINEDBY_BODY(name or CONS(name, guard), range or for clause).
  void collect_refiners(Set_t refiners) {
    for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr item = static_cast<node_ptr>(Set_GetMember(refiners, it));
      // Refiners of another kind have no guard or range in this layout, so taking them apart like
      // this one would read the wrong operands.
      if (item == nullptr || node_get_type(item) != TESK_PARAM_REFINEDBY_BODY) continue;
      node_ptr head = car(item);
      // A bare name has no guard; only a CONS head carries one, in its cdr.
      if (head != nullptr && node_get_type(head) == CONS) collect(cdr(head));
      collect_ranges(cdr(item));
    }
  }

  // Each entry is CONS(declaration, guard). Guard and array size are collected before the name is
  // looked up, so they count even for a port without a name.
  void collect_ports() {
    OLIST_FOREACH(TeskComponent_get_param_ports(component), it) {
      node_ptr guarded = static_cast<node_ptr>(Oiter_element(it));
      node_ptr decl = car(guarded);
      collect(cdr(guarded));
      collect(TeskComponent_get_array_port_size_node(component, decl));
      node_ptr name = TeskComponent_get_port_name(component, decl);
      if (name == nullptr) continue;
      // Guarded ports are not in the declaration table until they are
      // instantiated: their own declaration gives the type then.
      node_ptr type = TeskComponent_get_var_type(component, name);
      collect(type != nullptr ? type : TeskComponent_get_port_type(component, decl));
    }
  }

  void collect_subcomponents() {
    OLIST_FOREACH(TeskComponent_get_param_sub_list(component), it) {
      node_ptr entry = static_cast<node_ptr>(Oiter_element(it));
      node_ptr decl = car(entry);
      collect(cdr(entry));
      switch (decl != nullptr ? node_get_type(decl) : 0) {
        case TESK_SUB:
          break;
        case TESK_SUB_ARRAY: {
          // cons(instance, type), ARRAY_TYPE(TWODOTS(0, size), element)
          node_ptr array_type = cdr(decl);
          // The lower end is the constant 0, so only the size is collected: TWODOTS(0, n) gives n.
          // A plain subcomponent has nothing beyond its guard.
          if (array_type != nullptr && car(array_type) != nullptr) collect(cdr(car(array_type)));
          break;
        }
        default:
          fprintf(stdout, "invalid sub type!");
          // Flushed so that the message is out before the invalid-code macro runs.
          fflush(stdout);
          UTIL_REACHED_INVALID_CODE();
      }
    }
  }

  void collect_component(TeskComponent_ptr c) {
    component = c;
    // The same name may be defined differently in the next component, so its body has to be
    // entered again there.
    defines.clear();
    collect_ports();
    collect_subcomponents();
    OLIST_FOREACH(TeskComponent_get_param_contracts(component), it) {
      ParamTeskContract_ptr contract = PARAM_TESK_CONTRACT(Oiter_element(it));
      collect_bound(ParamTeskContract_get_iteration_bound(contract));
      collect(ParamTeskContract_get_guard(contract));
    }
    OLIST_FOREACH(TeskComponent_get_param_connections(component), it) {
      ParamTeskConnection_ptr connection = PARAM_TESK_CONNECTION(Oiter_element(it));
      collect(ParamTeskConnection_get_guard(connection));
      OLIST_FOREACH(ParamTeskConnection_get_iteration_bounds(connection), b) {
        collect_bound(ITERATION_BOUND(Oiter_element(b)));
      }
    }
    OLIST_FOREACH(TeskComponent_get_parameter_assumptions(component), it) {
      collect(static_cast<node_ptr>(Oiter_element(it)));
    }
    // Parametric refinements are keyed by CONS(name, CONS(CONS(index, guard), range)).
    hash_ptr param_refines = TeskComponent_get_param_refine_assoc(component);
    // The header is taken apart by position: cdr of cdr is the range, car of cdr the pair of index
    // and guard. Only the guard of that pair is collected, as the index is a bound name and not a
    // parameter.
    for (node_ptr header : TeskComponent_get_refinement_keys_in_order(component, param_refines)) {
      collect_ranges(cdr(cdr(header)));
      node_ptr index_and_guard = car(cdr(header));
      if (index_and_guard != nullptr) collect(cdr(index_and_guard));
      collect_refiners(static_cast<Set_t>(find_assoc(param_refines, header)));
    }
    // Refinements with a plain name as key have no range or guard of their own, but their refiners
    // may still be parametric.
    hash_ptr refines = TeskComponent_get_refine_assoc(component);
    for (node_ptr name : TeskComponent_get_refinement_keys_in_order(component, refines)) {
      collect_refiners(static_cast<Set_t>(find_assoc(refines, name)));
    }
    // Assertions are LTLSPEC(definition(name, formula), _).
    OLIST_FOREACH(TeskComponent_get_ltlspec_list(component), it) {
      node_ptr definition = car(static_cast<node_ptr>(Oiter_element(it)));
      if (definition != nullptr) collect_iteratives(cdr(definition));
    }
    OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
      TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(it));
      collect_iteratives(TeskContract_get_assumption(contract));
      collect_iteratives(TeskContract_get_guarantee(contract));
    }
  }
};

}  // namespace

Set_t ArchParameterCollector_collect(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  Collector collector(env, node_env_node_mgr(env));
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    collector.collect_component(TeskSpecIter_get_element(it));
  }
  TeskSpecIter_destroy(it);
  // Collector has no destructor that releases the set, so it passes to the caller as it is.
  return collector.params;
}
