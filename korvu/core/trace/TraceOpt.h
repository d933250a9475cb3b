// The printing options of one trace printout.
#ifndef KORVU_CORE_TRACE_TRACEOPT_H
#define KORVU_CORE_TRACE_TRACEOPT_H

#include <cstdio>
#include <regex.h>

typedef struct TraceOpt_TAG* TraceOpt_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

TraceOpt_ptr TraceOpt_create(StreamMgr_ptr streams);
// Reads the options once: later changes in the environment do not reach the object. An invalid
// pattern is reported as an internal error.
TraceOpt_ptr TraceOpt_create_from_env(KorvuEnv_ptr env);
void TraceOpt_destroy(TraceOpt_ptr self);

bool TraceOpt_obfuscate(const TraceOpt_ptr self);
void TraceOpt_set_obfuscate(TraceOpt_ptr self, bool value);
bool TraceOpt_show_defines(const TraceOpt_ptr self);
void TraceOpt_set_show_defines(TraceOpt_ptr self, bool value);
bool TraceOpt_show_defines_with_next(const TraceOpt_ptr self);
void TraceOpt_set_show_defines_with_next(TraceOpt_ptr self, bool value);
int TraceOpt_from_here(const TraceOpt_ptr self);
void TraceOpt_set_from_here(TraceOpt_ptr self, int index);
int TraceOpt_to_here(const TraceOpt_ptr self);
void TraceOpt_set_to_here(TraceOpt_ptr self, int index);
// Null when no prefix is set; otherwise valid until the next TraceOpt_set_hiding_prefix or
// TraceOpt_destroy.
const char* TraceOpt_hiding_prefix(const TraceOpt_ptr self);
// Copies the prefix; null clears it.
void TraceOpt_set_hiding_prefix(TraceOpt_ptr self, const char* prefix);
// Null without a pattern. Belongs to the options object, so the caller must not regfree it.
regex_t* TraceOpt_regexp(const TraceOpt_ptr self);
OStream_ptr TraceOpt_output_stream(const TraceOpt_ptr self);
void TraceOpt_set_output_stream(TraceOpt_ptr self, FILE* file);

#endif
