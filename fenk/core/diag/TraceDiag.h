// The diagnosis trace printer, "DIAG TRACE": prints traces of a twin plant
// step by step, the symbols in diagnosis order (sort_symblist), every value
// at every step, without a trace header.
//
// Ownership: a new printer is its creator's until registered with the trace
// manager, which then destroys it.
#ifndef FENK_CORE_DIAG_TRACE_DIAG_H
#define FENK_CORE_DIAG_TRACE_DIAG_H

typedef struct TracePlugin_TAG* TracePlugin_ptr;
typedef struct TraceDiag_TAG* TraceDiag_ptr;

TraceDiag_ptr TraceDiag_create();
void trace_diag_init(TraceDiag_ptr self);
void trace_diag_deinit(TraceDiag_ptr self);

#endif
