/*
 * Writes the printed range of a trace as one "Trace" element holding a "Parameters" section and
 * then a "State" element for each step, through a libxml writer that it borrows. The action drives
 * the helpers in document order, and each assignment goes through the print_assignment slot, so a
 * subclass can replace how one is written. The writer must be set before the action runs and must
 * outlive that run, since the plugin just keeps the pointer. Attributes of an element have to be
 * written before its first child, which fixes the order of several calls.
 */
#include "tesk/core/trace/TraceTeskXml.h"

#include <libxml/xmlwriter.h>

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/timeUtils.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/trace/TraceTesk_private.h"

namespace {

// The cast holds because the base record is the first member of TraceTeskXml_TAG, so self must
// come from an allocation of that size.
TraceTeskXml_TAG* xml_of(TracePlugin_ptr self) {
  return reinterpret_cast<TraceTeskXml_TAG*>(self);
}

xmlTextWriterPtr writer_of(TracePlugin_ptr self) {
  return xml_of(self)->writer;
}

const xmlChar* x(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

// Deinit leaves the memory alone, so the record is freed here, after its parts are torn down.
void trace_tesk_xml_finalize(Object_ptr object, void*) {
  TracePlugin_ptr self = TRACE_PLUGIN(object);
  trace_tesk_xml_deinit(self);
  FREE(self);
}

// Copies the printer's heap text into a string and frees it. A caller may pass c_str() of the
// result straight to a writer call, as the temporary lives until that call ends.
std::string printed(TracePlugin_ptr self, node_ptr expr) {
  char* text =
      sprint_node(node_env_wff_printer(trace_plugin_env(self)), trace_plugin_printable(self, expr));
  std::string result(text);
  FREE(text);
  return result;
}

// Symbols and values go in as attributes, where the writer escapes characters such as < and &, so
// expressions need no treatment beforehand.
void trace_tesk_xml_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
  xmlTextWriterPtr w = writer_of(self);
  xmlTextWriterStartElement(w, x("Assignment"));
  xmlTextWriterWriteAttribute(w, x("variable"), x(printed(self, symbol).c_str()));
  xmlTextWriterWriteAttribute(w, x("value"), x(printed(self, value).c_str()));
  xmlTextWriterEndElement(w);
}

// A "Section" of a step, opened at once (state ports) or at the first
// symbol met (transition events), holding the assignments shown; events are
// not state ports.
void write_section(TracePlugin_ptr self, TraceIter step, bool state) {
  xmlTextWriterPtr w = writer_of(self);
  bool open = false;
  // Can be called for each symbol: the flag lets just the first call open the element.
  auto start = [&] {
    if (open) return;
    xmlTextWriterStartElement(w, x("Section"));
    xmlTextWriterWriteAttribute(w, x("name"), x(state ? "State Ports" : "Transition Events"));
    open = true;
  };
  if (state) start();
  TraceStepIter it;
  node_ptr symbol, value;
  Trace_step_iter(&it, self->trace, step,
                  state ? trace_tesk_state_mask(self) : trace_tesk_transition_mask(self));
  while (Trace_step_iter_fetch(&it, &symbol, &value)) {
    // Opening comes before the filter, so a section whose symbols are all hidden still appears,
    // empty.
    start();
    // The event test applies to state ports alone; in the transition section events are written.
    if (trace_tesk_is_hidden(self, symbol) || (state && trace_tesk_is_event(self, symbol))) {
      continue;
    }
    self->print_assignment(self, symbol, value);
  }
  // An end call without a matching start would close the enclosing "State" element instead.
  if (open) xmlTextWriterEndElement(w);
}

void write_parameters(TracePlugin_ptr self, TraceIter first) {
  xmlTextWriterPtr w = writer_of(self);
  bool open = false;
  // The first callback may run several times, for example once before each of three frozen
  // variables, so it guards itself with the flag and one section results.
  trace_tesk_parameters(
      self, first,
      [&] {
        if (open) return;
        xmlTextWriterStartElement(w, x("Section"));
        xmlTextWriterWriteAttribute(w, x("name"), x("Parameters"));
        open = true;
      },
      [&](node_ptr symbol, node_ptr value) { self->print_assignment(self, symbol, value); });
  if (open) xmlTextWriterEndElement(w);
}

// The time a timed trace lets pass on entering the step after prev, as the
// text shows it; nothing for a discrete transition or an untimed trace. A
// document without it could not tell a run that meets a time bound from
// one that misses it.
void write_delta(TracePlugin_ptr self, TraceIter prev) {
  KorvuEnv_ptr env = trace_plugin_env(self);
  if (time_domain_of(env) == 1 || !TimedTrace_is_timed(self->trace)) return;
  // The delta is kept with the step being left, hence prev and not the step whose element is open.
  node_ptr delta = TimedTrace_get_delta(self->trace, prev);
  if (delta == nullptr || timed_trace_util_is_zero(env, delta)) return;
  xmlTextWriterWriteAttribute(writer_of(self), x("delta"), x(printed(self, delta).c_str()));
}

// The open time interval the elapse into step number d passes through,
// with the non-continuous variables' values there, as the text shows them:
// without it a document loses what those variables hold while time passes.
void write_open_interval(TracePlugin_ptr self, unsigned d) {
  TimedTraceInterval interval;
  // Returning before the element is started keeps steps without an open interval free of an empty
  // "OpenInterval".
  if (!TimedTrace_get_open_interval(self->trace, static_cast<int>(d), &interval)) return;
  xmlTextWriterPtr w = writer_of(self);
  xmlTextWriterStartElement(w, x("OpenInterval"));
  xmlTextWriterWriteAttribute(w, x("from"), x(printed(self, interval.from).c_str()));
  xmlTextWriterWriteAttribute(w, x("to"), x(printed(self, interval.to).c_str()));
  for (const auto& [var, value] : interval.values) self->print_assignment(self, var, value);
  xmlTextWriterEndElement(w);
}

// Parameters are written once, from the first printed step, ahead of all states. For a range of 3
// to 5 the states carry ids 3, 4 and 5; state 3 has state ports only, while 4 and 5 can also show
// a delta, an open interval and transition events.
int trace_tesk_xml_action(TracePlugin_ptr self) {
  xmlTextWriterPtr w = writer_of(self);
  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  xmlTextWriterStartElement(w, x("Trace"));
  xmlTextWriterWriteAttribute(w, x("description"), x(Trace_get_desc(self->trace)));
  xmlTextWriterWriteAttribute(
      w, x("type"), x(TraceType_to_string(trace_plugin_env(self), Trace_get_type(self->trace))));
  xmlTextWriterWriteFormatAttribute(w, x("id"), "%d", Trace_get_id(self->trace));
  TraceIter step = Trace_ith_iter(self->trace, from);
  write_parameters(self, step);
  TraceIter prev = nullptr;
  // The loop also ends when the trace runs out of steps before the range does. In the increment,
  // prev must take the old step before step moves on.
  for (unsigned number = from; number <= to && step != nullptr;
       ++number, prev = step, step = TraceIter_get_next(step)) {
    // Defines are evaluated before the sections are written, because the state section reads their
    // values from the step.
    if (TraceOpt_show_defines(self->opts)) trace_step_evaluate_defines(self->trace, step);
    xmlTextWriterStartElement(w, x("State"));
    xmlTextWriterWriteFormatAttribute(w, x("id"), "%u", number);
    xmlTextWriterWriteAttribute(w, x("startLoop"),
                                x(Trace_step_is_loopback(self->trace, step) ? "true" : "false"));
    // The delta is an attribute of "State", so it must precede the interval, which is a child
    // element and closes the start tag.
    if (prev != nullptr) {
      write_delta(self, prev);
      write_open_interval(self, number);
    }
    // The transition into the first printed step starts outside the range, so it is left out.
    if (number > from) write_section(self, step, false);
    write_section(self, step, true);
    xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndElement(w);
  return 0;
}

}  // namespace

// The slots are set after the base init, replacing whatever it put there. The writer starts null
// until one is lent.
void trace_tesk_xml_init(TracePlugin_ptr self, const char* desc) {
  trace_plugin_init(self, desc);
  OBJECT(self)->finalize = trace_tesk_xml_finalize;
  self->action = trace_tesk_xml_action;
  self->print_assignment = trace_tesk_xml_print_assignment;
  xml_of(self)->writer = nullptr;
}

// Drops the borrowed writer without freeing it, then lets the base release its own parts.
void trace_tesk_xml_deinit(TracePlugin_ptr self) {
  xml_of(self)->writer = nullptr;
  trace_plugin_deinit(self);
}

TracePlugin_ptr TraceTeskXml_create() {
  TracePlugin_ptr self = TRACE_PLUGIN(ALLOC(TraceTeskXml_TAG, 1));
  trace_tesk_xml_init(self, "TESK TRACE XML DUMP PLUGIN");
  return self;
}

void TraceTeskXml_destroy(TracePlugin_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TraceTeskXml_set_writer(TracePlugin_ptr self, _xmlTextWriter* writer) {
  xml_of(self)->writer = writer;
}

_xmlTextWriter* TraceTeskXml_get_writer(const TracePlugin_ptr self) {
  return reinterpret_cast<const TraceTeskXml_TAG*>(self)->writer;
}
