// The infinite-trace record and the operations subclasses chain to.
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PRIVATE_H
#define TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_PRIVATE_H

#include "korvu/core/trace/Trace_private.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace.h"

struct InfiniteTrace_TAG : Trace_TAG {
  NodeList_ptr diverging;  // owned
};

// Initialises the record with the given kind, frozen, without steps: the
// subclass makes its first frame and passes it to
// infinite_trace_init_initial_frame.
void infinite_trace_init(InfiniteTrace_ptr self, SymbTable_ptr st, short kind, const char* desc,
                         TraceType type, NodeList_ptr symbols, NodeList_ptr diverging,
                         bool is_volatile, bool allow_bits);
void infinite_trace_init_initial_frame(InfiniteTrace_ptr self, TraceIter frame);
void infinite_trace_deinit(InfiniteTrace_ptr self);
void infinite_trace_copy(const InfiniteTrace_ptr src, InfiniteTrace_ptr dst, TraceIter last,
                         bool is_volatile);

// The step frame: the base frame with a finalize of its own.
TraceIter InfiniteTraceVarFrame_create(Trace_ptr trace);
void InfiniteTraceVarFrame_destroy(TraceIter frame);
void infinite_trace_var_frame_init(TraceIter frame, Trace_ptr trace);
void infinite_trace_var_frame_deinit(TraceIter frame);

#endif
