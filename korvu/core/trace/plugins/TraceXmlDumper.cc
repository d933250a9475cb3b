/*
 * Prints one trace as XML by filling in the callbacks of the common plugin object. The action
 * writes the header through print_trace_info, then the rigid functions, then a node element for
 * each step of the requested range, and closes with the list of loopback steps. Symbol names and
 * the description pass through an escaping helper that writes to the underlying stream directly,
 * while markup goes through the OStream. The printing functions read the trace and options stored
 * in the plugin, so they work only while those are set. One table of element names serves both the
 * printing code and the conversions between tags and strings.
 */
#include "korvu/core/trace/plugins/TraceXmlDumper.h"

#include <cstring>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"

// Indexed by TraceXmlTag, so the order must follow the enum: "state" stands at position 2 because
// TRACE_XML_STATE_TAG is 2.
static const char* const kTagNames[] = {"counter-example", "node",  "state", "combinatorial",
                                        "input",           "value", "loops", "rigid-functions"};

TraceXmlTag TraceXmlTag_from_string(const char* name) {
  const size_t n = strlen(name);
  for (int i = 0; i < 8; ++i) {
    if (strncmp(name, kTagNames[i], n) == 0) return static_cast<TraceXmlTag>(i);
  }
  return TRACE_XML_INVALID_TAG;
}

const char* TraceXmlTag_to_string(TraceXmlTag tag) {
  // Keeps TRACE_XML_INVALID_TAG and values past the last tag from being used as an index; the
  // caller gets nullptr for them.
  if (tag < TRACE_XML_CNTX_TAG || tag > TRACE_XML_RIGID_TAG) return nullptr;
  return kTagNames[tag];
}

static OStream_ptr out_of(TracePlugin_ptr self) {
  return TraceOpt_output_stream(self->opts);
}

// Escaped on the way out, so that names and values with XML specials give
// a well-formed document.
static void xml_escaped(TracePlugin_ptr self, const char* text) {
  OStream_ptr out = out_of(self);
  // The text below goes to the underlying stream directly, so whatever the OStream still holds has
  // to go out first. Otherwise the escaped text could land ahead of markup printed before it.
  OStream_flush(out);
  Utils_str_escape_xml_file(text, OStream_get_stream(out));
}

static void trace_xml_dumper_print_symbol(TracePlugin_ptr self, node_ptr symbol) {
  // The string is this function's to free. A null one is printed as empty text, so the markup
  // around it stays complete.
  char* text = sprint_node(node_env_wff_printer(trace_plugin_env(self)),
                           trace_plugin_printable(self, symbol));
  xml_escaped(self, text != nullptr ? text : "");
  FREE(text);
}

static void trace_xml_dumper_print_assignment(TracePlugin_ptr self, node_ptr symbol,
                                              node_ptr value) {
  OStream_ptr out = out_of(self);
  OStream_printf(out, "\t\t\t<%s variable=\"", kTagNames[TRACE_XML_VALUE_TAG]);
  // Both parts go through the callbacks and not the static functions, so replacing print_symbol or
  // print_list changes this output too. The symbol lands inside an attribute, the value becomes
  // element content.
  self->print_symbol(self, symbol);
  OStream_printf(out, "\">");
  self->print_list(self, value);
  OStream_printf(out, "</%s>\n", kTagNames[TRACE_XML_VALUE_TAG]);
}

// The description goes into an attribute: it is escaped like every other
// attribute value the dumper writes.
void trace_xml_dumper_print_trace_info(TracePlugin_ptr self) {
  OStream_ptr out = out_of(self);
  Trace_ptr trace = self->trace;
  // XML allows a declaration only at the very start of a document, so an element meant for
  // embedding cannot carry one.
  if (self->flag == 0) OStream_printf(out, "%s\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  OStream_printf(out, "<%s type=\"%d\" ", kTagNames[TRACE_XML_CNTX_TAG],
                 static_cast<int>(Trace_get_type(trace)));
  // The id attribute is left out for an unregistered trace, so readers of the output cannot count
  // on it.
  if (Trace_is_registered(trace)) OStream_printf(out, "id=\"%d\" ", Trace_get_id(trace));
  OStream_printf(out, "desc=\"");
  xml_escaped(self, Trace_get_desc(trace));
  OStream_printf(out, "\" >\n");
}

