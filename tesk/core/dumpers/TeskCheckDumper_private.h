// The record of the result writers, for subclasses.
#ifndef TESK_CORE_DUMPERS_TESK_CHECK_DUMPER_PRIVATE_H
#define TESK_CORE_DUMPERS_TESK_CHECK_DUMPER_PRIVATE_H

#include <string>

#include "korvu/core/node/node.h"
#include "korvu/core/trace/TraceOpt.h"
#include "tesk/core/dumpers/TeskCheckDumper.h"

struct _xmlTextWriter;
typedef struct TracePlugin_TAG* TracePlugin_ptr;

struct TeskCheckDumper_TAG {
  int saved_default_plugin;  // -1: none remembered
  int open_elements;         // closed by the base end
  bool begun;                // between begin and end
  bool line_open;            // a progress line waits for its verdict
  KorvuEnv_ptr env;
  TeskOutputMgr_ptr out;  // not owned

  void (*begin_action)(TeskCheckDumper_ptr self, void* arg);
  void (*end_action)(TeskCheckDumper_ptr self);
  void (*set_trace_plugins)(TeskCheckDumper_ptr self);
  void (*restore_trace_plugins)(TeskCheckDumper_ptr self);
};

void tesk_check_dumper_init(TeskCheckDumper_ptr self, KorvuEnv_ptr env, TeskOutputMgr_ptr out);
void tesk_check_dumper_deinit(TeskCheckDumper_ptr self);

// What the subclasses share.
// A progress line was printed and waits for its verdict; the verdict ends
// it. A run that fails in between ends it when the writer goes, so that the
// next prompt and messages start on a line of their own.
void tesk_check_dumper_open_line(TeskCheckDumper_ptr self);
void tesk_check_dumper_close_line(TeskCheckDumper_ptr self);
bool tesk_check_dumper_is_xml(const TeskCheckDumper_ptr self);
bool tesk_check_dumper_is_text(const TeskCheckDumper_ptr self);
// The output manager's XML writer, or null.
_xmlTextWriter* tesk_check_dumper_writer(const TeskCheckDumper_ptr self);
// The trace manager's index of the plugin stored under the key, or -1.
int tesk_check_dumper_plugin_index(const TeskCheckDumper_ptr self, const char* key);
// The contract tool's plugin choice: the XML plugin (given the writer) in
// the XML formats, the changes-only text plugin in the text format.
void tesk_check_dumper_set_tesk_plugins(TeskCheckDumper_ptr self);
// Takes the writer back from the XML plugin and restores the saved default.
void tesk_check_dumper_restore_tesk_plugins(TeskCheckDumper_ptr self);
// Makes the remembered default plugin the default again and forgets it.
void tesk_check_dumper_restore_default_plugin(TeskCheckDumper_ptr self);
// Makes the plugin stored under the key the default.
void tesk_check_dumper_set_default_plugin(TeskCheckDumper_ptr self, const char* key);
// Prints the trace of that index with the plugin stored under the key; null
// options print on the environment's output stream.
void tesk_check_dumper_print_trace(TeskCheckDumper_ptr self, const char* key, TraceOpt_ptr opts,
                                   int trace_index);
// Prints the trace of that index with the core's embedded XML writer
// straight into the result document's destination.
void tesk_check_dumper_print_embedded_trace(TeskCheckDumper_ptr self, int trace_index);

// The expression as the contract tool prints it.
std::string tesk_check_dumper_sprint(const TeskCheckDumper_ptr self, node_ptr expr);
// Text on the environment's output stream; the format prints nodes with %N.
void tesk_check_dumper_print(const TeskCheckDumper_ptr self, const char* fmt, node_ptr a = nullptr,
                             node_ptr b = nullptr);
// XML through the output manager's writer (nothing without one): opens an
// element, with one attribute when a name is given.
void tesk_check_dumper_start_element(TeskCheckDumper_ptr self, const char* name,
                                     const char* attribute = nullptr, const char* value = nullptr);
void tesk_check_dumper_write_attribute(TeskCheckDumper_ptr self, const char* attribute,
                                       const char* value);
void tesk_check_dumper_end_element(TeskCheckDumper_ptr self);
// Writes an empty raw text (which closes the start tag) and flushes the
// writer, so that what is dumped into the destination directly comes after.
void tesk_check_dumper_flush_open_element(TeskCheckDumper_ptr self);

#endif
