// Executors replay traces against a model: complete ones check that a
// trace is a run, partial ones complete a trace into a run.
//
// Ownership: an executor is its creator's until it is registered in the
// trace manager, which then destroys it. The machines and encodings given
// to the create functions are kept, not owned, and must outlive the
// executor. Traces passed in stay the caller's; the streams set are the
// caller's too (never closed here).
// Errors: a trace that is not a run is a false (or null) result, explained
// on the executor's error stream; encoding errors unwind through the error
// manager.
#ifndef KORVU_CORE_TRACE_EXEC_TRACEEXECUTOR_H
#define KORVU_CORE_TRACE_EXEC_TRACEEXECUTOR_H

#include <cstdio>

#include "korvu/core/trace/Trace.h"

typedef struct BaseTraceExecutor_TAG* BaseTraceExecutor_ptr;
typedef struct BaseTraceExecutor_TAG* CompleteTraceExecutor_ptr;
typedef struct BaseTraceExecutor_TAG* PartialTraceExecutor_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

#define TRACE_EXECUTOR(x) (reinterpret_cast<BaseTraceExecutor_ptr>(x))

int BaseTraceExecutor_get_verbosity(const BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_verbosity(BaseTraceExecutor_ptr self, int verbosity);
FILE* BaseTraceExecutor_get_output_stream(const BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_output_stream(BaseTraceExecutor_ptr self, FILE* file);
FILE* BaseTraceExecutor_get_error_stream(const BaseTraceExecutor_ptr self);
void BaseTraceExecutor_set_error_stream(BaseTraceExecutor_ptr self, FILE* file);
void BaseTraceExecutor_destroy(BaseTraceExecutor_ptr self);

bool CompleteTraceExecutor_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                   int* n_steps);
// A new complete trace owned by the caller, or null when the partial trace
// cannot be completed.
Trace_ptr PartialTraceExecutor_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                       NodeList_ptr language, int* n_steps);

CompleteTraceExecutor_ptr BDDCompleteTraceExecutor_create(BddFsm_ptr fsm, BddEnc_ptr enc);
PartialTraceExecutor_ptr BDDPartialTraceExecutor_create(BddFsm_ptr fsm, BddEnc_ptr enc);
void BDDCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self);
void BDDPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self);
// Replays a complete trace with the SAT solver over the BE machine; the BDD
// encoding booleanizes the trace values.
CompleteTraceExecutor_ptr SATCompleteTraceExecutor_create(BeFsm_ptr fsm, BeEnc_ptr be_enc,
                                                          BddEnc_ptr bdd_enc);
void SATCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self);
// Completes a partial trace with the SAT solver over the BE machine; with
// restart the solver drops the path behind each state the trace fixes
// completely and goes on from that state alone.
PartialTraceExecutor_ptr SATPartialTraceExecutor_create(BeFsm_ptr fsm, BeEnc_ptr be_enc,
                                                        BddEnc_ptr bdd_enc, bool restart);
void SATPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self);

bool complete_trace_executor_check_loopbacks(const CompleteTraceExecutor_ptr self,
                                             const Trace_ptr trace);
bool partial_trace_executor_check_loopbacks(const PartialTraceExecutor_ptr self,
                                            const Trace_ptr partial, const Trace_ptr complete);
bool partial_trace_executor_is_complete_state(const PartialTraceExecutor_ptr self,
                                              const Trace_ptr trace, const TraceIter step);
bool trace_executor_check_defines(const BaseTraceExecutor_ptr self, Trace_ptr trace);

// Command statuses: 0 when the trace is a run, 1 otherwise (reported).
int Trace_execute_trace(KorvuEnv_ptr env, const Trace_ptr trace,
                        const CompleteTraceExecutor_ptr executor);
int Trace_execute_partial_trace(KorvuEnv_ptr env, const Trace_ptr trace,
                                const PartialTraceExecutor_ptr executor, NodeList_ptr language);

#endif
