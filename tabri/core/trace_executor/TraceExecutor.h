// The trace-verifier generator: for a finite model (an s-expression state
// machine) it writes one source file of a stand-alone program that reads an
// XML trace and checks, step by step, the initial condition, the
// invariants, the transition relation and the defines' values, stopping at
// the first violation with its step, kind and formula. Compile the file as
// C++ against expat and the core's utility library (korvu_utils).
#ifndef TABRI_CORE_TRACE_EXECUTOR_TRACE_EXECUTOR_H
#define TABRI_CORE_TRACE_EXECUTOR_TRACE_EXECUTOR_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct TraceExecutor_TAG* TraceExecutor_ptr;

// Writes the verifier of the machine to the path; returns 0. With complete,
// every state must give every symbol.
int Trace_executor_dump_c(KorvuEnv_ptr env, SexpFsm_ptr fsm, const char* path, bool complete);

// An unopenable path is an error of the error manager.
TraceExecutor_ptr TraceExecutor_create(const char* path, SexpFsm_ptr fsm, SymbTable_ptr st,
                                       bool complete);
void TraceExecutor_output_model(TraceExecutor_ptr self);
void TraceExecutor_destroy(TraceExecutor_ptr self);

// The packages: Sym2ex registers the option "write_xmi_max_word_width"
// (default 6) once per environment; Trace_Executor only logs.
void Sym2ex_init(KorvuEnv_ptr env);
void Sym2ex_reset(KorvuEnv_ptr env);
void Sym2ex_quit(KorvuEnv_ptr env);
void Trace_Executor_init(KorvuEnv_ptr env);
void Trace_Executor_reset(KorvuEnv_ptr env);
void Trace_Executor_quit(KorvuEnv_ptr env);

#endif
