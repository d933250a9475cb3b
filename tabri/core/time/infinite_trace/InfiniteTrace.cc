/*
 * Implements lasso traces whose diverging symbols need not return to their value when the loop
 * closes. InfiniteTrace_create runs the init, which sets up the generic trace, freezes it, copies
 * the diverging list and replaces the function slots; the first frame is added afterwards through
 * the slot just set. Copying, comparing and concatenating call the generic trace function and
 * handle the diverging list around it. The package init swaps the environment's trace plugins for
 * the infinite-trace ones, and reading a trace uses an XML loader that lives only for that call.
 */
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins.h"

namespace {

void infinite_trace_finalize(Object_ptr object, void*) {
  auto* self = static_cast<InfiniteTrace_ptr>(TRACE(object));
  infinite_trace_deinit(self);
  delete self;
}

Trace_ptr infinite_trace_copy_of(const Trace_ptr self, TraceIter last, bool is_volatile);

// Diverging symbols change by the same amount on every pass instead of
// coming back to their value: only the other state values close the loop.
bool infinite_trace_closes_loop(const Trace_ptr self, const TraceIter step) {
  NodeList_ptr diverging = INFINITE_TRACE(self)->diverging;
  const auto& symbols = self->section_symbols[TRACE_SECTION_STATE_VAR];
  for (unsigned i = 0; i < self->section_count[TRACE_SECTION_STATE_VAR]; ++i) {
    // Values are compared with ==, without evaluating them. Say this step holds x = 2 and t = 0,
    // and the last step x = 2 and t = t + 1: t differs but is diverging, so the loop closes. Had
    // the last step held x = 3, with x not diverging, the result would be false.
    if (step->state_values[i] == self->last_step->state_values[i]) continue;
    if (!NodeList_belongs_to(diverging, symbols[i])) return false;
  }
  return true;
}

void infinite_trace_var_frame_finalize(Object_ptr object, void*) {
  auto* frame = reinterpret_cast<TraceIter>(object);
  infinite_trace_var_frame_deinit(frame);
  FREE(frame);
}

}  // namespace

void infinite_trace_var_frame_init(TraceIter frame, Trace_ptr trace) {
  trace_var_frame_init(frame, trace);
  OBJECT(frame)->finalize = infinite_trace_var_frame_finalize;
}

void infinite_trace_var_frame_deinit(TraceIter frame) {
  trace_var_frame_deinit(frame);
}

TraceIter InfiniteTraceVarFrame_create(Trace_ptr trace) {
  TraceIter frame = ALLOC(TraceVarFrame_TAG, 1);
  infinite_trace_var_frame_init(frame, trace);
  return frame;
}

void InfiniteTraceVarFrame_destroy(TraceIter frame) {
  Object_destroy(OBJECT(frame), nullptr);
}

void infinite_trace_init(InfiniteTrace_ptr self, SymbTable_ptr st, short kind, const char* desc,
                         TraceType type, NodeList_ptr symbols, NodeList_ptr diverging,
                         bool is_volatile, bool allow_bits) {
  trace_init(self, st, kind, desc, type, symbols, is_volatile, allow_bits);
  // Loopbacks are only those forced on steps.
  Trace_freeze(self);
  // A null argument becomes an empty list, so the other functions here can use diverging without a
  // null check. Copying keeps the caller's list independent of the trace.
  self->diverging = diverging != nullptr ? NodeList_copy(diverging) : NodeList_create();
  OBJECT(self)->finalize = infinite_trace_finalize;
  self->equals = infinite_trace_equals;
  self->var_frame_create = InfiniteTraceVarFrame_create;
  self->copy = infinite_trace_copy_of;
  self->closes_loop = infinite_trace_closes_loop;
}

void infinite_trace_init_initial_frame(InfiniteTrace_ptr self, TraceIter frame) {
  trace_init_initial_frame(self, frame);
}

void infinite_trace_deinit(InfiniteTrace_ptr self) {
  NodeList_destroy(self->diverging);
  self->diverging = nullptr;
  trace_deinit(self);
}

