// Infinite traces: lassos of an untimed infinite-state model. A finite
// prefix is followed by a loop from the first loopback step to the last
// step, along which the diverging symbols do not come back to their value
// but change by the same amount on every pass (a clock, the global time).
// In the steps after the loopback step a diverging symbol holds an
// expression over its value at the previous step (the symbol plus an
// increment); everywhere else values are constants.
//
// Ownership: as for every trace (korvu/core/trace/Trace.h). The diverging
// list belongs to the trace; lists passed in stay the caller's.
// Errors: concatenating a trace that has a loop, or one whose diverging
// symbols are not the trace's, is a programming fault and stops the
// program.
#ifndef TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_H
#define TABRI_CORE_TIME_INFINITE_TRACE_INFINITE_TRACE_H

#include "korvu/core/trace/Trace.h"

typedef struct InfiniteTrace_TAG* InfiniteTrace_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

#define INFINITE_TRACE(x) (reinterpret_cast<InfiniteTrace_ptr>(x))

// Trace kinds: 0 plain, 1 infinite, 2 timed (an infinite trace too).
enum { TRACE_KIND_PLAIN = 0, TRACE_KIND_INFINITE = 1 };

// A new frozen infinite trace with one empty step, the caller's
// (InfiniteTrace_destroy). The diverging list is copied.
InfiniteTrace_ptr InfiniteTrace_create(SymbTable_ptr st, const char* desc, TraceType type,
                                       NodeList_ptr symbols, NodeList_ptr diverging,
                                       bool is_volatile, bool allow_bits);
void InfiniteTrace_destroy(InfiniteTrace_ptr self);
// The steps up to last (all when TRACE_END_ITER), frozen, with a copy of
// the diverging list.
InfiniteTrace_ptr InfiniteTrace_copy(const InfiniteTrace_ptr self, TraceIter last,
                                     bool is_volatile);
// Appends *other (consumed, set to null) to a trace without loop whose
// diverging symbols include the other's; the result is frozen again.
InfiniteTrace_ptr InfiniteTrace_concat(InfiniteTrace_ptr self, InfiniteTrace_ptr* other);

// Whether the trace is an infinite trace or a subclass of it.
bool InfiniteTrace_is_infinite(const Trace_ptr trace);
// The trace's own list.
NodeList_ptr InfiniteTrace_get_diverging_symbs(const InfiniteTrace_ptr self);
// The same for any trace: null for a plain trace, which the evaluator and
// the executors read as an infinite trace without diverging symbols.
NodeList_ptr InfiniteTrace_diverging_symbs_of(const Trace_ptr trace);
// Appends the symbol unless the list holds it already.
void infinite_trace_add_diverging_symbol(InfiniteTrace_ptr self, node_ptr symbol);
bool infinite_trace_equals(const Trace_ptr a, const Trace_ptr b);

// Puts the infinite-trace plugins in place of the trace package's plugins
// of the environment's trace manager, at the same indices.
void InfiniteTracePkg_init(KorvuEnv_ptr env);
void InfiniteTracePkg_quit(KorvuEnv_ptr env);
// An infinite trace read from an XML file over the machine's symbols, the
// caller's; null (reasons on the error stream) when it cannot be read.
InfiniteTrace_ptr InfiniteTracePkg_read_trace(KorvuEnv_ptr env, SexpFsm_ptr fsm, const char* file,
                                              bool halt_if_undef, bool halt_if_wrong_section);

#endif
