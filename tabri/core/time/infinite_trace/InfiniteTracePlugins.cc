/*
 * Shows the diverging symbols of infinite traces in printed and XML output, and reads them back
 * from XML. The plugin create functions allocate a generic trace plugin, run its base init and
 * replace slots; explainers and XML dumpers get their own info printer, while tables and compact
 * output change only how they are finalized. The loader extends the generic XML loader in the same
 * way: its factory builds an infinite trace with an empty diverging list, and two tag hooks fill
 * that list from the diverging section as the file is read.
 */
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins_private.h"

#include <cstring>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"

namespace {

// The XML dumper writes these tag names and the loader hooks match them. After a change to either
// name, the diverging sections of files written earlier would no longer be recognised.
constexpr const char* kDivergingSymbols = "diverging-symbols";
constexpr const char* kDivergingSymbol = "diverging-symbol";

// The trace's diverging symbols when it is an infinite trace, else null.
NodeList_ptr diverging_of(Trace_ptr trace) {
  if (!InfiniteTrace_is_infinite(trace)) return nullptr;
  NodeList_ptr list = InfiniteTrace_get_diverging_symbs(INFINITE_TRACE(trace));
  // An empty list is reported as null too, so the printers leave out the whole section instead of
  // writing an empty one.
  return NodeList_get_length(list) == 0 ? nullptr : list;
}

void plugin_finalize(Object_ptr object, void*) {
  TracePlugin_ptr self = TRACE_PLUGIN(object);
  trace_plugin_deinit(self);
  FREE(self);
}

TracePlugin_ptr allocate() {
  return ALLOC(TracePlugin_TAG, 1);
}

}  // namespace

void infinite_trace_print_trace_info(TracePlugin_ptr self) {
  trace_explainer_print_trace_info(self);
  NodeList_ptr diverging = diverging_of(self->trace);
  if (diverging == nullptr) return;
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  OStream_printf(out, "Infinite Trace diverging symbols: ");
  bool first = true;
  NODE_LIST_FOREACH(diverging, it) {
    // The separator goes before each symbol but the first, so x and t are printed as x, t with no
    // trailing comma.
    if (!first) OStream_printf(out, ", ");
    self->print_symbol(self, NodeList_get_elem_at(diverging, it));
    first = false;
  }
  OStream_printf(out, "\n");
}

void infinite_trace_xml_dumper_print_trace_info(TracePlugin_ptr self) {
  trace_xml_dumper_print_trace_info(self);
  NodeList_ptr diverging = diverging_of(self->trace);
  if (diverging == nullptr) return;
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  // For a single symbol t this gives one diverging-symbols element holding one diverging-symbol
  // element around t, the nesting that the loader hooks check for.
  OStream_printf(out, "\t<%s>\n", kDivergingSymbols);
  NODE_LIST_FOREACH(diverging, it) {
    OStream_printf(out, "\t\t<%s>", kDivergingSymbol);
    self->print_symbol(self, NodeList_get_elem_at(diverging, it));
    OStream_printf(out, "</%s>\n", kDivergingSymbol);
  }
  OStream_printf(out, "\t</%s>\n", kDivergingSymbols);
}

void infinite_trace_explainer_init(TracePlugin_ptr self, bool changes_only) {
  trace_explainer_init(self, changes_only);
  // The slots are set after the base init so that they replace whatever it put there.
  OBJECT(self)->finalize = plugin_finalize;
  self->print_trace_info = infinite_trace_print_trace_info;
}

void infinite_trace_explainer_deinit(TracePlugin_ptr self) {
  trace_plugin_deinit(self);
}

TracePlugin_ptr InfiniteTraceExplainer_create(bool changes_only) {
  TracePlugin_ptr self = allocate();
  infinite_trace_explainer_init(self, changes_only);
  return self;
}

void InfiniteTraceExplainer_destroy(TracePlugin_ptr self) {
  TracePlugin_destroy(self);
}

void infinite_trace_xml_dumper_init(TracePlugin_ptr self, bool embedded) {
  trace_xml_dumper_init(self, embedded);
  OBJECT(self)->finalize = plugin_finalize;
  self->print_trace_info = infinite_trace_xml_dumper_print_trace_info;
}

void infinite_trace_xml_dumper_deinit(TracePlugin_ptr self) {
  trace_xml_dumper_deinit(self);
}

TracePlugin_ptr InfiniteTraceXmlDumper_create(bool embedded) {
  TracePlugin_ptr self = allocate();
  infinite_trace_xml_dumper_init(self, embedded);
  return self;
}

void InfiniteTraceXmlDumper_destroy(TracePlugin_ptr self) {
  TracePlugin_destroy(self);
}

void infinite_trace_table_init(TracePlugin_ptr self, bool symbols_on_columns) {
  trace_table_init(self, symbols_on_columns ? TRACE_TABLE_TYPE_COLUMN : TRACE_TABLE_TYPE_ROW);
  OBJECT(self)->finalize = plugin_finalize;
}

void infinite_trace_table_deinit(TracePlugin_ptr self) {
  trace_plugin_deinit(self);
}

TracePlugin_ptr InfiniteTraceTable_create(bool symbols_on_columns) {
  TracePlugin_ptr self = allocate();
  infinite_trace_table_init(self, symbols_on_columns);
  return self;
}

void InfiniteTraceTable_destroy(TracePlugin_ptr self) {
  TracePlugin_destroy(self);
}

