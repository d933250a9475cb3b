/*
 * Runs the part of a check's reporting that the result writers share: a run's begin and end, the
 * choice of trace plugin, and thin wrappers over the XML writer and the text stream. A subclass
 * calls tesk_check_dumper_init and then puts its own functions into the hooks, which begin and end
 * call at fixed points. The output manager's format decides which hooks run and which plugin
 * becomes the default. The begun mark ties begin, end and deinit together, so that an abandoned
 * run still gives its plugins back.
 */
#include "tesk/core/dumpers/TeskCheckDumper.h"

#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstdint>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/dumpers/TeskCheckDumper_private.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/trace/TraceTeskXml.h"

namespace {

TraceMgr_ptr traces_of(const TeskCheckDumper_ptr self) {
  return trace_env_trace_mgr(self->env);
}

const xmlChar* x(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

void base_begin_action(TeskCheckDumper_ptr, void*) {}
void base_end_action(TeskCheckDumper_ptr) {}
void base_set_trace_plugins(TeskCheckDumper_ptr) {}

// A subclass must install its own restore hook before a run begins, since end calls it, and so
// does deinit for a run still open. The other three hooks may keep their empty defaults.
void base_restore_trace_plugins(TeskCheckDumper_ptr) {
  printf("This function should never be called");
  UTIL_REACHED_INVALID_CODE();
}

TracePlugin_ptr xml_plugin(const TeskCheckDumper_ptr self) {
  const int index = tesk_check_dumper_plugin_index(self, TESK_TRACE_XML_PLUGIN_KEY);
  return index < 0 ? nullptr : TraceMgr_get_plugin_at_index(traces_of(self), index);
}

}  // namespace

// Overwrites all four hooks, so a subclass sets its own after this call.
void tesk_check_dumper_init(TeskCheckDumper_ptr self, KorvuEnv_ptr env, TeskOutputMgr_ptr out) {
  self->saved_default_plugin = -1;
  self->open_elements = 0;
  self->begun = false;
  self->line_open = false;
  self->env = env;
  self->out = out;
  self->begin_action = base_begin_action;
  self->end_action = base_end_action;
  self->set_trace_plugins = base_set_trace_plugins;
  self->restore_trace_plugins = base_restore_trace_plugins;
}

// A run that a failure cut short gives back the trace plugins it chose, so
// that no plugin keeps the document's writer once the document is gone, and
// ends the progress line it left open.
void tesk_check_dumper_deinit(TeskCheckDumper_ptr self) {
  // Must come before env and out are cleared: the shared restore functions reach the trace manager
  // through env and the format through out. The output manager therefore has to outlive a writer
  // whose run is still open.
  if (self->begun) self->restore_trace_plugins(self);
  if (self->line_open) StreamMgr_print_output(node_env_streams(self->env), "\n");
  self->line_open = false;
  self->begun = false;
  self->saved_default_plugin = -1;
  self->env = nullptr;
  self->out = nullptr;
}

void tesk_check_dumper_open_line(TeskCheckDumper_ptr self) {
  self->line_open = true;
}

void tesk_check_dumper_close_line(TeskCheckDumper_ptr self) {
  self->line_open = false;
}

bool tesk_check_dumper_is_xml(const TeskCheckDumper_ptr self) {
  return TeskOutputMgr_writes_document(self->out);
}

bool tesk_check_dumper_is_text(const TeskCheckDumper_ptr self) {
  return TeskOutputMgr_writes_text(self->out);
}

_xmlTextWriter* tesk_check_dumper_writer(const TeskCheckDumper_ptr self) {
  return TeskOutputMgr_get_xml_writer(self->out);
}

int tesk_check_dumper_plugin_index(const TeskCheckDumper_ptr self, const char* key) {
  // The environment holds the index plus one, cast to a pointer, so that null can mean no plugin:
  // a stored 1 gives index 0, a stored 3 gives 2, and null gives -1.
  return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(self->env, key))) - 1;
}

void tesk_check_dumper_set_tesk_plugins(TeskCheckDumper_ptr self) {
  if (tesk_check_dumper_is_xml(self)) {
    TraceTeskXml_set_writer(xml_plugin(self), tesk_check_dumper_writer(self));
    TraceMgr_set_default_plugin(traces_of(self),
                                tesk_check_dumper_plugin_index(self, TESK_TRACE_XML_PLUGIN_KEY));
  } else {
    TraceMgr_set_default_plugin(
        traces_of(self), tesk_check_dumper_plugin_index(self, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY));
  }
}

void tesk_check_dumper_restore_default_plugin(TeskCheckDumper_ptr self) {
  // The saved index is good for one restore: afterwards it is -1, and a further call would pass
  // that to the trace manager.
  TraceMgr_set_default_plugin(traces_of(self), self->saved_default_plugin);
  self->saved_default_plugin = -1;
}

void tesk_check_dumper_restore_tesk_plugins(TeskCheckDumper_ptr self) {
  if (tesk_check_dumper_is_xml(self)) TraceTeskXml_set_writer(xml_plugin(self), nullptr);
  tesk_check_dumper_restore_default_plugin(self);
}