InfiniteTrace_ptr InfiniteTrace_create(SymbTable_ptr st, const char* desc, TraceType type,
                                       NodeList_ptr symbols, NodeList_ptr diverging,
                                       bool is_volatile, bool allow_bits) {
  auto* self = new InfiniteTrace_TAG();
  infinite_trace_init(self, st, TRACE_KIND_INFINITE, desc, type, symbols, diverging, is_volatile,
                      allow_bits);
  infinite_trace_init_initial_frame(self, self->var_frame_create(self));
  return self;
}

void InfiniteTrace_destroy(InfiniteTrace_ptr self) {
  Trace_destroy(self);
}

void infinite_trace_copy(const InfiniteTrace_ptr src, InfiniteTrace_ptr dst, TraceIter last,
                         bool is_volatile) {
  trace_copy(src, dst, last, is_volatile);
  // The list that init gave dst is released before its replacement is stored, or it would leak.
  // src and dst must therefore be different traces, with dst already initialised.
  NodeList_destroy(dst->diverging);
  dst->diverging = NodeList_copy(src->diverging);
}

namespace {

Trace_ptr infinite_trace_copy_of(const Trace_ptr self, TraceIter last, bool is_volatile) {
  auto* copy = new InfiniteTrace_TAG();
  infinite_trace_init(copy, Trace_get_symb_table(self), trace_get_kind(self), Trace_get_desc(self),
                      Trace_get_type(self), Trace_get_symbols(self), nullptr, is_volatile,
                      self->allow_bits);
  infinite_trace_init_initial_frame(copy, copy->var_frame_create(copy));
  infinite_trace_copy(INFINITE_TRACE(self), copy, last, is_volatile);
  Trace_freeze(copy);
  return copy;
}

}  // namespace

// Subclasses (timed traces) copy their own frames.
InfiniteTrace_ptr InfiniteTrace_copy(const InfiniteTrace_ptr self, TraceIter last,
                                     bool is_volatile) {
  return INFINITE_TRACE(Trace_copy(self, last, is_volatile));
}

bool infinite_trace_equals(const Trace_ptr a, const Trace_ptr b) {
  if (!trace_equals(a, b)) return false;
  if (a == b) return true;
  if (!InfiniteTrace_is_infinite(a) || !InfiniteTrace_is_infinite(b)) return false;
  NodeList_ptr da = INFINITE_TRACE(a)->diverging;
  NodeList_ptr db = INFINITE_TRACE(b)->diverging;
  // Order does not matter: [t, x] equals [x, t]. Equal length plus inclusion one way is enough as
  // long as no list holds a symbol twice, a rule that infinite_trace_add_diverging_symbol keeps
  // when it appends.
  if (NodeList_get_length(da) != NodeList_get_length(db)) return false;
  NODE_LIST_FOREACH(da, it) {
    if (!NodeList_belongs_to(db, NodeList_get_elem_at(da, it))) return false;
  }
  return true;
}

InfiniteTrace_ptr InfiniteTrace_concat(InfiniteTrace_ptr self, InfiniteTrace_ptr* other) {
  if (Trace_has_loopback(self)) {
    fputs("can not append steps to an InfiniteTrace with a loop", stdout);
    // Flushed at once because the next statement stops the program and buffered text could be
    // lost.
    fflush(stdout);
    UTIL_REACHED_INVALID_CODE();
  }
  if (*other != nullptr) {
    NodeList_ptr theirs = (*other)->diverging;
    NODE_LIST_FOREACH(theirs, it) {
      // Inclusion is needed one way only, as the list of self is not extended here: a trace
      // diverging on t and x may take the steps of one diverging on t, but not the reverse.
      if (!NodeList_belongs_to(self->diverging, NodeList_get_elem_at(theirs, it))) {
        UTIL_REACHED_INVALID_CODE();
      }
    }
  }
  // Trace_concat wants the address of a Trace_ptr, to which an InfiniteTrace_ptr* does not
  // convert, hence the local. The caller's own pointer is cleared separately because its trace has
  // been consumed.
  Trace_ptr appended = *other;
  Trace_concat(self, &appended);
  *other = nullptr;
  Trace_freeze(self);
  return self;
}

