/*
 * Maps a trace index to the component and check category that produced it, in a registry held by
 * the contract model. One function writes the record and the others read it through trace_record,
 * where a missing record shows as a null component or category 0.
 */
#include "tesk/core/TeskSpecTraces.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"

// Entries are shared nodes, NUMBER(index) -> CONS(component, NUMBER(category)):
// a copy of the contract model shares them and nobody frees them, so a
// replaced record costs nothing.
static node_ptr number(NodeMgr_ptr nodes, int n) {
  // Equal integers must give the same node, since a lookup builds its key afresh.
  return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(n), nullptr);
}

static node_ptr trace_record(const TeskSpec_ptr self, int trace) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  return static_cast<node_ptr>(find_assoc(TeskSpec_get_trace_registry(self), number(nodes, trace)));
}

void TeskSpec_add_rel_trace_comp(TeskSpec_ptr self, int trace, TeskComponent_ptr component,
                                 int category) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  // The component pointer is only cast to a node, so code must not walk or print the car of a
  // record as an expression.
  node_ptr record = NodeMgr_find_node(nodes, CONS, reinterpret_cast<node_ptr>(component),
                                      number(nodes, category));
  insert_assoc(TeskSpec_get_trace_registry(self), number(nodes, trace), record);
}

TeskComponent_ptr TeskSpec_get_comp_info_from_trace(const TeskSpec_ptr self, int trace) {
  node_ptr record = trace_record(self, trace);
  return record != nullptr ? reinterpret_cast<TeskComponent_ptr>(car(record)) : nullptr;
}

int TeskSpec_get_categ_check_from_trace(const TeskSpec_ptr self, int trace) {
  node_ptr record = trace_record(self, trace);
  // For CONS(component, NUMBER(2)), the cdr is the NUMBER node and its car holds 2.
  return record != nullptr ? NODE_TO_INT(car(cdr(record))) : 0;
}

const char* TeskSpec_get_categ_from_trace_as_string(const TeskSpec_ptr self, int trace) {
  switch (TeskSpec_get_categ_check_from_trace(self, trace)) {
    case TESK_TRACE_VALIDATION_CHECK:
      return "Validation check";
    case TESK_TRACE_REFINEMENT_CHECK:
      return "Refinement check";
    case TESK_TRACE_IMPLEMENTATION_CHECK:
      return "Implementation check";
    case TESK_TRACE_CONSISTENCY_CHECK:
      return "Consistency check";
    default:
      // An unregistered trace has category 0 and lands here, so callers must ask only about
      // registered ones.
      UTIL_REACHED_INVALID_CODE();
  }
}

bool TeskSpec_is_interface_context(const TeskSpec_ptr self, int trace) {
  // An unregistered trace also answers true, as 0 differs from the implementation category.
  return TeskSpec_get_categ_check_from_trace(self, trace) != TESK_TRACE_IMPLEMENTATION_CHECK;
}
