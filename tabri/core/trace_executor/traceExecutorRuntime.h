/*
 * Declares the two fixed texts that open and close a generated verifier.
 */
#ifndef TABRI_CORE_TRACE_EXECUTOR_TRACE_EXECUTOR_RUNTIME_H
#define TABRI_CORE_TRACE_EXECUTOR_TRACE_EXECUTOR_RUNTIME_H

extern const char* const kTraceExecutorRuntimeHeader;
extern const char* const kTraceExecutorRuntimeMain;

#endif
