#ifndef KORVU_CORE_TRACE_EXEC_TRACEEXECUTOR_PRIVATE_H
#define KORVU_CORE_TRACE_EXEC_TRACEEXECUTOR_PRIVATE_H

#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/utils/EnvObject_private.h"

// One record serves the class tree: complete and partial executors fill
// the execute slot of their kind; the BDD ones also hold machine and
// encoding, other layers extend the record.
struct BaseTraceExecutor_TAG {
  EnvObject_TAG parent;
  int verbosity;
  FILE* output;
  FILE* error;
  bool (*execute_complete)(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                           int* n_steps);
  Trace_ptr (*execute_partial)(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                               NodeList_ptr language, int* n_steps);
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  // The SAT executors: the BE machine and encoding (enc booleanizes values).
  BeFsm_ptr be_fsm;
  BeEnc_ptr be_enc;
  // The SAT partial executor starts over from each complete state.
  bool restart;
};

void trace_executor_init(BaseTraceExecutor_ptr self, KorvuEnv_ptr env);
void trace_executor_deinit(BaseTraceExecutor_ptr self);
void complete_trace_executor_init(CompleteTraceExecutor_ptr self, KorvuEnv_ptr env);
void complete_trace_executor_deinit(CompleteTraceExecutor_ptr self);
void partial_trace_executor_init(PartialTraceExecutor_ptr self, KorvuEnv_ptr env);
void partial_trace_executor_deinit(PartialTraceExecutor_ptr self);

#endif
