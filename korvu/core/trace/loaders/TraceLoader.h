// Readers that build a trace from an external form.
//
// Ownership: the loader is its creator's (TraceXmlLoader_destroy); it copies
// the file name. A loaded trace is new and owned by the caller; the symbol
// table and symbol list are read only.
// Errors: null when the file cannot be opened or its contents are refused;
// the reason is printed on the error stream, and the environment's input
// file and line are restored.
#ifndef KORVU_CORE_TRACE_LOADERS_TRACELOADER_H
#define KORVU_CORE_TRACE_LOADERS_TRACELOADER_H

#include "korvu/core/trace/Trace.h"

typedef struct TraceLoader_TAG* TraceLoader_ptr;
typedef struct TraceXmlLoader_TAG* TraceXmlLoader_ptr;

#define TRACE_LOADER(x) (reinterpret_cast<TraceLoader_ptr>(x))

Trace_ptr TraceLoader_load_trace(TraceLoader_ptr self, SymbTable_ptr st, NodeList_ptr symbols);
const char* TraceLoader_get_desc(const TraceLoader_ptr self);

TraceXmlLoader_ptr TraceXmlLoader_create(const char* file, bool halt_if_undef,
                                         bool halt_if_wrong_section);
void TraceXmlLoader_destroy(TraceXmlLoader_ptr self);

#endif
