/*
 * Prints a counterexample trace as readable text: first its parameters, then for each step in the
 * requested range the events of the transition into it and the values of its state ports. The
 * print action walks the steps and hands each section to one shared printer, which filters hidden
 * symbols and, in the changes-only flavour, symbols whose value has not moved since it was last
 * printed. Which symbols count as parameters, transition or state symbols is decided by the mask
 * functions, and the define masks rely on the defines of a step having been evaluated before its
 * sections are printed. Creation, initialisation and release follow the plugin object scheme, with
 * destruction dispatched through the installed finalizer.
 */
#include "tesk/core/trace/TraceTesk.h"

#include <unordered_map>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/TimedTrace.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/trace/TraceTesk_private.h"
#include "tesk/core/utils/TeskNode.h"

// The hybrid layer names its event variable with this option.
#define TESK_EVENT_SYMBOL_OPTION "senvil_event_symbol"

namespace {

// The cast needs the plugin base to be the first part of TraceTesk_TAG, and self to have been
// allocated as one.
TraceTesk_TAG* tesk_of(TracePlugin_ptr self) {
  return reinterpret_cast<TraceTesk_TAG*>(self);
}

// Deinitialisation must come before the memory is freed, since it still works on the object.
void trace_tesk_finalize(Object_ptr object, void*) {
  TracePlugin_ptr self = TRACE_PLUGIN(object);
  trace_tesk_deinit(self);
  FREE(self);
}

// The values last printed in this action, for the changes-only flavour.
using LastValues = std::unordered_map<node_ptr, node_ptr>;

void log_symbol(TracePlugin_ptr self, const char* section, node_ptr symbol, const char* skip) {
  KorvuEnv_ptr env = trace_plugin_env(self);
  if (!opt_verbose_level_ge(node_env_options(env), 3)) return;
  Logger_ptr logger = tesk_logger(env);
  Logger_log(logger, "%s: ", section);
  Logger_nlog(logger, node_env_wff_printer(env), "Considering symbol %N\n", symbol);
  if (skip != nullptr) Logger_log(logger, "%s\n", skip);
}

// One section of a step: the header (if any) at the first symbol met, then
// every shown assignment; true when the section had a symbol.
bool print_section(TracePlugin_ptr self, TraceIter step, TraceIteratorType mask, bool state,
                   const char* header, int id, unsigned number, LastValues& last) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  const char* section =
      state ? "trace_tesk_print_state_section" : "trace_tesk_print_transition_section";
  const bool changes_only = tesk_of(self)->changes_only;
  bool printed = false;
  TraceStepIter it;
  node_ptr symbol, value;
  Trace_step_iter(&it, self->trace, step, mask);
  while (Trace_step_iter_fetch(&it, &symbol, &value)) {
    // This runs before the filters, so a section whose symbols are all hidden or unchanged still
    // gets its header and counts as printed.
    if (!printed && header != nullptr) OStream_printf(out, header, id, number);
    printed = true;
    // Events are dropped from state sections only; a transition section shows them.
    if (trace_tesk_is_hidden(self, symbol) || (state && trace_tesk_is_event(self, symbol))) {
      log_symbol(self, section, symbol, "Skipped because not visible");
      continue;
    }
    // Values are compared as node pointers, not by content. With x = 1, 1, 2 over three states, x
    // is printed at the first and the third. Hidden symbols never reach the map.
    if (changes_only) {
      auto seen = last.find(symbol);
      if (seen != last.end() && seen->second == value) {
        log_symbol(self, section, symbol, "Skipped because not changed");
        continue;
      }
      last[symbol] = value;
    }
    log_symbol(self, section, symbol, nullptr);
    self->print_assignment(self, symbol, value);
  }
  return printed;
}

void print_parameters(TracePlugin_ptr self, TraceIter first) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  bool header = false;
  trace_tesk_parameters(
      self, first,
      [&] {
        // The callback may run once per parameter, so the flag keeps the header to a single line.
        if (!header) OStream_printf(out, "-> Parameters: %d <-\n", Trace_get_id(self->trace));
        header = true;
      },
      [&](node_ptr symbol, node_ptr value) { self->print_assignment(self, symbol, value); });
  OStream_printf(out, "\n");
}

