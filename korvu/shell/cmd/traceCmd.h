// The shell side of the trace manager: the commands that list, print, load
// and re-execute the stored traces, and the parser of trace references.
#ifndef KORVU_SHELL_CMD_TRACECMD_H
#define KORVU_SHELL_CMD_TRACECMD_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Registers show_traces, show_plugins, read_trace, execute_traces and
// execute_partial_traces. No start-up entry calls it: a layer that offers
// these commands registers them itself.
void traceCmd_init(KorvuEnv_ptr env);

// Parses "trace_number[.from_state[:[to_state]]]". Missing parts are 0; a
// to_state of 0 (also an empty one after ":") means the last state, -1.
// 0 on success, else 1 after a message on the error stream.
int traceCmd_parse_slice(KorvuEnv_ptr env, const char* text, int* trace_no, int* from_state,
                         int* to_state);
// traceCmd_parse_slice, then the trace number checked against the count of
// stored traces ("Invalid trace number (valid values are 1-count)."): 0 on
// success, else 1 after a message on the error stream.
int traceCmd_parse_reference(KorvuEnv_ptr env, const char* text, int count, int* trace_no,
                             int* from_state, int* to_state);

// The usages, on the error stream; each returns 1.
int UsageShowTraces(KorvuEnv_ptr env);
int UsageExecuteTraces(KorvuEnv_ptr env);
int UsageExecutePartialTraces(KorvuEnv_ptr env);

#endif
