// Trace executors over the SMT encoder: complete traces are replayed
// transition by transition against the scalar machine, partial ones are
// completed into a run (optionally restarting the solver problem at every
// complete state). The trace manager owns registered executors; they never
// own the machine or the encoder, whose assertions they reset and leave
// behind.
#ifndef TABRI_CORE_QUENDLE_EXEC_SMT_TRACE_EXECUTOR_H
#define TABRI_CORE_QUENDLE_EXEC_SMT_TRACE_EXECUTOR_H

#include "korvu/core/trace/exec/TraceExecutor.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

CompleteTraceExecutor_ptr SMTCompleteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc);
void SMTCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self);
PartialTraceExecutor_ptr SMTPartialTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                        bool restart);
void SMTPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self);

#endif
