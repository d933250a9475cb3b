// Properties of a contract model checked on a stored lasso trace, in the
// language of the component the trace was produced for, and the walk that
// explains a failed proof obligation or validation property piece by piece
// (its assumption and guarantee, their subformulas, the subcontracts of its
// refinement), each reported as satisfied or not on the trace.
//
// Properties are named by their index in the contract property database.
// Errors inside the checks (a trace over other names than the property,
// engine errors) fail the running command through the error manager after
// the environment has been restored.
#ifndef TESK_CORE_SAFETY_TESK_DIAG_PROPERTY_H
#define TESK_CORE_SAFETY_TESK_DIAG_PROPERTY_H

#include "tesk/core/TeskSpec.h"

typedef struct Trace_TAG* Trace_ptr;

// Every assumption and guarantee property of the database, in order; the
// result of the last one (0 when there is none).
int teskDiagProperty_check_spec_on_trace(TeskSpec_ptr spec, Trace_ptr trace, int loopback,
                                         bool use_smt);
// Checks the property at index on the trace (loopback an absolute step)
// and records the trace among those it holds or fails on; a trace already
// recorded is answered from the record. 0, or 1 when the check failed.
int teskDiagProperty_check_formula_on_trace(TeskSpec_ptr spec, int index, Trace_ptr trace,
                                            int loopback, bool use_smt);
// Explains the property at index, or with -1 every failed proof obligation
// and entailment, on its own trace; quiet prints only what does not hold.
// Returns 0.
int teskDiagProperty_debug_prop(TeskSpec_ptr spec, int index, bool quiet);
// Whether teskDiagProperty_debug_prop with the same index would walk a trace
// of a timed model.
bool teskDiagProperty_debug_reads_timed_trace(TeskSpec_ptr spec, int index);
// Whether teskDiagProperty_debug_prop with the same index debugs anything:
// the property selected, or without one a failed proof obligation or
// entailment.
bool teskDiagProperty_debugs_any(TeskSpec_ptr spec, int index);

#endif
