// Replaying a trace on a machine with the SMT complete trace executor.
#ifndef TESTS_UNIT_TABRI_CORE_QUENDLE_SMT_REPLAY_TEST_H
#define TESTS_UNIT_TABRI_CORE_QUENDLE_SMT_REPLAY_TEST_H

#include <cstdio>

#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"

// Whether the trace is an execution of the machine as the executor over
// enc replays it; what the executor says is dropped.
inline bool smt_replays(SexpFsm_ptr fsm, BroxEnc_ptr enc, Trace_ptr trace) {
  CompleteTraceExecutor_ptr exec = SMTCompleteTraceExecutor_create(fsm, enc);
  FILE* sink = tmpfile();
  BaseTraceExecutor_set_output_stream(exec, sink);
  BaseTraceExecutor_set_error_stream(exec, sink);
  const bool ok = CompleteTraceExecutor_execute(exec, trace, nullptr);
  fclose(sink);
  BaseTraceExecutor_destroy(exec);
  return ok;
}

#endif
