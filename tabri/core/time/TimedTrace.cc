/*
 * Gives infinite traces a time dimension: a step's frame is enlarged with a time, an iota and a
 * delta, and the plugins show the move between two neighbouring steps from those fields.
 * timed_trace_new installs the hooks that create, check, compare and copy such frames, so a trace
 * has to come from there before the accessors may cast its steps. A delta is kept on the step it
 * leaves, which is why the transition into step d is read from step d - 1. The plugins are the
 * infinite-trace writers with another transition printer, and TimedTracePkg_init swaps them into
 * the trace manager.
 */
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/TimedTrace_private.h"
#include "tabri/core/time/timeUtils.h"

#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"

namespace {

// A timed trace: an infinite trace whose frames carry the times.
struct TimedTraceRecord : InfiniteTrace_TAG {};

// Runs through the finalize hook set in timed_trace_new. The base part is torn down while the
// record is still valid memory; delete then matches the new there, unlike the frames, which go
// through ALLOC and FREE.
void timed_trace_finalize(Object_ptr object, void*) {
  auto* self = static_cast<TimedTraceRecord*>(reinterpret_cast<Trace_ptr>(object));
  infinite_trace_deinit(self);
  delete self;
}

// base has to stay the first member: a TraceIter points to it, and frame() turns that pointer into
// one to the whole record.
struct TimedTraceVarFrame {
  TraceVarFrame_TAG base;
  node_ptr time;
  node_ptr iota;
  node_ptr delta;
};

// Valid for steps made by frame_create. A step of another trace kind has no room for the timed
// fields, so callers test TimedTrace_is_timed first or know that the trace is timed.
TimedTraceVarFrame* frame(TraceIter step) {
  return reinterpret_cast<TimedTraceVarFrame*>(step);
}

// FREE pairs with the ALLOC in frame_create. The time, iota and delta nodes are left alone, since
// a copied trace points to the same ones.
void frame_finalize(Object_ptr object, void*) {
  auto* step = reinterpret_cast<TraceIter>(object);
  infinite_trace_var_frame_deinit(step);
  FREE(step);
}

TraceIter frame_create(Trace_ptr self) {
  TimedTraceVarFrame* f = ALLOC(TimedTraceVarFrame, 1);
  infinite_trace_var_frame_init(&f->base, self);
  OBJECT(&f->base)->finalize = frame_finalize;
  // The base init cannot reach these fields. Left unset, they would hold garbage that passes the
  // null tests for a missing value.
  f->time = f->iota = f->delta = nullptr;
  return &f->base;
}

// The printed text belongs to the caller and is released once copied; a null text gives an empty
// string.
std::string printed(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string res = text != nullptr ? text : "";
  MMfree(text);
  return res;
}

// Every step has its time and iota, and a delta unless it ends a trace
// without loopback; inputs need no value at a step entered by a time
// elapse. Only the first problem is reported.
bool timed_trace_is_complete_vars(Trace_ptr self, NodeList_ptr vars, FILE* report) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  const bool loops = Trace_has_loopback(self);
  bool ok = true;
  // No transition enters the first step, so it is treated like one entered by a time elapse: its
  // inputs may be missing.
  bool timed_in = true;
  unsigned index = 1;
  // The walk goes on after a problem, but ok drops to false at the first one, which silences the
  // later messages. With a null report the caller gets just the verdict.
  auto problem = [&](const std::string& text) {
    if (ok && report != nullptr) fputs(text.c_str(), report);
    ok = false;
  };
  for (TraceIter step = Trace_first_iter(self); !TraceIter_is_end(step);
       step = TraceIter_get_next(step), ++index) {
    const std::string at = std::to_string(index);
    const bool last = TraceIter_is_end(TraceIter_get_next(step));
    // In a two-step trace without loopback, step 1 needs a delta and step 2 does not; with a
    // loopback step 2 needs one as well, for the transition back into the loop.
    if (frame(step)->delta == nullptr && (!last || loops)) {
      problem("Trace is missing a value for delta at step " + at + "\n");
    }
    if (frame(step)->time == nullptr)
      problem("Trace is missing a value for time at step " + at + "\n");
    if (frame(step)->iota == nullptr)
      problem("Trace is missing a value for iota at step " + at + "\n");
    NODE_LIST_FOREACH(vars, it) {
      node_ptr v = NodeList_get_elem_at(vars, it);
      const int category = SymbTable_get_symbol_category(Trace_get_symb_table(self), v);
      if (category == SYMBOL_FUNCTION) continue;
      const bool input = category == SYMBOL_INPUT_VAR;
      if (Trace_symbol_in_language(self, v)) {
        if (!(input && timed_in) && !Trace_symbol_is_assigned(self, step, v)) {
          problem("Trace is missing a value for variable at step " + at + " : " + printed(env, v) +
                  "\n");
        }
      } else if (!(input && Trace_get_length(self) == 0)) {
        // An input outside the language is excused in a trace of length 0, which has no transition
        // for it to act on.
        problem("Variable does not belong to trace language : " + printed(env, v) + "\n");
      }
    }
    // Decides about the inputs of the next step: a delta of 5 leaving step 1 lets them be missing
    // at step 2, a delta of 0 requires them. A null delta counts as discrete here.
    timed_in = frame(step)->delta != nullptr && !timed_trace_util_is_zero(env, frame(step)->delta);
  }
  return ok;
}

