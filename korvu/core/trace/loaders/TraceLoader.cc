/*
 * Holds the base part of trace loaders: a description and a load slot through which
 * TraceLoader_load_trace dispatches. A concrete loader calls the init function first and then
 * overwrites load and finalize, whose defaults abort as invalid code.
 */
#include "korvu/core/trace/loaders/TraceLoader.h"

#include "korvu/core/trace/loaders/TraceLoader_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static Trace_ptr trace_loader_load(TraceLoader_ptr, SymbTable_ptr, NodeList_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

static void trace_loader_finalize(Object_ptr, void*) {
  UTIL_REACHED_INVALID_CODE();
}

void trace_loader_init(TraceLoader_ptr self, const char* desc) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = trace_loader_finalize;
  OBJECT(self)->copy = nullptr;
  // The loader keeps its own copy, which the deinit function frees.
  self->desc = util_strsav(desc);
  self->load = trace_loader_load;
}

void trace_loader_deinit(TraceLoader_ptr self) {
  FREE(self->desc);
  object_deinit(OBJECT(self));
}

Trace_ptr TraceLoader_load_trace(TraceLoader_ptr self, SymbTable_ptr st, NodeList_ptr symbols) {
  return self->load(self, st, symbols);
}

const char* TraceLoader_get_desc(const TraceLoader_ptr self) {
  return self->desc;
}
