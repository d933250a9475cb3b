// The records of the contract tool's trace plugins, for subclasses, and the
// section filters both share.
#ifndef TESK_CORE_TRACE_TRACE_TESK_PRIVATE_H
#define TESK_CORE_TRACE_TRACE_TESK_PRIVATE_H

#include <functional>

#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "tesk/core/trace/TraceTesk.h"
#include "tesk/core/trace/TraceTeskXml.h"

struct TraceTesk_TAG {
  TracePlugin_TAG parent;
  bool changes_only;
};

struct TraceTeskXml_TAG {
  TracePlugin_TAG parent;
  _xmlTextWriter* writer;
};

void trace_tesk_init(TracePlugin_ptr self, bool changes_only);
void trace_tesk_deinit(TracePlugin_ptr self);
void trace_tesk_xml_init(TracePlugin_ptr self, const char* desc);
void trace_tesk_xml_deinit(TracePlugin_ptr self);

// Section masks of a trace step: parameters, transition events, state
// ports (with the defines when the options show them).
TraceIteratorType trace_tesk_parameters_mask();
TraceIteratorType trace_tesk_transition_mask(TracePlugin_ptr self);
TraceIteratorType trace_tesk_state_mask(TracePlugin_ptr self);
// Never shown: the hybrid layer's event variable and what the options hide.
bool trace_tesk_is_hidden(TracePlugin_ptr self, node_ptr symbol);
// An event of the trace's symbol table: not a state port.
bool trace_tesk_is_event(TracePlugin_ptr self, node_ptr symbol);
// The parameters shown: the rigid functions' values, then the frozen
// variables of the first printed step. open runs when the rigid functions
// have values and before each frozen variable shown (it opens the section
// once); print runs for each assignment shown.
void trace_tesk_parameters(TracePlugin_ptr self, TraceIter first, const std::function<void()>& open,
                           const std::function<void(node_ptr, node_ptr)>& print);

#endif