// The same steps and diverging symbols, and the same times, iotas and
// deltas step by step.
bool timed_trace_equals(const Trace_ptr a, const Trace_ptr b) {
  // The kind tests come first because the loop below casts the steps of both traces.
  if (!TimedTrace_is_timed(a) || !TimedTrace_is_timed(b) || !infinite_trace_equals(a, b)) {
    return false;
  }
  TraceIter s = Trace_first_iter(a), t = Trace_first_iter(b);
  for (; !TraceIter_is_end(s) && !TraceIter_is_end(t);
       s = TraceIter_get_next(s), t = TraceIter_get_next(t)) {
    // Compared by node pointer, not by numeric value: a real and a fraction of the same value are
    // different nodes and make the traces differ.
    if (frame(s)->time != frame(t)->time || frame(s)->iota != frame(t)->iota ||
        frame(s)->delta != frame(t)->delta) {
      return false;
    }
  }
  // Both walks must run out together, or one trace would merely be the beginning of the other.
  return TraceIter_is_end(s) && TraceIter_is_end(t);
}

}  // namespace

// With time 0 and delta 3 at step 1 and no loop, d = 2 prints time = 0 and delta = 3, then the
// variables of the open interval if TimedTrace_get_open_interval finds some. An unset delta prints
// as a discrete transition.
void TimedTrace_print_transition(TracePlugin_ptr self, int d) {
  Trace_ptr trace = self->trace;
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  if (time_domain_of(env) == 1 || !TimedTrace_is_timed(trace)) return;
  TraceIter p = Trace_ith_iter(trace, static_cast<unsigned>(d - 1));
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  node_ptr delta = TimedTrace_get_delta(trace, p);
  if (delta == nullptr || timed_trace_util_is_zero(env, delta)) {
    OStream_printf(out, "-- [ discrete transition ] --\n");
    return;
  }
  OStream_printf(out, "-- [ time elapse: time = ");
  // From the loop on, a time elapse starts at whatever time the run has
  // reached there.
  if (timed_trace_elapse_in_loop(trace, d)) {
    OStream_printf(out, "diverging");
  } else {
    self->print_symbol(self, TimedTrace_get_time(trace, p));
  }
  OStream_printf(out, "; delta = ");
  self->print_symbol(self, delta);
  OStream_printf(out, " ] --\n");
  TimedTraceInterval interval;
  if (!TimedTrace_get_open_interval(trace, d, &interval)) return;
  OStream_printf(out, "-> noncontinuous vars in open time interval (");
  self->print_symbol(self, interval.from);
  OStream_printf(out, ", ");
  self->print_symbol(self, interval.to);
  OStream_printf(out, ") <-\n");
  for (const auto& [var, value] : interval.values) self->print_assignment(self, var, value);
}

