// Writes every trace of an environment's trace manager as XML, trace N to
// <prefix>N.xml, for the drivers whose tests read traces back.
#ifndef TESTS_DRIVERS_TRACE_FILES_H
#define TESTS_DRIVERS_TRACE_FILES_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"

// False when a file cannot be written (said on standard error) or a trace
// cannot be shown.
inline bool write_xml_traces(KorvuEnv_ptr env, const std::string& prefix) {
  auto* traces = trace_env_trace_mgr(env);
  const int xml =
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_XML_DUMPER))) -
      1;
  const int count = TraceMgr_get_size(traces);
  for (int n = 1; n <= count; ++n) {
    const std::string name = prefix + std::to_string(n) + ".xml";
    FILE* f = fopen(name.c_str(), "w");
    if (f == nullptr) {
      fprintf(stderr, "cannot write %s\n", name.c_str());
      return false;
    }
    TraceOpt_ptr opts = TraceOpt_create_from_env(env);
    TraceOpt_set_output_stream(opts, f);
    const int shown = TraceMgr_show_traces(traces, xml, false, n, opts, count, 0, 0);
    TraceOpt_destroy(opts);
    fclose(f);
    if (shown != 0) return false;
  }
  return true;
}

#endif
