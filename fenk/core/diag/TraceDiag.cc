/*
 * Prints a trace as a sequence of input and state blocks, as a plugin of the trace manager.
 * TraceDiag_create builds the plugin by initialising the base and then hooking in its own action
 * and finalizer. When run, the action collects the visible symbols once, in diagnosis order, and
 * then walks the requested range of steps, printing the values of each.
 */
#include "fenk/core/diag/TraceDiag.h"

#include "fenk/core/diag/diag.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"

// The base must stay the first member: the plugin is handled through pointers to its base and cast
// back in the finalizer.
struct TraceDiag_TAG {
  TracePlugin_TAG parent;
};

// The visible symbols of the masks, in diagnosis order (a new list).
static NodeList_ptr sorted_symbols(TracePlugin_ptr self, TraceIteratorType mask) {
  NodeList_ptr visible = NodeList_create();
  if (mask != 0) {
    TraceSymbolsIter it;
    node_ptr sym = nullptr;
    Trace_symbols_iter(&it, self->trace, mask);
    while (Trace_symbols_iter_fetch(&it, &sym)) {
      if (trace_plugin_is_visible_symbol(self, sym)) NodeList_append(visible, sym);
    }
  }
  NodeList_ptr sorted = sort_symblist(trace_plugin_env(self), visible);
  NodeList_destroy(visible);
  return sorted;
}

static void print_values(TracePlugin_ptr self, TraceIter step, NodeList_ptr symbols) {
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr sym = NodeList_get_elem_at(symbols, it);
    self->print_assignment(self, sym, Trace_step_get_value(self->trace, step, sym));
  }
}

static int trace_diag_action(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  const bool defines = TraceOpt_show_defines(self->opts);
  NodeList_ptr combined = sorted_symbols(self, defines ? TRACE_ITER_SI_DEFINES : 0);
  NodeList_ptr inputs = sorted_symbols(self, defines ? TRACE_ITER_I_SYMBOLS : TRACE_ITER_I_VARS);
  NodeList_ptr states = sorted_symbols(self, defines ? TRACE_ITER_SF_SYMBOLS : TRACE_ITER_SF_VARS);
  // Steps count from 1, and 0 means not given: no start means the first step, no end means up to
  // the last. The number printed is one less than the step's. With from 3 and to 4, the output has
  // "--State 2:" and then "''Goes to state 3:".
  const int from = TraceOpt_from_here(self->opts);
  const int to = TraceOpt_to_here(self->opts);
  OStream_inc_indent_size(out);
  int k = from != 0 ? from : 1;
  TraceIter step = from != 0 ? Trace_ith_iter(self->trace, static_cast<unsigned>(from))
                             : Trace_first_iter(self->trace);
  // A null step is tested before the end test, so a start for which no step is found prints
  // nothing.
  for (; step != nullptr && !TraceIter_is_end(step) && (to == 0 || k <= to);
       step = TraceIter_get_next(step), ++k) {
    // Defines are computed from the step's variables, so this has to come before any value of the
    // step is printed.
    if (defines) trace_step_evaluate_defines(self->trace, step);
    print_values(self, step, combined);
    OStream_printf(out, "--On input:\n");
    // This depends on the list and not on the values: it is printed when the trace has no visible
    // input symbol, and then at each step.
    if (NodeList_is_empty(inputs)) {
      OStream_printf(out, "<Unchanged>\n");
    } else {
      print_values(self, step, inputs);
    }
    if (Trace_step_is_loopback(self->trace, step)) OStream_printf(out, "-- Loop starts here\n");
    OStream_printf(out, k == from ? "--State %d:\n" : "''Goes to state %d:\n", k - 1);
    print_values(self, step, states);
  }
  // The stream outlives this call, so its indentation has to be put back.
  OStream_dec_indent_size(out);
  NodeList_destroy(combined);
  NodeList_destroy(inputs);
  NodeList_destroy(states);
  return 0;
}

static void trace_diag_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TraceDiag_ptr>(object);
  trace_diag_deinit(self);
  FREE(self);
}

// The base is initialised first; setting the finalizer and the action afterwards makes them
// replace whatever the base installed.
void trace_diag_init(TraceDiag_ptr self) {
  TracePlugin_ptr plugin = TRACE_PLUGIN(self);
  trace_plugin_init(plugin, "DIAG TRACE - prints twin plant traces");
  OBJECT(self)->finalize = trace_diag_finalize;
  plugin->action = trace_diag_action;
}

void trace_diag_deinit(TraceDiag_ptr self) {
  trace_plugin_deinit(TRACE_PLUGIN(self));
}

TraceDiag_ptr TraceDiag_create() {
  TraceDiag_ptr self = ALLOC(TraceDiag_TAG, 1);
  trace_diag_init(self);
  return self;
}