bool TimedTrace_get_open_interval(Trace_ptr trace, int d, TimedTraceInterval* interval) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  if (time_domain_of(env) == 1 || !TimedTrace_is_timed(trace) || d < 2) return false;
  TraceIter p = Trace_ith_iter(trace, static_cast<unsigned>(d - 1));
  TraceIter n = Trace_ith_iter(trace, static_cast<unsigned>(d));
  node_ptr delta = TimedTrace_get_delta(trace, p);
  if (delta == nullptr || timed_trace_util_is_zero(env, delta)) return false;
  // One end of the elapse is the open interval and holds the values to show, while from and to
  // below describe both ends.
  TraceIter step = timed_trace_interval_step(trace, p, n);
  if (step == nullptr) return false;
  auto values = timed_trace_noncontinuous_values(trace, step);
  if (values.empty()) return false;
  interval->from = timed_trace_elapse_in_loop(trace, d)
                       ? NodeMgr_find_node(node_env_node_mgr(env), TIME, nullptr, nullptr)
                       : TimedTrace_get_time(trace, p);
  interval->to = TimedTrace_get_time(trace, n);
  interval->values = std::move(values);
  return true;
}

// Steps are numbered from 1 and the search stops at the first one marked as loopback. With that
// mark at step 3, d = 2 gives false and d = 4 gives true; a trace without a loopback gives false.
bool timed_trace_elapse_in_loop(Trace_ptr trace, int d) {
  int i = 1;
  for (TraceIter s = Trace_first_iter(trace); !TraceIter_is_end(s);
       s = TraceIter_get_next(s), ++i) {
    if (Trace_step_is_loopback(trace, s)) return d >= i;
  }
  return false;
}

// Picks the end of the elapse whose iota is FALSE, with p going before n. Iotas TRUE and FALSE
// give n; TRUE and TRUE give null, an elapse between two points. An unset iota at p gives null
// without a look at n.
TraceIter timed_trace_interval_step(Trace_ptr trace, TraceIter p, TraceIter n) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr ip = TimedTrace_get_iota(trace, p);
  if (ip == nullptr) return nullptr;
  if (ExprMgr_is_false(em, ip)) return p;
  node_ptr in = TimedTrace_get_iota(trace, n);
  return in != nullptr && ExprMgr_is_false(em, in) ? n : nullptr;
}

// The pairs point to the trace's own nodes and keep the order of the step iterator, which the
// explainer and the XML writer then follow.
std::vector<std::pair<node_ptr, node_ptr>> timed_trace_noncontinuous_values(Trace_ptr trace,
                                                                            TraceIter step) {
  SymbTable_ptr st = Trace_get_symb_table(trace);
  std::vector<std::pair<node_ptr, node_ptr>> values;
  TraceStepIter it;
  Trace_step_iter(&it, trace, step, TRACE_ITER_S_VARS);
  node_ptr var, value;
  while (Trace_step_iter_fetch(&it, &var, &value)) {
    if (SymbTable_is_var_non_continuous(st, var)) values.emplace_back(var, value);
  }
  return values;
}

namespace {

// Table and compact: a discrete transition as [D], a time elapse as the
// span of time it covers.
void timed_trace_mark_transition(TracePlugin_ptr self, int d, bool compact) {
  Trace_ptr trace = self->trace;
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  if (time_domain_of(env) == 1 || !TimedTrace_is_timed(trace)) return;
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  node_ptr start = TimedTrace_get_time(trace, Trace_ith_iter(trace, static_cast<unsigned>(d - 1)));
  node_ptr end = TimedTrace_get_time(trace, Trace_ith_iter(trace, static_cast<unsigned>(d)));
  // Judged by the two times, not by delta as in the explainer, and by pointer: equal constants
  // have to be the same node. Times 2 and 2 give [D], times 2 and 5 give a span from 2 to 5.
  if (start == end) {
    // The compact form ends its line here, while the table leaves a blank so that its output goes
    // on along the same line.
    OStream_printf(out, compact ? "[D]\n" : "[D] ");
    return;
  }
  OStream_printf(out, compact ? "[T : " : "[T ");
  self->print_symbol(self, start);
  OStream_printf(out, " - ");
  self->print_symbol(self, end);
  OStream_printf(out, compact ? "]\n" : "] ");
}

// The print_transition hook has no parameter for the layout, so two thin functions fix the compact
// flag.
void timed_trace_table_print_transition(TracePlugin_ptr self, int d) {
  timed_trace_mark_transition(self, d, false);
}

void timed_trace_compact_print_transition(TracePlugin_ptr self, int d) {
  timed_trace_mark_transition(self, d, true);
}

}  // namespace

