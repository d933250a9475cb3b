// Events: a port of type event is true exactly when the event occurs; it is
// a Boolean input variable in every symbol table.
#ifndef TESK_CORE_TESK_EVENT_H
#define TESK_CORE_TESK_EVENT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

// An input variable or input-variable array of the component (of the trace).
bool TeskEvent_is_symbol_event(const TeskComponent_ptr component, node_ptr name);
bool TeskEvent_is_trace_symbol_event(const Trace_ptr trace, node_ptr name);
// A Boolean state variable or state-variable array.
bool TeskEvent_is_port_boolean(const TeskComponent_ptr component, node_ptr name);
// The event type becomes a new Boolean type node; an array type an array
// type over the same range with its element type converted, with the array
// node's line; any other type is returned unchanged.
node_ptr TeskEvent_convert_event_to_boolean(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr type);
// "array lo..hi of " per array level, then "event".
void TeskEvent_print_type(const SymbType_ptr type, MasterPrinter_ptr printer, FILE* out);
// The shared event type node (the hybrid layer's event type, kind 7001).
node_ptr TeskEvent_find_event_type(NodeMgr_ptr nmgr);

#endif
