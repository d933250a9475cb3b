#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskSymbTable.h"

void TeskParamUtil_add_index_var_to_symbtable(SymbTable_ptr st, const char* layer_name,
                                              node_ptr index_var) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  node_ptr name = TeskSymbTable_resolve_symbol(st, index_var, nullptr);
  SymbLayer_declare_define(SymbTable_get_layer(st, layer_name), name, nullptr,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(1), nullptr));
}

void TeskParamUtil_remove_index_var_from_symbtable(SymbTable_ptr st, const char* layer_name,
                                                   node_ptr index_var) {
  node_ptr name = TeskSymbTable_resolve_symbol(st, index_var, nullptr);
  SymbLayer_remove_define(SymbTable_get_layer(st, layer_name), name);
}

namespace {

bool is_range(node_ptr n) {
  return n != nullptr && node_get_type(n) == CONS && car(n) != nullptr &&
         (node_get_type(car(n)) == LT || node_get_type(car(n)) == LE);
}

// The index variables of a range, or of each range of a for clause
// CONS(list of ranges, nil); as shared atoms when asked.
Set_t add_range_indexes(NodeMgr_ptr nodes, Set_t set, node_ptr ranges, bool as_atom) {
  if (ranges == nullptr) return set;
  if (!is_range(ranges)) {
    for (node_ptr l = car(ranges); l != nullptr; l = cdr(l)) {
      set = add_range_indexes(nodes, set, car(l), as_atom);
    }
    return set;
  }
  node_ptr index = cdr(car(ranges));
  return Set_AddMember(set, as_atom ? NodeMgr_find_atom(nodes, index) : index);
}

Set_t add_refiner_indexes(NodeMgr_ptr nodes, Set_t set, Set_t refiners, bool as_atom) {
  for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr item = static_cast<node_ptr>(Set_GetMember(refiners, it));
    if (item != nullptr && node_get_type(item) == TESK_PARAM_REFINEDBY_BODY) {
      set = add_range_indexes(nodes, set, cdr(item), as_atom);
    }
  }
  return set;
}

}  // namespace

Set_t TeskParamUtil_get_all_indexes_from_component(const TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  Set_t set = Set_MakeEmpty();
  Olist_ptr connections = TeskComponent_get_param_connections(component);
  for (Oiter c = Olist_first(connections); !Oiter_is_end(c); c = Oiter_next(c)) {
    Olist_ptr bounds =
        ParamTeskConnection_get_iteration_bounds(PARAM_TESK_CONNECTION(Oiter_element(c)));
    for (Oiter b = Olist_first(bounds); !Oiter_is_end(b); b = Oiter_next(b)) {
      set = Set_AddMember(set, IterationBound_get_index_var(ITERATION_BOUND(Oiter_element(b))));
    }
  }
  Olist_ptr contracts = TeskComponent_get_param_contracts(component);
  for (Oiter c = Olist_first(contracts); !Oiter_is_end(c); c = Oiter_next(c)) {
    IterationBound_ptr bound =
        ParamTeskContract_get_iteration_bound(PARAM_TESK_CONTRACT(Oiter_element(c)));
    if (bound != nullptr) set = Set_AddMember(set, IterationBound_get_index_var(bound));
  }
  // Parametric refinements are keyed by CONS(name, CONS(CONS(index, guard), range)).
  hash_ptr param_refines = TeskComponent_get_param_refine_assoc(component);
  for (node_ptr header : tesk_assoc_keys(param_refines)) {
    set = add_range_indexes(nodes, set, cdr(cdr(header)), true);
    set = add_refiner_indexes(nodes, set, static_cast<Set_t>(find_assoc(param_refines, header)),
                              true);
  }
  hash_ptr refines = TeskComponent_get_refine_assoc(component);
  for (node_ptr name : tesk_assoc_keys(refines)) {
    set = add_refiner_indexes(nodes, set, static_cast<Set_t>(find_assoc(refines, name)), false);
  }
  return set;
}

static void for_each_index(TeskComponent_ptr component,
                           void (*action)(SymbTable_ptr, const char*, node_ptr)) {
  Set_t indexes = TeskParamUtil_get_all_indexes_from_component(component);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  for (Set_Iterator_t it = Set_GetFirstIter(indexes); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    action(st, TESK_COMPONENT_INTERNAL_LAYER, static_cast<node_ptr>(Set_GetMember(indexes, it)));
  }
  Set_ReleaseSet(indexes);
}

void TeskParamUtil_add_all_indexes_to_component_symbtable(TeskComponent_ptr component) {
  for_each_index(component, TeskParamUtil_add_index_var_to_symbtable);
}

void TeskParamUtil_remove_all_indexes_to_component_symbtable(TeskComponent_ptr component) {
  for_each_index(component, TeskParamUtil_remove_index_var_from_symbtable);
}
