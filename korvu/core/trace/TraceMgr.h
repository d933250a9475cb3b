// The trace manager of an environment: registered traces, output plugins,
// trace executors, the define evaluator and layer names; and the trace
// package's entry points.
//
// Ownership: the manager owns what is registered in it (traces, plugins,
// the evaluator, executors, copies of layer names) and destroys it with
// itself; getters return the manager's objects, never to be freed by the
// caller. Names and descriptions passed in are copied.
// Errors: a trace or plugin index out of range is a programming fault
// (std::out_of_range from the getters); the commands' entry points check
// indexes first. The int results of the execute and show functions are
// command statuses: 0 success, 1 failure already reported on the error
// stream.
#ifndef KORVU_CORE_TRACE_TRACEMGR_H
#define KORVU_CORE_TRACE_TRACEMGR_H

#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/utils/array.h"

typedef struct TraceMgr_TAG* TraceMgr_ptr;
typedef struct TracePlugin_TAG* TracePlugin_ptr;
typedef struct BaseEvaluator_TAG* BaseEvaluator_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
// Executors are objects of the executor layer, destroyed as objects here.
typedef struct BaseTraceExecutor_TAG* BaseTraceExecutor_ptr;
typedef node_ptr TraceLabel;

#define TRACE_MGR(x) (reinterpret_cast<TraceMgr_ptr>(x))

#define ENV_TRACE_EXPLAINER_CHANGES_ONLY "env_trace_explainer_changes_only"
#define ENV_TRACE_EXPLAINER "env_trace_explainer"
#define ENV_TRACE_TABLE_COLUMN "env_trace_table_column"
#define ENV_TRACE_TABLE_ROW "env_trace_table_row"
#define ENV_TRACE_XML_DUMPER "env_trace_xml_dumper"
#define ENV_TRACE_COMPACT "env_trace_compact"
#define ENV_TRACE_EMBEDDED_XML_DUMPER "env_trace_embedded_xml_dumper"
#define ENV_TRACE_EMPTY "etraceemptyindex"

void TracePkg_init(KorvuEnv_ptr env);
void TracePkg_quit(KorvuEnv_ptr env);
bool TracePkg_set_default_trace_plugin(TraceMgr_ptr mgr, int plugin);
int TracePkg_get_default_trace_plugin(TraceMgr_ptr mgr);
bool TracePkg_is_visible_symbol(KorvuEnv_ptr env, TraceOpt_ptr opts, node_ptr symbol);
NodeList_ptr TracePkg_get_filtered_symbols(KorvuEnv_ptr env, NodeList_ptr symbols);

// A new trace read from the XML file, owned by the caller; null when the
// file cannot be opened or its contents are refused (reported on the error
// stream).
Trace_ptr TracePkg_read_trace(KorvuEnv_ptr env, SexpFsm_ptr sexp_fsm, const char* file,
                              bool halt_if_undef, bool halt_if_wrong_section);
int TracePkg_execute_traces(KorvuEnv_ptr env, TraceMgr_ptr mgr, FILE* out, const char* executor,
                            int verbosity, int trace_no);
int TracePkg_execute_partial_traces(KorvuEnv_ptr env, TraceMgr_ptr mgr, FILE* out,
                                    const char* executor, int verbosity, int trace_no);
int TraceMgr_execute_traces(TraceMgr_ptr self, BaseTraceExecutor_ptr executor, int from, int to);
int TraceMgr_execute_partial_traces(TraceMgr_ptr self, BaseTraceExecutor_ptr executor, int from,
                                    int to);

TraceMgr_ptr TraceMgr_create(KorvuEnv_ptr env);
void TraceMgr_destroy(TraceMgr_ptr self);

int TraceMgr_get_size(const TraceMgr_ptr self);
// Takes the trace; answers its index (its number minus one).
int TraceMgr_register_trace(TraceMgr_ptr self, Trace_ptr trace);
Trace_ptr TraceMgr_get_trace_at_index(const TraceMgr_ptr self, int index);

