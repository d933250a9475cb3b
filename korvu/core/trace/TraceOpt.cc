/*
 * Holds the settings that steer one trace printout, together with the stream it writes to.
 * TraceOpt_create fills in fixed defaults; TraceOpt_create_from_env starts from those and overlays
 * the environment's options, and the setters then adjust single values. An object owns its stream
 * wrapper, its copy of the hiding prefix and its compiled pattern until TraceOpt_destroy, while
 * the stream manager is only referenced.
 */
#include "korvu/core/trace/TraceOpt.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

struct TraceOpt_TAG {
  StreamMgr_ptr streams;
  bool obfuscate;
  bool show_defines;
  bool show_defines_with_next;
  int from_here;
  int to_here;
  OStream_ptr output;
  char* hiding_prefix;
  // Compiled only while has_regexp is true; otherwise its contents are unset and must not reach
  // regexec or regfree.
  regex_t regexp;
  bool has_regexp;
};

TraceOpt_ptr TraceOpt_create(StreamMgr_ptr streams) {
  TraceOpt_ptr self = ALLOC(TraceOpt_TAG, 1);
  self->streams = streams;
  self->obfuscate = false;
  self->show_defines = true;
  self->show_defines_with_next = true;
  self->from_here = 0;
  self->to_here = 0;
  self->output = OStream_create(StreamMgr_get_output_stream(streams));
  // Must be null before the first TraceOpt_set_hiding_prefix, which frees the previous value.
  self->hiding_prefix = nullptr;
  self->has_regexp = false;
  return self;
}

TraceOpt_ptr TraceOpt_create_from_env(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  TraceOpt_ptr self = TraceOpt_create(streams);
  self->show_defines = opt_show_defines_in_traces(opts);
  // Backward compatibility wins: defines with next stay off whatever their own option says.
  self->show_defines_with_next = opt_backward_comp(opts) ? false : opt_show_defines_with_next(opts);
  TraceOpt_set_hiding_prefix(self, opt_traces_hiding_prefix(opts));
  const char* pattern = opt_traces_regexp(opts);
  if (pattern != nullptr) {
    // REG_NOSUB limits the pattern to a yes or no match, with no offsets for regexec to report.
    int rc = regcomp(&self->regexp, pattern, REG_EXTENDED | REG_NOSUB);
    if (rc != 0) {
      char message[256];
      // The text goes into a local buffer first, since it is made from self->regexp and self is
      // gone after TraceOpt_destroy.
      regerror(rc, &self->regexp, message, sizeof(message));
      TraceOpt_destroy(self);
      ErrorMgr_internal_error(node_env_error_mgr(env), "processing regular expression: %s",
                              message);
    }
    self->has_regexp = true;
  }
  return self;
}

void TraceOpt_destroy(TraceOpt_ptr self) {
  OStream_destroy_safe(self->output);
  FREE(self->hiding_prefix);
  if (self->has_regexp) regfree(&self->regexp);
  FREE(self);
}

bool TraceOpt_obfuscate(const TraceOpt_ptr self) {
  return self->obfuscate;
}
void TraceOpt_set_obfuscate(TraceOpt_ptr self, bool value) {
  self->obfuscate = value;
}
bool TraceOpt_show_defines(const TraceOpt_ptr self) {
  return self->show_defines;
}
void TraceOpt_set_show_defines(TraceOpt_ptr self, bool value) {
  self->show_defines = value;
}
bool TraceOpt_show_defines_with_next(const TraceOpt_ptr self) {
  return self->show_defines_with_next;
}
void TraceOpt_set_show_defines_with_next(TraceOpt_ptr self, bool value) {
  self->show_defines_with_next = value;
}
int TraceOpt_from_here(const TraceOpt_ptr self) {
  return self->from_here;
}
void TraceOpt_set_from_here(TraceOpt_ptr self, int index) {
  self->from_here = index;
}
int TraceOpt_to_here(const TraceOpt_ptr self) {
  return self->to_here;
}
void TraceOpt_set_to_here(TraceOpt_ptr self, int index) {
  self->to_here = index;
}
const char* TraceOpt_hiding_prefix(const TraceOpt_ptr self) {
  return self->hiding_prefix;
}

void TraceOpt_set_hiding_prefix(TraceOpt_ptr self, const char* prefix) {
  FREE(self->hiding_prefix);
  self->hiding_prefix = prefix != nullptr ? util_strsav(prefix) : nullptr;
}

regex_t* TraceOpt_regexp(const TraceOpt_ptr self) {
  return self->has_regexp ? &self->regexp : nullptr;
}

OStream_ptr TraceOpt_output_stream(const TraceOpt_ptr self) {
  return self->output;
}

void TraceOpt_set_output_stream(TraceOpt_ptr self, FILE* file) {
  // The wrapper is redirected in place, so a pointer obtained earlier from TraceOpt_output_stream
  // still refers to the stream in use.
  OStream_reset_stream(self->output);
  OStream_set_stream(self->output, file);
}
