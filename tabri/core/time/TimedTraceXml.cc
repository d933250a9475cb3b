// Timed traces in the trace XML format: the diverging symbols after the
// opening element, and a transition element between consecutive nodes
// (discrete, or a time elapse with its start, end and duration).
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/trace/loaders/TraceXmlLoader_private.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/timeUtils.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/TimedTrace_private.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins_private.h"

namespace {

// The zero of the time domain: 0 in discrete time, 0.0 in continuous time.
node_ptr clock_zero(KorvuEnv_ptr env) {
  // The text 0.0 is one that timed_trace_util_is_zero takes for zero in continuous time, so a
  // delta left at this default reads as a discrete transition.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (time_domain_of(env) == 2) {
    return ExprMgr_number(wff_env_expr_mgr(env), 0);
  }
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(nodes, NUMBER_REAL,
                           reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, "0.0")),
                           nullptr);
}

// Writes what begin_transition reads back. An elapse from 0 to 3 into step 2, outside the loop,
// gets id 2, from 0, to 3 and delta 3.
void xml_print_transition(TracePlugin_ptr self, int d) {
  Trace_ptr trace = self->trace;
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  if (time_domain_of(env) == 1 || !TimedTrace_is_timed(trace)) return;
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  TraceIter p = Trace_ith_iter(trace, static_cast<unsigned>(d - 1));
  TraceIter n = Trace_ith_iter(trace, static_cast<unsigned>(d));
  node_ptr delta = TimedTrace_get_delta(trace, p);
  if (delta == nullptr || timed_trace_util_is_zero(env, delta)) {
    // No times are written here: on reading, a discrete transition keeps the running time and gets
    // a zero delta.
    OStream_printf(out, "\t<transition id=\"%d\" type=\"discrete\"/>\n", d);
    return;
  }
  OStream_printf(out, "\t<transition id=\"%d\" type=\"timed\" from=\"", d);
  if (timed_trace_elapse_in_loop(trace, d)) {
    // The reader takes this word as a request to keep its running time as the start.
    OStream_printf(out, "time");
  } else {
    self->print_symbol(self, TimedTrace_get_time(trace, p));
  }
  OStream_printf(out, "\" to=\"");
  self->print_symbol(self, TimedTrace_get_time(trace, n));
  OStream_printf(out, "\" delta=\"");
  self->print_symbol(self, delta);
  OStream_printf(out, "\">");
  TraceIter interval = timed_trace_interval_step(trace, p, n);
  if (interval != nullptr) {
    const auto values = timed_trace_noncontinuous_values(trace, interval);
    // The element is written even when it has no variables to list, because its presence tells the
    // reader that one end of this transition is an open interval. Without it, load would not mark
    // the transition and could take that end for a point.
    if (values.empty()) {
      OStream_printf(out, "\n\t\t<noncontinuous_variables/>\n");
    } else {
      OStream_printf(out, "\n\t\t<noncontinuous_variables>\n");
      for (const auto& [var, value] : values) {
        OStream_printf(out, "\t\t\t<noncontinuous variable=\"");
        self->print_symbol(self, var);
        OStream_printf(out, "\">");
        self->print_list(self, value);
        OStream_printf(out, "</noncontinuous>\n");
      }
      OStream_printf(out, "\t\t</noncontinuous_variables>\n");
    }
  }
  OStream_printf(out, "\t</transition>\n");
}

// The loader keeps the time at which the next transition starts and the
// transition it is in.
struct TimedTraceXmlLoader : TraceXmlLoader_TAG {
  node_ptr running_time;
  // -1 outside a transition element; set from the id attribute and reset by tag_end.
  int transition;
  // Transitions whose element lists non-continuous variables: one of their
  // two steps is an open interval.
  std::set<int> marked;
};

// The cast holds for loaders made in TimedTracePkg_read_trace, which are the ones that carry the
// hooks of this code.
TimedTraceXmlLoader* loader_of(TraceXmlLoader_ptr self) {
  return static_cast<TimedTraceXmlLoader*>(self);
}

// Needs self->trace, so it serves the tag hooks, which run while a trace is being filled. load
// takes the environment from the symbol table instead.
KorvuEnv_ptr loader_env(TraceXmlLoader_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self->trace));
}

node_ptr read_value(TraceXmlLoader_ptr self, const char* text) {
  return infinite_trace_xml_loader_read_expr(self, text);
}

// Judged by the node's kind alone, with no evaluation, so a compound expression or a symbol is
// refused as a time.
bool is_constant(node_ptr v) {
  const int k = node_get_type(v);
  return k == NUMBER || k == NUMBER_FRAC || k == NUMBER_REAL || k == NUMBER_EXP;
}