namespace {

// A timed trace with its first step.
TimedTraceRecord* timed_trace_new(SymbTable_ptr st, const char* desc, TraceType type,
                                  NodeList_ptr symbols, NodeList_ptr diverging, bool is_volatile,
                                  bool allow_bits) {
  auto* self = new TimedTraceRecord();
  infinite_trace_init(self, st, TRACE_KIND_TIMED, desc, type, symbols, diverging, is_volatile,
                      allow_bits);
  // The timed hooks go in after the base init, so that they are the ones in force.
  // var_frame_create must be set before the initial frame is made: a plain first frame would lack
  // the timed fields, yet frame() would cast it all the same.
  OBJECT(self)->finalize = timed_trace_finalize;
  self->var_frame_create = frame_create;
  self->is_complete_vars = timed_trace_is_complete_vars;
  self->equals = timed_trace_equals;
  self->copy = TimedTrace_copy;
  infinite_trace_init_initial_frame(self, self->var_frame_create(self));
  return self;
}

}  // namespace

// Starts without diverging symbols and with allow_bits off; TimedTrace_copy takes both from its
// source instead.
Trace_ptr TimedTrace_create(SymbTable_ptr st, const char* desc, TraceType type,
                            NodeList_ptr symbols, bool is_volatile) {
  return timed_trace_new(st, desc, type, symbols, nullptr, is_volatile, false);
}

Trace_ptr TimedTrace_copy(const Trace_ptr self, TraceIter last, bool is_volatile) {
  TimedTraceRecord* copy = timed_trace_new(Trace_get_symb_table(self), Trace_get_desc(self),
                                           Trace_get_type(self), Trace_get_symbols(self),
                                           InfiniteTrace_get_diverging_symbs(INFINITE_TRACE(self)),
                                           is_volatile, self->allow_bits);
  infinite_trace_copy(INFINITE_TRACE(self), copy, last, is_volatile);
  // The timed fields are filled in once the copy has its steps. The copy may be shorter than its
  // source: with last at step 3 of 5, t runs out after three steps and ends the walk. The nodes
  // are shared, not duplicated.
  TraceIter s = Trace_first_iter(self), t = Trace_first_iter(copy);
  for (; !TraceIter_is_end(s) && !TraceIter_is_end(t);
       s = TraceIter_get_next(s), t = TraceIter_get_next(t)) {
    frame(t)->time = frame(s)->time;
    frame(t)->iota = frame(s)->iota;
    frame(t)->delta = frame(s)->delta;
  }
  return copy;
}

bool TimedTrace_is_timed(const Trace_ptr trace) {
  return trace_get_kind(trace) == TRACE_KIND_TIMED;
}

// The getters and setters work on the step alone and do not consult the trace, so the caller must
// pass a step of a timed trace.
node_ptr TimedTrace_get_time(const Trace_ptr, const TraceIter step) {
  return frame(step)->time;
}
node_ptr TimedTrace_get_iota(const Trace_ptr, const TraceIter step) {
  return frame(step)->iota;
}
node_ptr TimedTrace_get_delta(const Trace_ptr, const TraceIter step) {
  return frame(step)->delta;
}
// Overwrites the pointer without releasing the former node; the new one has to stay alive as long
// as the trace uses it.
void TimedTrace_set_time(Trace_ptr, TraceIter step, node_ptr value) {
  frame(step)->time = value;
}
void TimedTrace_set_iota(Trace_ptr, TraceIter step, node_ptr value) {
  frame(step)->iota = value;
}
void TimedTrace_set_delta(Trace_ptr, TraceIter step, node_ptr value) {
  frame(step)->delta = value;
}

void TimedTrace_add_diverging_symbol(Trace_ptr trace, node_ptr symbol) {
  infinite_trace_add_diverging_symbol(INFINITE_TRACE(trace), symbol);
}

NodeList_ptr TimedTrace_get_diverging_symbols(const Trace_ptr trace) {
  return NodeList_copy(InfiniteTrace_get_diverging_symbs(INFINITE_TRACE(trace)));
}

