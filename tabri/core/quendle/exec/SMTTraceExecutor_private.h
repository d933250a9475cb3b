// The SMT executors' record, for subclasses that replay other kinds of
// traces over the same machine and encoder.
#ifndef TABRI_CORE_QUENDLE_EXEC_SMT_TRACE_EXECUTOR_PRIVATE_H
#define TABRI_CORE_QUENDLE_EXEC_SMT_TRACE_EXECUTOR_PRIVATE_H

#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"

// The executor record of the trace package, extended with the scalar
// machine and the SMT encoder (neither owned).
struct SMTTraceExecutor_TAG {
  BaseTraceExecutor_TAG base;
  SexpFsm_ptr sexp_fsm;
  BroxEnc_ptr brox;
};

// Initialise a record allocated with ALLOC as a complete or a partial
// executor; subclasses then set their own execute and finalize.
void smt_complete_trace_executor_init(SMTTraceExecutor_TAG* self, SexpFsm_ptr fsm, BroxEnc_ptr enc);
void smt_partial_trace_executor_init(SMTTraceExecutor_TAG* self, SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                     bool restart);

#endif