bool InfiniteTrace_is_infinite(const Trace_ptr trace) {
  // Each kind above 0 counts, so the timed kind 2 passes as well as 1. Callers cast with
  // INFINITE_TRACE on this answer alone, so a new kind above 0 has to belong to a type derived
  // from InfiniteTrace_TAG.
  return trace != nullptr && trace_get_kind(trace) > TRACE_KIND_PLAIN;
}

NodeList_ptr InfiniteTrace_get_diverging_symbs(const InfiniteTrace_ptr self) {
  return self->diverging;
}

// An infinite trace without diverging symbols gives an empty list, not null. The list still
// belongs to the trace and must not be destroyed by the caller.
NodeList_ptr InfiniteTrace_diverging_symbs_of(const Trace_ptr trace) {
  return InfiniteTrace_is_infinite(trace) ? INFINITE_TRACE(trace)->diverging : nullptr;
}

void infinite_trace_add_diverging_symbol(InfiniteTrace_ptr self, node_ptr symbol) {
  if (!NodeList_belongs_to(self->diverging, symbol)) NodeList_append(self->diverging, symbol);
}

void InfiniteTracePkg_init(KorvuEnv_ptr env) {
  auto* mgr = trace_env_trace_mgr(env);
  const struct {
    const char* key;
    TracePlugin_ptr plugin;
  } plugins[] = {
      {ENV_TRACE_EXPLAINER_CHANGES_ONLY, InfiniteTraceExplainer_create(true)},
      {ENV_TRACE_EXPLAINER, InfiniteTraceExplainer_create(false)},
      {ENV_TRACE_XML_DUMPER, InfiniteTraceXmlDumper_create(false)},
      {ENV_TRACE_EMBEDDED_XML_DUMPER, InfiniteTraceXmlDumper_create(true)},
      {ENV_TRACE_TABLE_COLUMN, InfiniteTraceTable_create(true)},
      {ENV_TRACE_TABLE_ROW, InfiniteTraceTable_create(false)},
      {ENV_TRACE_COMPACT, InfiniteTraceCompact_create()},
  };
  for (const auto& p : plugins) {
    // All seven plugins are built before the first key is looked up, so one whose key is absent
    // has to be destroyed here; nothing else owns it.
    if (!KorvuEnv_has_value(env, p.key)) {
      TracePlugin_destroy(p.plugin);
      continue;
    }
    // The environment holds the index plus one, which keeps index 0 distinct from a null pointer:
    // a stored 3 means slot 2.
    const int index = PTR_TO_INT(KorvuEnv_get_value(env, p.key)) - 1;
    // Fetched before the slot is overwritten and destroyed only after, so the manager does not
    // hold a destroyed plugin in between.
    TracePlugin_ptr old = TraceMgr_get_plugin_at_index(mgr, index);
    TraceMgr_set_plugin_at_index(mgr, index, p.plugin);
    TracePlugin_destroy(old);
  }
}

void InfiniteTracePkg_quit(KorvuEnv_ptr) {}

InfiniteTrace_ptr InfiniteTracePkg_read_trace(KorvuEnv_ptr, SexpFsm_ptr fsm, const char* file,
                                              bool halt_if_undef, bool halt_if_wrong_section) {
  TraceXmlLoader_ptr loader =
      InfiniteTraceXmlLoader_create(file, halt_if_undef, halt_if_wrong_section);
  Trace_ptr trace = TraceLoader_load_trace(TRACE_LOADER(loader), SexpFsm_get_symb_table(fsm),
                                           SexpFsm_get_symbols_list(fsm));
  // The trace outlives its loader and passes to the caller. After a failed load, the null goes
  // through the cast unchanged.
  InfiniteTraceXmlLoader_destroy(loader);
  return INFINITE_TRACE(trace);
}