int TraceMgr_get_plugin_size(const TraceMgr_ptr self);
int TraceMgr_get_internal_plugin_size(const TraceMgr_ptr self);
// Takes the plugin; answers its index.
int TraceMgr_register_plugin(TraceMgr_ptr self, TracePlugin_ptr plugin);
TracePlugin_ptr TraceMgr_get_plugin_at_index(const TraceMgr_ptr self, int index);
// Takes the new plugin; the one it replaces goes back to the caller, who
// read it with TraceMgr_get_plugin_at_index before.
void TraceMgr_set_plugin_at_index(TraceMgr_ptr self, int index, TracePlugin_ptr plugin);
bool TraceMgr_is_plugin_internal(const TraceMgr_ptr self, int index);
int TraceMgr_get_default_plugin(const TraceMgr_ptr self);
void TraceMgr_set_default_plugin(TraceMgr_ptr self, int index);
int TraceMgr_get_current_trace_number(const TraceMgr_ptr self);
void TraceMgr_set_current_trace_number(TraceMgr_ptr self, int number);
void TraceMgr_init_plugins(TraceMgr_ptr self);
void TraceMgr_quit_plugins(TraceMgr_ptr self);

int TraceMgr_execute_plugin(const TraceMgr_ptr self, TraceOpt_ptr opts, int plugin_index,
                            int trace_index);
int TraceMgr_show_traces(TraceMgr_ptr self, int plugin, bool all, int trace_no, TraceOpt_ptr opts,
                         int traces, int from_state, int to_state);
int TraceMgr_show_plugins(TraceMgr_ptr self, bool all, int plugin);

BaseEvaluator_ptr TraceMgr_get_evaluator(const TraceMgr_ptr self);
// Takes the evaluator, destroying the one it replaces; unregistering
// destroys it.
void TraceMgr_register_evaluator(TraceMgr_ptr self, BaseEvaluator_ptr evaluator);
void TraceMgr_unregister_evaluator(TraceMgr_ptr self);

// Take the executor, destroying one registered before under the same name.
void TraceMgr_register_complete_trace_executor(TraceMgr_ptr self, const char* name,
                                               const char* desc, BaseTraceExecutor_ptr executor);
void TraceMgr_register_partial_trace_executor(TraceMgr_ptr self, const char* name, const char* desc,
                                              BaseTraceExecutor_ptr executor);
BaseTraceExecutor_ptr TraceMgr_get_complete_trace_executor(const TraceMgr_ptr self,
                                                           const char* name);
BaseTraceExecutor_ptr TraceMgr_get_partial_trace_executor(const TraceMgr_ptr self,
                                                          const char* name);
const char* TraceMgr_get_complete_trace_executor_desc(const TraceMgr_ptr self, const char* name);
const char* TraceMgr_get_partial_trace_executor_desc(const TraceMgr_ptr self, const char* name);
// New arrays owned by the caller (array_free) of names owned by the
// manager.
array_t* TraceMgr_get_complete_trace_executor_ids(const TraceMgr_ptr self);
array_t* TraceMgr_get_partial_trace_executor_ids(const TraceMgr_ptr self);
BaseTraceExecutor_ptr TraceMgr_get_default_complete_trace_executor(const TraceMgr_ptr self);
BaseTraceExecutor_ptr TraceMgr_get_default_partial_trace_executor(const TraceMgr_ptr self);

void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name);
void TraceMgr_unregister_layer(TraceMgr_ptr self, const char* layer_name);
bool TraceMgr_is_layer_registered(const TraceMgr_ptr self, const char* layer_name);
// The manager's own array (with empty slots as null): read only.
array_t* TraceMgr_get_registered_layers(const TraceMgr_ptr self);

TraceLabel TraceLabel_create(NodeMgr_ptr nodes, int trace, int state);
TraceLabel TraceLabel_create_from_string(NodeMgr_ptr nodes, const char* text);
int TraceLabel_get_trace(TraceLabel label);
int TraceLabel_get_state(TraceLabel label);
TraceIter TraceMgr_get_iterator_from_label(const TraceMgr_ptr self, TraceLabel label);
int TraceMgr_get_abs_index_from_label(const TraceMgr_ptr self, TraceLabel label);
bool TraceMgr_is_label_valid(const TraceMgr_ptr self, TraceLabel label);

#endif
