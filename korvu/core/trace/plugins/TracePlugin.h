// Output plugins print one trace in one format.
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
