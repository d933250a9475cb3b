// Initialisers and handlers the timed-trace plugins and loader chain to.
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PLUGINS_PRIVATE_H
#define TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PLUGINS_PRIVATE_H

#include "korvu/core/trace/loaders/TraceXmlLoader_private.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins.h"

// The loader's section while inside the diverging-symbols element.
#define INFINITE_TRACE_XML_DIVERGING_SECTION 9

void infinite_trace_explainer_init(TracePlugin_ptr self, bool changes_only);
void infinite_trace_explainer_deinit(TracePlugin_ptr self);
void infinite_trace_xml_dumper_init(TracePlugin_ptr self, bool embedded);
void infinite_trace_xml_dumper_deinit(TracePlugin_ptr self);
void infinite_trace_table_init(TracePlugin_ptr self, bool symbols_on_columns);
void infinite_trace_table_deinit(TracePlugin_ptr self);
void infinite_trace_compact_init(TracePlugin_ptr self);
void infinite_trace_compact_deinit(TracePlugin_ptr self);
void infinite_trace_print_trace_info(TracePlugin_ptr self);
void infinite_trace_xml_dumper_print_trace_info(TracePlugin_ptr self);

void infinite_trace_xml_loader_init(TraceXmlLoader_ptr self, const char* file, bool halt_if_undef,
                                    bool halt_if_wrong_section);
void infinite_trace_xml_loader_deinit(TraceXmlLoader_ptr self);
Trace_ptr infinite_trace_xml_loader_load(TraceLoader_ptr self, SymbTable_ptr st,
                                         NodeList_ptr symbols);
bool infinite_trace_xml_loader_try_handle_invalid_tag_begin(TraceXmlLoader_ptr self,
                                                            const char* name, const char** attrs);
bool infinite_trace_xml_loader_try_handle_invalid_tag_end(TraceXmlLoader_ptr self,
                                                          const char* name);
// A text of the file read as a simple expression, flattened in the trace's
// symbol table and normalised; null when it does not parse.
node_ptr infinite_trace_xml_loader_read_expr(TraceXmlLoader_ptr self, const char* text);

#endif
