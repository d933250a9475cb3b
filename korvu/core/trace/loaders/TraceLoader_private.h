/*
 * Lays out the base record that concrete loaders extend; the casts between loader types need it at
 * the very start of theirs.
 */
#ifndef KORVU_CORE_TRACE_LOADERS_TRACELOADER_PRIVATE_H
#define KORVU_CORE_TRACE_LOADERS_TRACELOADER_PRIVATE_H

#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/utils/object_private.h"

struct TraceLoader_TAG {
  Object_TAG parent;
  char* desc;
  Trace_ptr (*load)(TraceLoader_ptr self, SymbTable_ptr st, NodeList_ptr symbols);
};

void trace_loader_init(TraceLoader_ptr self, const char* desc);
void trace_loader_deinit(TraceLoader_ptr self);

#endif