static int trace_xml_dumper_action(TracePlugin_ptr self) {
  OStream_ptr out = out_of(self);
  Trace_ptr trace = self->trace;
  const bool defines = TraceOpt_show_defines(self->opts);
  const TraceIteratorType input_mask = defines ? TRACE_ITER_I_SYMBOLS : TRACE_ITER_I_VARS;
  const TraceIteratorType state_mask = defines ? TRACE_ITER_SF_SYMBOLS : TRACE_ITER_SF_VARS;
  // Without defines the mask is empty, which leaves nothing for the combinatorial section to
  // print.
  const TraceIteratorType comb_mask = defines ? TRACE_ITER_COMBINATORIAL : 0;

  self->print_trace_info(self);
  NodeList_ptr rigid = Trace_rigidfunctions_get_values(trace);
  if (NodeList_get_length(rigid) > 0) {
    OStream_printf(out, "\t<%s>\n", kTagNames[TRACE_XML_RIGID_TAG]);
    for (ListIter_ptr it = NodeList_get_first_iter(rigid); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr eq = NodeList_get_elem_at(rigid, it);
      OStream_printf(out, "\t\t<%s function=\"", kTagNames[TRACE_XML_VALUE_TAG]);
      // Each list element is a pair: car is the function, cdr the value given to it.
      self->print_symbol(self, car(eq));
      OStream_printf(out, "\">");
      self->print_list(self, cdr(eq));
      OStream_printf(out, "</%s>\n", kTagNames[TRACE_XML_VALUE_TAG]);
    }
    OStream_printf(out, "\t</%s>\n", kTagNames[TRACE_XML_RIGID_TAG]);
  }
  NodeList_destroy(rigid);

  auto section = [&](TraceIter step, TraceIteratorType mask, TraceXmlTag tag, unsigned i) {
    // Applies the same visibility rule as the loop below, so a step whose assignments are all
    // hidden gets no empty element.
    if (!trace_plugin_step_has(self, step, mask, true)) return;
    OStream_printf(out, "\t\t<%s id=\"%u\">\n", kTagNames[tag], i);
    TraceStepIter it;
    node_ptr sym, val;
    Trace_step_iter(&it, trace, step, mask);
    while (Trace_step_iter_fetch(&it, &sym, &val)) {
      if (trace_plugin_is_visible_symbol(self, sym)) self->print_assignment(self, sym, val);
    }
    OStream_printf(out, "\t\t</%s>\n", kTagNames[tag]);
  };

  std::vector<unsigned> loops;
  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  TraceIter step = Trace_ith_iter(trace, from);
  for (unsigned i = from; i <= to && step != nullptr; ++i, step = TraceIter_get_next(step)) {
    // Has to come before the sections, because with defines shown their masks also cover the
    // defines evaluated here.
    if (defines) trace_step_evaluate_defines(trace, step);
    if (Trace_step_is_loopback(trace, step)) loops.push_back(i);
    // After the first step, combinatorial values and inputs are printed before the previous node
    // is closed, so they sit beside the state they lead from. For steps 1 to 3, the inputs of step
    // 2 end up in the first node and those of step 3 in the second.
    section(step, comb_mask, TRACE_XML_COMB_TAG, i);
    section(step, input_mask, TRACE_XML_INPUT_TAG, i);
    if (i != from) OStream_printf(out, "\t</%s>\n", kTagNames[TRACE_XML_NODE_TAG]);
    if (i > 1) self->print_transition(self, static_cast<int>(i));
    OStream_printf(out, "\t<%s>\n", kTagNames[TRACE_XML_NODE_TAG]);
    section(step, state_mask, TRACE_XML_STATE_TAG, i);
  }
  // The loop closes a node only when the next one begins, so the last node is closed here.
  OStream_printf(out, "\t</%s>\n", kTagNames[TRACE_XML_NODE_TAG]);
  OStream_printf(out, "\t<%s> ", kTagNames[TRACE_XML_LOOPS_TAG]);
  for (size_t k = 0; k < loops.size(); ++k) {
    // Loopback steps 2 and 5 come out as "2 ,5 ".
    if (k > 0) OStream_printf(out, ",");
    OStream_printf(out, "%u ", loops[k]);
  }
  OStream_printf(out, "</%s>\n", kTagNames[TRACE_XML_LOOPS_TAG]);
  OStream_printf(out, "</%s>\n", kTagNames[TRACE_XML_CNTX_TAG]);
  return 0;
}

static void trace_xml_dumper_finalize(Object_ptr object, void*) {
  TracePlugin_ptr self = TRACE_PLUGIN(object);
  trace_xml_dumper_deinit(self);
  // Matches the ALLOC in TraceXmlDumper_create.
  FREE(self);
}

void trace_xml_dumper_init(TracePlugin_ptr self, bool embedded) {
  // Runs first, so that the assignments below stand. print_list and print_transition are not
  // assigned here and stay as the base initializer left them.
  trace_plugin_init(self, embedded ? "TRACE XML EMBEDDED DUMP PLUGIN - an xml element"
                                   : "TRACE XML DUMP PLUGIN - an xml document");
  OBJECT(self)->finalize = trace_xml_dumper_finalize;
  self->flag = embedded ? 1 : 0;
  self->action = trace_xml_dumper_action;
  self->print_symbol = trace_xml_dumper_print_symbol;
  self->print_assignment = trace_xml_dumper_print_assignment;
  self->print_trace_info = trace_xml_dumper_print_trace_info;
}

void trace_xml_dumper_deinit(TracePlugin_ptr self) {
  trace_plugin_deinit(self);
}

TracePlugin_ptr TraceXmlDumper_create(bool embedded) {
  TracePlugin_ptr self = ALLOC(TracePlugin_TAG, 1);
  trace_xml_dumper_init(self, embedded);
  return self;
}
