// The contract tool's text trace plugin: traces in the vocabulary of
// components (parameters, transition events, state ports), showing every
// variable or only the values that changed. The hybrid layer's event
// variable is never shown, nor events among the state ports.
#ifndef TESK_CORE_TRACE_TRACE_TESK_H
#define TESK_CORE_TRACE_TRACE_TESK_H

#include "korvu/core/trace/plugins/TracePlugin.h"

TracePlugin_ptr TraceTesk_create(bool changes_only);
void TraceTesk_destroy(TracePlugin_ptr self);

#endif
