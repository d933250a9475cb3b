// The XML trace plugins: a whole document or an element to embed.
#ifndef KORVU_CORE_TRACE_PLUGINS_TRACEXMLDUMPER_H
#define KORVU_CORE_TRACE_PLUGINS_TRACEXMLDUMPER_H

#include "korvu/core/trace/plugins/TracePlugin.h"

// The values 0 to 7 are positions in the dumper's table of element names, so a new tag or a
// changed order must be matched there and in the bounds used by the two conversion functions
// below.
typedef enum TraceXmlTag {
  TRACE_XML_INVALID_TAG = -1,
  TRACE_XML_CNTX_TAG = 0,
  TRACE_XML_NODE_TAG = 1,
  TRACE_XML_STATE_TAG = 2,
  TRACE_XML_COMB_TAG = 3,
  TRACE_XML_INPUT_TAG = 4,
  TRACE_XML_VALUE_TAG = 5,
  TRACE_XML_LOOPS_TAG = 6,
  TRACE_XML_RIGID_TAG = 7,
} TraceXmlTag;

TracePlugin_ptr TraceXmlDumper_create(bool embedded);
void trace_xml_dumper_init(TracePlugin_ptr self, bool embedded);
void trace_xml_dumper_deinit(TracePlugin_ptr self);

TraceXmlTag TraceXmlTag_from_string(const char* name);
const char* TraceXmlTag_to_string(TraceXmlTag tag);

#endif