// Attributes come as pairs of name and value up to a null name, in any order. The result goes to
// step d - 1, the one the transition leaves. False means that the element is not accepted: an
// unknown attribute or type, or a time that is not a constant.
bool begin_transition(TraceXmlLoader_ptr self, const char** attrs) {
  TimedTraceXmlLoader* l = loader_of(self);
  KorvuEnv_ptr env = loader_env(self);
  // Read before the to attribute can move running_time, so the order of from and to does not
  // matter. After an elapse from 0 to 3 the step it leaves has time 0 and running_time is 3, which
  // a following discrete transition takes as its own start.
  node_ptr time = l->running_time;
  node_ptr delta = clock_zero(env);
  // Which attributes were given: a transition names its step and kind, and
  // a time elapse its start, end and duration, or the steps would silently
  // get the times of the transition before.
  enum { ID = 1, TYPE = 2, FROM = 4, TO = 8, DELTA = 16 };
  int given = 0;
  bool timed = false;
  for (int k = 0; attrs != nullptr && attrs[k] != nullptr; k += 2) {
    const char* name = attrs[k];
    const char* value = attrs[k + 1] != nullptr ? attrs[k + 1] : "";
    if (strncmp(name, "id", 2) == 0) {
      given |= ID;
      // Text that is not a number gives 0, and the d > 0 test below then leaves the steps
      // unchanged.
      l->transition = atoi(value);
    } else if (strncmp(name, "type", 4) == 0) {
      given |= TYPE;
      // A discrete transition takes no time: the running time stays.
      timed = strncmp(value, "timed", 5) == 0;
      if (strncmp(value, "discrete", 8) != 0 && !timed) return false;
    } else if (strncmp(name, "from", 4) == 0) {
      given |= FROM;
      if (strcmp(value, "time") == 0) continue;
      node_ptr v = read_value(self, value);
      if (v == nullptr || !is_constant(v)) return false;
      time = v;
    } else if (strncmp(name, "to", 2) == 0) {
      given |= TO;
      node_ptr v = read_value(self, value);
      if (v == nullptr || !is_constant(v)) return false;
      l->running_time = v;
    } else if (strncmp(name, "delta", 5) == 0) {
      given |= DELTA;
      node_ptr v = read_value(self, value);
      if (v == nullptr || !is_constant(v)) return false;
      delta = v;
    } else {
      return false;
    }
  }
  const std::pair<int, const char*> needed[] = {
      {ID, "id"}, {TYPE, "type"}, {FROM, "from"}, {TO, "to"}, {DELTA, "delta"}};
  for (const auto& [bit, attribute] : needed) {
    // The order of the bits matters: those above TYPE are required of a time elapse alone. A
    // discrete transition passes with 1 + 2 = 3, while an elapse needs the sum of the five, 31;
    // with 15 it is delta that is reported.
    if ((given & bit) != 0 || (bit > TYPE && !timed)) continue;
    // Handled, but the load fails: no second report of the element.
    trace_xml_loader_missing_attribute(self, "transition", attribute);
    return true;
  }
  const int d = l->transition;
  // Step d - 1 must already exist when its values are set. With a trace length of 1, d may be at
  // most 3.
  if (d > 0 && static_cast<int>(Trace_get_length(self->trace)) + 1 >= d - 1) {
    TraceIter p = Trace_ith_iter(self->trace, static_cast<unsigned>(d - 1));
    if (p != nullptr) {
      ExprMgr_ptr em = wff_env_expr_mgr(env);
      TimedTrace_set_time(self->trace, p, time);
      TimedTrace_set_delta(self->trace, p, delta);
      // Provisional: load sets the iotas again once it knows which transitions are marked.
      TimedTrace_set_iota(self->trace, p, ExprMgr_true(em));
    }
  }
  return true;
}

// Receives the start tags that the base loader does not treat itself. The timed elements are
// handled here and the rest goes to the infinite-trace handler; in an untimed model the timed
// elements are refused too.
bool tag_begin(TraceXmlLoader_ptr self, const char* name, const char** attrs) {
  if (time_domain_of(loader_env(self)) == 1) return false;
  if (strcmp(name, "transition") == 0) return begin_transition(self, attrs);
  if (strcmp(name, "noncontinuous_variables") == 0) {
    const int d = loader_of(self)->transition;
    // The transition element is still open at this point, so its number is at hand; outside one it
    // is -1 and nothing is recorded.
    if (d > 0) loader_of(self)->marked.insert(d);
    return true;
  }
  if (strcmp(name, "noncontinuous") == 0) {
    // Lets the base loader gather the element's text. The hooks here store no value from it: what
    // load uses is the mark of the enclosing element.
    self->collecting = true;
    return true;
  }
  return infinite_trace_xml_loader_try_handle_invalid_tag_begin(self, name, attrs);
}

