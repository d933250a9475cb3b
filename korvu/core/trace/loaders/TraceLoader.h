// Readers that build a trace from an external form.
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