void tesk_check_dumper_set_default_plugin(TeskCheckDumper_ptr self, const char* key) {
  TraceMgr_set_default_plugin(traces_of(self), tesk_check_dumper_plugin_index(self, key));
}

void tesk_check_dumper_print_trace(TeskCheckDumper_ptr self, const char* key, TraceOpt_ptr opts,
                                   int trace_index) {
  TraceMgr_execute_plugin(traces_of(self), opts, tesk_check_dumper_plugin_index(self, key),
                          trace_index);
}

void tesk_check_dumper_print_embedded_trace(TeskCheckDumper_ptr self, int trace_index) {
  // These options print to the same FILE the XML writer ends in, but bypass the writer's buffer.
  // Call tesk_check_dumper_flush_open_element first, or the trace can land ahead of elements
  // already written.
  TraceOpt_ptr opts = TraceOpt_create(TeskOutputMgr_get_stream_mgr(self->out));
  tesk_check_dumper_print_trace(self, ENV_TRACE_EMBEDDED_XML_DUMPER, opts, trace_index);
  TraceOpt_destroy(opts);
}

std::string tesk_check_dumper_sprint(const TeskCheckDumper_ptr self, node_ptr expr) {
  char* text = sprint_node(node_env_wff_printer(self->env), expr);
  std::string result(text);
  FREE(text);
  return result;
}

void tesk_check_dumper_print(const TeskCheckDumper_ptr self, const char* fmt, node_ptr a,
                             node_ptr b) {
  StreamMgr_nprint_output(node_env_streams(self->env), node_env_wff_printer(self->env), fmt, a, b);
}

void tesk_check_dumper_start_element(TeskCheckDumper_ptr self, const char* name,
                                     const char* attribute, const char* value) {
  if (tesk_check_dumper_writer(self) == nullptr) return;
  xmlTextWriterStartElement(tesk_check_dumper_writer(self), x(name));
  if (attribute != nullptr) tesk_check_dumper_write_attribute(self, attribute, value);
}

void tesk_check_dumper_write_attribute(TeskCheckDumper_ptr self, const char* attribute,
                                       const char* value) {
  xmlTextWriterWriteAttribute(tesk_check_dumper_writer(self), x(attribute), x(value));
}

void tesk_check_dumper_end_element(TeskCheckDumper_ptr self) {
  xmlTextWriterEndElement(tesk_check_dumper_writer(self));
}

void tesk_check_dumper_flush_open_element(TeskCheckDumper_ptr self) {
  // The library reports a call on a missing writer on the error stream.
  if (tesk_check_dumper_writer(self) == nullptr) return;
  xmlTextWriterWriteRaw(tesk_check_dumper_writer(self), x(""));
  xmlTextWriterFlush(tesk_check_dumper_writer(self));
}

void TeskCheckDumper_begin(TeskCheckDumper_ptr self, const char* check_type, void* arg) {
  // Read before the plugin choices below replace the default. With begun set right after it, a
  // failure later in this function still lets deinit restore the right index.
  self->saved_default_plugin = TraceMgr_get_default_plugin(traces_of(self));
  self->begun = true;
  if (tesk_check_dumper_is_xml(self)) {
    xmlTextWriterPtr w = tesk_check_dumper_writer(self);
    xmlTextWriterStartElement(w, x("TeskResult"));
    // Counts the elements left for end to close. A begin action that leaves one more open has to
    // add 1 as well: the count is then 2 and end closes both.
    self->open_elements += 1;
    xmlTextWriterWriteAttribute(w, x("checkType"), x(check_type));
    xmlTextWriterWriteAttribute(w, x("timestamp"), x(""));
    // Runs in formats 2 and 3 only; in format 1 arg goes unused.
    self->begin_action(self, arg);
  }
  tesk_check_dumper_set_tesk_plugins(self);
  self->set_trace_plugins(self);
}

void TeskCheckDumper_end(TeskCheckDumper_ptr self) {
  // Format 1 runs the end action here, format 2 runs it below, when TeskResult is already closed,
  // and format 3 does not run it.
  if (!tesk_check_dumper_is_xml(self)) {
    self->end_action(self);
  } else {
    for (; self->open_elements > 0; --self->open_elements) {
      xmlTextWriterEndElement(tesk_check_dumper_writer(self));
    }
    if (tesk_check_dumper_is_text(self)) self->end_action(self);
  }
  self->restore_trace_plugins(self);
  // Once this is cleared, deinit does not restore a second time.
  self->begun = false;
}

bool TeskCheckDumper_has_begun(const TeskCheckDumper_ptr self) {
  return self->begun;
}

KorvuEnv_ptr TeskCheckDumper_get_env(const TeskCheckDumper_ptr self) {
  return self->env;
}

bool TeskCheckDumper_prints_text(const TeskCheckDumper_ptr self) {
  return tesk_check_dumper_is_text(self);
}
