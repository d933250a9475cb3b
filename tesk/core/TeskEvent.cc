/*
 * Tells events from Boolean ports and converts or prints event types. The symbol queries resolve a
 * name in the table of a component or trace and then go by the kind of variable: input variables
 * are events, while Boolean ports are state variables. The type functions work apart from these,
 * on type nodes or symbol types, and follow nested arrays down to the element.
 */
#include "tesk/core/TeskEvent.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/Trace.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/utils/TeskSymbTable.h"

// The kind of the hybrid layer's event type node.
static const int TESK_EVENT_TYPE_KIND = 7001;

static bool is_event_in(SymbTable_ptr st, node_ptr name) {
  node_ptr r = TeskSymbTable_resolve_symbol(st, name, nullptr);
  return SymbTable_is_symbol_input_var(st, r) || SymbTable_is_symbol_input_var_array(st, r);
}

bool TeskEvent_is_symbol_event(const TeskComponent_ptr component, node_ptr name) {
  return is_event_in(TeskComponent_get_symb_table(component), name);
}

bool TeskEvent_is_trace_symbol_event(const Trace_ptr trace, node_ptr name) {
  return is_event_in(Trace_get_symb_table(trace), name);
}

bool TeskEvent_is_port_boolean(const TeskComponent_ptr component, node_ptr name) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  node_ptr r = TeskSymbTable_resolve_symbol(st, name, nullptr);
  // A scalar state variable is decided here, whatever its type; an input variable fails both tests
  // and gives false.
  if (SymbTable_is_symbol_state_var(st, r)) return SymbTable_is_symbol_bool_var(st, r);
  if (!SymbTable_is_symbol_state_var_array(st, r)) return false;
  // Nested arrays are unwrapped to the innermost element, so an array of arrays of boolean counts
  // as Boolean.
  SymbType_ptr type = SymbTable_get_variable_array_type(st, r);
  while (SymbType_is_array(type)) type = SymbType_get_array_subtype(type);
  return SymbType_is_boolean(type);
}

node_ptr TeskEvent_find_event_type(NodeMgr_ptr nmgr) {
  return Hreltl_find_event_type(nmgr);
}

node_ptr TeskEvent_convert_event_to_boolean(KorvuEnv_ptr, NodeMgr_ptr nmgr, node_ptr type) {
  if (type == nullptr) return nullptr;
  if (node_get_type(type) == TESK_EVENT_TYPE_KIND) {
    return NodeMgr_new_node(nmgr, BOOLEAN, nullptr, nullptr);
  }
  if (node_get_type(type) == ARRAY_TYPE) {
    node_ptr elem = TeskEvent_convert_event_to_boolean(nullptr, nmgr, cdr(type));
    // An unchanged element comes back as the same pointer, so an array of integers is returned as
    // it is. An event element comes back as a new node, so the array is rebuilt with its range and
    // line.
    if (elem == cdr(type)) return type;
    return NodeMgr_new_lined_node(nmgr, ARRAY_TYPE, car(type), elem, node_get_lineno(type));
  }
  return type;
}

void TeskEvent_print_type(const SymbType_ptr type, MasterPrinter_ptr, FILE* out) {
  SymbType_ptr t = type;
  for (; SymbType_is_array(t); t = SymbType_get_array_subtype(t)) {
    fprintf(out, "array %d..%d of ", SymbType_get_array_lower_bound(t),
            SymbType_get_array_upper_bound(t));
  }
  // The element type is not looked at, so callers should pass only event types or arrays of them.
  fprintf(out, "event");
}