void infinite_trace_compact_init(TracePlugin_ptr self) {
  trace_compact_init(self);
  OBJECT(self)->finalize = plugin_finalize;
}

void infinite_trace_compact_deinit(TracePlugin_ptr self) {
  trace_plugin_deinit(self);
}

TracePlugin_ptr InfiniteTraceCompact_create() {
  TracePlugin_ptr self = allocate();
  infinite_trace_compact_init(self);
  return self;
}

void InfiniteTraceCompact_destroy(TracePlugin_ptr self) {
  TracePlugin_destroy(self);
}

// ---------------------------------------------------------------------------
// Loader

namespace {

Trace_ptr xml_loader_infinite_trace_create_wrapper(SymbTable_ptr st, const char* desc,
                                                   TraceType type, NodeList_ptr symbols,
                                                   bool is_volatile) {
  // The factory signature has no room for a diverging list, so null is passed, which
  // InfiniteTrace_create turns into an empty list; the symbols are added later, one at each
  // closing tag. The last argument, allow_bits, is fixed to false for loaded traces.
  return InfiniteTrace_create(st, desc, type, symbols, nullptr, is_volatile, false);
}

void loader_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TraceXmlLoader_ptr>(object);
  infinite_trace_xml_loader_deinit(self);
  delete self;
}

}  // namespace

node_ptr infinite_trace_xml_loader_read_expr(TraceXmlLoader_ptr self, const char* text) {
  node_ptr parsed = nullptr;
  // A text that does not parse is only left out: the load goes on.
  const int status = trace_xml_loader_parse(self, text, &parsed);
  // Only a text that parsed to a SIMPWFF node with something inside is accepted. Anything else
  // gives null, which the closing-tag hook takes as nothing to add.
  if (status != 0 || parsed == nullptr || node_get_type(parsed) != SIMPWFF ||
      car(parsed) == nullptr) {
    return nullptr;
  }
  node_ptr e = car(parsed);
  // The expression may sit inside a CONTEXT node, as its right-hand side. For the text t,
  // CONTEXT(c, t) is reduced to t before flattening.
  if (node_get_type(e) == CONTEXT) e = cdr(e);
  return trace_xml_loader_flatten_value(self, e);
}

bool infinite_trace_xml_loader_try_handle_invalid_tag_begin(TraceXmlLoader_ptr self,
                                                            const char* name, const char**) {
  if (strcmp(name, kDivergingSymbols) == 0) {
    // Marks that the reader is inside the section. Symbol tags are accepted only while this value
    // is set, and the closing section tag puts it back to -1.
    self->element = INFINITE_TRACE_XML_DIVERGING_SECTION;
    return true;
  }
  if (strcmp(name, kDivergingSymbol) == 0) {
    self->collecting = true;
    return self->element == INFINITE_TRACE_XML_DIVERGING_SECTION;
  }
  return false;
}

bool infinite_trace_xml_loader_try_handle_invalid_tag_end(TraceXmlLoader_ptr self,
                                                          const char* name) {
  if (strcmp(name, kDivergingSymbols) == 0) {
    self->element = -1;
    return true;
  }
  if (strcmp(name, kDivergingSymbol) != 0) return false;
  if (self->element != INFINITE_TRACE_XML_DIVERGING_SECTION) return false;
  // The text gathered for the element is parsed only at its closing tag. A symbol that cannot be
  // read still counts as a handled tag, and a repeated one is added once.
  node_ptr symbol = infinite_trace_xml_loader_read_expr(self, self->text.c_str());
  if (symbol != nullptr) infinite_trace_add_diverging_symbol(INFINITE_TRACE(self->trace), symbol);
  return true;
}

Trace_ptr infinite_trace_xml_loader_load(TraceLoader_ptr self, SymbTable_ptr st,
                                         NodeList_ptr symbols) {
  return trace_xml_loader_load(self, st, symbols);
}

void infinite_trace_xml_loader_init(TraceXmlLoader_ptr self, const char* file, bool halt_if_undef,
                                    bool halt_if_wrong_section) {
  trace_xml_loader_init(self, file, halt_if_undef, halt_if_wrong_section);
  OBJECT(self)->finalize = loader_finalize;
  // The closing-tag hook casts the loaded trace to an infinite trace without checking its kind, so
  // the factory has to build one.
  self->factory = xml_loader_infinite_trace_create_wrapper;
  self->invalid_start_tag = infinite_trace_xml_loader_try_handle_invalid_tag_begin;
  self->invalid_end_tag = infinite_trace_xml_loader_try_handle_invalid_tag_end;
}

void infinite_trace_xml_loader_deinit(TraceXmlLoader_ptr self) {
  trace_xml_loader_deinit(self);
}

TraceXmlLoader_ptr InfiniteTraceXmlLoader_create(const char* file, bool halt_if_undef,
                                                 bool halt_if_wrong_section) {
  TraceXmlLoader_ptr self = new TraceXmlLoader_TAG();
  infinite_trace_xml_loader_init(self, file, halt_if_undef, halt_if_wrong_section);
  return self;
}

void InfiniteTraceXmlLoader_destroy(TraceXmlLoader_ptr self) {
  // Ends in loader_finalize through the finalize slot, which runs the deinit and deletes the
  // loader, so callers must not do either themselves.
  Object_destroy(OBJECT(self), nullptr);
}
