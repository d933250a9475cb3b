// Output plugins print one trace in one format.
//
// Ownership: a plugin is its creator's until registered in the trace
// manager, which then destroys it. The trace and options passed to an
// action are read only and stay the caller's; the description is the
// plugin's own text.
// Errors: TracePlugin_action answers the plugin's status (0 printed), or -1
// when an error unwound the printout (reported through the error manager,
// the plugin left ready for the next trace). A step range out of order is
// an internal error: the commands check ranges first.
#ifndef KORVU_CORE_TRACE_PLUGINS_TRACEPLUGIN_H
#define KORVU_CORE_TRACE_PLUGINS_TRACEPLUGIN_H

#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceOpt.h"

typedef struct TracePlugin_TAG* TracePlugin_ptr;

#define TRACE_PLUGIN(x) (reinterpret_cast<TracePlugin_ptr>(x))

int TracePlugin_action(TracePlugin_ptr self, Trace_ptr trace, TraceOpt_ptr opts);
void TracePlugin_print_symbol(TracePlugin_ptr self, node_ptr symbol);
void TracePlugin_print_list(TracePlugin_ptr self, node_ptr list);
void TracePlugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value);
void TracePlugin_print_trace_info(TracePlugin_ptr self);
void TracePlugin_print_transition(TracePlugin_ptr self, int step);
const char* TracePlugin_get_desc(const TracePlugin_ptr self);
void TracePlugin_destroy(TracePlugin_ptr self);

TracePlugin_ptr TraceExplainer_create(bool changes_only);
TracePlugin_ptr TraceTable_create(int style);
TracePlugin_ptr TraceCompact_create();
TracePlugin_ptr TraceEmpty_create();
void TraceEmpty_destroy(TracePlugin_ptr self);

#define TRACE_TABLE_TYPE_COLUMN 1
#define TRACE_TABLE_TYPE_ROW 0

#endif
