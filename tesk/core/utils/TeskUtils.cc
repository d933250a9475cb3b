/*
 * Rewrites expressions in bulk: the members of a list or set, an expression over its iteration
 * ranges, and the formulas of a component through a function of the caller.
 * TeskUtils_map_refinement_formulas handles the constraint itself and passes the behaviour on to
 * TeskUtils_map_behaviour_exprs. Nothing is kept between calls.
 */
#include "tesk/core/utils/TeskUtils.h"

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/utils/TeskNode.h"

// The list stays as it is. Elements that fn maps to the same node become one member, so the set
// can be smaller than the list.
Set_t TeskUtils_olist_to_set_and_modify(Olist_ptr list, node_ptr (*fn)(node_ptr element)) {
  Set_t set = Set_MakeEmpty();
  OLIST_FOREACH(list, it) set = Set_AddMember(set, fn(static_cast<node_ptr>(Oiter_element(it))));
  return set;
}

Set_t TeskUtils_contextualize_set(KorvuEnv_ptr env, Set_t set, node_ptr context) {
  // The caller gets its own set back here, not a copy, but a new set in the other case; whoever
  // releases the result must tell the two apart.
  if (context == nullptr) return set;
  Set_t result = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    result = Set_AddMember(
        result, TeskNode_contextualize_expr(env, Set_GetMember(set, it), context, nullptr));
  }
  return result;
}

static bool is_number(node_ptr n) {
  return n != nullptr && node_get_type(n) == NUMBER;
}

void TeskUtils_expand_iteration_bounds_expression(KorvuEnv_ptr env, node_ptr expr, Olist_ptr ranges,
                                                  Olist_ptr out) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // The working list starts with the expression alone, and each range expands the whole list left
  // by the one before: 2 instances from the first range and 3 of each from the second make 6.
  // Without ranges, out receives the expression itself.
  node_ptr current = NodeMgr_cons(nmgr, expr, nullptr);
  OLIST_FOREACH(ranges, it) {
    IterationBound_ptr bound = IterationBound_create(env, static_cast<node_ptr>(Oiter_element(it)));
    node_ptr lo = IterationBound_get_lower_bound_node(bound);
    node_ptr hi = IterationBound_get_upper_bound_node(bound);
    // An unresolved bound would read as an empty range and drop the
    // expression: it is kept unexpanded instead.
    if (is_number(lo) && is_number(hi)) {
      try {
        IterationBound_set_lower_bound(bound, IterationBound_first_index(bound, node_get_int(lo)));
        IterationBound_set_upper_bound(bound, IterationBound_index_end(bound, node_get_int(hi)));
      } catch (...) {
        // A range refused for passing the largest int: the bound goes too.
        IterationBound_destroy(bound);
        free_list(nmgr, current);
        throw;
      }
      node_ptr expanded = IterationBound_expand_formula(bound, current);
      free_list(nmgr, current);
      current = expanded;
    }
    IterationBound_destroy(bound);
  }
  // out is only touched here, after every range has succeeded, so an exception leaves it as it
  // was. Its earlier elements are kept.
  for (node_ptr l = current; l != nullptr; l = cdr(l)) Olist_append(out, car(l));
  free_list(nmgr, current);
}

void TeskUtils_map_behaviour_exprs(HrcNode_ptr behaviour,
                                   const std::function<node_ptr(node_ptr)>& fn) {
  struct Section {
    Oiter (*iter)(const HrcNode_ptr);
    void (*replace)(HrcNode_ptr, Olist_ptr);
  };
  const Section sections[] = {{HrcNode_get_init_exprs_iter, HrcNode_replace_init_exprs},
                              {HrcNode_get_trans_exprs_iter, HrcNode_replace_trans_exprs},
                              {HrcNode_get_invar_exprs_iter, HrcNode_replace_invar_exprs},
                              {HrcNode_get_justice_exprs_iter, HrcNode_replace_justice_exprs}};
  for (const Section& s : sections) {
    // The new list is completed before it replaces the section, as the iterator still runs over
    // the old one. If fn throws, the sections already handled stay replaced.
    Olist_ptr list = Olist_create();
    for (Oiter it = s.iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it))
      Olist_append(list, fn(static_cast<node_ptr>(Oiter_element(it))));
    s.replace(behaviour, list);
  }
}

void TeskUtils_map_refinement_formulas(TeskComponent_ptr component,
                                       const std::function<node_ptr(node_ptr)>& fn) {
  node_ptr constraint = TeskComponent_get_constraint(component);
  node_ptr changed = fn(constraint);
  // Compared by identity: fn returns the same node to leave the constraint alone.
  if (changed != constraint) TeskComponent_set_constraint(component, changed);
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
  if (behaviour != nullptr) TeskUtils_map_behaviour_exprs(behaviour, fn);
}
