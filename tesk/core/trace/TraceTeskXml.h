// The contract tool's XML trace plugin: writes "Trace" elements into the
// result document through the XML writer that a result writer lends it for
// the duration of a run. Without a writer it writes nothing.
#ifndef TESK_CORE_TRACE_TRACE_TESK_XML_H
#define TESK_CORE_TRACE_TRACE_TESK_XML_H

#include "korvu/core/trace/plugins/TracePlugin.h"

struct _xmlTextWriter;

TracePlugin_ptr TraceTeskXml_create();
void TraceTeskXml_destroy(TracePlugin_ptr self);
// The writer is not owned; null takes it away.
void TraceTeskXml_set_writer(TracePlugin_ptr self, _xmlTextWriter* writer);
_xmlTextWriter* TraceTeskXml_get_writer(const TracePlugin_ptr self);

#endif