// Goes through the generic comparison; the timed fields are covered by the equals hook set in
// timed_trace_new.
bool TimedTrace_equals(const Trace_ptr a, const Trace_ptr b) {
  return Trace_equals(a, b);
}

// Null is not zero here, so callers that take an unset delta for a discrete transition test for
// null themselves.
bool timed_trace_util_is_zero(KorvuEnv_ptr env, node_ptr value) {
  if (value == nullptr) return false;
  const int kind = node_get_type(value);
  if (kind == NUMBER) return node_get_int(value) == 0;
  // An integer 0 has already been accepted in whatever domain; the other constant kinds count in
  // continuous time alone.
  if (time_domain_of(env) != 3) return false;
  if (kind != NUMBER_FRAC && kind != NUMBER_REAL && kind != NUMBER_EXP) return false;
  const char* text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(value)));
  // Two characters come before the numerator, so a zero numerator puts '0' at index 2 and '/' at
  // index 3. A numerator of 10 has '1' at index 2 and is rejected. The length test keeps both
  // indexes inside the text.
  if (kind == NUMBER_FRAC) return strlen(text) > 3 && text[2] == '0' && text[3] == '/';
  return strcmp(text, "0.0") == 0 || strcmp(text, "0") == 0;
}

// Steps and values are still written by the infinite-trace explainer; replacing this one hook is
// enough, as it is for the table and compact writers.
TracePlugin_ptr TimedTraceExplainer_create(bool changes_only) {
  TracePlugin_ptr self = InfiniteTraceExplainer_create(changes_only);
  self->print_transition = TimedTrace_print_transition;
  return self;
}

TracePlugin_ptr TimedTraceTable_create(bool symbols_on_columns) {
  TracePlugin_ptr self = InfiniteTraceTable_create(symbols_on_columns);
  self->print_transition = timed_trace_table_print_transition;
  return self;
}

TracePlugin_ptr TimedTraceCompact_create() {
  TracePlugin_ptr self = InfiniteTraceCompact_create();
  self->print_transition = timed_trace_compact_print_transition;
  return self;
}

namespace {

// Gives the compact writer the bool parameter that the create column in TimedTracePkg_init asks
// for; the flag is ignored.
TracePlugin_ptr timed_trace_compact_create(bool) {
  return TimedTraceCompact_create();
}

}  // namespace

void TimedTracePkg_init(KorvuEnv_ptr env) {
  auto* mgr = trace_env_trace_mgr(env);
  const struct {
    const char* key;
    TracePlugin_ptr (*create)(bool);
    bool flag;
  } plugins[] = {{ENV_TRACE_EXPLAINER_CHANGES_ONLY, TimedTraceExplainer_create, true},
                 {ENV_TRACE_EXPLAINER, TimedTraceExplainer_create, false},
                 {ENV_TRACE_XML_DUMPER, TimedTraceXmlDumper_create, false},
                 {ENV_TRACE_EMBEDDED_XML_DUMPER, TimedTraceXmlDumper_create, true},
                 {ENV_TRACE_TABLE_COLUMN, TimedTraceTable_create, true},
                 {ENV_TRACE_TABLE_ROW, TimedTraceTable_create, false},
                 {ENV_TRACE_COMPACT, timed_trace_compact_create, false}};
  for (const auto& p : plugins) {
    if (!KorvuEnv_has_value(env, p.key)) continue;
    // The environment holds the index plus one: a stored 4 means plugin 3.
    const int index = PTR_TO_INT(KorvuEnv_get_value(env, p.key)) - 1;
    TracePlugin_ptr old = TraceMgr_get_plugin_at_index(mgr, index);
    // The new plugin takes the slot before the old one is destroyed, so the manager is not left
    // with a dead plugin in between. The index does not change, and the value stored in the
    // environment stays right.
    TraceMgr_set_plugin_at_index(mgr, index, p.create(p.flag));
    Object_destroy(OBJECT(old), nullptr);
  }
}

// The init puts its plugins into the trace manager and keeps no state of its own, so there is
// nothing to undo.
void TimedTracePkg_quit(KorvuEnv_ptr) {}