bool tag_end(TraceXmlLoader_ptr self, const char* name) {
  if (time_domain_of(loader_env(self)) == 1) return false;
  if (strcmp(name, "transition") == 0) {
    loader_of(self)->transition = -1;
    return true;
  }
  if (strcmp(name, "noncontinuous_variables") == 0 || strcmp(name, "noncontinuous") == 0) {
    return true;
  }
  return infinite_trace_xml_loader_try_handle_invalid_tag_end(self, name);
}

Trace_ptr load(TraceLoader_ptr base, SymbTable_ptr st, NodeList_ptr symbols) {
  auto* self = reinterpret_cast<TraceXmlLoader_ptr>(base);
  TimedTraceXmlLoader* l = loader_of(self);
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  // Has to be ready before the base load, which calls the tag hooks while it reads the file. Marks
  // left from an earlier load would turn points into intervals.
  l->running_time = clock_zero(env);
  l->transition = -1;
  l->marked.clear();
  Trace_ptr trace = infinite_trace_xml_loader_load(base, st, symbols);
  if (trace == nullptr) return nullptr;
  TraceIter last = Trace_last_iter(trace);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  // No transition element describes the step after the last transition, so its time is where the
  // last elapse ended.
  TimedTrace_set_time(trace, last, l->running_time);
  // Runs start at a point; a marked transition out of a point enters an
  // interval, and every other step is a point.
  bool point = true;
  int d = 1;
  for (TraceIter s = Trace_first_iter(trace); !TraceIter_is_end(s);
       s = TraceIter_get_next(s), ++d) {
    // Both transitions around an interval are marked, so the kind of the step before decides which
    // end it is. With 2 and 3 marked, step 1 is a point, step 2 gives !(true && true), an
    // interval, and step 3 gives !(false && true), a point again.
    if (d > 1) point = !(point && l->marked.count(d) != 0);
    TimedTrace_set_iota(trace, s, point ? ExprMgr_true(em) : ExprMgr_false(em));
  }
  TraceIter loop = nullptr;
  // With a loopback the last step stands for the loop's first step, so the same transition leaves
  // it and the delta is taken from there; timed_trace_is_complete_vars requires one. If the loop
  // step is the last step itself, there is no other delta to take.
  if (Trace_get_first_loopback_from(trace, &loop) >= 0 && loop != nullptr && loop != last &&
      TimedTrace_get_delta(trace, last) == nullptr) {
    TimedTrace_set_delta(trace, last, TimedTrace_get_delta(trace, loop));
  }
  return trace;
}

// The base loader creates its trace through this hook. A trace of another kind would lack the
// frame fields that begin_transition and load write.
Trace_ptr timed_factory(SymbTable_ptr st, const char* desc, TraceType type, NodeList_ptr symbols,
                        bool is_volatile) {
  return TimedTrace_create(st, desc, type, symbols, is_volatile);
}

// delete has to see the derived type, so that the set of marks is destroyed along with the rest.
void loader_finalize(Object_ptr object, void*) {
  auto* self = static_cast<TimedTraceXmlLoader*>(reinterpret_cast<TraceXmlLoader_ptr>(object));
  infinite_trace_xml_loader_deinit(self);
  delete self;
}

}  // namespace

TracePlugin_ptr TimedTraceXmlDumper_create(bool embedded) {
  TracePlugin_ptr self = InfiniteTraceXmlDumper_create(embedded);
  self->print_transition = xml_print_transition;
  return self;
}

Trace_ptr TimedTracePkg_read_trace(SymbTable_ptr st, NodeList_ptr symbols, const char* file,
                                   bool halt_if_undef, bool halt_if_wrong_section) {
  auto* self = new TimedTraceXmlLoader();
  infinite_trace_xml_loader_init(self, file, halt_if_undef, halt_if_wrong_section);
  OBJECT(self)->finalize = loader_finalize;
  // The hooks go in after the base init and before the load that calls them.
  TRACE_LOADER(self)->load = load;
  self->invalid_start_tag = tag_begin;
  self->invalid_end_tag = tag_end;
  self->factory = timed_factory;
  self->running_time = nullptr;
  self->transition = -1;
  self->marked.clear();
  Trace_ptr trace = TraceLoader_load_trace(TRACE_LOADER(self), st, symbols);
  // The loader is finished once the trace has been read; the trace does not go with it and passes
  // to the caller, null on failure.
  Object_destroy(OBJECT(self), nullptr);
  return trace;
}
