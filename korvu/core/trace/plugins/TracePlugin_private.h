#ifndef KORVU_CORE_TRACE_PLUGINS_TRACEPLUGIN_PRIVATE_H
#define KORVU_CORE_TRACE_PLUGINS_TRACEPLUGIN_PRIVATE_H

#include <unordered_map>

#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/utils/object_private.h"

struct TracePlugin_TAG {
  Object_TAG parent;
  char* desc;
  Trace_ptr trace;
  TraceOpt_ptr opts;
  std::unordered_map<node_ptr, int>* visibility;  // 1 visible, -1 hidden
  NodeAnonymizerBase_ptr anonymizer;              // during an obfuscated action
  int flag;                                       // changes-only, table layout or embedded

  int (*action)(TracePlugin_ptr self);
  void (*print_symbol)(TracePlugin_ptr self, node_ptr symbol);
  void (*print_list)(TracePlugin_ptr self, node_ptr list);
  void (*print_assignment)(TracePlugin_ptr self, node_ptr symbol, node_ptr value);
  void (*print_trace_info)(TracePlugin_ptr self);
  void (*print_transition)(TracePlugin_ptr self, int step);
};

void trace_plugin_init(TracePlugin_ptr self, const char* desc);
void trace_plugin_deinit(TracePlugin_ptr self);
void trace_explainer_init(TracePlugin_ptr self, bool changes_only);
// The explainer's header: the trace's description and type.
void trace_explainer_print_trace_info(TracePlugin_ptr self);
void trace_table_init(TracePlugin_ptr self, int style);
void trace_compact_init(TracePlugin_ptr self);
// The XML header: declaration (unless embedded) and the opening element.
void trace_xml_dumper_print_trace_info(TracePlugin_ptr self);
void trace_empty_init(TracePlugin_ptr self);

bool trace_plugin_is_visible_symbol(TracePlugin_ptr self, node_ptr symbol);
void trace_plugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value);
void trace_plugin_print_symbol(TracePlugin_ptr self, node_ptr symbol);
void trace_plugin_print_list(TracePlugin_ptr self, node_ptr list);
// The expression as printed: with anonymous names when obfuscating.
node_ptr trace_plugin_printable(TracePlugin_ptr self, node_ptr expr);

// Shared by the printing plugins.
KorvuEnv_ptr trace_plugin_env(TracePlugin_ptr self);
// The step range of the current printout, 1-based and inclusive.
void trace_plugin_range(TracePlugin_ptr self, unsigned* from, unsigned* to);
// Whether the step has an assignment in the masked sections; with
// visible_only, an assignment of a visible symbol.
bool trace_plugin_step_has(TracePlugin_ptr self, TraceIter step, TraceIteratorType mask,
                           bool visible_only);

#endif
