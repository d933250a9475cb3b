// Timed traces: traces of a timed model (kind 2) whose every step also
// carries the time at which it is entered, whether it is a time point
// (iota TRUE) or an open interval (FALSE), and the duration of the
// transition leaving it (delta). The timed plugins print the transitions
// between steps: discrete, or a time elapse from its start with its delta.
#ifndef TABRI_CORE_TIME_TIMED_TRACE_H
#define TABRI_CORE_TIME_TIMED_TRACE_H

#include <utility>
#include <vector>

#include "korvu/core/trace/Trace.h"

typedef struct TracePlugin_TAG* TracePlugin_ptr;

enum { TRACE_KIND_TIMED = 2 };

// A new timed trace with one empty step, the caller's (Trace_destroy).
Trace_ptr TimedTrace_create(SymbTable_ptr st, const char* desc, TraceType type,
                            NodeList_ptr symbols, bool is_volatile);
bool TimedTrace_is_timed(const Trace_ptr trace);
// A new timed trace (the caller's) with the steps up to last (all when
// TRACE_END_ITER), their times, iotas and deltas, and the diverging
// symbols; Trace_copy of a timed trace gives the same.
Trace_ptr TimedTrace_copy(const Trace_ptr trace, TraceIter last, bool is_volatile);

// A step's values, null when unset.
node_ptr TimedTrace_get_time(const Trace_ptr trace, const TraceIter step);
node_ptr TimedTrace_get_iota(const Trace_ptr trace, const TraceIter step);
node_ptr TimedTrace_get_delta(const Trace_ptr trace, const TraceIter step);
void TimedTrace_set_time(Trace_ptr trace, TraceIter step, node_ptr value);
void TimedTrace_set_iota(Trace_ptr trace, TraceIter step, node_ptr value);
void TimedTrace_set_delta(Trace_ptr trace, TraceIter step, node_ptr value);

// Symbols that grow without bound along the loop, in order, each once.
void TimedTrace_add_diverging_symbol(Trace_ptr trace, node_ptr symbol);
// A new list, the caller's.
NodeList_ptr TimedTrace_get_diverging_symbols(const Trace_ptr trace);
// The same steps, values, times, iotas, deltas and diverging symbols.
bool TimedTrace_equals(const Trace_ptr a, const Trace_ptr b);

// The zero of the environment's time domain: 0 in discrete time, a real
// or fraction constant with the value zero in continuous time.
bool timed_trace_util_is_zero(KorvuEnv_ptr env, node_ptr value);

// The open time interval a time elapse into step d (d > 1) passes
// through, as the explainer shows it: its ends (the start is the builtin
// TIME for an elapse inside the loop, which starts at whatever time a pass
// reaches it) and the values of the non-continuous state variables there,
// in the step's order. False, and nothing set, for a discrete transition,
// an elapse between two time points, an interval without such values, or
// an untimed trace or model.
struct TimedTraceInterval {
  node_ptr from;
  node_ptr to;
  std::vector<std::pair<node_ptr, node_ptr>> values;
};
bool TimedTrace_get_open_interval(Trace_ptr trace, int d, TimedTraceInterval* interval);

// A plugin's transition printer for timed traces: the transition into
// step d (d > 1) as a discrete transition or a time elapse; nothing for
// other traces or in untimed models.
void TimedTrace_print_transition(TracePlugin_ptr self, int d);

// The explainer and XML writer with the timed transitions and the
// diverging symbols.
TracePlugin_ptr TimedTraceExplainer_create(bool changes_only);
TracePlugin_ptr TimedTraceXmlDumper_create(bool embedded);
// The table (symbols on columns or on rows) and compact writers with a
// mark before each step but the first: [D] for a discrete transition, the
// span of a time elapse otherwise.
TracePlugin_ptr TimedTraceTable_create(bool symbols_on_columns);
TracePlugin_ptr TimedTraceCompact_create();
// A timed trace read from an XML file over the symbols (borrowed), or
// null with the reasons on the error stream.
Trace_ptr TimedTracePkg_read_trace(SymbTable_ptr st, NodeList_ptr symbols, const char* file,
                                   bool halt_if_undef, bool halt_if_wrong_section);

// Puts the timed plugins in place of the trace manager's explainers,
// XML writers, tables and compact writer.
void TimedTracePkg_init(KorvuEnv_ptr env);
void TimedTracePkg_quit(KorvuEnv_ptr env);

#endif
