/*
 * Keeps the traces of an environment together with what works on them: display plugins, an
 * evaluator, executors for complete and for partial traces, and a list of layer names.
 * TracePkg_init puts a new manager in the environment and gives it the built-in plugins and an
 * evaluator; traces, executors and layers are registered afterwards and belong to the manager
 * until it is destroyed. Showing and executing take trace numbers from 1 and turn them into
 * 0-based indices for the lookup. Labels name a state of a trace, also 0-based, and can count
 * states from the end.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/TraceMgr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// The description is a copy held by the entry. The executor is owned by the table that holds the
// entry and is destroyed on replacement or with the manager.
struct TraceExecutorEntry {
  std::string desc;
  BaseTraceExecutor_ptr executor;
};

// Owns what its containers and the evaluator pointer refer to; trace_mgr_finalize releases all of
// it. Positions in traces and plugins serve as their indices, so removing an element from the
// middle would renumber those after it.
struct TraceMgr_TAG {
  EnvObject_TAG parent;
  std::vector<Trace_ptr> traces;
  std::vector<TracePlugin_ptr> plugins;
  // Names copied on registration. Unregistering leaves a null slot that a later registration
  // fills, so loops over this array have to expect null entries.
  array_t* layers;
  std::map<std::string, TraceExecutorEntry> complete_executors;  // sorted by strcmp
  std::map<std::string, TraceExecutorEntry> partial_executors;
  BaseEvaluator_ptr evaluator;
  int current_trace_number;
  int default_plugin;
  // Number of plugins present when TraceMgr_init_plugins finished. Indices below it are the
  // built-in ones, those from it upwards were added later.
  int internal_plugins;
};

static KorvuEnv_ptr env_of(const TraceMgr_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

static void destroy_executor(BaseTraceExecutor_ptr executor) {
  if (executor != nullptr) BaseTraceExecutor_destroy(executor);
}

// Runs through Object_destroy as the object's finalize hook. The environment keys of the plugins
// are not touched here: TraceMgr_quit_plugins has to run earlier, while the manager still exists
// to lead to its environment.
static void trace_mgr_finalize(Object_ptr object, void*) {
  TraceMgr_ptr self = TRACE_MGR(object);
  for (Trace_ptr t : self->traces) {
    // A registered trace belongs to its manager, so the registration is withdrawn before the trace
    // is destroyed.
    Trace_unregister(t);
    Trace_destroy(t);
  }
  for (TracePlugin_ptr p : self->plugins) {
    // Slots can be null, because TraceMgr_set_plugin_at_index fills gaps with null when it grows
    // the vector.
    if (p != nullptr) TracePlugin_destroy(p);
  }
  for (int i = 0; i < array_n(self->layers); ++i) {
    char* name = array_fetch(char*, self->layers, i);
    FREE(name);
  }
  array_free(self->layers);
  for (auto& [name, e] : self->complete_executors) destroy_executor(e.executor);
  for (auto& [name, e] : self->partial_executors) destroy_executor(e.executor);
  if (self->evaluator != nullptr) BaseEvaluator_destroy(self->evaluator);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

// Makes a manager without plugins, evaluator or executors; TracePkg_init adds the first two. The
// default plugin index comes from the options and is not checked here, as there are no plugins yet
// to check it against.
TraceMgr_ptr TraceMgr_create(KorvuEnv_ptr env) {
  TraceMgr_ptr self = new TraceMgr_TAG();
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = trace_mgr_finalize;
  OBJECT(self)->copy = nullptr;
  self->layers = array_alloc(char*, 1);
  self->evaluator = nullptr;
  self->current_trace_number = -1;
  self->default_plugin = get_default_trace_plugin(node_env_options(env));
  self->internal_plugins = 0;
  return self;
}

void TraceMgr_destroy(TraceMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// ---------------------------------------------------------------------------
// Package

static bool default_plugin_hook(KorvuEnv_ptr env, int plugin) {
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  // The option can be set while no manager exists; the change is then refused, since there is no
  // plugin list to check the index against.
  if (mgr == nullptr) return false;
  return TracePkg_set_default_trace_plugin(mgr, plugin);
}

// May be called again on the same environment: the old manager is taken out and destroyed first,
// along with its traces, so nothing registered earlier survives. The new manager is stored before
// the option hook is installed, because the hook looks it up in the environment.
void TracePkg_init(KorvuEnv_ptr env) {
  if (KorvuEnv_has_value(env, ENV_TRACE_MGR)) {
    TraceMgr_ptr old = TRACE_MGR(KorvuEnv_remove_value(env, ENV_TRACE_MGR));
    TraceMgr_quit_plugins(old);
    TraceMgr_destroy(old);
  }
  TraceMgr_ptr mgr = TraceMgr_create(env);
  KorvuEnv_set_value(env, ENV_TRACE_MGR, mgr);
  TraceMgr_init_plugins(mgr);
  TraceMgr_register_evaluator(mgr, BaseEvaluator_create());
  Opt_get_hooks()->trace_set_default_plugin = default_plugin_hook;
}

void TracePkg_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_TRACE_MGR)) return;
  TraceMgr_ptr mgr = TRACE_MGR(KorvuEnv_remove_value(env, ENV_TRACE_MGR));
  if (mgr == nullptr) return;
  TraceMgr_quit_plugins(mgr);
  TraceMgr_destroy(mgr);
}

// Accepts indices from 0 to the plugin count minus one; with the 8 built-in plugins, 7 is accepted
// and 8 refused. TraceMgr_set_default_plugin does no such check, so values coming from a user
// should pass through here.
bool TracePkg_set_default_trace_plugin(TraceMgr_ptr mgr, int plugin) {
  StreamMgr_ptr streams = node_env_streams(env_of(mgr));
  if (plugin < 0) {
    StreamMgr_print_error(streams, "Error: Not a proper plugin to show a trace \n");
    return false;
  }
  if (plugin >= TraceMgr_get_plugin_size(mgr)) {
    StreamMgr_print_error(streams, "Error: Plugin %d is not currently available\n", plugin);
    return false;
  }
  TraceMgr_set_default_plugin(mgr, plugin);
  return true;
}

int TracePkg_get_default_trace_plugin(TraceMgr_ptr mgr) {
  return TraceMgr_get_default_plugin(mgr);
}

// The node whose text decides visibility: the last component of a name.
static node_ptr visibility_name(node_ptr symbol) {
  // Walks down one node per turn: an index or function application leads to its left child, a
  // context or dot to its right one. For a.b[3] the index is dropped first, then the dot leads to
  // b, which is returned.
  for (;;) {
    switch (node_get_type(symbol)) {
      case ARRAY:
      case NFUNCTION:
        symbol = car(symbol);
        break;
      case CONTEXT:
        symbol = cdr(symbol);
        break;
      case DOT:
        // A dot that ends in a number or in nothing is returned whole. Descending further would
        // reach a number, which the switch does not accept, or a null node.
        if (cdr(symbol) == nullptr || node_get_type(cdr(symbol)) == NUMBER) return symbol;
        symbol = cdr(symbol);
        break;
      case ATOM:
      case BIT:
        return symbol;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
}

// The hiding prefix is tested first and wins: a name starting with it is hidden even if the
// regular expression would match. With neither option set, the symbol is visible.
bool TracePkg_is_visible_symbol(KorvuEnv_ptr env, TraceOpt_ptr opts, node_ptr symbol) {
  char* text = sprint_node(node_env_wff_printer(env), visibility_name(symbol));
  const char* prefix = TraceOpt_hiding_prefix(opts);
  bool visible = true;
  if (prefix != nullptr && strncmp(text, prefix, strlen(prefix)) == 0) {
    visible = false;
  } else if (TraceOpt_regexp(opts) != nullptr) {
    // regexec returns 0 on a match, so only matching names are shown. The expression may match
    // anywhere in the text unless it is anchored.
    visible = regexec(TraceOpt_regexp(opts), text, 0, nullptr, 0) == 0;
  }
  FREE(text);
  return visible;
}

// Returns a new list that the caller destroys. The symbols keep their order and are the same
// shared nodes as in the input list, which is left unchanged.
NodeList_ptr TracePkg_get_filtered_symbols(KorvuEnv_ptr env, NodeList_ptr symbols) {
  TraceOpt_ptr opts = TraceOpt_create_from_env(env);
  NodeList_ptr result = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    if (TracePkg_is_visible_symbol(env, opts, s)) NodeList_append(result, s);
  }
  TraceOpt_destroy(opts);
  return result;
}

// ---------------------------------------------------------------------------
// Traces and plugins

int TraceMgr_get_size(const TraceMgr_ptr self) {
  return static_cast<int>(self->traces.size());
}

// Hands the trace over to the manager. The id given to the trace starts at 1 while the returned
// index starts at 0: the third trace gets id 3 and the call returns 2.
int TraceMgr_register_trace(TraceMgr_ptr self, Trace_ptr trace) {
  self->traces.push_back(trace);
  Trace_register(trace, TraceMgr_get_size(self));
  return TraceMgr_get_size(self) - 1;
}

// An index out of range makes at() throw std::out_of_range. This covers negative values too, as
// the cast turns them into very large ones.
Trace_ptr TraceMgr_get_trace_at_index(const TraceMgr_ptr self, int index) {
  return self->traces.at(static_cast<size_t>(index));
}

int TraceMgr_get_plugin_size(const TraceMgr_ptr self) {
  return static_cast<int>(self->plugins.size());
}

int TraceMgr_get_internal_plugin_size(const TraceMgr_ptr self) {
  return self->internal_plugins;
}

int TraceMgr_register_plugin(TraceMgr_ptr self, TracePlugin_ptr plugin) {
  self->plugins.push_back(plugin);
  return TraceMgr_get_plugin_size(self) - 1;
}

TracePlugin_ptr TraceMgr_get_plugin_at_index(const TraceMgr_ptr self, int index) {
  return self->plugins.at(static_cast<size_t>(index));
}

void TraceMgr_set_plugin_at_index(TraceMgr_ptr self, int index, TracePlugin_ptr plugin) {
  // Grows the list when the index lies past its end. Setting index 10 with 8 plugins present gives
  // 11 slots, of which 8 and 9 stay null.
  if (static_cast<size_t>(index) >= self->plugins.size()) self->plugins.resize(index + 1, nullptr);
  self->plugins[index] = plugin;
}

bool TraceMgr_is_plugin_internal(const TraceMgr_ptr self, int index) {
  return index >= 0 && index < self->internal_plugins;
}

int TraceMgr_get_default_plugin(const TraceMgr_ptr self) {
  return self->default_plugin;
}
void TraceMgr_set_default_plugin(TraceMgr_ptr self, int index) {
  self->default_plugin = index;
}
int TraceMgr_get_current_trace_number(const TraceMgr_ptr self) {
  return self->current_trace_number;
}
void TraceMgr_set_current_trace_number(TraceMgr_ptr self, int number) {
  self->current_trace_number = number;
}

// The order has to match the builtin array in TraceMgr_init_plugins, which pairs the two by
// position. A new built-in plugin needs an entry in both and a higher loop bound there.
static const char* const kPluginKeys[] = {
    ENV_TRACE_EXPLAINER_CHANGES_ONLY,
    ENV_TRACE_EXPLAINER,
    ENV_TRACE_TABLE_COLUMN,
    ENV_TRACE_TABLE_ROW,
    ENV_TRACE_XML_DUMPER,
    ENV_TRACE_COMPACT,
    ENV_TRACE_EMBEDDED_XML_DUMPER,
    ENV_TRACE_EMPTY,
};

// Expects a manager without plugins, so that the built-in ones take indices 0 to 7. Both the
// internal test and the plugin numbers excluded in show_one depend on these positions.
void TraceMgr_init_plugins(TraceMgr_ptr self) {
  TracePlugin_ptr builtin[] = {
      TraceExplainer_create(true),
      TraceExplainer_create(false),
      TraceTable_create(TRACE_TABLE_TYPE_COLUMN),
      TraceTable_create(TRACE_TABLE_TYPE_ROW),
      TraceXmlDumper_create(false),
      TraceCompact_create(),
      TraceXmlDumper_create(true),
      TraceEmpty_create(),
  };
  KorvuEnv_ptr env = env_of(self);
  for (size_t i = 0; i < 8; ++i) {
    int index = TraceMgr_register_plugin(self, builtin[i]);
    // The index is stored as a pointer value, raised by one so that plugin 0 does not become a
    // null pointer. Whoever reads the key has to subtract one again.
    KorvuEnv_set_or_replace_value(env, kPluginKeys[i],
                                  reinterpret_cast<void*>(static_cast<intptr_t>(index + 1)));
  }
  self->internal_plugins = TraceMgr_get_plugin_size(self);
}

// Only removes the index keys from the environment. The plugins stay in the manager and are
// destroyed by its finalizer.
void TraceMgr_quit_plugins(TraceMgr_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  for (const char* key : kPluginKeys) {
    if (KorvuEnv_has_value(env, key)) KorvuEnv_remove_value(env, key);
  }
}

int TraceMgr_execute_plugin(const TraceMgr_ptr self, TraceOpt_ptr opts, int plugin_index,
                            int trace_index) {
  // For both indices -1 is a shorthand: the most recently registered trace and the default plugin.
  // The plugin index is checked only after this replacement, so a default index that is out of
  // range is reported as well.
  if (trace_index == -1) trace_index = TraceMgr_get_size(self) - 1;
  if (plugin_index == -1) plugin_index = self->default_plugin;
  KorvuEnv_ptr env = env_of(self);
  if (plugin_index < 0 || plugin_index >= TraceMgr_get_plugin_size(self)) {
    StreamMgr_print_error(node_env_streams(env), "Warning: Requested plugin %d is not available.\n",
                          plugin_index);
    return 1;
  }
  Trace_ptr trace = TraceMgr_get_trace_at_index(self, trace_index);
  TracePlugin_ptr plugin = TraceMgr_get_plugin_at_index(self, plugin_index);
  if (opts != nullptr) return TracePlugin_action(plugin, trace, opts);
  // Without options from the caller, a set is made from the environment for this one call and
  // destroyed afterwards. Options passed in stay the caller's.
  TraceOpt_ptr own = TraceOpt_create_from_env(env);
  int result = TracePlugin_action(plugin, trace, own);
  TraceOpt_destroy(own);
  return result;
}

static void show_one(TraceMgr_ptr self, int plugin, int trace_no, TraceOpt_ptr opts) {
  // Plugins 4 and 6 are the two XML dumpers, following the order in TraceMgr_init_plugins, and
  // print no banner. Plugins added later get none either, since the manager does not know their
  // output format.
  const bool banner = TraceMgr_is_plugin_internal(self, plugin) && plugin != 4 && plugin != 6;
  if (banner) {
    OStream_printf(TraceOpt_output_stream(opts),
                   "<!-- ################### Trace number: %d ################### -->\n", trace_no);
  }
  TraceMgr_execute_plugin(self, opts, plugin, trace_no - 1);
}

// Returns 0 on success and 1 for a state range that is refused. With all set, traces 1 to the
// given count are shown and trace_no, from_state and to_state are ignored.
int TraceMgr_show_traces(TraceMgr_ptr self, int plugin, bool all, int trace_no, TraceOpt_ptr opts,
                         int traces, int from_state, int to_state) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  if (plugin == -1) plugin = self->default_plugin;
  StreamMgr_set_indent_size(streams, 2);
  if (all) {
    for (int t = 1; t <= traces; ++t) show_one(self, plugin, t, opts);
    return 0;
  }
  Trace_ptr trace = TraceMgr_get_trace_at_index(self, trace_no - 1);
  // The length counts steps between states, so a trace of length 4 has 5 states, numbered 1 to 5.
  const int n = static_cast<int>(Trace_get_length(trace)) + 1;
  // States below the first one are refused as well as those past the last.
  const bool from_end = from_state < 0;
  // Negative numbers count from the end: with 5 states, -1 becomes 5 and -5 becomes 1, while -6
  // becomes 0 and is refused. The error message prints the converted number.
  if (from_end) from_state = n + 1 + from_state;
  if (from_state > n || (from_end && from_state < 1)) {
    StreamMgr_print_error(streams, "Invalid starting state specified: %d\n", from_state);
    return 1;
  }
  // Written before the end state is checked, so the caller's options keep the new start even when
  // the call then returns 1.
  TraceOpt_set_from_here(opts, from_state);
  if (to_state < 0) {
    to_state = n + 1 + to_state;
    if (to_state < 1) {
      StreamMgr_print_error(streams, "Invalid end state specified: %d\n", to_state);
      return 1;
    }
  }
  // After the conversion above only 0 can get here as a value below 1. It stands for no end given,
  // and just the starting state is shown.
  if (to_state <= 0) to_state = from_state;
  if (to_state > n) {
    StreamMgr_print_error(streams, "Invalid end state specified: %d\n", to_state);
    return 1;
  }
  // Both ends are absolute by now, so mixed input compares correctly: with 5 states, the range 4
  // to -3 becomes 4:3 and is refused.
  if (to_state < from_state) {
    StreamMgr_print_error(streams, "Invalid state range specified: %d:%d\n", from_state, to_state);
    return 1;
  }
  TraceOpt_set_to_here(opts, to_state);
  show_one(self, plugin, trace_no, opts);
  return 0;
}

int TraceMgr_show_plugins(TraceMgr_ptr self, bool all, int plugin) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  auto line = [&](int i) {
    StreamMgr_print_output(streams, i == self->default_plugin ? "[D]  %d\t %s\n" : "     %d\t %s\n",
                           i, TracePlugin_get_desc(TraceMgr_get_plugin_at_index(self, i)));
  };
  // A negative plugin number lists them all, just as the flag does; the default one is marked [D].
  if (all || plugin < 0) {
    if (TraceMgr_get_plugin_size(self) == 0) {
      StreamMgr_print_error(streams, "There are no registered plugins to be shown\n");
      return 1;
    }
    for (int i = 0; i < TraceMgr_get_plugin_size(self); ++i) line(i);
    return 0;
  }
  if (plugin >= TraceMgr_get_plugin_size(self)) {
    StreamMgr_print_error(streams, "Error: Plugin %d is not yet registered\n", plugin);
    return 1;
  }
  line(plugin);
  return 0;
}

// ---------------------------------------------------------------------------
// Evaluator and executors

BaseEvaluator_ptr TraceMgr_get_evaluator(const TraceMgr_ptr self) {
  return self->evaluator;
}

// Takes ownership of the evaluator and destroys the previous one. The evaluator already held must
// not be passed again, since it would be destroyed before being stored.
void TraceMgr_register_evaluator(TraceMgr_ptr self, BaseEvaluator_ptr evaluator) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "Registering evaluator\n");
  if (self->evaluator != nullptr) BaseEvaluator_destroy(self->evaluator);
  self->evaluator = evaluator;
}

void TraceMgr_unregister_evaluator(TraceMgr_ptr self) {
  if (self->evaluator != nullptr) BaseEvaluator_destroy(self->evaluator);
  self->evaluator = nullptr;
}

// Shared by the complete and partial tables; kind only serves the log text. The name and
// description are copied and the executor becomes the table's.
static void register_executor(TraceMgr_ptr self, std::map<std::string, TraceExecutorEntry>& table,
                              const char* kind, const char* name, const char* desc,
                              BaseTraceExecutor_ptr executor) {
  KorvuEnv_ptr env = env_of(self);
  auto it = table.find(name);
  if (it != table.end()) {
    Logger_vlog(node_env_logger(env), node_env_options(env), 4,
                "Replacing %s trace executor '%s'\n", kind, name);
    // Pointers to the old executor, and description strings fetched for it earlier, are no longer
    // valid after a replacement. The map key stays in place, so names handed out by executor_ids
    // survive.
    destroy_executor(it->second.executor);
    it->second = TraceExecutorEntry{desc, executor};
    return;
  }
  Logger_vlog(node_env_logger(env), node_env_options(env), 4,
              "Registering %s trace executor '%s'\n", kind, name);
  table.emplace(name, TraceExecutorEntry{desc, executor});
}

void TraceMgr_register_complete_trace_executor(TraceMgr_ptr self, const char* name,
                                               const char* desc, BaseTraceExecutor_ptr executor) {
  register_executor(self, self->complete_executors, "complete", name, desc, executor);
}

void TraceMgr_register_partial_trace_executor(TraceMgr_ptr self, const char* name, const char* desc,
                                              BaseTraceExecutor_ptr executor) {
  register_executor(self, self->partial_executors, "partial", name, desc, executor);
}

static const TraceExecutorEntry* find_executor(
    const std::map<std::string, TraceExecutorEntry>& table, const char* name) {
  auto it = table.find(name);
  // Elements of a std::map do not move when others are added, so the returned pointer outlives
  // later registrations of other names.
  return it == table.end() ? nullptr : &it->second;
}

BaseTraceExecutor_ptr TraceMgr_get_complete_trace_executor(const TraceMgr_ptr self,
                                                           const char* name) {
  const TraceExecutorEntry* e = find_executor(self->complete_executors, name);
  return e != nullptr ? e->executor : nullptr;
}

BaseTraceExecutor_ptr TraceMgr_get_partial_trace_executor(const TraceMgr_ptr self,
                                                          const char* name) {
  const TraceExecutorEntry* e = find_executor(self->partial_executors, name);
  return e != nullptr ? e->executor : nullptr;
}

const char* TraceMgr_get_complete_trace_executor_desc(const TraceMgr_ptr self, const char* name) {
  const TraceExecutorEntry* e = find_executor(self->complete_executors, name);
  return e != nullptr ? e->desc.c_str() : nullptr;
}

const char* TraceMgr_get_partial_trace_executor_desc(const TraceMgr_ptr self, const char* name) {
  const TraceExecutorEntry* e = find_executor(self->partial_executors, name);
  return e != nullptr ? e->desc.c_str() : nullptr;
}

// The caller frees the array but not the strings, which are the map's own keys. The names come in
// sorted order.
static array_t* executor_ids(const std::map<std::string, TraceExecutorEntry>& table) {
  array_t* ids = array_alloc(const char*, 0);
  for (const auto& [name, e] : table) array_insert_last(const char*, ids, name.c_str());
  return ids;
}

array_t* TraceMgr_get_complete_trace_executor_ids(const TraceMgr_ptr self) {
  return executor_ids(self->complete_executors);
}

array_t* TraceMgr_get_partial_trace_executor_ids(const TraceMgr_ptr self) {
  return executor_ids(self->partial_executors);
}

BaseTraceExecutor_ptr TraceMgr_get_default_complete_trace_executor(const TraceMgr_ptr self) {
  // The default is the first name in sorted order, not the first one registered: adding "a" after
  // "b" makes "a" the default. The result is null when no executor is registered.
  return self->complete_executors.empty() ? nullptr
                                          : self->complete_executors.begin()->second.executor;
}

BaseTraceExecutor_ptr TraceMgr_get_default_partial_trace_executor(const TraceMgr_ptr self) {
  return self->partial_executors.empty() ? nullptr
                                         : self->partial_executors.begin()->second.executor;
}

// ---------------------------------------------------------------------------
// Reading and executing traces

Trace_ptr TracePkg_read_trace(KorvuEnv_ptr, SexpFsm_ptr sexp_fsm, const char* file,
                              bool halt_if_undef, bool halt_if_wrong_section) {
  TraceXmlLoader_ptr loader = TraceXmlLoader_create(file, halt_if_undef, halt_if_wrong_section);
  Trace_ptr trace = nullptr;
  // Loading errors unwind as exceptions, so the loader is destroyed on this path as well before
  // the error goes on. The loaded trace is returned without being registered with a manager.
  try {
    trace = TraceLoader_load_trace(TRACE_LOADER(loader), SexpFsm_get_symb_table(sexp_fsm),
                                   SexpFsm_get_symbols_list(sexp_fsm));
  } catch (...) {
    TraceXmlLoader_destroy(loader);
    throw;
  }
  TraceXmlLoader_destroy(loader);
  return trace;
}

// Executes the traces numbered from to to, both included and counted from 1, and stops at the
// first failure with 1. An empty range, such as 1 to 0, executes nothing and returns 0.
int TraceMgr_execute_traces(TraceMgr_ptr self, BaseTraceExecutor_ptr executor, int from, int to) {
  KorvuEnv_ptr env = env_of(self);
  for (int t = from; t <= to; ++t) {
    if (Trace_execute_trace(env, TraceMgr_get_trace_at_index(self, t - 1), executor) != 0) return 1;
  }
  return 0;
}

int TraceMgr_execute_partial_traces(TraceMgr_ptr self, BaseTraceExecutor_ptr executor, int from,
                                    int to) {
  KorvuEnv_ptr env = env_of(self);
  SexpFsm_ptr sexp = KorvuEnv_has_value(env, ENV_SEXP_FSM) ? fsm_env_sexp_fsm(env) : nullptr;
  // The upper bound is fixed on entry, so traces registered while the loop runs are not executed
  // in turn.
  for (int t = from; t <= to; ++t) {
    Trace_ptr trace = TraceMgr_get_trace_at_index(self, t - 1);
    // Without a model machine the completed trace keeps the partial one's
    // language.
    NodeList_ptr language =
        sexp != nullptr ? SexpFsm_get_symbols_list(sexp) : Trace_get_symbols(trace);
    if (Trace_execute_partial_trace(env, trace, executor, language) != 0) return 1;
  }
  return 0;
}

// Runs the executor with the given verbosity and output, restoring both.
template <typename Run>
static int with_executor(BaseTraceExecutor_ptr executor, FILE* out, int verbosity, Run&& run) {
  // The executor is shared through the manager's tables, so the settings of one run must not leak
  // into the next. They are put back after a normal return and, in the catch block, when an error
  // unwinds through the run.
  const int saved_verbosity = BaseTraceExecutor_get_verbosity(executor);
  FILE* saved_out = BaseTraceExecutor_get_output_stream(executor);
  BaseTraceExecutor_set_verbosity(executor, verbosity);
  BaseTraceExecutor_set_output_stream(executor, out);
  int result = 1;
  try {
    result = run();
  } catch (...) {
    BaseTraceExecutor_set_verbosity(executor, saved_verbosity);
    BaseTraceExecutor_set_output_stream(executor, saved_out);
    throw;
  }
  BaseTraceExecutor_set_verbosity(executor, saved_verbosity);
  BaseTraceExecutor_set_output_stream(executor, saved_out);
  return result;
}

int TracePkg_execute_traces(KorvuEnv_ptr, TraceMgr_ptr mgr, FILE* out, const char* executor_name,
                            int verbosity, int trace_no) {
  BaseTraceExecutor_ptr executor = executor_name != nullptr
                                       ? TraceMgr_get_complete_trace_executor(mgr, executor_name)
                                       : TraceMgr_get_default_complete_trace_executor(mgr);
  // Trace number 0 stands for all traces: with 3 registered, 0 gives the range 1 to 3 and 2 gives
  // 2 to 2. With none registered the range is 1 to 0 and nothing is executed.
  const int from = trace_no == 0 ? 1 : trace_no;
  const int to = trace_no == 0 ? TraceMgr_get_size(mgr) : trace_no;
  return with_executor(executor, out, verbosity,
                       [&] { return TraceMgr_execute_traces(mgr, executor, from, to); });
}

int TracePkg_execute_partial_traces(KorvuEnv_ptr, TraceMgr_ptr mgr, FILE* out,
                                    const char* executor_name, int verbosity, int trace_no) {
  BaseTraceExecutor_ptr executor = executor_name != nullptr
                                       ? TraceMgr_get_partial_trace_executor(mgr, executor_name)
                                       : TraceMgr_get_default_partial_trace_executor(mgr);
  // Selects the range as TracePkg_execute_traces does. The size is read before the run starts, so
  // the range covers only traces registered by then.
  const int from = trace_no == 0 ? 1 : trace_no;
  const int to = trace_no == 0 ? TraceMgr_get_size(mgr) : trace_no;
  return with_executor(executor, out, verbosity,
                       [&] { return TraceMgr_execute_partial_traces(mgr, executor, from, to); });
}

// ---------------------------------------------------------------------------
// Layers

void TraceMgr_register_layer(TraceMgr_ptr self, const char* layer_name) {
  // Registering a name twice has no effect, which keeps names unique and lets
  // TraceMgr_unregister_layer stop at the first match.
  if (TraceMgr_is_layer_registered(self, layer_name)) return;
  KorvuEnv_ptr env = env_of(self);
  int free_slot = -1;
  for (int i = 0; i < array_n(self->layers); ++i) {
    if (array_fetch(char*, self->layers, i) == nullptr) {
      free_slot = i;
      break;
    }
  }
  char* copy = util_strsav(layer_name);
  if (free_slot >= 0) {
    // Reuses the first freed slot instead of growing the array: with a, null, c in the slots,
    // registering d gives a, d, c. The order therefore need not be that of registration.
    array_insert(char*, self->layers, free_slot, copy);
  } else {
    array_insert_last(char*, self->layers, copy);
  }
  Logger_vlog(node_env_logger(env), node_env_options(env), 2, "TraceMgr: registered layer '%s'\n",
              layer_name);
}

void TraceMgr_unregister_layer(TraceMgr_ptr self, const char* layer_name) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 2,
              "TraceMgr: unregistering layer '%s'...\n", layer_name);
  for (int i = 0; i < array_n(self->layers); ++i) {
    char* name = array_fetch(char*, self->layers, i);
    if (name != nullptr && strcmp(name, layer_name) == 0) {
      FREE(name);
      // The slot is emptied rather than removed, so the other names keep their positions and the
      // finalizer does not release this one again.
      array_insert(char*, self->layers, i, static_cast<char*>(nullptr));
      return;
    }
  }
  // Reached only when no slot holds the name; unregistering an unknown layer counts as an internal
  // error.
  ErrorMgr_internal_error(node_env_error_mgr(env),
                          "TraceMgr_unregister_layer: given layer had not been registered\n");
}

bool TraceMgr_is_layer_registered(const TraceMgr_ptr self, const char* layer_name) {
  for (int i = 0; i < array_n(self->layers); ++i) {
    char* name = array_fetch(char*, self->layers, i);
    if (name != nullptr && strcmp(name, layer_name) == 0) return true;
  }
  return false;
}

array_t* TraceMgr_get_registered_layers(const TraceMgr_ptr self) {
  // This is the manager's own array, not a copy: callers must not free it and have to skip the
  // null slots left by unregistered layers.
  return self->layers;
}

// ---------------------------------------------------------------------------
// Labels

TraceLabel TraceLabel_create(NodeMgr_ptr nodes, int trace, int state) {
  // A label is a dot node over two numbers, the trace on the left and the state on the right, both
  // stored as given. TraceLabel_get_trace and TraceLabel_get_state rely on this shape.
  return NodeMgr_find_node(nodes, DOT,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(trace), nullptr),
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(state), nullptr));
}

// Reads a decimal integer with at least one digit; false on any error.
static bool read_int(const char*& p, long min, long max, long* out) {
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for one of this call.
  errno = 0;
  char* end = nullptr;
  long v = strtol(p, &end, 10);
  if (end == p || errno != 0 || v < min || v > max) return false;
  // strtol skips leading blanks and takes a sign; a digit must follow it.
  const char* q = p;
  while (*q == ' ' || *q == '\t') ++q;
  if (*q == '+' || *q == '-') ++q;
  // Narrows what strtol accepts: it also skips newlines and other white space, whereas here only
  // blanks and tabs may precede the sign or the digit.
  if (*q < '0' || *q > '9') return false;
  *out = v;
  // The caller's position moves only on success, to the first character after the number.
  p = end;
  return true;
}

// Parses a trace number, a dot and a state number, with blanks allowed around each number; null on
// anything else. The text counts from 1, so "1.2" is stored as trace 0, state 1. A negative state
// counts from the end and is shifted too: "2.-1" becomes trace 1, state -2.
TraceLabel TraceLabel_create_from_string(NodeMgr_ptr nodes, const char* text) {
  const char* p = text;
  long t, s;
  if (!read_int(p, 0, INT_MAX, &t)) return nullptr;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '.') return nullptr;
  ++p;
  if (!read_int(p, INT_MIN, INT_MAX, &s)) return nullptr;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return nullptr;
  // Stored 0-based; 0 as the trace or state number stays representable.
  return TraceLabel_create(nodes, static_cast<int>(t - 1), static_cast<int>(s - 1));
}

int TraceLabel_get_trace(TraceLabel label) {
  return NODE_TO_INT(car(car(label)));
}
int TraceLabel_get_state(TraceLabel label) {
  return NODE_TO_INT(car(cdr(label)));
}

bool TraceMgr_is_label_valid(const TraceMgr_ptr self, TraceLabel label) {
  const int t = TraceLabel_get_trace(label);
  if (t < 0 || t >= TraceMgr_get_size(self)) return false;
  const long s = TraceLabel_get_state(label);
  // Turns the state into a position counted from 1, from the end for stored values of -2 and below
  // and from the start otherwise. With 4 states, a stored -5 gives 4 and is valid, while -6 gives
  // 5 and is not. A stored -1, written as state 0, gives 0 and is refused.
  const long p = s <= -2 ? -s - 1 : s + 1;
  const long n = static_cast<long>(Trace_get_length(TraceMgr_get_trace_at_index(self, t))) + 1;
  return p >= 1 && p <= n;
}

// Converts the stored state to an index from the first state. For a trace of length 3, which has 4
// states, -2 becomes 3, the last one, and -5 becomes 0. Nothing is range-checked, and a stored -1
// comes back as -1.
int TraceMgr_get_abs_index_from_label(const TraceMgr_ptr self, TraceLabel label) {
  const int s = TraceLabel_get_state(label);
  if (s > -2) return s;
  Trace_ptr trace = TraceMgr_get_trace_at_index(self, TraceLabel_get_trace(label));
  return s + static_cast<int>(Trace_get_length(trace)) + 2;
}

TraceIter TraceMgr_get_iterator_from_label(const TraceMgr_ptr self, TraceLabel label) {
  Trace_ptr trace = TraceMgr_get_trace_at_index(self, TraceLabel_get_trace(label));
  const int index = TraceMgr_get_abs_index_from_label(self, label);
  TraceIter it = Trace_first_iter(trace);
  for (int i = 0; i < index && it != nullptr; ++i) it = TraceIter_get_next(it);
  // Both kinds of bad state end here: walking past the last step leaves a null iterator, while a
  // negative index skips the loop and would otherwise yield the first step. A bad trace number
  // already throws in the lookup above.
  if (it == nullptr || index < 0) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "invalid trace number (%d)", index);
  }
  return it;
}
