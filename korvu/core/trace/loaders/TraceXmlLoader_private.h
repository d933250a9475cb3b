#ifndef KORVU_CORE_TRACE_LOADERS_TRACEXMLLOADER_PRIVATE_H
#define KORVU_CORE_TRACE_LOADERS_TRACEXMLLOADER_PRIVATE_H

#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/trace/loaders/TraceLoader_private.h"

typedef struct _xmlParserCtxt* xmlParserCtxtPtr;

// Capacity of the name and text collected for one value element.
#define TRACE_XML_BUFFER_SIZE 16382

typedef Trace_ptr (*TraceXmlFactory)(SymbTable_ptr st, const char* desc, TraceType type,
                                     NodeList_ptr symbols, bool is_volatile);

struct TraceXmlLoader_TAG {
  TraceLoader_TAG parent;
  char* file_name;
  bool halt_if_undef;
  bool halt_if_wrong_section;
  xmlParserCtxtPtr parser;
  std::string name;
  std::string text;
  bool overflow;  // the name or text outgrew its buffer
  Trace_ptr trace;
  TraceIter step;
  int time;
  int element;
  bool collecting;
  bool error;
  bool raised;  // an error-manager error was caught inside a handler
  std::vector<int> loops;
  std::unordered_set<node_ptr> reported;
  // Subclass hooks for elements this format does not know: true accepts.
  // attrs holds name and value pairs, null-terminated (null when none).
  bool (*invalid_start_tag)(TraceXmlLoader_ptr self, const char* name, const char** attrs);
  bool (*invalid_end_tag)(TraceXmlLoader_ptr self, const char* name);
  TraceXmlFactory factory;
};

void trace_xml_loader_init(TraceXmlLoader_ptr self, const char* file, bool halt_if_undef,
                           bool halt_if_wrong_section);
void trace_xml_loader_deinit(TraceXmlLoader_ptr self);
// The loading itself, for subclasses that do more around it.
Trace_ptr trace_xml_loader_load(TraceLoader_ptr self, SymbTable_ptr st, NodeList_ptr symbols);
// The environment's flattening and normalisation of a value read from the
// file, for subclasses that read values of their own.
node_ptr trace_xml_loader_flatten_value(TraceXmlLoader_ptr self, node_ptr value);

// Parses a text of the file as a simple expression; 0 when it parses. The
// parser's own report would name the command line it reads the text as:
// it is held back, and the caller reports the text at its element.
int trace_xml_loader_parse(TraceXmlLoader_ptr self, const char* text, node_ptr* out);

// Refuses the element being read for want of an attribute, naming the file
// and line; the load fails.
void trace_xml_loader_missing_attribute(TraceXmlLoader_ptr self, const char* element,
                                        const char* attribute);

#endif
