// The output plugins of infinite traces: the trace package's explainer,
// XML dumper, table and compact printer, with the diverging symbols shown
// after the trace's header; and the XML loader that reads them back.
//
// Ownership: plugins and loaders are their creator's until registered in
// the trace manager, as for every plugin (korvu/core/trace/plugins).
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PLUGINS_H
#define TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PLUGINS_H

#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/trace/plugins/TracePlugin.h"

TracePlugin_ptr InfiniteTraceExplainer_create(bool changes_only);
void InfiniteTraceExplainer_destroy(TracePlugin_ptr self);
TracePlugin_ptr InfiniteTraceXmlDumper_create(bool embedded);
void InfiniteTraceXmlDumper_destroy(TracePlugin_ptr self);
TracePlugin_ptr InfiniteTraceTable_create(bool symbols_on_columns);
void InfiniteTraceTable_destroy(TracePlugin_ptr self);
TracePlugin_ptr InfiniteTraceCompact_create();
void InfiniteTraceCompact_destroy(TracePlugin_ptr self);

// A loader of infinite traces from the XML file (name copied).
TraceXmlLoader_ptr InfiniteTraceXmlLoader_create(const char* file, bool halt_if_undef,
                                                 bool halt_if_wrong_section);
void InfiniteTraceXmlLoader_destroy(TraceXmlLoader_ptr self);

#endif