int trace_tesk_action(TracePlugin_ptr self) {
  KorvuEnv_ptr env = trace_plugin_env(self);
  StreamMgr_ptr streams = node_env_streams(env);
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  // A check that silenced the output still shows its counterexamples, where
  // the output went before it was silenced (a file chosen with korvu_stdout,
  // say).
  const bool detached = OStream_get_stream(out) == nullptr;
  // The stream is set in both the stream manager and the plugin's options, because the sections
  // fetch their output from the options again.
  if (detached) {
    FILE* shown = StreamMgr_get_detached_output_stream(streams);
    if (shown == nullptr) shown = stdout;
    StreamMgr_set_output_stream(streams, shown);
    TraceOpt_set_output_stream(self->opts, shown);
  }
  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  const int id = Trace_get_id(self->trace);
  OStream_printf(out, "\nTrace Description: %s \n", Trace_get_desc(self->trace));
  OStream_printf(out, "Trace Type: %s \n", TraceType_to_string(env, Trace_get_type(self->trace)));
  OStream_inc_indent_size(out);
  TraceIter step = Trace_ith_iter(self->trace, from);
  print_parameters(self, step);
  // Shared by the transition and state sections of all steps but new for each action, so the first
  // state printed shows every visible port in either flavour.
  LastValues last;
  // The range includes both ends, and a trace shorter than the range ends the loop early.
  for (unsigned number = from; number <= to && step != nullptr;
       ++number, step = TraceIter_get_next(step)) {
    if (TraceOpt_show_defines(self->opts)) trace_step_evaluate_defines(self->trace, step);
    // A transition carries the number of the state it leads to, and the first printed state has
    // none before it: a range of 2 to 4 prints states 2, 3 and 4 but transitions 3 and 4 only.
    if (number > from && print_section(self, step, trace_tesk_transition_mask(self), false,
                                       "-> Transition Events: %d.%u <-\n", id, number, last)) {
      OStream_printf(out, "\n");
    }
    if (Trace_step_is_loopback(self->trace, step)) OStream_printf(out, "-- Loop starts here\n");
    if (number > from) TimedTrace_print_transition(self, static_cast<int>(number));
    OStream_printf(out, "-> State Ports: %d.%u <-\n", id, number);
    print_section(self, step, trace_tesk_state_mask(self), true, nullptr, id, number, last);
    OStream_printf(out, "\n");
  }
  OStream_dec_indent_size(out);
  // Flushed while the stream is still attached; then both places are put back to silent, so later
  // output of the check stays hidden.
  if (detached) {
    OStream_flush(out);
    TraceOpt_set_output_stream(self->opts, nullptr);
    StreamMgr_reset_output_stream(streams);
  }
  return 0;
}

}  // namespace

TraceIteratorType trace_tesk_parameters_mask() {
  return TRACE_ITER_F_VARS;
}

TraceIteratorType trace_tesk_transition_mask(TracePlugin_ptr self) {
  return TraceOpt_show_defines(self->opts) ? TRACE_ITER_I_SYMBOLS | TRACE_ITER_COMBINATORIAL
                                           : TRACE_ITER_I_VARS;
}

TraceIteratorType trace_tesk_state_mask(TracePlugin_ptr self) {
  return TraceOpt_show_defines(self->opts) ? TRACE_ITER_S_VARS | TRACE_ITER_S_DEFINES
                                           : TRACE_ITER_S_VARS;
}

bool trace_tesk_is_hidden(TracePlugin_ptr self, node_ptr symbol) {
  KorvuEnv_ptr env = trace_plugin_env(self);
  OptsHandler_ptr opts = node_env_options(env);
  // The option is looked up only once known to be registered, as it belongs to another layer. The
  // name test compares interned strings by pointer, and a match hides the symbol whatever the
  // plugin's visibility rules say.
  if (OptsHandler_is_option_registered(opts, TESK_EVENT_SYMBOL_OPTION)) {
    const char* event = OptsHandler_get_string_option_value(opts, TESK_EVENT_SYMBOL_OPTION);
    if (event != nullptr && Tesk_get_atom_from_symbol(symbol) == sym_intern(env, event)) {
      return true;
    }
  }
  return !trace_plugin_is_visible_symbol(self, symbol);
}

bool trace_tesk_is_event(TracePlugin_ptr self, node_ptr symbol) {
  return TeskEvent_is_trace_symbol_event(self->trace, symbol);
}

// Visits the rigid functions, then the frozen variables as they stand in the given step. open must
// tolerate repeated calls: it runs once if there is any rigid function, even a hidden one, and
// again before each visible frozen variable, so two rigid functions and three such variables give
// four calls.
void trace_tesk_parameters(TracePlugin_ptr self, TraceIter first, const std::function<void()>& open,
                           const std::function<void(node_ptr, node_ptr)>& print) {
  NodeList_ptr rigid = Trace_rigidfunctions_get_values(self->trace);
  if (NodeList_get_length(rigid) > 0) open();
  for (ListIter_ptr it = NodeList_get_first_iter(rigid); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr pair = NodeList_get_elem_at(rigid, it);
    if (!trace_tesk_is_hidden(self, car(pair))) print(car(pair), cdr(pair));
  }
  // The list of pairs belongs to this function, its elements being symbol and value.
  NodeList_destroy(rigid);
  TraceStepIter it;
  node_ptr symbol, value;
  Trace_step_iter(&it, self->trace, first, trace_tesk_parameters_mask());
  while (Trace_step_iter_fetch(&it, &symbol, &value)) {
    if (trace_tesk_is_hidden(self, symbol)) continue;
    open();
    print(symbol, value);
  }
}

void trace_tesk_init(TracePlugin_ptr self, bool changes_only) {
  trace_plugin_init(self, changes_only ? "TESK TRACE EXPLAINER - shows changes only"
                                       : "TESK TRACE EXPLAINER - shows all variables");
  // Set after the base initialisation so that these entries replace whatever it installed.
  OBJECT(self)->finalize = trace_tesk_finalize;
  self->action = trace_tesk_action;
  tesk_of(self)->changes_only = changes_only;
}

void trace_tesk_deinit(TracePlugin_ptr self) {
  trace_plugin_deinit(self);
}

// The caller owns the plugin and releases it with TraceTesk_destroy.
TracePlugin_ptr TraceTesk_create(bool changes_only) {
  TracePlugin_ptr self = TRACE_PLUGIN(ALLOC(TraceTesk_TAG, 1));
  trace_tesk_init(self, changes_only);
  return self;
}

void TraceTesk_destroy(TracePlugin_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
